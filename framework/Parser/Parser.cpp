// CParser: the character loop, the state stack of one level and the parameter collector.
#include "framework/Parser/Parser.h"

#include <cstring>

BOOL CParser::Parse(const char* pszText) {
    if (!pszText)
        pszText = "";
    size_t nLength = strlen(pszText);
    m_nParamSize = nLength + 1;
    m_pParamBuffer = std::make_unique<char[]>(m_nParamSize);
    memcpy(m_pParamBuffer.get(), pszText, m_nParamSize);
    m_nParamEnd = 0;

    OnBegin();
    m_nState = 0;
    m_bStop = FALSE;
    m_bResult = TRUE;
    for (size_t i = 0; !m_bStop && i <= nLength; ++i) {
        m_chCurrent = pszText[i];
        OnChar(m_chCurrent);
    }
    OnEnd();
    m_pParamBuffer.reset();
    m_nParamSize = 0;
    m_nParamEnd = 0;
    return m_bResult;
}

BOOL CParser::InRange(int c, int nLow, int nHigh) {
    signed char ch = static_cast<signed char>(c);
    return ch >= static_cast<signed char>(nLow) && ch <= static_cast<signed char>(nHigh);
}

void CParser::Stop() {
    m_bStop = TRUE;
    m_nState = -1;
    EmitParameter();
}

void CParser::Fail() {
    m_bResult = FALSE;
    m_bStop = TRUE;
    m_nState = -1;
}

void CParser::PushState(int nNewState, int nReturnState) {
    m_nSavedState = nReturnState == -1 ? m_nState : nReturnState;
    m_nState = nNewState;
}

void CParser::Collect(int c) {
    // The last byte is kept for the terminator, so a parser that collects more than it reads
    // loses the excess instead of writing past the buffer.
    if (!m_pParamBuffer || m_nParamEnd + 1 >= m_nParamSize)
        return;
    m_pParamBuffer[m_nParamEnd++] = c == -1 ? m_chCurrent : static_cast<char>(c);
}

void CParser::EmitParameter() {
    if (!m_pParamBuffer) {
        OnParameter("");
        return;
    }
    m_pParamBuffer[m_nParamEnd] = '\0';
    OnParameter(m_pParamBuffer.get());
    m_nParamEnd = 0;
}
