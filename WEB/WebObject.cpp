// CWebObject: the request, the reply header, redirects, authorization, local files and the progress.
#include "WEB/WebObject.h"

#include "WEB/AuthorizationDlg.h"
#include "WEB/PageElement.h"
#include "WEB/TransferDlg.h"
#include "WEB/Url.h"
#include "WEB/WebDoc.h"
#include "framework/OleBase/OleBaseApp.h"
#include "platform/classlib/File.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/suitelibs/AniBar.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

int CWebObject::s_nLastStateShown = 0;
BOOL CWebObject::s_bAnimating = FALSE;

namespace {

CWebObjectSite* g_pSiteOverride = nullptr;

const COLORREF BUTTON_FACE = RGB(192, 192, 192);
const int BUFFER_STEP = 16384;

int ProfileInt(LPCTSTR pszEntry, int nDefault) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, nDefault)) : nDefault;
}

CString ProfileString(LPCTSTR pszEntry) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfileString("Settings", pszEntry, "") : CString();
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

} // namespace

CWebObject::CWebObject(std::unique_ptr<CUrl> pUrl, BOOL bPost, const CString& strPostBody, BOOL bSaveToDisk) {
    m_bPost = bPost;
    m_strPostBody = bPost ? strPostBody : CString();
    m_bSaveToDisk = bSaveToDisk;
    StartRetrieval(std::move(pUrl), KIND_HTML);
}

CWebObject::CWebObject(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x, int y,
                       BOOL bEraseFlag) {
    m_pParent = pParent;
    m_x = x;
    m_y = y;
    m_bEraseFlag = bEraseFlag;
    StartRetrieval(std::move(pUrl), nKind);
}

CWebObject::~CWebObject() {
    Reset();
}

void CWebObject::SetSiteOverride(CWebObjectSite* pSite) {
    g_pSiteOverride = pSite;
}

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

CString CWebObject::GetOrigin(const CUrl& url) {
    if (!url.GetHost() || !*url.GetHost())
        return CString();
    CString strScheme = url.GetScheme() ? url.GetScheme() : "http";
    CString strHost = url.GetHost();
    strScheme.MakeLower();
    strHost.MakeLower();
    CString strOrigin;
    strOrigin.Format("%s://%s:%d", strScheme.GetString(), strHost.GetString(),
                     url.GetPort() ? url.GetPort() : 80);
    return strOrigin;
}

BOOL CWebObject::MakeRequestTarget(const char* pszText, CString& strTarget) {
    strTarget.Empty();
    std::string strText = pszText ? pszText : "";
    if (strText.find_first_of("\r\n") != std::string::npos)
        return FALSE;
    while (!strText.empty() && IsBlank(strText.back()))
        strText.pop_back();
    static const char HEX[] = "0123456789ABCDEF";
    for (unsigned char ch : strText) {
        if (ch <= 0x20 || ch == 0x7F) {
            strTarget += '%';
            strTarget += HEX[ch >> 4];
            strTarget += HEX[ch & 15];
        } else {
            strTarget += static_cast<char>(ch);
        }
    }
    return TRUE;
}

CString CWebObject::EncodeBase64(const CString& strText) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(strText.GetString());
    const int nLength = strText.GetLength();
    CString strOut;
    for (int i = 0; i < nLength; i += 3) {
        const int nLeft = std::min(3, nLength - i);
        unsigned int n = static_cast<unsigned int>(p[i]) << 16;
        if (nLeft > 1)
            n |= static_cast<unsigned int>(p[i + 1]) << 8;
        if (nLeft > 2)
            n |= p[i + 2];
        strOut += DIGITS[(n >> 18) & 63];
        strOut += DIGITS[(n >> 12) & 63];
        strOut += nLeft > 1 ? DIGITS[(n >> 6) & 63] : '=';
        strOut += nLeft > 2 ? DIGITS[n & 63] : '=';
    }
    return strOut;
}

CString CWebObject::EncodeCredentials() {
    CString strUser, strPassword, strOrigin;
    if (CWebObjectSite* pSite = GetSite())
        pSite->GetCredentials(strUser, strPassword, strOrigin);
    // The colon stays even with an empty password: servers split the pair at it.
    return EncodeBase64(strUser + ":" + strPassword);
}

void CWebObject::StartRetrieval(std::unique_ptr<CUrl> pUrl, int nKind) {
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
    m_pElement.reset();
    m_strLocation.Empty();
    m_nAuthState = 0;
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
        if (m_strProxyServer.IsEmpty())
            m_bProxyEnabled = FALSE;
    }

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

    // No disk cache yet: every retrieval goes to the network.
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
    BOOL bConnected = m_bProxyEnabled ? Connect(m_strProxyServer, static_cast<UINT>(m_nProxyPort))
                                      : Connect(m_pUrl->GetHost(), static_cast<UINT>(m_pUrl->GetPort()));
    if (!self)
        return;
    if (!bConnected && GetLastError() != WSAEWOULDBLOCK)
        SetState(STATE_CONNECT_FAILED);
}

void CWebObject::ReadLocalFile() {
    CString strPath = m_pUrl->GetPath() ? m_pUrl->GetPath() : "";
    CString strName = strPath.GetLength() > 0 ? strPath.Mid(1) : strPath;
    if (strPath.GetLength() > 2 && strPath[2] == '|')
        strName.SetAt(1, ':');
    const char* pszHost = m_pUrl->GetHost();
    if (pszHost && std::strlen(pszHost) == 1 && std::isalpha(static_cast<unsigned char>(*pszHost))) {
        // "file:C:\dir\page.htm" puts the drive in the host.
        strName = CString(pszHost) + ":" + strPath;
    } else if (!(strName.GetLength() > 1 && strName[1] == ':')) {
        // Without a drive the path is the host's own, absolute.
        strName = strPath;
    }

    CFile file;
    const BOOL bOpened = !strName.IsEmpty() && file.Open(strName, CFile::modeRead | CFile::typeBinary);
    if (!bOpened && !m_pParent) {
        CString strText;
        strText.Format("Unable to Open File \"%s\"", strName.GetString());
        AfxMessageBox(strText, MB_OK);
        if (CWebObjectSite* pSite = GetSite())
            pSite->CancelPending();
        return;
    }
    CWeakRef<CWebObject> self(this);
    if (!m_pParent || m_bEraseFlag)
        SetPlaced(FALSE);
    SetState(STATE_READING_FILE);
    m_bActivateOnElement = m_pParent != nullptr;
    // The file is read to its end below; a download must not take the end as already reached.
    m_bClosed = !bOpened;
    m_bHeaderComplete = TRUE;
    m_strContentType = bOpened ? "text/html" : "mime/meaningless/non-existant";
    DispatchContentType();
    if (!self)
        return;
    if (bOpened) {
        char block[1024];
        try {
            for (;;) {
                UINT n = file.Read(block, sizeof(block));
                if (n == 0)
                    break;
                OnData(block, static_cast<int>(n));
                if (!self)
                    return;
            }
        } catch (CException&) {
            m_bReceiveError = TRUE;
        }
        file.Close();
    }
    m_bClosed = TRUE;
    if (m_bDownloadActive) {
        // A saved local file ends like a reply: the end of data writes it and closes its dialog.
        OnData(nullptr, 0);
        return;
    }
    if (m_pElement)
        m_pElement->OnDataComplete();
    if (bOpened && !m_pParent && !m_bEraseFlag)
        SetPlaced(TRUE);
    if (m_nStartCount > 1)
        if (CWebObjectSite* pSite = GetSite())
            pSite->ActivatePendingPage();
    SetState(STATE_DISCONNECTED);
}

void CWebObject::ConnectFailed() {
    m_bClosed = TRUE;
    SetState(STATE_CONNECT_FAILED);
    if (m_pParent) {
        m_bHeaderComplete = TRUE;
        m_strContentType = "?????";
        DispatchContentType();
    } else if (CWebObjectSite* pSite = GetSite()) {
        pSite->CancelPending(); // may delete this object
    }
}

void CWebObject::OnConnect(int nErrorCode) {
    if (m_bClosed)
        return;
    if (nErrorCode != 0) {
        m_nConnectError = nErrorCode;
        m_bEnded = TRUE;
        ConnectFailed();
        return;
    }
    SetState(STATE_CONNECTED);

    CString strTarget;
    const char* pszPath = m_pUrl->GetPath();
    MakeRequestTarget(m_bProxyEnabled ? m_pUrl->GetText() : (pszPath && *pszPath ? pszPath : "/"), strTarget);
    SetState(STATE_REQUEST_SENT);

    CString strHeader = (m_bPost ? "POST " : "GET ") + strTarget + " HTTP/1.0\r\n";
    CString strHost = m_pUrl->GetHost();
    if (m_pUrl->GetPort() != 80 && m_pUrl->GetPort() != 0) {
        CString strPort;
        strPort.Format(":%d", m_pUrl->GetPort());
        strHost += strPort;
    }
    strHeader += "Host: " + strHost + "\r\n";
    if (!m_bProxyEnabled) {
        CString strReferer;
        MakeRequestTarget(m_pUrl->GetText(), strReferer);
        strHeader += "Referer: " + strReferer + "\r\n";
    }
    strHeader += "User-Agent: Brelmont Web 7.0 (Windows)\r\n";
    CString strUser, strPassword, strOrigin;
    if (CWebObjectSite* pSite = GetSite())
        pSite->GetCredentials(strUser, strPassword, strOrigin);
    // Credentials go only back to the origin that asked for them.
    if ((!strUser.IsEmpty() || !strPassword.IsEmpty()) && strOrigin == GetOrigin(*m_pUrl)) {
        strHeader += "Authorization: Basic " + EncodeCredentials() + "\r\n";
        m_bSentCredentials = TRUE;
    }
    strHeader += "Accept: */*\r\n";
    strHeader += "Accept: image/jpeg\r\n";
    strHeader += "Accept: image/gif\r\n";
    strHeader += "Accept: image/x-xbitmap\r\n";
    if (m_bPost) {
        CString strLength;
        strLength.Format("Content-Length: %d\r\n", m_strPostBody.GetLength());
        strHeader += "Content-Type: application/x-www-form-urlencoded\r\n";
        strHeader += strLength;
    }
    strHeader += "\r\n";
    Send(strHeader.GetString(), strHeader.GetLength());
    if (m_bPost) {
        Send(m_strPostBody.GetString(), m_strPostBody.GetLength());
        Send("\r\n", 2);
    }
    SetState(STATE_WAITING);
}

BOOL CWebObject::AppendToBuffer(const char* pData, int nLength) {
    if (m_nUsed + nLength >= m_nCapacity || !m_pBuffer) {
        // Doubling keeps the copying linear in the size of the reply.
        int nNew = m_pBuffer ? m_nCapacity : BUFFER_STEP;
        while (m_nUsed + nLength >= nNew) {
            if (nNew > INT_MAX / 2)
                return FALSE;
            nNew *= 2;
        }
        std::unique_ptr<char[]> pNew(new (std::nothrow) char[static_cast<size_t>(nNew)]);
        if (!pNew)
            return FALSE;
        if (m_nUsed > 0)
            std::memcpy(pNew.get(), m_pBuffer.get(), static_cast<size_t>(m_nUsed));
        m_pBuffer = std::move(pNew);
        m_nCapacity = nNew;
    }
    std::memcpy(m_pBuffer.get() + m_nUsed, pData, static_cast<size_t>(nLength));
    m_nUsed += nLength;
    return TRUE;
}

void CWebObject::FreeBuffer() {
    m_pBuffer.reset();
    m_nCapacity = m_nUsed = m_nBodyOffset = 0;
}

void CWebObject::OnData(const char* pData, int nLength) {
    CWeakRef<CWebObject> self(this);
    if (pData && nLength > 0) {
        SetState(STATE_RECEIVING);
        if (m_bHeaderComplete)
            AddReceived(nLength);
        if (!AppendToBuffer(pData, nLength)) {
            // No room for the reply: it ends here, as a failed one.
            Close();
            m_bClosed = TRUE;
            m_bReceiveError = TRUE;
            OnData(nullptr, 0);
            return;
        }
        if (!m_bHeaderComplete) {
            m_reply.Feed(pData, nLength);
            const int nStarts = m_nStartCount;
            ParseResponseHeaders();
            if (!self || m_nStartCount != nStarts)
                return;
            if (m_bHeaderComplete)
                AddReceived(m_nUsed - m_nBodyOffset);
        }
        if (m_pElement)
            m_pElement->OnDataArrived();
        if (!self)
            return;
        if (m_bDownloadFinished)
            if (CWebObjectSite* pSite = GetSite())
                pSite->RemoveDownload(this);
        return;
    }

    // The end of the reply, once per retrieval.
    if (m_bEndSignalled)
        return;
    if (m_nAuthState == 1) {
        m_bEndPending = TRUE;
        return;
    }
    m_bEndSignalled = TRUE;
    if (m_pElement) {
        m_pElement->OnDataComplete();
        if (!self)
            return;
        if (m_pElement)
            m_pElement->OnDataArrived();
        if (!self)
            return;
    }
    SetState(STATE_DISCONNECTED);
    if (m_pTransferDlg || m_bDownloadActive) {
        // EndDownload itself refuses to save a body that was cut short.
        EndDownload(FALSE);
        if (!self)
            return;
    }
    if (m_bDownloadFinished)
        if (CWebObjectSite* pSite = GetSite())
            pSite->RemoveDownload(this);
}

BOOL CWebObject::IsReplyComplete() const {
    if (m_bReceiveError)
        return FALSE;
    return m_nContentLength <= 0 || !m_bHeaderComplete || m_nUsed - m_nBodyOffset >= m_nContentLength;
}

BOOL CWebObject::IsCacheable() const {
    return !m_bPost && !m_bSentCredentials && m_nStatusCode == 200 && m_bHeaderComplete && IsReplyComplete();
}

void CWebObject::OnClose(int nErrorCode) {
    CWeakRef<CWebObject> self(this);
    const int nStarts = m_nStartCount;
    if (nErrorCode == 0 && !m_bClosed) {
        // Whatever the peer sent before it closed is still part of the reply.
        for (int n; (n = Receive(m_receiveArea, RECEIVE_AREA)) > 0;) {
            OnData(m_receiveArea, n);
            if (!self || m_nStartCount != nStarts || m_bClosed)
                return;
        }
    }
    CWebSock::OnClose(nErrorCode);
    if (nErrorCode == 0 && m_nUsed > 0 && !m_bDownloadActive && !m_pElement && !m_bEnded &&
        m_nAuthState != 1) {
        // A header that has not ended by now was none: the whole reply is the body.
        m_reply.Finish();
        ParseResponseHeaders();
        if (!self || m_nStartCount != nStarts)
            return;
    }
    OnData(nullptr, 0);
}

void CWebObject::TakeAsHeaderless() {
    m_bHeaderComplete = TRUE;
    m_nBodyOffset = 0;
    m_strContentType = m_pParent ? "?????" : "text/html";
    DispatchContentType();
}

void CWebObject::ParseResponseHeaders() {
    if (m_nAuthState == 1 || m_bHeaderComplete)
        return;
    TakeReplyFields();
    if (m_reply.IsHeaderComplete())
        OnReplyHeader();
    else if (m_reply.IsHeaderless())
        TakeAsHeaderless();
}

void CWebObject::TakeReplyFields() {
    const std::vector<CHttpReplyParser::CField>& fields = m_reply.GetFields();
    for (; m_nFieldsTaken < fields.size(); ++m_nFieldsTaken) {
        const CHttpReplyParser::CField& field = fields[m_nFieldsTaken];
        if (field.strName.CompareNoCase("CONTENT-LENGTH") == 0) {
            m_nContentLength = std::max(std::atoi(field.strValue), 0);
            // A page counts the length its reply announces once, however often the line comes.
            if (!m_bContentLengthCounted) {
                m_bContentLengthCounted = TRUE;
                AddExpected(m_nContentLength);
            }
        } else if (field.strName.CompareNoCase("CONTENT-TYPE") == 0) {
            m_strContentType = field.strValue;
        } else if (field.strName.CompareNoCase("LOCATION") == 0 || field.strName.CompareNoCase("URI") == 0) {
            m_strLocation = field.strValue;
        }
    }
    m_nStatusCode = m_reply.GetStatusCode();
}

void CWebObject::OnReplyHeader() {
    if (m_nStatusCode == 401 && m_nAuthState == 0) {
        AskForAuthorization();
        return;
    }
    if (!m_strLocation.IsEmpty()) {
        // Resolved against the URL that was asked for, so "/next.html" stays on its host.
        auto pNew = std::make_unique<CUrl>(m_pUrl.get(), m_strLocation);
        if (pNew->IsValid() && m_nRedirects < MAX_REDIRECTS) {
            ++m_nRedirects;
            Restart(std::move(pNew));
            return;
        }
        m_strLocation.Empty();
    }
    m_nBodyOffset = m_reply.GetBodyOffset();
    m_bHeaderComplete = TRUE;
    DispatchContentType();
}

BOOL CWebObject::AskForAuthorization() {
    m_nAuthState = 1;
    CWeakRef<CWebObject> self(this);
    CWebObjectSite* pSite = GetSite();
    CAuthorizationDlg dlg(pSite, GetOrigin(*m_pUrl));
    const INT_PTR nResult = dlg.DoModal();
    if (!self)
        return TRUE;
    if (nResult == IDOK) {
        auto pNew = std::make_unique<CUrl>(m_pUrl->GetText());
        if (pNew->IsValid()) {
            Restart(std::move(pNew));
            return TRUE;
        }
    }
    m_nAuthState = 2;
    const int nStarts = m_nStartCount;
    if (!m_bDownloadActive && !m_pElement) {
        ParseResponseHeaders();
        // A Location in the refused reply may have started the retrieval again: that one is not this reply.
        if (!self || m_nStartCount != nStarts)
            return TRUE;
        if (!m_pElement && !m_bHeaderComplete && (m_bClosed || m_bEndPending))
            TakeAsHeaderless();
    }
    if (!self)
        return TRUE;
    if (m_pElement)
        m_pElement->OnDataArrived();
    if (m_bEndPending && self) {
        m_bEndPending = FALSE;
        OnData(nullptr, 0);
    }
    return FALSE;
}

BOOL CWebObject::Restart(std::unique_ptr<CUrl> pNewUrl) {
    const int nKind = m_nRequestedKind;
    Reset();
    StartRetrieval(std::move(pNewUrl), nKind);
    return TRUE;
}

void CWebObject::Stop() {
    Close();
    m_bClosed = TRUE;
    if (m_pElement)
        m_pElement->Stop();
    SetState(STATE_DISCONNECTED);
}

void CWebObject::Reset() {
    DeleteTransferDlg();
    m_pElement.reset();
    Close();
    SetState(STATE_DISCONNECTED);
    FreeBuffer();
    m_pUrl.reset();
}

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

BOOL CWebObject::IsSizePending() {
    if (m_pElement)
        return m_pElement->IsSizePending();
    return !m_bEnded;
}

void CWebObject::SetState(int nState, int) {
    m_nState = nState;
    SetTransferStatus();
}

void CWebObject::AddExpected(int n) {
    if (m_pParent) {
        m_pParent->AddExpected(n);
        return;
    }
    m_nExpectedBytes += n;
    SetTransferStatus();
}

void CWebObject::AddReceived(int n) {
    if (m_nContentLength == 0)
        return;
    m_nReceivedBytes += n;
    SetTransferStatus();
}

void CWebObject::SetTransferStatus() {
    if (m_pTransferDlg) {
        // Without an announced length there is nothing to divide by.
        int nPercent = 0;
        if (m_nExpectedBytes > 0)
            nPercent = static_cast<int>(static_cast<double>(m_nReceivedBytes) * 100.0 / m_nExpectedBytes);
        ShowDownloadProgress(std::clamp(nPercent, 0, 100));
        return;
    }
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
        nCode = 7;
        nAnimate = 1;
        break;
    case STATE_READING_CACHE:
        strText = "Reading Cache...";
        nCode = 7;
        nAnimate = 1;
        break;
    default:
        nCode = 0;
        m_nState = 0;
        break;
    }

    auto* pApp = dynamic_cast<COleBaseApp*>(AfxGetApp());
    CAniBar* pBar = pApp ? pApp->GetAniBar() : nullptr;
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

void CWebObject::ShowDownloadProgress(int nPercent) {
    m_pTransferDlg->SetPos(nPercent);
}

void CWebObject::DeleteTransferDlg() {
    // Cleared first: destroying the dialog must not find it again through this object.
    std::unique_ptr<CTransferDlg> pDlg = std::move(m_pTransferDlg);
    if (pDlg)
        pDlg->DestroyWindow();
}
