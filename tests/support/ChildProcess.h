// A real program of the suite started by a test, without a shell, and stopped when the test ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

class CChildProcess {
public:
    // Starts the program with the arguments and the test's environment; its standard error goes to the
    // file when one is named (the trace channel writes there when ORVANTA_TRACE is set).
    CChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                  const std::filesystem::path& errorFile = {});
    // Kills the program when it still runs.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_bStarted; }
    pid_t Pid() const { return m_pid; }
    bool Running();
    // Waits up to the bound for the program to end; true with its wait status when it did.
    bool WaitForExit(std::chrono::seconds bound, int& nStatus);

private:
    pid_t m_pid = 0;
    bool m_bStarted = false;
    bool m_bExited = false;
};

// The whole content of a file, or an empty text when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);
