// CLocaleInfo: dates, times and whole numbers written the user's locale's way.
#pragma once

#include "platform/classlib/String.h"
#include "platform/kernel/Locale.h"

#include <ctime>

class CLocaleInfo {
public:
    CLocaleInfo();

    // Takes the user's locale afresh: its id, and how much of a formatted number is its decimal part.
    void Refresh();

    // The locale's short date of the day of t, split as universal time when bUniversal is set, else as
    // local time.
    CString FormatDate(time_t t, BOOL bUniversal);
    // The locale's time of day of t, split the same way.
    CString FormatTime(time_t t, BOOL bUniversal);
    // FormatDate, a blank, FormatTime.
    CString FormatDateTime(time_t t, BOOL bUniversal);
    // The value with the locale's grouping and without a decimal part.
    CString FormatNumber(LONG nValue);

    LCID m_lcid = LOCALE_USER_DEFAULT;
    char m_buf[256] = {}; // reused by every call
    SYSTEMTIME m_st = {};
    int m_nCut = 0; // the decimal separator's length plus the number of decimal digits

private:
    // Splits t into m_st; FALSE when the C library cannot.
    BOOL Split(time_t t, BOOL bUniversal, BOOL bDate);

    int m_nDigits = 0; // the locale's number of decimal digits
};
