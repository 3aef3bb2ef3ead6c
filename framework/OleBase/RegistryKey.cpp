// CRegistryKey: opens its key afresh for every operation and turns every failure into a trace line.
#include "framework/OleBase/RegistryKey.h"

#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"

#include <cstring>

namespace {

// Rights of every open: reads, enumerations and existence tests create a missing key.
const REGSAM kOpenRights = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// Enumerated names are read into a buffer of this size.
const DWORD kNameBufferSize = 1024;

// Room the string fetch gives the system, terminator included.
const int kSuiteStringRoom = 1023;

// The system wants subkey paths without a leading backslash. The result points into the argument,
// which must outlive it.
const char* SkipBackslashes(const char* psz) {
    while (*psz == '\\')
        ++psz;
    return psz;
}

unsigned long Code(LONG lResult) {
    // Going through DWORD keeps a negative result at 32 bits where unsigned long is wider.
    return static_cast<unsigned long>(static_cast<DWORD>(lResult));
}

// The name is appended directly to the suite path, with no separator added. An unknown section, or
// REGKEY_NAMED with a null name, gives the suite path itself.
CString SectionPath(int nSection, const char* pszName) {
    CString strPath = GetSuiteKeyPath();
    switch (nSection) {
    case REGKEY_GENERAL:
        return strPath + "General";
    case REGKEY_CLSID:
        return strPath + "CLSID";
    case REGKEY_SCHEMES:
        return strPath + "Schemes";
    case REGKEY_URLTYPES:
        return strPath + "URLTypes";
    case REGKEY_NAMED:
        return strPath + (pszName ? pszName : "");
    default:
        return strPath;
    }
}

} // namespace

// The base path stays as constructed, while SetSubKey moves the current path, which starts out
// equal to it. The registry is not touched until the first operation. m_strBasePath must be
// declared before m_strCurrentPath, which is initialized from it.
CRegistryKey::CRegistryKey(HKEY hRoot)
    : m_strBasePath(GetSuiteKeyPath() + AfxGetAppName()), m_strCurrentPath(m_strBasePath), m_hRootKey(hRoot) {
}

CRegistryKey::CRegistryKey(HKEY hRoot, const CString& strPath)
    : m_strBasePath(strPath), m_strCurrentPath(strPath), m_hRootKey(hRoot) {}

CRegistryKey::CRegistryKey(HKEY hRoot, int nSection, const char* pszName)
    : m_strBasePath(SectionPath(nSection, pszName)), m_strCurrentPath(m_strBasePath), m_hRootKey(hRoot) {}

// The copy starts at the base path, wherever the other object's current path has moved.
CRegistryKey::CRegistryKey(const CRegistryKey& other)
    : m_strBasePath(other.m_strBasePath), m_strCurrentPath(other.m_strBasePath),
      m_hRootKey(other.m_hRootKey) {}

// No handle is left to close: each operation closes its own, and the root key stays the caller's,
// who must keep it open while this object is in use.
CRegistryKey::~CRegistryKey() = default;

const char* CRegistryKey::SystemPath() const {
    return SkipBackslashes(m_strCurrentPath);
}

// A plain name goes below the current path, a leading backslash restarts at the base. With base
// "A" and current "A\X", "Y" gives "A\X\Y", "\Y" gives "A\Y" and "\" alone gives "A". Only the
// stored path changes, not the registry.
void CRegistryKey::SetSubKey(const CString& strName) {
    if (strName.IsEmpty() || strName[0] != '\\')
        m_strCurrentPath = m_strCurrentPath + "\\" + strName;
    else if (strName == "\\")
        m_strCurrentPath = m_strBasePath;
    else
        m_strCurrentPath = m_strBasePath + strName;
}

BOOL CRegistryKey::CreateSubKey(const CString& strName) {
    CString strPath = (!strName.IsEmpty() && strName[0] == '\\') ? m_strBasePath + strName
                                                                 : m_strCurrentPath + "\\" + strName;
    char szClass[] = "";
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    LONG lResult = RegCreateKeyEx(m_hRootKey, SkipBackslashes(strPath), 0, szClass, REG_OPTION_NON_VOLATILE,
                                  kOpenRights, nullptr, &hKey, &dwDisposition);
    if (lResult == ERROR_SUCCESS)
        RegCloseKey(hKey);
    else
        TRACE("Error %lX creating \"%s\"", Code(lResult), strPath.GetString());
    // The current path moves even after a failed creation, so the next operation tries that same
    // key again through Open.
    SetSubKey(strName);
    return lResult == ERROR_SUCCESS;
}

// Creates the key along with missing parents. The caller must Close the handle; null means the
// failure is already traced.
HKEY CRegistryKey::Open() {
    char szClass[] = "";
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    LONG lResult = RegCreateKeyEx(m_hRootKey, SystemPath(), 0, szClass, REG_OPTION_NON_VOLATILE, kOpenRights,
                                  nullptr, &hKey, &dwDisposition);
    if (lResult != ERROR_SUCCESS) {
        TRACE("Error %lX opening \"%s\"", Code(lResult), m_strCurrentPath.GetString());
        return nullptr;
    }
    return hKey;
}

LONG CRegistryKey::Close(HKEY hKey) {
    LONG lResult = RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS)
        TRACE("Error %lX closing \"%s\"", Code(lResult), m_strCurrentPath.GetString());
    return lResult;
}

// Asks for the size, then reads into a new[] buffer that the caller must delete[]. Null means
// failure, and *pSize is then left unchanged.
BYTE* CRegistryKey::QueryValue(const char* pszName, DWORD* pType, DWORD* pSize) {
    HKEY hKey = Open();
    if (!hKey)
        return nullptr;
    const char* pszValue = pszName ? pszName : "";
    BYTE* pBuffer = nullptr;
    DWORD cbData = 0;
    LONG lResult = RegQueryValueEx(hKey, pszValue, nullptr, nullptr, nullptr, &cbData);
    // Another program may grow the value between the size query and the read; ask again then.
    for (int nTry = 0; lResult == ERROR_SUCCESS && nTry < 3; ++nTry) {
        // At least one byte, so that an empty value still gives a non-null buffer and differs from
        // a failure.
        pBuffer = new BYTE[cbData ? cbData : 1];
        DWORD cbRead = cbData;
        lResult = RegQueryValueEx(hKey, pszValue, nullptr, pType, pBuffer, &cbRead);
        if (lResult == ERROR_SUCCESS) {
            cbData = cbRead;
            break;
        }
        delete[] pBuffer;
        pBuffer = nullptr;
        // If a value grew from 10 to 30 bytes, cbRead now holds 30: the next round allocates that
        // much, and resetting the result keeps the loop going.
        if (lResult == ERROR_MORE_DATA) {
            cbData = cbRead;
            lResult = ERROR_SUCCESS;
            continue;
        }
    }
    // Three rounds that all came up short leave a success code without a buffer; this turns it
    // back into an error, so it is traced and *pSize stays unset.
    if (lResult == ERROR_SUCCESS && !pBuffer)
        lResult = ERROR_MORE_DATA;
    if (lResult != ERROR_SUCCESS)
        TRACE("Error %lX reading \"%s\" in \"%s\"", Code(lResult), pszValue, m_strCurrentPath.GetString());
    else if (pSize)
        *pSize = cbData;
    Close(hKey);
    return pBuffer;
}

// A null name addresses the key's default value. Failures are traced but not reported to the
// caller.
void CRegistryKey::SetValue(const char* pszName, DWORD dwType, const BYTE* pData, DWORD dwSize) {
    HKEY hKey = Open();
    if (!hKey)
        return;
    LONG lResult = RegSetValueEx(hKey, pszName, 0, dwType, pData, dwSize);
    if (lResult != ERROR_SUCCESS)
        TRACE("Error %lX writing \"%s\" in \"%s\"", Code(lResult), pszName ? pszName : "",
              m_strCurrentPath.GetString());
    Close(hKey);
}

// Returns a reference to m_strScratch, which the next ReadString on this object overwrites, so
// copy the text to keep it. For the same reason strName must not be a reference returned earlier
// by this object. A missing value or a type other than REG_SZ gives an empty string.
const CString& CRegistryKey::ReadString(const CString& strName) {
    m_strScratch.Empty();
    DWORD dwType = REG_NONE;
    DWORD dwSize = 0;
    BYTE* pData = QueryValue(strName, &dwType, &dwSize);
    if (pData && dwType == REG_SZ) {
        // The text ends at its terminator, and never beyond the bytes read.
        const char* pch = reinterpret_cast<const char*>(pData);
        const void* pEnd = std::memchr(pch, '\0', dwSize);
        // Six bytes "abc\0xy" give length 3; three bytes "abc" without a terminator also give 3,
        // from dwSize.
        int nLength =
            pEnd ? static_cast<int>(static_cast<const char*>(pEnd) - pch) : static_cast<int>(dwSize);
        m_strScratch = CString(pch, nLength);
    }
    delete[] pData;
    return m_strScratch;
}

// Assembles the value lowest byte first: 10 27 00 00 (hex) gives 10000. A missing value, another
// type or fewer than four bytes gives 0, so only ValueExists can tell a missing value from a
// stored 0.
DWORD CRegistryKey::ReadDWORD(const CString& strName) {
    DWORD dwType = REG_NONE;
    DWORD dwSize = 0;
    BYTE* pData = QueryValue(strName, &dwType, &dwSize);
    DWORD dwValue = 0;
    if (pData && dwType == REG_DWORD && dwSize >= 4)
        dwValue = static_cast<DWORD>(pData[0]) | static_cast<DWORD>(pData[1]) << 8 |
                  static_cast<DWORD>(pData[2]) << 16 | static_cast<DWORD>(pData[3]) << 24;
    delete[] pData;
    return dwValue;
}

// The caller must delete[] the result. Null with size 0 means missing or not REG_BINARY; an empty
// binary value gives a non-null buffer with size 0.
BYTE* CRegistryKey::ReadBinary(const CString& strName, DWORD* pSize) {
    DWORD dwSizeStore = 0;
    if (!pSize)
        pSize = &dwSizeStore;
    *pSize = 0;
    DWORD dwType = REG_NONE;
    DWORD dwSize = 0;
    BYTE* pData = QueryValue(strName, &dwType, &dwSize);
    if (pData && dwType == REG_BINARY) {
        *pSize = dwSize;
        return pData;
    }
    delete[] pData;
    return nullptr;
}

// An empty value name addresses the key's default value, as a null one does in the default
// writers.
const CString& CRegistryKey::ReadDefaultString() {
    return ReadString(CString());
}

DWORD CRegistryKey::ReadDefaultDWORD() {
    return ReadDWORD(CString());
}

BYTE* CRegistryKey::ReadDefaultBinary(DWORD* pSize) {
    return ReadBinary(CString(), pSize);
}

// The size counts the terminator, as REG_SZ data requires: "abc" is written as 4 bytes.
void CRegistryKey::WriteString(const CString& strName, const CString& strValue) {
    SetValue(strName, REG_SZ, reinterpret_cast<const BYTE*>(strValue.GetString()),
             static_cast<DWORD>(strValue.GetLength() + 1));
}

// Stores the lowest byte first on any machine, the order ReadDWORD expects.
void CRegistryKey::WriteDWORD(const CString& strName, DWORD dwValue) {
    const BYTE data[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8),
                          static_cast<BYTE>(dwValue >> 16), static_cast<BYTE>(dwValue >> 24)};
    SetValue(strName, REG_DWORD, data, sizeof data);
}

void CRegistryKey::WriteBinary(const CString& strName, const BYTE* pData, DWORD dwSize) {
    SetValue(strName, REG_BINARY, pData, dwSize);
}

void CRegistryKey::WriteDefaultString(const CString& strValue) {
    SetValue(nullptr, REG_SZ, reinterpret_cast<const BYTE*>(strValue.GetString()),
             static_cast<DWORD>(strValue.GetLength() + 1));
}

void CRegistryKey::WriteDefaultDWORD(DWORD dwValue) {
    WriteDWORD(CString(), dwValue);
}

void CRegistryKey::WriteDefaultBinary(const BYTE* pData, DWORD dwSize) {
    SetValue(nullptr, REG_BINARY, pData, dwSize);
}

// In the overloads that take an ID, a string resource supplies the name. If it can't be loaded the
// name is empty, and a value operation then addresses the default value.
const CString& CRegistryKey::ReadString(UINT nID, HINSTANCE hModule) {
    return ReadString(LoadSuiteString(hModule, nID));
}

DWORD CRegistryKey::ReadDWORD(UINT nID, HINSTANCE hModule) {
    return ReadDWORD(LoadSuiteString(hModule, nID));
}

BYTE* CRegistryKey::ReadBinary(UINT nID, DWORD* pSize, HINSTANCE hModule) {
    return ReadBinary(LoadSuiteString(hModule, nID), pSize);
}

void CRegistryKey::WriteString(UINT nID, const CString& strValue, HINSTANCE hModule) {
    WriteString(LoadSuiteString(hModule, nID), strValue);
}

void CRegistryKey::WriteDWORD(UINT nID, DWORD dwValue, HINSTANCE hModule) {
    WriteDWORD(LoadSuiteString(hModule, nID), dwValue);
}

void CRegistryKey::WriteBinary(UINT nID, const BYTE* pData, DWORD dwSize, HINSTANCE hModule) {
    WriteBinary(LoadSuiteString(hModule, nID), pData, dwSize);
}

BOOL CRegistryKey::SubKeyExists(UINT nID, HINSTANCE hModule) {
    return SubKeyExists(LoadSuiteString(hModule, nID));
}

BOOL CRegistryKey::ValueExists(UINT nID, HINSTANCE hModule) {
    return ValueExists(LoadSuiteString(hModule, nID));
}

// An empty name stands for the current key itself. The subkey is opened without any rights, and
// every failure to open it counts as absent.
BOOL CRegistryKey::SubKeyExists(const CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    HKEY hSubKey = nullptr;
    BOOL bExists = RegOpenKeyEx(hKey, SkipBackslashes(strName), 0, 0, &hSubKey) == ERROR_SUCCESS;
    if (bExists)
        Close(hSubKey);
    Close(hKey);
    return bExists;
}

// Asks only for the size, so a value of any type counts; absence is an ordinary answer and is not
// traced.
BOOL CRegistryKey::ValueExists(const CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    DWORD cbData = 0;
    BOOL bExists = RegQueryValueEx(hKey, strName, nullptr, nullptr, nullptr, &cbData) == ERROR_SUCCESS;
    Close(hKey);
    return bExists;
}

// Indexes start at 0; at the end it returns FALSE untraced and leaves strName alone. The key is
// reopened for each call, so deleting entries between calls shifts the later indexes.
BOOL CRegistryKey::EnumKey(int nIndex, CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    char szName[kNameBufferSize];
    LONG lResult = RegEnumKey(hKey, static_cast<DWORD>(nIndex), szName, kNameBufferSize);
    if (lResult == ERROR_SUCCESS)
        strName = szName;
    else if (lResult != ERROR_NO_MORE_ITEMS)
        TRACE("Error %lX enumerating keys in \"%s\"", Code(lResult), m_strCurrentPath.GetString());
    Close(hKey);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistryKey::EnumValue(int nIndex, CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    char szName[kNameBufferSize];
    // In: the buffer size with terminator; out: the name's length without it. It must be set again
    // for each call.
    DWORD cchName = kNameBufferSize;
    LONG lResult =
        RegEnumValue(hKey, static_cast<DWORD>(nIndex), szName, &cchName, nullptr, nullptr, nullptr, nullptr);
    if (lResult == ERROR_SUCCESS)
        strName = szName;
    else if (lResult != ERROR_NO_MORE_ITEMS)
        TRACE("Error %lX enumerating items in \"%s\"", Code(lResult), m_strCurrentPath.GetString());
    Close(hKey);
    return lResult == ERROR_SUCCESS;
}

BOOL CRegistryKey::DeleteSubKey(const CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    BOOL bDeleted = TRUE;
    LONG lResult = RegDeleteKey(hKey, strName);
    // RegDeleteKey can refuse a key that still has subkeys; the tree deletion then empties it and
    // tries again. The trace shows the first error, not the tree's.
    if (lResult != ERROR_SUCCESS && !DeleteKeyTree(hKey, strName)) {
        TRACE("Error %lX deleting subkey \"%s\"", Code(lResult), strName.GetString());
        bDeleted = FALSE;
    }
    Close(hKey);
    return bDeleted;
}

BOOL CRegistryKey::DeleteValue(const CString& strName) {
    HKEY hKey = Open();
    if (!hKey)
        return FALSE;
    LONG lResult = RegDeleteValue(hKey, strName);
    if (lResult != ERROR_SUCCESS)
        TRACE("Error %lX deleting item \"%s\"", Code(lResult), strName.GetString());
    Close(hKey);
    return lResult == ERROR_SUCCESS;
}

// Uses the open parent as the root of a temporary CRegistryKey and recurses through DeleteSubKey,
// one level per depth. It stops at the first failure, and what was deleted by then stays deleted.
BOOL CRegistryKey::DeleteKeyTree(HKEY hParent, const CString& strName) {
    CRegistryKey key(hParent, strName);
    // Each deletion removes the entry just found, so the next one is at index 0 again.
    CString strChild;
    while (key.EnumKey(0, strChild))
        if (!key.DeleteSubKey(strChild))
            return FALSE;
    while (key.EnumValue(0, strChild))
        if (!key.DeleteValue(strChild))
            return FALSE;
    // An enumeration error ends the loops just as an empty key does, so this last deletion decides
    // the result.
    return RegDeleteKey(hParent, strName) == ERROR_SUCCESS;
}

CString LoadSuiteString(HINSTANCE hModule, UINT nID) {
    if (!hModule)
        return CString();
    char szText[kSuiteStringRoom];
    int nLength = LoadString(hModule, nID, szText, kSuiteStringRoom);
    if (nLength <= 0)
        return CString();
    // LoadString's count leaves out the terminator, so the text is at most 1022 characters; longer
    // resources are cut.
    return CString(szText, nLength < kSuiteStringRoom ? nLength : kSuiteStringRoom - 1);
}
