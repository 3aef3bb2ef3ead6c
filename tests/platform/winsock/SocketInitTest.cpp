// Starting Windows Sockets: the version handshake, the start count, and the test switch.
#include "platform/winsock/SocketInit.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {
// Checks which version WSAStartup grants, how starts and cleanups are counted, and how an
// environment variable makes a start fail. Every test begins with that variable unset, so a value
// from the surroundings or from another test cannot decide the outcome. Successful starts in the
// handshake table are paired with a cleanup to keep the count level from case to case.
class SocketInitTest : public IsolatedTest {
protected:
    void SetUp() override { unsetenv("ORVANTA_FAIL_SOCKET_INIT"); }
};
} // namespace

TEST_F(SocketInitTest, VersionHandshake) {
    struct Case {
        WORD wRequested;
        int nResult;
        WORD wGranted;
    } cases[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)}, // above what is offered: the highest offered
        {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, MAKEWORD(1, 0)},
    };
    for (const Case& c : cases) {
        WSADATA data;
        // Filled with non-zero bytes so that the checks below see only what WSAStartup wrote, even
        // when it refuses the version; a description left unterminated would not end by chance.
        std::memset(&data, 0xAB, sizeof data);
        EXPECT_EQ(WSAStartup(c.wRequested, &data), c.nResult) << std::hex << c.wRequested;
        EXPECT_EQ(data.wVersion, c.wGranted);
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        EXPECT_LT(std::strlen(data.szDescription), sizeof data.szDescription);
        if (c.nResult == 0) {
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), nullptr), WSAEFAULT);
}

// Follows the count: AfxSocketInit makes it 1 and WSAStartup 2, two cleanups bring it to 0, and
// the third is refused like the one before any start.
TEST_F(SocketInitTest, CleanupNeedsAStartAndWritesToClosedPipesNoLongerKill) {
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSANOTINITIALISED));
    WSADATA data;
    ASSERT_TRUE(AfxSocketInit(&data));
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    struct sigaction action {};
    // With a null new action this only reads the current handling of SIGPIPE.
    sigaction(SIGPIPE, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
}

TEST_F(SocketInitTest, FailSwitchMakesTheStartFail) {
    setenv("ORVANTA_FAIL_SOCKET_INIT", "1", 1);
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), WSASYSNOTREADY);
    EXPECT_FALSE(AfxSocketInit());
    // The value matters, not just the presence: "0" leaves the start working.
    setenv("ORVANTA_FAIL_SOCKET_INIT", "0", 1);
    EXPECT_TRUE(AfxSocketInit());
}
