// SplitURL and ClassifyURL: every output of ftp-style URLs, and the outputs left untouched.
#include "framework/OleBase/UrlSplitter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sentinels show which outputs SplitURL left as the caller put them.
const char* const KEEP = "<kept>";
// No URL can yield this value, as a negative port makes the whole URL unusable. It also differs
// from 0, which is a real result for an empty port.
const int KEEP_PORT = -7;
// Neither TRUE nor FALSE, so an untouched flag can be told from a written one.
const BOOL KEEP_ANON = 2;
const char KEEP_TYPE = '?';

struct Case {
    const char* pszUrl;
    // 0 is an unusable URL, 1 a host or directory, 2 a file.
    int nKind;
    const char* pszHost;
    // Assigned when an "@" is present; without one it is kept and bAnonymous becomes TRUE.
    const char* pszUser;
    BOOL bAnonymous;
    // "ann:@h" gives an empty password, whereas "ann@h" leaves the output as it was.
    const char* pszPassword;
    // A colon with no digits after it gives 0. A port out of range, such as 65536, rejects the URL
    // before any output is written.
    int nPort;
    // For a directory this is the whole path, "pub/README"; for a file it is normally the folder
    // alone, "pub". With a doubled slash, "h//a.txt", it keeps "/a.txt".
    const char* pszPath;
    // Everything after the first "!", so further ones stay in the text: "more!text".
    const char* pszSuffix;
    // Written for files only, as 'i' unless the URL asks for 'a'.
    char chType;
    const char* pszFileName;
    // Filled when a type follows the size: ";size=1024;type=i" gives "1024", but ";size=9" alone
    // leaves it.
    const char* pszSize;
};

// A last name with a dot counts as a file and one without as a directory, unless a type of a, i or
// d decides: README with ";type=i" is a file, a.txt with ";type=d" a directory. A colon inside the
// path is still taken for the port separator, so "h/x:y/a.txt" gives the host "h/x" and, from "y",
// port 0.
const Case kCases[] = {
    // Unusable: nothing is written.
    {"ftp.example/pub", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://>", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://ann@h:65536/a.txt", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h:-21/a.txt", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h:99999999999999999999/", 0, KEEP, KEEP, KEEP_ANON, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP,
     KEEP},
    // Hosts and directories.
    {"ftp://h", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h/pub/", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub/", KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h:2121", 1, "h", KEEP, TRUE, KEEP, 2121, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h:/x", 1, "h", KEEP, TRUE, KEEP, 0, "x", KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://ann@h/pub/README", 1, "h", "ann", FALSE, KEEP, KEEP_PORT, "pub/README", KEEP, KEEP_TYPE, KEEP,
     KEEP},
    {"ftp://h/pub/a.txt;type=d", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub/a.txt", KEEP, KEEP_TYPE, KEEP,
     KEEP},
    {"ftp://h/pub/a.txt;d", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub/a.txt", KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h/pub/dir;type=x", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub/dir", KEEP, KEEP_TYPE, KEEP, KEEP},
    {"ftp://h/pub/;type=i", 1, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub/", KEEP, KEEP_TYPE, KEEP, KEEP},
    // "@" is looked for in the whole rest, so a path with one moves the host (kept as the Part says).
    {"ftp://h/pub/a@b.txt", 1, "b.txt", "h/pub/a", FALSE, KEEP, KEEP_PORT, KEEP, KEEP, KEEP_TYPE, KEEP, KEEP},
    // Files.
    {"ftp://h/pub/a.txt", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'i', "a.txt", KEEP},
    {"ftp://h/a.txt", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "", KEEP, 'i', "a.txt", KEEP},
    {"ftp://h//a.txt", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "/a.txt", KEEP, 'i', "a.txt", KEEP},
    {"ftp://ann:secret@h:2121/pub/sub/a.txt;type=a", 2, "h", "ann", FALSE, "secret", 2121, "pub/sub", KEEP,
     'a', "a.txt", KEEP},
    {"ftp://ann:@h/a.txt", 2, "h", "ann", FALSE, "", KEEP_PORT, "", KEEP, 'i', "a.txt", KEEP},
    {"ftp://h/pub/README;type=i", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'i', "README", KEEP},
    {"ftp://h/pub/README;a", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'a', "README", KEEP},
    {"ftp://h/pub/a.tar;size=1024;type=i", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'i', "a.tar",
     "1024"},
    {"ftp://h/pub/a.txt;size=9", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'i', "a.txt", KEEP},
    {"ftp://h/pub/a.txt!more!text", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", "more!text", 'i', "a.txt",
     KEEP},
    {"<ftp://h/pub/a.txt>", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "pub", KEEP, 'i', "a.txt", KEEP},
    {"ftp://h/x:y/a.txt", 2, "h/x", KEEP, TRUE, KEEP, 0, "", KEEP, 'i', "a.txt", KEEP},
    {"http://h/index.html", 2, "h", KEEP, TRUE, KEEP, KEEP_PORT, "", KEEP, 'i', "index.html", KEEP},
};

} // namespace

TEST(UrlSplitterTest, SplitsEveryPart) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszUrl);
        // Refilled with sentinels for each case, or a value from the previous URL could hide an
        // output that was not written.
        CString host(KEEP), user(KEEP), password(KEEP), path(KEEP), suffix(KEEP), fileName(KEEP), size(KEEP);
        BOOL bAnonymous = KEEP_ANON;
        int nPort = KEEP_PORT;
        char chType = KEEP_TYPE;
        int nKind = SplitURL(c.pszUrl, host, user, &bAnonymous, password, &nPort, path, suffix, &chType,
                             fileName, size);
        EXPECT_EQ(nKind, c.nKind);
        EXPECT_EQ(host, c.pszHost);
        EXPECT_EQ(user, c.pszUser);
        EXPECT_EQ(bAnonymous, c.bAnonymous);
        EXPECT_EQ(password, c.pszPassword);
        EXPECT_EQ(nPort, c.nPort);
        EXPECT_EQ(path, c.pszPath);
        EXPECT_EQ(suffix, c.pszSuffix);
        EXPECT_EQ(chType, c.chType);
        EXPECT_EQ(fileName, c.pszFileName);
        EXPECT_EQ(size, c.pszSize);
        // ClassifyURL must give the same kind as the full split.
        EXPECT_EQ(ClassifyURL(c.pszUrl), c.nKind);
    }
}

TEST(UrlSplitterTest, ToleratesOddInput) {
    // The caller's text is never changed, and null output pointers are skipped.
    CString url("ftp://u:p@h:21/d/f.txt;type=a!s");
    CString host, user, password, path, suffix, fileName, size;
    // The URL carries a port and a type, so there are real values for the null pointers to turn
    // away.
    EXPECT_EQ(SplitURL(url, host, user, nullptr, password, nullptr, path, suffix, nullptr, fileName, size),
              2);
    EXPECT_EQ(url, "ftp://u:p@h:21/d/f.txt;type=a!s");
    EXPECT_EQ(host, "h");

    std::string strEmbedded("ftp://h/a", 9);
    strEmbedded += '\0';
    strEmbedded += "/b.txt";
    EXPECT_EQ(ClassifyURL(CString(strEmbedded)), 1);

    // More than a million slashes (1 << 20) come before the name, which must still be found.
    std::string strHuge = "ftp://h/" + std::string(1 << 20, '/') + "a.txt";
    EXPECT_EQ(ClassifyURL(CString(strHuge)), 2);
    EXPECT_EQ(ClassifyURL("ftp://h/;type="), 1);
    // All the separators are there with nothing between them; this still counts as a directory,
    // not as unusable.
    EXPECT_EQ(ClassifyURL("ftp://@:/;"), 1);
    // Here the dot is in the host, which does not make a file; in the next URL it is in the name,
    // which does.
    EXPECT_EQ(ClassifyURL("://x.y/"), 1);
    EXPECT_EQ(ClassifyURL("://x/y.z"), 2);
}
