// CWinApp: the application object's registration, names, life-cycle defaults and help.
#include "platform/classlib/WinApp.h"

#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/user/Wnd.h"

namespace {
// Keeps one process-wide pointer to the application object and derives its names from the
// executable's path. The constructor registers the object, then SetExecutablePath fills the owned
// strings and points the public m_psz members into them. Run ends at once through ExitInstance
// when there is no main window and otherwise enters the thread's message loop.
CWinApp* g_pApp = nullptr;
}

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (g_pApp)
        TRACE("A second application object replaces the first\n");
    g_pApp = this;
    // An empty name counts as none given, so SetExecutablePath then takes the executable's name
    // instead.
    if (lpszAppName && *lpszAppName) {
        m_strAppName = lpszAppName;
        m_bAppNameGiven = TRUE;
    }
    char szPath[MAX_PATH * 4];
    SetExecutablePath(GetModuleFileName(nullptr, szPath, sizeof szPath) > 0 ? CString(szPath) : CString());
}

CWinApp::~CWinApp() {
    // An object that a second one has replaced must not clear the newer registration.
    if (g_pApp == this)
        g_pApp = nullptr;
}

// For C:\Apps\Tool.exe the name becomes Tool and the help file C:\Apps\Tool.hlp. Without a
// backslash ReverseFind gives -1, so Mid(0) takes the whole path.
void CWinApp::SetExecutablePath(const CString& strPath) {
    CString strName = strPath.Mid(strPath.ReverseFind('\\') + 1);
    if (int nDot = strName.ReverseFind('.'); nDot > 0)
        strName = strName.Left(nDot);
    m_strExeName = strName;
    // Points into the string's buffer, so it has to be set again whenever the string changes.
    m_pszExeName = m_strExeName;
    if (!m_bAppNameGiven)
        m_strAppName = strName;
    m_pszAppName = m_strAppName;
    // The help file sits beside the program and carries its name.
    CString strBase = strPath;
    // A dot in a folder name is no extension: in C:\a.b\tool the dot at 4 lies before the
    // backslash at 6, and nothing is cut.
    if (int nDot = strBase.ReverseFind('.'); nDot > strBase.ReverseFind('\\'))
        strBase = strBase.Left(nDot);
    m_strHelpFilePath = strBase.IsEmpty() ? CString() : strBase + ".hlp";
    m_pszHelpFilePath = m_strHelpFilePath.IsEmpty() ? nullptr : m_strHelpFilePath.GetString();
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    // Nothing to wait for: a register or unregister start ends here.
    if (!m_pMainWnd)
        return ExitInstance();
    return CWinThread::Run();
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

BOOL CWinApp::OnIdle(LONG lCount) {
    return CWinThread::OnIdle(lCount);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    CWnd* pMainWnd = m_pMainWnd;
    if (!m_pszHelpFilePath) {
        TRACE("CWinApp::WinHelp: the program has no help file path\n");
        return;
    }
    ::WinHelp(pMainWnd ? pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath, nCmd, dwData);
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

LPCTSTR AfxGetAppName() {
    return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : "";
}
