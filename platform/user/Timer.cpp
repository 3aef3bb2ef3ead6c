// Window and thread timers: WM_TIMER messages made in the owning thread's queue on the scaled clock.
#include "platform/user/WindowTable.h"

#include "platform/kernel/Clock.h"

#include <QCoreApplication>
#include <QTimer>

using namespace orvwin;

namespace {

// Windows never runs a timer faster than every 10 ms; the time scale then shortens it.
std::chrono::milliseconds ScaledInterval(UINT uElapse) {
    // The minimum is applied before scaling, so an elapse of 0 becomes 10 first, and the scaled
    // result may still be shorter than 10 ms.
    return std::chrono::milliseconds(AfxScaleInterval(std::max<UINT>(uElapse, 10)));
}

// The caller holds queue.m_mutex. A window handle of null matches the messages of thread timers,
// whose ids are separate from those of any window.
void RemovePendingLocked(CThreadQueue& queue, HWND hWnd, UINT_PTR nID) {
    std::erase_if(queue.m_posted, [&](const MSG& msg) {
        return msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == nID;
    });
}

} // namespace

namespace orvwin {

// The caller holds queue.m_mutex and passes one time for the whole pass. A timer whose bPending is
// set is left out until NoteTimerRetrievedLocked clears it.
void GenerateTimerMessagesLocked(CThreadQueue& queue, Clock::time_point now) {
    for (CTimer& timer : queue.m_timers) {
        if (timer.bPending || timer.due > now)
            continue;
        // One WM_TIMER at a time per timer; missed periods do not pile up.
        timer.bPending = true;
        // The next due time counts from now, not from the old due time. With an interval of 100, a
        // timer due at 1000 but seen at 1350 is due next at 1450, and the periods between yield no
        // messages.
        timer.due = now + timer.interval;
        queue.m_posted.push_back(MSG{timer.hWnd,
                                     WM_TIMER,
                                     timer.nID,
                                     reinterpret_cast<LPARAM>(timer.pfnProc),
                                     GetTickCount(),
                                     {0, 0}});
    }
}

// Call this with the queue locked when a message is taken out. The due time was already moved on
// when the message was made, so a slow reader does not lengthen the period; clearing the flag just
// allows the next message.
void NoteTimerRetrievedLocked(CThreadQueue& queue, const MSG& msg) {
    if (msg.message != WM_TIMER)
        return;
    for (CTimer& timer : queue.m_timers)
        if (timer.hWnd == msg.hwnd && timer.nID == msg.wParam)
            timer.bPending = false;
}

// This takes queue.m_mutex itself, which is why SetTimer and KillTimer call it after their locked
// blocks have ended. A queue that is not the user-interface thread's gets no Qt timer.
void RescheduleUiTimer(CThreadQueue& queue) {
    if (!queue.IsUiThread())
        return;
    // The maximum time point stands for "nothing to wait for". Timers with a message still queued
    // are passed over, since waking for them could not produce another one.
    Clock::time_point next = Clock::time_point::max();
    {
        std::lock_guard lock(queue.m_mutex);
        for (const CTimer& timer : queue.m_timers)
            if (!timer.bPending)
                next = std::min(next, timer.due);
    }
    if (next == Clock::time_point::max()) {
        if (queue.m_pTimer)
            queue.m_pTimer->stop();
        return;
    }
    if (!queue.m_pTimer) {
        // Parented to the application, so it lives and dies on the user-interface thread.
        queue.m_pTimer = new QTimer(QCoreApplication::instance());
        // A single shot covers just the nearest due time, so this function has to run again to arm
        // the next one. Starting a timer that is already running replaces its earlier wait.
        queue.m_pTimer->setSingleShot(true);
        queue.m_pTimer->setTimerType(Qt::PreciseTimer);
        // The callbacks hold the queue weakly, so the Qt timer neither keeps it alive nor touches
        // it after it is gone. When the timer itself is deleted, m_pTimer is cleared and the next
        // call creates a new one.
        std::weak_ptr<CThreadQueue> pWeak = queue.shared_from_this();
        QObject::connect(queue.m_pTimer, &QTimer::timeout, [pWeak] {
            if (auto pQueue = pWeak.lock())
                DrainUiQueue(pQueue);
        });
        QObject::connect(queue.m_pTimer, &QObject::destroyed, [pWeak] {
            if (auto pQueue = pWeak.lock())
                pQueue->m_pTimer = nullptr;
        });
    }
    // The cast drops the fraction: 4.6 ms becomes 4, and the check below raises it to 5. A due
    // time already past gives a negative wait, which start() receives as 0.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    // Rounded up, so the timer never fires just before the due time and spins.
    if (next > Clock::now() + wait)
        wait += std::chrono::milliseconds(1);
    queue.m_pTimer->start(static_cast<int>(std::max<long long>(0, wait.count())));
}

// Works on the queue in the window's record rather than the caller's. Timers and their queued
// messages go under one lock, so no new WM_TIMER can be made between the two steps.
void KillWindowTimers(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return;
    CThreadQueue& queue = *pRecord->pQueue;
    std::lock_guard lock(queue.m_mutex);
    std::erase_if(queue.m_timers, [&](const CTimer& timer) { return timer.hWnd == hWnd; });
    std::erase_if(queue.m_posted,
                  [&](const MSG& msg) { return msg.message == WM_TIMER && msg.hwnd == hWnd; });
}

} // namespace orvwin

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    if (hWnd) {
        PWINDOW pRecord = FindWindowRecord(hWnd);
        if (!pRecord) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Windows lets only the window's own thread set its timers.
        if (pRecord->nThreadId != CurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    UINT_PTR nResult = 0;
    {
        std::lock_guard lock(pQueue->m_mutex);
        CTimer* pTimer = nullptr;
        // A window timer is known by its window and id, and setting it again resets it. A thread
        // timer with id 0 is not looked up, so it becomes a new timer.
        if (hWnd || nIDEvent) {
            for (CTimer& timer : pQueue->m_timers)
                if (timer.hWnd == hWnd && timer.nID == nIDEvent)
                    pTimer = &timer;
        }
        if (!pTimer) {
            UINT_PTR nID = nIDEvent;
            // The id asked for is dropped when no such thread timer exists, so the caller has to
            // keep the returned one. The counter is raised before use, so a thread's first id is
            // 0x7E01. An id of 0 is skipped because 0 is the failure result.
            if (!hWnd) {
                // A thread timer gets a new id that no other thread timer of this thread holds.
                static thread_local UINT_PTR t_nNextID = 0x7E00;
                auto taken = [&](UINT_PTR n) {
                    for (const CTimer& timer : pQueue->m_timers)
                        if (!timer.hWnd && timer.nID == n)
                            return true;
                    return false;
                };
                do {
                    nID = ++t_nNextID;
                } while (nID == 0 || taken(nID));
            }
            pQueue->m_timers.push_back(CTimer{hWnd, nID, nullptr, {}, {}, false});
            pTimer = &pQueue->m_timers.back();
        } else {
            // A reset starts a full new period, so the message of the old one is withdrawn.
            // bPending must be cleared with it: no retrieval would ever clear it, and the timer
            // would stay silent.
            RemovePendingLocked(*pQueue, hWnd, pTimer->nID);
            pTimer->bPending = false;
        }
        // New and reset timers share these steps. pTimer points into m_timers and is valid only
        // while the lock keeps that container unchanged.
        pTimer->pfnProc = lpTimerFunc;
        pTimer->interval = ScaledInterval(uElapse);
        pTimer->due = Clock::now() + pTimer->interval;
        // A window timer may have id 0, yet 0 means failure, so 1 is returned for it. The timer
        // itself keeps id 0, which WM_TIMER carries and KillTimer expects.
        nResult = hWnd ? (pTimer->nID ? pTimer->nID : 1) : pTimer->nID;
        pQueue->m_cv.notify_all();
    }
    RescheduleUiTimer(*pQueue);
    return nResult;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::shared_ptr<CThreadQueue> pQueue;
    if (hWnd) {
        PWINDOW pRecord = FindWindowRecord(hWnd);
        if (!pRecord) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The window's own queue is used, so unlike SetTimer this accepts a window of another
        // thread.
        pQueue = pRecord->pQueue;
    } else {
        pQueue = CurrentQueue();
    }
    bool bFound = false;
    {
        std::lock_guard lock(pQueue->m_mutex);
        bFound = std::erase_if(pQueue->m_timers, [&](const CTimer& timer) {
                     return timer.hWnd == hWnd && timer.nID == uIDEvent;
                 }) > 0;
        // A WM_TIMER already queued for it does not arrive after KillTimer.
        RemovePendingLocked(*pQueue, hWnd, uIDEvent);
    }
    if (!bFound) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The Qt timer may be started and stopped only on its own thread, so the queue of another
    // thread is not rescheduled from here.
    if (pQueue == CurrentQueue())
        RescheduleUiTimer(*pQueue);
    return TRUE;
}
