// Starting programs from a Windows command line, never through a shell.
#pragma once

#include "platform/types/WinTypes.h"

// Show commands; the same values as the window functions define, so either header may come first.
#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_NORMAL
#define SW_NORMAL 1
#endif
#ifndef SW_SHOWMINIMIZED
#define SW_SHOWMINIMIZED 2
#endif
#ifndef SW_SHOWMAXIMIZED
#define SW_SHOWMAXIMIZED 3
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#ifndef SW_SHOWDEFAULT
#define SW_SHOWDEFAULT 10
#endif

// Starts the program of a Windows command line: the line is split by the Windows rules
// (AfxSplitCommandLine), the first word is the program (a Z: or POSIX path, or a bare name searched in
// the program's own folder and then $PATH), and the other words are its arguments exactly as split.
// The child runs detached in its own session and is reaped when it ends. FALSE with
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED when it cannot start.
BOOL AfxCreateProcess(LPCSTR lpszCommandLine, DWORD* pdwProcessId);

// Starts a program as AfxCreateProcess does. Returns a value greater than 31 on success, else the
// Win32 error code (ERROR_FILE_NOT_FOUND 2 when the program does not exist). The show command does
// not reach the child.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
