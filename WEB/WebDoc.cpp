// CWebDoc: the web browser's document: navigation by scheme, the pending and current pages, downloads,
// the back/forward list and the history list.
#include "WEB/WebDoc.h"

#include "WEB/Url.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SchemeRegistration.h"
#include "framework/OleBase/UrlSplitter.h"
#include "platform/classlib/Archive.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/ScrollView.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/suitelibs/ComboBar.h"
#include "platform/user/CmdUI.h"
#include "platform/user/MessageBox.h"

#include <algorithm>

#include "WEB/PageElement.h"

namespace {

// Turns an address into a shown page and keeps the lists that lead back to it. Dialogs, the URL
// box, Refresh, the page list and loading all end in OpenURL, which chooses by scheme. An http or
// file page waits in m_pPending until ActivatePendingPage moves it to m_pCurrent; a download moves
// to m_downloads instead. Objects no longer wanted go to m_retired and are deleted at the next
// OpenURL, because one of their own handlers may still be running. The back/forward list lives in
// memory, the history list in the application's profile.
const char* const g_szHistory = "History List";

// A page object; it starts its retrieval while it is made. It comes back without an owner: while it is made it
// may already have put itself into the download list, which then holds it, so OpenURL decides who does.
CWebObject* NewPageObject(std::unique_ptr<CUrl> pUrl, BOOL bPost, const CString& strPostBody) {
    return new CWebObject(std::move(pUrl), bPost, strPostBody, FALSE);
}

CWnd* MainWnd() {
    return AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
}

// The cast is unchecked, so the program's application object must be a COleBaseApp.
COleBaseApp* WebApp() {
    return static_cast<COleBaseApp*>(AfxGetApp());
}

// Builds a numbered profile entry name: "Title%d" with 3 gives "Title3".
CString HistoryName(const char* pszFormat, int nIndex) {
    CString strName;
    strName.Format(pszFormat, nIndex);
    return strName;
}

// Host names do not depend on case, so "Example" and "EXAMPLE" count as one host.
BOOL SameHostNoCase(const char* pszA, const char* pszB) {
    return CString(pszA).CompareNoCase(pszB) == 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CWebDoc, COleBaseDoc)

BEGIN_MESSAGE_MAP(CWebDoc, COleBaseDoc)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_PAGE_CLOSE, OnPageClose)
ON_UPDATE_COMMAND_UI(ID_PAGE_CLOSE, OnUpdatePageCommand)
ON_COMMAND(ID_PAGE_REFRESH, OnRefresh)
ON_UPDATE_COMMAND_UI(ID_PAGE_REFRESH, OnUpdatePageCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdatePageCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdatePageCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdatePageCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdatePageCommand)
ON_COMMAND(ID_VIEW_OPTIONS, OnOptions)
ON_COMMAND(ID_PAGE_SOURCE, OnViewSource)
ON_UPDATE_COMMAND_UI(ID_PAGE_SOURCE, OnUpdateCurrentPageCommand)
ON_COMMAND(ID_PAGE_PROPERTIES, OnProperties)
ON_UPDATE_COMMAND_UI(ID_PAGE_PROPERTIES, OnUpdateCurrentPageCommand)
ON_COMMAND(ID_FILE_SAVE_TO, OnFileSaveTo)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_TO, OnUpdatePageCommand)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_NEXT_PAGE, OnNextPage)
ON_UPDATE_COMMAND_UI(ID_NEXT_PAGE, OnUpdateNextPage)
ON_COMMAND(ID_PREVIOUS_PAGE, OnPreviousPage)
ON_UPDATE_COMMAND_UI(ID_PREVIOUS_PAGE, OnUpdatePreviousPage)
ON_COMMAND(ID_FOCUS_URL, OnFocusURL)
END_MESSAGE_MAP()

CWebDoc::CWebDoc() {
    EnableCompoundFile();
    m_bPromptOnAnyChange = FALSE;
    m_bViewsShownInPlace = TRUE;
    SetItemExtent(12000, 6000);
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    m_strDownloadPath = general.ReadString(CString("DownloadPath"));
}

CWebDoc::~CWebDoc() {
    // The items themselves go with the document's items.
    m_retiredItems.clear();
    // Only a pointer to one of the document's items, so clearing it deletes nothing.
    m_pInPlaceItem = nullptr;
    m_downloads.clear();
    m_pPending.reset();
    m_pCurrent.reset();
    m_retired.clear();
}

// Null text is stored as an empty string, not as "no URL": HasURL tests the pointer, so it answers
// TRUE after this call.
void CWebDoc::SetURLText(const char* pszText) {
    m_pszURL = std::make_unique<std::string>(pszText ? pszText : "");
}

// Takes the object by value, so the caller's slot is already empty when EndRetrieval runs. An
// empty slot may be passed and is ignored.
void CWebDoc::RetireObject(CWebObjectPtr pObject) {
    if (!pObject)
        return;
    // Its retrieval ends now, so nothing of it reaches the document again before it is deleted.
    pObject->EndRetrieval();
    m_retired.push_back(std::move(pObject));
}

void CWebDoc::RedrawFirstView() {
    POSITION pos = GetFirstViewPosition();
    // RDW_UPDATENOW makes the view paint before this returns instead of at the next paint message.
    if (CView* pView = pos ? GetNextView(pos) : nullptr)
        pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// --- what a retrieval needs ---

void CWebDoc::GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) {
    strUser = m_strUser;
    strPassword = m_strPassword;
    strOrigin = m_strCredentialOrigin;
}

void CWebDoc::SetCredentials(const CString& strUser, const CString& strPassword, const CString& strOrigin) {
    m_strUser = strUser;
    m_strPassword = strPassword;
    m_strCredentialOrigin = strOrigin;
}

void CWebDoc::ShowTransferStatus(int nStateCode, const CString& strText) {
    SetStatus(nStateCode, 0, strText, 0, 0);
    UpdateStatusBar();
}

// --- the framework's hooks ---

void CWebDoc::OnReconnect() {
    // The text outlives OnDisconnect, which retires only the page objects, and so the same page
    // can be opened again here.
    if (!m_pszURL)
        return;
    auto pUrl = std::make_unique<CUrl>(m_pszURL->c_str());
    if (pUrl->IsValid())
        OpenURL(std::move(pUrl), FALSE, CString());
}

void CWebDoc::OnDisconnect() {
    RetireObject(std::move(m_pPending));
    RetireObject(std::move(m_pCurrent));
}

BOOL CWebDoc::PromptForURL(CWnd* /*pParent*/) {
    CString strText = AskForURL(nullptr);
    if (strText.IsEmpty())
        return FALSE;
    auto pUrl = std::make_unique<CUrl>(strText);
    if (!pUrl->IsValid()) {
        AfxMessageBox("Invalid URL - Unable to open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetPathName("", FALSE);
    // Recorded before OpenURL, which returns without storing anything while the main window is
    // hidden.
    SetURLText(pUrl->GetText());
    OpenURL(std::move(pUrl), FALSE, CString());
    SetModified(DOC_USER_CHANGE);
    return TRUE;
}

BOOL CWebDoc::HasURL() {
    return m_pszURL != nullptr;
}

// Prefers the shown page's title, then the URL, then nothing. While a new page is pending,
// m_pCurrent is still the old page, so its title is given although the URL text may already be the
// new one.
void CWebDoc::GetDocumentTitle(CString& strTitle) {
    if (m_pCurrent)
        strTitle = m_pCurrent->GetTitle();
    else
        strTitle = m_pszURL ? CString(m_pszURL->c_str()) : CString();
}

void CWebDoc::GetDocumentURL(CString& strURL) {
    strURL = m_pszURL ? CString(m_pszURL->c_str()) : CString();
}

void CWebDoc::GetDocumentHost(CString& strHost) {
    strHost.Empty();
    if (!m_pszURL)
        return;
    // Parsed afresh from the stored text; the result stays empty when there is no URL or the URL
    // has no host.
    CUrl url(m_pszURL->c_str());
    if (url.GetHost())
        strHost = url.GetHost();
}

// --- class-library overrides ---

BOOL CWebDoc::OnNewDocument() {
    // The new-document step deletes the document's items, the retired and the shown one among them.
    m_retiredItems.clear();
    if (!COleBaseDoc::OnNewDocument())
        return FALSE;
    UpdateHistoryTitle();
    // The item was deleted by the base call above, so the pointer may only be tested and cleared
    // here, not followed.
    if (m_pInPlaceItem) {
        SetViewClientEdge(TRUE);
        m_pInPlaceItem = nullptr;
    }
    return TRUE;
}

BOOL CWebDoc::CanCloseFrame(CFrameWnd* pFrame) {
    if (!COleBaseDoc::CanCloseFrame(pFrame))
        return FALSE;
    // Asked before anything is ended, so answering No leaves the downloads and pages running.
    if (!m_downloads.empty() &&
        AfxMessageBox("There are pending downloads.  Cancelling now will end them.  Continue?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    // Each slot is emptied before its object's retrieval ends. Should the object call
    // RemoveDownload meanwhile, no entry matches and the vector does not change under the loop.
    for (auto& pDownload : m_downloads)
        RetireObject(std::move(pDownload));
    m_downloads.clear();
    RetireObject(std::move(m_pPending));
    RetireObject(std::move(m_pCurrent));
    EndInPlaceItem();
    return TRUE;
}

void CWebDoc::Serialize(CArchive& ar) {
    COleBaseDoc::Serialize(ar);
    if (ar.IsStoring()) {
        // Nothing is written behind the header for a document without a URL.
        if (m_pszURL)
            ar << CString(m_pszURL->c_str());
        return;
    }
    // The URL stored behind the header is the same text; the header's copy is the one used.
    auto pUrl = std::make_unique<CUrl>(m_header.m_strURL);
    // With an invalid URL in the header the document loads without opening a page. The base call
    // must come first, as it is what supplies m_header.
    if (pUrl->IsValid()) {
        SetURLText(pUrl->GetText());
        OpenURL(std::move(pUrl), FALSE, CString());
    }
}

// --- navigation ---

void CWebDoc::OpenURL(std::unique_ptr<CUrl> pUrl, BOOL bPost, CString strPostBody) {
    // Objects retired by earlier calls have left every handler by now.
    m_retired.clear();

    // While the main window is missing or hidden nothing is opened and the current state stays as
    // it is.
    CWnd* pMainWnd = MainWnd();
    if (!pMainWnd || !pMainWnd->IsWindowVisible())
        return;
    EndInPlaceItem();

    if (m_pCurrent) {
        CUrl* pCurrentUrl = m_pCurrent->GetUrl();
        // Going to the page already shown only scrolls to the fragment and retrieves nothing. A
        // post must still be sent, and a stopped page must be fetched again, so neither takes this
        // shortcut.
        if (pCurrentUrl && pCurrentUrl->CompareUrl(*pUrl) && !bPost && !m_bStopped) {
            const char* pszFragment = pUrl->GetFragment();
            // Copied because pUrl is given away on the next line.
            std::string strFragment = pszFragment ? pszFragment : "";
            m_pCurrent->SetUrl(std::move(pUrl));
            if (!strFragment.empty())
                if (CPageElement* pElement = m_pCurrent->m_pElement.get())
                    pElement->ScrollToAnchor(strFragment.c_str());
            // Cleared on this way out too; a flag left set would keep the next page off the
            // back/forward list.
            m_bFromPageList = FALSE;
            return;
        }
    }
    // Credentials belong to the host that asked for them: any other host, or none, drops them, whether
    // or not a page is shown.
    {
        const char* pszHost = pUrl->GetHost();
        CString strAskedHost;
        if (m_pCurrent && m_pCurrent->GetUrl() && m_pCurrent->GetUrl()->GetHost())
            strAskedHost = m_pCurrent->GetUrl()->GetHost();
        if (!pszHost || strAskedHost.IsEmpty() || !SameHostNoCase(pszHost, strAskedHost)) {
            m_strUser.Empty();
            m_strPassword.Empty();
            m_strCredentialOrigin.Empty();
        }
    }
    // Reset only after the same-page test above has used it.
    m_bStopped = FALSE;

    // Scheme and text are copied now because the http branch hands pUrl over to the page object.
    // Null pointers become empty strings.
    CString strScheme = pUrl->GetScheme() ? pUrl->GetScheme() : "";
    CString strText = pUrl->GetText() ? pUrl->GetText() : "";
    // The page shown stays, since another program handles the address. It joins the page list only
    // if a handler was found and the request did not come from that list.
    if (strScheme.CompareNoCase("mailto") == 0) {
        CStringArray classIds, commands;
        BOOL bFound = FindUrlHandlers(strText, classIds, commands) && classIds.GetSize() > 0;
        if (bFound)
            LaunchUrlHandler(classIds[0], strText, SW_SHOWNORMAL);
        RetireObject(std::move(m_pPending));
        if (!m_bFromPageList && bFound)
            AddToPageList(pUrl.get());
        m_bFromPageList = FALSE;
        return;
    }
    // Kind 0 is refused with a message and kind 2 goes to the handler registered for ftp. Any
    // other kind falls through to the in-place branch at the end, because "ftp" is neither "http"
    // nor "file".
    if (strScheme.CompareNoCase("ftp") == 0) {
        int nKind = ClassifyURL(strText);
        if (nKind == 0) {
            RetireObject(std::move(m_pPending));
            AfxMessageBox("Invalid FTP URL.", MB_OK | MB_ICONSTOP);
            return;
        }
        if (nKind == 2) {
            RetireObject(std::move(m_pPending));
            CRegistryKey types(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
            CString strHandler = types.ReadString(CString("ftp"));
            if (!strHandler.IsEmpty()) {
                LaunchUrlHandler(strHandler, strText, SW_SHOWNORMAL);
                m_bFromPageList = FALSE;
            }
            return;
        }
    }
    if (strScheme.CompareNoCase("http") == 0 || strScheme.CompareNoCase("file") == 0) {
        SetPathName("", FALSE);
        // Set before the object is made: a failure during construction calls CancelPending, which
        // frees this text again.
        SetURLText(strText);
        RetireObject(std::move(m_pPending));
        // Cleared after the old pending page is retired, so that a TRUE seen below belongs to the
        // new object.
        m_bPendingReleased = FALSE;
        // The object may cancel itself or become a download while it is made, so it is put into its
        // slot by the document only when it is still the pending page.
        m_bCreatingPage = TRUE;
        m_bCreateCancelled = FALSE;
        CWebObject* pObject = NewPageObject(std::move(pUrl), bPost, strPostBody);
        m_bCreatingPage = FALSE;
        if (!pObject)
            return;
        if (m_bPendingReleased) {
            // A download now, owned by the download list, or refused and gone.
            m_bPendingReleased = FALSE;
            // Compares addresses only and does not touch the object.
            auto IsHeld = [pObject](const std::vector<CWebObjectPtr>& objects) {
                return std::any_of(objects.begin(), objects.end(),
                                   [pObject](const CWebObjectPtr& p) { return p.get() == pObject; });
            };
            // If neither list holds the object, nobody owns it and it would leak, so it is retired
            // here. Wrapping one that is already held would give it two owners and delete it
            // twice.
            if (!IsHeld(m_downloads) && !IsHeld(m_retired))
                RetireObject(CWebObjectPtr(pObject));
            return;
        }
        if (m_bCreateCancelled) {
            // The retrieval failed while it started (a local file that cannot be opened): the shown page
            // and the lists stay as they were.
            m_bCreateCancelled = FALSE;
            RetireObject(CWebObjectPtr(pObject));
            // CancelPending freed the URL text, so the address of the page still shown is put
            // back.
            if (m_pCurrent && m_pCurrent->GetUrl())
                SetURLText(m_pCurrent->GetUrl()->GetText());
            return;
        }
        m_pPending.reset(pObject);
        // With the flag set the old page stays on screen, and the new one waits in m_pPending for
        // a later ActivatePendingPage call.
        if (!pObject->m_bActivateOnElement)
            ActivatePendingPage();
        return;
    }
    // Every other scheme: another program's document shown in place.
    RetireObject(std::move(m_pPending));
    RetireObject(std::move(m_pCurrent));
    UpdateHistoryTitle();
    RedrawFirstView();
    SetFirstViewScrollSizesToNone();
    OpenOtherScheme(pUrl.get());
    SetFirstViewScrollSizesToNone();
    // A set m_pInPlaceItem is the sign that OpenOtherScheme succeeded; without it the document
    // ends up with no URL.
    if (m_pInPlaceItem) {
        SetPathName("", FALSE);
        SetURLText(strText);
    } else {
        FreeURLText();
    }
    // Repeated because the URL text, which also serves as title when no page is shown, has just
    // changed.
    UpdateHistoryTitle();
}

// A size of 0 by 0 leaves nothing to scroll. A first view that is not a scroll view is left alone.
void CWebDoc::SetFirstViewScrollSizesToNone() {
    POSITION pos = GetFirstViewPosition();
    if (auto* pView = dynamic_cast<CScrollView*>(pos ? GetNextView(pos) : nullptr))
        pView->SetScrollSizes(MM_TEXT, CSize(0, 0));
}

void CWebDoc::ActivatePendingPage() {
    if (!m_pPending)
        return;
    // The URL belongs to the page object, not to the slot, so this pointer stays good when the
    // object moves to m_pCurrent.
    CUrl* pUrl = m_pPending->GetUrl();
    RetireObject(std::move(m_pCurrent));
    m_pCurrent = std::move(m_pPending);
    POSITION pos = GetFirstViewPosition();
    if (auto* pView = dynamic_cast<CScrollView*>(pos ? GetNextView(pos) : nullptr))
        pView->ScrollToPosition(CPoint(0, 0));
    m_pCurrent->SetPlaced(TRUE);
    RedrawFirstView();
    UpdateHistoryTitle();
    // Done after the scroll to the top, which would otherwise undo the jump to the anchor.
    if (pUrl && pUrl->GetFragment() && *pUrl->GetFragment())
        if (CPageElement* pElement = m_pCurrent->m_pElement.get())
            pElement->ScrollToAnchor(pUrl->GetFragment());
    // Needs m_pCurrent in place, because the history entry made from here takes its title from
    // that page. A page reached by Back or Forward is already in the list.
    if (!m_bFromPageList && pUrl)
        AddToPageList(pUrl);
    m_bFromPageList = FALSE;
}

// Has two cases, since a page object can fail inside its constructor, when m_pPending is still
// empty. Then only a flag is left for OpenURL, which retires the object after construction. With
// neither case true the URL text is kept.
void CWebDoc::CancelPending() {
    m_bFromPageList = FALSE;
    if (m_bCreatingPage) {
        // The page object fails inside its own construction, before it is in the slot.
        m_bCreateCancelled = TRUE;
        FreeURLText();
    } else if (m_pPending) {
        RetireObject(std::move(m_pPending));
        FreeURLText();
    }
}

void CWebDoc::AddDownload(CWebObject* pObject) {
    if (!pObject)
        return;
    // The pending slot lets go without deleting, so that the download list becomes the single
    // owner. An object must be added only once for the same reason.
    if (m_pPending.get() == pObject)
        (void)m_pPending.release();
    m_downloads.emplace_back(pObject);
}

void CWebDoc::RemoveDownload(CWebObject* pObject) {
    auto it = std::find_if(m_downloads.begin(), m_downloads.end(),
                           [pObject](const CWebObjectPtr& p) { return p.get() == pObject; });
    if (it == m_downloads.end())
        return;
    // The object calls this from its own handler, so it is deleted later.
    RetireObject(std::move(*it));
    // The iterator is still good because retiring the object empties its entry but leaves the
    // vector's size alone.
    m_downloads.erase(it);
}

void CWebDoc::AddToPageList(CUrl* pUrl) {
    CString s = pUrl->GetText() ? pUrl->GetText() : "";
    // After going back, a new page replaces the forward entries. With A, B, C and position 0,
    // opening X gives A, X and drops C, while opening B just moves to position 1 and keeps C.
    if (m_nPagePos + 1 < m_nPageCount) {
        m_nPagePos += 1;
        CUrl entry(m_pageList[m_nPagePos]);
        if (!entry.CompareUrl(*pUrl)) {
            m_pageList[m_nPagePos] = s;
            m_nPageCount = m_nPagePos + 1;
        }
    } else {
        // A full list loses its oldest entry: the rest move down one place, the new text takes the
        // last place, and the count returns to WEB_PAGELIST_SIZE.
        if (m_nPageCount >= WEB_PAGELIST_SIZE) {
            for (int i = 1; i < WEB_PAGELIST_SIZE; ++i)
                m_pageList[i - 1] = m_pageList[i];
            m_nPageCount = WEB_PAGELIST_SIZE - 1;
        }
        m_pageList[m_nPageCount] = s;
        m_nPagePos = m_nPageCount;
        if (m_nPageCount < WEB_PAGELIST_SIZE)
            m_nPageCount += 1;
    }
    UpdateHistoryList(s);
}

void CWebDoc::UpdateHistoryList(CString strURL) {
    CWinApp* pApp = AfxGetApp();
    CComboBar* pCombo = WebApp()->GetComboBar();
    // An empty URL means "refill the box only": the stored entries are shown again and nothing is
    // written. The first empty entry ends the list, so entries must be stored without gaps from 0.
    if (strURL.IsEmpty()) {
        if (pCombo)
            pCombo->ResetContent();
        for (int i = 0; i < WEB_PAGELIST_SIZE; ++i) {
            CString strEntry = pApp->GetProfileString(g_szHistory, HistoryName("HistoryList%d", i), "");
            if (strEntry.IsEmpty())
                break;
            CString strTitle = pApp->GetProfileString(g_szHistory, HistoryName("Title%d", i), "");
            if (pCombo)
                pCombo->AddEntry(strEntry, strTitle);
        }
        return;
    }
    // The old list is read completely before the first write, because the new list goes into the
    // same numbered entries.
    std::vector<CString> urls, titles;
    int nSame = -1;
    for (int i = 0; i < WEB_PAGELIST_SIZE; ++i) {
        CString strEntry = pApp->GetProfileString(g_szHistory, HistoryName("HistoryList%d", i), "");
        if (strEntry.IsEmpty())
            break;
        if (strEntry == strURL)
            nSame = i;
        urls.push_back(strEntry);
        titles.push_back(pApp->GetProfileString(g_szHistory, HistoryName("Title%d", i), ""));
    }
    if (pCombo)
        pCombo->ResetContent();
    CString strTitle;
    GetDocumentTitle(strTitle);
    pApp->WriteProfileString(g_szHistory, "HistoryList0", strURL);
    pApp->WriteProfileString(g_szHistory, "Title0", strTitle);
    if (pCombo)
        pCombo->AddEntry(strURL, strTitle);
    // The old entries follow the new one, without its earlier copy. With A, B, C stored, visiting
    // C writes C at 0, A at 1 and B at 2. When the list is full and the URL is new, the last entry
    // finds no place and is dropped.
    int nOut = 1;
    for (int i = 0; i < static_cast<int>(urls.size()) && nOut < WEB_PAGELIST_SIZE; ++i) {
        if (i == nSame)
            continue;
        pApp->WriteProfileString(g_szHistory, HistoryName("HistoryList%d", nOut), urls[i]);
        pApp->WriteProfileString(g_szHistory, HistoryName("Title%d", nOut), titles[i]);
        if (pCombo)
            pCombo->AddEntry(urls[i], titles[i]);
        ++nOut;
    }
    if (pCombo)
        pCombo->SetCurSel(0);
}

void CWebDoc::UpdateHistoryTitle() {
    COleBaseDoc::SetTitle(nullptr);
    CWinApp* pApp = AfxGetApp();
    CString strHeadURL = pApp->GetProfileString(g_szHistory, "HistoryList0", "");
    CString strHeadTitle = pApp->GetProfileString(g_szHistory, "Title0", "");
    CString strURL, strTitle;
    GetDocumentURL(strURL);
    GetDocumentTitle(strTitle);
    // Brings the newest entry up to date when its page has since got another title. An entry for a
    // different URL is left alone.
    if (strURL == strHeadURL && strTitle != strHeadTitle) {
        pApp->WriteProfileString(g_szHistory, "Title0", strTitle);
        UpdateHistoryList(CString());
        // The refill empties the URL box; it goes on showing the page, whose entry is the first.
        if (CComboBar* pCombo = WebApp()->GetComboBar())
            pCombo->SetCurSel(0);
    }
}

int CWebDoc::OnUrlEntered(const CString& strText, int /*nIndex*/) {
    if (strText.IsEmpty())
        return 0;
    auto pUrl = std::make_unique<CUrl>(strText);
    if (!pUrl->IsValid())
        return 0;
    // Reached only with a valid URL, so a mistyped address does not clear the document.
    OnNewDocument();
    // Takes the keyboard focus away from the URL box.
    if (CWnd* pMainWnd = MainWnd())
        pMainWnd->SetFocus();
    OpenURL(std::move(pUrl), FALSE, CString());
    SetModified(DOC_USER_CHANGE);
    return 0;
}

// --- commands ---

CString CWebDoc::AskForURL(CWnd* pOwner) {
    return ShowNewPageDialog(pOwner);
}

void CWebDoc::OnFileNew() {
    CString strText = AskForURL(MainWnd());
    if (strText.IsEmpty())
        return;
    auto pUrl = std::make_unique<CUrl>(strText);
    if (!pUrl->IsValid()) {
        AfxMessageBox("Invalid URL - Unable to open", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // As with the URL box, the old document is given up only after the address has passed the
    // check.
    OnNewDocument();
    OpenURL(std::move(pUrl), FALSE, CString());
    SetModified(DOC_USER_CHANGE);
}

void CWebDoc::OnNextPage() {
    // The same test as in OnUpdateNextPage; the two must stay alike. With three entries, positions
    // 0 and 1 can go forward and position 2 cannot.
    if (!(m_nPageCount > 0 && m_nPagePos + 1 < m_nPageCount))
        return;
    ++m_nPagePos;
    OpenPageListEntry();
}

void CWebDoc::OnUpdateNextPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nPageCount > 0 && m_nPagePos + 1 < m_nPageCount);
}

void CWebDoc::OnPreviousPage() {
    // Position 0 is the oldest entry, so there is nothing before it.
    if (!(m_nPageCount > 0 && m_nPagePos > 0 && m_nPagePos < m_nPageCount))
        return;
    --m_nPagePos;
    OpenPageListEntry();
}

void CWebDoc::OpenPageListEntry() {
    CString strEntry = m_pageList[m_nPagePos];
    auto pUrl = std::make_unique<CUrl>(strEntry);
    if (!pUrl->IsValid())
        return;
    // Must be set before OpenURL, which otherwise would add the page to the list it came from.
    m_bFromPageList = TRUE;
    OpenURL(std::move(pUrl), FALSE, CString());
    // AddToPageList, which normally updates the history, is skipped for this navigation, so the
    // entry is moved to the top here.
    UpdateHistoryList(strEntry);
}

void CWebDoc::OnUpdatePreviousPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nPageCount > 0 && m_nPagePos > 0 && m_nPagePos < m_nPageCount);
}

void CWebDoc::OnFocusURL() {
    if (CComboBar* pCombo = WebApp()->GetComboBar())
        pCombo->SetFocus();
}

// An embedded document counts as a page for these commands, unlike in OnUpdateCurrentPageCommand,
// which needs a page object of the browser's own.
void CWebDoc::OnUpdatePageCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pCurrent != nullptr || m_pInPlaceItem != nullptr);
}

void CWebDoc::OnUpdateCurrentPageCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pCurrent != nullptr);
}

void CWebDoc::OnPageClose() {
    if (!SaveModified())
        return;
    RetireObject(std::move(m_pPending));
    RetireObject(std::move(m_pCurrent));
    // Freed before OnNewDocument, whose title update then finds no URL.
    FreeURLText();
    EndInPlaceItem();
    OnNewDocument();
    UpdateHistoryTitle();
    // Follows the clearing steps, so that the empty document does not count as changed.
    SetModified(DOC_UNMODIFIED);
    POSITION pos = GetFirstViewPosition();
    if (auto* pView = dynamic_cast<CScrollView*>(pos ? GetNextView(pos) : nullptr)) {
        ::EnableScrollBar(pView->GetSafeHwnd(), SB_VERT, ESB_DISABLE_BOTH);
        pView->ScrollToPosition(CPoint(0, 0));
        pView->Invalidate(TRUE);
    }
}

void CWebDoc::OnRefresh() {
    if (!m_pCurrent)
        return;
    // Everything taken from the current page, its element and its URL, must be used before the
    // page is retired below.
    if (CPageElement* pElement = m_pCurrent->m_pElement.get())
        pElement->UncacheEmbedded();
    CUrl* pCurrentUrl = m_pCurrent->GetUrl();
    // Removes the stored copy, so that the body is not taken from the cache again.
    if (pCurrentUrl)
        m_cache.Remove(*pCurrentUrl);
    auto pUrl = std::make_unique<CUrl>(pCurrentUrl && pCurrentUrl->GetText() ? pCurrentUrl->GetText() : "");
    // With m_pCurrent empty, OpenURL cannot take its same-page shortcut and has to retrieve the
    // page anew.
    RetireObject(std::move(m_pCurrent));
    if (!pUrl->IsValid())
        return;
    OpenURL(std::move(pUrl), FALSE, CString());
}

void CWebDoc::OnOptions() {
    ShowOptions();
}

void CWebDoc::OnViewSource() {
    if (m_pCurrent)
        ShowPageSource();
}

void CWebDoc::OnProperties() {
    if (m_pCurrent)
        ShowProperties();
}

void CWebDoc::OnFileSaveTo() {
    SaveToAddressBook();
}

void CWebDoc::OnEditCopy() {
    // Without a page, an element or a selection the command does nothing; OnUpdateEditCopy
    // disables it on the same test.
    CPageElement* pElement = m_pCurrent ? m_pCurrent->m_pElement.get() : nullptr;
    if (pElement && pElement->HasSelection())
        pElement->CopySelection();
}

void CWebDoc::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    CPageElement* pElement = m_pCurrent ? m_pCurrent->m_pElement.get() : nullptr;
    pCmdUI->Enable(pElement && pElement->HasSelection());
}
