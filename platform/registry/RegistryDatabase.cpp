// The SQLite file behind the registry: connection, schema, seeding and statement helpers.
#include "platform/registry/RegistryDatabase_p.h"

#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace {

// Keeps one SQLite connection to the registry file, creates and seeds the tables on first use, and
// wraps statements and transactions for the registry calls. A call holds the database mutex, runs
// Connect, which reopens the file when its path has changed and prepares it once, and then works
// inside a CRegTransaction. Failed SQLite calls in opening, preparing, binding, stepping and
// committing throw CRegistryIOError, and a transaction left by an exception rolls back. Waiting
// for other processes draws on one shared allowance, which OnWriteLockGranted refills.
std::string GetEnv(const char* pszName) {
    const char* psz = std::getenv(pszName);
    return psz ? std::string(psz) : std::string();
}

std::string HomeFolder() {
    std::string strHome = GetEnv("HOME");
    if (!strHome.empty())
        return strHome;
    if (const passwd* pw = getpwuid(getuid()))
        return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string XdgFolder(const char* pszVariable, const char* pszDefault) {
    std::string strValue = GetEnv(pszVariable);
    if (!strValue.empty() && strValue[0] == '/')
        return strValue;
    return HomeFolder() + "/" + pszDefault;
}

// "Z:" and the POSIX path with "\" separators: the form in which the system's code sees host paths.
std::string ZDrivePath(std::string strPath) {
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    for (char& ch : strPath)
        if (ch == '/')
            ch = '\\';
    return "Z:" + strPath;
}

// The user's full name (first field of the password database's comment), else the login name.
std::string RegisteredOwner() {
    if (const passwd* pw = getpwuid(getuid())) {
        std::string strGecos = pw->pw_gecos ? pw->pw_gecos : "";
        // Without a comma, find gives npos and the whole field is taken. "Full Name,Room 4" gives
        // "Full Name", while ",,," gives an empty text and falls through to the login name.
        std::string strFull = strGecos.substr(0, strGecos.find(','));
        if (!strFull.empty())
            return strFull;
        if (pw->pw_name && *pw->pw_name)
            return pw->pw_name;
    }
    std::string strUser = GetEnv("USER");
    return strUser.empty() ? GetEnv("LOGNAME") : strUser;
}

void WriteString(sqlite3* pDb, const std::string& strKey, const char* pszName, const std::string& strValue) {
    RegWriteValue(pDb, strKey, pszName, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                  strValue.size() + 1);
}

// The SQL must yield a row, since the result of Step is not looked at. The MAX queries here do so
// even on an empty table, where COALESCE turns the NULL into 0 and the first number is 1.
int64_t NextSeq(sqlite3* pDb, const char* pszSql) {
    CRegStatement st(pDb, pszSql);
    st.Step();
    return st.ColumnInt(0);
}

} // namespace

void RegExec(sqlite3* pDb, const char* pszSql) {
    int rc = sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw CRegistryIOError{rc};
}

// --- CRegistryDatabase ---

CRegistryDatabase& CRegistryDatabase::Instance() {
    static CRegistryDatabase s_database;
    return s_database;
}

CRegistryDatabase::~CRegistryDatabase() {
    Close();
}

// Clearing m_pDb makes the next Connect open the file again. m_bPrepared is left alone here;
// Connect resets it once the new connection stands.
void CRegistryDatabase::Close() {
    if (m_pDb)
        sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
    m_strPath.clear();
}

// Connect reads the environment again on each call, so a changed variable moves the process to
// another file. Handles opened on the former file then fail in Resolve, which compares their
// database path.
std::string CRegistryDatabase::ResolvePath() {
    std::string strPath = GetEnv("ORVANTA_REGISTRY");
    if (!strPath.empty())
        return strPath;
    return XdgFolder("XDG_CONFIG_HOME", ".config") + "/orvanta/registry.db";
}

void CRegistryDatabase::Connect() {
    std::string strPath = ResolvePath();
    if (!m_pDb || strPath != m_strPath) {
        Close();
        // A folder that cannot be created is not reported here; the open below then fails and
        // throws.
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(strPath).parent_path();
        if (!parent.empty())
            std::filesystem::create_directories(parent, ec);

        sqlite3* pDb = nullptr;
        int rc = sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails, and it must be closed
            // too. m_pDb is still null, so the next Connect tries again.
            sqlite3_close_v2(pDb);
            throw CRegistryIOError{rc};
        }
        sqlite3_busy_handler(pDb, &CRegistryDatabase::OnBusy, this);
        m_pDb = pDb;
        m_strPath = strPath;
        m_bPrepared = false;
    }
    // When Prepare throws, the connection stays open and unprepared, and the next Connect repeats
    // only this step.
    if (!m_bPrepared)
        Prepare();
}

void CRegistryDatabase::Prepare() {
    // While another process creates the file or switches it to WAL, SQLite can report busy without
    // asking the busy handler; those waits come from the same allowance.
    for (;;) {
        try {
            // WAL lets this process read while another one writes. Switching needs the file alone; a file
            // held by another stays in its mode for now.
            std::string strMode;
            {
                // The block finalizes this statement before the switch below, because SQLite
                // refuses to change into WAL while another statement of the connection is active.
                CRegStatement st(m_pDb, "PRAGMA journal_mode");
                if (st.Step())
                    strMode = st.ColumnText(0);
            }
            if (strMode != "wal") {
                try {
                    RegExec(m_pDb, "PRAGMA journal_mode=WAL");
                } catch (const CRegistryIOError& error) {
                    // The low byte of an extended SQLite code is its primary code, so 517
                    // (SQLITE_BUSY_SNAPSHOT) also counts as 5 (SQLITE_BUSY).
                    if ((error.nSqliteCode & 0xFF) != SQLITE_BUSY)
                        throw;
                }
            }
            // This setting belongs to the connection, not to the file, so each new connection
            // needs it. In WAL mode a power loss can then cost the latest commits but does not
            // corrupt the file.
            RegExec(m_pDb, "PRAGMA synchronous=NORMAL");
            CreateAndSeed();
            m_bPrepared = true;
            return;
        } catch (const CRegistryIOError& error) {
            if ((error.nSqliteCode & 0xFF) != SQLITE_BUSY || !WaitFromAllowance(5))
                throw;
        }
    }
}

// Returning 1 makes SQLite try the lock again; 0 makes the statement fail with SQLITE_BUSY.
int CRegistryDatabase::OnBusy(void* pThis, int /*nCount*/) {
    return static_cast<CRegistryDatabase*>(pThis)->WaitFromAllowance(5) ? 1 : 0;
}

// The allowance spans calls instead of starting afresh for each: once it is used up, a busy file
// fails at once.
bool CRegistryDatabase::WaitFromAllowance(int nMs) {
    if (m_nWaitLeftMs <= 0)
        return false;
    const int nWait = std::min(nMs, m_nWaitLeftMs);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(nWait));
    const auto nSlept =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // The time really slept is charged, as a sleep can overrun: a 5 ms wait that took 9 ms costs
    // 9. Charging at least nWait makes retry loops end even if the clock shows less. The rest can
    // drop below zero, hence the test for <= 0 above.
    m_nWaitLeftMs -= std::max<int>(nWait, static_cast<int>(nSlept));
    return true;
}

// Call this only after BEGIN IMMEDIATE has succeeded, since it declares the file free again.
void CRegistryDatabase::OnWriteLockGranted() {
    m_nWaitLeftMs = LOCK_WAIT_MS;
    m_bLocked = false;
}

void CRegistryDatabase::CreateAndSeed() {
    // The keys table can stand for the whole schema because tables, index and seed rows are
    // committed in one transaction.
    auto HasSchema = [this] {
        CRegStatement st(m_pDb, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='keys'");
        return st.Step();
    };
    // A file that exists is only read here, so a writer elsewhere does not stop this process's start.
    {
        // This transaction must end before the next one begins, as SQLite does not nest BEGIN. It
        // is never committed; leaving the block rolls it back, which loses nothing after a read.
        CRegTransaction read(m_pDb, false);
        if (HasSchema())
            return;
    }
    CRegTransaction tx(m_pDb, true);
    OnWriteLockGranted();
    // Another process may have created the tables between the two transactions, so the test is
    // repeated under the write lock.
    if (HasSchema())
        return;
    RegExec(m_pDb, "CREATE TABLE keys (path TEXT PRIMARY KEY COLLATE NOCASE, parent TEXT COLLATE NOCASE, "
                   "name TEXT, seq INTEGER)");
    RegExec(m_pDb, "CREATE TABLE vals (key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, type INTEGER, "
                   "data BLOB, seq INTEGER, PRIMARY KEY (key, name))");
    // Enumeration and the has-subkeys test look keys up by parent.
    RegExec(m_pDb, "CREATE INDEX keys_parent ON keys (parent)");

    // The roots, with no parent.
    int64_t nSeq = 1;
    // The roots take numbers 1 and 2, so SOFTWARE below gets 3. HKEY_CLASSES_ROOT has no row of
    // its own, being a path under HKEY_LOCAL_MACHINE.
    for (const char* pszRoot : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        CRegStatement st(m_pDb, "INSERT INTO keys (path, parent, name, seq) VALUES (?, NULL, ?, ?)");
        st.Bind(1, std::string(pszRoot)).Bind(2, std::string(pszRoot)).Bind(3, nSeq++);
        st.Step();
    }
    std::string strPath = "HKEY_LOCAL_MACHINE";
    for (const char* pszName : {"SOFTWARE", "Classes"}) {
        // RegInsertKey overwrites strPath while it still needs the parent, so the parent must be a
        // separate copy. The path grows from HKEY_LOCAL_MACHINE to HKEY_LOCAL_MACHINE\SOFTWARE and
        // then to HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
        std::string strParent = strPath;
        RegInsertKey(m_pDb, strParent, pszName, strPath);
    }
    strPath = "HKEY_LOCAL_MACHINE\\SOFTWARE";
    for (const char* pszName : {"Microsoft", "Windows", "CurrentVersion"}) {
        std::string strParent = strPath;
        RegInsertKey(m_pDb, strParent, pszName, strPath);
    }
    WriteString(m_pDb, strPath, "ProgramFilesDir", ZDrivePath(XdgFolder("XDG_DATA_HOME", ".local/share")));
    WriteString(m_pDb, strPath, "RegisteredOwner", RegisteredOwner());
    WriteString(m_pDb, strPath, "RegisteredOrganization", "");
    std::string strAppEvents;
    RegInsertKey(m_pDb, "HKEY_CURRENT_USER", "AppEvents", strAppEvents);
    tx.Commit();
}

// Needs an open write transaction; otherwise two writers could read the same highest number. The
// parent's existence is not checked, and a path that already exists in any letter case violates
// the primary key and throws.
int64_t RegInsertKey(sqlite3* pDb, const std::string& strParent, const std::string& strName,
                     std::string& strPath) {
    int64_t nSeq = NextSeq(pDb, "SELECT COALESCE(MAX(seq), 0) + 1 FROM keys");
    strPath = strParent + "\\" + strName;
    CRegStatement st(pDb, "INSERT INTO keys (path, parent, name, seq) VALUES (?, ?, ?, ?)");
    st.Bind(1, strPath).Bind(2, strParent).Bind(3, strName).Bind(4, nSeq);
    st.Step();
    return nSeq;
}

void RegWriteValue(sqlite3* pDb, const std::string& strKey, const std::string& strName, DWORD dwType,
                   const BYTE* pData, size_t nSize) {
    // The number counts only for a new row. With values 1 and 2 stored, rewriting the first reads
    // 3 here but leaves its seq at 1.
    int64_t nSeq = NextSeq(pDb, "SELECT COALESCE(MAX(seq), 0) + 1 FROM vals");
    // An existing value keeps its place in the creation order and the case of its name.
    CRegStatement st(pDb, "INSERT INTO vals (key, name, type, data, seq) VALUES (?, ?, ?, ?, ?) "
                          "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.Bind(1, strKey).Bind(2, strName).Bind(3, static_cast<int64_t>(dwType)).BindBlob(4, pData, nSize);
    st.Bind(5, nSeq);
    st.Step();
}

// --- CRegStatement ---

CRegStatement::CRegStatement(sqlite3* pDb, const char* pszSql) : m_pDb(pDb) {
    int rc = sqlite3_prepare_v2(pDb, pszSql, -1, &m_pStmt, nullptr);
    if (rc != SQLITE_OK)
        throw CRegistryIOError{rc};
}

CRegStatement::~CRegStatement() {
    sqlite3_finalize(m_pStmt);
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so callers may pass
// temporaries.
CRegStatement& CRegStatement::Bind(int nIndex, const std::string& strText) {
    int rc = sqlite3_bind_text(m_pStmt, nIndex, strText.data(), static_cast<int>(strText.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CRegistryIOError{rc};
    return *this;
}

CRegStatement& CRegStatement::Bind(int nIndex, int64_t nValue) {
    int rc = sqlite3_bind_int64(m_pStmt, nIndex, nValue);
    if (rc != SQLITE_OK)
        throw CRegistryIOError{rc};
    return *this;
}

CRegStatement& CRegStatement::BindBlob(int nIndex, const BYTE* pData, size_t nSize) {
    // An empty value is an empty blob, not NULL, so that its type and size still read back.
    static const BYTE s_empty = 0;
    // SQLite binds NULL for a null pointer whatever the size, so an empty value passes the address
    // of s_empty, of which no byte is read.
    int rc = sqlite3_bind_blob64(m_pStmt, nIndex, nSize ? pData : &s_empty, nSize, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CRegistryIOError{rc};
    return *this;
}

// True means a row is ready to read, false that the statement has finished, which is the normal
// end of an INSERT or DELETE.
bool CRegStatement::Step() {
    int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw CRegistryIOError{rc};
}

void CRegStatement::Reset() {
    sqlite3_reset(m_pStmt);
    // sqlite3_reset keeps the bound values, so they are cleared separately and read as NULL until
    // bound again.
    sqlite3_clear_bindings(m_pStmt);
}

std::string CRegStatement::ColumnText(int nColumn) {
    const unsigned char* psz = sqlite3_column_text(m_pStmt, nColumn);
    // The length is asked for after the text, because fetching the text may convert the column and
    // change its byte count.
    int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return psz ? std::string(reinterpret_cast<const char*>(psz), static_cast<size_t>(nBytes)) : std::string();
}

int64_t CRegStatement::ColumnInt(int nColumn) {
    return sqlite3_column_int64(m_pStmt, nColumn);
}

std::vector<BYTE> CRegStatement::ColumnBlob(int nColumn) {
    // SQLite returns null for a zero-length blob as well as for NULL, so both come back as an
    // empty vector.
    const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(m_pStmt, nColumn));
    int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return p ? std::vector<BYTE>(p, p + nBytes) : std::vector<BYTE>();
}

// --- CRegTransaction ---

CRegTransaction::CRegTransaction(sqlite3* pDb, bool bWrite) : m_pDb(pDb) {
    // BEGIN IMMEDIATE takes the write lock now, so any wait comes before the call has read
    // anything. A plain BEGIN takes no lock until the first read.
    RegExec(m_pDb, bWrite ? "BEGIN IMMEDIATE" : "BEGIN");
    m_bOpen = true;
}

CRegTransaction::~CRegTransaction() {
    // The result is ignored because a destructor must not throw, and SQLite may already have
    // rolled back by itself after some errors.
    if (m_bOpen)
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void CRegTransaction::Commit() {
    RegExec(m_pDb, "COMMIT");
    // Cleared only after COMMIT succeeded; when it throws, the destructor still rolls back.
    m_bOpen = false;
}
