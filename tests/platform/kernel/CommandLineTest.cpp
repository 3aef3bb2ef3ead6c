// The raw command line built from argv, and Windows command-line splitting.
#include "platform/kernel/CommandLine.h"

#include "platform/classlib/String.h"
#include "platform/kernel/Path.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Puts a program path in front, as a real argv has, and returns the built line, which leaves that
// path out: no arguments give an empty line. The pointers borrow from args, which outlives the
// call.
CString Build(const Args& args) {
    std::vector<const char*> argv{"/usr/bin/web"};
    for (const std::string& strArg : args)
        argv.push_back(strArg.c_str());
    return AfxBuildCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Building turns host paths into Windows form and quotes words with blanks; splitting takes the
// quotes away again. The last two tests run both directions together.
class CommandLineTest : public IsolatedTest {};

TEST_F(CommandLineTest, BuildsRawCommandLineFromArgv) {
    const std::string strFile = (m_env.Root() / "page").string(); // holds a second "/"
    struct Case {
        Args args;
        std::string strExpected;
    } cases[] = {
        {{}, ""},
        {{"http://host/x"}, "http://host/x"},
        {{"one", "two"}, "one two"},
        {{"/f", "/home/ann/a.web"}, "/f Z:\\home\\ann\\a.web"},
        {{"/regserver"}, "/regserver"},
        {{"-Embedding"}, "-Embedding"},
        {{"/home/ann/My Pages/a.web"}, "\"Z:\\home\\ann\\My Pages\\a.web\""},
        {{"two words"}, "\"two words\""},
        {{"tab\there"}, "\"tab\there\""},
        {{""}, "\"\""},
        {{"/f", strFile}, "/f " + AfxWindowsPath(strFile)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Build(c.args).str(), c.strExpected) << (c.args.empty() ? "" : c.args[0]);
}

TEST_F(CommandLineTest, SingleSlashWordIsPathOnlyWhenItExists) {
    // "/tmp" exists on every host; "/f" and "/dde" are switches unless a file of that name exists.
    EXPECT_EQ(Build({"/tmp"}).str(), "Z:\\tmp");
    // No such entry exists, so the word is taken for a switch and keeps its slash. A lone "/" also
    // stays as it is.
    EXPECT_EQ(Build({"/no-such-entry-xyz"}).str(), "/no-such-entry-xyz");
    EXPECT_EQ(Build({"/"}).str(), "/");
}

// Backslashes count as escapes only in front of a quote: each pair gives one, and an odd one left
// over makes the quote literal, so a\\\"b becomes a\"b. Elsewhere they stay, as in a\\b. The first
// word follows a simpler rule: in "prog\" the backslash is kept and the quote still closes.
TEST(CommandLineSplitTest, SplitsByWindowsRules) {
    struct Case {
        const char* pszLine;
        Args expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"prog a b", {"prog", "a", "b"}},
        {"prog   a\t\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" url", {"C:\\Program Files\\x.exe", "url"}},
        {"Z:\\bin\\x\\ \"a b\" c", {"Z:\\bin\\x\\", "a b", "c"}},
        {"p \"a b\"c d", {"p", "a bc", "d"}},
        {"p a\\\\b", {"p", "a\\\\b"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p \"\"", {"p", ""}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"p a;touch x", {"p", "a;touch", "x"}},
        {"\"prog\\\" a", {"prog\\", "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxSplitCommandLine(c.pszLine), c.expected) << c.pszLine;
    // A null line gives an empty list, the same as an empty line.
    EXPECT_TRUE(AfxSplitCommandLine(nullptr).empty());
}

TEST_F(CommandLineTest, QuotedArgumentWithBlanksSplitsBackToOneWord) {
    // The built line has no program name, so one is put in front; otherwise the first argument
    // would be split by the program name's rule.
    const CString strLine = "web " + Build({"/home/ann/My Pages/a.web", "x"});
    EXPECT_EQ(AfxSplitCommandLine(strLine), (Args{"web", "Z:\\home\\ann\\My Pages\\a.web", "x"}));
}

TEST_F(CommandLineTest, QuotingSurvivesQuotesAndBackslashes) {
    // Each value is awkward in its own way: an inner quote, a last backslash that must not escape
    // the closing quote, a backslash before a quote, an empty word, and one that needs nothing.
    for (const std::string& str : {std::string("a\"b"), std::string("c:\\x\\"), std::string("p\\\"q"),
                                   std::string(""), std::string("plain")}) {
        const std::vector<std::string> args =
            AfxSplitCommandLine(("prog " + AfxQuoteCommandArgument(str)).c_str());
        // Two words are expected for the empty string too, so quoting must leave a visible pair of
        // quotes for it.
        ASSERT_EQ(2u, args.size()) << str;
        EXPECT_EQ(str, args[1]);
    }
}

} // namespace
