// CWinThread: a thread with a message loop, its main window and idle processing; base of CWinApp.
#pragma once

#include "platform/user/CmdTarget.h"

class CWnd;

// A worker thread's function; its result is the thread's exit code.
typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

#define THREAD_PRIORITY_NORMAL 0

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread() = default;
    // A worker thread object; AfxBeginThread makes and starts these.
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    // Closes the thread's handle.
    ~CWinThread() override;

    virtual BOOL InitInstance();
    // The message loop until a quit request, then ExitInstance, whose result it returns.
    virtual int Run();
    // Returns the exit code of the quit request.
    virtual int ExitInstance();
    // Called while the loop waits, with a count that grows until it returns FALSE. Count 0 updates the
    // command states of the main window and its descendants, then of every other visible top-level
    // frame of the thread (WM_IDLEUPDATECMDUI).
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // The exit code that Run returns and that an early ExitInstance hands back.
    int GetExitCode() const { return m_nExitCode; }
    void SetExitCode(int nCode) { m_nExitCode = nCode; }

public:
    CWnd* m_pMainWnd = nullptr;   // not owned; its destruction ends the loop
    CWnd* m_pActiveWnd = nullptr; // not owned
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr; // owned; signalled when the thread has ended
    DWORD m_nThreadID = 0;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

protected:
    int m_nExitCode = 0;
};

// Starts a worker thread that runs pfnThreadProc(pParam); null with GetLastError when it cannot start
// (CREATE_SUSPENDED is not supported). The priority is accepted and not used. m_hThread and m_nThreadID
// are set before the call returns. With m_bAutoDelete the object is deleted after the thread ended, but
// never before the thread that started it runs its event loop again (the user-interface thread) or
// starts another thread or ends, so the starter may read the object right after the call.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
