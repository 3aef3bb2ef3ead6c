// CTolvexApp: registration, start-up and the command line.
#include "Tolvex/TolvexApp.h"

#include "Tolvex/MainFrame.h"
#include "Tolvex/OleFrame.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/About/AboutDlg.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/SingleDocTemplate.h"

#include <iterator>

namespace {

// One image of tool-bar bitmap 155 per entry, in this order.
const UINT g_toolBarButtons[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    ID_FILE_SAVE_TO_TESSALY,
    ID_FILE_PRINT,
    ID_FILE_PRINT_PREVIEW,
    ID_EDIT_COPY,
    ID_EDIT_FIND,
    ID_EDIT_FIND_NEXT_ITEM,
    ID_EDIT_PROPERTIES,
    ID_VIEW_LARGEICONS,
    ID_VIEW_SMALLICONS,
    ID_VIEW_LIST,
    ID_VIEW_DETAILS,
    ID_VIEW_PREVIOUS,
    ID_VIEW_NEXT,
    ID_CONTEXT_HELP,
    ID_VIEW_STOP,
    ID_FILE_SEND_MAIL,
    ID_EDIT_SELECT_ALL_ITEMS,
};

// The default "Gopher Toolbar".
const UINT g_gopherBar[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    ID_FILE_SAVE_TO_TESSALY,
    ID_SEPARATOR,
    ID_EDIT_COPY,
    ID_SEPARATOR,
    ID_EDIT_FIND,
    ID_EDIT_FIND_NEXT_ITEM,
    ID_SEPARATOR,
    ID_EDIT_PROPERTIES,
    ID_SEPARATOR,
    ID_VIEW_LARGEICONS,
    ID_VIEW_SMALLICONS,
    ID_VIEW_LIST,
    ID_VIEW_DETAILS,
    ID_SEPARATOR,
    ID_VIEW_PREVIOUS,
    ID_VIEW_NEXT,
    ID_SEPARATOR,
    ID_VIEW_STOP,
    ID_SEPARATOR,
    ID_CONTEXT_HELP,
};

} // namespace

// Commands are offered to the view and its document before the application, so while a document is
// active ID_FILE_NEW goes to CTolvexDoc::OnNewDirectory and not to the entry here.
BEGIN_MESSAGE_MAP(CTolvexApp, COleBaseApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CTolvexApp::CTolvexApp() {
    // Done in the constructor so that the resources are known before InitInstance builds the
    // document template from them.
    AfxRegisterResourceTable(GetTolvexResourceTable());
    // Each call gives a symbol, its least and greatest length and a list of character sets. The
    // list is variadic, so the closing nullptr must stay.
    AddSchemeWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    AddSchemeWildcard('$', 0, -1, "0-9", nullptr);
    // The one character after the host's "/" is the item type: only the types a gopher URL names, so
    // that the class stops where the selector begins and the URLs of real items are recognised.
    AddSchemeWildcard('&', 1, 1, "0-9", "ISM", "hgp", ":;<", nullptr);
    AddSchemeWildcard('#', 1, -1, "a-z", "0-9", "$_-.+", "!*'(),", ";/?:@&=", "%", nullptr);
    AddSchemeWildcard('^', 1, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", nullptr);
    AddSchemeCommand("Browse Gopher Directory");
    // The filters are written with the symbols defined above, so a changed wildcard changes every
    // filter that uses it: '*' and '$' occur in all three, '&', '#' and '^' only in this one. %09
    // is the encoded tab that separates the selector from the search words.
    AddSchemeFilter(0, "[<][URL:]gopher://*.*{.*}[:$][/[&[#[%09^[%09#]]]]][>]");
    AddSchemeFilter(1, "gopher.*{.*}[:$]");
    AddSchemeFilter(2, "*.*{.*}[:$]");
    AddURLType("gopher");
    m_nFirstTip = 9970001;
    m_nTips = 10;
}

void CTolvexApp::GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) {
    nBitmapID = IDB_TOOLBAR;
    pButtons = g_toolBarButtons;
    // Counted from the table, so an added button needs only its entry and its image at the same
    // place in the bitmap.
    nButtons = static_cast<int>(std::size(g_toolBarButtons));
}

void CTolvexApp::CreateDefaultToolBars() {
    // Every command on this bar also has an entry, and so an image, in g_toolBarButtons. Print,
    // print preview, send mail and select all have an image but no place on the default bar.
    AddToolBar(g_gopherBar, static_cast<int>(std::size(g_gopherBar)), "Gopher Toolbar", 0, nullptr);
}

void CTolvexApp::OnAppAbout() {
    CAboutDlg dlg(IDR_GOPHERTYPE, 0, "23:26:03", "Aug  2 1995");
    dlg.DoModal();
}

BOOL CTolvexApp::InitInstance() {
    Enable3dControls();
    LoadStdProfileSettings(4);
    auto* pTemplate = new CSingleDocTemplate(IDR_GOPHERTYPE, RUNTIME_CLASS(CTolvexDoc),
                                             RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CTolvexView));
    // The template has to be registered before OnFileNew, which creates the document, frame and
    // view from it.
    RegisterDocTemplate(pTemplate, RUNTIME_CLASS(COleFrame), "&Browse");
    // Without a user interface the registered template is enough; no window or empty document is
    // made.
    if (m_bStartWithoutUI)
        return TRUE;
    // Also makes the main window and active document that the URL branch below looks up.
    OnFileNew();
    if (m_strArgument.IsEmpty())
        return TRUE;
    if (m_bFileArgument) {
        OpenDocumentFile(m_strArgument);
        return TRUE;
    }
    // If the main window is no frame or its document is of another class, the URL is dropped and
    // start-up still succeeds.
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (auto* pDoc = pFrame ? dynamic_cast<CTolvexDoc*>(pFrame->GetActiveDocument()) : nullptr)
        pDoc->OpenCommandLineUrl(m_strArgument);
    return TRUE;
}
