// The lock holder: the peer script started through python3, with marker files for its two steps.
#include "tests/support/SqliteLockHolder.h"

#include <chrono>
#include <fstream>
#include <thread>

CSqliteLockHolder::CSqliteLockHolder(const std::filesystem::path& database,
                                     const std::filesystem::path& workFolder)
    : m_locked(workFolder / "lock-held"), m_release(workFolder / "lock-release") {
    std::filesystem::create_directories(workFolder);
    // Markers left by an earlier holder must go before the process starts, or WaitUntilHeld would
    // take an old one for a held lock.
    std::filesystem::remove(m_locked);
    std::filesystem::remove(m_release);
    const std::filesystem::path script =
        std::filesystem::path(ORVANTA_SOURCE_DIR) / "tests/peers/hold_sqlite_lock.py";
    m_pProcess = std::make_unique<CChildProcess>(
        "/usr/bin/python3",
        std::vector<std::string>{script.string(), database.string(), m_locked.string(), m_release.string()});
}

CSqliteLockHolder::~CSqliteLockHolder() {
    Release();
}

// Waits for the marker file, and gives up when the process has ended or ten seconds have passed.
// Call it before Release, which drops the process object used here.
bool CSqliteLockHolder::WaitUntilHeld() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(m_locked)) {
        if (!m_pProcess->Running() || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Creating the release marker tells the script to let go. The result says whether the process
// ended within ten seconds. A second call, such as the destructor's, finds no process and returns
// true.
bool CSqliteLockHolder::Release() {
    if (!m_pProcess)
        return true;
    std::ofstream(m_release).put('x');
    int nStatus = 0;
    const bool bEnded = m_pProcess->WaitForExit(std::chrono::seconds(10), nStatus);
    m_pProcess.reset();
    return bEnded;
}
