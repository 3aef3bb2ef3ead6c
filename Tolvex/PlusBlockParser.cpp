// CPlusBlockParser: the blocks are found by their header lines; each ends at a line that begins "+".
#include "Tolvex/PlusBlockParser.h"

// Splits a reply byte by byte, gathering the current line in m_strLine and appending to the text
// of the open block. The line, the block and the skip count are members, so a header or block may
// be split between two Feed calls.
void CPlusBlockParser::ClearTexts() {
    m_strInfo.Empty();
    m_strAdmin.Empty();
    m_strViews.Empty();
    m_strAbstract.Empty();
}

void CPlusBlockParser::Feed(const char* pData, int nLength) {
    for (int i = 0; pData && i < nLength; ++i) {
        const char ch = pData[i];
        if (ch == '\n')
            m_strLine.Empty();
        else
            m_strLine += ch;
        // Counted down before the test below, so a skip of 3 drops two bytes, the CR LF after the
        // header, and keeps the third.
        if (m_nSkip > 0)
            --m_nSkip;
        if (m_nBlock == BLOCK_INFO) {
            // m_strLine keeps this "+", so it also serves as the first character of the next
            // header, such as "+ADMIN:".
            if (m_strLine == "+")
                m_nBlock = BLOCK_NONE;
            else if (ch != '\r' && ch != '\n')
                m_strInfo += ch == '\t' ? '#' : ch;
        } else if (m_nBlock != BLOCK_NONE) {
            if (m_strLine == "+") {
                m_nBlock = BLOCK_NONE;
            } else if (m_nSkip == 0) {
                CString& strText = m_nBlock == BLOCK_ADMIN   ? m_strAdmin
                                   : m_nBlock == BLOCK_VIEWS ? m_strViews
                                                             : m_strAbstract;
                strText += ch == '\t' ? '#' : ch;
            }
        }
        if (m_nBlock == BLOCK_NONE) {
            BOOL bMatched = TRUE;
            if (m_strLine.Left(7) == "+INFO: ") {
                m_nBlock = BLOCK_INFO;
            } else if (m_strLine.Left(7) == "+ADMIN:") {
                m_nBlock = BLOCK_ADMIN;
                m_nSkip = 3;
            } else if (m_strLine.Left(7) == "+VIEWS:") {
                m_nBlock = BLOCK_VIEWS;
                m_nSkip = 3;
            } else if (m_strLine.Left(10) == "+ABSTRACT:") {
                m_nBlock = BLOCK_ABSTRACT;
                m_nSkip = 3;
            } else {
                bMatched = FALSE;
            }
            if (bMatched)
                m_strLine = "--";
        }
    }
}
