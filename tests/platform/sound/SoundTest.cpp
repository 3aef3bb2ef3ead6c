// sndPlaySound: the player's command line, the fall-back player, silence without one, and the stop.
#include "platform/sound/Sound.h"

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests sndPlaySound in two ways: with a starter callback that sees the command line, and with
// small scripts that take the player's place in a private folder, the only one on PATH. The sound
// file's name holds spaces and a command substitution, so any pass through a shell would show.
// After each test the sound is stopped first, then the starter is removed and the old PATH put
// back.
class SoundTest : public IsolatedTest {
protected:
    void SetUp() override {
        const char* pszPath = std::getenv("PATH");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        m_strOldPath = pszPath ? pszPath : "";
        std::filesystem::create_directories(Bin());
        // Players installed on the machine are out of reach from here on; a test has just those it
        // writes itself.
        setenv("PATH", Bin().c_str(), 1);
        m_strFile = (m_env.Root() / "a b $(touch pwned).wav").string();
        // The tests need a file that exists, not one that can be played, so these four bytes will
        // do.
        std::ofstream(m_strFile) << "RIFF";
    }
    void TearDown() override {
        StopSoundNow();
        AfxSetSoundProcessStarter(nullptr);
        setenv("PATH", m_strOldPath.c_str(), 1);
    }
    // A null name asks for the current sound to stop.
    static void StopSoundNow() { sndPlaySound(nullptr, 0); }
    std::filesystem::path Bin() const { return m_env.Root() / "bin"; }
    void WritePlayer(const char* pszName, const std::string& strBody) {
        const std::filesystem::path path = Bin() / pszName;
        std::ofstream(path) << "#!/bin/sh\n" << strBody << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string m_strOldPath;
    std::string m_strFile;
};

TEST_F(SoundTest, CommandLineQuotesTheFileAndUsesNoShell) {
    std::vector<std::string> commands;
    AfxSetSoundProcessStarter([&](LPCSTR lpsz, DWORD* pdw) {
        commands.push_back(lpsz);
        *pdw = 0;
        return TRUE;
    });
    EXPECT_TRUE(sndPlaySound(AfxWindowsPath(m_strFile).c_str(), SND_ASYNC | SND_FILENAME));
    ASSERT_EQ(1u, commands.size());
    // Splitting the line again must give exactly two parts; without quotes the spaces in the name
    // would give more.
    const std::vector<std::string> args = AfxSplitCommandLine(commands[0].c_str());
    ASSERT_EQ(2u, args.size());
    EXPECT_EQ("paplay", args[0]);
    EXPECT_EQ(m_strFile, args[1]);
}

TEST_F(SoundTest, FallsBackToAplay) {
    std::vector<std::string> commands;
    AfxSetSoundProcessStarter([&](LPCSTR lpsz, DWORD*) {
        commands.push_back(lpsz);
        // The first start fails and the second succeeds, so paplay is tried and aplay takes over.
        return commands.size() == 2 ? TRUE : FALSE;
    });
    EXPECT_TRUE(sndPlaySound(m_strFile.c_str(), SND_ASYNC | SND_FILENAME | SND_LOOP));
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ("aplay", AfxSplitCommandLine(commands[1].c_str())[0]);
}

TEST_F(SoundTest, NoPlayerIsSilent) {
    // PATH holds only an empty folder: neither player exists.
    EXPECT_FALSE(sndPlaySound(m_strFile.c_str(), SND_ASYNC | SND_FILENAME));
}

TEST_F(SoundTest, MissingFileOrNoNameStartsNothing) {
    int nStarts = 0;
    AfxSetSoundProcessStarter([&](LPCSTR, DWORD*) {
        ++nStarts;
        return TRUE;
    });
    EXPECT_FALSE(sndPlaySound((m_env.Root() / "none.wav").c_str(), SND_ASYNC | SND_FILENAME));
    EXPECT_FALSE(sndPlaySound("", SND_ASYNC | SND_FILENAME));
    EXPECT_FALSE(sndPlaySound(nullptr, 0));
    // The counter proves that the calls were refused before any start, not after a failed one.
    EXPECT_EQ(0, nStarts);
}

TEST_F(SoundTest, RealPlayerGetsTheNameAsOneArgument) {
    const std::string strOut = (m_env.Root() / "args.txt").string();
    // The script writes its argument count and its first argument on separate lines. A name split
    // at its spaces would give a count above 1.
    WritePlayer("paplay", "printf '%s\\n' \"$#\" \"$1\" > '" + strOut + "'");
    EXPECT_TRUE(sndPlaySound(m_strFile.c_str(), SND_ASYNC | SND_FILENAME));
    std::string strText;
    // The redirection creates the file empty before printf fills it, so the loop waits for the
    // text and not for the file, up to 200 times 20 ms, four seconds.
    for (int i = 0; i < 200 && strText.find(".wav") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(strOut);
        strText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ("1\n" + m_strFile + "\n", strText);
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SoundTest, StopEndsThePlayer) {
    WritePlayer("paplay", "exec sleep 30");
    DWORD dwPid = 0;
    // Wraps the real process start only to learn the player's process id.
    AfxSetSoundProcessStarter([&](LPCSTR lpsz, DWORD* pdw) {
        BOOL b = AfxCreateProcess(lpsz, pdw);
        dwPid = *pdw;
        return b;
    });
    ASSERT_TRUE(sndPlaySound(m_strFile.c_str(), SND_ASYNC | SND_FILENAME));
    ASSERT_NE(0u, dwPid);
    // Signal 0 delivers nothing and only tests whether the process exists.
    EXPECT_EQ(0, kill(static_cast<pid_t>(dwPid), 0));
    StopSoundNow();
    bool bGone = false;
    // An ended child still answers signal 0 until its parent has collected it, so this waits up to
    // five seconds for both to happen.
    for (int i = 0; i < 250 && !bGone; ++i) {
        bGone = kill(static_cast<pid_t>(dwPid), 0) != 0;
        if (!bGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(bGone);
}

} // namespace
