// The listener process of the broadcast-bus tests.
#include "tests/support/BroadcastListener.h"

#include <chrono>
#include <sstream>
#include <thread>

// Starts the listener process and polls its log every 10 ms until the first full line appears,
// which is the sign that it listens. The wait ends early when the process has gone, and after 20
// seconds at the latest; m_bReady then stays false. The log is the only channel back: Lines reads
// it afresh at each call.
CBroadcastListener::CBroadcastListener(const std::filesystem::path& logFile,
                                       const std::vector<std::string>& options)
    : m_log(logFile) {
    std::vector<std::string> args = {m_log.string()};
    args.insert(args.end(), options.begin(), options.end());
    m_pProcess = std::make_unique<CChildProcess>(
        std::filesystem::path(ORVANTA_BINARY_DIR) / "bin/broadcast_listener", args);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pProcess->Started() && std::chrono::steady_clock::now() < end) {
        if (ReadWholeFile(m_log).find('\n') != std::string::npos) {
            m_bReady = true;
            break;
        }
        if (!m_pProcess->Running())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> CBroadcastListener::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(m_log));
    std::string strLine;
    // Reaching the end of file means the last line has no newline yet and may be half written, so
    // it is left out.
    while (std::getline(in, strLine))
        if (!in.eof() && strLine.rfind("ready ", 0) != 0)
            lines.push_back(strLine);
    return lines;
}
