// URL-scheme registration: what Write leaves in the registry, the pattern matcher, the handler lookup
// with its ordering, and the launch command line.
#include "framework/OleBase/SchemeRegistration.h"

#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/kernel/Module.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both strings reappear as path steps in kSuiteKey. Changing one here means changing it there, and
// in the literal path used by the exchange sort test.
const ORV_STRINGENTRY g_strings[] = {{1, "Brelmont"}, {2, "Orvanta"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 2, nullptr, 0};

const char* const kWebClsid = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
const char* const kGopherClsid = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";
// Ends in a backslash, so a subkey name can be appended directly.
const char* const kSuiteKey = "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\";

const char* const kWebFilters[] = {
    "[<][URL:]http://*.*{.*}[:$][/#{/#}[?#]][>]",
    "web.*{.*}[:$][/#{/#}[?#]][>]",
    "www.*{.*}[:$][/#{/#}[?#]][>]",
    "*.*{.*}[:$][/#{/#}[?#]][>]",
};

// The web browser's registration as its application constructor makes it.
void RegisterWeb(CSchemeRegistration& reg) {
    // The arguments are the class character, the shortest and longest run, with -1 for no upper
    // limit, and then range specifications. The list is variadic, so the closing nullptr is
    // required to mark its end.
    reg.AddWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    // The minimum of 0 lets "[:$]" accept a colon with no digits after it.
    reg.AddWildcard('$', 0, -1, "0-9", nullptr);
    // The slash and the question mark are not in this class. Slashes must come from the pattern's
    // own "{/#}" group, which is why a slash inside the query makes a URL fail.
    reg.AddWildcard('#', 0, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", "~[]{}|\\^`", nullptr);
    // Has to come before the filters, because a filter belongs to the latest command added.
    reg.AddCommand("View Web Page");
    // The first argument is the priority, where a smaller number is a closer match: 0 for a full
    // URL with its scheme, 1 for a telling host prefix, 2 for anything with a dot.
    reg.AddFilter(0, kWebFilters[0]);
    reg.AddFilter(1, kWebFilters[1]);
    reg.AddFilter(1, kWebFilters[2]);
    reg.AddFilter(2, kWebFilters[3]);
    reg.AddURLType("http");
}

// The gopher client's registration.
void RegisterGopher(CSchemeRegistration& reg) {
    const char* const specs = "$_-.+";
    reg.AddWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    reg.AddWildcard('$', 0, -1, "0-9", nullptr);
    // Minimum and maximum are both 1, but the class still takes the longest run it can. A second
    // fitting character is therefore a failure and not left for the next element.
    reg.AddWildcard('&', 1, 1, "a-z", "0-9", specs, "!*'(),", ";/?:@&=", "%", nullptr);
    // At least one character here, unlike the web browser's class of the same name, which may be
    // empty. Each registration keeps its own classes, so the two do not clash.
    reg.AddWildcard('#', 1, -1, "a-z", "0-9", specs, "!*'(),", ";/?:@&=", "%", nullptr);
    // The same characters as the '#' class except the slash and the question mark.
    reg.AddWildcard('^', 1, -1, "a-z", "0-9", specs, "!*'(),", "%", ";:@&=", nullptr);
    reg.AddCommand("Browse Gopher Directory");
    reg.AddFilter(0, "[<][URL:]gopher://*.*{.*}[:$][/[&[#[%09^[%09#]]]]][>]");
    reg.AddFilter(1, "gopher.*{.*}[:$]");
    // Neither this filter nor the one before it has a path part, so "example.com/path" is left to
    // the web browser.
    reg.AddFilter(2, "*.*{.*}[:$]");
    reg.AddURLType("gopher");
}

// Reads a value without CRegistryKey, so that the check creates nothing. "<missing>" when absent.
std::string RawValue(HKEY hRoot, const std::string& strPath, const char* pszName) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<missing>";
    // Zeroed, with one byte held back from the size passed in, so the text is terminated even if
    // the stored data is not.
    char szData[4096] = {};
    DWORD cb = sizeof szData - 1;
    DWORD dwType = 0;
    LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &cb);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS)
        return "<missing>";
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType) << strPath << " " << pszName;
    return szData;
}

// Names come in enumeration order, which the tests compare too. A missing key and a key without
// values both give an empty list.
std::vector<std::string> RawValueNames(HKEY hRoot, const std::string& strPath) {
    std::vector<std::string> names;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return names;
    char szName[1024];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because RegEnumValue replaces it with the length of the name it
        // returned. Left alone, a short name would make the next longer one fail and end the loop
        // early.
        DWORD cch = sizeof szName;
        if (RegEnumValue(hKey, i, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(szName);
    }
    RegCloseKey(hKey);
    return names;
}

// Writes the default value of the class's LocalServer32 key, from which LaunchUrlHandler takes the
// program. A failed ASSERT leaves only this helper, and the calling test goes on.
void SetLocalServer(const char* pszClsid, const char* pszCommand) {
    std::string strPath = std::string("CLSID\\") + pszClsid + "\\LocalServer32";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strPath.c_str(), REG_SZ, pszCommand,
                                         static_cast<DWORD>(std::strlen(pszCommand))));
}

std::vector<std::string> ToVector(const CStringArray& items) {
    std::vector<std::string> out;
    for (int i = 0; i < items.GetSize(); ++i)
        out.push_back(items[i].str());
    return out;
}

class SchemeRegistrationTest : public IsolatedTest {
protected:
    void SetUp() override { g_hResourceModule = AfxRegisterResourceTable(&g_table); }

    static std::string SchemesPath(const std::string& strSub) {
        return std::string(kSuiteKey) + "Schemes\\" + strSub;
    }

    // Registers one program whose only command carries the given filters, all with the class "*".
    static void RegisterProgram(const char* pszTypeId, const char* pszClsid,
                                const std::vector<std::pair<int, const char*>>& filters) {
        CSchemeRegistration reg;
        // Letters only and at least one, so the pattern "*" matches test URLs such as "x" and
        // "abc" in full.
        reg.AddWildcard('*', 1, -1, "a-z", nullptr);
        reg.AddCommand(CString("Open with ") + pszTypeId);
        for (const auto& [nPriority, pszPattern] : filters)
            reg.AddFilter(nPriority, pszPattern);
        // The single command makes the key the type id followed by 0, for example "Prog0".
        reg.Write(pszTypeId, pszClsid);
    }
};

TEST_F(SchemeRegistrationTest, WriteLaysOutTheWebBrowsersRegistration) {
    CSchemeRegistration reg;
    RegisterWeb(reg);
    reg.Write("BrelmontWeb", kWebClsid);

    // The key is the type id followed by the command's number, counted from 0.
    const std::string strKey = SchemesPath("BrelmontWeb0");
    EXPECT_EQ(kWebClsid, RawValue(HKEY_LOCAL_MACHINE, strKey, "ClsID"));
    EXPECT_EQ("View Web Page", RawValue(HKEY_LOCAL_MACHINE, strKey, "Command"));

    // Filter values are named by a three-digit counter in the order of the AddFilter calls, so the
    // lookup meets them in that order.
    EXPECT_EQ((std::vector<std::string>{"000", "001", "002", "003"}),
              RawValueNames(HKEY_LOCAL_MACHINE, strKey + "\\Filters"));
    EXPECT_EQ(std::string("0,") + kWebFilters[0], RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Filters", "000"));
    EXPECT_EQ(std::string("1,") + kWebFilters[1], RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Filters", "001"));
    EXPECT_EQ(std::string("1,") + kWebFilters[2], RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Filters", "002"));
    EXPECT_EQ(std::string("2,") + kWebFilters[3], RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Filters", "003"));

    EXPECT_EQ((std::vector<std::string>{"*", "$", "#"}),
              RawValueNames(HKEY_LOCAL_MACHINE, strKey + "\\Wildcards"));
    // Stored as minimum, maximum and character pairs. Each pair is the lower and upper end of a
    // range: "a-z" gives az, "0-9" gives 09, and the lone hyphen becomes the range from itself to
    // itself.
    EXPECT_EQ("1,-1,az09--", RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Wildcards", "*"));
    EXPECT_EQ("0,-1,09", RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Wildcards", "$"));
    EXPECT_EQ("0,-1,az09$$__--..++!!**''(()),,%%;;::@@&&==~~[[]]{{}}||\\\\^^``",
              RawValue(HKEY_LOCAL_MACHINE, strKey + "\\Wildcards", "#"));

    // Two indexes beside the Schemes key: CLSID leads from class id to type id, and URLTypes from
    // scheme to class id.
    EXPECT_EQ("BrelmontWeb", RawValue(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "CLSID", kWebClsid));
    EXPECT_EQ(kWebClsid, RawValue(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "URLTypes", "http"));
}

TEST_F(SchemeRegistrationTest, FiltersBelongToTheCommandBeforeThemAndOldValuesStay) {
    CSchemeRegistration first;
    first.AddFilter(5, "ORPHAN"); // before any command: never written
    first.AddWildcard('*', 1, -1, "a-z", nullptr);
    first.AddCommand("One");
    first.AddFilter(0, "A");
    first.AddFilter(1, "B");
    first.AddCommand("Two");
    first.AddFilter(2, "C,with,commas");
    // Added after both commands on purpose. A class is not tied to the command before it, unlike a
    // filter.
    first.AddWildcard('$', 0, 3, "0-9", nullptr);
    first.AddURLType("x");
    first.AddURLType("y");
    first.Write("Prog", "{P}");

    // In memory a filter carries its command's index in front, and -1 means there was no command
    // yet. No command has that index, so Write passes it over.
    EXPECT_EQ("-1,5,ORPHAN", first.GetFilters()[0].str());
    EXPECT_EQ((std::vector<std::string>{"000", "001"}),
              RawValueNames(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters")));
    EXPECT_EQ("0,A", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters"), "000"));
    EXPECT_EQ("1,B", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters"), "001"));
    // The counter starts again for each command.
    EXPECT_EQ((std::vector<std::string>{"000"}),
              RawValueNames(HKEY_LOCAL_MACHINE, SchemesPath("Prog1\\Filters")));
    // Only the first comma separates the priority. The commas of the pattern stay part of it.
    EXPECT_EQ("2,C,with,commas", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog1\\Filters"), "000"));
    EXPECT_EQ("Two", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog1"), "Command"));
    // Every command gets every class, whenever it was added.
    for (const char* pszSub : {"Prog0\\Wildcards", "Prog1\\Wildcards"}) {
        EXPECT_EQ("1,-1,az", RawValue(HKEY_LOCAL_MACHINE, SchemesPath(pszSub), "*"));
        EXPECT_EQ("0,3,09", RawValue(HKEY_LOCAL_MACHINE, SchemesPath(pszSub), "$"));
    }
    EXPECT_EQ("{P}", RawValue(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "URLTypes", "y"));

    // A smaller registration overwrites what it names and deletes nothing.
    CSchemeRegistration second;
    // This object has one command with one filter, no classes and no URL types, so everything else
    // found afterwards was left by the first registration.
    second.AddCommand("Only");
    second.AddFilter(7, "Z");
    second.Write("Prog", "{Q}");
    EXPECT_EQ("Only", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0"), "Command"));
    EXPECT_EQ("{Q}", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0"), "ClsID"));
    EXPECT_EQ("7,Z", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters"), "000"));
    // The old second filter now stands under the new command. A program that registers fewer
    // filters than before keeps answering to the leftover ones.
    EXPECT_EQ("1,B", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters"), "001"));
    EXPECT_EQ("Two", RawValue(HKEY_LOCAL_MACHINE, SchemesPath("Prog1"), "Command"));
    EXPECT_EQ("{P}", RawValue(HKEY_LOCAL_MACHINE, std::string(kSuiteKey) + "URLTypes", "x"));
}

TEST_F(SchemeRegistrationTest, RangeSpecificationsBecomeCharacterPairs) {
    // Each row lists the specifications of one class and the whole stored entry, which begins with
    // the class character, minimum and maximum. In the row with an empty string in the middle,
    // that string adds nothing but does not end the list as nullptr would.
    struct {
        std::vector<const char*> specs;
        const char* pszStored;
    } const cases[] = {
        {{"a-z"}, "c,2,5,az"},
        {{"a-zq"}, "c,2,5,az"}, // after the third character nothing counts
        {{"-"}, "c,2,5,--"},
        {{"abc"}, "c,2,5,aabbcc"},
        {{"--/"}, "c,2,5,-/"},
        {{"a-"}, "c,2,5,aa--"}, // no upper end: the characters stand for themselves
        {{"a-z", "", "%"}, "c,2,5,az%%"},
        {{}, "c,2,5,"},
    };
    for (const auto& c : cases) {
        CSchemeRegistration reg;
        // The number of variadic arguments is fixed at compile time, so each row length needs its
        // own call. The default branch reads three entries; a row of two would need a case of its
        // own.
        switch (c.specs.size()) {
        case 0:
            reg.AddWildcard('c', 2, 5, nullptr);
            break;
        case 1:
            reg.AddWildcard('c', 2, 5, c.specs[0], nullptr);
            break;
        default:
            reg.AddWildcard('c', 2, 5, c.specs[0], c.specs[1], c.specs[2], nullptr);
            break;
        }
        ASSERT_EQ(1, reg.GetWildcards().GetSize());
        EXPECT_EQ(c.pszStored, reg.GetWildcards()[0].str()) << (c.specs.empty() ? "" : c.specs[0]);
    }
}

// The matcher on its own, with upper-case classes as the lookup hands them over.
class PatternMatcherTest : public ::testing::Test {
protected:
    // The two members are parallel: the position of a character in m_strClassChars is the index of
    // its definition in m_defs. A class added to one must be added to the other at the same place.
    PatternMatcherTest() {
        m_strClassChars = "*$&";
        m_defs.Add("1,-1,AZ09--");
        m_defs.Add("0,-1,09");
        m_defs.Add("1,1,AZ");
    }
    // A whole match: the pattern matched and the URL consumed.
    bool Matches(const char* pszPattern, const char* pszUrl) {
        const char* pUrl = pszUrl;
        const char* pPattern = pszPattern;
        // MatchUrlPattern moves both pointers through references. The '\0' tells it that the
        // pattern runs to the end of the string and not to a closing bracket.
        BOOL bOk = MatchUrlPattern(pUrl, pPattern, '\0', m_strClassChars, m_defs);
        // The pattern must be used up whether or not the match succeeded, because a caller in the
        // middle of a group relies on finding its end.
        EXPECT_EQ('\0', *pPattern) << pszPattern;
        if (!bOk) {
            EXPECT_EQ(pszUrl, pUrl) << "URL position not restored for " << pszPattern;
        }
        // The matcher reports success as soon as the pattern is done, even with URL text left
        // over. "AB" on "ABC" succeeds there and is turned down here.
        return bOk && *pUrl == '\0';
    }

    CString m_strClassChars;
    CStringArray m_defs;
};

// Square brackets hold a part that may occur once or not at all, braces one that may repeat any
// number of times. A backslash makes the next character literal, and a class character takes a run
// of its class. With "{AB}AC" on "ABAC" the first pass takes "AB", the second takes "A" and fails
// on "C", the "A" is given back, and the rest matches "AC".
TEST_F(PatternMatcherTest, ElementsGroupsAndEscapes) {
    struct {
        const char* pszPattern;
        const char* pszUrl;
        bool bMatch;
    } const cases[] = {
        {"A[B]C", "AC", true},      {"A[B]C", "ABC", true},
        {"A[B]C", "ABBC", false},   {"{AB}", "", true},
        {"{AB}", "AB", true},       {"{AB}", "ABAB", true},
        {"{AB}", "ABA", false},     {"[A{B}]C", "C", true},
        {"[A{B}]C", "ABBBC", true}, {"[AB]AC", "AC", true}, // a failed group gives back what it took
        {"{AB}AC", "ABAC", true},                           // so does the failed last pass of a repetition
        {"{$}X", "12X", true},                              // a pass that takes nothing ends the repetition
        {"{$}", "", true},          {"AB", "ABC", false},   // the whole URL must be consumed
        {"ABC", "AB", false},       {"\\[A\\]", "[A]", true},
        {"\\*", "*", true},         {"\\*", "ABC", false},
        {"A\\\\B", "A\\B", true},   {"A\\", "A", false},    // a trailing backslash fails
        {"A\\", "A\\", false},      {"A]B}", "A]B}", true}, // closing brackets outside a group are literals
        {"[A}]", "A}", true}, // the other kind of closing bracket inside a group too
        {"[A}]", "", true},         {"{A]}", "A]A]", true},
        {"A[B", "A", true}, // the pattern's end closes an open group
        {"A[B", "AB", true},        {"A{B", "ABBB", true},
        {"*", "", false},                                // class below its minimum
        {"*", "X-9", true},         {"*A", "BA", false}, // greedy: the class gives nothing back
        {"X$Y", "XY", true},        {"X$Y", "X123Y", true},
        {"&", "Q", true},           {"&", "QQ", false}, // a run longer than the maximum fails
        {"&A", "QA", false},                            // even when stopping after one would have matched
        {"&1", "Q1", true},         {"", "", true},
        {"", "A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bMatch, Matches(c.pszPattern, c.pszUrl)) << c.pszPattern << " on \"" << c.pszUrl << "\"";
}

TEST_F(PatternMatcherTest, AFailureInsideAGroupStopsAtItsEndAndRestoresTheUrl) {
    const char* pszUrl = "ABD";
    const char* pUrl = pszUrl;
    const char* pszPattern = "AB[X]C]REST";
    const char* pPattern = pszPattern;
    // Called as for a group body whose opening bracket is already behind it. "AB" matches, the
    // optional X takes nothing, and "C" fails on "D". The skip to the end passes the inner "[X]"
    // and stops on the group's own bracket, not after it.
    EXPECT_FALSE(MatchUrlPattern(pUrl, pPattern, ']', m_strClassChars, m_defs));
    EXPECT_EQ(pszUrl, pUrl);
    EXPECT_STREQ("]REST", pPattern);

    pUrl = pszUrl;
    pPattern = "AB}D";
    // On success the pattern pointer likewise stays on the closing bracket, and the URL pointer
    // stands after what the body took.
    EXPECT_TRUE(MatchUrlPattern(pUrl, pPattern, '}', m_strClassChars, m_defs));
    EXPECT_STREQ("D", pUrl);
    EXPECT_STREQ("}D", pPattern);
}

TEST_F(PatternMatcherTest, MalformedClassDefinitionsNeverReadPastTheirText) {
    CStringArray defs;
    defs.Add("");         // no numbers, no pairs: minimum 0, maximum 0
    defs.Add("1,-1,AZ0"); // an odd last character is no pair
    // The empty definition makes "!" a class of no characters with a run of exactly 0, so it
    // matches the empty URL.
    const char* pUrl = "";
    const char* pPattern = "!";
    EXPECT_TRUE(MatchUrlPattern(pUrl, pPattern, '\0', "!?", defs));
    pUrl = "AB0";
    pPattern = "?";
    // "AZ0" holds the pair A to Z and a single leftover character. The class takes "AB" and stops
    // at "0", which shows that the leftover was not read as a range.
    EXPECT_TRUE(MatchUrlPattern(pUrl, pPattern, '\0', "!?", defs));
    EXPECT_STREQ("0", pUrl);
}

// The web browser's patterns on a table of URLs: the first filter that matches, or -1.
TEST_F(SchemeRegistrationTest, WebPatternsRecogniseTheirUrls) {
    CSchemeRegistration reg;
    RegisterWeb(reg);
    CString strClassChars;
    CStringArray defs;
    // Builds the matcher's input from the stored entries. "*,1,-1,az09--" is upper-cased and split
    // into the class character "*" and the definition "1,-1,AZ09--", with Mid(2) skipping the
    // character and its comma.
    for (int i = 0; i < reg.GetWildcards().GetSize(); ++i) {
        CString strClass = reg.GetWildcards()[i];
        strClass.MakeUpper();
        strClassChars += strClass.Left(1);
        defs.Add(strClass.Mid(2));
    }
    struct {
        const char* pszUrl;
        int nFilter;
    } const cases[] = {
        {"http://abc.d.efg/h/i?j", 0},
        {"HTTP://ABC.D.EFG/H/I?J", 0},
        {"<URL:http://www.example.com/>", 0},
        {"<http://www.example.com>", 0},
        {"http://a.b:8080/", 0},
        {"http://a.b/c/d.html", 0},
        {"http://a.b/~user/x%20y;p@q=r", 0},
        {"http://a.b/c?d/e", -1},  // the query allows no further slash
        {"http://localhost/", -1}, // a host needs a dot
        {"http://a_b.c/", -1},
        {"http://a.b/c d", -1},
        {"web.example.com", 1},
        {"www.example.com", 2},
        {"WWW.Example.COM/index.html", 2},
        {"example.com", 3},
        {"example.com:80/x", 3},
        {"ftp.example.com", 3},
        {"mailto:ann@example.com", -1},
        {"gopher://example.com/1", -1},
        {"example", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        CString strUrl = c.pszUrl;
        // URL, patterns and classes are all upper-cased, since the comparison itself heeds case.
        // Leaving one of the three out would make lower-case input fail.
        strUrl.MakeUpper();
        int nFirst = -1;
        for (int f = 0; f < 4 && nFirst < 0; ++f) {
            CString strPattern = kWebFilters[f];
            strPattern.MakeUpper();
            const char* pUrl = strUrl.GetString();
            const char* pPattern = strPattern.GetString();
            if (MatchUrlPattern(pUrl, pPattern, '\0', strClassChars, defs) && *pUrl == '\0')
                nFirst = f;
        }
        EXPECT_EQ(c.nFilter, nFirst) << c.pszUrl;
    }
}

TEST_F(SchemeRegistrationTest, LookupOrdersWebAndGopherFromLoosestToClosest) {
    CSchemeRegistration webReg;
    RegisterWeb(webReg);
    webReg.Write("BrelmontWeb", kWebClsid);
    CSchemeRegistration gopherReg;
    RegisterGopher(gopherReg);
    gopherReg.Write("BrelmontGopher", kGopherClsid);

    const std::string web = kWebClsid;
    const std::string gop = kGopherClsid;
    struct {
        const char* pszUrl;
        std::vector<std::string> classIds;
        BOOL bUnique;
    } const cases[] = {
        {"http://www.example.com/a/b", {web}, TRUE},
        {"www.example.com", {gop, web}, TRUE}, // web 1, gopher 2
        {"WWW.EXAMPLE.COM", {gop, web}, TRUE},
        {"www.example.com\rand the rest of the line", {gop, web}, TRUE},
        {"gopher.example.org", {web, gop}, TRUE}, // web 2, gopher 1
        {"gopher://gopher.example.org/1", {gop}, TRUE},
        {"gopher://gopher.example.org/1/x", {}, FALSE}, // '&' takes "1/X" and exceeds its maximum
        {"example.com", {gop, web}, FALSE},             // both 2: registry order, gopher first
        {"example.com/path", {web}, TRUE},
        {"mailto:ann@example.com", {}, FALSE},
        {"", {}, FALSE},
    };
    for (const auto& c : cases) {
        CStringArray classIds;
        CStringArray commands;
        // Leftover entries in both arrays, to show that the lookup empties them even when it finds
        // nothing.
        classIds.Add("stale");
        commands.Add("stale");
        EXPECT_EQ(c.bUnique, FindUrlHandlers(c.pszUrl, classIds, commands)) << c.pszUrl;
        EXPECT_EQ(c.classIds, ToVector(classIds)) << c.pszUrl;
        // The arrays are parallel, with one command for each class id. The loop below depends on
        // equal lengths.
        ASSERT_EQ(classIds.GetSize(), commands.GetSize());
        for (int i = 0; i < classIds.GetSize(); ++i)
            EXPECT_EQ(classIds[i] == kWebClsid ? "View Web Page" : "Browse Gopher Directory",
                      commands[i].str());
    }
    CStringArray classIds;
    CStringArray commands;
    // A null URL is answered like an empty one, with FALSE and an empty list.
    EXPECT_FALSE(FindUrlHandlers(nullptr, classIds, commands));
    EXPECT_EQ(0, classIds.GetSize());
}

// Each program is named so that the registry's case-insensitive subkey order is alpha, beta, Gamma;
// every filter matches "X", so only the priorities decide.
TEST_F(SchemeRegistrationTest, EqualPrioritiesKeepTheOrderOfTheExchangeSort) {
    // The row {1, 1, 2} shows the effect of the sort. Comparing alpha with beta changes nothing,
    // then Gamma's 2 is exchanged with alpha's 1, which gives Gamma, beta, alpha. A stable sort
    // would keep alpha before beta and fail this row.
    struct {
        std::vector<int> priorities; // of alpha, beta, Gamma; -1: not registered
        std::vector<std::string> order;
        BOOL bUnique;
    } const cases[] = {
        {{0}, {"alpha"}, TRUE},
        {{1, 1}, {"alpha", "beta"}, FALSE},
        {{0, 1}, {"beta", "alpha"}, TRUE},
        {{1, 0}, {"alpha", "beta"}, TRUE},
        {{2, 1, 1}, {"alpha", "beta", "Gamma"}, FALSE},
        {{1, 1, 0}, {"alpha", "beta", "Gamma"}, TRUE},
        {{1, 2, 1}, {"beta", "alpha", "Gamma"}, FALSE},
        {{1, 1, 2}, {"Gamma", "beta", "alpha"}, FALSE}, // the exchanges reverse alpha and beta
        {{0, 2, 1}, {"beta", "Gamma", "alpha"}, TRUE},
        {{-1, 3, 3}, {"beta", "Gamma"}, FALSE},
    };
    const char* const names[] = {"Gamma", "alpha", "beta"}; // written out of order on purpose
    // Maps the writing order to the columns of the table: names[0] is Gamma, whose priority is in
    // column 2.
    const int index[] = {2, 0, 1};
    for (const auto& c : cases) {
        // Write deletes nothing, so programs from the row before would still be found if the whole
        // key were not removed.
        CRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion")
            .DeleteSubKey("Schemes");
        for (int k = 0; k < 3; ++k) {
            int i = index[k];
            // Short rows leave the later programs out, and -1 does the same for one in front.
            if (i < static_cast<int>(c.priorities.size()) && c.priorities[i] >= 0) {
                // The name serves as type id and as class id, so the class ids returned by the
                // lookup read directly as the order.
                RegisterProgram(names[k], names[k], {{c.priorities[i], "*"}});
            }
        }
        CStringArray classIds;
        CStringArray commands;
        EXPECT_EQ(c.bUnique, FindUrlHandlers("x", classIds, commands));
        EXPECT_EQ(c.order, ToVector(classIds));
    }
}

TEST_F(SchemeRegistrationTest, EachCommandContributesItsFirstMatchingFilterOnly) {
    // "Loose" lists a loose filter before a close one; only the first that matches counts.
    RegisterProgram("Loose", "{L}", {{5, "NOTHING"}, {2, "*"}, {0, "*"}});
    // Loose skips "NOTHING", matches its filter of priority 2 and stops there, so it is listed
    // before Medium with 1. Had its last filter with priority 0 counted, the order would be the
    // other way round.
    RegisterProgram("Medium", "{M}", {{1, "*"}});
    CStringArray classIds;
    CStringArray commands;
    EXPECT_TRUE(FindUrlHandlers("abc", classIds, commands));
    EXPECT_EQ((std::vector<std::string>{"{L}", "{M}"}), ToVector(classIds));
    EXPECT_EQ((std::vector<std::string>{"Open with Loose", "Open with Medium"}), ToVector(commands));
}

TEST_F(SchemeRegistrationTest, LookupSkipsFiltersWithoutAPriority) {
    // Registered with no filters, so the two values written by hand below are the only ones under
    // the key.
    RegisterProgram("Prog", "{P}", {});
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_LOCAL_MACHINE, SchemesPath("Prog0\\Filters").c_str(), &hKey));
    // Has no number and comma in front. The second value is well formed and must still be found
    // after this one was skipped.
    const char szBad[] = "*";
    const char szGood[] = "4,*";
    // sizeof includes the terminating zero, which belongs to the data of a REG_SZ value.
    RegSetValueEx(hKey, "000", 0, REG_SZ, reinterpret_cast<const BYTE*>(szBad), sizeof szBad);
    RegSetValueEx(hKey, "001", 0, REG_SZ, reinterpret_cast<const BYTE*>(szGood), sizeof szGood);
    RegCloseKey(hKey);
    CStringArray classIds;
    CStringArray commands;
    EXPECT_TRUE(FindUrlHandlers("abc", classIds, commands));
    EXPECT_EQ((std::vector<std::string>{"{P}"}), ToVector(classIds));
}

// The launch, seen through a recorder in place of the process start.
std::vector<std::pair<std::string, UINT>> g_launches;
UINT g_nLaunchResult = 33;
// Has the signature and result convention of WinExec, where a value above 31 means the program was
// started.
UINT RecordLaunch(LPCSTR lpCmdLine, UINT uCmdShow) {
    g_launches.emplace_back(lpCmdLine, uCmdShow);
    return g_nLaunchResult;
}

class LaunchUrlHandlerTest : public SchemeRegistrationTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to be called here for the resource
        // strings to be registered.
        SchemeRegistrationTest::SetUp();
        g_launches.clear();
        g_nLaunchResult = 33;
        // The previous procedure is kept and put back in TearDown, because the setting is global
        // and a later test starts a real process.
        m_pfnOld = SetUrlLaunchProc(RecordLaunch);
    }
    void TearDown() override { SetUrlLaunchProc(m_pfnOld); }

    URLLAUNCHPROC m_pfnOld = nullptr;
};

TEST_F(LaunchUrlHandlerTest, CommandLineIsTheQuotedProgramAndTheUrl) {
    SetLocalServer(kWebClsid, "Z:\\opt\\Orvanta Suite\\web");
    // The handler is either a class id, whose LocalServer32 gives the program, or the path of a
    // program used as it stands. The quotes keep a path with a blank together, the URL is cut at
    // the first carriage return, and an empty URL still leaves the separating blank. Results 32
    // and 31 lie on either side of the limit for success.
    struct {
        const char* pszHandler;
        const char* pszUrl;
        UINT nResult;
        const char* pszCmdLine;
        BOOL bStarted;
    } const cases[] = {
        {kWebClsid, "http://www.example.com/", 33, "\"Z:\\opt\\Orvanta Suite\\web\" http://www.example.com/",
         TRUE},
        {kWebClsid, "http://a.b/x\r\nmore text", 33, "\"Z:\\opt\\Orvanta Suite\\web\" http://a.b/x", TRUE},
        {"/usr/bin/viewer", "mailto:ann@example.com", 33, "\"/usr/bin/viewer\" mailto:ann@example.com", TRUE},
        {"/usr/bin/viewer", "", 33, "\"/usr/bin/viewer\" ", TRUE},
        {"/usr/bin/viewer", "x", 32, "\"/usr/bin/viewer\" x", TRUE},
        {"/usr/bin/viewer", "x", 31, "\"/usr/bin/viewer\" x", FALSE},
        {"/usr/bin/viewer", "x", 2, "\"/usr/bin/viewer\" x", FALSE},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so the size check proves exactly one launch per call.
        g_launches.clear();
        g_nLaunchResult = c.nResult;
        EXPECT_EQ(c.bStarted, LaunchUrlHandler(c.pszHandler, c.pszUrl, 1)) << c.pszCmdLine;
        ASSERT_EQ(1u, g_launches.size());
        EXPECT_EQ(c.pszCmdLine, g_launches[0].first);
        // The show command passed to LaunchUrlHandler arrives unchanged.
        EXPECT_EQ(1u, g_launches[0].second);
    }
}

TEST_F(LaunchUrlHandlerTest, AClassWithoutLocalServerStartsNothing) {
    // Only the web class id gets a LocalServer32 in these tests, so there is no program to find
    // for this one.
    EXPECT_FALSE(LaunchUrlHandler(kGopherClsid, "gopher://h/", 1));
    EXPECT_FALSE(LaunchUrlHandler("", "gopher://h/", 1));
    EXPECT_TRUE(g_launches.empty());
}

// The real process start: a recorder program writes the arguments it received, one per line.
TEST_F(SchemeRegistrationTest, LaunchPassesTheUrlUnchangedWithoutAShell) {
    const std::filesystem::path recorder =
        std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "argv_recorder";
    // The recorder is a separate program, and without it the test is skipped instead of failing.
    if (!std::filesystem::exists(recorder))
        GTEST_SKIP() << "tests/peers/argv_recorder is not built";
    const std::filesystem::path log = m_env.TempDir() / "argv.log";
    // Set before the launch, because the started process inherits the environment as it is at that
    // moment.
    setenv("ORVANTA_ARGV_LOG", log.c_str(), 1);
    SetLocalServer(kWebClsid, recorder.c_str());

    // Holds characters that a shell would act on: a separator, a background sign, a variable, a
    // pipe, a command substitution, a redirection and a wildcard.
    const std::string strUrl = "http://h/a;b&c=$HOME|`id`>out*";
    ASSERT_TRUE(LaunchUrlHandler(kWebClsid, (strUrl + "\rignored").c_str(), 1));

    // The recorder renames its finished file into place, so existence means complete.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Tells a timeout apart from wrong content before the file is opened.
    ASSERT_TRUE(std::filesystem::exists(log));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // A single line means the URL arrived as one argument with every special character intact, and
    // without the text after the carriage return.
    EXPECT_EQ(strUrl + "\n", text.str());
    EXPECT_FALSE(std::filesystem::exists(m_env.Home() / "out"));
}

} // namespace
