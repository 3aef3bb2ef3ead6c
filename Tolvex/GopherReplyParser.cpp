// CGopherReplyParser: the four ways of reading a reply, byte by byte, so that a split anywhere between
// two receives gives the same result.
#include "Tolvex/GopherReplyParser.h"

#include "Tolvex/GopherUrl.h"

#include <cstdlib>

// Turns a server's reply, received in pieces of any size, into items, text lines, views and a
// phone end mark that it hands to a sink. Reset picks the way of reading and clears what the last
// reply left; Feed then passes each piece to the reader for that kind; Finish hands over a last
// item or line that came without a line end. Unfinished lines, the current field and the parse
// state live in members between calls, so one parser serves one reply at a time.
void CGopherReplyParser::Reset(int nKind, BOOL bAttributes, BOOL bSkipFirstLine) {
    m_nKind = nKind;
    m_bAttributes = bAttributes;
    m_nParseState = bSkipFirstLine || bAttributes ? STATE_SKIP_LINE : STATE_NORMAL;
    m_nSkip = 0;
    m_nViewCount = 0;
    ClearFields();
    m_strLine.Empty();
    m_strEntry.Empty();
    m_strCode.Empty();
    m_bPhoneEnded = FALSE;
    m_strView.Empty();
    m_strAttrLine.Empty();
}

void CGopherReplyParser::ClearFields() {
    for (CString& strField : m_fields)
        strField.Empty();
    m_nField = 0;
}

void CGopherReplyParser::Feed(const char* pData, int nLength, CGopherReplySink& sink) {
    if (!pData || nLength <= 0)
        return;
    if (m_bAttributes)
        FeedAttributes(pData, nLength, sink);
    else if (m_nKind == GOPHER_KIND_DIRECTORY || m_nKind == GOPHER_KIND_SEARCH)
        FeedDirectory(pData, nLength, sink);
    else if (m_nKind == GOPHER_KIND_TEXT)
        FeedText(pData, nLength, sink);
    else if (m_nKind == GOPHER_KIND_PHONE)
        FeedPhone(pData, nLength, sink);
    // Other kinds read nothing: their bytes are dropped.
}

void CGopherReplyParser::Finish(CGopherReplySink& sink) {
    if (m_bAttributes)
        return;
    if (m_nKind == GOPHER_KIND_DIRECTORY || m_nKind == GOPHER_KIND_SEARCH) {
        // Flushes a last item without a line end; a lone "." is the listing's end mark, not an
        // item.
        if (m_nParseState != STATE_SKIP_LINE && !m_fields[0].IsEmpty() && m_fields[0] != ".")
            EndDirectoryLine(sink);
    } else if (m_nKind == GOPHER_KIND_TEXT) {
        if (!m_strLine.IsEmpty()) {
            sink.OnTextLine(m_strLine);
            m_strLine.Empty();
        }
    } else if (m_nKind == GOPHER_KIND_PHONE) {
        if (!m_strLine.IsEmpty())
            EndPhoneLine(sink);
    }
}

// m_strAttrLine gathers the current line to spot block headers, and m_strView the text of the view
// being read. A "+" at the start of a line ends the views block, and the search for "+VIEWS:" goes
// on with that same character.
void CGopherReplyParser::FeedAttributes(const char* pData, int nLength, CGopherReplySink& sink) {
    for (int i = 0; i < nLength; ++i) {
        const char ch = pData[i];
        if (ch == '\n')
            m_strAttrLine.Empty();
        else
            m_strAttrLine += ch;
        if (m_nSkip > 0)
            --m_nSkip;
        if (m_nParseState == STATE_VIEWS) {
            if (m_strAttrLine == "+") {
                m_nParseState = STATE_FIND_VIEWS;
            } else if (m_nSkip == 0 && ch != '\r') {
                if (ch == '\n') {
                    if (m_strView != ".") {
                        sink.OnView(m_strView);
                        ++m_nViewCount;
                    }
                    m_strView.Empty();
                } else {
                    m_strView += ch;
                }
            }
        }
        if (m_nParseState == STATE_FIND_VIEWS) {
            if (m_strAttrLine.Left(7) == "+VIEWS:") {
                // The match falls on the colon. Of the next three characters, CR and LF bring the
                // count to 1 and the blank after them to 0, and since the count drops before the
                // test, that blank is the first character kept.
                m_nSkip = 3;
                m_nParseState = STATE_VIEWS;
                m_strAttrLine = "--";
            }
        } else if (m_nParseState == STATE_SKIP_LINE && ch == '\n') {
            m_nParseState = STATE_FIND_VIEWS;
        }
    }
}

void CGopherReplyParser::FeedDirectory(const char* pData, int nLength, CGopherReplySink& sink) {
    for (int i = 0; i < nLength; ++i) {
        const char ch = pData[i];
        if (m_nParseState == STATE_SKIP_LINE) {
            // Here the new state means just that the first line is over; the search for views
            // belongs to attribute replies.
            if (ch == '\n')
                m_nParseState = STATE_FIND_VIEWS;
            continue;
        }
        if (ch == '\t') {
            // Tabs past the last field are dropped, so any further text joins that field.
            if (m_nField < GOPHER_FIELDS - 1)
                ++m_nField;
        } else if (ch == '\r' || ch == '\n') {
            // LF alone ends a line as CR does: most servers of today send LF only, and the empty line
            // between a CR and its LF makes no item.
            if (m_fields[0] != ".")
                EndDirectoryLine(sink);
        } else if (m_fields[m_nField].GetLength() < GOPHER_FIELD_MAX) {
            m_fields[m_nField] += ch;
        }
    }
}

void CGopherReplyParser::EndDirectoryLine(CGopherReplySink& sink) {
    if (!m_fields[0].IsEmpty())
        sink.OnDirectoryItem(m_fields);
    ClearFields();
}

void CGopherReplyParser::FeedText(const char* pData, int nLength, CGopherReplySink& sink) {
    for (int i = 0; i < nLength; ++i) {
        const char ch = pData[i];
        if (ch == '\n') {
            sink.OnTextLine(m_strLine);
            m_strLine.Empty();
        } else if (ch != '\r') {
            m_strLine += ch;
        }
    }
}

void CGopherReplyParser::FeedPhone(const char* pData, int nLength, CGopherReplySink& sink) {
    for (int i = 0; i < nLength; ++i) {
        const char ch = pData[i];
        if (ch == '\n')
            EndPhoneLine(sink);
        else if (ch != '\r')
            m_strLine += ch;
    }
}

// The line "-200:1:name" has code "-200:" and entry "1:"; if the entry is new, an empty line
// precedes "name". A later "200:Ok" has a final code, so the sink gets OnPhoneEnd, once per reply,
// and after it the text "Ok".
void CGopherReplyParser::EndPhoneLine(CGopherReplySink& sink) {
    CString strRest = m_strLine;
    m_strLine.Empty();
    // A line without a code of its own keeps the one before it, whichever receive brought that.
    const int nColon = strRest.Find(':');
    if (nColon >= 0) {
        m_strCode = strRest.Left(nColon + 1);
        strRest = strRest.Mid(nColon + 1);
    }
    if (m_strCode == "-200:") {
        const int nEntryColon = strRest.Find(':');
        if (nEntryColon >= 0) {
            const CString strEntry = strRest.Left(nEntryColon + 1);
            strRest = strRest.Mid(nEntryColon + 1);
            // The line's own code stays the one carried on: an entry number of 200 or more is no end.
            if (strEntry != m_strEntry) {
                sink.OnTextLine(CString());
                m_strEntry = strEntry;
            }
        }
    } else if (!m_bPhoneEnded && IsFinalPhoneCode(m_strCode)) {
        m_bPhoneEnded = TRUE;
        sink.OnPhoneEnd();
    }
    sink.OnTextLine(strRest);
}

// Only codes that start with a digit count, so "-200:" is not final. atoi stops at the colon,
// making "200:" 200 and final, "102:" 102 and not.
BOOL IsFinalPhoneCode(const CString& strCode) {
    const std::string& s = strCode.str();
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return FALSE;
    return std::atoi(s.c_str()) >= 200;
}
