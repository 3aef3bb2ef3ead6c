// CAsyncDNSSocket: connects by address and by name, lookup failures as OnConnect, cancelling by Close.
#include "framework/AsyncDNS/AsyncDNSSocket.h"
#include "platform/user/WinUser.h"
#include "tests/support/HeldResolver.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kQuietMs = 150;

void PumpQuiet() {
    PumpUntil([] { return false; }, kQuietMs);
}

// A listening socket on 127.0.0.1 that the test owns; connections complete in its backlog.
class CTestListener {
public:
    CTestListener() {
        m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, bind(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
        EXPECT_EQ(0, listen(m_nFd, 8));
        socklen_t nLen = sizeof(addr);
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&addr), &nLen);
        m_nPort = ntohs(addr.sin_port);
    }
    ~CTestListener() { close(m_nFd); }
    // TRUE when a connection came within 5 s.
    bool AcceptOne() {
        pollfd pfd{m_nFd, POLLIN, 0};
        if (poll(&pfd, 1, 5000) != 1)
            return false;
        const int nFd = accept(m_nFd, nullptr, nullptr);
        if (nFd < 0)
            return false;
        close(nFd);
        return true;
    }
    UINT Port() const { return m_nPort; }

private:
    int m_nFd = -1;
    UINT m_nPort = 0;
};

class CProbeSocket : public CAsyncDNSSocket {
public:
    std::vector<int> m_connects; // the error of every OnConnect, in order
    bool m_bInConnect = false;
    int m_nDuringConnect = 0; // OnConnect calls made from inside Connect

    BOOL Connect(LPCTSTR lpszHost, UINT nPort) override {
        m_bInConnect = true;
        const BOOL bResult = CAsyncDNSSocket::Connect(lpszHost, nPort);
        m_bInConnect = false;
        return bResult;
    }
    void OnConnect(int nErrorCode) override {
        m_connects.push_back(nErrorCode);
        m_nDuringConnect += m_bInConnect;
    }
    bool LookupRunning() { return !m_evIdle.Lock(0); }
    // The lookup thread's window, once the thread has made it (null after 5 s without).
    HWND LookupWindow() { return m_evReady.Lock(5000) ? m_hLookupWnd : nullptr; }
    const SOCKADDR_IN& Address() const { return m_addr; }
};

class AsyncDNSSocketTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(AfxSocketInit());
    }
    void TearDown() override { WSACleanup(); }
};

struct CConnectCase {
    const char* pszName;
    const char* pszHost; // "" : no host at all
    int nType;
    bool bListener;    // connect to the test's listener
    UINT nPortOffset;  // added to the listener's port (65536 tests the 16-bit port)
    bool bSynchronous; // OnConnect comes from inside Connect
    int nExpected;     // 0, a Winsock code, or -1 for "some error"
};

const CConnectCase kCases[] = {
    {"DottedStreamCompletesThroughTheSocketLayer", "127.0.0.1", SOCK_STREAM, true, 0, false, 0},
    {"PortKeepsSixteenBits", "127.0.0.1", SOCK_STREAM, true, 65536, false, 0},
    {"NameIsLookedUpAndConnected", "localhost", SOCK_STREAM, true, 0, false, 0},
    {"DottedDatagramHasItsPeerAtOnce", "127.0.0.1", SOCK_DGRAM, false, 0, true, 0},
    {"NameDatagramGetsItsPeerAfterTheLookup", "localhost", SOCK_DGRAM, false, 0, false, 0},
    {"UnknownNameFailsWithHostNotFound", "nonexistent.invalid", SOCK_STREAM, false, 0, false,
     WSAHOST_NOT_FOUND},
    {"AllOnesIsLookedUpAsAName", "255.255.255.255", SOCK_STREAM, false, 0, false, -1},
};

void PrintTo(const CConnectCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class AsyncDNSConnectTest : public AsyncDNSSocketTest, public ::testing::WithParamInterface<CConnectCase> {};

TEST_P(AsyncDNSConnectTest, OutcomeArrivesAsOneOnConnect) {
    const CConnectCase& c = GetParam();
    CTestListener listener;
    CProbeSocket sock;
    ASSERT_TRUE(sock.Create(0, c.nType, FD_ALLEVENTS, nullptr));
    const UINT nPort = c.bListener ? listener.Port() + c.nPortOffset : 9;
    EXPECT_TRUE(sock.Connect(c.pszHost, nPort));
    EXPECT_EQ(c.bSynchronous ? 1 : 0, sock.m_nDuringConnect);
    EXPECT_EQ(static_cast<uint16_t>(nPort), ntohs(sock.Address().sin_port));
    if (c.bListener) {
        ASSERT_TRUE(listener.AcceptOne());
    }
    ASSERT_TRUE(PumpUntil([&] { return !sock.m_connects.empty(); }));
    PumpQuiet();
    ASSERT_EQ(1u, sock.m_connects.size());
    if (c.nExpected == -1) {
        EXPECT_NE(0, sock.m_connects[0]);
    } else {
        EXPECT_EQ(c.nExpected, sock.m_connects[0]);
    }
    if (c.nExpected == 0) {
        EXPECT_EQ(htonl(INADDR_LOOPBACK), sock.Address().sin_addr.s_addr);
    }
    EXPECT_FALSE(sock.LookupRunning());
}

INSTANTIATE_TEST_SUITE_P(Cases, AsyncDNSConnectTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CConnectCase>& info) {
                             return info.param.pszName;
                         });

TEST_F(AsyncDNSSocketTest, FailedCreateIsReportedByEveryConnect) {
    CTestListener listener;
    CProbeSocket sock;
    // The listener holds the port, so binding to it fails.
    EXPECT_FALSE(sock.Create(listener.Port(), SOCK_STREAM, FD_ALLEVENTS, "127.0.0.1"));
    EXPECT_TRUE(sock.Connect("127.0.0.1", listener.Port()));
    EXPECT_TRUE(sock.Connect("localhost", listener.Port()));
    const std::vector<int> expected = {WSAEADDRINUSE, WSAEADDRINUSE};
    EXPECT_EQ(expected, sock.m_connects);
    EXPECT_EQ(2, sock.m_nDuringConnect);
    EXPECT_FALSE(sock.LookupRunning());

    // A dotted connect that fails at once reports from inside Connect.
    CProbeSocket never;
    EXPECT_TRUE(never.Connect("127.0.0.1", listener.Port()));
    EXPECT_EQ(std::vector<int>{WSAENOTSOCK}, never.m_connects);
    EXPECT_EQ(1, never.m_nDuringConnect);

    // Made again successfully, it connects.
    ASSERT_TRUE(sock.Create());
    EXPECT_TRUE(sock.Connect("127.0.0.1", listener.Port()));
    ASSERT_TRUE(listener.AcceptOne());
    ASSERT_TRUE(PumpUntil([&] { return sock.m_connects.size() == 3; }));
    EXPECT_EQ(0, sock.m_connects[2]);
}

TEST_F(AsyncDNSSocketTest, CloseDuringALookupReturnsAndNothingFollows) {
    CProbeSocket sock;
    ASSERT_TRUE(sock.Create());
    EXPECT_TRUE(sock.Connect("nonexistent.invalid", 80));
    sock.Close();
    EXPECT_FALSE(sock.LookupRunning());
    PumpQuiet();
    EXPECT_TRUE(sock.m_connects.empty());

    // The object can be made and connected again afterwards.
    CTestListener listener;
    ASSERT_TRUE(sock.Create());
    EXPECT_TRUE(sock.Connect("localhost", listener.Port()));
    ASSERT_TRUE(listener.AcceptOne());
    ASSERT_TRUE(PumpUntil([&] { return !sock.m_connects.empty(); }));
    PumpQuiet();
    EXPECT_EQ(std::vector<int>{0}, sock.m_connects);
}

TEST_F(AsyncDNSSocketTest, SecondConnectEndsTheFirstLookupBeforeItStarts) {
    CTestListener listener;
    auto pSock = std::make_unique<CProbeSocket>();
    ASSERT_TRUE(pSock->Create());
    EXPECT_TRUE(pSock->Connect("nonexistent.invalid", 80));
    EXPECT_TRUE(pSock->Connect("localhost", listener.Port()));
    ASSERT_TRUE(listener.AcceptOne());
    ASSERT_TRUE(PumpUntil([&] { return !pSock->m_connects.empty() && pSock->m_connects.back() == 0; }));
    // The first lookup may have answered before it was cancelled; it never answers after the second.
    EXPECT_LE(pSock->m_connects.size(), 2u);
    EXPECT_FALSE(pSock->LookupRunning());
    pSock.reset();
}

TEST_F(AsyncDNSSocketTest, DestroyingDuringALookupWaitsForItsThread) {
    CHeldResolver resolver;
    auto pSock = std::make_unique<CProbeSocket>();
    ASSERT_TRUE(pSock->Create());
    EXPECT_TRUE(pSock->Connect("held.test", 9));
    // The name is being looked up, and stays so until released.
    ASSERT_TRUE(resolver.WaitForLookups(1));
    ASSERT_TRUE(pSock->LookupRunning());
    const HWND hLookup = pSock->LookupWindow();
    ASSERT_TRUE(IsWindow(hLookup));
    pSock.reset();
    // The socket's thread gave up its lookup and ended, its window with it, before the answer came.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hLookup); }));
    // The answer that comes now finds nothing waiting for it.
    resolver.Release();
    ASSERT_TRUE(resolver.WaitForThreadsToEnd());
    PumpQuiet();
}

TEST_F(AsyncDNSSocketTest, DestroyingRightAfterARealLookupStartsEndsItsThread) {
    for (const char* pszHost : {"localhost", "nonexistent.invalid"}) {
        SCOPED_TRACE(pszHost);
        auto pSock = std::make_unique<CProbeSocket>();
        ASSERT_TRUE(pSock->Create());
        EXPECT_TRUE(pSock->Connect(pszHost, 9));
        const HWND hLookup = pSock->LookupWindow();
        ASSERT_NE(hLookup, nullptr);
        pSock.reset(); // the lookup thread must be done with the object before it goes
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hLookup); }));
    }
    PumpQuiet(); // a result posted before the cancel finds no socket
}

} // namespace
