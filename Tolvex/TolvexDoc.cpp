// CTolvexDoc: the location, its ".gop" file, the New Directory and Close commands and the framework
// document's hooks.
#include "Tolvex/TolvexDoc.h"

#include "Tolvex/NewDirectoryDlg.h"
#include "Tolvex/TolvexView.h"
#include "platform/classlib/Archive.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"

#include <cstdlib>

namespace {

// Keeps one gopher location and turns it into a connection, a file transfer or a refusal message.
// URLs, the New Directory dialog and saved files all write the same fields of the engine's list:
// host, port, selector, kind and search text. The port arrives as text, and m_nPort has to be
// derived from it before a location is started. m_strConnectedHost serves both as the title and as
// the sign that there is a URL, so it is set or emptied before SetTitle is called.
BOOL MainWindowVisible() {
    CWnd* pMain = AfxGetMainWnd();
    return pMain && pMain->m_hWnd && pMain->IsWindowVisible();
}

} // namespace

void ShowIncorrectType() {
    ::MessageBox(nullptr, "You are specifing an invalid gopher type\nPlease use a valid URL",
                 "Incorrect type", MB_OK);
}

void ShowIncorrectPort() {
    ::MessageBox(nullptr, "There must be a valid port number\nfor the gopher site", "Incorrect port value",
                 MB_OK);
}

IMPLEMENT_DYNCREATE(CTolvexDoc, COleBaseDoc)

BEGIN_MESSAGE_MAP(CTolvexDoc, COleBaseDoc)
ON_COMMAND(ID_FILE_NEW, OnNewDirectory)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CTolvexDoc::CTolvexDoc() {
    // The engine and its list are members of the document and both point back to it, so neither
    // pointer can outlive its target.
    m_socket.m_pDoc = this;
    m_socket.m_list.m_pDoc = this;
    SetItemExtent(12000, 6000);
    m_bViewsShownInPlace = TRUE;
}

CTolvexDoc::~CTolvexDoc() {
    // Files before the folders made for them; every entry is one that this document created.
    for (int i = m_tempFiles.GetSize() - 1; i >= 0; --i) {
        const DWORD dwAttr = GetFileAttributes(m_tempFiles[i]);
        // An entry that has already gone is passed over.
        if (dwAttr == INVALID_FILE_ATTRIBUTES)
            continue;
        // RemoveDirectory succeeds only on an empty folder, so a folder into which something else
        // was put stays on the disk.
        if (dwAttr & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectory(m_tempFiles[i]);
        else
            DeleteFile(m_tempFiles[i]);
    }
}

// Gives the first view of the right class, or null when there is none; callers test the result
// before touching the view.
CTolvexView* CTolvexDoc::GetGopherView() {
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* pView = dynamic_cast<CTolvexView*>(GetNextView(pos)))
            return pView;
    return nullptr;
}

// --- The location ---------------------------------------------------------------------------------------

void CTolvexDoc::ParseGopherUrl(const CString& strUrl) {
    CGopherListCtrl& list = List();
    CGopherUrlParts parts;
    // The parts start from the present kind and search text, so whatever the parser leaves alone
    // keeps its value.
    parts.nKind = list.m_nKind;
    parts.strSearch = list.GetSearchText();
    ::ParseGopherUrl(strUrl, parts);
    list.m_strHost = parts.strHost;
    list.m_strPort = parts.strPort;
    list.m_strType = parts.strType;
    list.m_strSelector = parts.strSelector;
    // The new location has not been fetched yet, so it must not count as connected; the callers
    // set the field again when they start it.
    list.m_strConnectedHost.Empty();
    list.m_nKind = parts.nKind;
    if (parts.bHasSearch)
        list.SetSearchText(parts.strSearch);
    if (parts.bHasType && parts.nKind == GOPHER_KIND_TEXT)
        if (CTolvexView* pView = GetGopherView())
            pView->HideList();
}

// Expects m_nPort to be up to date. The kind is tested first, so a location with both a bad type
// and a bad port gets only the type message.
void CTolvexDoc::StartLocation() {
    CGopherListCtrl& list = List();
    if (list.m_nKind == GOPHER_KIND_INVALID) {
        ShowIncorrectType();
        return;
    }
    if (list.m_nPort == 0) {
        ShowIncorrectPort();
        return;
    }
    if (list.m_nKind == GOPHER_KIND_FILE) {
        list.m_strPlus.Empty();
        list.StartTransfer(-1);
        return;
    }
    // The copy keeps the argument stable even if the list's own host field changes during the
    // call.
    const CString strHost = list.m_strHost;
    m_socket.ConnectToServer(strHost);
}

void CTolvexDoc::OpenCommandLineUrl(const CString& strUrl) {
    ParseGopherUrl(strUrl);
    CGopherListCtrl& list = List();
    // ParseGopherUrl sets only the port text; without this line the test below would look at the
    // port of the previous location.
    list.m_nPort = GopherPortNumber(list.m_strPort);
    if (list.m_nKind == GOPHER_KIND_INVALID) {
        ShowIncorrectType();
        return;
    }
    if (list.m_nPort == 0) {
        ShowIncorrectPort();
        return;
    }
    if (list.m_nKind == GOPHER_KIND_FILE) {
        list.m_strPlus.Empty();
        list.StartTransfer(-1);
        return;
    }
    OpenLocation();
}

void CTolvexDoc::OpenLocation() {
    // Has to come first: OnNewDocument empties m_strConnectedHost, which is then filled from the
    // new host for the title.
    OnNewDocument();
    SetModified(DOC_USER_CHANGE);
    CGopherListCtrl& list = List();
    list.m_strConnectedHost = list.m_strHost;
    SetTitle(nullptr);
    const CString strHost = list.m_strHost;
    m_socket.ConnectToServer(strHost);
}

// --- The file -------------------------------------------------------------------------------------------

void CTolvexDoc::Serialize(CArchive& ar) {
    COleBaseDoc::Serialize(ar);
    CGopherListCtrl& list = List();
    if (ar.IsStoring()) {
        CString strPort, strKind;
        // Saving also rewrites the list's port and type text from the numbers. The type text then
        // holds the kind number, not a gopher type character, and loading turns it back with atoi.
        strPort.Format("%d", list.m_nPort);
        strKind.Format("%d", list.m_nKind);
        list.m_strPort = strPort;
        list.m_strType = strKind;
        // A phone-book location keeps its query where the other kinds keep their search text.
        const CString& strQuery =
            list.m_nKind == GOPHER_KIND_PHONE ? list.GetPhoneQuery() : list.GetSearchText();
        // The six strings are read back below in this same order; changing the order or the number
        // would make existing files unreadable.
        ar << list.m_strConnectedHost << list.m_strHost << list.m_strSelector << strPort << strKind
           << strQuery;
        return;
    }
    // With a nonzero m_lValue the location comes from the header's URL and none of the six strings
    // are read.
    if (m_header.m_lValue != 0) {
        ParseGopherUrl(m_header.m_strURL);
    } else {
        CString strConnected, strHost, strSelector, strPort, strType, strSearch;
        ar >> strConnected >> strHost >> strSelector >> strPort >> strType >> strSearch;
        list.m_strConnectedHost = strConnected;
        list.m_strHost = strHost;
        list.m_strSelector = strSelector;
        list.m_strPort = strPort;
        list.m_strType = strType;
        // Text that does not start with a number gives 0, as atoi does.
        list.m_nKind = std::atoi(strType);
        if (list.m_nKind == GOPHER_KIND_PHONE)
            list.SetPhoneQuery(strSearch);
        else
            list.SetSearchText(strSearch);
    }
    // Both ways of loading leave the port as text, so the number is derived here, once for both.
    list.m_nPort = GopherPortNumber(list.m_strPort);
    // Replaces the connected host read from the file as well: the title follows the host about to
    // be opened.
    list.m_strConnectedHost = list.m_strHost;
    SetTitle(nullptr);
    // With a hidden main window the location is loaded but nothing is fetched.
    if (!MainWindowVisible())
        return;
    if (list.m_nKind == GOPHER_KIND_TEXT || list.m_nKind == GOPHER_KIND_PHONE)
        if (CTolvexView* pView = GetGopherView())
            pView->HideList();
    StartLocation();
}

BOOL CTolvexDoc::OnNewDocument() {
    if (!COleBaseDoc::OnNewDocument())
        return FALSE;
    // A new document has no connection; an empty field makes HasURL false and lets the title fall
    // back to the host.
    List().m_strConnectedHost.Empty();
    SetTitle(nullptr);
    return TRUE;
}

// --- Commands -------------------------------------------------------------------------------------------

void CTolvexDoc::OnNewDirectory() {
    CGopherListCtrl& list = List();
    // A history move is replacing the location at this moment, so the command is ignored.
    if (list.m_bBusy)
        return;
    CNewDirectoryDlg dlg(AfxGetMainWnd());
    dlg.m_strHost.Empty();
    dlg.m_strPath.Empty();
    dlg.m_strPort = "70";
    dlg.m_strUrl.Empty();
    dlg.m_nTypeIndex = 0;
    // Set beforehand, so only a dialog that clears the flag counts as refused.
    dlg.m_bAccepted = TRUE;
    // The modal dialog runs its own message loop, in which the document can be destroyed. The
    // reference is tested before any member or the list is touched again.
    CWeakRef<CTolvexDoc> self(this);
    dlg.DoModal();
    if (!self || !dlg.m_bAccepted)
        return;
    OnNewDocument();
    // Has to be kept before the kind is replaced further down.
    list.m_nPrevKind = list.m_nKind;
    list.m_strHost = dlg.m_strHost;
    list.m_strSelector = dlg.m_strPath;
    list.m_strPort = dlg.m_strPort;
    list.m_nPort = GopherPortNumber(dlg.m_strPort);
    list.m_strTitle.Empty();
    // The dialog's type index selects the kind: 0 directory, 1 text, 2 file, 3 search. An index
    // outside 0 to 3 falls back to directory.
    static const int kKinds[] = {GOPHER_KIND_DIRECTORY, GOPHER_KIND_TEXT, GOPHER_KIND_FILE,
                                 GOPHER_KIND_SEARCH};
    list.m_nKind =
        dlg.m_nTypeIndex >= 0 && dlg.m_nTypeIndex < 4 ? kKinds[dlg.m_nTypeIndex] : GOPHER_KIND_DIRECTORY;
    if (list.m_nKind == GOPHER_KIND_SEARCH)
        list.SetSearchText(dlg.m_strSearch);
    CTolvexView* pView = GetGopherView();
    if (pView && (list.m_nKind == GOPHER_KIND_DIRECTORY || list.m_nKind == GOPHER_KIND_SEARCH)) {
        pView->ClearText();
        pView->ShowListAgain();
    } else if (pView && list.m_nKind == GOPHER_KIND_TEXT) {
        pView->ClearText();
        pView->HideList();
    }
    if (list.m_nKind == GOPHER_KIND_FILE) {
        list.m_strPlus.Empty();
        list.StartTransfer(-1);
    } else {
        list.m_strConnectedHost = list.m_strHost;
        SetTitle(nullptr);
        const CString strHost = list.m_strHost;
        m_socket.ConnectToServer(strHost);
    }
    // Starting the fetch can also run messages, so the document is checked once more before it is
    // marked as changed.
    if (self)
        SetModified(DOC_USER_CHANGE);
}

// Only stores the location and empties the list; it starts no connection itself. The kind is a
// directory whatever type the dialog shows.
BOOL CTolvexDoc::PromptForURL(CWnd* pParent) {
    CNewDirectoryDlg dlg(pParent);
    dlg.m_strPort = "70";
    dlg.m_bAccepted = TRUE;
    dlg.DoModal();
    if (!dlg.m_bAccepted)
        return FALSE;
    CGopherListCtrl& list = List();
    list.m_strHost = dlg.m_strHost;
    list.m_strSelector = dlg.m_strPath;
    list.m_strPort = dlg.m_strPort;
    list.m_nPort = GopherPortNumber(dlg.m_strPort);
    list.m_nKind = GOPHER_KIND_DIRECTORY;
    list.DeleteAllItems();
    return TRUE;
}

void CTolvexDoc::OnReconnect() {
    // Only an embedded document with a visible main window connects again here.
    if (!MainWindowVisible() || !IsEmbedded())
        return;
    CGopherListCtrl& list = List();
    list.m_strConnectedHost = list.m_strHost;
    SetTitle(nullptr);
    const CString strHost = list.m_strHost;
    m_socket.ConnectToServer(strHost);
}

void CTolvexDoc::OnDisconnect() {
    m_socket.OnClose(-1);
}

void CTolvexDoc::OnFileClose() {
    // If the user cancels the question about saving, nothing has been changed yet.
    if (!SaveModified())
        return;
    OnNewDocument();
    m_socket.OnClose(-1);
    CGopherListCtrl& list = List();
    list.m_strConnectedHost.Empty();
    list.ClearListing();
    if (CTolvexView* pView = GetGopherView()) {
        pView->ClearText();
        pView->ShowListAgain();
    }
    // Both counters at 0 leave no level to move to, so Next is disabled, and so is Previous unless
    // the document is active in place.
    list.m_nHistoryDepth = 0;
    list.m_nHistoryTop = 0;
    list.m_nKind = GOPHER_KIND_DIRECTORY;
    SetPathName("", FALSE);
    SetTitle(nullptr);
    // Comes after the steps that change the location, so that the closed document does not ask to
    // be saved.
    SetModified(DOC_UNMODIFIED);
    if (!IsInPlaceActive())
        SetStatus(GOPHER_STATUS_COMPLETE, 0, "Ready", -1, -1);
}

// --- Framework hooks ------------------------------------------------------------------------------------

BOOL CTolvexDoc::HasURL() {
    return !List().m_strConnectedHost.IsEmpty();
}

void CTolvexDoc::GetDocumentTitle(CString& strTitle) {
    const CString& strConnected = List().m_strConnectedHost;
    // The two fixed texts are placeholders and not hosts; CTolvexView::IsConnected excludes the
    // same two.
    if (strConnected.IsEmpty() || strConnected == "Not Connected" || strConnected == "untitled")
        strTitle = List().m_strHost;
    else
        strTitle = strConnected;
}

void CTolvexDoc::GetDocumentURL(CString& strURL) {
    const CGopherListCtrl& list = m_socket.m_list;
    CString strPort;
    strPort.Format("%d", list.m_nPort);
    strURL = BuildGopherUrl(
        list.m_strHost, strPort,
        GopherTypeOfKind(list.m_nKind == GOPHER_KIND_INCOMPLETE ? GOPHER_KIND_INVALID : list.m_nKind),
        list.m_strSelector, list.GetSearchText());
}

void CTolvexDoc::GetDocumentHost(CString& strHost) {
    strHost = List().m_strHost;
}

BOOL CTolvexDoc::CanCloseFrame(CFrameWnd* pFrame) {
    CGopherListCtrl& list = List();
    BOOL bRunning = FALSE;
    // Also tidies up: a slot marked as used whose transfer is missing or finished is freed. Only a
    // transfer still running keeps the frame open, and the base class is asked only when there is
    // none.
    for (int i = 0; i < GOPHER_TRANSFER_SLOTS; ++i) {
        if (!list.m_slotInUse[i])
            continue;
        if (!list.m_transfers[i] || list.m_transfers[i]->IsFinished()) {
            list.m_transfers[i].reset();
            list.m_slotInUse[i] = FALSE;
        } else {
            bRunning = TRUE;
        }
    }
    if (bRunning) {
        ::MessageBox(nullptr, "There are still transfers\noperational. Please exit them\n before quitting",
                     "Error", MB_OK);
        return FALSE;
    }
    return COleBaseDoc::CanCloseFrame(pFrame);
}
