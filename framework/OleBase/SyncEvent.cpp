// CSyncEvent.
#include "framework/OleBase/SyncEvent.h"

#include "platform/kernel/Trace.h"

CSyncEvent::CSyncEvent(BOOL bInitialState, BOOL bManualReset) {
    m_hObject = CreateEvent(nullptr, bManualReset, bInitialState, nullptr);
    if (!m_hObject)
        TRACE("CSyncEvent: CreateEvent failed (error %u)\n", static_cast<unsigned>(GetLastError()));
}

BOOL CSyncEvent::SetEvent() {
    return ::SetEvent(m_hObject);
}

BOOL CSyncEvent::ResetEvent() {
    return ::ResetEvent(m_hObject);
}

BOOL CSyncEvent::Unlock() {
    return SetEvent();
}
