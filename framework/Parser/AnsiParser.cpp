// CAnsiParser: the escape-sequence state machine, the cursor and the colour runs of one line.
#include "framework/Parser/AnsiParser.h"

#include <algorithm>
#include <cstring>

namespace {

// States of the sequence machine.
enum {
    STATE_GROUND = 0,
    STATE_ESCAPE = 1,
    STATE_ESCAPE_INTERMEDIATE = 2,
    STATE_PARAMETERS = 3,
    STATE_INTERMEDIATES = 4,
    STATE_STRING = 5,
    STATE_CONTROL_SEQUENCE = 7
};

const char BS = 0x08;
const char HT = 0x09;
const char CAN = 0x18;
const char SUB = 0x1A;
const char ESC = 0x1B;

bool Between(unsigned char c, unsigned char nLow, unsigned char nHigh) {
    return c >= nLow && c <= nHigh;
}

} // namespace

void CAnsiParser::ResetAttributes() {
    m_nForeground = 7;
    m_nBackground = 0;
    m_nBright = 0;
}

void CAnsiParser::SetOutput(char* pszOutput, int nSize, CTextLine* pRuns) {
    m_pszOutput = pszOutput;
    // -1: not even room for the terminator, so nothing at all is written.
    m_nCapacity = (pszOutput && nSize >= 1) ? nSize - 1 : -1;
    m_pRuns = pRuns;
}

void CAnsiParser::OnBegin() {
    m_nColumn = 0;
    m_nLength = 0;
    if (m_nCapacity > 0)
        memset(m_pszOutput, ' ', static_cast<size_t>(m_nCapacity));
    // One entry per byte of the output, so that the column after the text has colours too.
    size_t nEntries = static_cast<size_t>(std::max(m_nCapacity + 1, 1));
    m_foreground.assign(nEntries, 7);
    m_background.assign(nEntries, 0);
}

void CAnsiParser::OnEnd() {
    if (m_nCapacity >= 0)
        m_pszOutput[m_nLength] = '\0';
    if (m_pRuns) {
        m_pRuns->Clear();
        int nForeground = 255;
        int nBackground = 255;
        for (int nColumn = 0; nColumn <= m_nLength; ++nColumn) {
            BYTE nFg = m_foreground[static_cast<size_t>(nColumn)];
            BYTE nBg = m_background[static_cast<size_t>(nColumn)];
            if (nFg != nForeground || nBg != nBackground) {
                m_pRuns->AddRun(nColumn, nFg, nBg);
                nForeground = nFg;
                nBackground = nBg;
            }
        }
    }
    std::vector<BYTE>().swap(m_foreground);
    std::vector<BYTE>().swap(m_background);
}

void CAnsiParser::PutChar(char c) {
    if (m_nCapacity < 1)
        return;
    m_nLength = std::max(m_nLength, m_nColumn + 1);
    m_pszOutput[m_nColumn] = c;
    m_foreground[static_cast<size_t>(m_nColumn)] = static_cast<BYTE>(m_nForeground + (m_nBright ? 8 : 0));
    m_background[static_cast<size_t>(m_nColumn)] = m_nBackground;
    // An over-long line keeps overwriting its last usable column.
    if (++m_nColumn >= m_nCapacity)
        m_nColumn = m_nCapacity - 1;
}

void CAnsiParser::OnChar(char c) {
    if (c == '\0') {
        Stop();
        return;
    }
    if (GetState() == STATE_GROUND) {
        m_bControlSequence = FALSE;
        m_nSequenceLength = 0;
        m_bSequenceOverflow = FALSE;
    }
    // A sequence longer than the buffer goes on being swallowed but is never interpreted.
    if (m_nSequenceLength < SEQUENCE_BUFFER_SIZE)
        m_sequence[m_nSequenceLength++] = c;
    else
        m_bSequenceOverflow = TRUE;

    if (m_bKeepHighBytes && static_cast<unsigned char>(c) >= 0x80 && GetState() == STATE_GROUND)
        PutChar(c);
    else if (static_cast<signed char>(c) < 0x20)
        HandleControl(c);
    else
        HandlePrintable(c);

    if (GetState() < 0)
        SetState(STATE_GROUND);
    if (GetState() == STATE_STRING && m_bControlSequence) {
        InterpretSequence();
        SetState(STATE_GROUND);
    }
}

void CAnsiParser::HandleControl(char c) {
    switch (c) {
    case BS:
        if (m_nColumn > 0)
            --m_nColumn;
        break;
    case HT:
        m_nColumn = std::max(0, std::min(m_nColumn - m_nColumn % 8 + 8, m_nCapacity - 1));
        break;
    case CAN:
        SetState(STATE_GROUND);
        break;
    case SUB:
        PutChar('?');
        SetState(STATE_GROUND);
        break;
    case ESC:
        SetState(STATE_ESCAPE);
        break;
    default:
        break; // CR, LF, BEL, the other controls and every byte from 0x80 leave no trace
    }
}

void CAnsiParser::HandlePrintable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    int nState = GetState();
    if (nState == STATE_CONTROL_SEQUENCE) {
        m_bControlSequence = TRUE;
        nState = STATE_PARAMETERS;
        SetState(nState);
    }
    switch (nState) {
    case STATE_GROUND:
        PutChar(c);
        break;
    case STATE_ESCAPE:
        if (c == 'P')
            SetState(STATE_PARAMETERS);
        else if (c == '[')
            SetState(STATE_CONTROL_SEQUENCE);
        else if (c == ']' || c == '^' || c == '_')
            SetState(STATE_STRING);
        else if (Between(u, 0x20, 0x2F))
            SetState(STATE_ESCAPE_INTERMEDIATE);
        else if (u != 0x7F)
            SetState(STATE_GROUND);
        break;
    case STATE_ESCAPE_INTERMEDIATE:
        if (Between(u, 0x30, 0x7E))
            SetState(STATE_GROUND);
        break;
    case STATE_PARAMETERS:
        if (Between(u, 0x20, 0x2F))
            SetState(STATE_INTERMEDIATES);
        else if (Between(u, 0x40, 0x7E))
            SetState(STATE_STRING);
        break;
    case STATE_INTERMEDIATES:
        if (Between(u, 0x40, 0x7E))
            SetState(STATE_STRING);
        break;
    case STATE_STRING:
        break;
    default:
        SetState(STATE_GROUND);
        break;
    }
}

template <typename Fn> void CAnsiParser::ForEachParameter(Fn fn) {
    int i = 2;
    for (;;) {
        int nValue = 0;
        while (i < m_nSequenceLength && m_sequence[i] >= '0' && m_sequence[i] <= '9') {
            // Any value this large means nothing, so stop growing instead of overflowing.
            if (nValue < 100000)
                nValue = nValue * 10 + (m_sequence[i] - '0');
            ++i;
        }
        fn(nValue);
        if (i >= m_nSequenceLength || m_sequence[i] != ';')
            break;
        ++i;
    }
}

void CAnsiParser::PaintColumns(int nFirst, int nLast) {
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nCapacity - 1);
    BYTE nFg = static_cast<BYTE>(m_nForeground + (m_nBright ? 8 : 0));
    for (int nColumn = nFirst; nColumn <= nLast; ++nColumn) {
        m_foreground[static_cast<size_t>(nColumn)] = nFg;
        m_background[static_cast<size_t>(nColumn)] = m_nBackground;
    }
}

void CAnsiParser::InterpretSequence() {
    if (m_bSequenceOverflow || m_nSequenceLength < 3 || m_sequence[0] != ESC || m_sequence[1] != '[')
        return;
    char chFinal = m_sequence[m_nSequenceLength - 1];
    if (chFinal == 'm') {
        ForEachParameter([this](int nValue) {
            if (nValue == 0)
                ResetAttributes();
            else if (nValue == 1)
                m_nBright = 1;
            else if (nValue >= 30 && nValue <= 37)
                m_nForeground = static_cast<BYTE>(nValue - 30);
            else if (nValue >= 40 && nValue <= 47)
                m_nBackground = static_cast<BYTE>(nValue - 40);
        });
    } else if (chFinal == 'K') {
        ForEachParameter([this](int nValue) {
            if (nValue == 0)
                PaintColumns(m_nColumn, m_nCapacity - 1);
            else if (nValue == 1)
                PaintColumns(0, m_nColumn - 1);
            else if (nValue == 2)
                PaintColumns(0, m_nCapacity - 1);
        });
    }
}
