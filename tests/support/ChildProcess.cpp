// A real program of the suite started by a test.
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Runs a program through posix_spawn and collects its end with waitpid. Running and the destructor
// depend on m_bExited, which WaitForExit sets once the process has been reaped.
extern char** environ;

CChildProcess::CChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& errorFile) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change until the spawn is done.
    for (std::string& strWord : words)
        argv.push_back(strWord.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    m_bStarted = posix_spawn(&m_pid, words[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
}

CChildProcess::~CChildProcess() {
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (m_bStarted && !m_bExited) {
        kill(m_pid, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(m_pid, nullptr, 0);
    }
}

bool CChildProcess::Running() {
    int nStatus = 0;
    return m_bStarted && !WaitForExit(std::chrono::seconds(0), nStatus);
}

bool CChildProcess::WaitForExit(std::chrono::seconds bound, int& nStatus) {
    if (!m_bStarted || m_bExited)
        return m_bExited;
    auto end = std::chrono::steady_clock::now() + bound;
    // Polls before looking at the clock, so a bound of 0 still checks once; Running relies on
    // that.
    for (;;) {
        if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_bExited = true;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
