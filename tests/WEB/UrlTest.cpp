// CUrl: parsing, resolution against a base, dot segments, composing, comparing and copies.
#include "WEB/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Absent parts read as nullopt, so a table can tell null from empty.
std::optional<std::string> Opt(const char* psz) {
    return psz ? std::optional<std::string>(psz) : std::nullopt;
}

struct Expected {
    const char* pszInput;
    bool bValid;
    const char* pszText;
    const char* pszScheme;
    const char* pszHost;
    int nPort;
    const char* pszPath;
    const char* pszFragment;
};

void ExpectParts(const CUrl& url, const Expected& c) {
    SCOPED_TRACE(c.pszInput);
    // A failed ASSERT leaves this helper but not the calling test, so a wrong validity skips the
    // comparisons of parts for this row and the remaining rows still run.
    ASSERT_EQ(url.IsValid(), c.bValid ? TRUE : FALSE);
    EXPECT_EQ(Opt(url.GetText()), Opt(c.pszText));
    EXPECT_EQ(Opt(url.GetScheme()), Opt(c.pszScheme));
    EXPECT_EQ(Opt(url.GetHost()), Opt(c.pszHost));
    EXPECT_EQ(url.GetPort(), c.nPort);
    EXPECT_EQ(Opt(url.GetPath()), Opt(c.pszPath));
    EXPECT_EQ(Opt(url.GetFragment()), Opt(c.pszFragment));
}

} // namespace

TEST(UrlTest, ParsesAbsoluteTexts) {
    const Expected cases[] = {
        {"  <URL:http://h/a.html>", true, "http://h/a.html", "http", "h", 80, "/a.html", nullptr},
        {"<url:http://h/a.html>", true, "http://h/a.html", "http", "h", 80, "/a.html", nullptr},
        {"<http://h/x>", true, "http://h/x", "http", "h", 80, "/x", nullptr},
        {"http://h/x>", true, "http://h/x>", "http", "h", 80, "/x>", nullptr},
        {"a.b", true, "http://a.b/", "http", "a.b", 80, "/", nullptr},
        {"a.b:8080/x#top", true, "http://a.b:8080/x#top", "http", "a.b", 8080, "/x", "top"},
        {"//h/a", true, "http://h/a", "http", "h", 80, "/a", nullptr},
        {"http://h:0/a", true, "http://h:0/a", "http", "h", 80, "/a", nullptr},
        {"http://h:65535/", true, "http://h:65535/", "http", "h", 65535, "/", nullptr},
        {"http://h#frag", true, "http://h#frag", "http", "h", 80, "", "frag"},
        {"http://h/x#", true, "http://h/x#", "http", "h", 80, "/x", ""},
        {"http://h", true, "http://h", "http", "h", 80, "/", nullptr},
        {"http:///x", true, "http:///x", "http", "", 80, "/x", nullptr},
        {"HTTP://H/A", true, "HTTP://H/A", "http", "H", 80, "/A", nullptr},
        {"http://h/a/../b", true, "http://h/a/../b", "http", "h", 80, "/a/../b", nullptr},
        {"h.example/a b", true, "http://h.example/a b", "http", "h.example", 80, "/a b", nullptr},
        // The authority ends at a query too, and the path then starts with "/".
        {"http://h?q=1#f", true, "http://h?q=1#f", "http", "h", 80, "/?q=1", "f"},
        // Trailing blanks would go into the request line.
        {"http://h/a.html \t", true, "http://h/a.html", "http", "h", 80, "/a.html", nullptr},
        {"<URL:http://h/a> ", true, "http://h/a", "http", "h", 80, "/a", nullptr},
        {"<URL:http://h/a#f  > ", true, "http://h/a#f", "http", "h", 80, "/a", "f"},
        {"file:C:\\dir\\page.htm", true, "file://C/dir/page.htm", "file", "C", 80, "/dir/page.htm", nullptr},
        {"FILE:///home/ann/a.html", true, "FILE:///home/ann/a.html", "file", "", 80, "/home/ann/a.html",
         nullptr},
        {"file:\\\\srv\\share\\x.htm", true, "file://srv/share/x.htm", "file", "srv", 80, "/share/x.htm",
         nullptr},
        // Other schemes are held whole, in the case they were typed.
        {"mailto:someone", true, "mailto:someone", "mailto", nullptr, 0, nullptr, nullptr},
        {"ftp://h/file", true, "ftp://h/file", "ftp", nullptr, 0, nullptr, nullptr},
        {"News:comp.lang", true, "News:comp.lang", "News", nullptr, 0, nullptr, nullptr},
        {"localhost:8080/x", true, "localhost:8080/x", "localhost", nullptr, 0, nullptr, nullptr},
    };
    // The temporary CUrl lives until the full call ends, so the pointers its getters hand out stay
    // usable inside ExpectParts.
    for (const auto& c : cases)
        ExpectParts(CUrl(c.pszInput), c);
}

TEST(UrlTest, RefusesUnusableTexts) {
    // 65536 is one above the highest port that the table above accepts, and the port with
    // twenty-three digits must be refused too instead of wrapping round to a usable number. Blanks
    // at the end of a text are trimmed, but a line break inside it makes the text unusable,
    // because it could start a new line in the request.
    const char* cases[] = {
        "http://h:65536/",
        "http://h:99999999999999999999999/",
        "http://h:8o/",
        "http://h:-1/",
        "a.b:1x",
        "http://user:pw@h/",
        "",
        "   \r\n",
        "<>",
        "http://h/a\r\nX-Injected: 1",
        "h.example/a\nb",
    };
    // A refused text gives up no host and no path, yet GetText still returns something, even for
    // "". A caller therefore has to ask IsValid and cannot go by the text.
    for (const char* psz : cases) {
        SCOPED_TRACE(psz);
        CUrl url(psz);
        EXPECT_FALSE(url.IsValid());
        EXPECT_EQ(url.GetHost(), nullptr);
        EXPECT_EQ(url.GetPath(), nullptr);
        EXPECT_NE(url.GetText(), nullptr);
    }
    // A null pointer is the one input here whose text stays null.
    CUrl none(static_cast<const char*>(nullptr));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetText(), nullptr);
}

TEST(UrlTest, ResolvesReferencesAgainstBase) {
    // One resolution: the reference takes from the base whatever it lacks. For "../x.html" against
    // "/d/e.html" the last segment is dropped, giving "/d/../x.html", and the dot segments then
    // reduce it to "/x.html", with host and port 81 kept. The query of the base plays no part in
    // finding the directory: "/d/e.cgi?a=b/c" still has the directory "/d/", although its last
    // slash stands in the query.
    struct Case {
        const char* pszBase;
        const char* pszRef;
        const char* pszText; // null: not valid
    } cases[] = {
        {"http://h:81/d/e.html", "f.html", "http://h:81/d/f.html"},
        {"http://h:81/d/e.html", "/g.html", "http://h:81/g.html"},
        {"http://h:81/d/e.html", "#top", "http://h:81/d/e.html#top"},
        {"http://h:81/d/e.html", "../x.html", "http://h:81/x.html"},
        {"http://h:81/d/e.html", "./x.html", "http://h:81/d/x.html"},
        {"http://h:81/d/e.html", "a/b/../../c.html", "http://h:81/d/c.html"},
        {"http://h:81/d/e.html", "//o/a", "http://o/a"},
        {"file://C/dir/page.htm", "//o/a", "http://o/a"},
        {"http://h:81/d/e.html", "  <URL:x.html>", "http://h:81/d/x.html"},
        {"http://h:81/d/e.html", "mailto:ann", "mailto:ann"},
        // A reference of another scheme borrows nothing from the base.
        {"http://h:81/d/e.html", "file:C:\\x.htm", "file://C/x.htm"},
        {"file://C/dir/page.htm", "http:o.example/a", "http://o.example/a"},
        {"http://h:99999/", "http:x.html", nullptr},
        {"http://h/d/e.cgi?a=b/c", "f.html", "http://h/d/f.html"},
        {"http://h/a \t#f", "", "http://h/a"},
        {"http://h/a \t#f", "#g", "http://h/a \t#g"},
        // Backslashes are separators in local references.
        {"file://C/dir/page.htm", "img\\a.gif", "file://C/dir/img/a.gif"},
        {"file://C/dir/page.htm", "\\\\srv\\x.htm", "file://srv/x.htm"},
        {"file:C:\\dir\\page.htm", "..\\up.htm", "file://C/up.htm"},
        // RFC 3986, section 5.4.1.
        {"http://a/b/c/d;p?q", "g:h", "g:h"},
        {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
        {"http://a/b/c/d;p?q", "/g", "http://a/g"},
        {"http://a/b/c/d;p?q", "//g", "http://g"},
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
        {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
        {"http://a/b/c/d;p?q", "g#s", "http://a/b/c/g#s"},
        {"http://a/b/c/d;p?q", "g?y#s", "http://a/b/c/g?y#s"},
        {"http://a/b/c/d;p?q", ";x", "http://a/b/c/;x"},
        {"http://a/b/c/d;p?q", "g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
        {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
        {"http://a/b/c/d;p?q", "./", "http://a/b/c/"},
        {"http://a/b/c/d;p?q", "..", "http://a/b/"},
        {"http://a/b/c/d;p?q", "../", "http://a/b/"},
        {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "../..", "http://a/"},
        {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
        // RFC 3986, section 5.4.2.
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "../../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
        {"http://a/b/c/d;p?q", "/../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "g.", "http://a/b/c/g."},
        {"http://a/b/c/d;p?q", ".g", "http://a/b/c/.g"},
        {"http://a/b/c/d;p?q", "g..", "http://a/b/c/g.."},
        {"http://a/b/c/d;p?q", "..g", "http://a/b/c/..g"},
        {"http://a/b/c/d;p?q", "./../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "./g/.", "http://a/b/c/g/"},
        {"http://a/b/c/d;p?q", "g/./h", "http://a/b/c/g/h"},
        {"http://a/b/c/d;p?q", "g/../h", "http://a/b/c/h"},
        {"http://a/b/c/d;p?q", "g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
        {"http://a/b/c/d;p?q", "g?y/./x", "http://a/b/c/g?y/./x"},
        {"http://a/b/c/d;p?q", "g#s/../x", "http://a/b/c/g#s/../x"},
        {"http://a/b/c/d;p?q", "http:g", "http://a/b/c/g"},
        // References that cannot be resolved.
        {"http://h#frag", "x.html", nullptr},
        {"mailto:ann", "x.html", nullptr},
        {"ftp://h/pub/", "x.html", nullptr},
        {"http://h:99999/", "x.html", nullptr},
        {"http://h/d/", "///x", "http:///x"},
        {"file://C/dir/page.htm", "\\\\\\x", nullptr},
        {"http://h/d/", "//h:70000/x", nullptr},
        {"http://h/d/", "x\r\ny", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszBase) + " + " + c.pszRef);
        CUrl base(c.pszBase);
        CUrl url(&base, c.pszRef);
        // A valid result need not have a host, as "mailto:ann" and "g:h" show. Validity is
        // therefore checked by itself, and the null host is looked at only for rows that must
        // fail.
        EXPECT_EQ(url.IsValid(), c.pszText ? TRUE : FALSE);
        if (c.pszText)
            EXPECT_EQ(Opt(url.GetText()), Opt(c.pszText));
        else
            EXPECT_EQ(url.GetHost(), nullptr);
    }
}

TEST(UrlTest, ResolvedPartsAndInvariants) {
    CUrl base("http://h:81/d/e.html");
    CUrl top(&base, "#top");
    ExpectParts(top, {"#top", true, "http://h:81/d/e.html#top", "http", "h", 81, "/d/e.html", "top"});
    // The directory "/d/" can give up one level, so the first ".." reaches the root and the other
    // two are dropped there, leaving "/x". The dots after "?" and "#" belong to the query and the
    // fragment and stay as written.
    CUrl up(&base, "../../../x?a=../b#f/../g");
    ExpectParts(up, {"up", true, "http://h:81/x?a=../b#f/../g", "http", "h", 81, "/x?a=../b", "f/../g"});

    // A resolved text parses back to the same parts, so copies and reparses agree.
    CUrl again(up.GetText());
    // CompareUrl ignores the fragment, so the text and the fragment are compared separately below.
    EXPECT_TRUE(again.CompareUrl(up));
    EXPECT_EQ(Opt(again.GetText()), Opt(up.GetText()));
    EXPECT_EQ(Opt(again.GetFragment()), Opt(up.GetFragment()));
}

// RemoveDotSegments rewrites the string in place and stops at the query: "/a/../b?x=/../y" becomes
// "/b?x=/../y". An empty segment counts as a segment, so in "/a//../b" the ".." removes the
// emptiness between the two slashes and leaves "/a/b". A ".." with nothing left to remove
// disappears, with or without a leading slash.
TEST(UrlTest, RemovesDotSegments) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    } cases[] = {
        {"/a/b/c/./../../g", "/a/g"},
        {"/a/./b", "/a/b"},
        {"/a/.", "/a/"},
        {"/a/..", "/"},
        {"/..", "/"},
        {"/.", "/"},
        {"/a/.b/..c", "/a/.b/..c"},
        {"/a/b/../../../c", "/c"},
        {"", ""},
        {"/", "/"},
        {"/a//../b", "/a/b"},
        {"/a/../b?x=/../y", "/b?x=/../y"},
        {"mid/content=5/../6", "mid/6"},
        {"../a", "a"},
        {"./a", "a"},
        {"..", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.pszIn;
        CUrl::RemoveDotSegments(s);
        EXPECT_EQ(s, c.pszOut) << c.pszIn;
    }
}

// Equality is judged on the parsed parts, after defaults are filled in: ports 80, 0 and none are
// the same for http. Scheme and host ignore case, the path does not, and the fragment is left out.
// Invalid URLs and schemes held whole, such as mailto, are unequal even to themselves, so FALSE
// does not prove that two texts differ.
TEST(UrlTest, ComparesSchemeHostPortAndPath) {
    struct Case {
        const char* a;
        const char* b;
        bool bEqual;
    } cases[] = {
        {"http://h/x#a", "http://h/x#b", true},
        {"HTTP://H/x", "http://h/x", true},
        {"http://h:80/x", "http://h/x", true},
        {"http://h:0/x", "h/x", true},
        {"http://h", "http://h/", true},
        {"http://h/X", "http://h/x", false},
        {"http://h:81/x", "http://h/x", false},
        {"file://h/x", "http://h/x", false},
        {"http://h#f", "http://h/", false},
        {"http://g/x", "http://h/x", false},
        {"mailto:a", "mailto:a", false},
        {"ftp://h/file", "ftp://h/file", false},
        {"http://h:99999/", "http://h:99999/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        CUrl a(c.a), b(c.b);
        EXPECT_EQ(a.CompareUrl(b), c.bEqual ? TRUE : FALSE);
        // The comparison must give the same answer from both sides.
        EXPECT_EQ(b.CompareUrl(a), c.bEqual ? TRUE : FALSE);
    }
    // Two default objects are not equal either, since neither is valid.
    EXPECT_FALSE(CUrl().CompareUrl(CUrl()));
}

TEST(UrlTest, CopiesAndAssignments) {
    CUrl empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetText(), nullptr);
    CUrl emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetText(), nullptr);

    // A reference that failed against its base stays invalid when copied, although its text
    // alone would parse.
    CUrl badBase("http://h#frag");
    // badBase is valid, but its path is empty, so this reference fails. Read alone, "x.html" would
    // be taken for a host name, which is why a copy has to carry the failed state over instead of
    // parsing the text again.
    CUrl failed(&badBase, "x.html");
    ASSERT_FALSE(failed.IsValid());
    CUrl failedCopy(failed);
    EXPECT_FALSE(failedCopy.IsValid());

    CUrl url("http://h/a");
    url = "b.example/c";
    EXPECT_EQ(Opt(url.GetHost()), Opt("b.example"));
    EXPECT_EQ(Opt(url.GetText()), Opt("http://b.example/c"));
    // Null clears the object completely. The scheme is checked as well, because a part left over
    // from the earlier URL would otherwise go unnoticed.
    url = static_cast<const char*>(nullptr);
    EXPECT_FALSE(url.IsValid());
    EXPECT_EQ(url.GetText(), nullptr);
    EXPECT_EQ(url.GetScheme(), nullptr);

    CUrl other("http://o:8/p#f");
    url = other;
    EXPECT_TRUE(url.CompareUrl(other));
    EXPECT_EQ(Opt(url.GetFragment()), Opt("f"));
    // Assigning an empty object must clear the target and not leave the old text standing.
    url = empty;
    EXPECT_EQ(url.GetText(), nullptr);

    // SetText reports whether the text is valid. A mailto text counts as valid although it has no
    // host.
    EXPECT_TRUE(url.SetText("mailto:x"));
    EXPECT_EQ(Opt(url.GetScheme()), Opt("mailto"));
    EXPECT_EQ(url.GetHost(), nullptr);
}

TEST(UrlTest, HugeInputsStayLinear) {
    // A page can carry an address of any length; dot segments are removed in one pass.
    std::string strRef;
    // Each "a/../" cancels itself, so these 1,000,000 characters add nothing to the base directory
    // "/d/". Moving the rest of the string at each of the 200,000 removals would make the time
    // grow with the square of the length.
    for (int i = 0; i < 200000; ++i)
        strRef += "a/../";
    // A segment of 200,000 dots is an ordinary name, since only "." and ".." are special, and it
    // must come through unchanged.
    strRef += std::string(200000, '.') + "/x";
    CUrl base("http://h/d/e.html");
    CUrl url(&base, strRef.c_str());
    // This has to be an ASSERT: an invalid URL has a null path, and building a std::string from
    // null is undefined.
    ASSERT_TRUE(url.IsValid());
    EXPECT_EQ(std::string(url.GetPath()), "/d/" + std::string(200000, '.') + "/x");

    // A port of 100,000 digits overflows any integer type and must be refused.
    std::string strLong = "http://h:" + std::string(100000, '9') + "/";
    EXPECT_FALSE(CUrl(strLong.c_str()).IsValid());
    // These are 1,048,576 slashes, a path made almost wholly of empty segments, which is long but
    // valid.
    std::string strDeep = "http://h/" + std::string(1 << 20, '/');
    EXPECT_TRUE(CUrl(strDeep.c_str()).IsValid());
}
