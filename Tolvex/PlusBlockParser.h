// CPlusBlockParser: a Gopher+ attribute reply split into the four texts of the item's Gopher+ page:
// its information line, the administration block, the alternative views and the abstract.
#pragma once

#include "platform/classlib/String.h"

class CPlusBlockParser {
public:
    enum { BLOCK_NONE = -1, BLOCK_INFO = 0, BLOCK_ADMIN = 1, BLOCK_VIEWS = 2, BLOCK_ABSTRACT = 3 };

    // Bytes of the reply in pieces of any size.
    void Feed(const char* pData, int nLength);
    // Empties the texts; the block state carries on, as the socket's does between requests.
    void ClearTexts();

    CString m_strInfo;  // without line ends, TABs as "#"
    CString m_strAdmin; // the server's line ends kept, TABs as "#"
    CString m_strViews;
    CString m_strAbstract;

private:
    CString m_strLine;
    int m_nBlock = BLOCK_NONE;
    int m_nSkip = 0;
};
