// CTextLine: one line's colour runs as a growable array of 16-bit words, and its packed form.
#pragma once

#include "platform/types/WinTypes.h"

#include <memory>
#include <vector>

// Word 0 is reserved for the word count of the packed form; then two words per run: the start
// column, and the attributes with the foreground palette index in the low byte and the background
// index in the high byte. A run holds up to the next run's start.
class CTextLine {
public:
    CTextLine() : m_words(1, 0) {}
    // Copies as many words as the packed buffer's word 0 says (at least the word itself).
    explicit CTextLine(const WORD* pPacked);

    // Removes every run.
    void Clear() { m_words.assign(1, 0); }
    // Columns beyond what a 16-bit word holds get no run of their own.
    void AddRun(int nStart, BYTE nForeground, BYTE nBackground);
    // A new buffer of all words, word 0 set to their number; a line without runs packs to the word 1.
    std::unique_ptr<WORD[]> Pack() const;

    int GetRunCount() const { return static_cast<int>((m_words.size() - 1) / 2); }
    int GetRunStart(int nRun) const { return m_words.at(2 * nRun + 1); }
    BYTE GetRunForeground(int nRun) const { return LOBYTE(m_words.at(2 * nRun + 2)); }
    BYTE GetRunBackground(int nRun) const { return static_cast<BYTE>(m_words.at(2 * nRun + 2) >> 8); }

private:
    std::vector<WORD> m_words;
};
