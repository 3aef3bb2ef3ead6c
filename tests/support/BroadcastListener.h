// A listener process on the broadcast bus (tests/peers/BroadcastListener.cpp), started by a test and
// killed when it goes, with what it recorded.
#pragma once

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CBroadcastListener {
public:
    // Starts the listener with its log at logFile and the options given ("--record", NAME, ...), and
    // waits (bounded) until it listens; Ready() tells whether it did.
    CBroadcastListener(const std::filesystem::path& logFile, const std::vector<std::string>& options);

    bool Ready() const { return m_bReady; }
    CChildProcess& Process() { return *m_pProcess; }
    pid_t Pid() const { return m_pProcess->Pid(); }
    // The complete lines of its log after the "ready" line.
    std::vector<std::string> Lines() const;
    const std::filesystem::path& Log() const { return m_log; }

private:
    std::filesystem::path m_log;
    std::unique_ptr<CChildProcess> m_pProcess;
    bool m_bReady = false;
};
