// User and host names with Win32 buffer rules, and the scaled clock.
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Clock.h"

#include <cstring>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

TEST(SystemInfoTest, UserNameIsTheLoginName) {
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    const std::string strLogin = pw->pw_name;

    char szName[1024];
    DWORD nSize = sizeof szName;
    ASSERT_TRUE(GetUserName(szName, &nSize));
    EXPECT_EQ(std::string(szName), strLogin);
    EXPECT_EQ(nSize, strLogin.size() + 1);

    // Exactly the name without room for the terminator is too small.
    nSize = static_cast<DWORD>(strLogin.size());
    std::memset(szName, '#', sizeof szName);
    EXPECT_FALSE(GetUserName(szName, &nSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(nSize, strLogin.size() + 1);
    EXPECT_EQ(szName[0], '#');
}

TEST(SystemInfoTest, ComputerNameIsTheShortHostName) {
    char szHost[256] = {};
    ASSERT_EQ(gethostname(szHost, sizeof szHost - 1), 0);
    std::string strExpected = szHost;
    strExpected = strExpected.substr(0, strExpected.find('.'));

    char szName[256];
    DWORD nSize = sizeof szName;
    ASSERT_TRUE(GetComputerName(szName, &nSize));
    EXPECT_EQ(std::string(szName), strExpected);
    EXPECT_EQ(nSize, strExpected.size());

    nSize = 1;
    EXPECT_FALSE(GetComputerName(szName, &nSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(nSize, strExpected.size() + 1);
}

TEST(ClockTest, IntervalsAreDividedByTheTimeScale) {
    const double dScale = AfxGetTimeScale();
    ASSERT_GT(dScale, 0);
    EXPECT_EQ(AfxScaleInterval(0), 0u);
    EXPECT_EQ(AfxScaleInterval(INFINITE), INFINITE);
    EXPECT_GE(AfxScaleInterval(1), 1u);
    const DWORD dwScaled = AfxScaleInterval(60000);
    EXPECT_NEAR(static_cast<double>(dwScaled), 60000 / dScale, 1.0);
}

TEST(ClockTest, SleepWaitsAtLeastTheScaledInterval) {
    const DWORD dwStart = GetTickCount();
    Sleep(50);
    EXPECT_GE(GetTickCount() - dwStart, AfxScaleInterval(50) - 1);
}

} // namespace
