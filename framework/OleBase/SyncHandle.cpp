// CSyncHandle and WaitForAny.
#include "framework/OleBase/SyncHandle.h"

#include "platform/kernel/Trace.h"

#include <cstdarg>
#include <vector>

CSyncHandle::~CSyncHandle() {
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncHandle::Lock(DWORD dwMilliseconds) {
    DWORD dwResult = WaitForSingleObject(m_hObject, dwMilliseconds);
    if (dwResult == WAIT_FAILED) {
        TRACE("CSyncHandle::Lock: wait on handle %p failed (error %u)\n", m_hObject,
              static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    return dwResult != WAIT_TIMEOUT;
}

DWORD WaitForAny(DWORD dwMilliseconds, UINT nCount, ...) {
    std::vector<HANDLE> handles(nCount);
    va_list args;
    va_start(args, nCount);
    for (UINT i = 0; i < nCount; ++i)
        handles[i] = va_arg(args, HANDLE);
    va_end(args);
    return WaitForMultipleObjects(nCount, handles.data(), FALSE, dwMilliseconds);
}
