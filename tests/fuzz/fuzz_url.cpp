// Fuzz target for CUrl and the ftp URL splitter: no crash on any text, and the parts hold together.
#include "WEB/Url.h"
#include "framework/OleBase/UrlSplitter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Every check reports through here. A failure prints the label and the whole fuzz input, not just
// the part under test, then aborts so the fuzzer records a crash.
void Check(bool bCondition, const char* pszWhat, const std::string& strInput) {
    if (bCondition)
        return;
    fprintf(stderr, "invariant broken: %s\ninput: ", pszWhat);
    // The bytes are read as unsigned so that values from 0x80 up print as two hex digits instead
    // of being sign-extended. The backslash is escaped too, which keeps the output unambiguous: a
    // line feed prints as \x0a, a literal backslash as \x5c.
    for (unsigned char c : strInput)
        fprintf(stderr, (c >= 0x20 && c < 0x7F && c != '\\') ? "%c" : "\\x%02x", c);
    fprintf(stderr, "\n");
    abort();
}

// Lets parts be compared by content while keeping a missing part (null) distinct from an empty
// one; comparing the raw pointers would compare addresses.
std::optional<std::string> Opt(const char* psz) {
    return psz ? std::optional<std::string>(psz) : std::nullopt;
}

// Picks the schemes whose URLs must be split into host, port and path. The comparison is
// case-sensitive, and a null scheme gives false before strcmp can see it.
bool IsDeep(const CUrl& url) {
    return url.GetScheme() && (strcmp(url.GetScheme(), "http") == 0 || strcmp(url.GetScheme(), "file") == 0);
}

// What every parse leaves behind, valid or not.
void CheckShape(const CUrl& url, const std::string& strInput) {
    if (!url.IsValid()) {
        Check(!url.GetScheme() && !url.GetHost() && !url.GetPath() && !url.GetFragment(),
              "invalid holds parts", strInput);
        return;
    }
    Check(url.GetText() != nullptr, "valid without text", strInput);
    if (!IsDeep(url)) {
        Check(url.GetScheme() && !url.GetHost() && !url.GetPath() && !url.GetFragment() && url.GetPort() == 0,
              "other scheme holds parts", strInput);
        return;
    }
    Check(url.GetHost() && url.GetPath(), "http/file without host or path", strInput);
    // This holds for file URLs as well as http, so port 0 is left to the other schemes.
    Check(url.GetPort() >= 1 && url.GetPort() <= 65535, "port out of range", strInput);
    const char* pszPath = url.GetPath();
    Check(*pszPath == '\0' || *pszPath == '/', "path does not start with /", strInput);
    // An empty path is accepted only with a fragment, as in host "h", path "", fragment "f".
    Check(*pszPath != '\0' || url.GetFragment(), "empty path without fragment", strInput);
    Check(!strpbrk(url.GetText(), "\r\n"), "line end in text", strInput);
    Check(!strpbrk(url.GetHost(), "/?#:"), "separator in host", strInput);
    Check(!strchr(pszPath, '#'), "# in path", strInput);
}

// The text composed from the parts parses back to the same parts.
void CheckReparse(const CUrl& url, const std::string& strInput) {
    if (!url.IsValid() || !IsDeep(url))
        return;
    std::string strComposed = std::string(url.GetScheme()) + "://" + url.GetHost();
    if (url.GetPort() != 80)
        strComposed += ":" + std::to_string(url.GetPort());
    strComposed += url.GetPath();
    // Tests for null, not for emptiness: an empty fragment still adds its "#", or the reparse
    // would turn it into a missing one.
    if (url.GetFragment())
        strComposed += std::string("#") + url.GetFragment();
    CUrl again(strComposed.c_str());
    Check(again.IsValid(), "composed text is not valid", strInput);
    Check(Opt(again.GetScheme()) == Opt(url.GetScheme()) && Opt(again.GetHost()) == Opt(url.GetHost()) &&
              again.GetPort() == url.GetPort() && Opt(again.GetPath()) == Opt(url.GetPath()) &&
              Opt(again.GetFragment()) == Opt(url.GetFragment()),
          "composed text parses to other parts", strInput);
    // Compared in both directions, so a lopsided CompareUrl fails too.
    Check(again.CompareUrl(url) && url.CompareUrl(again), "reparse does not compare equal", strInput);
    CUrl copy(url);
    Check(copy.CompareUrl(url), "copy does not compare equal", strInput);
}

// Fills every output with a sentinel before the call, so the checks afterwards can tell what
// SplitURL wrote from what it left alone.
void CheckSplitter(const std::string& strText, const std::string& strInput) {
    // The splitter writes C strings, so a sentinel with a NUL inside cannot come out of it.
    const CString KEEP(std::string("\0kept", 5));
    CString host(KEEP), user(KEEP), password(KEEP), path(KEEP), suffix(KEEP), fileName(KEEP), size(KEEP);
    // 7 is neither TRUE nor FALSE and -7 is no port, so neither can be mistaken for a result.
    BOOL bAnonymous = 7;
    int nPort = -7;
    char chType = '?';
    int nKind = SplitURL(CString(strText), host, user, &bAnonymous, password, &nPort, path, suffix, &chType,
                         fileName, size);
    Check(nKind >= 0 && nKind <= 2, "kind out of range", strInput);
    Check(nKind == ClassifyURL(CString(strText)), "ClassifyURL differs from SplitURL", strInput);
    if (nKind == 0) {
        Check(host == KEEP && user == KEEP && password == KEEP && path == KEEP && suffix == KEEP &&
                  fileName == KEEP && size == KEEP && bAnonymous == 7 && nPort == -7 && chType == '?',
              "unusable URL wrote outputs", strInput);
        return;
    }
    Check(host != KEEP && (bAnonymous == TRUE || bAnonymous == FALSE), "host or anonymous not written",
          strInput);
    // A usable URL may leave the port untouched, hence the sentinel is allowed here.
    Check(nPort == -7 || (nPort >= 0 && nPort <= 65535), "port out of range", strInput);
    // The equality works both ways: kind 2 must write a file name, and kind 1 must not.
    Check((nKind == 2) == (fileName != KEEP), "file name written for a directory", strInput);
    Check(nKind != 2 || chType == 'a' || chType == 'i', "file without transfer type", strInput);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // Built with an explicit length, because the NULs inside the input are what separate base from
    // reference.
    std::string strInput(reinterpret_cast<const char*>(pData), nSize);

    // Before the first NUL: a base; after it: a reference. Without a NUL the whole input is the
    // reference to a fixed base.
    size_t nNul = strInput.find('\0');
    std::string strBase = nNul == std::string::npos ? "http://h:81/d/e.html" : strInput.substr(0, nNul);
    std::string strRef = nNul == std::string::npos ? strInput : strInput.substr(nNul + 1);
    // Cuts at a second NUL, so "a\0b\0c" gives base "a" and reference "b". The std::string users
    // below then see the same text as those given c_str().
    strRef = strRef.substr(0, strRef.find('\0'));

    CUrl absolute(strRef.c_str());
    CheckShape(absolute, strInput);
    CheckReparse(absolute, strInput);

    CUrl base(strBase.c_str());
    CheckShape(base, strInput);
    // The base is passed on even when it did not parse, so resolving against an invalid base is
    // exercised too.
    CUrl resolved(&base, strRef.c_str());
    CheckShape(resolved, strInput);
    CheckReparse(resolved, strInput);
    // Removing dot segments from an absolute path leaves none to remove.
    std::string strOnce = strRef.substr(0, strRef.find('?'));
    CUrl::RemoveDotSegments(strOnce);
    // Relative results are not held to this rule, though the call above still runs on them.
    if (!strOnce.empty() && strOnce[0] == '/') {
        std::string strTwice = strOnce;
        CUrl::RemoveDotSegments(strTwice);
        Check(strOnce == strTwice, "dot-segment removal is not idempotent", strInput);
    }

    // Resolving against a resolved URL, and comparing across all three, never misbehaves.
    CUrl chained(&resolved, strBase.c_str());
    CheckShape(chained, strInput);
    (void)absolute.CompareUrl(resolved);
    (void)resolved.CompareUrl(chained);

    CheckSplitter(strRef, strInput);
    return 0;
}
