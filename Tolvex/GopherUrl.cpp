// The gopher URL form: parsing into a location, building from one, and the port rule.
#include "Tolvex/GopherUrl.h"

#include <cstring>
#include <string>

namespace {

// Turns a gopher URL into its parts and writes parts back as a URL. ParseGopherUrl works from the
// front, cutting the text after each part so that the remainder begins with the next delimiter.
// BuildGopherUrl writes the same order, escaping in the selector what DecodeSelector restores. The
// type character and the request kind are mapped by two separate functions, and a port stays text
// until GopherPortNumber checks it.
BOOL StartsWith(const std::string& s, size_t nAt, const char* pszPrefix, BOOL bNoCase) {
    const size_t nLength = std::strlen(pszPrefix);
    if (s.size() - nAt < nLength)
        return FALSE;
    for (size_t i = 0; i < nLength; ++i) {
        char a = s[nAt + i], b = pszPrefix[i];
        if (bNoCase && a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != b)
            return FALSE;
    }
    return TRUE;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1; // lower-case digits do not make an escape: the form has always written them upper case
}

// One pass, so a decoded "%" never starts a second escape.
std::string DecodeSelector(const std::string& s) {
    std::string strOut;
    strOut.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two characters after the "%"; a cut-off or malformed one such as "%4" or
        // "%zz" is copied as it stands. "a%2520" becomes "a%20", not "a" and a blank.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int nHigh = HexDigit(s[i + 1]), nLow = HexDigit(s[i + 2]);
            if (nHigh >= 0 && nLow >= 0) {
                strOut += static_cast<char>(nHigh * 16 + nLow);
                i += 2;
                continue;
            }
        }
        strOut += s[i];
    }
    return strOut;
}

// What would end the selector or change its bytes when the URL is read again.
BOOL NeedsEscape(unsigned char by) {
    return by <= 0x20 || by >= 0x7F || by == '%' || by == '?' || by == '>';
}

} // namespace

int GopherKindOfUrlType(char chType) {
    switch (chType) {
    case '0':
        return GOPHER_KIND_TEXT;
    case '1':
        return GOPHER_KIND_DIRECTORY;
    case '7':
        return GOPHER_KIND_SEARCH;
    default:
        // Upper-case 'S' here; the listing's own table has a lower-case 's'.
        if (chType != 0 && std::strchr("4569ISM:;<hgp", chType))
            return GOPHER_KIND_FILE;
        return GOPHER_KIND_INVALID;
    }
}

// Not the exact inverse of GopherKindOfUrlType: every file type shares one kind, so 'g' comes back
// as '5'. A phone-book location has no type character and gives 0.
char GopherTypeOfKind(int nKind) {
    switch (nKind) {
    case GOPHER_KIND_DIRECTORY:
    case GOPHER_KIND_INCOMPLETE:
        return '1';
    case GOPHER_KIND_TEXT:
        return '0';
    case GOPHER_KIND_FILE:
        return '5';
    case GOPHER_KIND_SEARCH:
        return '7';
    default:
        return 0;
    }
}

void ParseGopherUrl(const CString& strUrl, CGopherUrlParts& parts) {
    parts.strHost.Empty();
    parts.strPort = "70";
    parts.strType = "1";
    parts.strSelector.Empty();
    parts.bHasType = FALSE;
    parts.bHasSearch = FALSE;

    const std::string& s = strUrl.str();
    // The prefixes count only where they begin the text: a selector may well hold "URL:".
    size_t nAt = 0;
    if (StartsWith(s, nAt, "<", FALSE))
        nAt = 1;
    // nAt moves only past a prefix that matched, so it never exceeds the length, which the
    // unsigned subtraction in StartsWith and the substr below rely on.
    if (StartsWith(s, nAt, "URL:", FALSE) || StartsWith(s, nAt, "URL=", FALSE))
        nAt += 4;
    if (StartsWith(s, nAt, "gopher://", TRUE))
        nAt += 9;
    std::string strRest = s.substr(nAt);

    // "host:7070/0/readme>" is cut step by step: host "host", then port "7070", then type '0' and
    // selector "/readme".
    const size_t nHostEnd = strRest.find_first_of("/:>");
    parts.strHost = CString(strRest.substr(0, nHostEnd));
    strRest = nHostEnd == std::string::npos ? std::string() : strRest.substr(nHostEnd);

    if (!strRest.empty() && strRest[0] == ':') {
        strRest.erase(0, 1);
        const size_t nPortEnd = strRest.find_first_of("/>");
        // An empty port ("host:/1") is the default one, as in any URL.
        if (nPortEnd != 0 && !strRest.empty())
            parts.strPort = CString(strRest.substr(0, nPortEnd));
        strRest = nPortEnd == std::string::npos ? std::string() : strRest.substr(nPortEnd);
    }

    // A lone "/" names no type and leaves nKind as the caller set it.
    if (strRest.size() > 1 && strRest[0] == '/') {
        if (strRest[1] != '>') {
            parts.strType = CString(strRest[1]);
            parts.nKind = GopherKindOfUrlType(strRest[1]);
            parts.bHasType = TRUE;
        }
        strRest.erase(0, 2);
        const size_t nTab = strRest.find("%09");
        const size_t nQuery = strRest.find('?');
        // npos is the largest size_t, so a missing mark loses this comparison and the earlier one
        // present wins. A mark behind the closing ">" does not count.
        const size_t nSearch = nTab < nQuery ? nTab : nQuery;
        const size_t nClose = strRest.find('>');
        BOOL bMarked = nSearch != std::string::npos && nSearch < nClose;
        const size_t nEnd = bMarked ? nSearch : nClose;
        // Decoded only after the marks were located, so an escaped "?" (%3F) stays part of the
        // selector. The search text is taken over without decoding.
        parts.strSelector = CString(DecodeSelector(strRest.substr(0, nEnd)));
        strRest = nEnd == std::string::npos ? std::string() : strRest.substr(nEnd);

        if (!strRest.empty() && bMarked) {
            std::string strSearch = strRest.substr(0, strRest.find('>'));
            // Either mark or both in this order are removed: "?cats", "%09cats" and "?%09cats" all
            // give "cats".
            if (!strSearch.empty() && strSearch[0] == '?')
                strSearch.erase(0, 1);
            if (strSearch.compare(0, 3, "%09") == 0)
                strSearch.erase(0, 3);
            parts.strSearch = CString(std::move(strSearch));
            parts.bHasSearch = TRUE;
        }
    }
}

CString BuildGopherUrl(const CString& strHost, const CString& strPort, char chType,
                       const CString& strSelector, const CString& strSearch) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string strUrl = "<gopher://" + strHost.str() + ":" + strPort.str() + "/";
    if (chType != 0)
        strUrl += chType;
    // A blank in the selector is 0x20 and becomes "%20": the high four bits pick '2', the low four
    // '0'. The unsigned type keeps bytes from 0x80 up from giving a negative index.
    for (char ch : strSelector.str()) {
        const auto by = static_cast<unsigned char>(ch);
        if (NeedsEscape(by)) {
            strUrl += '%';
            strUrl += kHex[by >> 4];
            strUrl += kHex[by & 15];
        } else {
            strUrl += ch;
        }
    }
    if (chType == '7')
        strUrl += "?" + strSearch.str();
    strUrl += '>';
    return CString(std::move(strUrl));
}

int GopherPortNumber(const CString& strPort) {
    const std::string& s = strPort.str();
    // At most five digits reach stoi, so it can neither overflow nor throw. "00070" gives 70,
    // "65536" gives 0.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int nPort = std::stoi(s);
    return nPort >= 1 && nPort <= 65535 ? nPort : 0;
}
