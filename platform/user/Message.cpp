// Sending, posting and retrieving messages; the user-interface thread's queue rides on Qt's event loop.
#include "platform/user/WindowTable.h"

#include "platform/kernel/Trace.h"
#include "platform/user/BroadcastBus_p.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

using namespace orvwin;

namespace {

thread_local std::vector<CQtDispatch> t_qtDispatch;

DWORD TickNow() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

bool Matches(const MSG& msg, HWND hWnd, UINT nMin, UINT nMax) {
    if (hWnd && msg.hwnd != hWnd)
        return false;
    if (nMin == 0 && nMax == 0)
        return true;
    return msg.message >= nMin && msg.message <= nMax;
}

// Answers the sender when it goes: also when the procedure threw, so no sender waits for ever.
class CSentAnswer {
public:
    explicit CSentAnswer(const std::shared_ptr<CSentMessage>& pSent) : m_pSent(pSent) {}
    ~CSentAnswer() { CompleteSentMessage(*m_pSent, m_lResult); }
    CSentAnswer(const CSentAnswer&) = delete;
    CSentAnswer& operator=(const CSentAnswer&) = delete;
    LRESULT m_lResult = 0;

private:
    std::shared_ptr<CSentMessage> m_pSent;
};

// Counts a sent message being handled, for InSendMessage.
class CInSendMessage {
public:
    explicit CInSendMessage(CThreadQueue& queue) : m_queue(queue) { ++m_queue.m_nInSendMessage; }
    ~CInSendMessage() { --m_queue.m_nInSendMessage; }
    CInSendMessage(const CInSendMessage&) = delete;
    CInSendMessage& operator=(const CInSendMessage&) = delete;

private:
    CThreadQueue& m_queue;
};

// Answers one sent message on the window's own thread.
void ProcessOneSent(CThreadQueue& queue, const std::shared_ptr<CSentMessage>& pSent) {
    CSentAnswer answer(pSent);
    PWINDOW pRecord = FindWindowRecord(pSent->hWnd);
    if (pRecord && pRecord->nThreadId == queue.m_nThreadId) {
        CInSendMessage inSend(queue);
        answer.m_lResult = CallWindowProcedure(pSent->hWnd, pSent->nMsg, pSent->wParam, pSent->lParam);
    }
}

// Marks the Qt event a message was made from while its procedure runs.
class CQtDispatchScope {
public:
    CQtDispatchScope(HWND hWnd, UINT nMsg) { t_qtDispatch.push_back(CQtDispatch{hWnd, nMsg, false}); }
    ~CQtDispatchScope() { t_qtDispatch.pop_back(); }
    CQtDispatchScope(const CQtDispatchScope&) = delete;
    CQtDispatchScope& operator=(const CQtDispatchScope&) = delete;
    bool Default() const { return t_qtDispatch.back().bDefault; }
};

LRESULT SendToOtherThread(const PWINDOW& pRecord, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<CThreadQueue> pTarget = pRecord->pQueue;
    std::shared_ptr<CThreadQueue> pSelf = CurrentQueue();
    auto pSent = std::make_shared<CSentMessage>();
    pSent->hWnd = pRecord->hWnd;
    pSent->nMsg = nMsg;
    pSent->wParam = wParam;
    pSent->lParam = lParam;
    pSent->pSender = pSelf;
    {
        std::lock_guard lock(pTarget->m_mutex);
        if (pTarget->m_bDead)
            return 0;
        pTarget->m_sent.push_back(pSent);
        pTarget->WakeLocked();
    }
    // While waiting, this thread still answers what others send to it, so two threads that send to each
    // other do not lock up.
    std::unique_lock lock(pSelf->m_mutex);
    while (!pSent->bDone) {
        if (!pSelf->m_sent.empty()) {
            auto pIncoming = pSelf->m_sent.front();
            pSelf->m_sent.pop_front();
            lock.unlock();
            ProcessOneSent(*pSelf, pIncoming);
            lock.lock();
            continue;
        }
        pSelf->m_cv.wait(lock);
    }
    return pSent->lResult;
}

bool PopMatchingLocked(CThreadQueue& queue, LPMSG lpMsg, HWND hWnd, UINT nMin, UINT nMax, bool bRemove) {
    for (auto it = queue.m_posted.begin(); it != queue.m_posted.end(); ++it) {
        if (Matches(*it, hWnd, nMin, nMax)) {
            *lpMsg = *it;
            if (bRemove) {
                queue.m_posted.erase(it);
                NoteTimerRetrievedLocked(queue, *lpMsg);
            }
            return true;
        }
    }
    return false;
}

// One look at the queue: sent messages are answered first, then a posted one or the quit request is
// taken. Returns 1 for a message, 0 for WM_QUIT, -1 when nothing waits.
int TakeMessage(CThreadQueue& queue, LPMSG lpMsg, HWND hWnd, UINT nMin, UINT nMax, bool bRemove) {
    ProcessSentMessages(queue);
    std::lock_guard lock(queue.m_mutex);
    GenerateTimerMessagesLocked(queue, Clock::now());
    if (PopMatchingLocked(queue, lpMsg, hWnd, nMin, nMax, bRemove))
        return 1;
    if (queue.m_bQuit && queue.m_posted.empty()) {
        *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.m_nQuitCode), 0, TickNow(), {0, 0}};
        if (bRemove)
            queue.m_bQuit = false;
        return 0;
    }
    return -1;
}

// Blocks until something may have arrived for the queue.
void WaitForQueue(CThreadQueue& queue) {
    if (queue.IsUiThread()) {
        RescheduleUiTimer(queue);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    std::unique_lock lock(queue.m_mutex);
    if (!queue.m_sent.empty() || !queue.m_posted.empty() || queue.m_bQuit)
        return;
    Clock::time_point next = Clock::time_point::max();
    for (const CTimer& timer : queue.m_timers)
        if (!timer.bPending)
            next = std::min(next, timer.due);
    if (next == Clock::time_point::max())
        queue.m_cv.wait(lock);
    else
        queue.m_cv.wait_until(lock, next);
}

} // namespace

namespace orvwin {

std::vector<HWND> LocalTopLevelWindows() {
    std::vector<HWND> result;
    for (const PWINDOW& pRecord : AllWindowRecords())
        if (!pRecord->hWndParent && !pRecord->bDestroying)
            result.push_back(pRecord->hWnd);
    return result;
}

void CompleteSentMessage(CSentMessage& sent, LRESULT lResult) {
    if (!sent.pSender) {
        if (auto pfnDone = std::exchange(sent.pfnDone, nullptr))
            pfnDone(lResult);
        return;
    }
    std::lock_guard lock(sent.pSender->m_mutex);
    sent.lResult = lResult;
    sent.bDone = true;
    sent.pSender->m_cv.notify_all();
}

void SendMessageAsync(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam,
                      std::function<void(LRESULT)> pfnDone) {
    auto pSent = std::make_shared<CSentMessage>();
    pSent->hWnd = hWnd;
    pSent->nMsg = nMsg;
    pSent->wParam = wParam;
    pSent->lParam = lParam;
    pSent->pfnDone = std::move(pfnDone);
    if (PWINDOW pRecord = FindWindowRecord(hWnd)) {
        std::shared_ptr<CThreadQueue> pTarget = pRecord->pQueue;
        std::lock_guard lock(pTarget->m_mutex);
        if (!pTarget->m_bDead) {
            pTarget->m_sent.push_back(pSent);
            pTarget->WakeLocked();
            return;
        }
    }
    CompleteSentMessage(*pSent, 0);
}

LRESULT SendFromQt(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool* pbDefault) {
    CQtDispatchScope dispatch(hWnd, nMsg);
    LRESULT lResult = CallWindowProcedure(hWnd, nMsg, wParam, lParam);
    *pbDefault = dispatch.Default();
    return lResult;
}

void NoteDefaultHandling(HWND hWnd, UINT nMsg) {
    if (!t_qtDispatch.empty() && t_qtDispatch.back().hWnd == hWnd && t_qtDispatch.back().nMsg == nMsg)
        t_qtDispatch.back().bDefault = true;
}

bool IsDispatchFromQt(HWND hWnd, UINT nMsg) {
    return !t_qtDispatch.empty() && t_qtDispatch.back().hWnd == hWnd && t_qtDispatch.back().nMsg == nMsg;
}

void ProcessSentMessages(CThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<CSentMessage> pSent;
        {
            std::lock_guard lock(queue.m_mutex);
            if (queue.m_sent.empty())
                return;
            pSent = queue.m_sent.front();
            queue.m_sent.pop_front();
        }
        ProcessOneSent(queue, pSent);
    }
}

// Messages taken between two looks at the clock while the user-interface thread drains its queue.
const unsigned CLOCK_EVERY = 32;

void DrainUiQueue(const std::shared_ptr<CThreadQueue>& pQueue) {
    CThreadQueue& queue = *pQueue;
    {
        std::lock_guard lock(queue.m_mutex);
        queue.m_bWakePosted = false;
    }
    ProcessSentMessages(queue);
    // A GetMessage loop on this thread takes the posted messages itself.
    if (queue.m_nGetMessageDepth > 0)
        return;
    // Batch after batch of what is queued, for a few milliseconds at most: posted messages come before
    // Qt's own events, as they come before input and painting in Windows, and a stream of them (a socket
    // that reports data again after every receive) is taken without a trip through the event loop per
    // message; a handler that posts again still lets Qt's own events run every few milliseconds.
    // The clock and the timers are looked at once every few messages: a stream of notifications costs
    // one lock per message and no more.
    const Clock::time_point stop = Clock::now() + std::chrono::milliseconds(4);
    for (unsigned nTaken = 0;; ++nTaken) {
        MSG msg;
        bool bSent = false;
        {
            std::lock_guard lock(queue.m_mutex);
            if (nTaken % CLOCK_EVERY == 0) {
                const Clock::time_point now = Clock::now();
                if (nTaken > 0 && now >= stop)
                    break;
                GenerateTimerMessagesLocked(queue, now);
            }
            if (queue.m_posted.empty() || queue.m_nGetMessageDepth != 0)
                break;
            msg = queue.m_posted.front();
            queue.m_posted.pop_front();
            NoteTimerRetrievedLocked(queue, msg);
            bSent = !queue.m_sent.empty();
        }
        // Messages sent from other threads are answered before the next posted one.
        if (bSent)
            ProcessSentMessages(queue);
        DispatchMessage(&msg);
    }
    bool bQuit = false;
    int nCode = 0;
    {
        std::lock_guard lock(queue.m_mutex);
        if (!queue.m_posted.empty()) {
            queue.WakeLocked();
        } else if (queue.m_bQuit && t_nMessageLoopDepth > 0) {
            // WM_QUIT comes after every posted message and ends every loop, modal ones included.
            queue.m_bQuit = false;
            bQuit = true;
            nCode = queue.m_nQuitCode;
        }
    }
    RescheduleUiTimer(queue);
    if (bQuit)
        QCoreApplication::exit(nCode);
}

} // namespace orvwin

int AfxRunMessageLoop() {
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    {
        std::lock_guard lock(pQueue->m_mutex);
        if (pQueue->m_bQuit && pQueue->m_posted.empty()) {
            pQueue->m_bQuit = false;
            return pQueue->m_nQuitCode;
        }
        pQueue->WakeLocked();
    }
    ++t_nMessageLoopDepth;
    int nCode = 0;
    if (pQueue->IsUiThread()) {
        nCode = QApplication::exec();
    } else {
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        nCode = static_cast<int>(msg.wParam);
    }
    --t_nMessageLoopDepth;
    return nCode;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST)
        return AfxBroadcastSend(Msg, wParam, lParam);
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (pRecord->nThreadId == CurrentThreadId())
        return CallWindowProcedure(hWnd, Msg, wParam, lParam);
    return SendToOtherThread(pRecord, Msg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        for (HWND hTop : LocalTopLevelWindows())
            PostMessage(hTop, Msg, wParam, lParam);
        return TRUE;
    }
    std::shared_ptr<CThreadQueue> pQueue;
    if (!hWnd) {
        pQueue = CurrentQueue();
    } else {
        PWINDOW pRecord = FindWindowRecord(hWnd);
        if (!pRecord) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        pQueue = pRecord->pQueue;
    }
    std::lock_guard lock(pQueue->m_mutex);
    if (pQueue->m_bDead) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    pQueue->m_posted.push_back(MSG{hWnd, Msg, wParam, lParam, TickNow(), {0, 0}});
    pQueue->WakeLocked();
    return TRUE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<CThreadQueue> pQueue = FindQueue(idThread);
    if (!pQueue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(pQueue->m_mutex);
    if (pQueue->m_bDead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pQueue->m_posted.push_back(MSG{nullptr, Msg, wParam, lParam, TickNow(), {0, 0}});
    pQueue->WakeLocked();
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    std::lock_guard lock(pQueue->m_mutex);
    pQueue->m_bQuit = true;
    pQueue->m_nQuitCode = nExitCode;
    pQueue->WakeLocked();
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || (hWnd && !IsWindow(hWnd))) {
        SetLastError(hWnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    ++pQueue->m_nGetMessageDepth;
    int nResult;
    while ((nResult = TakeMessage(*pQueue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) < 0)
        WaitForQueue(*pQueue);
    --pQueue->m_nGetMessageDepth;
    return nResult;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg)
        return FALSE;
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    return TakeMessage(*pQueue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) >=
           0;
}

BOOL WaitMessage() {
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    ProcessSentMessages(*pQueue);
    {
        std::lock_guard lock(pQueue->m_mutex);
        GenerateTimerMessagesLocked(*pQueue, Clock::now());
        if (!pQueue->m_posted.empty() || pQueue->m_bQuit)
            return TRUE;
    }
    ++pQueue->m_nGetMessageDepth;
    WaitForQueue(*pQueue);
    --pQueue->m_nGetMessageDepth;
    return TRUE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, TickNow());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    PWINDOW pRecord = FindWindowRecord(lpMsg->hwnd);
    if (!pRecord || pRecord->nThreadId != CurrentThreadId())
        return 0;
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL InSendMessage() {
    return CurrentQueue()->m_nInSendMessage > 0;
}
