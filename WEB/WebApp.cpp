// CWebApp: the web browser's application object: URL patterns, first-run settings, the start page and
// the browser's tool bars.
#include "WEB/WebApp.h"

#include "WEB/Url.h"
#include "WEB/WebDoc.h"
#include "WEB/WebFrame.h"
#include "WEB/WebView.h"
#include "WEB/res/WebResources.h"
#include "framework/About/AboutDlg.h"
#include "framework/OleBase/OleBaseFrame.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/kernel/FileSystem.h"
#include "platform/suitelibs/ComboBar.h"
#include "platform/suitelibs/ToolBarState.h"
#include "platform/user/MessageBox.h"

#include <iterator>

namespace {

// One image of tool-bar bitmap 128 per entry, in this order.
const UINT g_toolBarButtons[] = {
    ID_FILE_NEW,       ID_FILE_OPEN,          ID_FILE_SAVE,       ID_FILE_SAVE_TO,
    ID_FILE_PRINT,     ID_FILE_PRINT_PREVIEW, ID_EDIT_COPY,       ID_EDIT_FIND,
    ID_EDIT_FIND_NEXT, ID_PAGE_PROPERTIES,    ID_PREVIOUS_PAGE,   ID_NEXT_PAGE,
    ID_CONTEXT_HELP,   ID_FILE_SEND_MAIL,     ID_EDIT_SELECT_ALL, ID_PAGE_STOP,
};

// The default "Main" bar.
const UINT g_mainBar[] = {
    ID_FILE_NEW,  ID_FILE_OPEN,      ID_FILE_SAVE, ID_FILE_SAVE_TO,    ID_SEPARATOR,    ID_EDIT_COPY,
    ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_SEPARATOR, ID_PAGE_PROPERTIES, ID_SEPARATOR,    ID_PREVIOUS_PAGE,
    ID_NEXT_PAGE, ID_SEPARATOR,      ID_PAGE_STOP, ID_SEPARATOR,       ID_CONTEXT_HELP,
};

// The animation bar's AVI resources; the table ends with a pair of zeros.
const ANIRESID g_aniResIDs[] = {{IDR_ANIMATION1, IDR_ANIMATION1},
                                {IDR_ANIMATION2, IDR_ANIMATION2},
                                {IDR_ANIMATION3, IDR_ANIMATION3},
                                {IDR_ANIMATION4, IDR_ANIMATION4},
                                {0, 0}};

} // namespace

// This class answers the About command itself. New, Open and Print Setup go straight to the
// CWinApp handlers, and a command without an entry here is passed on to the map of COleBaseApp.
BEGIN_MESSAGE_MAP(CWebApp, COleBaseApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CWebApp::CWebApp() {
    // Registered in the constructor so that the table is in place before InitInstance builds the
    // document template from IDR_WEBTYPE.
    AfxRegisterResourceTable(GetWebResourceTable());
    // These calls tie a wildcard character to the character sets it stands for; the nullptr ends a
    // list of varying length. The filters below are spelled with '*', '$' and '#', so changing a
    // set changes what they match.
    AddSchemeWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    AddSchemeWildcard('$', 0, -1, "0-9", nullptr);
    AddSchemeWildcard('#', 0, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", "~[]{}|\\^`", nullptr);
    AddSchemeCommand("View Web Page");
    AddSchemeFilter(0, "[<][URL:]http://*.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(1, "web.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(1, "www.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(2, "*.*{.*}[:$][/#{/#}[?#]][>]");
    AddURLType("http");
    m_nFirstTip = 9940001;
    m_nTips = 10;
}

// pButtons points at a static table, which the caller must not free. The count is taken from the
// array, so a new entry needs no second change here.
void CWebApp::GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) {
    nBitmapID = IDR_WEBTYPE;
    pButtons = g_toolBarButtons;
    nButtons = static_cast<int>(std::size(g_toolBarButtons));
}

// The count of the Main bar includes its separators: 17 entries for 12 commands. The animation bar
// is given no count because its table ends in zeros.
void CWebApp::CreateDefaultToolBars() {
    AddToolBar(g_mainBar, static_cast<int>(std::size(g_mainBar)), "Main", 0, nullptr);
    AddComboBar("&URL:", "History List", 0, nullptr);
    AddAniBar(g_aniResIDs, "Animation", 0, nullptr);
}

void CWebApp::OnAppAbout() {
    CAboutDlg dlg(IDR_WEBTYPE, 0, __TIME__, __DATE__);
    dlg.DoModal();
}

void CWebApp::CreateWebFolders() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    CString strPath = general.ReadString(CString("HomePath"));
    // Testing for an empty path first keeps the index from becoming -1. An empty path stays empty,
    // which makes the folder relative to the current directory.
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '\\')
        strPath += '\\';
    strPath += "Application Extensions\\Web";
    // CreateDirectory makes one level only, so "Application Extensions" must exist already. A Web
    // folder left by an earlier start counts as success. CWebCache::FolderForHome builds the same
    // path, and the two must agree.
    if (CreateDirectory(strPath, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        CreateDirectory(strPath + "\\Cache", nullptr);
}

void CWebApp::WriteFirstRunSettings() {
    // -1 stands for a missing entry; GetProfileInt returns it unsigned, hence the cast back.
    if (static_cast<int>(GetProfileInt("Settings", "Cache Mode", -1)) != -1)
        return;
    WriteProfileInt("Settings", "Cache Mode", 2);
    WriteProfileInt("Settings", "Cache Size", 10);
    WriteProfileInt("Settings", "Cache Expiry Time", 365);
    WriteProfileInt("Settings", "Cache Expiry", 0);
}

CString CWebApp::GetStartText() {
    // Method 0, the maker's home page, has no address of its own here: it opens nothing, as 2 does.
    switch (static_cast<int>(GetProfileInt("Settings", "Starting Method", 2))) {
    case 1:
        return GetProfileString("History List", "HistoryList0", "");
    case 3:
        return GetProfileString("Settings", "Starting URL", "");
    default:
        return CString();
    }
}

// A command-line argument takes the place of the configured start page. The single path that
// returns FALSE is the invalid command-line URL; InitInstance hands that on, which ends the
// program.
BOOL CWebApp::OpenStartPage(CWebDoc* pDoc) {
    if (pDoc) {
        if (CComboBar* pCombo = GetComboBar())
            pCombo->SetCallback(pDoc, &CWebDoc::OnUrlEntered);
        pDoc->UpdateHistoryList(CString());
    }

    if (m_strArgument.IsEmpty()) {
        CString strStart = GetStartText();
        if (strStart.IsEmpty() || !pDoc)
            return TRUE;
        auto pUrl = std::make_unique<CUrl>(strStart);
        // A bad address from the settings is passed over without a message and the browser still
        // starts, unlike a bad one from the command line.
        if (!pUrl->IsValid())
            return TRUE;
        pDoc->SetModified(DOC_USER_CHANGE);
        pDoc->OpenURL(std::move(pUrl), FALSE, CString());
        return TRUE;
    }
    if (m_bFileArgument) {
        OpenDocumentFile(m_strArgument);
        return TRUE;
    }
    auto pUrl = std::make_unique<CUrl>(m_strArgument);
    // Tested before pDoc, so a bad URL is reported even when there is no document to show it in.
    if (!pUrl->IsValid()) {
        AfxMessageBox("The URL is invalid, unable to start web.", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!pDoc)
        return TRUE;
    pDoc->SetModified(DOC_USER_CHANGE);
    pDoc->OpenURL(std::move(pUrl), FALSE, CString());
    return TRUE;
}

BOOL CWebApp::OnIdle(LONG lCount) {
    BOOL bMore = COleBaseApp::OnIdle(lCount);
    // The first pass of an idle period does the release. The base class's answer is returned
    // unchanged, so the release asks for no further passes.
    if (lCount == 0)
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            if (auto* pDoc = dynamic_cast<CWebDoc*>(pFrame->GetActiveDocument()))
                pDoc->ReleaseRetired();
    return bMore;
}

BOOL CWebApp::InitInstance() {
    // Folder and settings come before the first document: a cache opened earlier could not create
    // its lock file in a missing folder and would find no "Cache Mode".
    CreateWebFolders();
    WriteFirstRunSettings();
    Enable3dControls();
    LoadStdProfileSettings(4);

    auto* pTemplate = new CSingleDocTemplate(IDR_WEBTYPE, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWebFrame),
                                             RUNTIME_CLASS(CWebView));
    RegisterDocTemplate(pTemplate, RUNTIME_CLASS(COleBaseFrame), "Connect");
    pTemplate->SetContainerInfo(IDR_WEBTYPE_CNTR_IP);
    // By now the template is registered, so documents can still be created for a start that shows
    // no window.
    if (m_bStartWithoutUI)
        return TRUE;

    OnFileNew();
    CWebDoc* pDoc = nullptr;
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
        // RDW_UPDATENOW paints the frame at once, before OpenStartPage begins to open anything.
        pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        pDoc = dynamic_cast<CWebDoc*>(pFrame->GetActiveDocument());
    }
    return OpenStartPage(pDoc);
}
