// ClassifyURL and SplitURL: the URL is cut in a private buffer, each separator becoming a string end.
#include "framework/OleBase/UrlSplitter.h"

#include <cstring>
#include <vector>

namespace {

// atoi's reading (blanks, a sign, leading digits; 0 when none) without its overflow.
bool ReadPort(const char* psz, int* pnPort) {
    while (*psz == ' ' || *psz == '\t' || *psz == '\r' || *psz == '\n' || *psz == '\v' || *psz == '\f')
        ++psz;
    bool bNegative = false;
    if (*psz == '+' || *psz == '-')
        bNegative = *psz++ == '-';
    long nValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
        nValue = nValue * 10 + (*psz - '0');
        if (nValue > 65535)
            return false;
    }
    if (bNegative && nValue != 0)
        return false;
    *pnPort = static_cast<int>(nValue);
    return true;
}

} // namespace

int SplitURL(const CString& url, CString& host, CString& user, BOOL* anonymous, CString& password, int* port,
             CString& path, CString& suffix, char* transferType, CString& fileName, CString& size) {
    std::vector<char> buffer(url.str().begin(), url.str().end());
    buffer.push_back('\0');
    char* pszText = buffer.data();

    size_t nLength = strlen(pszText);
    if (nLength > 0 && pszText[nLength - 1] == '>')
        pszText[nLength - 1] = '\0';

    char* p = strstr(pszText, "://");
    if (!p)
        return URL_KIND_INVALID;
    p += 3;
    if (!*p)
        return URL_KIND_INVALID;

    // The suffix is cut first, so a "!" anywhere ends the rest.
    const char* pszSuffix = nullptr;
    if (char* pBang = strchr(p, '!')) {
        *pBang = '\0';
        pszSuffix = pBang + 1;
    }

    const char* pszUser = nullptr;
    const char* pszPassword = nullptr;
    char* pszHost = p;
    if (char* pAt = strchr(p, '@')) {
        *pAt = '\0';
        pszUser = p;
        pszHost = pAt + 1;
        if (char* pColon = strchr(p, ':')) {
            *pColon = '\0';
            pszPassword = pColon + 1;
        }
    }

    char* pszPort = nullptr;
    if (char* pColon = strchr(pszHost, ':')) {
        *pColon = '\0';
        pszPort = pColon + 1;
    }
    int nPort = 0;
    if (pszPort && !ReadPort(pszPort, &nPort))
        return URL_KIND_INVALID;

    int nKind = URL_KIND_DIRECTORY;
    const char* pszPath = nullptr;
    const char* pszFileName = nullptr;
    const char* pszSize = nullptr;
    char chTransfer = 0;
    if (char* pSlash = strchr(pszPort ? pszPort : pszHost, '/')) {
        *pSlash = '\0';
        char* pszPathText = pSlash + 1;

        char chType = 0;
        if (char* pType = strstr(pszPathText, ";type=")) {
            *pType = '\0';
            chType = pType[6];
        } else if (char* pSemi = strchr(pszPathText, ';')) {
            *pSemi = '\0';
            chType = pSemi[1];
        }
        if (chType != 'a' && chType != 'i' && chType != 'd')
            chType = 0;

        char* pLast = strrchr(pszPathText, '/');
        char* pszLastSegment = pLast ? pLast + 1 : pszPathText;
        bool bFile = (chType == 0 && strchr(pszLastSegment, '.')) ||
                     ((chType == 'a' || chType == 'i') && *pszLastSegment);
        pszPath = pszPathText;
        if (bFile) {
            nKind = URL_KIND_FILE;
            if (pLast && pLast != pszPathText)
                *pLast = '\0';
            if (char* pSize = strstr(pszLastSegment, ";size=")) {
                *pSize = '\0';
                pszSize = pSize + 6;
            }
            pszFileName = pszLastSegment;
            chTransfer = chType == 'a' ? 'a' : 'i';
            if (!pLast)
                pszPath = "";
        }
    }

    // Everything is known to be usable; only now are the caller's outputs written.
    if (pszSuffix)
        suffix = pszSuffix;
    if (pszUser) {
        user = pszUser;
        if (pszPassword)
            password = pszPassword;
        if (anonymous)
            *anonymous = FALSE;
    } else if (anonymous)
        *anonymous = TRUE;
    if (pszPath)
        path = pszPath;
    if (pszFileName) {
        fileName = pszFileName;
        if (pszSize)
            size = pszSize;
        if (transferType)
            *transferType = chTransfer;
    }
    host = pszHost;
    if (pszPort && port)
        *port = nPort;
    return nKind;
}

int ClassifyURL(const CString& url) {
    CString strHost, strUser, strPassword, strPath, strSuffix, strFileName, strSize;
    BOOL bAnonymous = FALSE;
    int nPort = 0;
    char chTransferType = 0;
    return SplitURL(url, strHost, strUser, &bAnonymous, strPassword, &nPort, strPath, strSuffix,
                    &chTransferType, strFileName, strSize);
}
