// Reads the registry as a test checks it.
#include "tests/support/RegistryRead.h"

bool KeyExists(HKEY hRoot, const std::string& strPath) {
    HKEY hKey = nullptr;
    // RegOpenKeyEx fails on a missing key, where RegCreateKeyEx would make it.
    if (RegOpenKeyEx(hRoot, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

std::string Value(HKEY hRoot, const std::string& strPath, const char* pszName) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<none>";
    char szData[2048] = {};
    DWORD dwSize = sizeof szData - 1;
    DWORD dwType = 0;
    LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &dwSize);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS && dwType == REG_SZ ? std::string(szData) : std::string("<none>");
}
