// CAnsiParser: cleans one line of terminal text of control characters and ANSI escape sequences.
#pragma once

#include "framework/Parser/Parser.h"
#include "framework/Parser/TextLine.h"

#include <vector>

// Characters are written into the caller's buffer at a cursor column; the line's colour runs go
// into a CTextLine. The colours outlive Parse and change only through sequences and
// ResetAttributes; the sequence state starts afresh with every text.
class CAnsiParser : public CParser {
public:
    // Longest escape sequence kept; a longer one is still swallowed but never interpreted.
    static constexpr int SEQUENCE_BUFFER_SIZE = 100;

    CAnsiParser() { ResetAttributes(); }

    // Foreground 7, background 0, not bright.
    void ResetAttributes();
    // The buffer of nSize bytes (the line and its NUL) and the runs, for the next Parse; neither is owned.
    void SetOutput(char* pszOutput, int nSize, CTextLine* pRuns);

    BYTE GetForeground() const { return m_nForeground; }
    BYTE GetBackground() const { return m_nBackground; }
    BYTE GetBright() const { return m_nBright; }

    // Bytes from 0x80 outside a sequence reach the output as they are instead of leaving no trace, for a
    // text shown as the bytes it is.
    BOOL m_bKeepHighBytes = FALSE;

protected:
    void OnBegin() override;
    void OnEnd() override;
    void OnChar(char c) override;
    void OnParameter(const char*) override {}

    void PutChar(char c);

private:
    void HandlePrintable(char c);
    void HandleControl(char c);
    void InterpretSequence();
    // Applies each parameter of the sequence buffer, read from its third character on.
    template <typename Fn> void ForEachParameter(Fn fn);
    void PaintColumns(int nFirst, int nLast);

    int m_nColumn = 0;
    int m_nLength = 0;
    int m_nCapacity = 0;
    char* m_pszOutput = nullptr; // the caller's line buffer, not owned
    BOOL m_bControlSequence = FALSE;
    std::vector<BYTE> m_foreground;
    std::vector<BYTE> m_background;
    BYTE m_nForeground = 7;
    BYTE m_nBackground = 0;
    BYTE m_nBright = 0;
    CTextLine* m_pRuns = nullptr; // the caller's runs, not owned
    char m_sequence[SEQUENCE_BUFFER_SIZE] = {};
    int m_nSequenceLength = 0;
    BOOL m_bSequenceOverflow = FALSE;
};
