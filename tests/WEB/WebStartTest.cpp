// The real web program: a first start writes its settings and folders; without the string module it
// stops with its message.
#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SqliteLockHolder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

class WebStartTest : public IsolatedTest {
protected:
    void SetUp() override {
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    // Waits, at most the bound, until the box log holds a line; then the whole log.
    std::string WaitForBox(CChildProcess& web, std::chrono::seconds bound) {
        auto end = std::chrono::steady_clock::now() + bound;
        while (ReadWholeFile(BoxLog()).find('\n') == std::string::npos && web.Running() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ReadWholeFile(BoxLog());
    }
};

} // namespace

TEST_F(WebStartTest, FirstStartWritesSettingsAndFoldersAndKeepsRunning) {
    std::filesystem::path cache = m_env.DataHome() / "Orvanta/Application Extensions/Web/Cache";
    CChildProcess web(g_webProgram);
    ASSERT_TRUE(web.Started());
    CRegistryKey settings(HKEY_CURRENT_USER,
                          CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\Settings"));
    // The cache folder and the first-run settings come one after the other early in the start; wait for
    // the last of them, whatever the order, rather than read values still being written.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(std::filesystem::is_directory(cache) &&
             settings.ReadDWORD(CString("Cache Expiry Time")) == 365u &&
             settings.ReadDWORD(CString("Wizard")) == 1u) &&
           std::chrono::steady_clock::now() < end && web.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(web.Running());

    for (const char* pszFolder :
         {"Download", "Application Extensions/Incoming", "Application Extensions/Sounds"})
        EXPECT_TRUE(std::filesystem::is_directory(m_env.DataHome() / "Orvanta" / pszFolder)) << pszFolder;
    CRegistryKey general(HKEY_CURRENT_USER, CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\General"));
    EXPECT_EQ(AfxHostPath(general.ReadString(CString("HomePath"))), (m_env.DataHome() / "Orvanta").string());
    EXPECT_EQ(settings.ReadDWORD(CString("Cache Mode")), 2u);
    EXPECT_EQ(settings.ReadDWORD(CString("Cache Expiry Time")), 365u);
    EXPECT_EQ(settings.ReadDWORD(CString("Wizard")), 1u);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(WebStartTest, WithoutTheStringModuleItStopsWithItsMessage) {
    std::filesystem::path lone = m_env.Root() / "lone";
    std::filesystem::create_directories(lone);
    std::filesystem::copy_file(g_webProgram, lone / "web");

    CChildProcess web(lone / "web");
    ASSERT_TRUE(web.Started());
    int nStatus = 0;
    ASSERT_TRUE(web.WaitForExit(std::chrono::seconds(30), nStatus));
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_NE(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "web\tResources.dll not found.\n");
    // Nothing was written: the start ended before the settings.
    EXPECT_FALSE(std::filesystem::exists(m_env.DataHome() / "Orvanta"));
}

// Another program holds the registry locked for good: the start goes on, with one message that names the
// file, whether the file was the registry's own before or the other program made it.
TEST_F(WebStartTest, ALockedRegistryCostsTheStartOneMessage) {
    for (bool bOursFirst : {true, false}) {
        SCOPED_TRACE(bOursFirst ? "the registry's own file" : "a file the other program made");
        std::filesystem::remove(BoxLog());
        const std::filesystem::path file = m_env.Root() / (bOursFirst ? "ours.db" : "theirs.db");
        setenv("ORVANTA_REGISTRY", file.c_str(), 1);
        if (bOursFirst) {
            CRegistryKey general(HKEY_CURRENT_USER,
                                 CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\General"));
            general.WriteDWORD(CString("TipOfTheDay"), 0);
        }
        CSqliteLockHolder holder(file, m_env.Root() / "holder");
        ASSERT_TRUE(holder.WaitUntilHeld());
        CChildProcess web(g_webProgram);
        ASSERT_TRUE(web.Started());
        const std::string strLog = WaitForBox(web, std::chrono::seconds(30));
        std::string strWindowsName = "Z:" + file.string();
        for (char& ch : strWindowsName)
            if (ch == '/')
                ch = '\\';
        EXPECT_EQ(strLog, "web\tThe registry \"" + strWindowsName +
                              "\" is locked by another program. Settings that cannot be read take their "
                              "defaults, and changes to them are not saved.\n");
        // Past the message the start goes on.
        EXPECT_TRUE(web.Running());
    }
}

// A file given to open that is no document of the browser's: the class library's word for it.
TEST_F(WebStartTest, AFileThatIsNoDocumentIsSaidToBeOfAnUnexpectedFormat) {
    std::string strRandom;
    for (int i = 0; i < 4096; ++i)
        strRandom += static_cast<char>((i * 7919 + 13) % 251);
    const std::filesystem::path file = m_env.Root() / "random.web";
    std::ofstream(file, std::ios::binary) << strRandom;
    CChildProcess web(g_webProgram, {"/f", file.string()});
    ASSERT_TRUE(web.Started());
    EXPECT_EQ(WaitForBox(web, std::chrono::seconds(30)), "web\tUnexpected file format.\n");
}

// A "file" URL on the command line that names a pipe or a device: the open-failure message at once, and
// the program goes on, where a read would have held it for good.
TEST_F(WebStartTest, AFileUrlOfAPipeOrADeviceIsNotRead) {
    const std::filesystem::path fifo = m_env.Root() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& strPath : {fifo.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(strPath);
        std::filesystem::remove(BoxLog());
        CChildProcess web(g_webProgram, {"file://" + strPath});
        ASSERT_TRUE(web.Started());
        EXPECT_EQ(WaitForBox(web, std::chrono::seconds(30)),
                  "web\tUnable to Open File \"" + strPath + "\"\n");
        EXPECT_TRUE(web.Running());
    }
}
