// User and host names with Win32 buffer rules, and the scaled clock.
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Clock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Looks up the effective user rather than the real one, so the expected name is that of the
// account the process acts as.
TEST(SystemInfoTest, UserNameIsTheLoginName) {
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup in this process
    // may overwrite.
    const std::string strLogin = pw->pw_name;

    char szName[1024];
    DWORD nSize = sizeof szName;
    ASSERT_TRUE(GetUserName(szName, &nSize));
    EXPECT_EQ(std::string(szName), strLogin);
    // On success the count includes the terminator: "ann" gives 4. The failed call below must
    // report the same number, as the size to allocate.
    EXPECT_EQ(nSize, strLogin.size() + 1);

    // Exactly the name without room for the terminator is too small.
    nSize = static_cast<DWORD>(strLogin.size());
    // The fill makes a write visible: after the refused call the first byte must still be '#', not
    // the start of a cut-off name.
    std::memset(szName, '#', sizeof szName);
    EXPECT_FALSE(GetUserName(szName, &nSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(nSize, strLogin.size() + 1);
    EXPECT_EQ(szName[0], '#');
}

TEST(SystemInfoTest, ComputerNameIsTheShortHostName) {
    char szHost[256] = {};
    // gethostname may leave a truncated name unterminated. The zeroed array and the byte held back
    // keep szHost a valid string.
    ASSERT_EQ(gethostname(szHost, sizeof szHost - 1), 0);
    std::string strExpected = szHost;
    // "pc.example.com" becomes "pc". Without a dot, find gives npos and substr keeps the whole
    // name.
    strExpected = strExpected.substr(0, strExpected.find('.'));

    char szName[256];
    DWORD nSize = sizeof szName;
    ASSERT_TRUE(GetComputerName(szName, &nSize));
    EXPECT_EQ(std::string(szName), strExpected);
    // Unlike GetUserName, success counts the characters without the terminator: "pc" gives 2. The
    // failure below reports 3, the size needed.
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
    // INFINITE is a marker, not a length, so it must come through undivided. Likewise a non-zero
    // interval must not shrink to 0: at scale 10, 1 ms stays at least 1.
    EXPECT_EQ(AfxScaleInterval(INFINITE), INFINITE);
    EXPECT_GE(AfxScaleInterval(1), 1u);
    const DWORD dwScaled = AfxScaleInterval(60000);
    EXPECT_NEAR(static_cast<double>(dwScaled), 60000 / dScale, 1.0);
}

TEST(ClockTest, SleepWaitsAtLeastTheScaledInterval) {
    const DWORD dwStart = GetTickCount();
    Sleep(50);
    // The unsigned difference stays right when the tick count wraps between the two reads. One
    // millisecond is given away because ticks are whole numbers.
    EXPECT_GE(GetTickCount() - dwStart, AfxScaleInterval(50) - 1);
}

// The scale is read once per process, so each value is tried in a program of its own (tests/peers),
// which times Sleep(1000) and a 1000 ms timer on the real clock.
TEST(ClockTest, TheScaleInTheEnvironmentShortensSleepAndTimers) {
    const std::filesystem::path probe = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "clock_probe";
    ASSERT_TRUE(std::filesystem::exists(probe)) << "tests/peers/clock_probe is not built";
    CTestEnvironment env;
    struct Case {
        const char* pszScale; // null: not set
        // Bounds in real milliseconds around 1000 / scale: 100 for "10", 400 for "2.5". Values
        // that are empty, zero, negative or not wholly a number must leave the full 1000.
        long long nMinMs;
        long long nMaxMs;
    } cases[] = {
        {"10", 90, 600},   {"2.5", 390, 1500},  {nullptr, 1000, 5000}, {"", 1000, 5000},
        {"0", 1000, 5000}, {"-10", 1000, 5000}, {"ten", 1000, 5000},   {"10ms", 1000, 5000},
    };
    // Started together, so the cases at real time wait their seconds side by side.
    std::vector<std::unique_ptr<CChildProcess>> probes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].pszScale)
            setenv("ORVANTA_TIME_SCALE", cases[i].pszScale, 1);
        else
            unsetenv("ORVANTA_TIME_SCALE");
        const std::string strOut = (env.Root() / ("clock" + std::to_string(i))).string();
        probes.push_back(std::make_unique<CChildProcess>(probe, std::vector<std::string>{strOut}));
    }
    unsetenv("ORVANTA_TIME_SCALE");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszScale ? c.pszScale : "(not set)");
        ASSERT_TRUE(probes[i]->Started());
        int nStatus = 0;
        ASSERT_TRUE(probes[i]->WaitForExit(std::chrono::seconds(60), nStatus));
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
        std::istringstream times(ReadWholeFile(env.Root() / ("clock" + std::to_string(i))));
        // If the probe wrote no numbers, these end up as -1 or 0, below even the smallest minimum
        // of 90, so the case fails.
        long long nSleepMs = -1, nTimerMs = -1;
        times >> nSleepMs >> nTimerMs;
        EXPECT_GE(nSleepMs, c.nMinMs);
        EXPECT_LT(nSleepMs, c.nMaxMs);
        EXPECT_GE(nTimerMs, c.nMinMs);
        EXPECT_LT(nTimerMs, c.nMaxMs);
    }
}

} // namespace
