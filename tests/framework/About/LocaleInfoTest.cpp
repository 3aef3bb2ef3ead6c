// CLocaleInfo: whole numbers without the locale's decimal part, and dates and times of a fixed moment,
// in locales fixed by the locale variables.
#include "framework/About/LocaleInfo.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 1995-08-02 20:00:00 UTC.
constexpr time_t kMoment = 807393600;

class LocaleInfoTest : public IsolatedTest {
protected:
    void SetUp() override {
        unsetenv("LANG");
        unsetenv("LC_NUMERIC");
        unsetenv("LC_TIME");
        UseLocale("C");
    }
    static void UseLocale(const char* pszName) { setenv("LC_ALL", pszName, 1); }
};

TEST_F(LocaleInfoTest, NumbersAreGroupedAndLoseTheDecimalPartOnlyWhereTheLocaleWritesOne) {
    struct Case {
        const char* pszLocale;
        LONG nValue;
        const char* pszExpected;
        int nCut;
    };
    const Case cases[] = {
        // Two decimal digits: ",00" or ".00" is cut.
        {"de_DE.UTF-8", 1234567, "1.234.567", 3},
        {"de_DE.UTF-8", 999, "999", 3},
        {"de_DE.UTF-8", 0, "0", 3},
        {"de_DE.UTF-8", -1234, "-1.234", 3},
        {"en_US.UTF-8", 1234567, "1,234,567", 3},
        {"en_US.UTF-8", 2147483647, "2,147,483,647", 3},
        {"en_US.UTF-8", -2147483647 - 1, "-2,147,483,648", 3},
        {"fr_FR.UTF-8", 1234567, "1\u202f234\u202f567", 3},
        // No decimal digits: nothing is cut, though the text is longer than the cut.
        {"C", 1234567, "1234567", 1},
        {"POSIX", 70, "70", 1},
        {"C.UTF-8", -5, "-5", 1},
    };
    for (const Case& c : cases) {
        UseLocale(c.pszLocale);
        CLocaleInfo info;
        EXPECT_EQ(info.m_nCut, c.nCut) << c.pszLocale;
        EXPECT_EQ(std::string(info.FormatNumber(c.nValue)), c.pszExpected) << c.pszLocale << " " << c.nValue;
        // The buffer holds the last result until the next call.
        EXPECT_STREQ(info.m_buf, c.pszExpected);
    }
}

TEST_F(LocaleInfoTest, RefreshFollowsALocaleChange) {
    CLocaleInfo info;
    EXPECT_EQ(std::string(info.FormatNumber(1234567)), "1234567");
    UseLocale("de_DE.UTF-8");
    info.Refresh();
    EXPECT_EQ(info.m_nCut, 3);
    EXPECT_EQ(std::string(info.FormatNumber(1234567)), "1.234.567");
    // Refresh also forgets the last moment split.
    info.FormatDate(807393600, TRUE);
    info.Refresh();
    EXPECT_EQ(info.m_st.wYear, 0);
}

TEST_F(LocaleInfoTest, DateOfAFixedMomentInFixedLocales) {
    struct Case {
        const char* pszLocale;
        const char* pszDate;
    };
    const Case cases[] = {{"C", "2 Aug 1995"}, {"de_DE.UTF-8", "02.08.95"}, {"en_US.UTF-8", "8/2/95"}};
    for (const Case& c : cases) {
        UseLocale(c.pszLocale);
        CLocaleInfo info;
        EXPECT_EQ(std::string(info.FormatDate(kMoment, TRUE)), c.pszDate) << c.pszLocale;
        // Year, month and day only.
        EXPECT_EQ(info.m_st.wYear, 1995);
        EXPECT_EQ(info.m_st.wMonth, 8);
        EXPECT_EQ(info.m_st.wDay, 2);
        EXPECT_EQ(info.m_st.wHour, 0);
    }
}

TEST_F(LocaleInfoTest, LocalTimeSplitsTheMomentInTheTimeZone) {
    // Ten hours east of universal time the moment is already the next day.
    setenv("TZ", "XYZ-10", 1);
    tzset();
    CLocaleInfo info;
    EXPECT_EQ(std::string(info.FormatDate(kMoment, TRUE)), "2 Aug 1995");
    EXPECT_EQ(std::string(info.FormatDate(kMoment, FALSE)), "3 Aug 1995");
    EXPECT_EQ(std::string(info.FormatTime(kMoment, TRUE)), "20:00:00");
    EXPECT_EQ(std::string(info.FormatDateTime(kMoment, FALSE)), "3 Aug 1995 06:00:00");
    UseLocale("en_US.UTF-8");
    info.Refresh();
    EXPECT_EQ(std::string(info.FormatTime(kMoment, TRUE)), "8:00:00 PM");
}

} // namespace
