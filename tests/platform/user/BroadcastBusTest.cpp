// SendMessage(HWND_BROADCAST) across processes: real listener processes on the bus, each recording
// what reached its top-level window; processes that broadcast at once, one that hangs, one that died.
#include "platform/user/BroadcastBus_p.h"
#include "platform/user/WinUser.h"
#include "tests/support/BroadcastListener.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds bound = 10s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// What the test's own top-level window received, and whether it came while the test was broadcasting.
struct CReceived {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
    bool bDuringBroadcast;
};
std::vector<CReceived> g_received;
bool g_bBroadcasting = false;

LRESULT OwnWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg >= WM_USER)
        g_received.push_back({nMsg, wParam, lParam, g_bBroadcasting});
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

class BroadcastBusTest : public IsolatedTest {
protected:
    void SetUp() override {
        m_nUpdate = RegisterWindowMessage("BRELMONT_INCOMING_UPDATE");
        m_nGo = RegisterWindowMessage("ORVANTA_TEST_GO");
        m_nReply = RegisterWindowMessage("ORVANTA_TEST_REPLY");
        ASSERT_NE(m_nUpdate, 0u);
        WNDCLASS wc{};
        wc.lpfnWndProc = &OwnWindowProc;
        wc.lpszClassName = "BroadcastBusTestWindow";
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, "BroadcastBusTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_hWnd);
        g_received.clear();
    }

    // Starts a listener and waits until it listens.
    std::unique_ptr<CBroadcastListener> Start(const std::string& strTag,
                                              const std::vector<std::string>& args) {
        auto pListener = std::make_unique<CBroadcastListener>(m_env.TempDir() / (strTag + ".log"), args);
        EXPECT_TRUE(pListener->Ready()) << strTag << " never became ready";
        return pListener;
    }

    std::set<std::string> BusSockets() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_env.RuntimeDir() / "bus", ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Broadcasts from the test thread; the real time it took.
    std::chrono::milliseconds Broadcast(UINT nMsg, WPARAM wParam, LPARAM lParam) {
        const auto start = std::chrono::steady_clock::now();
        g_bBroadcasting = true;
        SendMessage(HWND_BROADCAST, nMsg, wParam, lParam);
        g_bBroadcasting = false;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    UINT m_nUpdate = 0;
    UINT m_nGo = 0;
    UINT m_nReply = 0;
    HWND m_hWnd = nullptr;
};

TEST_F(BroadcastBusTest, ReachesEveryProcessOnceWithItsIntegers) {
    auto first = Start("first", {"--record", "BRELMONT_INCOMING_UPDATE"});
    auto second = Start("second", {"--record", "brelmont_incoming_update"});
    ASSERT_EQ(BusSockets().size(), 3u); // both listeners and this process

    // Someone of the user's who connects and says nothing useful keeps nobody from hearing the rest.
    int fdJunk = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string strSocket = (m_env.RuntimeDir() / "bus" / *BusSockets().begin()).string();
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", strSocket.c_str());
    ASSERT_EQ(connect(fdJunk, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(write(fdJunk, "junk", 4), 4);

    struct {
        WPARAM wParam;
        LPARAM lParam;
        const char* pszLine;
    } const cases[] = {
        {0, 0, "BRELMONT_INCOMING_UPDATE 0 0"},
        {7, -3, "BRELMONT_INCOMING_UPDATE 7 -3"},
        {static_cast<WPARAM>(UINT64_MAX), static_cast<LPARAM>(INT64_MIN),
         "BRELMONT_INCOMING_UPDATE 18446744073709551615 -9223372036854775808"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Broadcast(m_nUpdate, c.wParam, c.lParam);
        expected.push_back(c.pszLine);
        // The send returned after each process's window handled it: the logs are complete now.
        EXPECT_EQ(first->Lines(), expected) << c.pszLine;
        // The name is registered without letter case, and logged as the listener spelt it.
        std::vector<std::string> lower;
        for (const std::string& strLine : expected)
            lower.push_back("brelmont_incoming_update" + strLine.substr(strLine.find(' ')));
        EXPECT_EQ(second->Lines(), lower) << c.pszLine;
        ASSERT_FALSE(g_received.empty());
        EXPECT_EQ(g_received.back().nMsg, m_nUpdate);
        EXPECT_EQ(g_received.back().wParam, c.wParam);
        EXPECT_EQ(g_received.back().lParam, c.lParam);
    }
    EXPECT_EQ(g_received.size(), std::size(cases));
    close(fdJunk);

    // A message that is not registered may carry pointers: it stays in this process.
    Broadcast(WM_USER + 5, 1, 2);
    ASSERT_EQ(g_received.size(), std::size(cases) + 1);
    EXPECT_EQ(g_received.back().nMsg, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(first->Lines().size(), expected.size());
    EXPECT_EQ(second->Lines().size(), expected.size());
}

TEST_F(BroadcastBusTest, ProcessesBroadcastingAtOnceAllHearEachOther) {
    // Each listener, told to go, broadcasts from inside its own handler while this process and the
    // others wait on theirs.
    std::vector<std::unique_ptr<CBroadcastListener>> relays;
    for (const char* pszTag : {"a", "b", "c"})
        relays.push_back(Start(
            pszTag, {"--relay", "ORVANTA_TEST_GO", "ORVANTA_TEST_REPLY", "--record", "ORVANTA_TEST_REPLY"}));
    const auto elapsed = Broadcast(m_nGo, 42, 0);
    // Waiting on each other would have run into the bound.
    EXPECT_LT(elapsed, kBroadcastAnswerTime - 1s);

    std::set<LPARAM> repliers;
    for (const CReceived& received : g_received)
        if (received.nMsg == m_nReply) {
            EXPECT_TRUE(received.bDuringBroadcast);
            EXPECT_EQ(received.wParam, 42u);
            repliers.insert(received.lParam);
        }
    std::set<LPARAM> pids;
    for (const auto& pRelay : relays)
        pids.insert(pRelay->Pid());
    EXPECT_EQ(repliers, pids);
    for (const auto& pRelay : relays) {
        // Every reply, its own included (a broadcast reaches the sender's windows too), in any order
        // around its own relay: each process answered "go" only after its reply had reached everyone.
        std::vector<std::string> lines = pRelay->Lines();
        EXPECT_EQ(lines.size(), 4u) << pRelay->Log();
        std::set<std::string> all = {"relayed ORVANTA_TEST_REPLY"};
        for (const auto& pOther : relays)
            all.insert("ORVANTA_TEST_REPLY 42 " + std::to_string(pOther->Pid()));
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), all);
    }
}

TEST_F(BroadcastBusTest, AProcessThatEndedLeavesNoSocketInTheWay) {
    auto alive = Start("alive", {"--record", "BRELMONT_INCOMING_UPDATE"});
    const std::set<std::string> withAlive = BusSockets();
    auto killed = Start("killed", {"--record", "BRELMONT_INCOMING_UPDATE"});
    auto quitting = Start("quitting", {"--quit", "BRELMONT_INCOMING_UPDATE"});
    ASSERT_EQ(BusSockets().size(), 4u);

    // A program that ends by itself takes its socket with it.
    Broadcast(m_nUpdate, 1, 0);
    int nStatus = 0;
    ASSERT_TRUE(quitting->Process().WaitForExit(10s, nStatus));
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);

    // One that is killed cannot; the next sender removes it and does not wait for it.
    kill(killed->Pid(), SIGKILL);
    ASSERT_TRUE(killed->Process().WaitForExit(10s, nStatus));
    EXPECT_EQ(BusSockets().size(), 3u);
    const auto elapsed = Broadcast(m_nUpdate, 2, 0);
    EXPECT_LT(elapsed, kBroadcastAnswerTime - 1s);
    EXPECT_EQ(BusSockets(), withAlive);
    EXPECT_EQ(alive->Lines(),
              (std::vector<std::string>{"BRELMONT_INCOMING_UPDATE 1 0", "BRELMONT_INCOMING_UPDATE 2 0"}));
}

TEST_F(BroadcastBusTest, AHangingProcessCostsTheBoundWhileTheSenderStillAnswers) {
    auto hanging = Start("hanging", {"--hang", "ORVANTA_TEST_GO"});
    auto recorder = Start("recorder", {"--record", "ORVANTA_TEST_GO"});
    auto relay = Start("relay", {"--relay", "ORVANTA_TEST_GO", "ORVANTA_TEST_REPLY"});
    // And one killed just before, whose socket is still there: it costs no bound of its own.
    auto killed = Start("killed", {"--record", "ORVANTA_TEST_GO"});
    const std::set<std::string> withKilled = BusSockets();
    ASSERT_EQ(withKilled.size(), 5u);
    kill(killed->Pid(), SIGKILL);
    int nStatus = 0;
    ASSERT_TRUE(killed->Process().WaitForExit(10s, nStatus));

    const auto elapsed = Broadcast(m_nGo, 5, 6);
    EXPECT_GE(elapsed, kBroadcastAnswerTime - 100ms);
    EXPECT_LT(elapsed, kBroadcastAnswerTime + 3s);
    EXPECT_EQ(BusSockets().size(), 4u);
    EXPECT_EQ(killed->Lines(), std::vector<std::string>{});
    EXPECT_EQ(recorder->Lines(), std::vector<std::string>{"ORVANTA_TEST_GO 5 6"});
    EXPECT_EQ(hanging->Lines(), std::vector<std::string>{"hanging"});
    // The relay's broadcast reached this process while it waited for the hanging one.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].nMsg, m_nReply);
    EXPECT_EQ(g_received[1].lParam, static_cast<LPARAM>(relay->Pid()));
    EXPECT_TRUE(g_received[1].bDuringBroadcast);
    // The relay waits its own bound for the hanging one, then goes on.
    EXPECT_TRUE(
        WaitFor([&] { return relay->Lines() == std::vector<std::string>{"relayed ORVANTA_TEST_REPLY"}; }));
}

} // namespace
