// Telnet items: the desktop's terminal starts with the telnet client, the item's host and port as
// arguments of their own, and never for a host that is no host name or address.
#include "Tolvex/GopherListCtrl.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

const std::filesystem::path g_recorder = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "argv_recorder";

class TelnetTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        // The terminal is a recording stand-in: the launcher hands it what a terminal would get.
        setenv("ORVANTA_TERMINAL", g_recorder.c_str(), 1);
        setenv("ORVANTA_ARGV_LOG", Log().c_str(), 1);
    }
    std::filesystem::path Log() const { return m_env.Root() / "terminal.log"; }
    // The recorded arguments, once the file has appeared (at most a few seconds).
    std::string Recorded() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(Log()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadWholeFile(Log());
    }
};

// The client as the launcher names it: the real one's path, or the bare name when none is installed.
std::string ClientLine(const std::string& strRecorded) {
    const size_t nStart = strRecorded.find('\n') + 1;
    return strRecorded.substr(nStart, strRecorded.find('\n', nStart) - nStart);
}

} // namespace

TEST_F(TelnetTest, ATelnetItemStartsTheTerminalWithHostAndPort) {
    List().m_columns[0].Add("8Library catalogue");
    List().m_columns[1].Add("");
    List().m_columns[2].Add("library.example.org");
    List().m_columns[3].Add("2323");
    List().m_columns[4].Add("");
    List().m_strActions = "7";
    List().m_nItemCount = 1;
    List().OpenItem(0);
    const std::string strRecorded = Recorded();
    const std::string strClient = ClientLine(strRecorded);
    EXPECT_TRUE(strClient == "telnet" ||
                (strClient.size() > 7 && strClient.substr(strClient.size() - 7) == "/telnet"))
        << strClient;
    EXPECT_EQ(strRecorded, "-e\n" + strClient + "\nlibrary.example.org\n2323\n");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(TelnetTest, OnlyHostNamesAndAddressesReachTheCommand) {
    const struct {
        const char* pszHost;
        const char* pszPort;
        bool bStarted;
        const char* pszArguments; // host and port as recorded
    } cases[] = {
        {"127.0.0.1", "23", true, "127.0.0.1\n23\n"},
        {"::1", "", true, "::1\n"},
        {"bbs.example.org", "70000", true, "bbs.example.org\n"},
        {"-oProxyCommand=touch x", "23", false, ""},
        {"h.example;reboot", "23", false, ""},
        {"h.example 23 --extra", "", false, ""},
        {"$(reboot)", "", false, ""},
        {"", "23", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHost);
        std::filesystem::remove(Log());
        EXPECT_EQ(CGopherListCtrl::StartTelnet(c.pszHost, c.pszPort), c.bStarted ? TRUE : FALSE);
        if (c.bStarted) {
            const std::string strRecorded = Recorded();
            const std::string strPrefix = "-e\n" + ClientLine(strRecorded) + "\n";
            EXPECT_EQ(strRecorded, strPrefix + c.pszArguments);
        } else {
            EXPECT_FALSE(std::filesystem::exists(Log()));
        }
    }
}
