// The user's locale over QLocale, named by the POSIX locale variables.
#include "platform/kernel/Locale.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The locales that have a Windows id of their own; any other locale is reached through the pseudo ids.
struct CKnownLocale {
    LCID lcid;
    const char* pszName;
};
// Read in both directions: ResolveLocale goes from id to name, GetUserDefaultLCID from name to id.
// The second compares with QLocale::name() exactly, so each name must be in that
// language_TERRITORY form, without a codeset.
const CKnownLocale kKnown[] = {
    {0x0407, "de_DE"}, {0x0409, "en_US"}, {0x040C, "fr_FR"}, {0x0410, "it_IT"}, {0x0411, "ja_JP"},
    {0x0413, "nl_NL"}, {0x0416, "pt_BR"}, {0x041D, "sv_SE"}, {0x0807, "de_CH"}, {0x0809, "en_GB"},
    {0x0C07, "de_AT"}, {0x0C0A, "es_ES"}, {0x0C0C, "fr_CA"},
};

enum class Category { kAny, kNumeric, kTime };

// A variable set to the empty string counts as unset, so the search goes on to the next one.
const char* Variable(const char* pszName) {
    const char* psz = std::getenv(pszName);
    return psz && *psz ? psz : nullptr;
}

QLocale LocaleNamed(const char* pszName) {
    // Null means that no variable was set. The prefix test catches names such as "C.UTF-8".
    if (!pszName || !std::strcmp(pszName, "C") || !std::strcmp(pszName, "POSIX") ||
        !std::strncmp(pszName, "C.", 2))
        return QLocale::c();
    return QLocale(QString::fromLatin1(pszName));
}

// LC_ALL, then the category's own variable, then LANG.
QLocale UserLocale(Category category) {
    const char* pszName = Variable("LC_ALL");
    // Each later variable is read only while nothing has been found: with LC_ALL=de_DE, an LC_TIME
    // of en_GB has no effect.
    if (!pszName && category == Category::kNumeric)
        pszName = Variable("LC_NUMERIC");
    if (!pszName && category == Category::kTime)
        pszName = Variable("LC_TIME");
    if (!pszName)
        pszName = Variable("LANG");
    return LocaleNamed(pszName);
}

bool IsC(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

// The category matters only for the pseudo ids, which read the environment again at each call; a
// known id gives the same locale whatever the variables say. On failure the error is already set
// and *pLocale is untouched, so callers just return 0.
bool ResolveLocale(LCID lcid, Category category, QLocale* pLocale) {
    switch (lcid) {
    case 0:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
        *pLocale = UserLocale(category);
        return true;
    case LOCALE_INVARIANT:
        *pLocale = QLocale::c();
        return true;
    default:
        for (const CKnownLocale& known : kKnown) {
            if (known.lcid == lcid) {
                *pLocale = QLocale(QString::fromLatin1(known.pszName));
                return true;
            }
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
}

// Qt keeps no count of a locale's number digits: 2 is the value of nearly every Windows locale, and
// the C locale writes whole numbers.
int DecimalDigits(const QLocale& locale) {
    // So "1234.5" becomes "1.234,50" for de_DE but "1235" for the C locale, where the half is
    // rounded up.
    return IsC(locale) ? 0 : 2;
}

int CopyOut(const QString& str, LPSTR lpBuffer, int cch) {
    const QByteArray bytes = str.toUtf8();
    // Counts UTF-8 bytes, not characters: a no-break space used as a group separator takes two.
    const int nNeeded = static_cast<int>(bytes.size()) + 1;
    // Tested before the buffer, so a caller asking for the size may pass null.
    if (cch == 0)
        return nNeeded;
    if (cch < 0 || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A short buffer is left unwritten rather than given a cut text, which could end inside a
    // UTF-8 sequence.
    if (cch < nNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    lpBuffer[bytes.size()] = '\0';
    return nNeeded;
}

// "-", digits, "." and digits, scaled to nDigits decimals and rounded half up. False for anything
// else, or for a value beyond 18 digits.
bool ParseScaled(LPCSTR lpValue, int nDigits, bool* pbNegative, unsigned long long* pnScaled) {
    const char* p = lpValue;
    *pbNegative = *p == '-';
    if (*pbNegative)
        ++p;
    // The digits are kept as text first, so that the length can be checked before any arithmetic.
    std::string strWhole;
    std::string strFraction;
    while (*p >= '0' && *p <= '9')
        strWhole += *p++;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            strFraction += *p++;
    }
    // Anything left over, such as a "+", a space or a second ".", refuses the value, and so does a
    // lone "-" or ".". "5." and ".5" both pass.
    if (*p || (strWhole.empty() && strFraction.empty()))
        return false;
    // Leading zeros must not count towards the 18 digits.
    const size_t nFirst = strWhole.find_first_not_of('0');
    strWhole = nFirst == std::string::npos ? std::string() : strWhole.substr(nFirst);
    // Keeps n below 10^18, so neither the loops below nor the rounding step can overflow 64 bits.
    // With two decimals, 16 whole digits are left.
    if (strWhole.size() + static_cast<size_t>(nDigits) > 18)
        return false;
    unsigned long long n = 0;
    for (char c : strWhole)
        n = n * 10 + static_cast<unsigned>(c - '0');
    // Missing decimals are filled with zeros: "1.5" with two digits gives 150.
    for (int i = 0; i < nDigits; ++i)
        n = n * 10 +
            (i < static_cast<int>(strFraction.size()) ? static_cast<unsigned>(strFraction[i] - '0') : 0);
    // The first dropped digit alone decides: "2.345" gives 234, then 235. A carry runs into the
    // whole part by itself, as "0.995" gives 100, that is 1.00. The sign is kept apart, so
    // "-2.345" rounds to -2.35.
    if (static_cast<int>(strFraction.size()) > nDigits && strFraction[static_cast<size_t>(nDigits)] >= '5')
        ++n;
    *pnScaled = n;
    return true;
}

QDate DateOf(const SYSTEMTIME* lpDate) {
    // Fields that form no real date, such as 30 February, give an invalid QDate, which
    // GetDateFormat refuses.
    return lpDate ? QDate(lpDate->wYear, lpDate->wMonth, lpDate->wDay) : QDate::currentDate();
}

QTime TimeOf(const SYSTEMTIME* lpTime) {
    return lpTime ? QTime(lpTime->wHour, lpTime->wMinute, lpTime->wSecond) : QTime::currentTime();
}

// Qt's long time form names the time zone ("t" outside quotes), which a Windows time never shows.
QString WithoutTimeZone(const QString& strFormat) {
    QString str;
    // Quoted text in a format is literal, so a "t" inside it has to stay. Simplifying at the end
    // removes the space that the dropped zone leaves: "h:mm:ss t" becomes "h:mm:ss".
    bool bQuoted = false;
    for (QChar c : strFormat) {
        if (c == u'\'')
            bQuoted = !bQuoted;
        if (bQuoted || c != u't')
            str += c;
    }
    return str.simplified();
}

} // namespace

LCID GetUserDefaultLCID() {
    const char* pszName = Variable("LC_ALL");
    // LC_ALL overrides every category, so a mixed locale is possible only without it.
    if (!pszName) {
        pszName = Variable("LANG");
        // A category that names another locale makes the user's locale a mixed one.
        const QString strName = LocaleNamed(pszName).name();
        // Compares the resolved names, so "de_DE" and "de_DE.UTF-8" agree. LANG=de_DE with
        // LC_TIME=en_GB returns the pseudo id, since a single known id would lose one of the two.
        for (const char* pszCategory : {"LC_NUMERIC", "LC_TIME"})
            if (const char* pszOther = Variable(pszCategory);
                pszOther && LocaleNamed(pszOther).name() != strName)
                return LOCALE_USER_DEFAULT;
    }
    const QString strName = LocaleNamed(pszName).name();
    for (const CKnownLocale& known : kKnown)
        if (strName == QLatin1String(known.pszName))
            return known.lcid;
    // Also reached for the C locale, which is not in the table. ResolveLocale takes this id and
    // works out the locale from the variables again.
    return LOCALE_USER_DEFAULT;
}

int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
    QLocale locale;
    // Every type answered here is a fact about numbers, hence the numeric category.
    if (!ResolveLocale(Locale, Category::kNumeric, &locale))
        return 0;
    switch (LCType) {
    case LOCALE_SDECIMAL:
        return CopyOut(locale.decimalPoint(), lpLCData, cchData);
    case LOCALE_STHOUSAND:
        // QLocale has a group separator even for the C locale, but GetNumberFormat writes that
        // locale's numbers ungrouped, so the text given is empty.
        return CopyOut(IsC(locale) ? QString() : locale.groupSeparator(), lpLCData, cchData);
    case LOCALE_IDIGITS:
        return CopyOut(QString::number(DecimalDigits(locale)), lpLCData, cchData);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

int GetNumberFormat(LCID Locale, DWORD dwFlags, LPCSTR lpValue, const NUMBERFMT* lpFormat, LPSTR lpNumberStr,
                    int cchNumber) {
    QLocale locale;
    if (!ResolveLocale(Locale, Category::kNumeric, &locale))
        return 0;
    if (dwFlags != 0 || lpFormat || !lpValue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int nDigits = DecimalDigits(locale);
    bool bNegative = false;
    unsigned long long nScaled = 0;
    if (!ParseScaled(lpValue, nDigits, &bNegative, &nScaled)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // nPower splits the scaled value: with two digits, 123450 / 100 gives the whole part 1234 and
    // the remainder 50.
    unsigned long long nPower = 1;
    for (int i = 0; i < nDigits; ++i)
        nPower *= 10;
    QString str = locale.toString(static_cast<qulonglong>(nScaled / nPower));
    // The padding keeps leading zeros of the fraction: 1205 must end in "05", not "5".
    if (nDigits > 0)
        str += locale.decimalPoint() + QString::number(nScaled % nPower).rightJustified(nDigits, u'0');
    // Tested after rounding, so "-0.004" with two digits is written as zero without a sign.
    if (bNegative && nScaled != 0)
        str.prepend(locale.negativeSign());
    return CopyOut(str, lpNumberStr, cchNumber);
}

int GetDateFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                  int cchDate) {
    QLocale locale;
    if (!ResolveLocale(Locale, Category::kTime, &locale))
        return 0;
    const QDate date = DateOf(lpDate);
    // Refuses unknown flags and both forms at once; with neither flag the short form is used
    // below.
    if ((dwFlags & ~static_cast<DWORD>(DATE_SHORTDATE | DATE_LONGDATE)) ||
        (dwFlags & DATE_SHORTDATE && dwFlags & DATE_LONGDATE) || lpFormat || !date.isValid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(
        locale.toString(date, dwFlags & DATE_LONGDATE ? QLocale::LongFormat : QLocale::ShortFormat),
        lpDateStr, cchDate);
}

int GetTimeFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                  int cchTime) {
    QLocale locale;
    if (!ResolveLocale(Locale, Category::kTime, &locale))
        return 0;
    const QTime time = TimeOf(lpTime);
    // No flag is supported, so the only choice left to the caller is the locale.
    if (dwFlags != 0 || lpFormat || !time.isValid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Starts from the long form because short time forms usually leave out the seconds.
    return CopyOut(locale.toString(time, WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))), lpTimeStr,
                   cchTime);
}
