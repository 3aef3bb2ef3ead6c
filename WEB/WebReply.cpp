// CWebObject: the reply as it arrives: the buffer, the header read by CHttpReplyParser and what it leads to
// (authorization, a redirect, the body's dispatch), and the end of the reply.
#include "WEB/WebObject.h"

#include "WEB/AuthorizationDlg.h"
#include "WEB/PageElement.h"
#include "WEB/TransferDlg.h"
#include "WEB/Url.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

const int BUFFER_STEP = 16384;

// A Content-Length value: decimal digits after optional blanks, read as far as they go ("12:30" is 12),
// in 64 bits; a value past them is the largest. FALSE without a digit or with a sign.
bool ReadContentLength(const CString& strValue, LONGLONG& nLength) {
    const char* p = strValue.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    nLength = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int nDigit = *p - '0';
        if (nLength > (LLONG_MAX - nDigit) / 10) {
            nLength = LLONG_MAX;
            while (*p >= '0' && *p <= '9')
                ++p;
            break;
        }
        nLength = nLength * 10 + nDigit;
    }
    return true;
}

// Both URLs name one scheme: a redirect stays within the protocol it came by.
bool IsSameScheme(const CUrl& from, const CUrl& to) {
    const char* pszFrom = from.GetScheme();
    const char* pszTo = to.GetScheme();
    return pszFrom && pszTo && CString(pszFrom).CompareNoCase(pszTo) == 0;
}

std::unique_ptr<char[], CVirtualFreeDeleter> NewBuffer(int nSize) {
    return std::unique_ptr<char[], CVirtualFreeDeleter>(
        static_cast<char*>(VirtualAlloc(nullptr, static_cast<SIZE_T>(nSize), MEM_COMMIT, PAGE_READWRITE)));
}

} // namespace

BOOL CWebObject::AppendToBuffer(const char* pData, int nLength) {
    if (m_nUsed + nLength >= m_nCapacity || !m_pBuffer) {
        // Doubling keeps the copying linear in the size of the reply.
        int nNew = m_pBuffer ? m_nCapacity : BUFFER_STEP;
        while (m_nUsed + nLength >= nNew) {
            if (nNew > INT_MAX / 2)
                return FALSE;
            nNew *= 2;
        }
        auto pNew = NewBuffer(nNew);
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

void CWebObject::ReserveForBody() {
    // An announced length is room enough at once: growing by doubling would hold up to twice the body,
    // and three times while it copies. A length past what may be shown, or that cannot be had, leaves the
    // doubling to it.
    if (!HasBodyLength() || m_pDownloadFile || m_nContentLength <= 0 || m_nContentLength > m_nPageLimit ||
        m_nContentLength > INT_MAX - 1 - m_nBodyOffset)
        return;
    const int nNeeded = m_nBodyOffset + static_cast<int>(m_nContentLength) + 1;
    if (nNeeded <= m_nCapacity || m_nUsed >= nNeeded)
        return;
    auto pNew = NewBuffer(nNeeded);
    if (!pNew)
        return;
    if (m_nUsed > 0)
        std::memcpy(pNew.get(), m_pBuffer.get(), static_cast<size_t>(m_nUsed));
    m_pBuffer = std::move(pNew);
    m_nCapacity = nNeeded;
}

void CWebObject::FreeBuffer() {
    m_pBuffer.reset();
    m_nCapacity = m_nUsed = m_nBodyOffset = 0;
}

void CWebObject::OnData(const char* pData, int nLength) {
    CWeakRef<CWebObject> self(this);
    if (pData && nLength > 0) {
        if (m_nTimeoutTimer)
            ArmTimeout();
        SetState(STATE_RECEIVING);
        if (m_bHeaderComplete) {
            TakeBody(pData, nLength);
            return;
        }
        if (!AppendToBuffer(pData, nLength)) {
            // No room for the reply: it ends here, as a failed one.
            Close();
            m_bClosed = TRUE;
            m_bReceiveError = TRUE;
            OnData(nullptr, 0);
            return;
        }
        m_reply.Feed(pData, nLength);
        const int nStarts = m_nStartCount;
        ParseResponseHeaders();
        if (!self || m_nStartCount != nStarts)
            return;
        if (m_bHeaderComplete) {
            AddReceived(GetBodyReceived());
            ReserveForBody();
        }
        if (m_pElement)
            m_pElement->OnDataArrived();
        if (!self)
            return;
        if (m_bDownloadFinished) {
            if (CWebObjectSite* pSite = GetSite())
                pSite->RemoveDownload(this);
            return;
        }
        // The header may have come with the whole body, or with more than it announced.
        if (m_bHeaderComplete && !m_bClosed) {
            if (m_pElement && GetBodyReceived() > m_nPageLimit)
                EndTooLarge();
            else if (HasBodyLength() && GetBodyReceived() >= m_nContentLength)
                EndReply();
        }
        return;
    }

    // The end of the reply, once per retrieval.
    if (m_bEndSignalled)
        return;
    if (m_nAuthState == AUTH_DIALOG_OPEN) {
        m_bEndPending = TRUE;
        return;
    }
    m_bEndSignalled = TRUE;
    DisarmTimeout();
    if (m_pElement) {
        StoreInCache();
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

void CWebObject::TakeBody(const char* pData, int nLength) {
    CWeakRef<CWebObject> self(this);
    // Bytes past the announced length are not the body: the reply ends with the last one it announced.
    LONGLONG nTake = nLength;
    BOOL bLast = FALSE;
    if (HasBodyLength()) {
        const LONGLONG nLeft = std::max<LONGLONG>(m_nContentLength - GetBodyReceived(), 0);
        if (nLeft <= nTake) {
            nTake = nLeft;
            bLast = TRUE;
        }
    }
    BOOL bTooLarge = FALSE;
    if (m_pDownloadFile || m_bDownloadWriteFailed) {
        // A download goes to its file as it comes, whatever its size; one that cannot be written ends.
        if (nTake > 0 && !WriteDownloadData(pData, static_cast<int>(nTake)))
            bLast = TRUE;
    } else if (nTake > 0) {
        // What is shown is held in memory, up to the bound.
        if (GetBodyReceived() + nTake > m_nPageLimit) {
            nTake = std::max<LONGLONG>(m_nPageLimit - GetBodyReceived(), 0);
            bTooLarge = TRUE;
        }
        if (nTake > 0 && !AppendToBuffer(pData, static_cast<int>(nTake))) {
            Close();
            m_bClosed = TRUE;
            m_bReceiveError = TRUE;
            OnData(nullptr, 0);
            return;
        }
    }
    AddReceived(nTake);
    if (m_pElement)
        m_pElement->OnDataArrived();
    if (!self)
        return;
    if (m_bDownloadFinished) {
        if (CWebObjectSite* pSite = GetSite())
            pSite->RemoveDownload(this);
        return;
    }
    if (m_bClosed)
        return;
    if (bTooLarge)
        EndTooLarge();
    else if (bLast)
        EndReply();
}

void CWebObject::EndReply() {
    Close();
    m_bClosed = TRUE;
    OnData(nullptr, 0);
}

void CWebObject::EndTooLarge() {
    CWeakRef<CWebObject> self(this);
    m_bTooLarge = TRUE;
    const LONGLONG nLimit = m_nPageLimit;
    // The element keeps what fits; it is complete as far as it goes.
    if (m_nUsed - m_nBodyOffset > nLimit)
        m_nUsed = m_nBodyOffset + static_cast<int>(nLimit);
    EndReply();
    if (!self)
        return;
    const int nMegabytes = static_cast<int>(nLimit / (1024 * 1024));
    CString strText;
    if (m_pParent) {
        // An embedded item says so in the status bar: a page of many would otherwise be a row of boxes.
        strText.Format(ITEM_TOO_LARGE_TEXT, nMegabytes);
        if (CWebObjectSite* pSite = GetSite())
            pSite->ShowTransferStatus(STATE_DISCONNECTED, strText);
        return;
    }
    strText.Format(PAGE_TOO_LARGE_TEXT, nMegabytes);
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CWebObject::HasBodyLength() const {
    return m_bHeaderComplete && !m_bHeaderless && (m_bContentLengthSeen || m_nContentLength > 0);
}

LONGLONG CWebObject::GetBodyReceived() const {
    if (m_pDownloadFile || m_bDownloadWriteFailed || m_nDownloadWritten > 0)
        return m_nDownloadWritten;
    return std::max(m_nUsed - m_nBodyOffset, 0);
}

BOOL CWebObject::IsSuccessStatus() const {
    return m_nStatusCode == 0 || (m_nStatusCode >= 200 && m_nStatusCode <= 299);
}

BOOL CWebObject::IsReplyComplete() const {
    if (m_bReceiveError || m_bTooLarge)
        return FALSE;
    return !HasBodyLength() || GetBodyReceived() >= m_nContentLength;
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
        m_nAuthState != AUTH_DIALOG_OPEN) {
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
    m_bHeaderless = TRUE;
    m_nBodyOffset = 0;
    m_strContentType = m_pParent ? "?????" : "text/html";
    DispatchContentType();
}

void CWebObject::ParseResponseHeaders() {
    if (m_nAuthState == AUTH_DIALOG_OPEN || m_bHeaderComplete)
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
            LONGLONG nLength = 0;
            if (!ReadContentLength(field.strValue, nLength)) {
                m_nContentLength = 0;
                m_bContentLengthSeen = FALSE;
                continue;
            }
            m_nContentLength = nLength;
            m_bContentLengthSeen = TRUE;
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
    if (m_nStatusCode == 401 && m_nAuthState == AUTH_NOT_ASKED) {
        AskForAuthorization();
        return;
    }
    if (!m_strLocation.IsEmpty()) {
        // Resolved against the URL that was asked for, so "/next.html" stays on its host.
        auto pNew = std::make_unique<CUrl>(m_pUrl.get(), m_strLocation);
        if (pNew->IsValid() && !IsSameScheme(*m_pUrl, *pNew)) {
            RefuseRedirect(*pNew);
            return;
        }
        if (pNew->IsValid() && m_nRedirects < MAX_REDIRECTS) {
            ++m_nRedirects;
            Restart(std::move(pNew));
            return;
        }
        m_strLocation.Empty();
    }
    m_nBodyOffset = m_reply.GetBodyOffset();
    m_bHeaderComplete = TRUE;
    // What came past the announced length with the header is not the body.
    if (HasBodyLength() && GetBodyReceived() > m_nContentLength)
        m_nUsed = m_nBodyOffset + static_cast<int>(m_nContentLength);
    DispatchContentType();
}

void CWebObject::RefuseRedirect(const CUrl& url) {
    // A server may not send the browser to a local file or another protocol: the reply ends here and
    // nothing of it is shown.
    CWeakRef<CWebObject> self(this);
    Close();
    m_bClosed = TRUE;
    m_bEnded = TRUE;
    m_strLocation.Empty();
    FreeBuffer();
    SetState(STATE_DISCONNECTED);
    CString strText;
    strText.Format(REDIRECT_REFUSED_TEXT, url.GetScheme() ? url.GetScheme() : "");
    if (CWebObjectSite* pSite = GetSite())
        pSite->ShowTransferStatus(STATE_DISCONNECTED, strText);
    if (m_pParent) {
        m_bHeaderComplete = TRUE;
        m_strContentType = "?????";
        DispatchContentType();
    } else if (CWebObjectSite* pSite = GetSite()) {
        pSite->CancelPending(); // may delete this object
    }
}

BOOL CWebObject::AskForAuthorization() {
    m_nAuthState = AUTH_DIALOG_OPEN;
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
    m_nAuthState = AUTH_ASKED;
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
    if (m_bEndPending) {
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
