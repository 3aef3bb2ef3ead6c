// The user's locale: locale ids, locale facts, and numbers, dates and times written the locale's way.
//
// The user's locale is what LC_ALL, else the category's variable (LC_NUMERIC for numbers, LC_TIME for
// dates and times), else LANG names, read at every call; "C", "POSIX" and names Qt does not know are
// the C locale. Texts come back as UTF-8.
#pragma once

#include "platform/types/WinTypes.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

// Pseudo ids that every call accepts.
#define LOCALE_INVARIANT 0x007F
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

// GetLocaleInfo types.
#define LOCALE_SDECIMAL 0x0000000E
#define LOCALE_STHOUSAND 0x0000000F
#define LOCALE_IDIGITS 0x00000011

// GetDateFormat flags.
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

// A calendar time split into its fields, as the CRT's time functions split it.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth; // 1-12
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// A format of one's own for GetNumberFormat; declared for the signature, see there.
struct NUMBERFMT {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder;
};

// The user's locale id: the known id of the locale that LC_ALL or LANG names, when the number and
// time categories do not name another; else LOCALE_USER_DEFAULT, which then follows each category.
LCID GetUserDefaultLCID();

// The texts below follow one rule: cchData 0 asks for the size needed with the terminator; a buffer
// too small gives 0 with ERROR_INSUFFICIENT_BUFFER; an unknown locale id or type, or bad input, gives
// 0 with ERROR_INVALID_PARAMETER; else the characters written with the terminator.

// LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_IDIGITS (the number of decimal digits, as text).
int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);

// lpValue is a decimal number ("-" then digits, optionally "." and digits), written with the locale's
// grouping, decimal separator and number of decimal digits (rounded half up). lpFormat must be null:
// the locale's own format is the only one given.
int GetNumberFormat(LCID Locale, DWORD dwFlags, LPCSTR lpValue, const NUMBERFMT* lpFormat, LPSTR lpNumberStr,
                    int cchNumber);

// The day of lpDate (today when null) in the locale's short (DATE_SHORTDATE, the default) or long
// date form. lpFormat must be null.
int GetDateFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                  int cchDate);

// The time of day of lpTime (now when null) in the locale's time form, with seconds. lpFormat must be
// null.
int GetTimeFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                  int cchTime);
