// A second process that holds an exclusive lock on an SQLite file (tests/peers/hold_sqlite_lock.py),
// for tests of what the registry does while another program has its file locked.
#pragma once

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <memory>

class CSqliteLockHolder {
public:
    // Starts the holder on the file (made, empty, when missing). Lock it with Hold.
    CSqliteLockHolder(const std::filesystem::path& database, const std::filesystem::path& workFolder);
    // Lets go and waits for the holder to end.
    ~CSqliteLockHolder();
    CSqliteLockHolder(const CSqliteLockHolder&) = delete;
    CSqliteLockHolder& operator=(const CSqliteLockHolder&) = delete;

    // True once the holder has the lock (waits at most ten seconds).
    bool WaitUntilHeld();
    // Lets go; true once the holder has ended (waits at most ten seconds).
    bool Release();

private:
    std::filesystem::path m_locked, m_release;
    std::unique_ptr<CChildProcess> m_pProcess;
};
