// Threads: Win32 thread start, exit codes and thread ids.
#pragma once

#include "platform/kernel/Sync.h"
#include "platform/types/WinTypes.h"

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// Starts a thread at once (CREATE_SUSPENDED is not supported: ERROR_NOT_SUPPORTED). The handle is
// signalled when the thread's function has returned; the mutexes it still owns are abandoned before
// that.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// STILL_ACTIVE while the thread runs, then the value its function returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// A number unique to the calling thread for the life of the process (never 0, never reused).
DWORD GetCurrentThreadId();
