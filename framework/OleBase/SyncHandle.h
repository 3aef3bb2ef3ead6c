// CSyncHandle: the base of the synchronisation wrappers, owning one kernel object; WaitForAny.
#pragma once

#include "platform/kernel/Sync.h"
#include "platform/types/WinTypes.h"

class CSyncHandle {
public:
    CSyncHandle() = default;
    CSyncHandle(const CSyncHandle&) = delete;
    CSyncHandle& operator=(const CSyncHandle&) = delete;

    // Waits for the object. FALSE when the time ran out, and also when the wait failed (a handle that
    // was never created), so that a lock that excludes nothing is never taken for held. An abandoned
    // mutex counts as obtained.
    BOOL Lock(DWORD dwMilliseconds);
    // Releases what Lock obtained.
    virtual BOOL Unlock() = 0;
    // Closes the kernel object; releases nothing.
    virtual ~CSyncHandle();

    HANDLE GetHandle() const { return m_hObject; }

protected:
    HANDLE m_hObject = nullptr; // owned
};

// Waits until any one of nCount kernel handles (passed after nCount) is signalled: WAIT_OBJECT_0 plus
// the position of the first signalled handle in the argument list, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForAny(DWORD dwMilliseconds, UINT nCount, ...);
