// CWinThread: a thread with a message loop, its main window and idle processing; base of CWinApp.
#pragma once

#include "platform/user/CmdTarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread() = default;
    ~CWinThread() override = default;

    virtual BOOL InitInstance();
    // The message loop until a quit request, then ExitInstance, whose result it returns.
    virtual int Run();
    // Returns the exit code of the quit request.
    virtual int ExitInstance();
    // Called while the loop waits, with a count that grows until it returns FALSE. Count 0 updates the
    // command states of the main window and its descendants (WM_IDLEUPDATECMDUI).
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

protected:
    int m_nExitCode = 0;
};
