// CTolvexView: the list window and its images, the view modes, the text, the history moves and the
// commands on the listing.
#include "Tolvex/TolvexView.h"

#include "Tolvex/TolvexDoc.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commctrl/ListView.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"

// Shows a gopher location either in a list window that covers the view or as text in the view
// itself. The list and the engine belong to the document and are reached through List() and
// Engine(), which give null when there is no document of the right class. OnSize only records the
// area the list should have, and the next OnDraw moves the window; HideList and ShowListAgain do
// both at once. A history move rebuilds a listing from its stored level, while texts, phone books
// and incomplete listings are fetched again.
IMPLEMENT_DYNCREATE(CTolvexView, CTextView)

BEGIN_MESSAGE_MAP(CTolvexView, CTextView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_VIEW_LARGEICONS, OnViewLargeIcons)
ON_COMMAND(ID_VIEW_SMALLICONS, OnViewSmallIcons)
ON_COMMAND(ID_VIEW_LIST, OnViewList)
ON_COMMAND(ID_VIEW_DETAILS, OnViewDetails)
ON_UPDATE_COMMAND_UI(ID_VIEW_LARGEICONS, OnUpdateViewMode)
ON_UPDATE_COMMAND_UI(ID_VIEW_SMALLICONS, OnUpdateViewMode)
ON_UPDATE_COMMAND_UI(ID_VIEW_LIST, OnUpdateViewMode)
ON_UPDATE_COMMAND_UI(ID_VIEW_DETAILS, OnUpdateViewMode)
ON_COMMAND(ID_VIEW_PREVIOUS, OnPrevious)
ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS, OnUpdatePrevious)
ON_COMMAND(ID_VIEW_NEXT, OnNext)
ON_UPDATE_COMMAND_UI(ID_VIEW_NEXT, OnUpdateNext)
ON_COMMAND(ID_VIEW_REFRESH, OnRefresh)
ON_UPDATE_COMMAND_UI(ID_VIEW_REFRESH, OnUpdateConnected)
ON_COMMAND(ID_VIEW_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_VIEW_STOP, OnUpdateStop)
ON_COMMAND(ID_EDIT_SELECT_ALL_ITEMS, OnSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL_ITEMS, OnUpdateConnected)
ON_COMMAND(ID_EDIT_INVERT_SELECTION, OnInvertSelection)
ON_UPDATE_COMMAND_UI(ID_EDIT_INVERT_SELECTION, OnUpdateInvertSelection)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateConnected)
ON_COMMAND(ID_EDIT_FIND_NEXT_ITEM, OnFindNextItem)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND_NEXT_ITEM, OnUpdateFindNextItem)
ON_REGISTERED_MESSAGE(CTolvexView::s_nFindReplaceMessage, OnFindReplace)
ON_COMMAND(ID_EDIT_SAVE_TO_DISK, OnSaveToDisk)
ON_UPDATE_COMMAND_UI(ID_EDIT_SAVE_TO_DISK, OnUpdateSavable)
ON_COMMAND(ID_EDIT_PROPERTIES, OnItemProperties)
ON_UPDATE_COMMAND_UI(ID_EDIT_PROPERTIES, OnUpdateItemSelected)
ON_COMMAND(ID_DIRECTORY_PROPERTIES, OnDirectoryProperties)
ON_UPDATE_COMMAND_UI(ID_DIRECTORY_PROPERTIES, OnUpdateConnected)
ON_COMMAND(ID_VIEW_OPTIONS, OnOptions)
ON_COMMAND(ID_FILE_SAVE_TO_TESSALY, OnSaveToTessaly)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_TO_TESSALY, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateTextDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateTextDocument)
END_MESSAGE_MAP()

CTolvexView::CTolvexView() {
    // A text read from its start stays at its start while the rest arrives; the pointer is an arrow.
    m_bFollowEnd = FALSE;
    m_bArrowCursor = TRUE;
    // The same name gives the same id for the whole session, so asking again changes nothing.
    s_nFindReplaceMessage = RegisterWindowMessage("commdlg_FindReplace");
}

CTolvexView::~CTolvexView() {
    // The engine lives in the document and can outlast the view, so its pointer is cleared. The
    // comparison keeps the pointer if another view has registered since.
    if (CGopherSocket* pEngine = Engine())
        if (pEngine->m_pTextView == this)
            pEngine->m_pTextView = nullptr;
}

CTolvexDoc* CTolvexView::GetDocument() const {
    // The cast gives null for a missing document and for one of another class; Engine() and List()
    // pass that null on.
    return dynamic_cast<CTolvexDoc*>(m_pDocument);
}

CGopherSocket* CTolvexView::Engine() const {
    CTolvexDoc* pDoc = GetDocument();
    return pDoc ? &pDoc->m_socket : nullptr;
}

CGopherListCtrl* CTolvexView::List() const {
    CGopherSocket* pEngine = Engine();
    return pEngine ? &pEngine->m_list : nullptr;
}

BOOL CTolvexView::IsConnected() const {
    const CGopherListCtrl* pList = List();
    if (!pList)
        return FALSE;
    // The two fixed names are placeholders for a location without a connection and do not count as
    // hosts.
    const CString& strHost = pList->m_strConnectedHost;
    return !strHost.IsEmpty() && strHost != "untitled" && strHost != "Not Connected";
}

BOOL CTolvexView::IsTextDocument() const {
    const CGopherListCtrl* pList = List();
    return pList && pList->m_nKind == GOPHER_KIND_TEXT;
}

// --- Creation and layout --------------------------------------------------------------------------------

int CTolvexView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Returning -1 makes the creation of the window fail.
    if (CTextView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CTolvexDoc* pDoc = GetDocument();
    CGopherListCtrl* pList = List();
    // The view is still created, but without a list window; other methods therefore test m_hWnd of
    // the list before moving it.
    if (!pDoc || !pList)
        return 0;
    CWinApp* pApp = AfxGetApp();
    // Without a stored setting the mode is 3, which in the table of SetViewMode is the owner-drawn
    // details list. The mode is only noted here; OnInitialUpdate applies it.
    pList->m_nViewMode = pApp ? static_cast<int>(pApp->GetProfileInt("Settings", "Default View", 3)) : 3;
    CGopherSocket& engine = pDoc->m_socket;
    engine.m_bInPlace = pDoc->IsInPlaceActive();
    // From here on the engine has a view to send its text to; the destructor takes the pointer
    // back.
    engine.m_pTextView = this;

    // Created with no size. OnSize records the real area and the first OnDraw gives it to the
    // window.
    pList->Create(WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_ALIGNLEFT,
                  CRect(0, 0, 0, 0), this, IDC_GOPHER_LIST);
    CBitmap small, large;
    small.LoadBitmap(IDB_ITEMS_SMALL);
    large.LoadBitmap(IDB_ITEMS_LARGE);
    engine.m_iconCache.AddBitmaps(11, &small, &large, RGB(0, 255, 0));
    // Image list 0 of the cache holds the small icons and list 1 the large ones.
    pList->SetImageList(engine.m_iconCache.GetImageList(0), LVSIL_SMALL);
    pList->SetImageList(engine.m_iconCache.GetImageList(1), LVSIL_NORMAL);
    // Called once the built-in images are in, so that the base count includes them.
    engine.m_iconCache.SetBaseCount();
    const char* const headings[] = {"Header", "Type", "Site"};
    const int widths[] = {290, 120, 150};
    for (int i = 0; i < 3; ++i) {
        LV_COLUMN column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[i];
        // LV_COLUMN wants a writable pointer, but inserting a column only reads the text, so the
        // cast on the literal does no harm.
        column.pszText = const_cast<char*>(headings[i]);
        column.iSubItem = i;
        pList->InsertColumn(i, &column);
    }
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    pList->m_strDownloadPath = general.ReadString("DownloadPath");
    return 0;
}

void CTolvexView::OnInitialUpdate() {
    CTextView::OnInitialUpdate();
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    // The mode is applied without SetViewMode, which would also write the setting back to the
    // profile. Short names go with large icons only.
    pList->m_bShortNames = FALSE;
    switch (pList->m_nViewMode) {
    case GOPHER_VIEW_LARGE:
        pList->SetViewType(LVS_ICON);
        pList->m_bShortNames = TRUE;
        break;
    case GOPHER_VIEW_LIST:
        pList->SetViewType(LVS_LIST);
        break;
    case GOPHER_VIEW_DETAILS:
        pList->SetViewType(LVS_OWNERDRAWFIXED);
        break;
    case GOPHER_VIEW_SMALL:
        pList->SetViewType(LVS_SMALLICON);
        break;
    // An unknown stored mode leaves the list in the style it was created with.
    default:
        break;
    }
}

void CTolvexView::OnSize(UINT nType, int cx, int cy) {
    CTextView::OnSize(nType, cx, cy);
    const CGopherListCtrl* pList = List();
    // Directories and searches are shown in the list; any other kind gets an area of nothing, so
    // that the text beneath is visible.
    if (pList && (pList->m_nKind == GOPHER_KIND_DIRECTORY || pList->m_nKind == GOPHER_KIND_SEARCH)) {
        m_cxListArea = cx;
        m_cyListArea = cy;
    } else {
        m_cxListArea = 0;
        m_cyListArea = 0;
    }
    // Causes the paint in which OnDraw moves the list to the recorded area.
    Invalidate(FALSE);
}

void CTolvexView::OnDraw(CDC* pDC) {
    CGopherListCtrl* pList = List();
    // The window is moved only when the recorded area differs from the size last applied;
    // otherwise each paint would move it and could cause the next one.
    if (pList && pList->m_hWnd &&
        (m_cxListArea != pList->m_nListWidth || m_cyListArea != pList->m_nListHeight)) {
        pList->MoveWindow(0, 0, m_cxListArea, m_cyListArea, TRUE);
        pList->m_nListWidth = m_cxListArea;
        pList->m_nListHeight = m_cyListArea;
    }
    // A call without a device context adjusts the list and draws nothing.
    if (pDC)
        CTextView::OnDraw(pDC);
}

void CTolvexView::HideList() {
    // The area is kept at nothing too, so that no later paint gives the list its old size back.
    m_cxListArea = 0;
    m_cyListArea = 0;
    CGopherListCtrl* pList = List();
    if (pList && pList->m_hWnd) {
        // Moved at once and not in the next paint; the stored size is set to match, so OnDraw
        // finds nothing left to do.
        pList->MoveWindow(0, 0, 0, 0, TRUE);
        pList->m_nListWidth = 0;
        pList->m_nListHeight = 0;
    }
}

void CTolvexView::ShowListAgain() {
    CGopherListCtrl* pList = List();
    // Both windows must exist: the view's to measure and the list's to move.
    if (!pList || !pList->m_hWnd || !m_hWnd)
        return;
    // The client size now, whatever kind was shown when the view last changed size.
    CRect rcClient;
    GetClientRect(&rcClient);
    m_cxListArea = rcClient.Width();
    m_cyListArea = rcClient.Height();
    pList->MoveWindow(0, 0, m_cxListArea, m_cyListArea, TRUE);
    // Records the size just applied, so that the coming paint does not move the list a second
    // time.
    pList->m_nListWidth = m_cxListArea;
    pList->m_nListHeight = m_cyListArea;
    Invalidate(FALSE);
}

// --- Text -----------------------------------------------------------------------------------------------

void CTolvexView::AddTextLine(const CString& strLine) {
    AddLine(strLine);
}

void CTolvexView::ClearText() {
    Clear();
}

void CTolvexView::FocusText() {
    if (m_hWnd)
        SetFocus();
}

// The text view's pop-up menu belongs to the text; a listing has the item list's own.
void CTolvexView::OnRButtonUp(UINT nFlags, CPoint point) {
    if (IsTextDocument())
        CTextView::OnRButtonUp(nFlags, point);
}

void CTolvexView::OnContextMenu(CWnd* pWnd, CPoint point) {
    if (IsTextDocument())
        CTextView::OnContextMenu(pWnd, point);
}

// --- View modes -----------------------------------------------------------------------------------------

void CTolvexView::SetViewMode(int nMode) {
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    // Indexed by the mode, whose values start at 1; entry 0 is only a filler, and the range test
    // below keeps it and anything past the end from being used.
    static const int kTypes[] = {0, LVS_ICON, LVS_LIST, LVS_OWNERDRAWFIXED, LVS_SMALLICON};
    if (nMode < GOPHER_VIEW_LARGE || nMode > GOPHER_VIEW_SMALL)
        return;
    pList->SetViewType(kTypes[nMode]);
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt("Settings", "Default View", nMode);
    pList->m_nViewMode = nMode;
    // Runs the idle work now, after m_nViewMode has changed, so that the mode buttons show the new
    // state before a long list is renamed.
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnIdle(0);
    const BOOL bShort = nMode == GOPHER_VIEW_LARGE;
    // The names are rewritten only when large icons are entered or left. Going from list to
    // details, for instance, leaves them alone.
    if (bShort != pList->m_bShortNames) {
        BeginWaitCursor();
        for (int i = 0; i < pList->m_nItemCount && i < pList->m_columns[0].GetSize(); ++i) {
            // The first column is stored with one leading character that is not part of the name,
            // so Mid(1) drops it: "1Games" is shown as "Games".
            const CString strDisplay = pList->m_columns[0][i].Mid(1);
            pList->SetItemText(i, 0, bShort ? GopherShortName(strDisplay) : strDisplay);
        }
        pList->m_bShortNames = bShort;
        EndWaitCursor();
    }
}

void CTolvexView::OnUpdateViewMode(CCmdUI* pCmdUI) {
    const CGopherListCtrl* pList = List();
    int nMode = 0;
    switch (pCmdUI->m_nID) {
    case ID_VIEW_LARGEICONS:
        nMode = GOPHER_VIEW_LARGE;
        break;
    case ID_VIEW_SMALLICONS:
        nMode = GOPHER_VIEW_SMALL;
        break;
    case ID_VIEW_LIST:
        nMode = GOPHER_VIEW_LIST;
        break;
    // The fourth mapped command, details, is handled by the default branch.
    default:
        nMode = GOPHER_VIEW_DETAILS;
        break;
    }
    pCmdUI->Enable(!IsTextDocument());
    pCmdUI->SetRadio(pList && pList->m_nViewMode == nMode);
}

// --- History moves, Refresh and Stop --------------------------------------------------------------------

void CTolvexView::OnPrevious() {
    CGopherListCtrl* pList = List();
    // A move replaces the whole location, so a second one must not start while the first is still
    // at work.
    if (!pList || pList->m_bBusy)
        return;
    CTolvexDoc* pDoc = GetDocument();
    // In place there may be no earlier page of our own. The command then goes to the outermost
    // window above the main window, so that the container can go back itself.
    if (pDoc->IsInPlaceActive() && pList->m_nHistoryDepth < 2) {
        CWinApp* pApp = AfxGetApp();
        if (CWnd* pMain = pApp ? pApp->m_pMainWnd : nullptr) {
            CWnd* pTop = pMain;
            while (pTop->GetParent())
                pTop = pTop->GetParent();
            // Posted and not sent, so this handler has returned before the container acts on the
            // command.
            pTop->PostMessage(WM_COMMAND, ID_CONTAINER_PREVIOUS_PAGE, 0);
        }
        return;
    }
    // Levels count from 1, so at depth 1 there is nothing before the present page. From depth 3 of
    // 3 the move gives depth 2 while the top stays 3, which is what enables Next.
    if (pList->m_nHistoryDepth > 1) {
        --pList->m_nHistoryDepth;
        // The move can start a connection, during which the document may go away; it is marked as
        // changed only if it still exists.
        CWeakRef<CTolvexDoc> doc(pDoc);
        MoveToHistoryLevel();
        if (doc)
            doc->SetModified(DOC_USER_CHANGE);
    }
}

void CTolvexView::OnUpdatePrevious(CCmdUI* pCmdUI) {
    const CGopherListCtrl* pList = List();
    CTolvexDoc* pDoc = GetDocument();
    const int nDepth = pList ? pList->m_nHistoryDepth : 0;
    // Stays enabled at the first page when active in place, because OnPrevious then passes the
    // command to the container.
    pCmdUI->Enable(nDepth > 1 || (pDoc && pDoc->IsInPlaceActive() && nDepth < 2));
    pCmdUI->SetCheck(0);
}

void CTolvexView::OnNext() {
    CGopherListCtrl* pList = List();
    // At the top level there is no later page to move to.
    if (!pList || pList->m_bBusy || pList->m_nHistoryDepth >= pList->m_nHistoryTop)
        return;
    ++pList->m_nHistoryDepth;
    CWeakRef<CTolvexDoc> doc(GetDocument());
    MoveToHistoryLevel();
    if (doc)
        doc->SetModified(DOC_USER_CHANGE);
}

void CTolvexView::OnUpdateNext(CCmdUI* pCmdUI) {
    const CGopherListCtrl* pList = List();
    pCmdUI->Enable(pList && pList->m_nHistoryDepth < pList->m_nHistoryTop);
    pCmdUI->SetCheck(0);
}

void CTolvexView::RefreshDirectory() {
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    // Steps back by one level before fetching, as MoveToHistoryLevel does, so that the fetched
    // page can take the old one's place: depth 2 of 2 becomes 1 of 1.
    if (pList->m_nHistoryDepth > 0) {
        --pList->m_nHistoryDepth;
        --pList->m_nHistoryTop;
    }
    const CString strHost = pList->m_strHost;
    Engine()->ConnectToServer(strHost);
}

void CTolvexView::OnStop() {
    if (CGopherSocket* pEngine = Engine()) {
        pEngine->OnClose(-1);
        // Set after the close, so that this is the message left in the status bar.
        pEngine->SetGopherStatus(GOPHER_STATUS_COMPLETE, "Connection interrupted by user");
    }
}

void CTolvexView::OnUpdateStop(CCmdUI* pCmdUI) {
    const CGopherSocket* pEngine = Engine();
    pCmdUI->Enable(pEngine && pEngine->m_bOpen);
}

// Shows the level that m_nHistoryDepth already points to; OnPrevious and OnNext change the depth
// before calling. The location is restored first, then the page is either fetched again or rebuilt
// from the stored columns.
void CTolvexView::MoveToHistoryLevel() {
    CTolvexDoc* pDoc = GetDocument();
    CGopherListCtrl* pList = List();
    if (!pDoc || !pList)
        return;
    CGopherSocket& engine = pDoc->m_socket;
    const int nLevel = pList->m_nHistoryDepth;
    // Keeps Previous, Next and New Directory from starting while the location is half replaced.
    // Both ways out of the method clear it again.
    pList->m_bBusy = TRUE;
    // A request still running has to end before the host, kind and list it works with are
    // replaced.
    engine.OnClose(-1);
    // Empties m_strConnectedHost, so both branches below set it again before they set the title.
    pDoc->OnNewDocument();
    CHistoryLevel& level = pList->Level(nLevel);
    pList->m_strHost = level.strHost;
    pList->m_strSelector = level.strSelector;
    pList->m_nPort = GopherPortNumber(level.strPort);
    pList->m_strPort = level.strPort;
    // Tests the kind being left, so it must stand before the kind is replaced: coming from a text,
    // the list was hidden and has to get its area back.
    if (pList->m_nKind != GOPHER_KIND_DIRECTORY)
        ShowListAgain();
    pList->m_nKind = level.nKind;
    pList->SetSearchText(level.strSearch);
    pList->SetPhoneQuery(level.strPhoneQuery);
    RecordHistoryUrl(pList->GetLevelUrl(nLevel));

    if (level.nKind == GOPHER_KIND_TEXT || level.nKind == GOPHER_KIND_PHONE ||
        level.nKind == GOPHER_KIND_INCOMPLETE) {
        if (level.nKind == GOPHER_KIND_INCOMPLETE) {
            // An incomplete listing is fetched again as a directory, and so the list stays
            // visible.
            pList->m_nKind = GOPHER_KIND_DIRECTORY;
        } else {
            HideList();
            Invalidate(FALSE);
        }
        // The page is about to be fetched again, so its level is taken off both counters first.
        // Depth 2 of 3 becomes 1 of 2.
        --pList->m_nHistoryDepth;
        --pList->m_nHistoryTop;
        pList->m_strConnectedHost = pList->m_strHost;
        pDoc->SetTitle(nullptr);
        const CString strHost = pList->m_strHost;
        engine.ConnectToServer(strHost);
        pList->m_bBusy = FALSE;
        return;
    }

    engine.SetGopherStatus(GOPHER_STATUS_COMPLETE, "Retrieving data from Cache");
    BeginWaitCursor();
    pList->m_strConnectedHost = pList->m_strHost;
    pDoc->SetTitle(nullptr);
    pList->ClearListing();
    ClearText();
    CString fields[GOPHER_FIELDS];
    const CStringArray(&columns)[GOPHER_FIELDS] = level.columns;
    for (int i = 0; i < columns[0].GetSize(); ++i) {
        // The first column decides the number of rows; a shorter column gives empty fields for the
        // rows it lacks.
        for (int f = 0; f < GOPHER_FIELDS; ++f)
            fields[f] = i < columns[f].GetSize() ? columns[f][i] : CString();
        pList->AddListingItem(fields);
    }
    // The item to select is stored with the following level, whose nSelected is an index into this
    // listing. At the top level there is no following one, so nothing is selected and the focus
    // stays where it is.
    if (nLevel + 1 <= pList->m_nHistoryTop) {
        const int nSelected = pList->Level(nLevel + 1).nSelected;
        // A negative index means no selection, and one past the end would not fit the rebuilt
        // list.
        if (nSelected >= 0 && nSelected < pList->m_nItemCount) {
            pList->EnsureVisible(nSelected, FALSE);
            pList->SetItemState(nSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        if (pList->m_hWnd)
            pList->SetFocus();
    }
    EndWaitCursor();
    pList->m_bBusy = FALSE;
    // Replaces the cache message only once the listing is complete.
    engine.SetGopherStatus(GOPHER_STATUS_COMPLETE, "Connection Complete");
}

// --- Selection and the commands of later parts ----------------------------------------------------------

void CTolvexView::OnSelectAll() {
    // In a text the command belongs to the text view; only a listing has items to select.
    if (IsTextDocument()) {
        SelectAll();
        return;
    }
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    for (int i = 0; i < pList->m_nItemCount; ++i)
        pList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CTolvexView::OnInvertSelection() {
    if (IsTextDocument()) {
        OnEditInvertSelection();
        return;
    }
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    // The last argument limits the change to the selected bit, so focus and other states of the
    // item are kept.
    for (int i = 0; i < pList->m_nItemCount; ++i)
        pList->SetItemState(i, pList->GetItemState(i, LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
}

void CTolvexView::OnUpdateInvertSelection(CCmdUI* pCmdUI) {
    if (IsTextDocument())
        OnUpdateEditInvertSelection(pCmdUI);
    else
        OnUpdateConnected(pCmdUI);
}

// Copying from a listing follows the same rule as saving, so it needs a selected text or file
// item.
void CTolvexView::OnUpdateCopy(CCmdUI* pCmdUI) {
    if (IsTextDocument())
        OnUpdateEditCopy(pCmdUI);
    else
        OnUpdateSavable(pCmdUI);
}

void CTolvexView::OnUpdateConnected(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsConnected());
}

void CTolvexView::OnUpdateTextDocument(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsTextDocument());
}

void CTolvexView::OnUpdateItemSelected(CCmdUI* pCmdUI) {
    const CGopherListCtrl* pList = List();
    // Starting from -1 searches from the first item; the result is -1 when none is selected.
    pCmdUI->Enable(pList && !IsTextDocument() && pList->GetNextItem(-1, LVNI_SELECTED) >= 0);
}

void CTolvexView::OnUpdateSavable(CCmdUI* pCmdUI) {
    const CGopherListCtrl* pList = List();
    // A text can be saved without a selection. In a listing one selected text or file item is
    // enough: with a directory and a file both selected, the command is enabled.
    BOOL bSavable = IsTextDocument();
    if (pList && !bSavable)
        for (int i = pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = pList->GetNextItem(i, LVNI_SELECTED))
            if (i < pList->m_strActions.GetLength() && (pList->m_strActions[i] == GOPHER_ACTION_TEXT ||
                                                        pList->m_strActions[i] == GOPHER_ACTION_FILE))
                bSavable = TRUE;
    pCmdUI->Enable(bSavable);
}

void CTolvexView::OnSaveToTessaly() {
    if (CTolvexDoc* pDoc = GetDocument())
        pDoc->SaveToAddressBook();
}
