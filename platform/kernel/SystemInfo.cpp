// Login and host names from the password database and the kernel.
#include "platform/kernel/SystemInfo.h"

#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Looks up the effective user first. An empty result means that neither source gave a name, which
// GetUserName reports as ERROR_NOT_SUPPORTED.
std::string LoginName() {
    // Holds the strings that pw points into, so it must live until the name is copied into the
    // result.
    std::vector<char> buf(16384);
    passwd pw;
    passwd* pResult = nullptr;
    // getpwuid_r also returns 0 when there is no entry; only the null result tells.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &pResult) == 0 && pResult != nullptr &&
        pResult->pw_name != nullptr && pResult->pw_name[0] != '\0')
        return pResult->pw_name;
    char szLogin[256];
    if (getlogin_r(szLogin, sizeof szLogin) == 0 && szLogin[0] != '\0')
        return szLogin;
    return std::string();
}

} // namespace

BOOL GetUserName(LPSTR lpBuffer, LPDWORD lpnSize) {
    if (lpnSize == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string strName = LoginName();
    if (strName.empty()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // "user" needs 5 with the terminator.
    const DWORD nNeeded = static_cast<DWORD>(strName.size() + 1);
    if (lpBuffer == nullptr || *lpnSize < nNeeded) {
        *lpnSize = nNeeded;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, strName.c_str(), nNeeded);
    *lpnSize = nNeeded;
    return TRUE;
}

BOOL GetComputerName(LPSTR lpBuffer, LPDWORD lpnSize) {
    if (lpnSize == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char szHost[256] = {};
    // The last byte stays zero, so a truncated name is still terminated.
    if (gethostname(szHost, sizeof szHost - 1) != 0 || szHost[0] == '\0')
        std::strcpy(szHost, "localhost");
    std::string strName(szHost);
    const size_t nDot = strName.find('.');
    // A leading dot is kept, as cutting there would leave an empty name. "pc7.lan" becomes "pc7":
    // 4 bytes are needed, and 3 is reported on success.
    if (nDot != std::string::npos && nDot > 0)
        strName.erase(nDot);
    const DWORD nNeeded = static_cast<DWORD>(strName.size() + 1);
    if (lpBuffer == nullptr || *lpnSize < nNeeded) {
        *lpnSize = nNeeded;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, strName.c_str(), nNeeded);
    *lpnSize = nNeeded - 1;
    return TRUE;
}
