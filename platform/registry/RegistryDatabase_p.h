// CRegistryDatabase: the SQLite file behind the registry functions, its schema, seeding and statements.
#pragma once

#include "platform/types/WinTypes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Raised inside the registry code for any database failure; the registry functions turn it into
// ERROR_REGISTRY_IO_FAILED.
struct CRegistryIOError {
    int nSqliteCode;
};

// The one connection of the process. Every user holds the mutex for the whole call, so threads share
// the connection one at a time; other processes are kept apart by SQLite's locks.
//
// Waiting for another process's lock is bounded in all, not per call: the waits draw on one allowance
// (LOCK_WAIT_MS), which is given back whenever a write lock is granted. A process that holds the file
// locked for good therefore costs the calls of this one a few seconds together, after which they fail
// at once until the lock is free again.
class CRegistryDatabase {
public:
    enum { LOCK_WAIT_MS = 3000 };

    static CRegistryDatabase& Instance();

    std::mutex& Mutex() { return m_mutex; }
    // Makes sure the connection is open on the file that the environment names now, reopening when it
    // changed, and creates and seeds the file when it is new. Caller holds the mutex.
    void Connect();
    sqlite3* Handle() const { return m_pDb; }
    // The file the connection is open on ("" before the first Connect).
    const std::string& Path() const { return m_strPath; }

    // A write lock was granted: the whole allowance is there again. Caller holds the mutex.
    void OnWriteLockGranted();
    // A call failed because another process held the file. Caller holds the mutex.
    void OnLockRefused() { m_bLocked = true; }
    // The last call that needed the file's lock did not get it.
    bool IsLocked() const { return m_bLocked; }

    // ORVANTA_REGISTRY, else $XDG_CONFIG_HOME/orvanta/registry.db (default ~/.config).
    static std::string ResolvePath();

private:
    CRegistryDatabase() = default;
    ~CRegistryDatabase();
    void Close();
    // The journal mode and the schema, once per file; throws while the file is locked.
    void Prepare();
    void CreateAndSeed();
    // SQLite's busy handler: waits a little while the allowance lasts.
    static int OnBusy(void* pThis, int nCount);
    // Takes up to nMs of the allowance; FALSE when none is left.
    bool WaitFromAllowance(int nMs);

    std::mutex m_mutex;
    sqlite3* m_pDb = nullptr;
    std::string m_strPath;
    bool m_bPrepared = false;
    bool m_bLocked = false;
    int m_nWaitLeftMs = LOCK_WAIT_MS;
};

// One prepared statement; throws CRegistryIOError on failure.
class CRegStatement {
public:
    CRegStatement(sqlite3* pDb, const char* pszSql);
    ~CRegStatement();
    CRegStatement(const CRegStatement&) = delete;
    CRegStatement& operator=(const CRegStatement&) = delete;

    CRegStatement& Bind(int nIndex, const std::string& strText);
    CRegStatement& Bind(int nIndex, int64_t nValue);
    CRegStatement& BindBlob(int nIndex, const BYTE* pData, size_t nSize);
    // TRUE while a row is there; false when done.
    bool Step();
    void Reset();
    std::string ColumnText(int nColumn);
    int64_t ColumnInt(int nColumn);
    std::vector<BYTE> ColumnBlob(int nColumn);

private:
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
};

// One short transaction; rolled back unless committed. Writers take the write lock at the start, so two
// processes never deadlock upgrading a read lock; readers take no lock beyond SQLite's own for reading,
// so a writer elsewhere does not hold them up.
class CRegTransaction {
public:
    CRegTransaction(sqlite3* pDb, bool bWrite);
    ~CRegTransaction();
    CRegTransaction(const CRegTransaction&) = delete;
    CRegTransaction& operator=(const CRegTransaction&) = delete;
    void Commit();

private:
    sqlite3* m_pDb;
    bool m_bOpen = false;
};

// Runs sql that returns no rows; throws on failure.
void RegExec(sqlite3* pDb, const char* pszSql);

// Registry rows: inserting a key below an existing parent and setting a value, each with the next
// creation number. Caller is inside a write transaction.
int64_t RegInsertKey(sqlite3* pDb, const std::string& strParent, const std::string& strName,
                     std::string& strPath);
void RegWriteValue(sqlite3* pDb, const std::string& strKey, const std::string& strName, DWORD dwType,
                   const BYTE* pData, size_t nSize);
