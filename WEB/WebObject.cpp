// CWebObject: a retrieval's start, its end, its answers to the layout and its progress in the status bar.
// The request is in WebRequest.cpp, the reply in WebReply.cpp, file URLs in WebLocalFile.cpp.
#include "WEB/WebObject.h"

#include "WEB/Download.h"
#include "WEB/PageElement.h"
#include "WEB/TransferDlg.h"
#include "WEB/Url.h"
#include "WEB/WebDoc.h"
#include "framework/OleBase/OleBaseApp.h"
#include "platform/classlib/File.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/suitelibs/AniBar.h"

#include <algorithm>
#include <utility>

// Runs a retrieval from its start to its end and reports its state. StartRetrieval clears what an
// earlier run left, then takes the first source that applies: a local file, the cache or a socket,
// whose events carry the work on. Until an element with a known size exists, layout questions are
// answered from the placeholder size. State changes pass through SetState to SetTransferStatus,
// which feeds the transfer dialog if there is one and the site's status bar otherwise. The two
// statics are shared by all retrievals, so a page and its items do not repeat the same status.
int CWebObject::s_nLastStateShown = 0;
BOOL CWebObject::s_bAnimating = FALSE;

namespace {

CWebObjectSite* g_pSiteOverride = nullptr;

const COLORREF BUTTON_FACE = RGB(192, 192, 192);

int ProfileInt(LPCTSTR pszEntry, int nDefault) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, nDefault)) : nDefault;
}

CString ProfileString(LPCTSTR pszEntry) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfileString("Settings", pszEntry, "") : CString();
}

} // namespace

// The post and save flags are set before StartRetrieval, which already reads m_bPost to decide
// whether the cache may answer.
CWebObject::CWebObject(std::unique_ptr<CUrl> pUrl, BOOL bPost, const CString& strPostBody, BOOL bSaveToDisk) {
    m_bPost = bPost;
    m_strPostBody = bPost ? strPostBody : CString();
    m_bSaveToDisk = bSaveToDisk;
    StartRetrieval(std::move(pUrl), KIND_HTML);
}

// The parent has to be in place before StartRetrieval, which treats an object without one as a
// page: it would reset the shared status and take its background from the profile.
CWebObject::CWebObject(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x, int y,
                       BOOL bEraseFlag) {
    m_pParent = pParent;
    m_x = x;
    m_y = y;
    m_bEraseFlag = bEraseFlag;
    StartRetrieval(std::move(pUrl), nKind);
}

// The timers go first, as Reset does not end them and they must not fire for an object that is
// gone.
CWebObject::~CWebObject() {
    DisarmTimeout();
    StopLocalFile();
    Reset();
}

void CWebObject::SetSiteOverride(CWebObjectSite* pSite) {
    g_pSiteOverride = pSite;
}

// Null when there is no application, no main frame, or an active document that is not a site, so
// callers test the result.
CWebObjectSite* CWebObject::GetSite() {
    if (g_pSiteOverride)
        return g_pSiteOverride;
    CWinApp* pApp = AfxGetApp();
    CFrameWnd* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->GetMainWnd()) : nullptr;
    return pFrame ? dynamic_cast<CWebObjectSite*>(pFrame->GetActiveDocument()) : nullptr;
}

CWebDoc* CWebObject::GetWebDoc() {
    CWinApp* pApp = AfxGetApp();
    CFrameWnd* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->GetMainWnd()) : nullptr;
    return pFrame ? dynamic_cast<CWebDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

void CWebObject::SetUrl(std::unique_ptr<CUrl> pUrl) {
    m_pUrl = std::move(pUrl);
}

void CWebObject::StartRetrieval(std::unique_ptr<CUrl> pUrl, int nKind) {
    // Only a page clears the shared status; otherwise its "Connecting" could be dropped as already
    // shown. An item leaves the page's status running.
    if (!m_pParent) {
        s_nLastStateShown = 0;
        s_bAnimating = FALSE;
    }
    ++m_nStartCount;
    m_pUrl = std::move(pUrl);
    m_bDownloadFinished = FALSE;
    m_bFromCache = FALSE;
    m_nPlaceholderWidth = m_nPlaceholderHeight = 0;
    m_bEnded = FALSE;
    DeleteTransferDlg();
    DisarmTimeout();
    StopLocalFile();
    m_pElement.reset();
    m_strLocation.Empty();
    m_nAuthState = AUTH_NOT_ASKED;
    FreeBuffer();
    m_nContentLength = 0;
    m_nExpectedBytes = m_nReceivedBytes = 0;
    m_nTypeCode = 0;
    m_nRequestedKind = nKind;
    m_strContentType.Empty();
    m_strTypeDescription.Empty();
    m_bEndSignalled = m_bEndPending = FALSE;
    m_bSentCredentials = FALSE;
    m_bContentLengthCounted = FALSE;
    m_reply.Reset();
    m_nFieldsTaken = 0;
    m_bReceiveError = FALSE;
    m_nConnectError = 0;
    m_bContentLengthSeen = FALSE;
    m_bHeaderless = FALSE;
    m_bTooLarge = FALSE;
    m_nPageLimit = GetPageSizeLimit();
    DiscardDownloadFile();
    m_bDownloadWriteFailed = FALSE;

    // An item takes over its page's background colour; a page reads the profile, with light grey
    // as the default.
    m_crBackground =
        m_pParent ? m_pParent->m_crBackground
                  : static_cast<COLORREF>(ProfileInt("Background Colour", static_cast<int>(BUTTON_FACE)));
    SetPlaced(FALSE);
    m_bHeaderComplete = FALSE;
    m_nStatusCode = 0;

    m_bProxyEnabled = ProfileInt("Proxy Enabled", 0) != 0;
    if (m_bProxyEnabled) {
        m_strProxyServer = ProfileString("Proxy Server");
        m_nProxyPort = ProfileInt("Proxy Port", 0);
        // A proxy that is turned on but has no name counts as off, so the connect below goes
        // straight to the URL's host.
        if (m_strProxyServer.IsEmpty())
            m_bProxyEnabled = FALSE;
    }

    // After Stop nothing new is opened. Setting m_bEnded also makes IsSizePending answer FALSE, so
    // the layout does not wait for this item.
    CWebObjectSite* pSite = GetSite();
    if (pSite && pSite->IsStopped()) {
        m_bEnded = TRUE;
        m_bClosed = TRUE;
        return;
    }
    if (!m_pUrl) {
        m_bEnded = TRUE;
        m_bClosed = TRUE;
        return;
    }

    if (m_pUrl->GetScheme() && CString(m_pUrl->GetScheme()).CompareNoCase("file") == 0) {
        ReadLocalFile();
        return;
    }

    // A POST goes to the server each time; only a GET may be answered from the cache.
    if (!m_bPost && FetchFromCache())
        return;
    if (m_hSocket != INVALID_SOCKET)
        Close();
    Create(0, SOCK_STREAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE, nullptr);
    m_bClosed = FALSE;
    m_bActivateOnElement = TRUE;
    SetState(STATE_CONNECTING);

    CString strTarget;
    const BOOL bHasHost = m_pUrl->GetHost() && *m_pUrl->GetHost();
    if (!bHasHost || !MakeRequestTarget(m_pUrl->GetText(), strTarget)) {
        // Nothing to connect to, or a text that would smuggle lines into the request.
        m_bEnded = TRUE;
        ConnectFailed();
        return;
    }
    CWeakRef<CWebObject> self(this);
    // Armed before Connect so that the wait for the connection is covered too.
    ArmTimeout();
    BOOL bConnected = m_bProxyEnabled ? Connect(m_strProxyServer, static_cast<UINT>(m_nProxyPort))
                                      : Connect(m_pUrl->GetHost(), static_cast<UINT>(m_pUrl->GetPort()));
    // Connect can end with this object deleted; from then on no member may be touched, not even to
    // set the state.
    if (!self)
        return;
    // The socket is asynchronous: WSAEWOULDBLOCK means the connect is still under way and
    // OnConnect will bring its result.
    if (!bConnected && GetLastError() != WSAEWOULDBLOCK)
        SetState(STATE_CONNECT_FAILED);
}

// Differs from EndRetrieval in that it shows "Disconnected" and leaves m_bEnded as it was.
void CWebObject::Stop() {
    DisarmTimeout();
    StopLocalFile();
    Close();
    m_bClosed = TRUE;
    if (m_pElement)
        m_pElement->Stop();
    SetState(STATE_DISCONNECTED);
}

void CWebObject::EndRetrieval() {
    DisarmTimeout();
    StopLocalFile();
    Close();
    m_bClosed = TRUE;
    m_bEnded = TRUE;
    if (m_pElement)
        m_pElement->Stop();
}

// Zero or a negative value falls back to the default. The widening comes before the
// multiplication: 4096 MB makes 4294967296 bytes, too many for an int.
LONGLONG CWebObject::GetPageSizeLimit() {
    const int nMegabytes = ProfileInt("Maximum Page Size", DEFAULT_PAGE_SIZE_MB);
    return static_cast<LONGLONG>(nMegabytes > 0 ? nMegabytes : DEFAULT_PAGE_SIZE_MB) * 1024 * 1024;
}

// The dialog is deleted first, because while it exists SetTransferStatus feeds it and the
// "Disconnected" state would not reach the status bar.
void CWebObject::Reset() {
    DeleteTransferDlg();
    DiscardDownloadFile();
    m_pElement.reset();
    Close();
    SetState(STATE_DISCONNECTED);
    FreeBuffer();
    m_pUrl.reset();
}

// The URL's text stands in for a missing title, but only once there is an element; before that the
// title is empty.
CString CWebObject::GetTitle() {
    if (!m_pElement)
        return CString();
    CString strTitle = m_pElement->GetTitle();
    if (strTitle.IsEmpty() && m_pUrl && m_pUrl->GetText())
        strTitle = m_pUrl->GetText();
    return strTitle;
}

BOOL CWebObject::Draw(CDC* pDC) {
    if (m_pElement && (m_bHeaderComplete || m_bEnded))
        return m_pElement->Draw(pDC);
    return TRUE;
}

BOOL CWebObject::DrawBackground(CDC* pDC) {
    return m_pElement ? m_pElement->DrawBackground(pDC) : FALSE;
}

void CWebObject::Redraw() {
    if (m_pElement && m_nUsed > 0 && m_bHeaderComplete)
        m_pElement->Redraw();
}

// Moves the pen past this item and returns the new x. With x 10 and a placeholder 40 wide, *px
// becomes 50; *py is left alone in that case.
int CWebObject::PlaceAt(int* px, int* py) {
    m_x = *px;
    m_y = *py;
    if (m_pElement && !m_pElement->IsSizePending())
        return m_pElement->Advance(px, py);
    *px += m_nPlaceholderWidth;
    return *px;
}

int CWebObject::GetBounds(CRect* pRect) {
    if (m_pElement && !m_pElement->IsSizePending())
        return m_pElement->GetBounds(pRect);
    pRect->left = m_x;
    pRect->top = m_y;
    pRect->right = m_x + m_nPlaceholderWidth;
    pRect->bottom = m_y + m_nPlaceholderHeight;
    return pRect->right;
}

void CWebObject::SetPlaceholderSize(int nWidth, int nHeight) {
    m_nPlaceholderWidth = nWidth;
    m_nPlaceholderHeight = nHeight;
}

void CWebObject::SetPlaced(BOOL bPlaced) {
    m_bPlaced = bPlaced;
}

// Without an element the size is open until the retrieval ends, so a failed item settles at its
// placeholder size.
BOOL CWebObject::IsSizePending() {
    if (m_pElement)
        return m_pElement->IsSizePending();
    return !m_bEnded;
}

void CWebObject::SetState(int nState, int) {
    m_nState = nState;
    SetTransferStatus();
}

// Items hand their share up the parent chain, so the expected total gathers in the page.
void CWebObject::AddExpected(LONGLONG n) {
    if (m_pParent) {
        m_pParent->AddExpected(n);
        return;
    }
    m_nExpectedBytes += n;
    SetTransferStatus();
}

// Bytes count only when the header announced a length, since otherwise there is no total to
// measure them against.
void CWebObject::AddReceived(LONGLONG n) {
    if (!HasBodyLength())
        return;
    m_nReceivedBytes += n;
    SetTransferStatus();
}

void CWebObject::SetTransferStatus() {
    if (m_pTransferDlg) {
        ShowDownloadProgress(TransferPercent(m_nReceivedBytes, m_nExpectedBytes));
        return;
    }
    // The comparison is with the last state shown by any retrieval: ten items that turn to
    // "Receiving" one after another update the bar once.
    if (m_nState == s_nLastStateShown)
        return;
    s_nLastStateShown = m_nState;

    const char* pszHost = m_pUrl && m_pUrl->GetHost() && *m_pUrl->GetHost() ? m_pUrl->GetHost() : nullptr;
    CString strText;
    int nCode = m_nState;
    int nAnimate = 0; // 1 start, -1 stop
    switch (m_nState) {
    case STATE_CONNECTING:
        if (pszHost)
            strText.Format("Connecting to %s", pszHost);
        else
            strText = "Connecting";
        nAnimate = 1;
        break;
    case STATE_CONNECTED:
        strText = "Connected";
        nAnimate = 1;
        break;
    case STATE_DISCONNECTED:
        strText = "Disconnected";
        nAnimate = -1;
        break;
    case STATE_RECEIVING:
        strText = "Receiving";
        nAnimate = 1;
        break;
    case STATE_REQUEST_SENT:
        strText = m_bPost ? "Submitting Query" : "Requesting Page";
        nAnimate = 1;
        break;
    case STATE_CONNECT_FAILED:
        if (pszHost)
            strText.Format("Error connecting to %s", pszHost);
        else
            strText = "Error connecting to site";
        nAnimate = -1;
        break;
    case STATE_WAITING:
        strText = "Waiting for Response...";
        nAnimate = 1;
        break;
    case STATE_READING_FILE:
        strText = "Reading File...";
        // m_nState keeps 256, but the site is told 7, the code it also gets for STATE_WAITING.
        nCode = 7;
        nAnimate = 1;
        break;
    case STATE_READING_CACHE:
        strText = "Reading Cache...";
        nCode = 7;
        nAnimate = 1;
        break;
    // Other values, STATE_NONE among them, send an empty text with code 0 and leave the animation
    // as it is.
    default:
        nCode = 0;
        m_nState = 0;
        break;
    }

    auto* pApp = dynamic_cast<COleBaseApp*>(AfxGetApp());
    CAniBar* pBar = pApp ? pApp->GetAniBar() : nullptr;
    // The flag makes start and stop take effect once for all retrievals together, and it is kept
    // up even when there is no bar.
    if (nAnimate > 0 && !s_bAnimating) {
        if (pBar)
            pBar->StartAnimation();
        s_bAnimating = TRUE;
    } else if (nAnimate < 0 && s_bAnimating) {
        if (pBar)
            pBar->StopAnimation();
        s_bAnimating = FALSE;
    }
    if (CWebObjectSite* pSite = GetSite())
        pSite->ShowTransferStatus(nCode, strText);
}

// Needs m_pTransferDlg to be set. The dialog is compared along with the percentage, so a new
// dialog gets its first value even if the number is unchanged.
void CWebObject::ShowDownloadProgress(int nPercent) {
    // Every receive asks; the bar hears only of a new percentage.
    if (m_pTransferDlg.get() == m_pProgressShownFor && nPercent == m_nProgressShown)
        return;
    m_pProgressShownFor = m_pTransferDlg.get();
    m_nProgressShown = nPercent;
    m_pTransferDlg->SetPos(nPercent);
}

void CWebObject::DeleteTransferDlg() {
    // Cleared first: destroying the dialog must not find it again through this object.
    std::unique_ptr<CTransferDlg> pDlg = std::move(m_pTransferDlg);
    // Forgotten as well, since a later dialog could be created at the same address and be taken
    // for this one.
    m_pProgressShownFor = nullptr;
    if (pDlg)
        pDlg->DestroyWindow();
}
