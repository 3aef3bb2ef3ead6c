// CParser: the base of parsers that consume a text one character at a time through virtual hooks.
#pragma once

#include "platform/types/WinTypes.h"

#include <memory>

class CParser {
public:
    CParser() = default;
    virtual ~CParser() = default;
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    // Runs the text through the hooks, its terminating NUL included, and returns TRUE unless Fail
    // ran. The loop never reads past the NUL, whether or not the derived parser stops there.
    BOOL Parse(const char* pszText);

    // Whether c lies between the bounds inclusive, all read as signed 8-bit values, so that bytes
    // from 0x80 up sort below every bound from 0 up.
    static BOOL InRange(int c, int nLow, int nHigh);

protected:
    virtual void OnBegin() {}
    virtual void OnEnd() {}
    virtual void OnChar(char) {}
    virtual void OnParameter(const char*) {}

    // Ends the loop (state -1) and hands over the parameter collected so far.
    void Stop();
    // Ends the loop with the result FALSE.
    void Fail();
    void SetState(int nState) { m_nState = nState; }
    // Saves the return state (-1: the current one) and moves to the new one.
    void PushState(int nNewState, int nReturnState = -1);
    void PopState() { m_nState = m_nSavedState; }
    // Appends a character (-1: the current one) to the parameter being collected.
    void Collect(int c = -1);
    // Hands the collected parameter to OnParameter and starts an empty one.
    void EmitParameter();

    int GetState() const { return m_nState; }
    char GetCurrentChar() const { return m_chCurrent; }

private:
    // The working copy doubles as the parameter buffer; it is as long as the text.
    std::unique_ptr<char[]> m_pParamBuffer;
    size_t m_nParamSize = 0;
    size_t m_nParamEnd = 0;
    char m_chCurrent = 0;
    int m_nSavedState = 0;
    BOOL m_bStop = FALSE;
    BOOL m_bResult = TRUE;
    int m_nState = 0;
};
