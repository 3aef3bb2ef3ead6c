// CSyncLock.
#include "framework/OleBase/SyncLock.h"

CSyncLock::CSyncLock(CSyncHandle* pObject) : m_pObject(pObject) {
    // Lock traces a failed wait itself; with no time-out a failure means the object was never made.
    m_pObject->Lock(INFINITE);
}

CSyncLock::~CSyncLock() {
    m_pObject->Unlock();
}
