// CWinThread: the message loop with idle processing.
#include "platform/classlib/WinThread.h"

#include "platform/user/WindowTable.h"
#include "platform/user/Wnd.h"

#include <QAbstractEventDispatcher>

// Runs the message loop and does idle work each time Qt's event dispatcher is about to wait. Run
// connects that signal, stays in the loop until it ends, disconnects and returns what ExitInstance
// makes of the exit code.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::Run() {
    // Idle time is when the event loop is about to wait.
    QMetaObject::Connection idle;
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance()) {
        idle = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            static thread_local bool t_bInIdle = false;
            // OnIdle sends messages, and a handler that runs a nested loop would bring the signal
            // here again.
            if (t_bInIdle)
                return;
            t_bInIdle = true;
            // The limit of 16 lets the loop wait even if an override keeps returning TRUE.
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
            // A handler may destroy the window, so its handle is tested again afterwards.
            pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            if (pMainWnd->m_hWnd)
                pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    }
    return lCount < 0;
}

BOOL CWinThread::PreTranslateMessage(MSG*) {
    return FALSE;
}
