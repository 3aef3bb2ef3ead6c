// CGopherListCtrl: opening items, the listing and its looks, the history levels and list, the transfer
// slots, telnet, and the list's context menu and keys.
#include "Tolvex/GopherListCtrl.h"

#include "Tolvex/GopherSocket.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Process.h"
#include "platform/menu/Menu.h"
#include "platform/user/MessageBox.h"

#include <cstring>

namespace {

// Characters that a file-type lookup name does not keep.
const char kRemovedFromTypeName[] = " *?/{}!@#$%^&()':";

// Returns a new string with the characters of pszChars dropped and the rest in order. strchr also
// matches the terminator, so NUL characters go as well.
CString RemoveChars(const CString& strText, const char* pszChars) {
    std::string strOut;
    for (char ch : strText.str())
        if (!std::strchr(pszChars, ch))
            strOut += ch;
    return CString(std::move(strOut));
}

// A host name or an IPv4 or IPv6 address, nothing that a program could take for an option.
BOOL IsHostName(const CString& strHost) {
    const std::string& s = strHost.str();
    // 253 characters is the longest a DNS name can be in text form; a leading '-' would make
    // telnet read the host as an option.
    if (s.empty() || s.size() > 253 || s[0] == '-')
        return FALSE;
    // A colon can only belong to an IPv6 address here, so such a string may hold just hex digits,
    // colons and dots, the dots for forms such as ::ffff:10.0.0.1.
    if (s.find(':') != std::string::npos)
        return s.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    return s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
           std::string::npos;
}

} // namespace

// Maps the type character to a look. A "+" in the item's fifth field changes just the image of
// texts and directories: '1' gives image 0, or 9 with the mark. Types in the file list come back
// with bFile set, and their look stands unless AddListingItem gets a better one from the file
// icons.
CGopherItemLook GopherItemLook(char chType, const CString& strMark) {
    CGopherItemLook look;
    switch (chType) {
    case '0':
        look = {GOPHER_ACTION_TEXT, strMark == "+" ? 10 : 1, "Text File", FALSE};
        break;
    case '1':
        look = {GOPHER_ACTION_DIRECTORY, strMark == "+" ? 9 : 0, "Directory", FALSE};
        break;
    case '2':
        look = {GOPHER_ACTION_PHONE, 6, "Phone Book", FALSE};
        break;
    case '3':
        look = {GOPHER_ACTION_NONE, 5, "Error", FALSE};
        break;
    case '7':
        look = {GOPHER_ACTION_SEARCH, 4, "Search Query", FALSE};
        break;
    case '8':
        look = {GOPHER_ACTION_TELNET, 8, "Telnet Session", FALSE};
        break;
    case 'i':
        look = {GOPHER_ACTION_NONE, 7, "Information", FALSE};
        break;
    default:
        // strchr would find the terminator for type 0, so an item without a type character would
        // otherwise count as a file.
        if (chType != 0 && std::strchr("4569IsMhgp;<:", chType))
            look = {GOPHER_ACTION_FILE, 2, "Unknown Type", TRUE};
        else
            look = {GOPHER_ACTION_NONE, 2, "Unknown Type", FALSE};
        break;
    }
    return look;
}

// The type character is cut last, and only when something follows it: "9my file(1).zip" becomes
// "9myfile1.zip" and then "myfile1.zip".
CString GopherFileTypeName(const CString& strColumn0) {
    CString strName = RemoveChars(strColumn0, kRemovedFromTypeName);
    strName.Remove('"');
    if (strName.GetLength() >= 2)
        strName = strName.Mid(1);
    return strName;
}

// Cuts at the third blank: "one two three four" has it at index 13 and gives "one two three...".
// Blanks are counted singly, so two in a row count as two.
CString GopherShortName(const CString& strDisplay) {
    int nBlanks = 0;
    for (int i = 0; i < strDisplay.GetLength(); ++i)
        if (strDisplay[i] == ' ' && ++nBlanks == 3)
            return strDisplay.Left(i) + "...";
    return strDisplay;
}

// The list is kept as History0, History1 and so on with their number in Total, the newest last.
// With A, B, C stored, recording A moves B to 0 and C to 1, writes A at 2 and leaves Total at 3; a
// new D would go to 3 and make Total 4.
void RecordHistoryUrl(const CString& strUrl) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    const int nTotal = static_cast<int>(pApp->GetProfileInt("History", "Total", 0));
    BOOL bFound = FALSE;
    for (int i = 0; i < nTotal; ++i) {
        CString strName;
        strName.Format("History%d", i);
        const CString strEntry = pApp->GetProfileString("History", strName, "");
        // The copy down comes before the match test, so the matching entry itself is not copied,
        // just those after it. An entry is read before its own slot is overwritten.
        if (bFound) {
            CString strLower;
            strLower.Format("History%d", i - 1);
            pApp->WriteProfileString("History", strLower, strEntry);
        }
        if (strEntry == strUrl)
            bFound = TRUE;
    }
    const int nIndex = bFound ? nTotal - 1 : nTotal;
    CString strName;
    strName.Format("History%d", nIndex);
    pApp->WriteProfileString("History", strName, strUrl);
    pApp->WriteProfileInt("History", "Total", nIndex + 1);
}

BEGIN_MESSAGE_MAP(CGopherListCtrl, CODList)
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CGopherListCtrl::CGopherListCtrl() = default;

CGopherListCtrl::~CGopherListCtrl() {
    for (int i = 0; i < GOPHER_TRANSFER_SLOTS; ++i)
        if (m_slotInUse[i] && m_transfers[i])
            m_transfers[i]->EndTransfer();
    for (auto& pTransfer : m_transfers)
        pTransfer.reset();
    // Destroying the window here, and not in a base destructor, lets its last messages reach a
    // list whose members still exist.
    if (m_hWnd)
        DestroyWindow();
}

CTolvexView* CGopherListCtrl::GetActiveView() const {
    CWinApp* pApp = AfxGetApp();
    auto* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->m_pMainWnd) : nullptr;
    return pFrame ? dynamic_cast<CTolvexView*>(pFrame->GetActiveView()) : nullptr;
}

// --- The listing ----------------------------------------------------------------------------------------

void CGopherListCtrl::ClearListing() {
    DeleteAllItems();
    for (CStringArray& column : m_columns)
        column.RemoveAll();
    m_strActions.Empty();
    m_nItemCount = 0;
}

// Row n of the window, character n of m_strActions and entry n of each column describe the same
// item, so all three grow together here, and ClearListing empties them together. OpenItem relies
// on this to read the row's action and fields by one index.
void CGopherListCtrl::AddListingItem(const CString (&fields)[GOPHER_FIELDS]) {
    const CString& strColumn0 = fields[0];
    CString strName = strColumn0.GetLength() > 0 ? strColumn0.Mid(1) : CString();
    if (m_bShortNames)
        strName = GopherShortName(strName);
    CGopherItemLook look = GopherItemLook(strColumn0.IsEmpty() ? 0 : strColumn0[0], fields[4]);
    if (look.bFile && m_pIconCache) {
        CString strTypeText;
        int nImage = -1;
        m_pIconCache->GetIconIndex(GopherFileTypeName(strColumn0), strTypeText, &nImage);
        // A name that cannot be looked up keeps the unknown type's look.
        if (nImage >= 0)
            look.nImage = nImage;
        if (!strTypeText.IsEmpty())
            look.strTypeText = strTypeText;
    }
    m_strActions += look.chAction;
    InsertItem(m_nItemCount, strName, look.nImage);
    SetItemText(m_nItemCount, 1, look.strTypeText);
    SetItemText(m_nItemCount, 2, fields[2]);
    for (int i = 0; i < GOPHER_FIELDS; ++i)
        m_columns[i].Add(fields[i]);
    ++m_nItemCount;
}

// --- History --------------------------------------------------------------------------------------------

void CGopherListCtrl::PushHistoryLevel() {
    // A full history slides down by one: level 1 goes to the spare level 0, level 49 to 48, and 49
    // is emptied for the new record while the depth stays 49.
    if (m_nHistoryDepth == GOPHER_HISTORY_LEVELS) {
        for (int n = 0; n < GOPHER_HISTORY_LEVELS; ++n)
            m_history[static_cast<size_t>(n)] = std::move(m_history[static_cast<size_t>(n + 1)]);
        m_history[GOPHER_HISTORY_LEVELS] = CHistoryLevel();
    } else {
        ++m_nHistoryDepth;
    }
    if (m_nHistoryTop < m_nHistoryDepth)
        m_nHistoryTop = m_nHistoryDepth;
    if (m_nHistoryDepth == 0)
        return;
    CHistoryLevel& level = Level(m_nHistoryDepth);
    // nSelected outlives the reset of the record; the other fields, columns included, start
    // afresh.
    const int nSelected = level.nSelected;
    level = CHistoryLevel();
    level.nSelected = nSelected;
    level.strHost = m_strHost;
    level.strSelector = m_strSelector;
    level.strPort.Format("%d", m_nPort);
    // A level that is not text counts as incomplete until SaveHistoryLevel stores its real kind
    // and its columns.
    level.nKind = m_nKind == GOPHER_KIND_TEXT ? GOPHER_KIND_TEXT : GOPHER_KIND_INCOMPLETE;
    level.strSearch = GetSearchText();
    level.strPhoneQuery = GetPhoneQuery();
}

// Stores the listing and the opened item's index in the level at the current depth, so
// PushHistoryLevel must have made that level first; at depth 0 the spare level would be written.
void CGopherListCtrl::SaveHistoryLevel() {
    CHistoryLevel& level = Level(m_nHistoryDepth);
    level.nKind = m_nKind;
    for (int i = 0; i < GOPHER_FIELDS; ++i)
        level.columns[i] = m_columns[i];
    level.nSelected = m_nOpened;
}

CString CGopherListCtrl::GetLevelUrl(int nLevel) const {
    const CHistoryLevel& level = m_history[static_cast<size_t>(nLevel)];
    return BuildGopherUrl(level.strHost, level.strPort, GopherTypeOfKind(level.nKind), level.strSelector,
                          level.strSearch);
}

// --- Opening items --------------------------------------------------------------------------------------

void CGopherListCtrl::OpenSelectedItem() {
    if (m_bBusy)
        return;
    const int nItem = GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0)
        return;
    OpenItem(nItem);
}

void CGopherListCtrl::OpenItem(int nItem) {
    if (m_bBusy || nItem < 0 || nItem >= m_strActions.GetLength() || nItem >= m_columns[0].GetSize())
        return;
    m_nOpened = nItem;
    const CString strMark = m_columns[4][nItem];
    switch (m_strActions[nItem]) {
    case GOPHER_ACTION_DIRECTORY:
        // The old kind is kept in m_nPrevKind before the new one replaces it. RequestItem builds
        // the history URL from m_nKind, so the kind must be set before that call.
        m_nPrevKind = m_nKind;
        m_nKind = GOPHER_KIND_DIRECTORY;
        m_strPlus.Empty();
        RequestItem(nItem);
        break;
    case GOPHER_ACTION_TEXT:
        m_nPrevKind = m_nKind;
        m_nKind = GOPHER_KIND_TEXT;
        if (CTolvexView* pView = GetActiveView())
            pView->HideList();
        m_strPlus = strMark;
        RequestItem(nItem);
        break;
    case GOPHER_ACTION_FILE:
        StartTransfer(nItem);
        break;
    case GOPHER_ACTION_SEARCH: {
        // The flag is cleared before the run because it, and not DoModal's result, decides whether
        // to go on; a TRUE left by an earlier run would count as acceptance.
        m_searchDlg.m_bAccepted = FALSE;
        // The modal loop dispatches messages, so the list may be gone when it returns. self is
        // tested first since m_searchDlg is a member of the list.
        CWeakRef<CGopherListCtrl> self(this);
        m_searchDlg.DoModal();
        if (!self || !m_searchDlg.m_bAccepted)
            return;
        m_nPrevKind = m_nKind;
        m_nKind = GOPHER_KIND_SEARCH;
        RequestItem(nItem);
        break;
    }
    case GOPHER_ACTION_PHONE: {
        m_phoneDlg.m_bAccepted = FALSE;
        CWeakRef<CGopherListCtrl> self(this);
        m_phoneDlg.DoModal();
        if (!self || !m_phoneDlg.m_bAccepted)
            return;
        m_nPrevKind = m_nKind;
        m_nKind = GOPHER_KIND_PHONE;
        if (CTolvexView* pView = GetActiveView())
            pView->HideList();
        m_strPlus = strMark;
        RequestItem(nItem);
        break;
    }
    case GOPHER_ACTION_TELNET:
        StartTelnet(m_columns[2][nItem], m_columns[3][nItem]);
        break;
    default: {
        // The same guard for the message box: the list may have been destroyed while it was up,
        // and the focus needs a living window.
        CWeakRef<CGopherListCtrl> self(this);
        ::MessageBox(m_hWnd, "This is an invalid item\nand cannot be selected", "Sorry!",
                     MB_OK | MB_ICONSTOP);
        if (self && m_hWnd)
            SetFocus();
        break;
    }
    }
}

// Turns a row into the current location and starts the request. m_columns must still hold the row
// after OnNewDocument, because the location is read from it afterwards. Without a document the
// location and the history list are still updated, but nothing is connected.
void CGopherListCtrl::RequestItem(int nItem) {
    CTolvexDoc* pDoc = m_pDoc;
    if (pDoc)
        pDoc->OnNewDocument();
    m_strSelector = m_columns[1][nItem];
    m_strHost = m_columns[2][nItem];
    m_strPort = m_columns[3][nItem];
    m_nPort = GopherPortNumber(m_strPort);
    if (!m_columns[0][nItem].IsEmpty())
        m_strTitle = m_columns[0][nItem].Mid(1);
    // A new request drops the levels ahead of the current one: with depth 3 and top 5, the top
    // falls back to 3.
    m_nHistoryTop = m_nHistoryDepth;
    if (!m_strHost.IsEmpty())
        RecordHistoryUrl(
            BuildGopherUrl(m_strHost, m_strPort, GopherTypeOfKind(m_nKind), m_strSelector, GetSearchText()));
    if (!pDoc)
        return;
    pDoc->SetModified(DOC_USER_CHANGE);
    m_strConnectedHost = m_strHost;
    pDoc->SetTitle(nullptr);
    const CString strHost = m_strHost;
    pDoc->m_socket.ConnectToServer(strHost);
    pDoc->SetModified(DOC_USER_CHANGE);
}

// --- Transfers and telnet -------------------------------------------------------------------------------

int CGopherListCtrl::TakeTransferSlot() {
    // Picks the lowest usable index. m_nTransferSlots can lower the number of slots in use but
    // cannot carry the loop past the arrays. The slot is returned unmarked, so the caller has to
    // fill and mark it, as StartTransfer does.
    for (int i = 0; i < m_nTransferSlots && i < GOPHER_TRANSFER_SLOTS; ++i) {
        if (!m_slotInUse[i] || !m_transfers[i] || m_transfers[i]->IsFinished()) {
            m_transfers[i].reset();
            m_slotInUse[i] = FALSE;
            return i;
        }
    }
    return -1;
}

BOOL CGopherListCtrl::StartTransfer(int nItem) {
    const int nSlot = TakeTransferSlot();
    if (nSlot < 0)
        return FALSE;
    m_transfers[nSlot] = std::make_unique<CTransferSocket>();
    m_slotInUse[nSlot] = TRUE;
    CTransferRequest request;
    if (nItem >= 0 && nItem < m_columns[0].GetSize()) {
        request.strPlus = m_columns[4][nItem];
        request.nPort = GopherPortNumber(m_columns[3][nItem]);
        request.strName = m_columns[0][nItem];
        request.strSelector = m_columns[1][nItem];
        request.strHost = m_columns[2][nItem];
    } else {
        m_strPlus.Empty();
        request.nPort = m_nPort;
        request.strSelector = m_strSelector;
        request.strHost = m_strHost;
    }
    request.nSlot = nSlot;
    request.strDownloadFolder = m_strDownloadPath;
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    request.bConfirmOverwrite = general.ReadDWORD("ConfirmFileOverwrite") != 0;
    request.bMinimize = general.ReadDWORD("MinimizeTransferDialog") != 0;
    m_transfers[nSlot]->SaveTransferToDisk(request);
    return TRUE;
}

BOOL CGopherListCtrl::StartTelnet(const CString& strHost, const CString& strPort) {
    // The host comes from a server's listing: only a host name or an address reaches the command, and
    // the program gets it as one argument of its own.
    if (!IsHostName(strHost))
        return FALSE;
    CString strCommand = "telnet " + strHost;
    if (GopherPortNumber(strPort) != 0)
        strCommand.Format("telnet %s %d", strHost.GetString(), GopherPortNumber(strPort));
    return WinExec(strCommand, SW_SHOWDEFAULT) > 31;
}

// --- The window -----------------------------------------------------------------------------------------

void CGopherListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // Opening can run a dialog during which the list is destroyed, so the base handler gets the
    // message only if the list survived.
    CWeakRef<CGopherListCtrl> self(this);
    OpenSelectedItem();
    if (self)
        CODList::OnLButtonDblClk(nFlags, point);
}

void CGopherListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CWeakRef<CGopherListCtrl> self(this);
    if (nChar == VK_RETURN)
        OpenSelectedItem();
    if (self)
        CODList::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGopherListCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
    CWeakRef<CGopherListCtrl> self(this);
    // The base goes first, so the hit test and the selection read below reflect its handling of
    // the click.
    CODList::OnRButtonDown(nFlags, point);
    if (!self)
        return;
    UINT nHitFlags = 0;
    const int nItem = HitTestEx(point, &nHitFlags);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    if (nItem < 0) {
        const UINT ids[] = {ID_CONTEXT_LARGEICONS, ID_CONTEXT_SMALLICONS, ID_CONTEXT_LIST,
                            ID_CONTEXT_DETAILS};
        const char* const texts[] = {"Large Icons", "Small Icons", "List", "Details"};
        const int modes[] = {GOPHER_VIEW_LARGE, GOPHER_VIEW_SMALL, GOPHER_VIEW_LIST, GOPHER_VIEW_DETAILS};
        // ids, texts and modes run in parallel; the mode numbers are not in menu order, as small
        // icons are 4 but stand second.
        for (int i = 0; i < 4; ++i)
            menu.AppendMenu(MF_STRING | (m_nViewMode == modes[i] ? MF_CHECKED : 0), ids[i], texts[i]);
        menu.AppendMenu(MF_SEPARATOR);
        // Besides an empty host, the texts "untitled" and "Not Connected" also mean that there is
        // nothing to refresh.
        const BOOL bConnected = !m_strConnectedHost.IsEmpty() && m_strConnectedHost != "untitled" &&
                                m_strConnectedHost != "Not Connected";
        const UINT nState = bConnected ? 0 : MF_GRAYED | MF_DISABLED;
        menu.AppendMenu(MF_STRING | nState, ID_CONTEXT_REFRESH, "Refresh");
        menu.AppendMenu(MF_STRING | nState, ID_CONTEXT_DIR_PROPERTIES, "Properties...");
    } else {
        BOOL bSavable = FALSE;
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            if (i < m_strActions.GetLength() &&
                (m_strActions[i] == GOPHER_ACTION_TEXT || m_strActions[i] == GOPHER_ACTION_FILE))
                bSavable = TRUE;
        const UINT nState = bSavable ? 0 : MF_GRAYED | MF_DISABLED;
        menu.AppendMenu(MF_STRING | nState, ID_CONTEXT_COPY, "Copy");
        menu.AppendMenu(MF_STRING | nState, ID_CONTEXT_SAVE_TO_DISK, "Save to Disk...");
        menu.AppendMenu(MF_STRING, ID_CONTEXT_ITEM_PROPERTIES, "Properties..");
    }
    // point is in client coordinates, while the menu needs screen ones, which GetCursorPos gives.
    POINT pt = {0, 0};
    GetCursorPos(&pt);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

// Receives the choices from the context menu, whose owner is this window. A zero lParam marks a
// menu command rather than a control's notification; without an active view the command goes to
// the base.
BOOL CGopherListCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    CTolvexView* pView = GetActiveView();
    if (pView && lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_CONTEXT_COPY:
            pView->CopySelection();
            return TRUE;
        case ID_CONTEXT_LARGEICONS:
            pView->ShowLargeIcons();
            return TRUE;
        case ID_CONTEXT_SMALLICONS:
            pView->ShowSmallIcons();
            return TRUE;
        case ID_CONTEXT_LIST:
            pView->ShowList();
            return TRUE;
        case ID_CONTEXT_DETAILS:
            pView->ShowDetails();
            return TRUE;
        case ID_CONTEXT_DIR_PROPERTIES:
            pView->ShowDirectoryProperties();
            return TRUE;
        case ID_CONTEXT_REFRESH:
            pView->RefreshDirectory();
            return TRUE;
        case ID_CONTEXT_SAVE_TO_DISK:
            pView->SaveSelectionToDisk();
            return TRUE;
        case ID_CONTEXT_ITEM_PROPERTIES:
            pView->ShowItemProperties();
            return TRUE;
        default:
            break;
        }
    }
    return CODList::OnCommand(wParam, lParam);
}
