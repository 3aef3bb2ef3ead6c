// CWinApp: the application object's registration, names, life-cycle defaults and help.
#include "platform/docview/WinApp.h"

#include "platform/classlib/StdIds.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/docview/DocManager.h"
#include "platform/docview/RecentFileList.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/user/Wnd.h"

namespace {
// Holds the process's application object and gives it its names, documents, recent files, help and
// way out. The constructor registers the object and derives the names from the executable's path;
// the destructor withdraws the registration. Document calls pass to m_pDocManager, which is
// created on first need, and do nothing harmful without one. Whether the program keeps running
// depends on m_pMainWnd together with the OLE lock count.
CWinApp* g_pApp = nullptr;
}

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (g_pApp)
        TRACE("A second application object replaces the first\n");
    g_pApp = this;
    // The state holds the addresses of these members, so later changes to them show through it.
    // That is why the destructor has to reset it.
    AfxAppState() = CAppState{&m_pMainWnd, &m_pszAppName, &m_hInstance};
    if (lpszAppName && *lpszAppName) {
        m_strAppName = lpszAppName;
        // Keeps SetExecutablePath, called just below, from replacing the given name with the
        // executable's.
        m_bAppNameGiven = TRUE;
    }
    char szPath[MAX_PATH * 4];
    SetExecutablePath(GetModuleFileName(nullptr, szPath, sizeof szPath) > 0 ? CString(szPath) : CString());
}

CWinApp::~CWinApp() {
    // An object that a later one has replaced must not clear the later one's registration.
    if (g_pApp == this) {
        g_pApp = nullptr;
        AfxAppState() = CAppState{};
    }
}

// For Z:\apps\Tool.exe the name becomes Tool and the help file Z:\apps\Tool.hlp. An empty path
// gives an empty name and a null help path.
void CWinApp::SetExecutablePath(const CString& strPath) {
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and takes the whole text.
    CString strName = strPath.Mid(strPath.ReverseFind('\\') + 1);
    // A dot in first place is part of the name, not the start of an extension.
    if (int nDot = strName.ReverseFind('.'); nDot > 0)
        strName = strName.Left(nDot);
    m_strExeName = strName;
    // Points into the string's own buffer, so it must be set again whenever the string changes.
    m_pszExeName = m_strExeName;
    if (!m_bAppNameGiven)
        m_strAppName = strName;
    m_pszAppName = m_strAppName;
    // The help file sits beside the program and carries its name.
    CString strBase = strPath;
    // The dot must follow the last backslash: in Z:\v1.2\tool it belongs to the folder, and
    // nothing is cut.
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

namespace {
int g_nOleLocks = 0; // user-interface thread only
}

void AfxOleLockApp() {
    ++g_nOleLocks;
}

void AfxOleUnlockApp() {
    // An unlock at 0 is ignored, so the count never goes negative and only the step from 1 to 0
    // can end the loop.
    if (g_nOleLocks > 0 && --g_nOleLocks == 0) {
        CWinApp* pApp = AfxGetApp();
        if (!pApp || !pApp->m_pMainWnd)
            PostQuitMessage(0);
    }
}

BOOL AfxOleCanExitApp() {
    return g_nOleLocks == 0;
}

int CWinApp::Run() {
    // Nothing to wait for: a register or unregister start ends here.
    if (!m_pMainWnd && AfxOleCanExitApp())
        return ExitInstance();
    // Also reached without a main window while a lock is held; the last AfxOleUnlockApp then posts
    // the quit.
    return CWinThread::Run();
}

int CWinApp::ExitInstance() {
    // An override of ExitInstance has to call this one, or the recent-file list is not written
    // back.
    SaveStdProfileSettings();
    return m_nExitCode;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    if (!m_pDocManager) {
        // Clearing pos ends a caller's loop that runs while the position is not null.
        pos = nullptr;
        return nullptr;
    }
    return m_pDocManager->GetNextDocTemplate(pos);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
    // A program without templates can still prompt for a file name, so the manager is made here
    // too.
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CDocManager>();
    return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

BOOL CWinApp::SaveAllModified() {
    // Without a manager there is nothing to save, and TRUE lets the caller go on closing.
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    // The command ids leave room for 16 entries.
    const UINT nMaxEntries = ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1;
    // A request for 20 entries is cut to 16, as an index past that would fall outside the command
    // range.
    if (nMaxMRU > nMaxEntries)
        nMaxMRU = nMaxEntries;
    // Dropped before the zero check, so a call with 0 also switches off a list loaded earlier, and
    // saving then writes nothing.
    m_pRecentFileList.reset();
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                          static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::OnFileNew() {
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

void CWinApp::OnFilePrintSetup() {
    CPrintDialog dlg(TRUE);
    dlg.DoModal();
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    // Commands can arrive before LoadStdProfileSettings has made a list. The lower bound keeps the
    // unsigned subtraction below from wrapping.
    if (!m_pRecentFileList || nID < m_pRecentFileList->m_nStart)
        return;
    int nIndex = static_cast<int>(nID - m_pRecentFileList->m_nStart);
    // The message map covers all 16 ids, but the list may be shorter or have empty slots.
    // ID_FILE_MRU_FILE3 gives index 2, which a list of two refuses.
    if (nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
        return;
    // A copy, because opening the file can change the list through AddToRecentFileList while the
    // name is still in use.
    CString strName = (*m_pRecentFileList)[nIndex];
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(strName))
        m_pRecentFileList->Remove(nIndex);
}

void CWinApp::OnAppExit() {
    // Closing goes through the window so that its close handling can refuse; only without a window
    // is the loop ended directly.
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

BOOL CWinApp::OnIdle(LONG lCount) {
    return CWinThread::OnIdle(lCount);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    CWnd* pMainWnd = m_pMainWnd;
    // SetExecutablePath leaves this null when the executable's path is unknown.
    if (!m_pszHelpFilePath) {
        TRACE("CWinApp::WinHelp: the program has no help file path\n");
        return;
    }
    ::WinHelp(pMainWnd ? pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath, nCmd, dwData);
}

CWinApp* AfxGetApp() {
    return g_pApp;
}
