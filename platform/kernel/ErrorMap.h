// Win32 error codes for the host's errno values, so every platform function reports errors the Win32 way.
#pragma once

#include "platform/types/WinTypes.h"

// The Win32 code for an errno value (ENOENT -> ERROR_FILE_NOT_FOUND, EACCES -> ERROR_ACCESS_DENIED, ...).
DWORD AfxWin32ErrorFromErrno(int nErrno);

// The same, for a failed call on a file: ENOENT becomes ERROR_PATH_NOT_FOUND when the folder that
// should hold lpszHostPath does not exist, as Win32 tells the two apart.
DWORD AfxWin32ErrorFromErrno(int nErrno, const char* lpszHostPath);

// SetLastError with the mapped code; returns the code.
DWORD AfxSetLastErrorFromErrno(int nErrno);
DWORD AfxSetLastErrorFromErrno(int nErrno, const char* lpszHostPath);
