// Kernel objects: the handle table, mutexes, events and the waits on them, with Win32 semantics.
#pragma once

#include "platform/types/WinTypes.h"

#include <memory>
#include <mutex>
#include <vector>

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Mutexes. A mutex belongs to the thread whose wait acquired it and counts that thread's
// recursive acquisitions. A mutex whose owner ends without releasing it is abandoned: the next wait
// acquires it and returns WAIT_ABANDONED. Named objects are not supported (ERROR_NOT_SUPPORTED).
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

// Events, manual or auto-reset. A satisfied wait clears an auto-reset event.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                   LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with GetLastError (a null, closed or
// unwaitable handle gives ERROR_INVALID_HANDLE).
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Any one (bWaitAll FALSE): WAIT_OBJECT_0 + the lowest index that is signalled; only that object is
// taken (an auto-reset event cleared, a mutex acquired). All (bWaitAll TRUE): waits until every
// object is signalled at once and takes them all. WAIT_ABANDONED_0 + index for an abandoned mutex.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Closes a handle of any kind registered in the kernel's handle table. The object itself goes when
// its last user does: a wait in progress keeps it alive, and closing an owned mutex releases nothing.
BOOL CloseHandle(HANDLE hObject);

// ---- For platform units that add their own kinds of handles (threads, files, processes...) ----

// Anything a kernel HANDLE can name. Its destructor runs when the last handle is closed and no wait
// uses it any more.
class CKernelObject : public std::enable_shared_from_this<CKernelObject> {
public:
    CKernelObject() = default;
    CKernelObject(const CKernelObject&) = delete;
    CKernelObject& operator=(const CKernelObject&) = delete;
    virtual ~CKernelObject() = default;

    virtual bool IsWaitable() const { return false; }
};

struct CWaitBlock;

// A kernel object that the waits can sleep on. Its signal state is read and changed only under
// KernelWaitLock(); whoever makes it signalled calls WakeWaiters with that lock held.
class CWaitableObject : public CKernelObject {
public:
    bool IsWaitable() const override { return true; }

    // Whether a wait by the given thread would be satisfied now.
    virtual bool IsSignalledFor(DWORD dwThreadId) const = 0;
    // Takes what a satisfied wait takes (clears an auto-reset event, acquires a mutex). Returns true
    // when the object was an abandoned mutex.
    virtual bool Satisfy(DWORD dwThreadId) = 0;

    void WakeWaiters();
    void AddWaiter(CWaitBlock* pBlock);
    void RemoveWaiter(CWaitBlock* pBlock);

private:
    std::vector<CWaitBlock*> m_waiters;
};

// The one lock that guards the signal state of every waitable object.
std::mutex& KernelWaitLock();

// Enters an object in the handle table; the handle keeps it alive until CloseHandle.
HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> pObject);
// The object a handle names, or null for a null, closed or unknown handle.
std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE hObject);

// Called on a thread that is ending, before its thread object is signalled: abandons every mutex that
// the thread still owns. Runs by itself at the end of every thread; the thread start calls it earlier.
void AbandonOwnedMutexes();
