// CSyncLock: holds a synchronisation object for the scope of a local variable.
#pragma once

#include "framework/OleBase/SyncHandle.h"

class CSyncLock {
public:
    // Waits without a time-out for the object (not owned).
    explicit CSyncLock(CSyncHandle* pObject);
    // Unlocks the object.
    ~CSyncLock();
    CSyncLock(const CSyncLock&) = delete;
    CSyncLock& operator=(const CSyncLock&) = delete;

private:
    CSyncHandle* m_pObject; // not owned
};
