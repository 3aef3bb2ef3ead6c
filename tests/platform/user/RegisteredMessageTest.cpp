// RegisterWindowMessage: one id per name for every process of the user.
#include "platform/user/WinUser.h"
#include "tests/support/TestEnvironment.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

namespace {

// Runs this test program again with only the child case, which registers the names and writes their ids.
std::string RunChild(const std::string& names, const std::filesystem::path& out) {
    setenv("ORVANTA_REGMSG_NAMES", names.c_str(), 1);
    setenv("ORVANTA_REGMSG_OUT", out.c_str(), 1);
    std::string filter = "--gtest_filter=RegisteredMessageChild.RegistersNames";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    unsetenv("ORVANTA_REGMSG_NAMES");
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(RegisteredMessageChild, RegistersNames) {
    const char* pszNames = std::getenv("ORVANTA_REGMSG_NAMES");
    if (!pszNames)
        GTEST_SKIP() << "run by RegisteredMessageTest only";
    std::ofstream out(std::getenv("ORVANTA_REGMSG_OUT"));
    std::string names = pszNames;
    for (size_t nStart = 0; nStart < names.size();) {
        size_t nEnd = names.find(',', nStart);
        if (nEnd == std::string::npos)
            nEnd = names.size();
        out << RegisterWindowMessage(names.substr(nStart, nEnd - nStart).c_str()) << ' ';
        nStart = nEnd + 1;
    }
}

TEST_F(IsolatedTest, RegisteredMessagesAreTheSameInEveryProcess) {
    const UINT nIncoming = RegisterWindowMessage("BRELMONT_INCOMING_UPDATE");
    ASSERT_GE(nIncoming, 0xC000u);
    // The name is compared without letter case; another name gets another id.
    EXPECT_EQ(RegisterWindowMessage("brelmont_incoming_update"), nIncoming);
    const UINT nOther = RegisterWindowMessage("commdlg_FindReplace");
    EXPECT_NE(nOther, nIncoming);
    EXPECT_GE(nOther, 0xC000u);

    // A second process sees the same ids and adds a name that this process then finds.
    std::string ids =
        RunChild("BRELMONT_INCOMING_UPDATE,ChildOnly,commdlg_FindReplace", m_env.TempDir() / "ids");
    const UINT nChildOnly = RegisterWindowMessage("ChildOnly");
    EXPECT_EQ(ids, std::to_string(nIncoming) + " " + std::to_string(nChildOnly) + " " +
                       std::to_string(nOther) + " ");
    EXPECT_NE(nChildOnly, nIncoming);
    EXPECT_NE(nChildOnly, nOther);
    EXPECT_TRUE(std::filesystem::exists(m_env.RuntimeDir() / "messages"));
}

TEST_F(IsolatedTest, RegisteringABadNameFails) {
    for (const char* pszName : {static_cast<const char*>(nullptr), "", "two\nlines"}) {
        SetLastError(0);
        EXPECT_EQ(RegisterWindowMessage(pszName), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}
