// Host lookups with names that resolve locally or fail at once, and lookups held by the test's
// resolver: gethostname, gethostbyname, and WSAAsyncGetHostByName with WSACancelAsyncRequest.
#include "platform/user/WinUser.h"
#include "platform/winsock/WinSock.h"
#include "tests/support/HeldResolver.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises the blocking and the window-message host lookups against answers known beforehand. In
// the asynchronous tests a request goes out with m_hWnd, AnswerWindowProc stores what comes back
// in the file's globals, and the test pumps messages until those globals change. SetUp has to
// empty them before a request is made, or an earlier test's answer would end the wait. The tests
// on gethostname and gethostbyname need no window and read the result or the last error directly.
constexpr UINT WM_HOST_FOUND = WM_USER + 77;
constexpr UINT WM_MARK = WM_USER + 78;

struct CAnswer {
    // Taken from wParam; the tests match it with the handle the request returned, which tells two
    // outstanding lookups apart.
    HANDLE hTask;
    int nError;
    // From the low word of lParam, while the error sits in the high word. After a success the
    // tests take it as the number of buffer bytes in use.
    int nBufLen;
};

// Global because a window procedure is a plain function with no way to reach the fixture object.
std::vector<CAnswer> g_answers;
bool g_bMarked = false;

LRESULT AnswerWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_HOST_FOUND) {
        g_answers.push_back(
            {reinterpret_cast<HANDLE>(wParam), WSAGETASYNCERROR(lParam), WSAGETASYNCBUFLEN(lParam)});
        return 0;
    }
    // Gives a test a message of its own to wait for, so it can tell that everything posted earlier
    // has been handled.
    if (nMsg == WM_MARK) {
        g_bMarked = true;
        return 0;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

class HostLookupTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_answers.clear();
        g_bMarked = false;
        WNDCLASS wc{};
        wc.lpfnWndProc = AnswerWindowProc;
        wc.lpszClassName = "HostLookupTestWindow";
        // The result is not looked at, as each test registers the same class name again; the
        // assertion on the window is what catches a class that cannot be used.
        RegisterClass(&wc);
        m_hWnd =
            CreateWindowEx(0, "HostLookupTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hWnd);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    HWND m_hWnd = nullptr;
    // Aligned because the tests read a HOSTENT in place from its first byte.
    alignas(HOSTENT) char m_buf[MAXGETHOSTSTRUCT];
};

TEST_F(HostLookupTest, LocalhostGivesItsAddressInTheCallersBuffer) {
    HANDLE hTask = WSAAsyncGetHostByName(m_hWnd, WM_HOST_FOUND, "localhost", m_buf, sizeof(m_buf));
    ASSERT_NE(nullptr, hTask);
    ASSERT_TRUE(PumpUntil([] { return !g_answers.empty(); }));
    ASSERT_EQ(1u, g_answers.size());
    EXPECT_EQ(hTask, g_answers[0].hTask);
    EXPECT_EQ(0, g_answers[0].nError);
    // Strictly more than the structure, since the name, the alias list and the address have to
    // follow it in the same buffer.
    EXPECT_GT(g_answers[0].nBufLen, static_cast<int>(sizeof(HOSTENT)));
    EXPECT_LE(g_answers[0].nBufLen, MAXGETHOSTSTRUCT);

    const HOSTENT* pEntry = reinterpret_cast<const HOSTENT*>(m_buf);
    EXPECT_EQ(AF_INET, pEntry->h_addrtype);
    EXPECT_EQ(4, pEntry->h_length);
    ASSERT_NE(nullptr, pEntry->h_name);
    ASSERT_NE(nullptr, pEntry->h_aliases);
    // The alias list exists but holds only its null terminator, so callers may walk it without
    // checking the list pointer first.
    EXPECT_EQ(nullptr, pEntry->h_aliases[0]);
    ASSERT_NE(nullptr, pEntry->h_addr_list[0]);
    // Everything the entry points at lies inside the buffer.
    for (const char* p : {pEntry->h_name, pEntry->h_addr_list[0]}) {
        EXPECT_GE(p, m_buf);
        EXPECT_LT(p, m_buf + g_answers[0].nBufLen);
    }
    in_addr addr;
    // Copied out because h_addr_list gives char pointers, which promise no alignment for an
    // in_addr.
    std::memcpy(&addr, pEntry->h_addr_list[0], sizeof(addr));
    EXPECT_EQ(htonl(INADDR_LOOPBACK), addr.s_addr);
}

// Each case runs a request that starts properly and fails later, so the handle is valid and the
// error comes with the message. The second group never starts: the handle is null and the reason
// is in WSAGetLastError.
TEST_F(HostLookupTest, FailuresArriveAsTheAnswersError) {
    struct CCase {
        const char* pszName;
        int nBufLen;
        int nExpected;
    };
    const CCase cases[] = {
        {"nonexistent.invalid", MAXGETHOSTSTRUCT, WSAHOST_NOT_FOUND},
        {"localhost", static_cast<int>(sizeof(HOSTENT)), WSAENOBUFS}, // no room for the rest
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Without this the answer of the previous case would satisfy the wait below at once.
        g_answers.clear();
        // A known pattern makes a write by the failing lookup visible in the first byte.
        std::memset(m_buf, 0x5A, sizeof(m_buf));
        HANDLE hTask = WSAAsyncGetHostByName(m_hWnd, WM_HOST_FOUND, c.pszName, m_buf, c.nBufLen);
        ASSERT_NE(nullptr, hTask);
        ASSERT_TRUE(PumpUntil([] { return !g_answers.empty(); }));
        EXPECT_EQ(hTask, g_answers[0].hTask);
        EXPECT_EQ(c.nExpected, g_answers[0].nError);
        EXPECT_EQ(0x5A, static_cast<unsigned char>(m_buf[0])) << "a failed lookup writes nothing";
    }

    // Requests that cannot start fail at once.
    EXPECT_EQ(nullptr, WSAAsyncGetHostByName(m_hWnd, WM_HOST_FOUND, nullptr, m_buf, sizeof(m_buf)));
    EXPECT_EQ(WSAEFAULT, WSAGetLastError());
    EXPECT_EQ(nullptr, WSAAsyncGetHostByName(nullptr, WM_HOST_FOUND, "localhost", m_buf, sizeof(m_buf)));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
}

// Holds two lookups in the resolver, cancels one and releases both. Only the other may answer; its
// filled buffer shows that the release really let lookups finish, so the silence of the first is
// due to the cancel.
TEST_F(HostLookupTest, CancelReturnsAtOnceAndSilencesTheRequest) {
    CHeldResolver resolver;
    alignas(HOSTENT) char other[MAXGETHOSTSTRUCT];
    std::memset(m_buf, 0x5A, sizeof(m_buf));
    std::memset(other, 0x5A, sizeof(other));
    HANDLE hTask = WSAAsyncGetHostByName(m_hWnd, WM_HOST_FOUND, "held.test", m_buf, sizeof(m_buf));
    ASSERT_NE(nullptr, hTask);
    // A second lookup, left alone, shows what the cancelled one would have done.
    HANDLE hOther = WSAAsyncGetHostByName(m_hWnd, WM_HOST_FOUND, "other.test", other, sizeof(other));
    ASSERT_NE(nullptr, hOther);
    // Both are under way and stay so until released: the cancel cannot come too late.
    ASSERT_TRUE(resolver.WaitForLookups(2));
    // The lookup is still held here, so a cancel that waited for it to finish could not return
    // within the 500 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, WSACancelAsyncRequest(hTask));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    resolver.Release();
    // Once the threads have ended nothing more can be posted, which is what lets the mark stand
    // for the end of the answers.
    ASSERT_TRUE(resolver.WaitForThreadsToEnd());
    // Whatever the lookups posted is queued before this mark.
    PostMessage(m_hWnd, WM_MARK, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return g_bMarked; }));
    // Two requests were made, so a count of 2 here would mean that the cancelled one still
    // answered.
    ASSERT_EQ(1u, g_answers.size());
    EXPECT_EQ(hOther, g_answers[0].hTask);
    EXPECT_EQ(0, g_answers[0].nError);
    EXPECT_NE(0x5A, static_cast<unsigned char>(other[0]));
    EXPECT_EQ(0x5A, static_cast<unsigned char>(m_buf[0])) << "a cancelled lookup leaves the buffer alone";

    // A task that is no longer running cannot be cancelled.
    for (HANDLE hDone : {hTask, hOther}) {
        // Cleared so that the error read below can only come from this call, not from the previous
        // round.
        WSASetLastError(0);
        EXPECT_EQ(SOCKET_ERROR, WSACancelAsyncRequest(hDone));
        EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    }
    EXPECT_EQ(SOCKET_ERROR,
              WSACancelAsyncRequest(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x7fffffff))));
}

// Asks for the name with ample room first, then derives the tight sizes from its length. For a
// 3-letter name a buffer of 4 succeeds, while 3 and 0 fail with WSAEFAULT.
TEST(HostNameTest, TheHostsOwnNameFitsOrFailsWithFault) {
    char szName[256] = "";
    ASSERT_EQ(0, gethostname(szName, static_cast<int>(sizeof(szName))));
    const size_t nLength = std::strlen(szName);
    ASSERT_GT(nLength, 0u);
    struct CCase {
        int nBufLen;
        int nExpected;
    };
    const CCase cases[] = {
        {static_cast<int>(nLength) + 1, 0},        // exactly the name and its terminator
        {static_cast<int>(nLength), SOCKET_ERROR}, // one byte short: nothing cut off silently
        {0, SOCKET_ERROR},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nBufLen);
        // One byte larger than announced, so that the case of length 0 still passes a real pointer
        // and fails for its length alone.
        std::vector<char> buf(static_cast<size_t>(c.nBufLen) + 1, '\x5A');
        WSASetLastError(0);
        EXPECT_EQ(c.nExpected, gethostname(buf.data(), c.nBufLen));
        if (c.nExpected == 0)
            EXPECT_STREQ(szName, buf.data());
        else
            EXPECT_EQ(WSAEFAULT, WSAGetLastError());
    }
    // Here the length is plausible and the pointer is null, the reverse of the zero-length case.
    EXPECT_EQ(SOCKET_ERROR, gethostname(nullptr, 16));
    EXPECT_EQ(WSAEFAULT, WSAGetLastError());
}

TEST(HostNameTest, LookupsAnswerAnEntryOrAWinsockError) {
    struct CCase {
        const char* pszName;
        bool bFound;
        int nError;
    };
    const CCase cases[] = {
        {"localhost", true, 0},
        {"127.0.0.1", true, 0}, // a dotted address is its own entry
        {"nonexistent.invalid", false, WSAHOST_NOT_FOUND},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        WSASetLastError(0);
        // The entry belongs to the library and is not freed; the checks read it before the next
        // round looks up another name.
        const HOSTENT* pEntry = gethostbyname(c.pszName);
        if (!c.bFound) {
            EXPECT_EQ(nullptr, pEntry);
            EXPECT_EQ(c.nError, WSAGetLastError());
            continue;
        }
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(AF_INET, pEntry->h_addrtype);
        EXPECT_EQ(4, pEntry->h_length);
        ASSERT_NE(nullptr, pEntry->h_name);
        EXPECT_NE('\0', pEntry->h_name[0]);
        ASSERT_NE(nullptr, pEntry->h_aliases);
        EXPECT_EQ(nullptr, pEntry->h_aliases[0]);
        ASSERT_NE(nullptr, pEntry->h_addr_list[0]);
        in_addr addr;
        std::memcpy(&addr, pEntry->h_addr_list[0], sizeof(addr));
        EXPECT_EQ(htonl(INADDR_LOOPBACK), addr.s_addr);
    }
}

TEST(HostNameTest, EachThreadKeepsItsOwnEntry) {
    const HOSTENT* pMine = gethostbyname("127.0.0.1");
    ASSERT_NE(nullptr, pMine);
    // Copied before the second lookup, because pMine points at storage that a shared entry would
    // overwrite.
    const std::string strMine = pMine->h_name;
    const HOSTENT* pOther = nullptr;
    // Joined before the comparison, so pOther is set by then. It is only compared and never
    // followed, as the entry belonged to a thread that has ended.
    std::thread([&pOther] { pOther = gethostbyname("localhost"); }).join();
    EXPECT_NE(pMine, pOther);
    EXPECT_EQ(strMine, pMine->h_name) << "another thread's lookup leaves this thread's entry alone";
}

} // namespace
