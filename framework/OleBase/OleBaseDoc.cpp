// COleBaseDoc.
#include "framework/OleBase/OleBaseDoc.h"

#include "framework/OleBase/BaseFrame.h"
#include "framework/OleBase/DocTitle.h"
#include "framework/OleBase/IncomingRecord.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseSrvrItem.h"
#include "framework/OleBase/SuiteModule.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/classlib/StdIds.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/ole/Guid.h"
#include "platform/ole/OleException.h"
#include "platform/ole/OleIPFrameWnd.h"
#include "platform/suitelibs/ToolBarArray.h"
#include "platform/suitelibs/WSStatusBar.h"

namespace {

// Handed in by the summary window's unit with every window it makes.
void (*g_pfnDestroySummaryWnd)(CSummaryWnd* pWnd) = nullptr;

// The result is null when there is no application object or it is of another class, so callers
// test it before use.
COleBaseApp* BaseApp() {
    return dynamic_cast<COleBaseApp*>(AfxGetApp());
}

CWnd* MainWindow() {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->m_pMainWnd : nullptr;
}

// The frame's message line: the text of its status bar's first pane.
void SetFrameMessageText(CWnd* pFrame, const CString& strText) {
    // A missing frame or one whose window does not exist yet is passed over, so SetStatus can be
    // called before any window is up.
    if (!pFrame || !pFrame->GetSafeHwnd())
        return;
    // In place the container's status bar shows the message.
    if (auto* pInPlaceFrame = dynamic_cast<COleIPFrameWnd*>(pFrame)) {
        pInPlaceFrame->SetInPlaceMessageText(strText);
        return;
    }
    if (CWnd* pBar = pFrame->GetDlgItem(AFX_IDW_STATUS_BAR))
        pBar->SetWindowText(strText);
}

} // namespace

IMPLEMENT_DYNCREATE(COleBaseDoc, COleServerDoc)

BEGIN_MESSAGE_MAP(COleBaseDoc, COleServerDoc)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileCommand)
ON_COMMAND(ID_FILE_SEND_MAIL, OnFileSendMail)
ON_UPDATE_COMMAND_UI(ID_FILE_SEND_MAIL, OnUpdateFileSendMail)
ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolbars)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewToolbars)
END_MESSAGE_MAP()

COleBaseDoc::COleBaseDoc() {
    // Documents are kept in OLE structured storage. This must be set before the first load or
    // save, so it belongs in the constructor.
    EnableCompoundFile(TRUE);
}

COleBaseDoc::~COleBaseDoc() {
    if (CSummaryWnd* pSummary = m_pSummaryWnd)
        if (g_pfnDestroySummaryWnd)
            g_pfnDestroySummaryWnd(pSummary);
}

// One pointer serves all documents and the last caller wins. The destructor reads it only when a
// document goes, and skips the call while it is null.
void SetSummaryWndDestroyer(void (*pfnDestroy)(CSummaryWnd* pWnd)) {
    g_pfnDestroySummaryWnd = pfnDestroy;
}

// --- Header ---------------------------------------------------------------------------------------------

void COleBaseDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The hooks write into the header's own strings. One that does nothing, as the defaults
        // here do, leaves the loaded value, which is then stored again.
        GetDocumentURL(m_header.m_strURL);
        GetDocumentHost(m_header.m_strHost);
        GetDocumentTitle(m_header.m_strTitle);
        m_header.m_lValue = 0;
        m_header.Store(ar);
    } else {
        m_header.Load(ar);
    }
}

// --- Hooks ----------------------------------------------------------------------------------------------

BOOL COleBaseDoc::PromptForURL(CWnd* /*pParent*/) {
    return TRUE;
}

// With this default EnsureURL fails and OnShowDocument(TRUE) stops there, so a document that is to
// be shown must override it.
BOOL COleBaseDoc::HasURL() {
    return FALSE;
}

void COleBaseDoc::GetDocumentTitle(CString& /*strTitle*/) {}
void COleBaseDoc::GetDocumentURL(CString& /*strURL*/) {}
void COleBaseDoc::GetDocumentHost(CString& /*strHost*/) {}

// --- Title and path -------------------------------------------------------------------------------------

void COleBaseDoc::SetTitle(LPCTSTR /*lpszIgnored*/) {
    // The title is always worked out from the header, the hooks and the path. Callers therefore
    // pass nullptr just to have it composed afresh.
    const BOOL bHasURL = HasURL();
    CString strTitle = m_header.m_strTitle;
    if (bHasURL)
        GetDocumentTitle(strTitle);
    // The incoming place holds only while the document still has the file Save To made.
    if (m_bInIncomingFolder && GetPathName() != m_strIncomingPath)
        m_bInIncomingFolder = FALSE;
    COleServerDoc::SetTitle(
        ComposeDocumentTitle(g_hResourceModule, bHasURL, strTitle, m_bInIncomingFolder, GetPathName()));
}

void COleBaseDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    // Exclusion only keeps the file off the recent list; the path itself is still set, and a
    // caller's FALSE is never turned into TRUE.
    if (IsExcludedFromRecentList(g_hResourceModule, CString(lpszPathName)))
        bAddToMRU = FALSE;
    COleServerDoc::SetPathName(lpszPathName, bAddToMRU);
}

// --- Saving ---------------------------------------------------------------------------------------------

BOOL COleBaseDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    const BOOL bSaved = COleServerDoc::OnSaveDocument(lpszPathName);
    // Worked out anew at each save, even a failed one. The empty test keeps a save without a name
    // from matching an incoming path that was never set. SetTitle can later clear the flag but not
    // set it.
    m_bInIncomingFolder = !m_strIncomingPath.IsEmpty() && m_strIncomingPath == CString(lpszPathName);
    // Every save of the copy in the incoming folder tells the address book again.
    if (bSaved && m_bInIncomingFolder) {
        CString strURL, strHost, strTitle;
        GetDocumentURL(strURL);
        GetDocumentHost(strHost);
        GetDocumentTitle(strTitle);
        // The record is written before the broadcast, so whoever reads it on the news finds the
        // values of this save.
        WriteIncomingRecord(lpszPathName, AfxStringFromCLSID(clsid), strURL, strHost, strTitle);
        BroadcastIncomingUpdate();
    }
    return bSaved;
}

void COleBaseDoc::SetModified(int nMode) {
    switch (nMode) {
    case DOC_UNMODIFIED:
        SetModifiedFlag(FALSE);
        m_bUserChanged = FALSE;
        break;
    case DOC_USER_CHANGE:
        SetModifiedFlag(TRUE);
        m_bUserChanged = TRUE;
        break;
    // m_bUserChanged stays as it was: a program change after a user change must still lead to the
    // prompt in SaveModified.
    case DOC_PROGRAM_CHANGE:
        SetModifiedFlag(TRUE);
        break;
    default:
        break;
    }
}

BOOL COleBaseDoc::SaveModified() {
    // The base class handles an unmodified document, a user's change, and any change at all when
    // m_bPromptOnAnyChange is set. If only DOC_PROGRAM_CHANGE was reported, the code below decides
    // without this prompt.
    if (!IsModified() || m_bUserChanged || m_bPromptOnAnyChange) {
        const BOOL bResult = COleServerDoc::SaveModified();
        if (bResult)
            m_bUserChanged = FALSE;
        return bResult;
    }
    // Only changes the program made are pending.
    if (!HasURL())
        return TRUE;
    // With a URL, a document with a file of its own is saved at once, and a failed or cancelled
    // save returns FALSE to stop the close. An embedded one updates its container instead, unless
    // it is active in place, and the outcome of that update does not hold up the close.
    if (!IsEmbedded())
        return DoFileSave();
    if (!IsInPlaceActive()) {
        UpdateModifiedFlag();
        OnUpdateDocument();
    }
    return TRUE;
}

BOOL COleBaseDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    CString strName = lpszPathName ? lpszPathName : "";
    // A null or empty name means ask the user, starting from the current path. Without a path,
    // only a real save (bReplace) proposes a name made from the title; a copy starts with an empty
    // one. With title "Report" and filter extension ".abc" the proposal is "Report.abc", provided
    // CleanFileName leaves the title alone.
    if (strName.IsEmpty()) {
        CDocTemplate* pTemplate = GetDocTemplate();
        strName = GetPathName();
        if (strName.IsEmpty() && bReplace) {
            strName = GetTitle();
            CleanFileName(strName);
            CString strExt;
            if (pTemplate && pTemplate->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty() &&
                strExt[0] == '.')
                strName += strExt;
        }
        CWinApp* pApp = AfxGetApp();
        // The prompt puts the chosen name back into strName, so the base class gets a full name.
        // Cancelling returns FALSE with nothing saved.
        if (!pApp || !pApp->DoPromptFileName(strName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, pTemplate))
            return FALSE;
    }
    const BOOL bSaved = COleServerDoc::DoSave(strName, bReplace);
    if (bSaved)
        m_bUserChanged = FALSE;
    return bSaved;
}

// --- Status record --------------------------------------------------------------------------------------

void COleBaseDoc::SetStatus(int nState, int nStateArg, const CString& strText, int nPosition, int nRange) {
    // The record is updated first because everything shown below is read back from it. Only
    // nStateArg bypasses it and goes straight to the animation. In place there is just the message
    // text, no animation.
    m_status.Update(nState, strText, nPosition, nRange);
    if (IsInPlaceActive()) {
        COleBaseApp* pApp = BaseApp();
        SetFrameMessageText(pApp ? pApp->m_pBarFrame : nullptr, m_status.GetInPlaceText());
        return;
    }
    SetFrameMessageText(MainWindow(), m_status.m_strText);
    if (CWSStatusBar* pBar = GetStatusBar()) {
        CStatusAnimation& animation = pBar->GetAnimation();
        animation.SetText(m_status.m_strText);
        animation.SetRange(0, m_status.m_nRange);
        animation.SetPos(m_status.m_nPosition);
        // The mode comes last, when text, range and position already hold the new values.
        animation.SetMode(m_status.m_nState, nStateArg);
    }
}

void COleBaseDoc::UpdateStatusBar() {
    if (IsInPlaceActive())
        return;
    // UpdateWindow paints what is pending at once, so progress shows even while a long operation
    // keeps the message loop waiting.
    if (CWSStatusBar* pBar = GetStatusBar())
        pBar->UpdateWindow();
}

CWSStatusBar* COleBaseDoc::GetStatusBar() {
    if (IsInPlaceActive())
        return nullptr;
    // A CBaseFrame main window brings its own bar; with any other, the bar last recorded through
    // SetFrameBars is used. The result is not owned and may be null.
    if (auto* pFrame = dynamic_cast<CBaseFrame*>(MainWindow()))
        return &pFrame->m_wndStatusBar;
    COleBaseApp* pApp = BaseApp();
    return pApp ? pApp->GetStatusBar() : nullptr;
}

// --- Views, frames and bars -----------------------------------------------------------------------------

CView* COleBaseDoc::GetActiveView() {
    auto* pFrame = dynamic_cast<CFrameWnd*>(MainWindow());
    return pFrame ? pFrame->GetActiveView() : nullptr;
}

void COleBaseDoc::SetActiveView(CView* pView) {
    auto* pFrame = dynamic_cast<CFrameWnd*>(MainWindow());
    // A view that is not inside the main window is ignored, since a frame must not hold a foreign
    // view as its active one.
    if (pFrame && pView && pFrame->GetSafeHwnd() && pFrame->IsChild(pView))
        pFrame->SetActiveView(pView);
}

CWnd* COleBaseDoc::GetSplitterPane(int nRow, int nColumn) {
    CView* pVisible = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* pView = GetNextView(pos);
        if (pView && pView->GetSafeHwnd() && pView->IsWindowVisible()) {
            pVisible = pView;
            break;
        }
    }
    if (!pVisible)
        return nullptr;
    // The splitter class comes with the view layer; without it there is no splitter to find.
    const CRuntimeClass* pSplitterClass = CRuntimeClass::FromName("CSplitterWnd");
    if (!pSplitterClass)
        return nullptr;
    // The search takes the visible view's parent and then the siblings after it; it does not climb
    // to higher ancestors.
    for (CWnd* pWnd = pVisible->GetParent(); pWnd; pWnd = pWnd->GetNextWindow(GW_HWNDNEXT)) {
        // Pane ids run 16 to a row: row 1, column 2 is AFX_IDW_PANE_FIRST + 18. Rows and columns
        // must stay within 0 to 15, as column 16 would name the first pane of the next row.
        if (pWnd->IsKindOf(pSplitterClass))
            return pWnd->GetDlgItem(AFX_IDW_PANE_FIRST + nRow * 16 + nColumn);
    }
    return nullptr;
}

CToolBarArray* COleBaseDoc::GetToolBarArray() {
    COleBaseApp* pApp = BaseApp();
    // In place the main window's bars are not the ones in use, so the set recorded in the
    // application is taken even if the main window is a CBaseFrame.
    if (IsInPlaceActive())
        return pApp ? pApp->GetToolBarArray() : nullptr;
    if (auto* pFrame = dynamic_cast<CBaseFrame*>(MainWindow()))
        return &pFrame->m_toolBars;
    return pApp ? pApp->GetToolBarArray() : nullptr;
}

// --- Embedding ------------------------------------------------------------------------------------------

COleServerItem* COleBaseDoc::OnGetEmbeddedItem() {
    return new COleBaseSrvrItem(this);
}

// The base class is not called, so the names a container sends change nothing here.
void COleBaseDoc::OnSetHostNames(LPCTSTR /*lpszHost*/, LPCTSTR /*lpszHostObj*/) {}

void COleBaseDoc::OnShowDocument(BOOL bShow) {
    // Checked before the base class shows anything, so no window appears for a document without a
    // URL. Hiding needs no URL.
    if (bShow && !EnsureURL())
        return;
    COleServerDoc::OnShowDocument(bShow);
    if (bShow) {
        // Must follow the base call: ConnectOnFirstShow does nothing until the window is visible.
        // On later shows it returns early, and the SetTitle after it refreshes the title.
        ConnectOnFirstShow();
        SetTitle(nullptr);
    }
}

// Returns TRUE only if the URL was there beforehand. Otherwise the program is told to exit
// whatever the prompt's answer; the message is posted, so it is handled after this call has
// unwound. A refused prompt also throws, and the exception passes through OnShowDocument.
BOOL COleBaseDoc::EnsureURL() {
    if (HasURL())
        return TRUE;
    // Without a client site there is no container window to own the prompt.
    const BOOL bPrompted = PromptForURL(nullptr);
    if (CWnd* pMain = MainWindow(); pMain && pMain->GetSafeHwnd())
        pMain->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    if (!bPrompted)
        AfxThrowOleException(OLEOBJ_S_INVALIDVERB);
    return FALSE;
}

void COleBaseDoc::ConnectOnFirstShow() {
    CWnd* pMain = IsInPlaceActive() && BaseApp() ? BaseApp()->m_pBarFrame : MainWindow();
    if (!pMain || !pMain->GetSafeHwnd() || !pMain->IsWindowVisible() || m_bConnected)
        return;
    SetTitle(nullptr);
    OnReconnect();
    // Set only after OnReconnect returns, so if that throws, the next show tries again.
    // DisconnectIfConnected clears it, which allows a new connection.
    m_bConnected = TRUE;
}

void COleBaseDoc::DisconnectIfConnected() {
    if (!m_bConnected)
        return;
    OnDisconnect();
    m_bConnected = FALSE;
}

// --- Commands -------------------------------------------------------------------------------------------

void COleBaseDoc::OnUpdateFileCommand(CCmdUI* pCmdUI) {
    // The container keeps an embedded document's data, so New, Open, Save and Save As are greyed.
    // EditEmbeddingMenu removes them from the embedding menu; this covers other places such as
    // tool-bar buttons.
    pCmdUI->Enable(!IsEmbedded());
}

void COleBaseDoc::OnViewToolbars() {
    if (CToolBarArray* pBars = GetToolBarArray())
        pBars->ShowActiveBars(-1);
}

void COleBaseDoc::OnUpdateViewToolbars(CCmdUI* pCmdUI) {
    CToolBarArray* pBars = GetToolBarArray();
    // Without a bar array the item is simply unchecked, and OnViewToolbars does nothing.
    pCmdUI->SetCheck(pBars && pBars->AreBarsVisible() ? 1 : 0);
}
