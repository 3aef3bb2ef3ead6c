// Facts about the user and the host: login name and computer name.
#pragma once

#include "platform/types/WinTypes.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

// The login name (password database, else the session's login). *lpnSize is the buffer size in; on
// success the characters copied with the terminator. A buffer too small: FALSE with
// ERROR_INSUFFICIENT_BUFFER and *lpnSize the size needed with the terminator.
BOOL GetUserName(LPSTR lpBuffer, LPDWORD lpnSize);

// The host name up to its first ".". *lpnSize is the buffer size in; on success the characters copied
// without the terminator. A buffer too small: FALSE with ERROR_BUFFER_OVERFLOW and *lpnSize the size
// needed with the terminator.
BOOL GetComputerName(LPSTR lpBuffer, LPDWORD lpnSize);
