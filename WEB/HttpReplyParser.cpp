// CHttpReplyParser: the header of an HTTP reply, byte by byte, with the decisions of a scan of it whole.
#include "WEB/HttpReplyParser.h"

namespace {

// Splits the header of an HTTP reply into a status and a list of fields while the bytes arrive.
// Feed passes each byte to Take, which settles what a CR means and then either adds the byte to
// the current line or closes the line. EndLine offers each line to ReadStatusLine until one gives
// a code, and stores the others as fields. All progress lives in members, so a piece may end
// anywhere, even between CR and LF.
bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

CString Trimmed(const CString& s) {
    int nFirst = 0, nLast = s.GetLength();
    while (nFirst < nLast && IsBlank(s[nFirst]))
        ++nFirst;
    while (nLast > nFirst && IsBlank(s[nLast - 1]))
        --nLast;
    return s.Mid(nFirst, nLast - nFirst);
}

} // namespace

void CHttpReplyParser::Reset() {
    *this = CHttpReplyParser();
}

void CHttpReplyParser::Feed(const char* pData, int nLength) {
    for (int n = 0; n < nLength && m_nState == STATE_HEADER; ++n) {
        ++m_nSeen;
        Take(pData[n]);
        // Tested after Take, so a header whose last byte is number MAX_HEADER still counts as
        // complete.
        if (m_nState == STATE_HEADER && m_nSeen >= MAX_HEADER) {
            m_nState = STATE_HEADERLESS;
            m_bOverflow = TRUE;
        }
    }
}

void CHttpReplyParser::Finish() {
    if (m_nState == STATE_HEADER)
        m_nState = STATE_HEADERLESS;
}

void CHttpReplyParser::Take(char ch) {
    if (m_bPendingCR) {
        m_bPendingCR = FALSE;
        if (ch == '\n') {
            EndLine();
            return;
        }
        // A CR that ends nothing is a byte of its line.
        TakeInLine('\r');
    }
    if (ch == '\r')
        m_bPendingCR = TRUE;
    else if (ch == '\n')
        EndLine();
    else
        TakeInLine(ch);
}

void CHttpReplyParser::TakeInLine(char ch) {
    if (m_nScan == SCAN_LINE_START)
        m_nScan = SCAN_NAME;
    if (m_nScan == SCAN_NAME && ch == ':') {
        m_nScan = SCAN_VALUE;
        m_bColon = TRUE;
    } else if (m_nScan == SCAN_NAME) {
        m_strName += ch;
    } else {
        m_strValue += ch;
    }
}

void CHttpReplyParser::EndLine() {
    // Only an earlier line end sets SCAN_LINE_START; a new parser starts in SCAN_NAME, so an empty
    // first line is dropped and does not end the header.
    if (m_nScan == SCAN_LINE_START) {
        m_nState = STATE_COMPLETE;
        return;
    }
    const CString strName = Trimmed(m_strName), strValue = Trimmed(m_strValue);
    const CString strLine = Trimmed(m_bColon ? m_strName + ":" + m_strValue : m_strName);
    const BOOL bStatus = m_nStatusCode == 0 && ReadStatusLine(strName, strLine);
    if (!bStatus && !(strName.IsEmpty() && strValue.IsEmpty()))
        m_fields.push_back({strName, strValue});
    m_strName.Empty();
    m_strValue.Empty();
    m_bColon = FALSE;
    m_nScan = SCAN_LINE_START;
}

BOOL CHttpReplyParser::ReadStatusLine(const CString& strName, const CString& strLine) {
    if (strName.Left(4).CompareNoCase("HTTP") != 0)
        return FALSE;
    // The code is read from the name, the text before any colon; name and line start alike.
    const int nBlank = strName.Find(' ');
    if (nBlank < 0)
        return FALSE;
    // For "HTTP/1.0 200 OK" nBlank is 8 and n becomes 9; the digits give 200 and the reason is
    // what follows index 12. The same n fits strLine, which keeps a reason containing a colon
    // whole.
    int n = nBlank;
    while (n < strName.GetLength() && strName[n] == ' ')
        ++n;
    if (n + 3 > strName.GetLength())
        return FALSE;
    int nCode = 0;
    for (int i = 0; i < 3; ++i) {
        const char ch = strName[n + i];
        if (ch < '0' || ch > '9')
            return FALSE;
        nCode = nCode * 10 + (ch - '0');
    }
    if (nCode == 0)
        return FALSE;
    m_nStatusCode = nCode;
    m_strVersion = strName.Left(nBlank);
    m_strReason = Trimmed(strLine.Mid(n + 3));
    return TRUE;
}
