// The process's window records, window classes and thread queues.
#include "platform/user/WindowTable.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/Wnd.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <thread>
#include <unordered_map>

#include <unistd.h>

namespace orvwin {

namespace {

// The window classes and the thread queues; the windows are in a handle table of their own.
struct CTable {
    // Guards both members below. Each function here locks it for the table access alone, and no
    // window procedure runs while it is held.
    std::mutex mutex;
    std::vector<CWindowClass*> classes; // never freed: records point at them
    // Weak, so the table does not keep a queue alive after its thread and the window records have
    // let go of it.
    std::unordered_map<DWORD, std::weak_ptr<CThreadQueue>> queues;
};

CTable& Table() {
    static CTable* s_pTable = new CTable; // outlives every thread and static object
    return *s_pTable;
}

typedef CHandleTable<PWINDOW, HWND> CWindowTable;

CWindowTable& Windows() {
    // Left alive at exit: it outlives every thread and static object.
    static auto* s_pWindows = new CWindowTable(EHandleKind::Window);
    return *s_pWindows;
}

// Ids start at 1 because 0 in t_nThreadId means that no id was given yet.
std::atomic<DWORD> g_nNextThreadId{1};
const std::thread::id g_mainThread = std::this_thread::get_id();

void ThreadExiting(const std::shared_ptr<CThreadQueue>& pQueue);

// The thread_local instance turns thread exit into a call of ThreadExiting. While the destructor's
// body runs pQueue is still set, so CurrentQueue called during window teardown returns this same
// queue instead of making a new one.
struct CQueueHolder {
    std::shared_ptr<CThreadQueue> pQueue;
    ~CQueueHolder() {
        if (pQueue)
            ThreadExiting(pQueue);
    }
};

thread_local DWORD t_nThreadId = 0;
thread_local CQueueHolder t_holder;

bool SameName(const CString& a, LPCSTR b) {
    return a.CompareNoCase(b) == 0;
}

// The thread's windows go with it, and whoever waits on it gets an answer.
void ThreadExiting(const std::shared_ptr<CThreadQueue>& pQueue) {
    // The sent messages are swapped out under the lock and answered after it is released, because
    // an answer may run the sender's pfnDone or need the sender's queue mutex.
    std::deque<std::shared_ptr<CSentMessage>> pending;
    {
        std::lock_guard lock(pQueue->m_mutex);
        // Set in the same locked section that empties the queue, so another thread cannot see it
        // marked dead with its old messages still inside.
        pQueue->m_bDead = true;
        pending.swap(pQueue->m_sent);
        pQueue->m_posted.clear();
        pQueue->m_timers.clear();
    }
    for (auto& pSent : pending)
        CompleteSentMessage(*pSent, 0);
    // At process exit the main thread's widgets and objects may be gone already; only worker threads
    // destroy what they still own.
    if (std::this_thread::get_id() != g_mainThread) {
        // The loop walks a snapshot, so destroying windows does not disturb it. The first pass
        // takes windows without a parent that are not already being destroyed; the second drops
        // whatever records of this thread are left.
        for (const PWINDOW& pRecord : AllWindowRecords())
            if (pRecord->nThreadId == pQueue->m_nThreadId && !pRecord->hWndParent && !pRecord->bDestroying)
                DestroyWindow(pRecord->hWnd);
        for (const PWINDOW& pRecord : AllWindowRecords())
            if (pRecord->nThreadId == pQueue->m_nThreadId)
                RemoveWindowRecord(pRecord->hWnd);
    }
    std::lock_guard lock(Table().mutex);
    Table().queues.erase(pQueue->m_nThreadId);
}

} // namespace

thread_local int t_nMessageLoopDepth = 0;

// Must run on the thread that will own the queue, since it captures the current QThread;
// CurrentQueue sees to that.
CThreadQueue::CThreadQueue(DWORD nThreadId) : m_nThreadId(nThreadId), m_pQThread(QThread::currentThread()) {}

bool CThreadQueue::IsUiThread() const {
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && qobject_cast<QApplication*>(pApp) && pApp->thread() == m_pQThread;
}

void CThreadQueue::WakeLocked() {
    m_cv.notify_all();
    // An event descriptor takes its count as exactly eight bytes, hence the uint64_t.
    if (m_nWakeFd >= 0) {
        const uint64_t nOne = 1;
        if (write(m_nWakeFd, &nOne, sizeof nOne) < 0)
            TRACE("WakeLocked: cannot signal the waiting thread\n");
    }
    // The flag merges wakes: ten messages queued while it is set lead to one queued DrainUiQueue
    // call, not ten.
    if (!m_bWakePosted && IsUiThread()) {
        m_bWakePosted = true;
        // Keeps the queue alive until the queued call has run. It requires that a shared_ptr
        // already owns the queue, as in CurrentQueue. The call is queued, not direct, because the
        // caller still holds m_mutex.
        std::shared_ptr<CThreadQueue> pSelf = shared_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [pSelf] { DrainUiQueue(pSelf); }, Qt::QueuedConnection);
    }
}

DWORD CurrentThreadId() {
    if (!t_nThreadId)
        t_nThreadId = g_nNextThreadId++;
    return t_nThreadId;
}

std::shared_ptr<CThreadQueue> CurrentQueue() {
    // The holder belongs to this thread alone and needs no lock; only entering the queue in the
    // shared table does.
    if (!t_holder.pQueue) {
        t_holder.pQueue = std::make_shared<CThreadQueue>(CurrentThreadId());
        std::lock_guard lock(Table().mutex);
        Table().queues[t_holder.pQueue->m_nThreadId] = t_holder.pQueue;
    }
    return t_holder.pQueue;
}

std::shared_ptr<CThreadQueue> FindQueue(DWORD nThreadId) {
    std::lock_guard lock(Table().mutex);
    auto it = Table().queues.find(nThreadId);
    // An unknown id and a queue that has already been freed both give null.
    return it == Table().queues.end() ? nullptr : it->second.lock();
}

bool OnGuiThread() {
    return AfxIsUIThread();
}

bool MayTouchWidget(const PWINDOW& pRecord, LPCSTR pszWhere) {
    return !pRecord || !pRecord->bHasWidget || AfxAssertUIThread(pszWhere);
}

PWINDOW FindWindowRecord(HWND hWnd) {
    return Windows().Find(hWnd);
}

PWINDOW FindWindowRecord(const QWidget* pWidget) {
    if (!pWidget)
        return nullptr;
    QVariant v = pWidget->property("orvanta.hwnd");
    if (!v.isValid())
        return nullptr;
    // The property holds only the handle's number. It is looked up again, so a widget that
    // outlives its record yields null, not a stale record.
    return FindWindowRecord(reinterpret_cast<HWND>(static_cast<uintptr_t>(v.toULongLong())));
}

std::vector<PWINDOW> AllWindowRecords() {
    return Windows().Snapshot();
}

HWND NewWindowHandle() {
    HWND hWnd = Windows().NewHandle();
    if (!hWnd)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return hWnd;
}

void AddWindowRecord(const PWINDOW& pRecord) {
    // The record is filed under its own hWnd, which must therefore be set before this call.
    Windows().Insert(pRecord->hWnd, pRecord);
}

void RemoveWindowRecord(HWND hWnd) {
    // The local pointer keeps the record alive while its wrapper is deleted. Removing a handle a
    // second time finds nothing and does nothing.
    PWINDOW pRecord = Windows().Remove(hWnd);
    // The wrapper face is deleted outside the lock: its destructor looks windows up.
    if (pRecord)
        pRecord->pWrapper.reset();
}

const CWindowClass* FindWindowClass(LPCSTR lpszName) {
    if (!lpszName)
        return nullptr;
    std::lock_guard lock(Table().mutex);
    for (CWindowClass* pClass : Table().classes)
        if (SameName(pClass->strName, lpszName))
            return pClass;
    return nullptr;
}

BOOL AddWindowClass(const CWindowClass& cls, bool bReplace) {
    std::lock_guard lock(Table().mutex);
    for (CWindowClass* pClass : Table().classes) {
        if (SameName(pClass->strName, cls.strName)) {
            // A replacement overwrites the existing object in place, so records that already point
            // at the class see the new procedure and factory too.
            if (!bReplace) {
                SetLastError(ERROR_CLASS_ALREADY_EXISTS);
                return FALSE;
            }
            *pClass = cls;
            return TRUE;
        }
    }
    Table().classes.push_back(new CWindowClass(cls));
    return TRUE;
}

BOOL RemoveWindowClass(LPCSTR lpszName) {
    std::lock_guard lock(Table().mutex);
    for (CWindowClass* pClass : Table().classes) {
        // Registering the name again later adds a fresh entry, because the renamed one no longer
        // matches; older windows keep the old object.
        if (SameName(pClass->strName, lpszName)) {
            // Windows of the class may still point at it: it is only renamed away.
            pClass->strName = CString();
            return TRUE;
        }
    }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

LRESULT CallWindowProcedure(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Holding the record here keeps it alive through the call, even if the procedure destroys the
    // window.
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord || !pRecord->pfnWndProc)
        return 0;
    return pRecord->pfnWndProc(hWnd, nMsg, wParam, lParam);
}

} // namespace orvwin

using namespace orvwin;

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CWindowClass cls;
    cls.strName = lpWndClass->lpszClassName;
    // The default is filled in here because CallWindowProcedure answers 0 without calling anything
    // when a procedure is null.
    cls.pfnWndProc = lpWndClass->lpfnWndProc ? lpWndClass->lpfnWndProc : &DefWindowProc;
    if (!AddWindowClass(cls, false))
        return 0;
    // Each class gets this same nonzero value: it reports success, while lookups go by name.
    return 0xC000;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
    return RemoveWindowClass(lpClassName);
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASS* lpWndClass) {
    const CWindowClass* pClass = FindWindowClass(lpClassName);
    if (!pClass || !lpWndClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *lpWndClass = WNDCLASS{};
    lpWndClass->lpfnWndProc = pClass->pfnWndProc;
    // Points into the class's own string, so it should not be kept past an unregistration or
    // replacement of the class.
    lpWndClass->lpszClassName = pClass->strName;
    return TRUE;
}

BOOL AfxRegisterWidgetClass(LPCSTR lpszClassName, WIDGETFACTORY factory, WNDPROC pfnWndProc) {
    if (!lpszClassName || !*lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CWindowClass cls;
    cls.strName = lpszClassName;
    cls.pfnWndProc = pfnWndProc ? pfnWndProc : &DefWindowProc;
    cls.factory = std::move(factory);
    // Unlike RegisterClass, a second registration under the same name replaces the first instead
    // of failing.
    return AddWindowClass(cls, true);
}

DWORD GetCurrentThreadMessageId() {
    return CurrentThreadId();
}

QWidget* WidgetFromHwnd(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    // The thread check comes before the widget fields are read, as only the user-interface thread
    // may touch them.
    if (!pRecord || !MayTouchWidget(pRecord, "WidgetFromHwnd"))
        return nullptr;
    return !pRecord->bWidgetGone ? pRecord->pWidget.data() : nullptr;
}

HWND HwndFromWidget(const QWidget* pWidget) {
    PWINDOW pRecord = FindWindowRecord(pWidget);
    return pRecord ? pRecord->hWnd : nullptr;
}
