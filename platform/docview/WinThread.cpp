// CWinThread: the message loop with idle processing.
#include "platform/docview/WinThread.h"

#include "platform/docview/FrameWnd.h"
#include "platform/user/WindowTable.h"
#include "platform/user/Wnd.h"

#include "platform/kernel/Thread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

// Auto-deleting thread objects whose thread has ended, waiting for a moment when the thread that
// started them cannot be reading them: its next thread start, its event loop, or its end.
struct CThreadGraveyard {
    std::mutex m_mutex;
    std::vector<CWinThread*> m_threads; // owned

    ~CThreadGraveyard() { Drain(); }
    void Add(CWinThread* pThread) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.push_back(pThread);
    }
    void Drain() {
        std::vector<CWinThread*> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            threads.swap(m_threads);
        }
        for (CWinThread* pThread : threads)
            delete pThread;
    }
};

// The calling thread's graveyard; it outlives the thread while started threads still refer to it.
const std::shared_ptr<CThreadGraveyard>& ThreadGraveyard() {
    thread_local const std::shared_ptr<CThreadGraveyard> t_pGraveyard = std::make_shared<CThreadGraveyard>();
    return t_pGraveyard;
}

// Shared by AfxBeginThread and the thread it starts; whichever lets go last retires the object.
struct CThreadStart {
    CWinThread* pThread; // not owned
    std::shared_ptr<CThreadGraveyard> pGraveyard;
    bool bStartedByApp; // the starter is the application's thread, whose event loop can retire it
    std::atomic<int> nRefs{2};
};

void ReleaseThreadStart(CThreadStart* pStart) {
    if (pStart->nRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::unique_ptr<CThreadStart> pOwned(pStart);
    if (!pStart->pThread->m_bAutoDelete)
        return;
    pStart->pGraveyard->Add(pStart->pThread);
    if (pStart->bStartedByApp)
        if (QCoreApplication* pApp = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                pApp, [pGraveyard = pStart->pGraveyard] { pGraveyard->Drain(); }, Qt::QueuedConnection);
}

DWORD ThreadEntry(LPVOID lpParameter) {
    auto* pStart = static_cast<CThreadStart*>(lpParameter);
    CWinThread* pThread = pStart->pThread;
    const UINT nExitCode = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    ReleaseThreadStart(pStart);
    return nExitCode;
}

} // namespace

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
    if (m_hThread)
        CloseHandle(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    const std::shared_ptr<CThreadGraveyard>& pGraveyard = ThreadGraveyard();
    pGraveyard->Drain();
    if (!pfnThreadProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dwCreateFlags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto pThread = std::make_unique<CWinThread>(pfnThreadProc, pParam);
    QCoreApplication* pApp = QCoreApplication::instance();
    auto* pStart =
        new CThreadStart{pThread.get(), pGraveyard, pApp && QThread::currentThread() == pApp->thread()};
    DWORD nThreadID = 0;
    HANDLE hThread = CreateThread(lpSecurityAttrs, nStackSize, &ThreadEntry, pStart, 0, &nThreadID);
    if (!hThread) {
        delete pStart;
        return nullptr;
    }
    CWinThread* pStarted = pThread.release();
    pStarted->m_hThread = hThread;
    pStarted->m_nThreadID = nThreadID;
    ReleaseThreadStart(pStart);
    return pStarted;
}

BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::Run() {
    // Idle time is when the event loop is about to wait.
    QMetaObject::Connection idle;
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance()) {
        idle = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            static thread_local bool t_bInIdle = false;
            if (t_bInIdle)
                return;
            t_bInIdle = true;
            for (LONG lCount = 0; lCount < 16 && OnIdle(lCount); ++lCount) {
            }
            t_bInIdle = false;
        });
    }
    m_nExitCode = AfxRunMessageLoop();
    QObject::disconnect(idle);
    return ExitInstance();
}

int CWinThread::ExitInstance() {
    return m_nExitCode;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
            pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            if (pMainWnd->m_hWnd)
                pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // The other frames of this thread pass the update on to their own bars.
        const HWND hMainWnd = pMainWnd ? pMainWnd->m_hWnd : nullptr;
        const DWORD nThreadId = orvwin::CurrentThreadId();
        std::vector<HWND> frames;
        for (const orvwin::PWINDOW& pRecord : orvwin::AllWindowRecords())
            if (!pRecord->hWndParent && pRecord->hWnd != hMainWnd && pRecord->nThreadId == nThreadId &&
                dynamic_cast<CFrameWnd*>(pRecord->pWnd))
                frames.push_back(pRecord->hWnd);
        // Handles, not faces: an update may destroy a frame that comes later in the list.
        for (HWND hFrame : frames)
            if (dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hFrame)) && ::IsWindowVisible(hFrame))
                ::SendMessage(hFrame, WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return lCount < 0;
}

BOOL CWinThread::PreTranslateMessage(MSG*) {
    return FALSE;
}
