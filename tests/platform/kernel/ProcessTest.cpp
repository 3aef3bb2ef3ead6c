// Program start from a Windows command line, without a shell.
#include "platform/kernel/Process.h"

#include "platform/kernel/Path.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Starts real programs from Windows command lines and judges the result by the files they leave in
// the test's own folder. Touch supplies a program that makes a file for each argument, so the file
// names show how the line was split into words. The started program runs on its own, so
// WaitForFile has to poll before a test looks at the results.
class ProcessTest : public IsolatedTest {
protected:
    // The touch program in Windows form, wherever the host keeps it.
    static std::string Touch() {
        // Takes the first of the two that can be executed. An empty result means neither was
        // found, and callers assert on that before building a command line.
        for (const char* pszPath : {"/usr/bin/touch", "/bin/touch"})
            if (access(pszPath, X_OK) == 0)
                return AfxWindowsPath(pszPath);
        return std::string();
    }
    // Waits, with a bound, for a file that the started program makes.
    static bool WaitForFile(const fs::path& path) {
        // A steady clock keeps the limit right when the system time is changed. The 20 seconds are
        // reached only when the file does not appear.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(ProcessTest, MissingProgramIsFileNotFound) {
    // The folders are missing here, which gives the path error. The absent file below lies in a
    // folder that exists and gives the file error.
    EXPECT_EQ(WinExec("Z:\\no\\such\\program arg", SW_SHOWNORMAL), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
    const std::string strMissing = AfxWindowsPath((m_env.Root() / "absent").string());
    EXPECT_EQ(WinExec(strMissing.c_str(), SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("orvanta-no-such-program-xyz", SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("", SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("C:\\Windows\\notepad.exe", SW_SHOWNORMAL), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
    // A folder is no program.
    DWORD dwPid = 0;
    // AfxCreateProcess reports failure by its return value and the last error, while WinExec
    // returns the error code itself.
    EXPECT_FALSE(AfxCreateProcess(AfxWindowsPath(m_env.Root().string()).c_str(), &dwPid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(ProcessTest, StartsProgramWithArgumentsUnchanged) {
    const std::string strTouch = Touch();
    ASSERT_FALSE(strTouch.empty());
    const fs::path dir = m_env.Root();
    // The blank in the name tests the quoting: without the quotes in strLine, touch would get
    // three arguments.
    const fs::path file = dir / "made by touch";
    const std::string strLine = "\"" + strTouch + "\" \"" + file.string() + "\"";
    // WinExec reports success by a value above 31; values up to that are error codes.
    EXPECT_GT(WinExec(strLine.c_str(), SW_SHOWNORMAL), 31u);
    EXPECT_TRUE(WaitForFile(file));
}

TEST_F(ProcessTest, NoShellInterpretsTheCommandLine) {
    const std::string strTouch = Touch();
    ASSERT_FALSE(strTouch.empty());
    const std::string d = m_env.Root().string();
    // Through a shell these words would run "touch x", pipe into "y" and expand "$(...)".
    const std::string strLine = strTouch + " " + d + "/a;touch " + d + "/x " + d + "/b|y " + d +
                                "/$(touch) \"" + d + "/q;touch " + d + "/r\" " + d + "/done";
    DWORD dwPid = 0;
    ASSERT_TRUE(AfxCreateProcess(strLine.c_str(), &dwPid));
    EXPECT_GT(dwPid, 0u);
    // "done" is the last argument and touch handles its arguments in order, so once it exists the
    // earlier ones have been dealt with and the checks below cannot run too early.
    ASSERT_TRUE(WaitForFile(m_env.Root() / "done"));
    EXPECT_TRUE(fs::exists(m_env.Root() / "a;touch"));
    EXPECT_TRUE(fs::exists(m_env.Root() / "x"));
    EXPECT_TRUE(fs::exists(m_env.Root() / "b|y"));
    EXPECT_TRUE(fs::exists(m_env.Root() / "$(touch)"));
    // A shell would have ended the first command at the semicolon and made "a", and the pipe would
    // likewise have left "b".
    EXPECT_FALSE(fs::exists(m_env.Root() / "a"));
    EXPECT_FALSE(fs::exists(m_env.Root() / "b"));
    // The quoted words are one argument, whose path lies in a folder that does not exist. touch
    // cannot make that file and goes on to the next one.
    EXPECT_FALSE(fs::exists(m_env.Root() / "r"));
}

TEST_F(ProcessTest, BareProgramNameIsSearchedOnPath) {
    const fs::path file = m_env.Root() / "from-path";
    // The name has no folder, so the program must be found through the search path.
    const std::string strLine = "touch " + file.string();
    EXPECT_GT(WinExec(strLine.c_str(), SW_SHOWNORMAL), 31u);
    EXPECT_TRUE(WaitForFile(file));
}

} // namespace
