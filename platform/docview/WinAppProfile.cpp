// CWinApp's profile: typed values under HKEY_CURRENT_USER\Software\<registry key>\<app name>\<section>.
#include "platform/docview/WinApp.h"

#include "platform/registry/Registry.h"

#include <cstring>
#include <vector>

namespace {

// The section's key path below HKEY_CURRENT_USER; empty when no registry key was set, since the
// program keeps no INI file.
CString SectionPath(const CString& strRegistryKey, LPCTSTR pszAppName, LPCTSTR lpszSection) {
    if (strRegistryKey.IsEmpty())
        return CString();
    // With registry key "Suite", application "Editor" and section "Window", the result is
    // Software\Suite\Editor\Window.
    CString strPath = "Software\\" + strRegistryKey + "\\" + (pszAppName ? pszAppName : "");
    // A null or empty section stops at the application's own key, which WriteProfileString needs
    // as the parent when it removes a section.
    if (lpszSection && *lpszSection)
        strPath += CString("\\") + lpszSection;
    return strPath;
}

// The value's type and bytes; false when the section or the value does not exist. Reading creates
// nothing, so reads never leave an empty section behind.
bool ReadValue(const CString& strPath, LPCTSTR lpszEntry, DWORD& dwType, std::vector<BYTE>& data) {
    HKEY hKey = nullptr;
    // The empty path has to be caught first, because an empty subkey name stands for
    // HKEY_CURRENT_USER itself and the open would succeed there.
    if (strPath.IsEmpty() ||
        RegOpenKeyEx(HKEY_CURRENT_USER, strPath, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return false;
    LONG lResult;
    // Size and bytes come from two separate calls, so another writer can enlarge the value in
    // between. The read then reports ERROR_MORE_DATA and the loop starts again with a fresh size.
    do {
        DWORD cbData = 0;
        lResult = RegQueryValueEx(hKey, lpszEntry, nullptr, &dwType, nullptr, &cbData);
        if (lResult != ERROR_SUCCESS)
            break;
        data.resize(cbData);
        lResult = RegQueryValueEx(hKey, lpszEntry, nullptr, &dwType, data.data(), &cbData);
        // The value may also have shrunk since the size query; cutting the buffer to the count
        // read keeps stale zero bytes out of the result.
        if (lResult == ERROR_SUCCESS)
            data.resize(cbData);
    } while (lResult == ERROR_MORE_DATA);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

// Unlike ReadValue, this creates the missing keys along the path, so the first write to a section
// brings it into being. Without a registry key the path is empty and nothing is written.
BOOL WriteValue(const CString& strPath, LPCTSTR lpszEntry, DWORD dwType, const BYTE* pData, DWORD cbData) {
    HKEY hKey = nullptr;
    if (strPath.IsEmpty() || RegCreateKeyEx(HKEY_CURRENT_USER, strPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            KEY_WRITE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG lResult = RegSetValueEx(hKey, lpszEntry, 0, dwType, pData, cbData);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

} // namespace

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    // The pointer refers to the string's own buffer, so it must be taken after the assignment and
    // renewed whenever the string changes. A null or empty key leaves it null; reads then give
    // their defaults and writes return FALSE.
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.GetString();
}

// A missing value, another type or a size other than four bytes all give the default, so the
// caller can't tell them apart from a stored value equal to it.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    DWORD dwType = REG_NONE;
    std::vector<BYTE> data;
    if (!ReadValue(SectionPath(m_strRegistryKey, m_pszAppName, lpszSection), lpszEntry, dwType, data) ||
        dwType != REG_DWORD || data.size() != 4)
        return static_cast<UINT>(nDefault);
    // The lowest byte comes first: 2C 01 00 00 gives 0x2C + 0x100 = 300. Widening to UINT before
    // the shift keeps a high byte of 0x80 or more out of the sign bit of an int.
    return static_cast<UINT>(data[0]) | static_cast<UINT>(data[1]) << 8 | static_cast<UINT>(data[2]) << 16 |
           static_cast<UINT>(data[3]) << 24;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    DWORD dwValue = static_cast<DWORD>(nValue);
    // Matches the byte order GetProfileInt expects. -1 is stored as four FF bytes and reads back
    // as 0xFFFFFFFF, which is -1 again once cast to int.
    const BYTE data[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8),
                          static_cast<BYTE>(dwValue >> 16), static_cast<BYTE>(dwValue >> 24)};
    return WriteValue(SectionPath(m_strRegistryKey, m_pszAppName, lpszSection), lpszEntry, REG_DWORD, data,
                      4);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    DWORD dwType = REG_NONE;
    std::vector<BYTE> data;
    if (!ReadValue(SectionPath(m_strRegistryKey, m_pszAppName, lpszSection), lpszEntry, dwType, data) ||
        dwType != REG_SZ)
        return CString(lpszDefault);
    // The text ends at its terminator, and never beyond the bytes read.
    const char* pch = reinterpret_cast<const char*>(data.data());
    // An empty vector may have a null data pointer, which memchr must not be given.
    const void* pEnd = data.empty() ? nullptr : std::memchr(pch, '\0', data.size());
    // The bytes 'a', 'b', 0, 'c' give length 2; without a terminator, the whole size counts.
    size_t nLength = pEnd ? static_cast<size_t>(static_cast<const char*>(pEnd) - pch) : data.size();
    return CString(std::string(pch ? pch : "", nLength));
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    CString strPath = SectionPath(m_strRegistryKey, m_pszAppName, lpszSection);
    if (strPath.IsEmpty())
        return FALSE;
    // As in the class library: a null entry removes the section, a null value removes the entry.
    if (!lpszEntry) {
        // Without a section the path would be the application's own key, so this refusal keeps a
        // null entry from removing the whole profile.
        if (!lpszSection || !*lpszSection)
            return FALSE;
        CString strAppPath = SectionPath(m_strRegistryKey, m_pszAppName, nullptr);
        HKEY hApp = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, strAppPath, 0, KEY_WRITE, &hApp) != ERROR_SUCCESS)
            return FALSE;
        // The section is deleted by name through its parent key. A section that does not exist
        // makes the call return FALSE.
        LONG lResult = RegDeleteKey(hApp, lpszSection);
        RegCloseKey(hApp);
        return lResult == ERROR_SUCCESS;
    }
    if (!lpszValue) {
        HKEY hKey = nullptr;
        // Opened, not created, so removing an entry from an absent section leaves no empty key
        // behind.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, strPath, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
            return FALSE;
        LONG lResult = RegDeleteValue(hKey, lpszEntry);
        RegCloseKey(hKey);
        return lResult == ERROR_SUCCESS;
    }
    // The terminator is stored too: "abc" writes four bytes.
    return WriteValue(strPath, lpszEntry, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                      static_cast<DWORD>(std::strlen(lpszValue) + 1));
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    DWORD dwType = REG_NONE;
    std::vector<BYTE> data;
    if (!ReadValue(SectionPath(m_strRegistryKey, m_pszAppName, lpszSection), lpszEntry, dwType, data) ||
        dwType != REG_BINARY)
        return FALSE;
    // The caller frees the buffer with delete[].
    *ppData = new BYTE[data.empty() ? 1 : data.size()];
    // An empty value still succeeds, with a count of 0 and a one-byte buffer the caller has to
    // free like any other.
    if (!data.empty())
        std::memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    return WriteValue(SectionPath(m_strRegistryKey, m_pszAppName, lpszSection), lpszEntry, REG_BINARY, pData,
                      nBytes);
}
