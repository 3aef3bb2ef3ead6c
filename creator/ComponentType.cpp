// CComponentType: one suite program that an internet component can be made for, as the registry
// lists it.
#include "creator/ComponentType.h"

#include "platform/registry/Registry.h"

namespace {

// The extension whose default value is the type id: the first "." key of HKEY_CLASSES_ROOT in
// enumeration order. The walk ends at the first name longer than 31 characters.
CString FindExtension(const CString& strTypeId) {
    char szName[32];
    for (DWORD dwIndex = 0; RegEnumKey(HKEY_CLASSES_ROOT, dwIndex, szName, sizeof szName) == ERROR_SUCCESS;
         ++dwIndex) {
        if (szName[0] != '.')
            continue;
        char szValue[256] = "";
        LONG cbValue = sizeof szValue;
        if (RegQueryValue(HKEY_CLASSES_ROOT, szName, szValue, &cbValue) == ERROR_SUCCESS &&
            strTypeId == szValue)
            return CString(szName);
    }
    return CString();
}

// The default value of a subkey of the open key; empty when it is missing.
CString QueryDefault(HKEY hKey, const char* pszSubKey) {
    char szValue[256] = "";
    LONG cbValue = sizeof szValue;
    if (RegQueryValue(hKey, pszSubKey, szValue, &cbValue) != ERROR_SUCCESS)
        return CString();
    szValue[sizeof szValue - 1] = '\0';
    return CString(szValue);
}

} // namespace

std::vector<CComponentType> CComponentType::LoadInstalled() {
    std::vector<CComponentType> types;
    HKEY hSuite = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID", 0, KEY_READ,
                     &hSuite) != ERROR_SUCCESS)
        return types;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        char szClassId[250];
        DWORD cchClassId = sizeof szClassId;
        BYTE data[257] = {};
        DWORD cbData = sizeof data - 1;
        DWORD dwType = 0;
        if (RegEnumValue(hSuite, dwIndex, szClassId, &cchClassId, nullptr, &dwType, data, &cbData) !=
            ERROR_SUCCESS)
            break;
        if (dwType != REG_SZ)
            continue;
        const CString strTypeId(reinterpret_cast<const char*>(data));
        CComponentType type;
        type.m_strClassId = szClassId;
        type.m_strExtension = FindExtension(strTypeId);
        if (type.m_strExtension.IsEmpty())
            continue;
        HKEY hClass = nullptr;
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID\\" + type.m_strClassId, 0, KEY_READ, &hClass) !=
            ERROR_SUCCESS)
            continue;
        type.m_strTypeName = QueryDefault(hClass, nullptr);
        type.m_strServer = QueryDefault(hClass, "LocalServer32");
        type.m_strIcon = QueryDefault(hClass, "DefaultIcon");
        RegCloseKey(hClass);
        types.push_back(type);
    }
    RegCloseKey(hSuite);
    return types;
}
