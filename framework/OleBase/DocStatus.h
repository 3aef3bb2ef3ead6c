// CDocStatus: the base document's status record (state, text, progress) and its keep rules.
#pragma once

#include "platform/classlib/String.h"

// The text that leaves the stored status text as it is: the one character of code 1.
#define STATUS_KEEP_TEXT "\x01"

class CDocStatus {
public:
    // -1 for the state, the position or the range keeps the stored one, and so does the keep text;
    // anything else (an empty text too) replaces it.
    void Update(int nState, const CString& strText, int nPosition, int nRange);

    // The text shown in place: the status text, with " <percent>%" appended while the range is not 0.
    // The percentage is computed in 64 bits, so positions of large transfers do not wrap.
    CString GetInPlaceText() const;

    int m_nPosition = 0;
    int m_nRange = 0;
    int m_nState = 3; // the mode given to the status bar's animation part
    CString m_strText;
};
