// Drive Z: mapping between Windows-form and host paths.
#include "platform/kernel/Path.h"

#include <cctype>

BOOL AfxHasDriveLetter(LPCSTR lpszPath) {
    return lpszPath != nullptr && std::isalpha(static_cast<unsigned char>(lpszPath[0])) && lpszPath[1] == ':';
}

BOOL AfxHostPath(LPCSTR lpszPath, std::string& strHost) {
    strHost.clear();
    if (lpszPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string strPath(lpszPath);
    if (AfxHasDriveLetter(lpszPath)) {
        if (lpszPath[0] != 'Z' && lpszPath[0] != 'z') {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        strPath.erase(0, 2);
        // "Z:" alone and "Z:name" are taken from the root: drive Z: has no current folder of its own.
        if (strPath.empty() || (strPath[0] != '\\' && strPath[0] != '/'))
            strPath.insert(0, "/");
    } else if (strPath.size() >= 2 && strPath[0] == '\\' && strPath[1] == '\\') {
        // A network share never exists here.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    for (char& ch : strPath)
        if (ch == '\\')
            ch = '/';
    strHost = std::move(strPath);
    return TRUE;
}

std::string AfxHostPath(LPCSTR lpszPath) {
    std::string strHost;
    AfxHostPath(lpszPath, strHost);
    return strHost;
}

std::string AfxWindowsPath(const std::string& strHostPath) {
    if (AfxHasDriveLetter(strHostPath.c_str()))
        return strHostPath;
    std::string strPath = strHostPath;
    for (char& ch : strPath)
        if (ch == '/')
            ch = '\\';
    if (!strPath.empty() && strPath[0] == '\\' && !(strPath.size() >= 2 && strPath[1] == '\\'))
        strPath.insert(0, "Z:");
    else if (strHostPath.size() >= 2 && strHostPath[0] == '/' && strHostPath[1] == '/')
        strPath = "Z:" + strPath.substr(1); // "//x" is "/x" on the host, not a share
    return strPath;
}
