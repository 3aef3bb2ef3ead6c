// CSyncMutex.
#include "framework/OleBase/SyncMutex.h"

#include "platform/kernel/Trace.h"

CSyncMutex::CSyncMutex(BOOL bInitialOwner) {
    m_hObject = CreateMutex(nullptr, bInitialOwner, nullptr);
    if (!m_hObject)
        TRACE("CSyncMutex: CreateMutex failed (error %u)\n", static_cast<unsigned>(GetLastError()));
}

BOOL CSyncMutex::Unlock() {
    return ReleaseMutex(m_hObject);
}
