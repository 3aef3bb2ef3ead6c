// The registry functions: Win32 semantics, the file's schema and seeding, and sharing between
// connections, processes and threads.
#include "platform/registry/Registry.h"

#include "tests/support/SqliteLockHolder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Calls the registry functions as a Win32 program would and checks result codes, buffer sizes and
// the rows that end up in a SQLite file. The helpers turn size queries and enumeration loops into
// strings and vectors that a test can compare whole. The fixture does not own handles, so a test
// closes what Create returns. ORVANTA_REGISTRY names the file in use, and tests that change it
// midway move the following calls to another database. Others reach the same file from a second
// connection, process or thread to check sharing and locking.
class RegistryTest : public IsolatedTest {
protected:
    // A key created (with every right) below the root; closed by the test.
    HKEY Create(HKEY hRoot, const char* pszPath, DWORD* pDisposition = nullptr) {
        // A failed creation is recorded but does not stop the test, and the caller then gets the
        // null set here unless the call changed it.
        HKEY hKey = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(hRoot, pszPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                KEY_ALL_ACCESS, nullptr, &hKey, pDisposition))
            << pszPath;
        return hKey;
    }
    static LONG SetString(HKEY hKey, const char* pszName, const std::string& strValue) {
        // The extra byte stores the terminator, so "hello" is written as 6 bytes.
        return RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                             static_cast<DWORD>(strValue.size() + 1));
    }
    // The value's bytes; the result code through pResult.
    static std::vector<BYTE> Query(HKEY hKey, const char* pszName, DWORD* pType = nullptr,
                                   LONG* pResult = nullptr) {
        DWORD cbData = 0;
        // With no buffer the call reports just the size; the second call then fills a vector of
        // exactly that size.
        LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, pType, nullptr, &cbData);
        std::vector<BYTE> data(cbData);
        if (lResult == ERROR_SUCCESS)
            lResult = RegQueryValueEx(hKey, pszName, nullptr, pType, data.data(), &cbData);
        if (pResult)
            *pResult = lResult;
        // A failure and a value of zero bytes both come back as an empty vector; pResult is what
        // tells them apart.
        return lResult == ERROR_SUCCESS ? data : std::vector<BYTE>();
    }
    static std::string QueryString(HKEY hKey, const char* pszName) {
        std::vector<BYTE> data = Query(hKey, pszName);
        return data.empty() ? std::string("<none>") : std::string(reinterpret_cast<const char*>(data.data()));
    }
    static std::vector<std::string> SubKeys(HKEY hKey) {
        std::vector<std::string> names;
        char szName[256];
        // Stops at the first result other than success, so an error shows up as a list that is too
        // short.
        for (DWORD i = 0; RegEnumKey(hKey, i, szName, sizeof szName) == ERROR_SUCCESS; ++i)
            names.push_back(szName);
        return names;
    }
    static std::vector<std::string> ValueNames(HKEY hKey) {
        std::vector<std::string> names;
        char szName[256];
        DWORD cch = sizeof szName;
        // cch goes in as the buffer size and comes back as the name's length, so it is reset on
        // each pass. Left alone, it would be 4 after "zulu", too little for "alpha".
        for (DWORD i = 0;
             RegEnumValue(hKey, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, cch = sizeof szName)
            names.push_back(szName);
        return names;
    }
};

TEST_F(RegistryTest, CreateMakesEveryMissingKeyAndOpenFindsOnlyExistingOnes) {
    HKEY hKey = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brelmont", 0, KEY_READ, &hKey));
    // The failed open must leave the caller's handle null.
    EXPECT_EQ(nullptr, hKey);

    DWORD dwDisposition = 0;
    // One call makes the missing levels of the path; the disposition reports on the last of them.
    HKEY hNew = Create(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion", &dwDisposition);
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), dwDisposition);
    // The trailing backslash adds no level: the same key is opened again, through a handle of its
    // own.
    HKEY hAgain = Create(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\", &dwDisposition);
    EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), dwDisposition);

    // The keys on the way exist too, and an open handle serves as a root.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brelmont", 0, KEY_READ, &hKey));
    HKEY hBelow = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(hKey, "Orvanta\\CurrentVersion", 0, KEY_READ, &hBelow));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hBelow));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hKey));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hAgain));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hNew));
    // The first close ended this handle, so closing it again is an error.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(hNew));
    // The predefined roots need no opening, yet closing one is accepted.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_CURRENT_USER));
}

TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheirCase) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "HomePath", "Z:\\home"));
    HKEY hOther = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\brelmont\\ORVANTA", 0, KEY_READ, &hOther));
    EXPECT_EQ("Z:\\home", QueryString(hOther, "HOMEPATH"));
    // Writing through another spelling replaces the value and keeps the first spelling.
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "homepath", "Z:\\tmp"));
    EXPECT_EQ(std::vector<std::string>{"HomePath"}, ValueNames(hOther));
    EXPECT_EQ("Z:\\tmp", QueryString(hOther, "HomePath"));

    // Had the other spelling made a second key, its list of subkeys would be empty. Finding
    // "Brelmont" shows that the existing key was opened.
    HKEY hSoftware = Create(HKEY_CURRENT_USER, "SOFTWARE");
    EXPECT_EQ(std::vector<std::string>{"Brelmont"}, SubKeys(hSoftware));
    RegCloseKey(hSoftware);
    RegCloseKey(hOther);
    RegCloseKey(hKey);
}

TEST_F(RegistryTest, SubkeysEnumerateByNameAndValuesByCreation) {
    HKEY hKey = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Order");
    // Created out of order on purpose. In upper case "BETA" comes before "BETA2" as its prefix,
    // and "_" (0x5F) follows "Z" (0x5A); folding to lower case would put "_under" first, since "a"
    // is 0x61.
    for (const char* pszName : {"beta", "_under", "Alpha", "gamma", "Beta2"})
        RegCloseKey(Create(hKey, pszName));
    // Upper-case order, so "_" sorts after the letters.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma", "_under"}), SubKeys(hKey));

    for (const char* pszName : {"zulu", "alpha", "Mike"})
        ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, pszName, pszName));
    // Replaces the data of "alpha" under another spelling; its place in the order and its first
    // spelling must both stay.
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "ALPHA", "again"));
    EXPECT_EQ((std::vector<std::string>{"zulu", "alpha", "Mike"}), ValueNames(hKey));

    char szName[256];
    DWORD cch = sizeof szName;
    // Indexes start at zero: the five subkeys are 0 to 4 and the three values 0 to 2, so 5 and 3
    // are the first ones past the end.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKey(hKey, 5, szName, sizeof szName));
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValue(hKey, 3, szName, &cch, nullptr, nullptr, nullptr, nullptr));
    // A name buffer without room for the terminator.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKey(hKey, 0, szName, 5));
    // On the way in the count includes the terminator, so the four letters of "zulu" need 5.
    cch = 4;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValue(hKey, 0, szName, &cch, nullptr, nullptr, nullptr, nullptr));

    // Enumeration hands out the name's length, type and data too.
    DWORD dwType = 0;
    BYTE data[16];
    DWORD cbData = sizeof data;
    // Restored to the full buffer size after the short one tried above.
    cch = sizeof szName;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValue(hKey, 1, szName, &cch, nullptr, &dwType, data, &cbData));
    // On the way out the name's length leaves out the terminator, 5 for "alpha", while the data
    // size counts it, 6 for "again".
    EXPECT_EQ(5u, cch);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    EXPECT_EQ(6u, cbData);
    EXPECT_STREQ("again", reinterpret_cast<const char*>(data));
    RegCloseKey(hKey);
}

TEST_F(RegistryTest, ValueSizesTypesAndShortBuffers) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Values");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "Text", "hello"));
    // The bytes of 0x12345678 with the lowest first, which is how a little-endian machine reads
    // them back into a DWORD below.
    const BYTE dword[4] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(hKey, "Number", 0, REG_DWORD, dword, 4));
    // Null data with length zero is a valid value: it exists, keeps its type and has size 0.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(hKey, "Empty", 0, REG_BINARY, nullptr, 0));

    // The size query counts the terminator of a string.
    DWORD dwType = 0;
    DWORD cbData = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(hKey, "Text", nullptr, &dwType, nullptr, &cbData));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    EXPECT_EQ(6u, cbData);

    // Three bytes for a value of six. The call fails, but cbData still comes back as 6, so a
    // caller can learn the size it needs from the failure.
    BYTE small[3] = {0, 0, 0};
    cbData = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(hKey, "Text", nullptr, &dwType, small, &cbData));
    EXPECT_EQ(6u, cbData);

    DWORD dwValue = 0;
    cbData = sizeof dwValue;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueEx(hKey, "number", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cbData));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), dwType);
    EXPECT_EQ(0x12345678u, dwValue);

    // An arbitrary start value, so the 0 expected below must have been written by the call.
    cbData = 99;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(hKey, "Empty", nullptr, &dwType, nullptr, &cbData));
    EXPECT_EQ(0u, cbData);
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), dwType);

    // Null and empty names both mean the default value.
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, nullptr, "default"));
    EXPECT_EQ("default", QueryString(hKey, ""));
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "", "changed"));
    EXPECT_EQ("changed", QueryString(hKey, nullptr));

    LONG lResult = 0;
    // The data is dropped here; just the result code matters.
    Query(hKey, "Missing", nullptr, &lResult);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, lResult);
    // Deleting ignores letter case as reading does, so the second delete finds nothing under
    // either spelling.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValue(hKey, "TEXT"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(hKey, "Text"));
    Query(hKey, "Text", nullptr, &lResult);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, lResult);
    RegCloseKey(hKey);
}

TEST_F(RegistryTest, ShortFormsWorkOnTheDefaultValueOfASubkey) {
    // Makes ".web" and "shell" on the way. The length is given as 0, yet the whole text is stored,
    // as the query below shows.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, ".web\\shell", REG_SZ, "open", 0));
    char szText[16];
    LONG cbText = sizeof szText;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValue(HKEY_CLASSES_ROOT, ".WEB\\Shell", szText, &cbText));
    EXPECT_STREQ("open", szText);
    // Four letters and the terminator.
    EXPECT_EQ(5, cbText);
    // A key without a default value reads as the empty text.
    cbText = sizeof szText;
    // ".web" exists because the path above passed through it, but no default value was set. That
    // reads as success with an empty text, while the missing ".none" key is an error.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValue(HKEY_CLASSES_ROOT, ".web", szText, &cbText));
    EXPECT_STREQ("", szText);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValue(HKEY_CLASSES_ROOT, ".none", szText, &cbText));
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysFailsUntilTheyAreGone) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Tree\\Child\\Grandchild");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "Leaf", "x"));
    RegCloseKey(hKey);
    HKEY hTree = Create(HKEY_CURRENT_USER, "Software\\Tree");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hTree, "Top", "y"));

    // Refused because "Grandchild" is still there, so a tree has to be taken down from the bottom
    // up.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(hTree, "Child"));
    // The name may be a path below the handle, in any letter case. The value "Leaf" does not stand
    // in the way; subkeys do.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(hTree, "child\\GRANDCHILD"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(hTree, "Child\\Grandchild"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(hTree, "Child"));
    EXPECT_TRUE(SubKeys(hTree).empty());
    RegCloseKey(hTree);

    // The key's values go with it: a new key of the same name starts empty.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tree"));
    hTree = Create(HKEY_CURRENT_USER, "Software\\Tree");
    EXPECT_TRUE(ValueNames(hTree).empty());
    RegCloseKey(hTree);
    // With no subkey name the call is aimed at the root itself, which can't be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_CURRENT_USER, nullptr));
}

TEST_F(RegistryTest, AHandleOfADeletedKeyStaysDeleted) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Gone");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "A", "1"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, "Software\\Gone"));

    LONG lResult = 0;
    // The handle is still known, so the answer is that its key was deleted, and not that the
    // handle is invalid or the value missing.
    Query(hKey, "A", nullptr, &lResult);
    EXPECT_EQ(ERROR_KEY_DELETED, lResult);
    EXPECT_EQ(ERROR_KEY_DELETED, SetString(hKey, "A", "2"));
    char szName[64];
    EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKey(hKey, 0, szName, sizeof szName));

    // A new key of the same name is another key.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Gone"));
    // The handle belongs to the key it was opened on and not to the path. If it were looked up by
    // path, this write would land in the new key.
    EXPECT_EQ(ERROR_KEY_DELETED, SetString(hKey, "A", "3"));
    // Even a handle whose key is gone has to be closed, and closing it succeeds.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(hKey));
}

TEST_F(RegistryTest, BadHandlesRightsAndNames) {
    // A made-up number that no open call returned.
    HKEY hBogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x12345));
    EXPECT_EQ(ERROR_INVALID_HANDLE, SetString(hBogus, "A", "1"));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(hBogus));

    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Rights"));
    HKEY hRead = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_READ, &hRead));
    // KEY_READ does not include the right to set values.
    EXPECT_EQ(ERROR_ACCESS_DENIED, SetString(hRead, "A", "1"));
    HKEY hNone = nullptr;
    // Opening with no rights at all succeeds; the rights are checked when the handle is used. "A"
    // does not exist, so the refusal below also shows that the check comes before the lookup.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rights", 0, 0, &hNone));
    DWORD cbData = 0;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueEx(hNone, "A", nullptr, nullptr, nullptr, &cbData));
    RegCloseKey(hNone);
    RegCloseKey(hRead);

    HKEY hKey = nullptr;
    // One character more than the 255 that Win32 allows in a key name.
    std::string strLong = "Software\\" + std::string(256, 'x');
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyEx(HKEY_CURRENT_USER, strLong.c_str(), 0, nullptr, 0,
                                                      KEY_ALL_ACCESS, nullptr, &hKey, nullptr));
    // Without a place for the new handle the call is refused, although the name is valid.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyEx(HKEY_CURRENT_USER, "x", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                      nullptr, nullptr, nullptr));
}

TEST_F(RegistryTest, ANewDatabaseHoldsWhatWindowsWould) {
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                          0, KEY_READ, &hKey));
    std::string strData = m_env.DataHome().string();
    // Unix paths appear on drive Z: with backslashes, so /tmp/data would read Z:\tmp\data.
    std::string strExpected = "Z:" + strData;
    for (char& ch : strExpected)
        if (ch == '/')
            ch = '\\';
    EXPECT_EQ(strExpected, QueryString(hKey, "ProgramFilesDir"));

    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(nullptr, pw);
    // The full name is the part of this field before the first comma: "Full Name,Room,Phone" gives
    // "Full Name". With no comma, find returns npos and substr takes the whole field.
    std::string strGecos = pw->pw_gecos ? pw->pw_gecos : "";
    std::string strOwner = strGecos.substr(0, strGecos.find(','));
    // An account without a full name is listed under its login name.
    if (strOwner.empty())
        strOwner = pw->pw_name;
    EXPECT_EQ(strOwner, QueryString(hKey, "RegisteredOwner"));
    DWORD cbData = 0;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueEx(hKey, "RegisteredOrganization", nullptr, nullptr, nullptr, &cbData));
    // The value exists and holds an empty string, so its size is the terminator alone.
    EXPECT_EQ(1u, cbData);
    RegCloseKey(hKey);

    // A new database already has this key, with nothing in it.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "AppEvents", 0, KEY_READ, &hKey));
    EXPECT_TRUE(SubKeys(hKey).empty());
    EXPECT_TRUE(ValueNames(hKey).empty());
    RegCloseKey(hKey);

    // HKEY_CLASSES_ROOT is the machine's SOFTWARE\Classes.
    RegCloseKey(Create(HKEY_CLASSES_ROOT, "Orvanta.Web"));
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\orvanta.web", 0, KEY_READ, &hKey));
    RegCloseKey(hKey);
}

// The file is an interface: another connection reads and writes the same rows.
TEST_F(RegistryTest, TheFileHoldsTheFixedSchemaAndIsSharedWithOtherConnections) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Brelmont");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "Name", "ab"));
    const BYTE dword[4] = {1, 2, 3, 4};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(hKey, "Number", 0, REG_DWORD, dword, 4));

    sqlite3* pDb = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(m_env.RegistryFile().c_str(), &pDb));
    // Waits up to five seconds for a lock held by the registry's own connection before a statement
    // fails as busy.
    sqlite3_busy_timeout(pDb, 5000);
    sqlite3_stmt* pStmt = nullptr;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(pDb, "SELECT parent, name FROM keys WHERE path = ?", -1, &pStmt, nullptr));
    // The lower-case path must still find the row, so the column compares without regard to case.
    // SQLITE_STATIC is enough because a literal outlives the statement.
    sqlite3_bind_text(pStmt, 1, "hkey_current_user\\software\\brelmont", -1, SQLITE_STATIC);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(pStmt));
    // The parent is stored as a full path and the name as the last part alone. Both are compared
    // before the finalize, which ends the life of the column text.
    EXPECT_STREQ("HKEY_CURRENT_USER\\Software", reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)));
    EXPECT_STREQ("Brelmont", reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 1)));
    sqlite3_finalize(pStmt);

    ASSERT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(
                  pDb, "SELECT key, type, data FROM vals WHERE name = ? AND key LIKE 'HKEY_CURRENT_USER%'",
                  -1, &pStmt, nullptr));
    // Strings are stored with their terminator, so "ab" takes three bytes; the number is stored
    // just as it was given.
    struct {
        const char* pszName;
        int nType;
        std::vector<BYTE> data;
    } const cases[] = {{"Name", REG_SZ, {'a', 'b', 0}}, {"Number", REG_DWORD, {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        // A statement that has returned a row must be reset before it accepts a new binding.
        sqlite3_reset(pStmt);
        sqlite3_bind_text(pStmt, 1, c.pszName, -1, SQLITE_STATIC);
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(pStmt)) << c.pszName;
        EXPECT_STREQ("HKEY_CURRENT_USER\\Software\\Brelmont",
                     reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)));
        EXPECT_EQ(c.nType, sqlite3_column_int(pStmt, 1));
        const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(pStmt, 2));
        EXPECT_EQ(c.data, std::vector<BYTE>(p, p + sqlite3_column_bytes(pStmt, 2))) << c.pszName;
    }
    // The connection can't be closed while a statement on it is still open.
    sqlite3_finalize(pStmt);

    // A write of the other connection is seen at once.
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(pDb,
                           "INSERT INTO vals (key, name, type, data, seq) VALUES "
                           "('HKEY_CURRENT_USER\\Software\\Brelmont', 'Outside', 1, X'6F6B00', 1000)",
                           nullptr, nullptr, nullptr));
    // The inserted blob is "ok" with its terminator. The handle was opened before the insert, so
    // reading it back shows that values are fetched from the file and not from a copy made at
    // opening.
    EXPECT_EQ("ok", QueryString(hKey, "outside"));
    sqlite3_close(pDb);
    RegCloseKey(hKey);
}

// Two processes write at the same time; every write lands.
TEST_F(RegistryTest, TwoProcessesWriteAtOnce) {
    const int kValues = 150;
    // Reports by its return value and not through test assertions, because in the child process
    // the exit code is all that reaches the parent. Writing stops at the first failure.
    auto writeAll = [&](const char* pszKey) {
        HKEY hKey = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr))
            return false;
        bool bOk = true;
        for (int i = 0; i < kValues && bOk; ++i)
            bOk = SetString(hKey, ("v" + std::to_string(i)).c_str(), std::to_string(i)) == ERROR_SUCCESS;
        RegCloseKey(hKey);
        return bOk;
    };
    // Forks before this test makes its first registry call, as a SQLite connection must not be
    // carried over into a child process.
    pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0) {
        // Another spelling of the same file, so the child opens a connection of its own.
        std::string strPath = (m_env.Root() / "." / "registry.db").string();
        setenv("ORVANTA_REGISTRY", strPath.c_str(), 1);
        // _exit skips destructors and exit handlers, so the child does not tear down the test
        // environment the parent is still using.
        _exit(writeAll("Software\\Child") ? 0 : 1);
    }
    EXPECT_TRUE(writeAll("Software\\Parent"));
    int nStatus = 0;
    // Waits after the parent's own writes, so that the two loops can overlap.
    ASSERT_EQ(pid, waitpid(pid, &nStatus, 0));
    // A child killed by a signal has no exit code to read.
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(0, WEXITSTATUS(nStatus));

    for (const char* pszKey : {"Software\\Child", "Software\\Parent"}) {
        HKEY hKey = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey));
        // Counts the names as well as reading the last value, v149, so a write lost in the middle
        // would be noticed.
        EXPECT_EQ(static_cast<size_t>(kValues), ValueNames(hKey).size()) << pszKey;
        EXPECT_EQ(std::to_string(kValues - 1),
                  QueryString(hKey, ("v" + std::to_string(kValues - 1)).c_str()));
        RegCloseKey(hKey);
    }
}

TEST_F(RegistryTest, ThreadsShareTheConnection) {
    std::vector<std::thread> threads;
    // Starts at -1, so a thread that never reported could not pass for one without failures.
    std::vector<int> results(4, -1);
    // t is captured by value because the loop goes on changing it. The other variables are shared
    // by reference, and each thread writes just its own slot of results, so no lock is needed.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            HKEY hKey = nullptr;
            std::string strKey = "Software\\Threads\\T" + std::to_string(t);
            // The comparison yields 1 on failure and 0 on success, which starts the count.
            int nFailures = RegCreateKeyEx(HKEY_CURRENT_USER, strKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &hKey, nullptr) != ERROR_SUCCESS;
            for (int i = 0; i < 50; ++i)
                nFailures += SetString(hKey, std::to_string(i).c_str(), "x") != ERROR_SUCCESS;
            RegCloseKey(hKey);
            results[t] = nFailures;
        });
    // The joins must come before results is read; they make the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<int>(4, 0), results);
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Threads\\T3");
    // The names "0" to "49" written by the last thread.
    EXPECT_EQ(50u, ValueNames(hKey).size());
    RegCloseKey(hKey);
}

// Tests point ORVANTA_REGISTRY at another file between calls; each call uses the file named now.
TEST_F(RegistryTest, FollowsTheEnvironmentToAnotherFile) {
    HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\First");
    ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "A", "1"));

    // A file that does not exist yet; the calls below find it already holding the keys of a new
    // database.
    std::string strSecond = (m_env.Root() / "second.db").string();
    setenv("ORVANTA_REGISTRY", strSecond.c_str(), 1);
    HKEY hOther = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &hOther));
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "AppEvents", 0, KEY_READ, &hOther));
    RegCloseKey(hOther);
    // A handle of the other file is no handle here.
    EXPECT_EQ(ERROR_INVALID_HANDLE, SetString(hKey, "B", "2"));

    setenv("ORVANTA_REGISTRY", m_env.RegistryFile().c_str(), 1);
    // The handle was refused while the other file was in use, but it was not destroyed: it works
    // again once its own file is back.
    EXPECT_EQ("1", QueryString(hKey, "A"));
    RegCloseKey(hKey);

    // Without the variable the file is the user's config folder.
    unsetenv("ORVANTA_REGISTRY");
    // Creating a key makes the default file, whose place is checked next.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Default"));
    EXPECT_TRUE(std::filesystem::exists(m_env.ConfigHome() / "orvanta" / "registry.db"));
}

} // namespace

// Another process holds the file locked for good: a file in the registry's own journal mode is still read,
// one the other process made in its own mode cannot be; writes fail either way. All the waiting of many
// calls together stays within one bound, and once the lock is gone the calls work again.
TEST_F(RegistryTest, AFileLockedByAnotherProcessCostsOneBoundedWaitInAll) {
    // The two cases differ in who made the file, and so in whether it can be read under the lock.
    struct {
        const char* pszName;
        bool bOursFirst; // the registry made the file before it was locked
        bool bReadable;
    } cases[] = {
        {"the registry's own file", true, true},
        {"a file the other process made", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strFile =
            (m_env.Root() / (std::string(c.bOursFirst ? "ours" : "theirs") + ".db")).string();
        setenv("ORVANTA_REGISTRY", strFile.c_str(), 1);
        if (c.bOursFirst) {
            HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Kept");
            ASSERT_EQ(ERROR_SUCCESS, SetString(hKey, "A", "1"));
            RegCloseKey(hKey);
        } else {
            // Another file first, so that this one is opened afresh while it is locked.
            setenv("ORVANTA_REGISTRY", (m_env.Root() / "other.db").c_str(), 1);
            // This call moves the registry to the other database before the variable is set back.
            RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Other"));
            setenv("ORVANTA_REGISTRY", strFile.c_str(), 1);
        }
        CSqliteLockHolder holder(strFile, m_env.Root() / "holder");
        // The clock must not start until the other process really has the lock, or the first calls
        // would slip through.
        ASSERT_TRUE(holder.WaitUntilHeld());

        // A steady clock, so a change of the system time can't distort the measured wait.
        const auto start = std::chrono::steady_clock::now();
        int nReads = 0, nWrites = 0;
        for (int i = 0; i < 20; ++i) {
            HKEY hKey = nullptr;
            // An existing key opened for writing is still only a read.
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               &hKey, nullptr) == ERROR_SUCCESS) {
                // Adds 1 for a right answer. If the key can't be opened, neither count moves,
                // which is how the second case ends with no reads.
                nReads += QueryString(hKey, "A") == "1";
                nWrites += SetString(hKey, "B", "2") == ERROR_SUCCESS;
                RegCloseKey(hKey);
            }
            HKEY hNew = nullptr;
            // A new name on each pass means that the call has to write, so it must fail in both
            // cases and leave the handle null.
            const LONG lNew = RegCreateKeyEx(HKEY_CURRENT_USER, ("Software\\New" + std::to_string(i)).c_str(),
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hNew, nullptr);
            EXPECT_EQ(lNew, ERROR_REGISTRY_IO_FAILED);
            EXPECT_EQ(hNew, nullptr);
        }
        const auto nWaited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        // Twenty passes with one read each: all succeed for the registry's own file and none for
        // the other.
        EXPECT_EQ(nReads, c.bReadable ? 20 : 0);
        EXPECT_EQ(nWrites, 0);
        EXPECT_TRUE(AfxIsRegistryLocked());
        // The allowance is three seconds in all; each call alone used to wait ten.
        EXPECT_LT(nWaited, 6000);

        // In the second case "Software\\Kept" does not exist until the Create below, so both
        // making a key and writing a value are shown to work again.
        ASSERT_TRUE(holder.Release());
        HKEY hKey = Create(HKEY_CURRENT_USER, "Software\\Kept");
        EXPECT_EQ(ERROR_SUCCESS, SetString(hKey, "B", "2"));
        EXPECT_EQ("2", QueryString(hKey, "B"));
        RegCloseKey(hKey);
        // Asked after calls that succeeded, when the locked state must have been cleared.
        EXPECT_FALSE(AfxIsRegistryLocked());
    }
}

TEST_F(RegistryTest, TheFileNameIsGivenInWindowsForm) {
    char szName[MAX_PATH] = {};
    // Returns the length without the terminator when the buffer is large enough.
    const DWORD n = AfxGetRegistryFileName(szName, sizeof szName);
    std::string strExpected = "Z:" + m_env.RegistryFile().string();
    for (char& ch : strExpected)
        if (ch == '/')
            ch = '\\';
    EXPECT_EQ(std::string(szName), strExpected);
    EXPECT_EQ(n, strExpected.size());
    // Four bytes can't hold the name, so the result is the size needed, this time with the
    // terminator. A result larger than the buffer therefore means that the name did not fit.
    EXPECT_EQ(AfxGetRegistryFileName(szName, 4), strExpected.size() + 1);
}
