// CUrl: parsing, resolution against a base, dot-segment removal, composing and comparing.
#include "WEB/Url.h"

#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(const std::string& s, size_t nPos, const char* pszPrefix) {
    size_t nLen = strlen(pszPrefix);
    if (s.size() - nPos < nLen)
        return false;
    for (size_t i = 0; i < nLen; ++i)
        if (AsciiLower(s[nPos + i]) != AsciiLower(pszPrefix[i]))
            return false;
    return true;
}

bool IsDeepScheme(const std::string& strScheme) {
    return EqualNoCase(strScheme, "http") || EqualNoCase(strScheme, "file");
}

// The port text after the host's ":". Empty or zero means the default 80; anything but digits, or a
// number beyond 65535, makes the URL unusable rather than silently naming another port.
bool ParsePort(const std::string& strPort, int* pnPort) {
    long nValue = 0;
    for (char c : strPort) {
        if (c < '0' || c > '9')
            return false;
        nValue = nValue * 10 + (c - '0');
        if (nValue > 65535)
            return false;
    }
    *pnPort = nValue == 0 ? 80 : static_cast<int>(nValue);
    return true;
}

} // namespace

CUrl::CUrl(const char* pszText) {
    SetText(pszText);
}

CUrl::CUrl(const CUrl* pBase, const char* pszText) {
    if (!pszText)
        return;
    m_text = pszText;
    ParseUrl(pBase);
}

CUrl& CUrl::operator=(const char* pszText) {
    SetText(pszText);
    return *this;
}

void CUrl::Clear() {
    DropParts();
    m_text.reset();
}

void CUrl::DropParts() {
    m_bValid = FALSE;
    m_scheme.reset();
    m_host.reset();
    m_nPort = 0;
    m_path.reset();
    m_fragment.reset();
}

BOOL CUrl::SetText(const char* pszText) {
    Clear();
    if (!pszText)
        return FALSE;
    m_text = pszText;
    return ParseUrl(nullptr);
}

BOOL CUrl::ParseUrl(const CUrl* pBase) {
    DropParts();
    if (!m_text)
        return FALSE;
    std::string& strText = *m_text;

    // Strip leading blanks and the "<URL:...>" wrapper that mail and news texts put around URLs.
    size_t nSkip = 0;
    while (nSkip < strText.size() && IsSpace(strText[nSkip]))
        ++nSkip;
    bool bAngle = false;
    if (nSkip < strText.size() && strText[nSkip] == '<') {
        bAngle = true;
        ++nSkip;
    }
    if (StartsWithNoCase(strText, nSkip, "URL:"))
        nSkip += 4;
    strText.erase(0, nSkip);
    // Trailing blanks would end up in the request line and in cache keys; inside the angle
    // brackets too.
    auto TrimRight = [&strText]() {
        while (!strText.empty() && IsSpace(strText.back()))
            strText.pop_back();
    };
    TrimRight();
    if (bAngle && !strText.empty() && strText.back() == '>') {
        strText.pop_back();
        TrimRight();
    }

    // A scheme only when no "/" or "." stands before the first ":", so "host.name:80" has none.
    std::string strScheme;
    bool bHasScheme = false;
    size_t nColon = strText.find(':');
    if (nColon != std::string::npos && strText.find_first_of("/.") > nColon) {
        bHasScheme = true;
        strScheme = strText.substr(0, nColon);
        if (!IsDeepScheme(strScheme)) {
            m_scheme = strScheme;
            m_bValid = TRUE;
            return TRUE;
        }
        for (char& c : strScheme)
            c = AsciiLower(c);
    }

    // A line end inside an address could only smuggle extra lines into a request or an index.
    if (strText.find_first_of("\r\n") != std::string::npos)
        return FALSE;

    // A base of another scheme has no host or port that this reference could borrow.
    if (bHasScheme && pBase && pBase->m_bValid && pBase->m_scheme && *pBase->m_scheme != strScheme)
        pBase = nullptr;

    std::string strRest = bHasScheme ? strText.substr(nColon + 1) : strText;
    bool bNetworkPath = strRest.compare(0, 2, "//") == 0;
    bool bFile = strScheme == "file";
    if (!bHasScheme && !bNetworkPath && pBase && pBase->m_bValid && pBase->m_scheme &&
        *pBase->m_scheme == "file")
        bFile = true;
    if (bFile)
        for (char& c : strRest)
            if (c == '\\')
                c = '/';

    if (bNetworkPath) {
        if (!bHasScheme) {
            strScheme = "http";
            strText.insert(0, "http:");
        }
        m_scheme = strScheme;
        if (!SplitHostPort(strRest, FALSE)) {
            DropParts();
            return FALSE;
        }
        m_bValid = TRUE;
        return TRUE;
    }

    if (!pBase) {
        // Nothing left to name a host by: an empty entry is not an address.
        if (strRest.empty())
            return FALSE;
        m_scheme = bHasScheme ? strScheme : std::string("http");
        if (!SplitHostPort(strRest, TRUE)) {
            DropParts();
            return FALSE;
        }
        ComposeUrl();
        m_bValid = TRUE;
        return TRUE;
    }

    if (bHasScheme)
        m_scheme = strScheme;
    if (!ResolveRelative(*pBase, strRest)) {
        DropParts();
        return FALSE;
    }
    RemoveDotSegments(*m_path);
    ComposeUrl();
    m_bValid = TRUE;
    return TRUE;
}

BOOL CUrl::ResolveRelative(const CUrl& base, const std::string& strRest) {
    if (!base.m_bValid || !base.m_scheme)
        return FALSE;
    if (!m_scheme) {
        // Only an http or file base has the parts a relative reference borrows.
        if (!IsDeepScheme(*base.m_scheme))
            return FALSE;
        m_scheme = *base.m_scheme;
    }

    size_t nSlashes = 0;
    while (nSlashes < strRest.size() && strRest[nSlashes] == '/')
        ++nSlashes;
    if (nSlashes > 2)
        return FALSE;
    if (nSlashes == 2)
        return SplitHostPort(strRest, FALSE);

    if (!base.m_host || !base.m_path)
        return FALSE;
    m_host = *base.m_host;
    m_nPort = base.m_nPort;

    size_t nHash = strRest.find('#');
    std::string strRef = strRest.substr(0, nHash);
    if (nHash != std::string::npos)
        m_fragment = strRest.substr(nHash + 1);

    if (nSlashes == 1) {
        m_path = strRef;
        return TRUE;
    }

    // The directory of the base is taken from its path without the query.
    const std::string& strBasePath = *base.m_path;
    size_t nQuery = strBasePath.find('?');
    size_t nLastSlash = strBasePath.rfind('/', nQuery);
    if (nLastSlash == std::string::npos)
        return FALSE;

    if (strRef.empty()) {
        // "#top", or "" naming the base document itself. Without a fragment behind it, blanks at
        // the end of the path would be trimmed from the composed text.
        m_path = strBasePath;
        if (!m_fragment)
            while (!m_path->empty() && IsSpace(m_path->back()))
                m_path->pop_back();
    } else if (strRef[0] == '?')
        m_path = strBasePath.substr(0, nQuery) + strRef;
    else
        m_path = strBasePath.substr(0, nLastSlash + 1) + strRef;
    return TRUE;
}

BOOL CUrl::SplitHostPort(const std::string& strRest, BOOL bNoSlashes) {
    size_t nStart = 0;
    if (strRest.compare(0, 2, "//") == 0)
        nStart = 2;
    else if (!bNoSlashes) {
        m_scheme.reset();
        return FALSE;
    }

    // The authority ends where the path, the query or the fragment begins.
    size_t nEnd = strRest.find_first_of("/?#", nStart);
    if (nEnd == std::string::npos)
        nEnd = strRest.size();
    std::string strHostPart = strRest.substr(nStart, nEnd - nStart);
    size_t nColon = strHostPart.find(':');
    int nPort = 80;
    if (nColon != std::string::npos) {
        if (!ParsePort(strHostPart.substr(nColon + 1), &nPort))
            return FALSE;
        strHostPart.erase(nColon);
    }
    m_host = strHostPart;
    m_nPort = nPort;

    if (nEnd == strRest.size()) {
        m_path = "/";
        return TRUE;
    }
    size_t nHash = strRest.find('#', nEnd);
    if (nHash != std::string::npos) {
        m_path = strRest.substr(nEnd, nHash - nEnd);
        m_fragment = strRest.substr(nHash + 1);
    } else
        m_path = strRest.substr(nEnd);
    if (!m_path->empty() && (*m_path)[0] == '?')
        m_path->insert(0, "/");
    return TRUE;
}

void CUrl::RemoveDotSegments(std::string& strPath) {
    // One pass over the segments, as RFC 3986 removes them; the query keeps its dots.
    size_t nQuery = strPath.find('?');
    size_t nEnd = nQuery == std::string::npos ? strPath.size() : nQuery;
    std::string strOut;
    strOut.reserve(nEnd);
    auto PopSegment = [&strOut]() {
        size_t n = strOut.rfind('/');
        strOut.erase(n == std::string::npos ? 0 : n);
    };
    auto At = [&](size_t nPos, const char* pszText) {
        size_t nLen = strlen(pszText);
        return nEnd - nPos >= nLen && strPath.compare(nPos, nLen, pszText) == 0;
    };
    size_t i = 0;
    while (i < nEnd) {
        size_t nLeft = nEnd - i;
        if (At(i, "../"))
            i += 3;
        else if (At(i, "./"))
            i += 2;
        else if (At(i, "/./"))
            i += 2;
        else if (nLeft == 2 && At(i, "/.")) {
            strOut += '/';
            i = nEnd;
        } else if (At(i, "/../")) {
            PopSegment();
            i += 3;
        } else if (nLeft == 3 && At(i, "/..")) {
            PopSegment();
            strOut += '/';
            i = nEnd;
        } else if ((nLeft == 1 && At(i, ".")) || (nLeft == 2 && At(i, ".."))) {
            i = nEnd;
        } else {
            size_t nNext = strPath.find('/', i + 1);
            if (nNext == std::string::npos || nNext > nEnd)
                nNext = nEnd;
            strOut.append(strPath, i, nNext - i);
            i = nNext;
        }
    }
    strOut.append(strPath, nEnd, std::string::npos);
    strPath.swap(strOut);
}

void CUrl::ComposeUrl() {
    std::string strText = m_scheme ? *m_scheme : std::string();
    strText += "://";
    if (m_host)
        strText += *m_host;
    if (m_nPort != 80) {
        strText += ':';
        strText += std::to_string(m_nPort);
    }
    if (m_path)
        strText += *m_path;
    if (m_fragment) {
        strText += '#';
        strText += *m_fragment;
    }
    m_text = std::move(strText);
}

BOOL CUrl::CompareUrl(CUrl other) const {
    if (!m_bValid || !other.m_bValid)
        return FALSE;
    if (!m_scheme || !other.m_scheme || !EqualNoCase(*m_scheme, *other.m_scheme))
        return FALSE;
    if (!m_host || !other.m_host || !EqualNoCase(*m_host, *other.m_host))
        return FALSE;
    if (m_nPort != other.m_nPort)
        return FALSE;
    return m_path && other.m_path && *m_path == *other.m_path;
}
