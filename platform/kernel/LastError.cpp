// The per-thread Win32 error value.
#include "platform/types/WinTypes.h"

namespace {
thread_local DWORD t_dwLastError = 0;
}

DWORD GetLastError() {
    return t_dwLastError;
}
void SetLastError(DWORD dwErrCode) {
    t_dwLastError = dwErrCode;
}
