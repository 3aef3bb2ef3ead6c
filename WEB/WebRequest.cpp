// CWebObject: the connect and the HTTP/1.0 request it sends, with the request target and the credentials.
#include "WEB/WebObject.h"

#include "WEB/Url.h"

#include <algorithm>
#include <string>

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

} // namespace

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

// A line break anywhere, even at the end, gives FALSE and an empty target, since it would end the
// request line early. A '%' passes unchanged, so text that is already escaped is not escaped
// twice. Null counts as empty text.
BOOL CWebObject::MakeRequestTarget(const char* pszText, CString& strTarget) {
    strTarget.Empty();
    std::string strText = pszText ? pszText : "";
    if (strText.find_first_of("\r\n") != std::string::npos)
        return FALSE;
    // Trailing blanks go before the escaping, or they would be sent as %20: "/a b " becomes
    // "/a%20b".
    while (!strText.empty() && IsBlank(strText.back()))
        strText.pop_back();
    static const char HEX[] = "0123456789ABCDEF";
    // Unsigned, because a signed byte from 0x80 up would be negative and pass for a control
    // character.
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

// Three bytes make 24 bits, written as four digits of six bits; '=' stands for each byte the last
// group lacks. "a:" is 0x613A00, whose digits 24, 19 and 40 give "YTo=".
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

// The origin is not checked here: OnConnect does that before it calls.
CString CWebObject::EncodeCredentials() {
    CString strUser, strPassword, strOrigin;
    if (CWebObjectSite* pSite = GetSite())
        pSite->GetCredentials(strUser, strPassword, strOrigin);
    // The colon stays even with an empty password: servers split the pair at it.
    return EncodeBase64(strUser + ":" + strPassword);
}

// OnTimeout ends here too. The object may be gone on return, so a caller sets its own fields first
// and touches none afterwards.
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
    // A retrieval stopped while it was connecting sends nothing.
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
    // A proxy needs the whole URL to find the server; the server itself gets only the path, "/"
    // when there is none.
    MakeRequestTarget(m_bProxyEnabled ? m_pUrl->GetText() : (pszPath && *pszPath ? pszPath : "/"), strTarget);
    SetState(STATE_REQUEST_SENT);

    CString strHeader = (m_bPost ? "POST " : "GET ") + strTarget + " HTTP/1.0\r\n";
    CString strHost = m_pUrl->GetHost();
    // The default port stays out of the Host line, while 8080 is appended as ":8080".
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
        // IsCacheable reads this, so a reply fetched with credentials stays out of the disk cache.
        m_bSentCredentials = TRUE;
    }
    strHeader += "Accept: */*\r\n";
    strHeader += "Accept: image/jpeg\r\n";
    strHeader += "Accept: image/gif\r\n";
    strHeader += "Accept: image/x-xbitmap\r\n";
    if (m_bPost) {
        CString strLength;
        // Counts the body alone, not the line break sent after it.
        strLength.Format("Content-Length: %d\r\n", m_strPostBody.GetLength());
        strHeader += "Content-Type: application/x-www-form-urlencoded\r\n";
        strHeader += strLength;
    }
    // The empty line ends the header; a field added below it would be read as body.
    strHeader += "\r\n";
    Send(strHeader.GetString(), strHeader.GetLength());
    if (m_bPost) {
        Send(m_strPostBody.GetString(), m_strPostBody.GetLength());
        Send("\r\n", 2);
    }
    SetState(STATE_WAITING);
}
