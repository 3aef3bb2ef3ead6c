// The real web program's register and unregister runs: what they leave in the registry and on the
// desktop, and that they end without a window.
#include "platform/kernel/Path.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RegistryRead.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// Runs a copy of the built web program as a child process and checks what it leaves behind in the
// registry and among the desktop's files. The test and the child meet only through the
// environment, the registry and files, so nothing is looked at inside the program. Runs with a
// switch must end first and are checked afterwards; the ordinary start does not end, so its
// registration is polled while it runs. A log file stands in for message boxes, and an empty one
// means that none was shown.
extern char** environ;

namespace {

const std::filesystem::path g_binDir = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin";
const char* const kClsid = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
// Ends in a backslash, so that key names are appended directly.
const std::string kSuite = "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\";

class WebRegisterTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Both variables are set before a child is started: one names the log for message boxes,
        // the other lets Qt run without a display.
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Installed in a folder with blanks, beside its string module and tips.
        m_folder = m_env.Root() / "Program Files" / "Orvanta";
        // The copy lies under the test's own root, so the paths expected in the registry differ
        // from those of the build folder and contain a blank.
        std::filesystem::create_directories(m_folder);
        for (const char* pszFile : {"web", "libResources.so", "Tips.hlp"})
            std::filesystem::copy_file(g_binDir / pszFile, m_folder / pszFile);
    }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    // The registry holds the path in its Windows form, while the desktop files hold the native
    // one.
    std::string Program() const { return AfxWindowsPath((m_folder / "web").string()); }

    // Runs web with the switch and expects it to end by itself, successfully and without a message.
    void Run(const char* pszSwitch) {
        CChildProcess web(m_folder / "web", {pszSwitch});
        ASSERT_TRUE(web.Started());
        int nStatus = 0;
        // The limit turns a run that waits on a window into a failure instead of a hang.
        ASSERT_TRUE(web.WaitForExit(std::chrono::seconds(60), nStatus)) << pszSwitch << " did not end";
        // Must come before the exit code is read, since WEXITSTATUS means something only for a
        // process that exited normally and was not ended by a signal.
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_EQ(ReadWholeFile(BoxLog()), "");
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(WebRegisterTest, RegserverWritesTheRegistrationAndEndsWithoutWindow) {
    Run("/regserver");

    std::string strClsidKey = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb"), "Web Page");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb\\shell\\open"), "Connect");
    // The path has blanks and stays unquoted in the registry, as the programs write it.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb\\shell\\open\\command"), Program() + " /f %1");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".Web"), "BrelmontWeb");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strClsidKey), "Web Page");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strClsidKey + "\\Verb\\0"), "Connect,0,2");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strClsidKey + "\\AuxUserType\\2"), "Page");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strClsidKey + "\\AuxUserType\\3"), "web");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strClsidKey + "\\LocalServer32"), Program());
    // The name leads to the class ID here, and the suite's CLSID key below leads from the ID back
    // to the name; both directions are checked.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb\\CLSID"), kClsid);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb\\protocol\\StdFileEditing\\verb\\0"), "Connect");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kSuite + "Schemes\\BrelmontWeb0", "Command"), "View Web Page");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kSuite + "Schemes\\BrelmontWeb0", "ClsID"), kClsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kSuite + "URLTypes", "http"), kClsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kSuite + "CLSID", kClsid), "BrelmontWeb");

    // The desktop's copy quotes the path, which has a blank.
    std::string strEntry = ReadWholeFile(m_env.DataHome() / "applications/orvanta-brelmontweb.desktop");
    // The registry's %1 has become %f, and the switch is quoted as well. The line break in the
    // search text makes sure that nothing follows %f.
    EXPECT_NE(strEntry.find("Exec=\"" + (m_folder / "web").string() + "\" \"/f\" %f\n"), std::string::npos)
        << strEntry;
    std::string strUrl = ReadWholeFile(m_env.DataHome() / "applications/orvanta-brelmontweb-url.desktop");
    EXPECT_NE(strUrl.find("MimeType=x-scheme-handler/http;\n"), std::string::npos) << strUrl;
    EXPECT_TRUE(std::filesystem::exists(m_env.DataHome() / "mime/packages/orvanta-brelmontweb.xml"));
}

TEST_F(WebRegisterTest, UnregserverRemovesWhatItRegisteredAndItsProfile) {
    Run("/regserver");
    // Without this the check for the missing profile key below would prove nothing, as it would
    // also hold if the key had never been written.
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\web"));
    Run("/unregserver");

    for (const std::string& strKey :
         {std::string("BrelmontWeb"), std::string(".Web"), std::string("CLSID\\") + kClsid})
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, strKey)) << strKey;
    // web was the only program: the suite's keys go on both sides.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont"));
    // The parent key is checked, not just the program's own, so a leftover empty branch fails too.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont"));
    for (const char* pszFile :
         {"applications/orvanta-brelmontweb.desktop", "applications/orvanta-brelmontweb-url.desktop",
          "mime/packages/orvanta-brelmontweb.xml"})
        EXPECT_FALSE(std::filesystem::exists(m_env.DataHome() / pszFile)) << pszFile;
}

TEST_F(WebRegisterTest, OrdinaryStartRegistersItselfAndKeepsRunning) {
    CChildProcess web(m_folder / "web", {});
    ASSERT_TRUE(web.Started());
    std::string strServerKey = std::string("CLSID\\") + kClsid + "\\LocalServer32";
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends on the first of three events: the key has its value, 60 seconds are over, or the
    // program has ended. The loop does not tell which, so the value is checked again after it.
    while (Value(HKEY_CLASSES_ROOT, strServerKey) != Program() && std::chrono::steady_clock::now() < end &&
           web.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, strServerKey), Program());
    // Read without a further wait, so the open command has to be in place by the time
    // LocalServer32 is.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontWeb\\shell\\open\\command"), Program() + " /f %1");
    // The main window keeps an ordinary start up.
    EXPECT_TRUE(web.Running());
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}
