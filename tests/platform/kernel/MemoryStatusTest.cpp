// GlobalMemoryStatus: the physical memory and its load, from the kernel's counters or a file given.
#include "platform/kernel/MemoryStatus.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class MemoryStatusTest : public IsolatedTest {
protected:
    MEMORYSTATUS Read(const char* pszMemInfo) {
        const std::string strPath = (m_env.Root() / "meminfo").string();
        std::ofstream(strPath) << pszMemInfo;
        setenv("ORVANTA_MEMINFO", strPath.c_str(), 1);
        MEMORYSTATUS status{};
        GlobalMemoryStatus(&status);
        return status;
    }
};

TEST_F(MemoryStatusTest, LoadIsTheShareInUse) {
    struct Case {
        const char* pszMemInfo;
        SIZE_T nTotal;
        SIZE_T nAvail;
        DWORD dwLoad;
    };
    const Case cases[] = {
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 300 kB\n", 1024000, 307200, 70},
        // An older kernel without MemAvailable: the free memory.
        {"MemTotal: 1000 kB\nMemFree: 250 kB\n", 1024000, 256000, 75},
        {"MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", 1024000, 1024000, 0},
        // Nothing readable: no memory, no load, no division by zero.
        {"garbage\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        MEMORYSTATUS status = Read(c.pszMemInfo);
        EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
        EXPECT_EQ(status.dwTotalPhys, c.nTotal) << c.pszMemInfo;
        EXPECT_EQ(status.dwAvailPhys, c.nAvail) << c.pszMemInfo;
        EXPECT_EQ(status.dwMemoryLoad, c.dwLoad) << c.pszMemInfo;
    }
}

TEST_F(MemoryStatusTest, TheHostsOwnMemoryIsThere) {
    unsetenv("ORVANTA_MEMINFO");
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

} // namespace
