// CTextLine: adding runs and the packed form.
#include "framework/Parser/TextLine.h"

#include <algorithm>

CTextLine::CTextLine(const WORD* pPacked) : m_words(1, 0) {
    if (!pPacked)
        return;
    WORD nWords = std::max<WORD>(pPacked[0], 1);
    m_words.assign(pPacked, pPacked + nWords);
    m_words[0] = 0;
}

void CTextLine::AddRun(int nStart, BYTE nForeground, BYTE nBackground) {
    if (nStart < 0 || nStart > 0xFFFF)
        return;
    m_words.push_back(static_cast<WORD>(nStart));
    m_words.push_back(static_cast<WORD>(nForeground | (nBackground << 8)));
}

std::unique_ptr<WORD[]> CTextLine::Pack() const {
    // A line of more runs than a word can count keeps the runs that fit (the count stays odd).
    size_t nWords = std::min<size_t>(m_words.size(), 0xFFFF);
    auto pPacked = std::make_unique<WORD[]>(nWords);
    std::copy(m_words.begin(), m_words.begin() + static_cast<std::ptrdiff_t>(nWords), pPacked.get());
    pPacked[0] = static_cast<WORD>(nWords);
    return pPacked;
}
