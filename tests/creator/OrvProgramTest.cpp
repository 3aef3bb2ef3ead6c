// The real orv program: the install and uninstall switches, and a command line that names a file which
// is not the shell's empty new file.
#include "platform/ole/DesktopMirror.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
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

// Runs the built orv program as a child process and judges it by its exit status, the registry,
// the desktop entry, the files on disk and the message box log. SetUp names the log file in the
// environment, which has to happen before RunOrv starts the child. RunOrv returns after the child
// has ended, so ClassesValue, which reads the registry from the test process, sees the finished
// result.
extern char** environ;

namespace {

const std::filesystem::path g_orvProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "orv";

// Runs the program with the arguments to its end, within a bound; the exit status or -1.
int RunOrv(const std::vector<std::string>& args) {
    CChildProcess orv(g_orvProgram, args);
    int nStatus = 0;
    if (!orv.Started())
        return -1;
    // Without the bound, a program waiting for input would hang the whole test run.
    if (!orv.WaitForExit(std::chrono::seconds(30), nStatus)) {
        ADD_FAILURE() << "orv did not end";
        return -1;
    }
    // A child ended by a signal has no exit status and gives -1 as well, which no normal exit can
    // produce, as those lie between 0 and 255.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// Any failure to open or read gives "<missing>", so an absent value can be told from one that is
// present but empty. A null name reads the key's default value.
std::string ClassesValue(const char* pszKey, const char* pszName = nullptr) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<missing>";
    char szData[4096] = "";
    DWORD cbData = sizeof szData;
    DWORD dwType = 0;
    const LONG lResult =
        RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &cbData);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS)
        return "<missing>";
    // The size counts the terminating zero, which is dropped: a stored empty string has size 1 and
    // gives length 0. Size 0 is handled apart because subtracting 1 from the unsigned value would
    // wrap around to a huge length.
    return std::string(szData, cbData ? cbData - 1 : 0);
}

class OrvProgramTest : public IsolatedTest {
protected:
    void SetUp() override { setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1); }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
};

} // namespace

TEST_F(OrvProgramTest, InstallRegistersAndUninstallRemoves) {
    ASSERT_EQ(RunOrv({"/RegServer"}), 0);
    // Builds the registered form of the program's path: links resolved, drive Z: standing for the
    // root, and then backslashes for slashes, so /a/bin/orv becomes Z:\a\bin\orv.
    const std::string strProgram = "Z:" + std::filesystem::canonical(g_orvProgram).string();
    std::string strExpected = strProgram;
    for (char& ch : strExpected)
        if (ch == '/')
            ch = '\\';
    EXPECT_EQ(ClassesValue(".Orv"), "BrelmontOrvantaCreator");
    EXPECT_EQ(ClassesValue(".Orv\\ShellNew", "Command"), strExpected + " %1");
    // The value must exist with empty data; if it were absent, the result would be "<missing>".
    EXPECT_EQ(ClassesValue(".Orv\\ShellNew", "NullFile"), "");
    EXPECT_EQ(ClassesValue("BrelmontOrvantaCreator"), "Internet Component");
    // Unlike the ShellNew command, the open command has no %1, so it starts the program without
    // arguments, the case the next test runs.
    EXPECT_EQ(ClassesValue("BrelmontOrvantaCreator\\shell\\open\\command"), strExpected);

    const std::string strEntry = CDesktopMirror::DocumentEntryPath("BrelmontOrvantaCreator");
    EXPECT_TRUE(std::filesystem::exists(strEntry));

    // Written in lower case where the install switch has capitals.
    ASSERT_EQ(RunOrv({"/unregserver"}), 0);
    EXPECT_FALSE(std::filesystem::exists(strEntry));
    EXPECT_EQ(ClassesValue(".Orv"), "<missing>");
    EXPECT_EQ(ClassesValue("BrelmontOrvantaCreator"), "<missing>");
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(OrvProgramTest, NoArgumentsRegistersAsTheOpenCommandDoes) {
    ASSERT_EQ(RunOrv({}), 0);
    EXPECT_EQ(ClassesValue(".Orv"), "BrelmontOrvantaCreator");
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(OrvProgramTest, AFileThatIsNotAnEmptyNewFileIsRefusedAndLeftAlone) {
    const std::filesystem::path file = m_env.Root() / "notes.txt";
    std::ofstream(file) << "keep me";
    // A refusal also ends with status 0, so only the log and the untouched file show that it took
    // place.
    ASSERT_EQ(RunOrv({file.string()}), 0);
    EXPECT_EQ(ReadWholeFile(file), "keep me");
    const std::string strLog = ReadWholeFile(BoxLog());
    EXPECT_NE(strLog.find("orv\t"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("notes.txt"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("is not an empty new file"), std::string::npos) << strLog;

    // A mistyped switch is a file name too: nothing is registered, nothing created.
    ASSERT_EQ(RunOrv({"-regserver"}), 0);
    EXPECT_EQ(ClassesValue(".Orv"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "-regserver"));
}
