// The real web program: a first start writes its settings and folders; without the string module it
// stops with its message.
#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Path.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

// A started program that is stopped when the test ends.
class CChild {
public:
    explicit CChild(const std::filesystem::path& program) {
        std::string strPath = program.string();
        char* argv[] = {strPath.data(), nullptr};
        m_bStarted = posix_spawn(&m_pid, strPath.c_str(), nullptr, nullptr, argv, environ) == 0;
    }
    ~CChild() {
        if (m_bStarted && !m_bExited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_bStarted; }
    // Waits up to the bound for the program to end; true with its exit status when it did.
    bool WaitForExit(std::chrono::seconds bound, int& nStatus) {
        auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_bExited = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Running() {
        int nStatus = 0;
        return !WaitForExit(std::chrono::seconds(0), nStatus);
    }

private:
    pid_t m_pid = 0;
    bool m_bStarted = false;
    bool m_bExited = false;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WebStartTest : public IsolatedTest {
protected:
    void SetUp() override {
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
};

} // namespace

TEST_F(WebStartTest, FirstStartWritesSettingsAndFoldersAndKeepsRunning) {
    std::filesystem::path cache = m_env.DataHome() / "Orvanta/Application Extensions/Web/Cache";
    CChild web(g_webProgram);
    ASSERT_TRUE(web.Started());
    // The cache folder is the last thing the start makes before the main window.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::is_directory(cache) && std::chrono::steady_clock::now() < end && web.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(web.Running());

    for (const char* pszFolder : {"Download", "Application Extensions/Incoming", "Application Extensions/Sounds"})
        EXPECT_TRUE(std::filesystem::is_directory(m_env.DataHome() / "Orvanta" / pszFolder)) << pszFolder;
    CRegistryKey general(HKEY_CURRENT_USER, CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\General"));
    EXPECT_EQ(AfxHostPath(general.ReadString(CString("HomePath"))), (m_env.DataHome() / "Orvanta").string());
    CRegistryKey settings(HKEY_CURRENT_USER,
                          CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\Settings"));
    EXPECT_EQ(settings.ReadDWORD(CString("Cache Mode")), 2u);
    EXPECT_EQ(settings.ReadDWORD(CString("Cache Expiry Time")), 365u);
    EXPECT_EQ(settings.ReadDWORD(CString("Wizard")), 1u);
    EXPECT_EQ(ReadFile(BoxLog()), "");
}

TEST_F(WebStartTest, WithoutTheStringModuleItStopsWithItsMessage) {
    std::filesystem::path lone = m_env.Root() / "lone";
    std::filesystem::create_directories(lone);
    std::filesystem::copy_file(g_webProgram, lone / "web");

    CChild web(lone / "web");
    ASSERT_TRUE(web.Started());
    int nStatus = 0;
    ASSERT_TRUE(web.WaitForExit(std::chrono::seconds(30), nStatus));
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_NE(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(ReadFile(BoxLog()), "web\tResources.dll not found.\n");
    // Nothing was written: the start ended before the settings.
    EXPECT_FALSE(std::filesystem::exists(m_env.DataHome() / "Orvanta"));
}
