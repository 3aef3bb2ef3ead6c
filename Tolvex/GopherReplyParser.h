// CGopherReplyParser: the bytes of a gopher, Gopher+ or CSO reply in, in pieces of any size; directory
// items, text lines, Gopher+ views and the end of a phone-book answer out. It knows no socket and no
// window: the engine feeds it each receive and shows what it reports.
#pragma once

#include "platform/classlib/String.h"

// The fields of a directory line: type character and display string, selector, host, port, and the
// Gopher+ mark with anything after a fifth TAB.
enum { GOPHER_FIELDS = 5, GOPHER_FIELD_MAX = 1024 };

// What the parser reports, in the order the reply gives it.
class CGopherReplySink {
public:
    virtual ~CGopherReplySink() = default;
    // One directory line with a non-empty first field.
    virtual void OnDirectoryItem(const CString (&fields)[GOPHER_FIELDS]) = 0;
    // One line of a text document or of a phone-book answer (an empty one between two entries).
    virtual void OnTextLine(const CString& strLine) = 0;
    // One entry of a "+VIEWS:" block, as the server wrote it (leading blank kept).
    virtual void OnView(const CString& strView) = 0;
    // A phone-book reply line with a final code: the answer is complete.
    virtual void OnPhoneEnd() = 0;
};

class CGopherReplyParser {
public:
    // The reply states.
    enum { STATE_NORMAL = -5, STATE_SKIP_LINE = -2, STATE_FIND_VIEWS = -1, STATE_VIEWS = 2 };

    // For a new request: the kind decides how the reply is read; bAttributes reads a Gopher+ attribute
    // reply, bSkipFirstLine passes over the first line (the data header of a Gopher+ reply).
    void Reset(int nKind, BOOL bAttributes, BOOL bSkipFirstLine);
    // One receive's bytes.
    void Feed(const char* pData, int nLength, CGopherReplySink& sink);
    // The reply ended: a line that the server left open is reported as far as it came.
    void Finish(CGopherReplySink& sink);

    int GetState() const { return m_nParseState; }
    int GetViewCount() const { return m_nViewCount; }

private:
    void FeedAttributes(const char* pData, int nLength, CGopherReplySink& sink);
    void FeedDirectory(const char* pData, int nLength, CGopherReplySink& sink);
    void FeedText(const char* pData, int nLength, CGopherReplySink& sink);
    void FeedPhone(const char* pData, int nLength, CGopherReplySink& sink);
    void EndDirectoryLine(CGopherReplySink& sink);
    void EndPhoneLine(CGopherReplySink& sink);
    void ClearFields();

    int m_nKind = 1;
    BOOL m_bAttributes = FALSE;
    int m_nParseState = STATE_NORMAL;
    int m_nSkip = 0;
    int m_nViewCount = 0;
    CString m_fields[GOPHER_FIELDS];
    int m_nField = 0;
    CString m_strLine;
    CString m_strEntry; // entry number of the last phone-book line shown
    CString m_strCode;  // code of the last phone-book line, for a line that has none
    BOOL m_bPhoneEnded = FALSE;
    CString m_strView;
    CString m_strAttrLine;
};

// Whether a phone-book reply code ("200:", "-200:", "501:") ends the answer: no leading '-' and a
// number of 200 or more.
BOOL IsFinalPhoneCode(const CString& strCode);
