// Threads: thread objects that are signalled when they end, and thread ids.
#include "platform/kernel/Thread.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Starts at 1, leaving 0 to mean "no id yet" here and "no owner" in a mutex.
std::atomic<DWORD> g_nNextThreadId{1};
thread_local DWORD t_dwThreadId = 0;

class CThreadObject : public CWaitableObject {
public:
    bool IsSignalledFor(DWORD) const override { return m_bEnded; }
    // A wait takes nothing from an ended thread, so it stays signalled for all later waits.
    bool Satisfy(DWORD) override { return false; }
    // Under the wait lock.
    void End(DWORD dwExitCode) {
        m_dwExitCode = dwExitCode;
        m_bEnded = true;
        WakeWaiters();
    }
    // Call under the wait lock, so that the flag and the code are read as a pair.
    DWORD ExitCode() const { return m_bEnded ? m_dwExitCode : STILL_ACTIVE; }

private:
    bool m_bEnded = false;
    DWORD m_dwExitCode = STILL_ACTIVE;
};

} // namespace

// Threads not started by CreateThread, such as the main one, draw their number on the first call.
DWORD GetCurrentThreadId() {
    if (t_dwThreadId == 0)
        t_dwThreadId = g_nNextThreadId.fetch_add(1);
    return t_dwThreadId;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dwCreationFlags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto pObject = std::make_shared<CThreadObject>();
    // The id exists before the thread runs, so the caller has it whatever the thread does first.
    const DWORD dwId = g_nNextThreadId.fetch_add(1);
    if (lpThreadId)
        *lpThreadId = dwId;
    // Registered before the thread starts, so a full handle table leaves no running thread behind.
    HANDLE hThread = RegisterKernelObject(pObject);
    if (!hThread)
        return nullptr;
    try {
        // The captured pointer keeps the object alive if the caller closes the handle at once.
        std::thread([pObject, lpStartAddress, lpParameter, dwId]() {
            // Must come before the start function, which could otherwise draw a different id than
            // the caller was given.
            t_dwThreadId = dwId;
            DWORD dwExitCode = lpStartAddress(lpParameter);
            // Win32 order: the thread's mutexes are abandoned before its handle is signalled.
            AbandonOwnedMutexes();
            // Taken only after AbandonOwnedMutexes, which locks the same non-recursive mutex
            // itself.
            std::lock_guard<std::mutex> lock(KernelWaitLock());
            pObject->End(dwExitCode);
        }).detach();
    } catch (const std::system_error&) {
        // Closed before the error is set, so the caller sees the code set here.
        CloseHandle(hThread);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return hThread;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto pObject = std::dynamic_pointer_cast<CThreadObject>(LookupKernelObject(hThread));
    if (!pObject || !lpExitCode) {
        // A bad handle is reported ahead of a null output pointer.
        SetLastError(pObject ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(KernelWaitLock());
    *lpExitCode = pObject->ExitCode();
    return TRUE;
}
