// The platform's window records, window classes and per-thread message queues (for the platform's window
// layers only: user, menu, dialog, common controls and the document/view classes).
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "platform/user/Wnd.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CWnd;
class QThread;
class QTimer;

namespace orvwin {

using Clock = std::chrono::steady_clock;

struct CWindowClass {
    CString strName;
    WNDPROC pfnWndProc = nullptr;
    WIDGETFACTORY factory; // empty: a plain QWidget
};

class CThreadQueue;

// A message sent from another thread, answered by the window's thread. A sender that waits is woken
// through its queue; one that does not wait (pSender null) is told through pfnDone, called once on the
// thread that answered, or with 0 when the window's thread ended first.
struct CSentMessage {
    HWND hWnd = nullptr;
    UINT nMsg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT lResult = 0;
    bool bDone = false; // guarded by the sender's queue mutex
    std::shared_ptr<CThreadQueue> pSender;
    std::function<void(LRESULT)> pfnDone;
};

// Tells the sender of a sent message its result.
void CompleteSentMessage(CSentMessage& sent, LRESULT lResult);
// Queues a message for the window's thread without waiting for it; pfnDone hears the result. A window
// that is gone (or whose thread ended) gets nothing and pfnDone hears 0 at once. Any thread may call it.
void SendMessageAsync(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam,
                      std::function<void(LRESULT)> pfnDone);

struct CTimer {
    HWND hWnd = nullptr;
    UINT_PTR nID = 0;
    TIMERPROC pfnProc = nullptr;
    std::chrono::milliseconds interval{0};
    Clock::time_point due;
    bool bPending = false; // a WM_TIMER of this timer waits in the queue
};

// One thread's message queue: posted messages in order, messages sent by other threads, timers and the
// quit request. The user-interface thread is woken through Qt's event loop, others by the condition.
class CThreadQueue : public std::enable_shared_from_this<CThreadQueue> {
public:
    explicit CThreadQueue(DWORD nThreadId);

    // TRUE when the thread is the Qt application's thread and a QApplication exists.
    bool IsUiThread() const;
    // Wakes the owning thread; call with m_mutex held.
    void WakeLocked();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<CSentMessage>> m_sent;
    std::vector<CTimer> m_timers;
    bool m_bQuit = false;
    int m_nQuitCode = 0;
    bool m_bWakePosted = false;
    bool m_bDead = false;
    // While the owner waits on descriptors of its own (the broadcast bus), an event descriptor that a
    // wake also signals; -1 otherwise.
    int m_nWakeFd = -1;

    // Owner-thread only.
    int m_nGetMessageDepth = 0;
    int m_nInSendMessage = 0;
    QTimer* m_pTimer = nullptr;

    const DWORD m_nThreadId;
    QThread* const m_pQThread;
};

struct CWindowRecord {
    HWND hWnd = nullptr;
    DWORD nThreadId = 0;
    std::shared_ptr<CThreadQueue> pQueue;
    const CWindowClass* pClass = nullptr;
    WNDPROC pfnWndProc = nullptr;
    QPointer<QWidget> pWidget;
    // Set before the record is published and never changed: any thread may ask whether the window has a
    // widget, which only the user-interface thread may touch.
    bool bHasWidget = false;
    bool bOwnsWidget = false;
    bool bWidgetGone = false;
    CWnd* pWnd = nullptr;           // attached face, not owned
    std::unique_ptr<CWnd> pWrapper; // face made by FromHandle, owned
    HWND hWndParent = nullptr;      // child windows
    HWND hWndOwner = nullptr;       // owned top-level windows
    std::vector<HWND> children;     // in creation order
    UINT nID = 0;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    CString strText;
    HFONT hFont = nullptr; // WM_SETFONT's, not owned
    bool bDestroying = false;
    CSize lastSize{-1, -1};
    // The client size as the user-interface thread last saw it, for GetClientRect on other threads:
    // the width in the low 32 bits, the height in the high 32 bits, so both are read in one piece.
    std::atomic<uint64_t> nKeptClientSize{0};
    CPoint lastPos{INT32_MIN, INT32_MIN};
    HWND hWndLastActivePopup = nullptr;
};

typedef std::shared_ptr<CWindowRecord> PWINDOW;

// The window's widget may be touched here: TRUE for a window without one and on the user-interface
// thread; elsewhere the failed assertion of AfxAssertUIThread(pszWhere).
bool MayTouchWidget(const PWINDOW& pRecord, LPCSTR pszWhere);
// Notes a client size the user-interface thread measured: kept for other threads, and the backing image
// follows it.
void NoteClientSize(const PWINDOW& pRecord, CSize size);
// The kept client size.
CSize KeptClientSize(const CWindowRecord& record);
// The top-level windows of the process that are not being destroyed, in creation order.
std::vector<HWND> LocalTopLevelWindows();

// Lookups; null for invalid handles. Records are removed when their window is destroyed.
PWINDOW FindWindowRecord(HWND hWnd);
PWINDOW FindWindowRecord(const QWidget* pWidget);
// Every live record, in creation order.
std::vector<PWINDOW> AllWindowRecords();
// A handle never given before, for a record that AddWindowRecord enters once it is made; null when none
// is left.
HWND NewWindowHandle();
void AddWindowRecord(const PWINDOW& pRecord);
void RemoveWindowRecord(HWND hWnd);

const CWindowClass* FindWindowClass(LPCSTR lpszName);
BOOL AddWindowClass(const CWindowClass& cls, bool bReplace);
BOOL RemoveWindowClass(LPCSTR lpszName);

// The calling thread's queue (made on first use) and id.
std::shared_ptr<CThreadQueue> CurrentQueue();
std::shared_ptr<CThreadQueue> FindQueue(DWORD nThreadId);
DWORD CurrentThreadId();
// TRUE on the thread of a QApplication, where windows get widgets.
bool OnGuiThread();

// Runs a window's procedure on the calling thread (which must own it); 0 for a destroyed window.
LRESULT CallWindowProcedure(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Qt-event dispatch: a message made from a Qt event tells here whether its default handling ran, so the
// widget's own handling of the event follows only then.
struct CQtDispatch {
    HWND hWnd;
    UINT nMsg;
    bool bDefault;
};
LRESULT SendFromQt(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool* pbDefault);
void NoteDefaultHandling(HWND hWnd, UINT nMsg);
// TRUE while the message being handled for the window was made from one of its widget's Qt events.
bool IsDispatchFromQt(HWND hWnd, UINT nMsg);
// A key message that a program sent or posted to a widget's window (WM_KEYDOWN, WM_KEYUP or WM_CHAR):
// turned into the Qt key event the keyboard would have made, as TranslateMessage would, so the widget
// types or moves as for a real key. FALSE for a key that has no Qt equivalent.
BOOL AfxDeliverKeyToWidget(HWND hWnd, UINT nMsg, WPARAM wParam);

// Puts the widget under the platform: event translation and the handle property.
void HookWidget(QWidget* pWidget, HWND hWnd);
void UnhookWidget(QWidget* pWidget);

// Timers: due WM_TIMER messages enter the queue; with the queue locked.
void GenerateTimerMessagesLocked(CThreadQueue& queue, Clock::time_point now);
// The user-interface thread's Qt timer follows the next due timer.
void RescheduleUiTimer(CThreadQueue& queue);
// A WM_TIMER left the queue, so the next one may come.
void NoteTimerRetrievedLocked(CThreadQueue& queue, const MSG& msg);
// Drops the timers of a destroyed window.
void KillWindowTimers(HWND hWnd);

// Dispatches what waits for the user-interface thread (sent, then posted messages).
void DrainUiQueue(const std::shared_ptr<CThreadQueue>& pQueue);
// Answers every message that other threads sent to this thread.
void ProcessSentMessages(CThreadQueue& queue);

// Depth of message loops run by Run on this thread; a quit request ends them.
extern thread_local int t_nMessageLoopDepth;

} // namespace orvwin

// Detaches the window's face after its last message and calls PostNcDestroy (in Wnd.cpp).
void AfxWindowDestroyed(HWND hWnd, CWnd* pWnd);
// The message loop of the user-interface thread: returns the exit code of the quit request.
int AfxRunMessageLoop();
