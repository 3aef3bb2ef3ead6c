// The WIN.INI profile functions, as Windows NT keeps them: the sections it maps to the registry.
#pragma once

#include "platform/types/WinTypes.h"

// The integer value lpKeyName of WIN.INI section lpAppName, or nDefault when it is missing. A text is
// read up to its first non-digit ("12abc" is 12, "abc" 0). Only the section "Mail" exists: it lives in
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows Messaging Subsystem, where a mail system's installer
// puts "MAPI" = "1". Its "MAPI" answers 1 while nothing is stored there and the desktop's mail program
// xdg-email is on $PATH: the stand-in for such an installer.
UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);

// Where the section "Mail" of WIN.INI lives, below HKEY_LOCAL_MACHINE.
#define ORV_WININI_MAIL_KEY "SOFTWARE\\Microsoft\\Windows Messaging Subsystem"
