// The locale calls: locale ids from the locale variables, the buffer rules, number rounding and bad input.
#include "platform/kernel/Locale.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the locale, number, date and time calls against fixed locale ids and against ids derived
// from the environment. SetUp clears the locale variables, so a test starts from none and sets
// just the ones it needs. Number wraps the number call for the tests that compare only the text.
// The expected strings are fixed, so a change to a locale's separators, digits or date patterns
// shows up here.
class LocaleTest : public IsolatedTest {
protected:
    // The variables of the host would otherwise decide the results. The first test also calls this
    // between its cases, so that one case does not leak into the next.
    void SetUp() override {
        for (const char* psz : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"})
            unsetenv(psz);
    }
    // The null format asks for the locale's own digits and separators. A return of 0 becomes
    // "<failed>", which no formatted number can equal.
    static std::string Number(LCID lcid, const char* pszValue) {
        char sz[64] = {};
        return GetNumberFormat(lcid, 0, pszValue, nullptr, sz, sizeof sz) ? sz : "<failed>";
    }
};

TEST_F(LocaleTest, UserLocaleIdFollowsTheVariables) {
    // A null pointer means that the variable stays unset.
    struct Case {
        const char* pszAll;
        const char* pszLang;
        const char* pszNumeric;
        LCID lcid;
    };
    // LC_ALL outranks the other two: with it at de_DE the id is 0x0407 even when LC_NUMERIC says
    // en_US. Without it, LANG and LC_NUMERIC have to agree to give a real id.
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, 0x0407},
        {nullptr, "en_US.UTF-8", nullptr, 0x0409},
        {nullptr, "en_GB", "en_GB.UTF-8", 0x0809},
        // Numbers of another locale than the rest: the pseudo id, which follows each category.
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", LOCALE_USER_DEFAULT},
        {"de_DE.UTF-8", nullptr, "en_US.UTF-8", 0x0407},
        {nullptr, "C", nullptr, LOCALE_USER_DEFAULT},
        {nullptr, nullptr, nullptr, LOCALE_USER_DEFAULT},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.pszAll)
            setenv("LC_ALL", c.pszAll, 1);
        if (c.pszLang)
            setenv("LANG", c.pszLang, 1);
        if (c.pszNumeric)
            setenv("LC_NUMERIC", c.pszNumeric, 1);
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid)
            << (c.pszAll ? c.pszAll : "") << "/" << (c.pszLang ? c.pszLang : "");
    }
    // LANG and LC_NUMERIC disagree here, so the pseudo id has to take the number format from
    // LC_NUMERIC: 1234.5 comes out with a German point and comma.
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, "1234.5"), "1.234,50");
}

TEST_F(LocaleTest, NumbersAreRoundedToTheLocalesDigits) {
    // Rounding works on the decimal digits of the text: 9.995 carries through to 10.00, where the
    // nearest double lies just below and would give 9.99. A negative value that rounds to zero
    // loses its sign, and leading zeros are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567.00"}, {"0.005", "0.01"},        {"0.004", "0.00"}, {"-0.004", "0.00"},
        {"9.995", "10.00"},          {"-1234.5", "-1,234.50"}, {".5", "0.50"},    {"007", "7.00"},
    };
    for (const auto& [pszValue, pszExpected] : cases)
        EXPECT_EQ(Number(0x0409, pszValue), pszExpected) << pszValue;
    // The invariant locale has neither decimals nor grouping here, so 1234567.4 is cut to its
    // whole part.
    EXPECT_EQ(Number(LOCALE_INVARIANT, "1234567.4"), "1234567");
}

TEST_F(LocaleTest, BadInputAndSmallBuffersFailWithTheirErrors) {
    // These are an empty text, a lone sign, a grouping comma, a trailing letter, a second point,
    // and a plain number that is refused with 19 digits.
    for (const char* pszValue : {"", "-", "1,000", "12a", "1.2.3", "1234567890123456789"}) {
        char sz[64];
        // Cleared in each pass, so an error left by the previous value cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(GetNumberFormat(0x0409, 0, pszValue, nullptr, sz, sizeof sz), 0) << pszValue;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << pszValue;
    }
    char sz[8];
    EXPECT_EQ(GetLocaleInfo(0x1234, LOCALE_SDECIMAL, sz, sizeof sz), 0) << "unknown id";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfo(0x0407, 0x7777, sz, sizeof sz), 0) << "unknown type";
    // Size asked, then too small, then enough.
    EXPECT_EQ(GetNumberFormat(0x0409, 0, "1234567", nullptr, nullptr, 0), 13);
    // The text 1,234,567.00 has 12 characters and needs 13 bytes with its terminator, so 8 bytes
    // are too few.
    EXPECT_EQ(GetNumberFormat(0x0409, 0, "1234567", nullptr, sz, sizeof sz), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The returned size counts the terminator: one comma and the zero byte make 2.
    EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SDECIMAL, sz, sizeof sz), 2);
    EXPECT_STREQ(sz, ",");
    EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_IDIGITS, sz, sizeof sz), 2);
    EXPECT_STREQ(sz, "2");
    // The fields run year, month, day of week, day: this is month 13 and day 40.
    const SYSTEMTIME bad{1995, 13, 0, 40, 0, 0, 0, 0};
    EXPECT_EQ(GetDateFormat(0x0409, DATE_SHORTDATE, &bad, nullptr, sz, sizeof sz), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(LocaleTest, DatesAndTimesInTheLocalesForms) {
    // Wednesday (3), 2 August 1995, 21:05:09. The day of the week stands before the day of the
    // month.
    const SYSTEMTIME st{1995, 8, 3, 2, 21, 5, 9, 0};
    char sz[64];
    ASSERT_GT(GetDateFormat(0x0407, DATE_SHORTDATE, &st, nullptr, sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "02.08.95");
    ASSERT_GT(GetDateFormat(0x0407, DATE_LONGDATE, &st, nullptr, sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "Mittwoch, 2. August 1995");
    ASSERT_GT(GetTimeFormat(0x0407, 0, &st, nullptr, sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "21:05:09") << "seconds, and no time zone";
    // Only LC_TIME is set, so the pseudo id must take the date form from that category. Flags of 0
    // give the same short form as DATE_SHORTDATE.
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    ASSERT_GT(GetDateFormat(LOCALE_USER_DEFAULT, 0, &st, nullptr, sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "02.08.95");
}

} // namespace
