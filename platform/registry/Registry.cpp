// The Win32 registry functions over the SQLite file: key handles, paths and the Win32 result codes.
#include "platform/registry/Registry.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Path.h"
#include "platform/registry/RegistryDatabase_p.h"

#include <sqlite3.h>

#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Win32 refuses key names longer than this.
const size_t kMaxKeyNameLength = 255;

const char kClassesRoot[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";

// What an open handle stands for. A handle of a deleted key stays deleted even when the name is
// created again: this process marks its handles when it deletes, and the creation number tells a key
// that another process deleted and created again from the one the handle was opened on.
struct CKeyHandle {
    std::string strDatabase;
    std::string strPath;
    int64_t nSeq = 0;
    REGSAM samDesired = 0;
    bool bDeleted = false;
};

// The key that a call acts on, resolved from its handle.
struct CKeyRef {
    std::string strPath;
    REGSAM samGranted = 0;
    bool bPredefined = false;
};

// Handles are never reused, so a closed handle stays invalid. Its lock is taken inside the database
// mutex, never around it.
typedef CHandleTable<CKeyHandle, HKEY> CKeyTable;

// Left alive at exit: static objects may still close keys.
CKeyTable& KeyHandles() {
    static auto* s_pTable = new CKeyTable(EHandleKind::RegistryKey);
    return *s_pTable;
}

const char* PredefinedPath(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (hKey == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (hKey == HKEY_CLASSES_ROOT)
        return kClassesRoot;
    return nullptr;
}

// Looks the key up; false when it does not exist.
bool FindKey(sqlite3* pDb, const std::string& strPath, std::string* pStoredPath, int64_t* pSeq) {
    CRegStatement st(pDb, "SELECT path, seq FROM keys WHERE path = ?");
    st.Bind(1, strPath);
    if (!st.Step())
        return false;
    if (pStoredPath)
        *pStoredPath = st.ColumnText(0);
    if (pSeq)
        *pSeq = st.ColumnInt(1);
    return true;
}

LONG Resolve(sqlite3* pDb, HKEY hKey, CKeyRef& ref) {
    if (const char* pszRoot = PredefinedPath(hKey)) {
        ref.strPath = pszRoot;
        ref.samGranted = KEY_ALL_ACCESS;
        ref.bPredefined = true;
        return ERROR_SUCCESS;
    }
    CKeyHandle key;
    {
        CKeyTable& table = KeyHandles();
        CKeyTable::CLock lock(table);
        const CKeyHandle* pKey = table.FindLocked(hKey);
        if (!pKey || pKey->strDatabase != CRegistryDatabase::Instance().Path())
            return ERROR_INVALID_HANDLE;
        key = *pKey;
    }
    int64_t nSeq = 0;
    if (key.bDeleted || !FindKey(pDb, key.strPath, nullptr, &nSeq) || nSeq != key.nSeq)
        return ERROR_KEY_DELETED;
    ref.strPath = key.strPath;
    ref.samGranted = key.samDesired;
    ref.bPredefined = false;
    return ERROR_SUCCESS;
}

// Splits a subkey path at "\". Empty parts (a leading, trailing or doubled "\") are skipped.
LONG SplitSubKey(LPCSTR lpSubKey, std::vector<std::string>& parts) {
    parts.clear();
    if (!lpSubKey)
        return ERROR_SUCCESS;
    std::string strPart;
    for (const char* p = lpSubKey;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (strPart.size() > kMaxKeyNameLength)
                return ERROR_INVALID_PARAMETER;
            if (!strPart.empty())
                parts.push_back(strPart);
            strPart.clear();
            if (*p == '\0')
                break;
        } else {
            strPart += *p;
        }
    }
    return ERROR_SUCCESS;
}

std::string JoinPath(const std::string& strBase, const std::vector<std::string>& parts) {
    std::string strPath = strBase;
    for (const std::string& strPart : parts)
        strPath += "\\" + strPart;
    return strPath;
}

// A new handle of the key; null when the kind's range is used up.
HKEY NewHandle(const std::string& strPath, int64_t nSeq, REGSAM samDesired) {
    return KeyHandles().Add(CKeyHandle{CRegistryDatabase::Instance().Path(), strPath, nSeq, samDesired});
}

// A handle made inside a call whose transaction then failed names nothing: take it back.
LONG DropHandleOnFailure(LONG lResult, PHKEY phkResult) {
    if (lResult != ERROR_SUCCESS && *phkResult) {
        KeyHandles().Remove(*phkResult);
        *phkResult = nullptr;
    }
    return lResult;
}

// Runs one registry call under the mutex, on the current database, in one transaction. fn returns the
// Win32 code; the transaction commits when it succeeded.
template <typename Fn> LONG RunCall(bool bWrite, Fn fn) {
    CRegistryDatabase& db = CRegistryDatabase::Instance();
    std::lock_guard<std::mutex> lock(db.Mutex());
    try {
        db.Connect();
        CRegTransaction tx(db.Handle(), bWrite);
        if (bWrite)
            db.OnWriteLockGranted();
        LONG lResult = fn(db.Handle());
        if (lResult == ERROR_SUCCESS || lResult == ERROR_MORE_DATA)
            tx.Commit();
        return lResult;
    } catch (const CRegistryIOError& error) {
        if ((error.nSqliteCode & 0xFF) == SQLITE_BUSY)
            db.OnLockRefused();
        return ERROR_REGISTRY_IO_FAILED;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// RegCreateKeyEx inside its transaction. Without bMayCreate a missing key ends the call with
// ERROR_KEY_MISSING, so that it can be made again under the write lock.
const LONG ERROR_KEY_MISSING = -1;

LONG CreateKeyPath(sqlite3* pDb, HKEY hKey, const std::vector<std::string>& parts, REGSAM samDesired,
                   bool bMayCreate, PHKEY phkResult, LPDWORD lpdwDisposition) {
    CKeyRef ref;
    if (LONG lResult = Resolve(pDb, hKey, ref))
        return lResult;
    // The predefined roots stand on their own rows; a missing link to them is made again.
    std::string strPath;
    std::vector<std::string> chain;
    if (ref.bPredefined) {
        SplitSubKey(ref.strPath.c_str(), chain);
        strPath = chain.front();
        chain.erase(chain.begin());
        if (!FindKey(pDb, strPath, nullptr, nullptr))
            return ERROR_REGISTRY_IO_FAILED;
    } else {
        strPath = ref.strPath;
    }
    size_t nRootParts = chain.size();
    chain.insert(chain.end(), parts.begin(), parts.end());

    int64_t nSeq = 0;
    FindKey(pDb, strPath, &strPath, &nSeq);
    bool bCreated = false;
    for (size_t i = 0; i < chain.size(); ++i) {
        std::string strChild = strPath + "\\" + chain[i];
        if (FindKey(pDb, strChild, &strPath, &nSeq)) {
            bCreated = false;
            continue;
        }
        if (i >= nRootParts && !(ref.samGranted & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (!bMayCreate)
            return ERROR_KEY_MISSING;
        std::string strParent = strPath;
        nSeq = RegInsertKey(pDb, strParent, chain[i], strPath);
        bCreated = true;
    }
    *phkResult = NewHandle(strPath, nSeq, samDesired);
    if (!*phkResult)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (lpdwDisposition)
        *lpdwDisposition = bCreated ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Copies a name into a character buffer of *pcch characters (terminator included); on success *pcch
// becomes the name's length.
LONG CopyName(const std::string& strName, LPSTR lpName, LPDWORD pcch) {
    if (strName.size() + 1 > *pcch)
        return ERROR_MORE_DATA;
    std::memcpy(lpName, strName.c_str(), strName.size() + 1);
    *pcch = static_cast<DWORD>(strName.size());
    return ERROR_SUCCESS;
}

// Hands out value data the Win32 way: size only for a null buffer, ERROR_MORE_DATA when it does not fit.
LONG CopyData(const std::vector<BYTE>& data, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    if (!lpcbData)
        return ERROR_SUCCESS;
    DWORD cbRoom = *lpcbData;
    *lpcbData = static_cast<DWORD>(data.size());
    if (!lpData)
        return ERROR_SUCCESS;
    if (data.size() > cbRoom)
        return ERROR_MORE_DATA;
    if (!data.empty())
        std::memcpy(lpData, data.data(), data.size());
    return ERROR_SUCCESS;
}

std::string ValueName(LPCSTR lpValueName) {
    return lpValueName ? std::string(lpValueName) : std::string();
}

} // namespace

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD /*dwOptions*/,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::vector<std::string> parts;
    if (LONG lResult = SplitSubKey(lpSubKey, parts))
        return lResult;
    // Most calls open a key that exists: that needs no write lock, so it is first tried as a read.
    LONG lCall = ERROR_SUCCESS;
    for (bool bWrite : {false, true}) {
        lCall = RunCall(bWrite, [&](sqlite3* pDb) -> LONG {
            return CreateKeyPath(pDb, hKey, parts, samDesired, bWrite, phkResult, lpdwDisposition);
        });
        if (lCall != ERROR_KEY_MISSING)
            break;
    }
    return DropHandleOnFailure(lCall, phkResult);
}

LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          phkResult, nullptr);
}

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::vector<std::string> parts;
    if (LONG lResult = SplitSubKey(lpSubKey, parts))
        return lResult;
    LONG lCall = RunCall(false, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        std::string strPath;
        int64_t nSeq = 0;
        if (!FindKey(pDb, JoinPath(ref.strPath, parts), &strPath, &nSeq))
            return ERROR_FILE_NOT_FOUND;
        *phkResult = NewHandle(strPath, nSeq, samDesired);
        return *phkResult ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    });
    return DropHandleOnFailure(lCall, phkResult);
}

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCloseKey(HKEY hKey) {
    if (PredefinedPath(hKey))
        return ERROR_SUCCESS;
    CKeyTable& table = KeyHandles();
    CKeyTable::CLock lock(table);
    return table.RemoveLocked(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    return RunCall(false, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        if (!(ref.samGranted & KEY_QUERY_VALUE))
            return ERROR_ACCESS_DENIED;
        CRegStatement st(pDb, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
        st.Bind(1, ref.strPath).Bind(2, ValueName(lpValueName));
        if (!st.Step())
            return ERROR_FILE_NOT_FOUND;
        if (lpType)
            *lpType = static_cast<DWORD>(st.ColumnInt(0));
        return CopyData(st.ColumnBlob(1), lpData, lpcbData);
    });
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    return RunCall(true, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        if (!(ref.samGranted & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        std::string strPath = ref.strPath;
        if (ref.bPredefined && !FindKey(pDb, strPath, &strPath, nullptr))
            return ERROR_FILE_NOT_FOUND;
        RegWriteValue(pDb, strPath, ValueName(lpValueName), dwType, lpData, cbData);
        return ERROR_SUCCESS;
    });
}

LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD /*cbData*/) {
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    HKEY hSub = nullptr;
    LONG lResult = RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                  &hSub, nullptr);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    lResult = RegSetValueEx(hSub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                            static_cast<DWORD>(std::strlen(lpData) + 1));
    RegCloseKey(hSub);
    return lResult;
}

LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    HKEY hSub = nullptr;
    LONG lResult = RegOpenKeyEx(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &hSub);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    DWORD dwType = REG_NONE;
    DWORD cbData = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
    lResult = RegQueryValueEx(hSub, nullptr, nullptr, &dwType, reinterpret_cast<LPBYTE>(lpData), &cbData);
    RegCloseKey(hSub);
    if (lResult == ERROR_FILE_NOT_FOUND) {
        // A key without a default value reads as the empty text.
        if (lpcbData && lpData && *lpcbData < 1)
            lResult = ERROR_MORE_DATA;
        else {
            if (lpData)
                lpData[0] = '\0';
            lResult = ERROR_SUCCESS;
        }
        cbData = 1;
    }
    if (lpcbData)
        *lpcbData = static_cast<LONG>(cbData);
    return lResult;
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                  LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    return RunCall(false, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        if (!(ref.samGranted & KEY_ENUMERATE_SUB_KEYS))
            return ERROR_ACCESS_DENIED;
        // Upper-case order, as the system sorts key names.
        CRegStatement st(
            pDb, "SELECT name FROM keys WHERE parent = ? ORDER BY upper(name), name LIMIT 1 OFFSET ?");
        st.Bind(1, ref.strPath).Bind(2, static_cast<int64_t>(dwIndex));
        if (!st.Step())
            return ERROR_NO_MORE_ITEMS;
        if (LONG lResult = CopyName(st.ColumnText(0), lpName, lpcchName))
            return lResult;
        if (lpClass && lpcchClass && *lpcchClass)
            lpClass[0] = '\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    DWORD cch = cchName;
    return RegEnumKeyEx(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return RunCall(false, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        if (!(ref.samGranted & KEY_QUERY_VALUE))
            return ERROR_ACCESS_DENIED;
        CRegStatement st(pDb,
                         "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
        st.Bind(1, ref.strPath).Bind(2, static_cast<int64_t>(dwIndex));
        if (!st.Step())
            return ERROR_NO_MORE_ITEMS;
        if (LONG lResult = CopyName(st.ColumnText(0), lpValueName, lpcchValueName))
            return lResult;
        if (lpType)
            *lpType = static_cast<DWORD>(st.ColumnInt(1));
        return CopyData(st.ColumnBlob(2), lpData, lpcbData);
    });
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
    std::vector<std::string> parts;
    if (LONG lResult = SplitSubKey(lpSubKey, parts))
        return lResult;
    std::string strDeleted;
    LONG lResult = RunCall(true, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        // A root itself is never deleted.
        if (parts.empty() && ref.bPredefined)
            return ERROR_ACCESS_DENIED;
        std::string strPath;
        if (!FindKey(pDb, JoinPath(ref.strPath, parts), &strPath, nullptr))
            return ERROR_FILE_NOT_FOUND;
        {
            CRegStatement st(pDb, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
            st.Bind(1, strPath);
            if (st.Step())
                return ERROR_ACCESS_DENIED;
        }
        CRegStatement delVals(pDb, "DELETE FROM vals WHERE key = ?");
        delVals.Bind(1, strPath);
        delVals.Step();
        CRegStatement delKey(pDb, "DELETE FROM keys WHERE path = ?");
        delKey.Bind(1, strPath);
        delKey.Step();
        strDeleted = strPath;
        return ERROR_SUCCESS;
    });
    if (lResult == ERROR_SUCCESS) {
        // Only a key without subkeys goes, so only handles of that very key are affected.
        CRegistryDatabase& db = CRegistryDatabase::Instance();
        std::lock_guard<std::mutex> lock(db.Mutex());
        CKeyTable& table = KeyHandles();
        CKeyTable::CLock tableLock(table);
        table.ForEachLocked([&](HKEY, CKeyHandle& key) {
            if (key.strDatabase == db.Path() && strcasecmp(key.strPath.c_str(), strDeleted.c_str()) == 0)
                key.bDeleted = true;
        });
    }
    return lResult;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
    return RunCall(true, [&](sqlite3* pDb) -> LONG {
        CKeyRef ref;
        if (LONG lResult = Resolve(pDb, hKey, ref))
            return lResult;
        if (!(ref.samGranted & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        CRegStatement st(pDb, "DELETE FROM vals WHERE key = ? AND name = ?");
        st.Bind(1, ref.strPath).Bind(2, ValueName(lpValueName));
        st.Step();
        return sqlite3_changes(pDb) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

DWORD AfxGetRegistryFileName(LPSTR lpBuffer, DWORD nBufferLength) {
    const std::string strName = AfxWindowsPath(CRegistryDatabase::ResolvePath());
    if (!lpBuffer || nBufferLength < strName.size() + 1)
        return static_cast<DWORD>(strName.size() + 1);
    std::memcpy(lpBuffer, strName.c_str(), strName.size() + 1);
    return static_cast<DWORD>(strName.size());
}

BOOL AfxIsRegistryLocked() {
    CRegistryDatabase& db = CRegistryDatabase::Instance();
    std::lock_guard<std::mutex> lock(db.Mutex());
    return db.IsLocked() ? TRUE : FALSE;
}
