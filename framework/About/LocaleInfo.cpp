// CLocaleInfo over the platform's locale calls.
#include "framework/About/LocaleInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Writes dates, times and numbers in the format of the user's default locale, whose settings
// Refresh reads and keeps. Dates and times pass through Split into m_st and are then formatted
// into m_buf; a failure gives an empty string. The calls share both members, so one object must
// not serve two threads at once.
CLocaleInfo::CLocaleInfo() {
    Refresh();
}

void CLocaleInfo::Refresh() {
    m_lcid = GetUserDefaultLCID();
    std::memset(&m_st, 0, sizeof m_st);
    char szDecimal[16] = {};
    char szDigits[16] = {};
    if (!GetLocaleInfo(m_lcid, LOCALE_SDECIMAL, szDecimal, sizeof szDecimal))
        szDecimal[0] = '\0';
    if (!GetLocaleInfo(m_lcid, LOCALE_IDIGITS, szDigits, sizeof szDigits))
        szDigits[0] = '\0';
    m_nDigits = std::atoi(szDigits);
    // A separator "." and two digits give 1 + 2 = 3 characters to cut.
    m_nCut = static_cast<int>(std::strlen(szDecimal)) + m_nDigits;
}

BOOL CLocaleInfo::Split(time_t t, BOOL bUniversal, BOOL bDate) {
    struct tm parts {};
    if (!(bUniversal ? gmtime_r(&t, &parts) : localtime_r(&t, &parts)))
        return FALSE;
    // Only the half asked for is written; the other fields keep earlier values, which the matching
    // format call does not use.
    if (bDate) {
        m_st.wYear = static_cast<WORD>(parts.tm_year + 1900);
        m_st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
        m_st.wDay = static_cast<WORD>(parts.tm_mday);
    } else {
        m_st.wHour = static_cast<WORD>(parts.tm_hour);
        m_st.wMinute = static_cast<WORD>(parts.tm_min);
        m_st.wSecond = static_cast<WORD>(parts.tm_sec);
    }
    return TRUE;
}

CString CLocaleInfo::FormatDate(time_t t, BOOL bUniversal) {
    m_buf[0] = '\0';
    if (Split(t, bUniversal, TRUE) &&
        !GetDateFormat(m_lcid, DATE_SHORTDATE, &m_st, nullptr, m_buf, sizeof m_buf))
        m_buf[0] = '\0';
    return CString(m_buf);
}

CString CLocaleInfo::FormatTime(time_t t, BOOL bUniversal) {
    m_buf[0] = '\0';
    if (Split(t, bUniversal, FALSE) && !GetTimeFormat(m_lcid, 0, &m_st, nullptr, m_buf, sizeof m_buf))
        m_buf[0] = '\0';
    return CString(m_buf);
}

CString CLocaleInfo::FormatDateTime(time_t t, BOOL bUniversal) {
    // The date is kept in its own string because FormatTime overwrites m_buf.
    CString strDate = FormatDate(t, bUniversal);
    return strDate + " " + FormatTime(t, bUniversal);
}

CString CLocaleInfo::FormatNumber(LONG nValue) {
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%ld", static_cast<long>(nValue));
    // On failure the plain digits are returned, without grouping.
    if (!GetNumberFormat(m_lcid, 0, szValue, nullptr, m_buf, sizeof m_buf))
        return CString(szValue);
    // The locale always writes its decimal part; a whole number has no use for it.
    int nLength = static_cast<int>(std::strlen(m_buf));
    // "1,234.00" has length 8; with m_nCut 3 it ends at index 5, leaving "1,234". With no decimal
    // digits no separator is written, so nothing may be cut.
    if (nLength > m_nCut && m_nDigits != 0)
        m_buf[nLength - m_nCut] = '\0';
    return CString(m_buf);
}
