// The gopher URL form: URLs read into their parts, locations built and read back, and the port rule.
#include "Tolvex/GopherUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    const char* pszUrl;
    const char* pszHost;
    const char* pszPort;
    int nKind;
    const char* pszSelector;
    const char* pszSearch;
};

// The kind and search text a document had before the URL was read.
const int kEarlierKind = GOPHER_KIND_SEARCH;
const char kEarlierSearch[] = "earlier";

const ParseCase g_parseCases[] = {
    {"gopher://host:7070/7/find%20me?cats", "host", "7070", GOPHER_KIND_SEARCH, "/find me", "cats"},
    {"<gopher://h/1>", "h", "70", GOPHER_KIND_DIRECTORY, "", kEarlierSearch},
    {"gopher://h:105/0/x%20y", "h", "105", GOPHER_KIND_TEXT, "/x y", kEarlierSearch},
    {"gopher://h/s", "h", "70", GOPHER_KIND_INVALID, "", kEarlierSearch},
    {"gopher://h/S", "h", "70", GOPHER_KIND_FILE, "", kEarlierSearch},
    {"gopher://h/9/pub/file.zip", "h", "70", GOPHER_KIND_FILE, "/pub/file.zip", kEarlierSearch},
    // Without a path the kind and the search text stay.
    {"gopher://h", "h", "70", kEarlierKind, "", kEarlierSearch},
    {"gopher://h:71", "h", "71", kEarlierKind, "", kEarlierSearch},
    {"gopher://h/", "h", "70", kEarlierKind, "", kEarlierSearch},
    {"h", "h", "70", kEarlierKind, "", kEarlierSearch},
    // A search text after "%09" instead of "?".
    {"gopher://h/7/idx%09two words", "h", "70", GOPHER_KIND_SEARCH, "/idx", "two words"},
    // '>' before '?' ends the selector: no search text.
    {"<gopher://h:70/1/a>?b", "h", "70", GOPHER_KIND_DIRECTORY, "/a", kEarlierSearch},
    // The escapes: upper-case hex only, decoded once.
    {"gopher://h/1/a%2Fb%2Ec%5Fd%2fe", "h", "70", GOPHER_KIND_DIRECTORY, "/a/b.c_d%2fe", kEarlierSearch},
    {"gopher://h/1/a%2520", "h", "70", GOPHER_KIND_DIRECTORY, "/a%20", kEarlierSearch},
    // The prefixes count only at the front: an 'h' item's selector holds "URL:" by custom.
    {"gopher://h/hURL:http://x/", "h", "70", GOPHER_KIND_FILE, "URL:http://x/", kEarlierSearch},
    {"URL:gopher://h:72/1/z", "h", "72", GOPHER_KIND_DIRECTORY, "/z", kEarlierSearch},
    {"<URL:gopher://h/0/t>", "h", "70", GOPHER_KIND_TEXT, "/t", kEarlierSearch},
    {"gopher://h/1/sel/gopher://x", "h", "70", GOPHER_KIND_DIRECTORY, "/sel/gopher://x", kEarlierSearch},
    // An empty port is the default one.
    {"gopher://h:/1/x", "h", "70", GOPHER_KIND_DIRECTORY, "/x", kEarlierSearch},
    {"GOPHER://H/1", "H", "70", GOPHER_KIND_DIRECTORY, "", kEarlierSearch},
};

} // namespace

TEST(GopherUrlTest, ReadsEachPartOfTheUrl) {
    for (const ParseCase& c : g_parseCases) {
        SCOPED_TRACE(c.pszUrl);
        CGopherUrlParts parts;
        parts.nKind = kEarlierKind;
        parts.strSearch = kEarlierSearch;
        ParseGopherUrl(c.pszUrl, parts);
        EXPECT_EQ(parts.strHost, c.pszHost);
        EXPECT_EQ(parts.strPort, c.pszPort);
        EXPECT_EQ(parts.nKind, c.nKind);
        EXPECT_EQ(parts.strSelector, c.pszSelector);
        EXPECT_EQ(parts.strSearch, c.pszSearch);
    }
}

TEST(GopherUrlTest, BuiltUrlsReadBackToTheSameLocation) {
    struct Case {
        int nKind;
        const char* pszSelector;
        const char* pszSearch;
        const char* pszUrl; // what the builder writes
    };
    const Case cases[] = {
        {GOPHER_KIND_DIRECTORY, "/docs", "", "<gopher://h:70/1/docs>"},
        {GOPHER_KIND_TEXT, "/a b.txt", "", "<gopher://h:70/0/a%20b.txt>"},
        {GOPHER_KIND_FILE, "/x?y>z", "", "<gopher://h:70/5/x%3Fy%3Ez>"},
        {GOPHER_KIND_SEARCH, "/index", "cats dogs", "<gopher://h:70/7/index?cats dogs>"},
        {GOPHER_KIND_DIRECTORY, "100%20sure", "", "<gopher://h:70/1100%2520sure>"},
        // A listing's selector never holds a TAB (it separates the fields), but it may hold "%09".
        {GOPHER_KIND_DIRECTORY, "a%09b", "", "<gopher://h:70/1a%2509b>"},
        {GOPHER_KIND_TEXT, "caf\xc3\xa9", "", "<gopher://h:70/0caf%C3%A9>"},
        {GOPHER_KIND_DIRECTORY, "", "", "<gopher://h:70/1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        const CString strUrl =
            BuildGopherUrl("h", "70", GopherTypeOfKind(c.nKind), c.pszSelector, c.pszSearch);
        EXPECT_EQ(strUrl, c.pszUrl);
        CGopherUrlParts parts;
        ParseGopherUrl(strUrl, parts);
        EXPECT_EQ(parts.strHost, "h");
        EXPECT_EQ(parts.strPort, "70");
        EXPECT_EQ(parts.nKind, c.nKind);
        EXPECT_EQ(parts.strSelector, c.pszSelector);
        if (c.nKind == GOPHER_KIND_SEARCH) {
            EXPECT_EQ(parts.strSearch, c.pszSearch);
        }
    }
}

TEST(GopherUrlTest, TypeCharactersOfKinds) {
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_DIRECTORY), '1');
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_TEXT), '0');
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_FILE), '5');
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_SEARCH), '7');
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_INCOMPLETE), '1');
    EXPECT_EQ(GopherTypeOfKind(GOPHER_KIND_PHONE), 0);
    for (char ch : std::string("4569ISM:;<hgp"))
        EXPECT_EQ(GopherKindOfUrlType(ch), GOPHER_KIND_FILE) << ch;
    for (char ch : std::string("s28iT+d"))
        EXPECT_EQ(GopherKindOfUrlType(ch), GOPHER_KIND_INVALID) << ch;
}

TEST(GopherUrlTest, PortsOutsideOneTo65535AreRefused) {
    const struct {
        const char* pszPort;
        int nPort;
    } cases[] = {{"70", 70},   {"1", 1}, {"65535", 65535}, {"0", 0},  {"65536", 0},
                 {"70000", 0}, {"", 0},  {"7a", 0},        {"-1", 0}, {"99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GopherPortNumber(c.pszPort), c.nPort) << c.pszPort;
}
