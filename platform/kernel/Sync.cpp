// Kernel objects: the handle table, mutexes, events and the waits on them.
#include "platform/kernel/Sync.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

// One sleeping wait: the objects it waits on notify it when they become signalled.
struct CWaitBlock {
    std::condition_variable cv;
};

namespace {

// The handle table. Left alive at exit on purpose: detached threads may still close or wait on
// handles while static objects are destroyed.
typedef CHandleTable<std::shared_ptr<CKernelObject>> CKernelTable;

// The first caller builds the table, and C++ makes other threads wait while that initialiser runs.
CKernelTable& Handles() {
    static auto* s_pTable = new CKernelTable(EHandleKind::KernelObject);
    return *s_pTable;
}

class CMutexObject;

// The mutexes a thread owns, abandoned when the thread ends.
struct CThreadOwnership {
    // Weak pointers, so the list does not keep a mutex alive once its handles are closed. Expired
    // entries are skipped when the thread ends and pruned by ForgetOwnership.
    std::vector<std::weak_ptr<CMutexObject>> owned;
    // On a thread started by CreateThread the list has normally been emptied by then, and this
    // second call finds nothing to abandon.
    ~CThreadOwnership() { AbandonOwnedMutexes(); }
};
thread_local CThreadOwnership t_ownership;

// Owner 0 means free, which works because thread ids start at 1. The owner and the count change
// together under the wait lock, and t_ownership of the owning thread mirrors them.
class CMutexObject : public CWaitableObject {
public:
    // The owner sees its own mutex as signalled, so a recursive wait returns at once instead of
    // deadlocking.
    bool IsSignalledFor(DWORD dwThreadId) const override { return m_dwOwner == 0 || m_dwOwner == dwThreadId; }
    // Call only after IsSignalledFor was true under the same lock, as a mutex held by another
    // thread would be taken over here.
    bool Satisfy(DWORD dwThreadId) override {
        if (m_dwOwner == dwThreadId) {
            ++m_nCount;
            return false;
        }
        m_dwOwner = dwThreadId;
        m_nCount = 1;
        // shared_from_this needs an object already held by a shared_ptr, which is why CreateMutex
        // uses make_shared before it calls Satisfy.
        t_ownership.owned.push_back(std::static_pointer_cast<CMutexObject>(shared_from_this()));
        // Read and cleared in one step, so only the first wait after the abandonment reports it.
        bool bAbandoned = m_bAbandoned;
        m_bAbandoned = false;
        return bAbandoned;
    }
    // Under the wait lock.
    bool Release(DWORD dwThreadId) {
        if (m_dwOwner != dwThreadId || m_nCount == 0)
            return false;
        // Two waits by the owner make the count 2: the first release leaves 1 and the mutex stays
        // owned, the second reaches 0 and frees it.
        if (--m_nCount == 0) {
            m_dwOwner = 0;
            // Works on the calling thread's list, which is the right one because the owner check
            // above has passed.
            ForgetOwnership();
            WakeWaiters();
        }
        return true;
    }
    // Under the wait lock, on the owning thread as it ends.
    void Abandon(DWORD dwThreadId) {
        if (m_dwOwner != dwThreadId)
            return;
        // The whole recursion depth goes at once: a count of 3 needs no three releases.
        m_dwOwner = 0;
        m_nCount = 0;
        m_bAbandoned = true;
        WakeWaiters();
    }

private:
    void ForgetOwnership() {
        auto& owned = t_ownership.owned;
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                                   [this](const std::weak_ptr<CMutexObject>& w) {
                                       auto p = w.lock();
                                       return !p || p.get() == this;
                                   }),
                    owned.end());
    }

    DWORD m_dwOwner = 0;
    ULONG m_nCount = 0;
    bool m_bAbandoned = false;
};

class CEventObject : public CWaitableObject {
public:
    CEventObject(bool bManualReset, bool bSignalled)
        : m_bManualReset(bManualReset), m_bSignalled(bSignalled) {}
    bool IsSignalledFor(DWORD) const override { return m_bSignalled; }
    // A manual-reset event stays set and lets every waiter through; an auto-reset event is cleared
    // by the first wait that takes it.
    bool Satisfy(DWORD) override {
        if (!m_bManualReset)
            m_bSignalled = false;
        return false;
    }
    // Under the wait lock.
    void Set() {
        // The state is a flag and not a counter: two calls before any wait still satisfy just one
        // wait on an auto-reset event.
        m_bSignalled = true;
        WakeWaiters();
    }
    void Reset() { m_bSignalled = false; }

private:
    bool m_bManualReset;
    bool m_bSignalled;
};

// A handle of another kind fails like an unknown one, for example an event given to ReleaseMutex.
// The returned pointer keeps the object alive even if another thread closes the handle meanwhile.
template <class T> std::shared_ptr<T> LookupAs(HANDLE h) {
    std::shared_ptr<T> p = std::dynamic_pointer_cast<T>(LookupKernelObject(h));
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

// Removes a wait's block from every object it was entered in, whatever way the wait ends.
class CWaiterRegistration {
public:
    CWaiterRegistration(const std::vector<std::shared_ptr<CWaitableObject>>& objects, CWaitBlock* pBlock)
        : m_objects(objects), m_pBlock(pBlock) {}
    ~CWaiterRegistration() {
        if (m_bEntered)
            for (auto& p : m_objects)
                p->RemoveWaiter(m_pBlock);
    }
    void Enter() {
        if (m_bEntered)
            return;
        for (auto& p : m_objects)
            p->AddWaiter(m_pBlock);
        m_bEntered = true;
    }

private:
    // A reference, so the caller's vector must outlive the registration.
    const std::vector<std::shared_ptr<CWaitableObject>>& m_objects;
    CWaitBlock* m_pBlock;
    bool m_bEntered = false;
};

} // namespace

// Each block has a single sleeper, so notify_one is enough. Every waiter wakes and checks again
// under the lock; those that find the object already taken go back to sleep.
void CWaitableObject::WakeWaiters() {
    for (CWaitBlock* pBlock : m_waiters)
        pBlock->cv.notify_one();
}

void CWaitableObject::AddWaiter(CWaitBlock* pBlock) {
    m_waiters.push_back(pBlock);
}

// Removes one entry per call. An object listed twice in a wait was entered twice and is removed
// twice, so the counts match.
void CWaitableObject::RemoveWaiter(CWaitBlock* pBlock) {
    auto it = std::find(m_waiters.begin(), m_waiters.end(), pBlock);
    if (it != m_waiters.end())
        m_waiters.erase(it);
}

// Never destroyed, since detached threads may still lock it while the program exits.
std::mutex& KernelWaitLock() {
    static std::mutex* s_pLock = new std::mutex;
    return *s_pLock;
}

HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> pObject) {
    if (!pObject)
        return nullptr;
    HANDLE h = Handles().Add(std::move(pObject));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return h;
}

std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE hObject) {
    return Handles().Find(hObject);
}

// Strong references are collected first, so each mutex stays alive through its Abandon call.
// Clearing the list makes a repeated call harmless.
void AbandonOwnedMutexes() {
    DWORD dwSelf = GetCurrentThreadId();
    std::vector<std::shared_ptr<CMutexObject>> owned;
    {
        std::lock_guard<std::mutex> lock(KernelWaitLock());
        for (auto& w : t_ownership.owned)
            if (auto p = w.lock())
                owned.push_back(p);
        t_ownership.owned.clear();
        for (auto& p : owned)
            p->Abandon(dwSelf);
    }
    // The last references may go here, outside the lock.
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto pMutex = std::make_shared<CMutexObject>();
    if (bInitialOwner) {
        // Ownership is taken before the handle exists, so no other thread can acquire the mutex
        // first.
        std::lock_guard<std::mutex> lock(KernelWaitLock());
        pMutex->Satisfy(GetCurrentThreadId());
    }
    // Set before registering, so that an error from a full handle table is not overwritten.
    SetLastError(ERROR_SUCCESS);
    return RegisterKernelObject(std::move(pMutex));
}

BOOL ReleaseMutex(HANDLE hMutex) {
    auto pMutex = LookupAs<CMutexObject>(hMutex);
    if (!pMutex)
        return FALSE;
    std::lock_guard<std::mutex> lock(KernelWaitLock());
    if (!pMutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterKernelObject(
        std::make_shared<CEventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

BOOL SetEvent(HANDLE hEvent) {
    auto pEvent = LookupAs<CEventObject>(hEvent);
    if (!pEvent)
        return FALSE;
    std::lock_guard<std::mutex> lock(KernelWaitLock());
    pEvent->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto pEvent = LookupAs<CEventObject>(hEvent);
    if (!pEvent)
        return FALSE;
    std::lock_guard<std::mutex> lock(KernelWaitLock());
    pEvent->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<CWaitableObject>> objects;
    objects.reserve(nCount);
    for (DWORD i = 0; i < nCount; ++i) {
        // Handles are resolved once, before anything is taken: one bad handle fails the whole wait
        // and changes no object.
        std::shared_ptr<CKernelObject> p = LookupKernelObject(lpHandles[i]);
        if (!p || !p->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::static_pointer_cast<CWaitableObject>(p));
    }
    if (bWaitAll) {
        // Compares objects, not handle values. A mutex listed twice would otherwise be acquired
        // twice by one wait.
        for (DWORD i = 0; i < nCount; ++i)
            for (DWORD j = i + 1; j < nCount; ++j)
                if (objects[i] == objects[j]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }

    const DWORD dwSelf = GetCurrentThreadId();
    // Fixed once on the steady clock, so early wakes do not lengthen the wait. It is not used for
    // INFINITE.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    CWaitBlock block;
    std::unique_lock<std::mutex> lock(KernelWaitLock());
    // Declared after the block and the lock, so it is destroyed first: the block leaves the waiter
    // lists while the lock is still held and the block still exists.
    CWaiterRegistration registration(objects, &block);
    for (;;) {
        if (!bWaitAll) {
            // With objects 1 and 3 signalled the result is 1 and object 3 keeps its state. An
            // abandoned mutex at index 2 gives 0x82.
            for (DWORD i = 0; i < nCount; ++i)
                if (objects[i]->IsSignalledFor(dwSelf))
                    return (objects[i]->Satisfy(dwSelf) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        } else if (std::all_of(objects.begin(), objects.end(),
                               [dwSelf](const auto& p) { return p->IsSignalledFor(dwSelf); })) {
            DWORD dwResult = WAIT_OBJECT_0;
            // Satisfy must stay on the left of the &&, as every object has to be taken even after
            // an abandoned one was found. With mutexes 1 and 2 abandoned, both are acquired and
            // the result is 0x81.
            for (DWORD i = 0; i < nCount; ++i)
                if (objects[i]->Satisfy(dwSelf) && dwResult == WAIT_OBJECT_0)
                    dwResult = WAIT_ABANDONED_0 + i;
            return dwResult;
        }
        // Reached with a zero timeout from the caller, or after the deadline passed and the final
        // check found nothing.
        if (dwMilliseconds == 0)
            return WAIT_TIMEOUT;
        // The lock is held from the check until the condition variable sleeps, so a signal cannot
        // slip in between unseen.
        registration.Enter();
        if (dwMilliseconds == INFINITE) {
            block.cv.wait(lock);
        } else if (block.cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: the state may have changed just as the time ran out.
            dwMilliseconds = 0;
        }
    }
}

// Only the table entry goes. The signal state is untouched, so no waiter is woken.
BOOL CloseHandle(HANDLE hObject) {
    // The object's last reference may go here, outside the table's lock.
    std::shared_ptr<CKernelObject> pObject = Handles().Remove(hObject);
    if (!pObject) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
