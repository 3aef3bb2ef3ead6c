// WIN.INI's "Mail" section in the registry.
#include "platform/registry/WinIni.h"

#include "platform/kernel/Module.h"
#include "platform/registry/Registry.h"

#include <cctype>
#include <strings.h>
#include <vector>

namespace {

// The value's number: a DWORD as it is, a text by its leading digits (and sign); FALSE when missing.
bool ReadNumber(HKEY hKey, LPCSTR lpKeyName, int& nValue) {
    DWORD dwType = 0;
    DWORD cbData = 0;
    if (RegQueryValueEx(hKey, lpKeyName, nullptr, &dwType, nullptr, &cbData) != ERROR_SUCCESS)
        return false;
    // One zeroed byte beyond the stored size ends a text that was stored without its NUL and makes
    // an empty value parse as 0.
    std::vector<BYTE> data(cbData + 1, 0);
    if (RegQueryValueEx(hKey, lpKeyName, nullptr, &dwType, data.data(), &cbData) != ERROR_SUCCESS)
        return false;
    // The bytes are put together lowest first: 01 02 00 00 gives 0x0201, which is 513. Data of
    // another type or size is parsed as text below.
    if (dwType == REG_DWORD && cbData == 4) {
        nValue = static_cast<int>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                  (static_cast<DWORD>(data[3]) << 24));
        return true;
    }
    const char* psz = reinterpret_cast<const char*>(data.data());
    while (*psz == ' ' || *psz == '\t')
        ++psz;
    const bool bNegative = *psz == '-';
    if (*psz == '-' || *psz == '+')
        ++psz;
    long long nNumber = 0;
    // The bound is tested before each digit is taken, so nNumber stops growing at ten digits or so
    // and a long run of digits cannot overflow the long long.
    while (std::isdigit(static_cast<unsigned char>(*psz)) && nNumber < 0x7FFFFFFF)
        nNumber = nNumber * 10 + (*psz++ - '0');
    nValue = static_cast<int>(bNegative ? -nNumber : nNumber);
    return true;
}

} // namespace

UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
    if (lpAppName == nullptr || lpKeyName == nullptr || strcasecmp(lpAppName, "Mail") != 0)
        return static_cast<UINT>(nDefault);
    HKEY hKey = nullptr;
    int nValue = 0;
    bool bFound = false;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, ORV_WININI_MAIL_KEY, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        bFound = ReadNumber(hKey, lpKeyName, nValue);
        RegCloseKey(hKey);
    }
    // A stored value wins even when it is 0, so "MAPI" = "0" in the registry keeps the search for
    // xdg-email below from answering 1.
    if (bFound)
        return static_cast<UINT>(nValue);
    if (strcasecmp(lpKeyName, "MAPI") == 0 &&
        SearchPath(nullptr, "xdg-email", nullptr, 0, nullptr, nullptr) != 0)
        return 1;
    return static_cast<UINT>(nDefault);
}
