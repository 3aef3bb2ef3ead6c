// CHttpReplyParser: reads the header of an HTTP reply from its bytes as they arrive, in pieces of any size.
#pragma once

#include "platform/classlib/String.h"

#include <vector>

// Bytes go in; out come the status line, the header lines in order, and where the body starts. Lines end
// in CR LF or in LF alone; a CR before anything else is a byte of its line. A line's name is what comes
// before its first colon, its value the rest; both lose their leading and trailing white space. A line
// that begins with a blank is a line of its own, not part of the one before. The header ends at a line
// end that follows a line end. A reply whose header has not ended within MAX_HEADER bytes, or that ends
// before its header does, has no header: all of it is the body.
class CHttpReplyParser {
public:
    enum { MAX_HEADER = 65536 };

    struct CField {
        CString strName;
        CString strValue;
    };

    CHttpReplyParser() = default;

    // Forgets everything read, for a new reply.
    void Reset();
    // Reads the next bytes of the reply; what comes once the header is done is body and is not looked at.
    void Feed(const char* pData, int nLength);
    // The reply has ended: a header that has not ended by now was none.
    void Finish();

    // The header has ended (IsHeaderComplete) or was found to be none (IsHeaderless).
    BOOL IsDone() const { return m_nState == STATE_COMPLETE || m_nState == STATE_HEADERLESS; }
    BOOL IsHeaderComplete() const { return m_nState == STATE_COMPLETE; }
    BOOL IsHeaderless() const { return m_nState == STATE_HEADERLESS; }
    // Headerless because the header grew past MAX_HEADER.
    BOOL IsOverflow() const { return m_bOverflow; }
    // Where the body starts: after the header's empty line; 0 without a header or before its end.
    int GetBodyOffset() const { return IsHeaderComplete() ? m_nSeen : 0; }

    // The status comes from the first line whose name begins with "HTTP" (in any case) and holds, after
    // its first blank and any blanks that follow, three digits that are not all 0: "HTTP/1.0 200 OK".
    // 0 and empty texts while no such line has been read. That line is not among the fields.
    int GetStatusCode() const { return m_nStatusCode; }
    const CString& GetVersion() const { return m_strVersion; }
    const CString& GetReason() const { return m_strReason; }
    // The other lines so far, in the order they came; a line without name and value is left out.
    const std::vector<CField>& GetFields() const { return m_fields; }

private:
    enum ScanState {
        SCAN_NAME,       // in a line, before its first colon
        SCAN_VALUE,      // in a line, after its first colon
        SCAN_LINE_START, // a line has just ended: another line end here ends the header
    };
    enum ParseState { STATE_HEADER, STATE_COMPLETE, STATE_HEADERLESS };

    // One byte of the header; a CR waits for the next byte to tell whether it ends a line.
    void Take(char ch);
    void TakeInLine(char ch);
    void EndLine();
    // The status of a line that may be the status line: TRUE when it gave one.
    BOOL ReadStatusLine(const CString& strName, const CString& strLine);

    ParseState m_nState = STATE_HEADER;
    ScanState m_nScan = SCAN_NAME;
    BOOL m_bPendingCR = FALSE; // the last byte was a CR whose meaning the next byte decides
    BOOL m_bOverflow = FALSE;
    int m_nSeen = 0; // bytes of the reply read as header so far
    CString m_strName;
    CString m_strValue;
    BOOL m_bColon = FALSE; // the line being read has a colon
    int m_nStatusCode = 0;
    CString m_strVersion;
    CString m_strReason;
    std::vector<CField> m_fields;
};
