// CAnsiParser and CParser: cleaned text, colour runs, bounds, and streams split at every offset.
#include "framework/Parser/AnsiParser.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Run = std::tuple<int, int, int>; // start column, foreground, background

// A cleaned line as the tests compare it. A run lasts until the start of the next one, so {0, 9,
// 0}, {3, 7, 0} puts colour 9 on columns 0 to 2 and the default from column 3.
struct Line {
    std::string strText;
    std::vector<Run> runs;
    bool operator==(const Line&) const = default;
};

// GoogleTest uses this to print both lines when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Line& line) {
    os << '"' << line.strText << "\" runs";
    for (const auto& [nStart, nFg, nBg] : line.runs)
        os << " (" << nStart << ": " << nFg << "/" << nBg << ")";
    return os;
}

// Takes the parser by reference so that the colours one line leaves are in force for the next.
Line ParseLine(CAnsiParser& parser, const std::string& strLine, int nSize = 256) {
    // One byte more than the parser is told about; the '#' there shows any write past the end.
    std::vector<char> output(static_cast<size_t>(nSize) + 1, '#');
    CTextLine runs;
    // The buffer and runs are locals of this call, so the output has to be set again before the
    // next Parse.
    parser.SetOutput(output.data(), nSize, &runs);
    EXPECT_TRUE(parser.Parse(strLine.c_str()));
    // Nothing beyond the buffer the parser was given is touched.
    EXPECT_EQ(output[static_cast<size_t>(nSize)], '#');
    Line line;
    line.strText = output.data();
    for (int i = 0; i < runs.GetRunCount(); ++i)
        line.runs.emplace_back(runs.GetRunStart(i), runs.GetRunForeground(i), runs.GetRunBackground(i));
    return line;
}

Line ParseFresh(const std::string& strLine, int nSize = 256) {
    CAnsiParser parser;
    return ParseLine(parser, strLine, nSize);
}

// What a text view does with arriving pieces: complete lines go to its one parser.
class CLineFeeder {
public:
    // The newline only ends a line and is not passed on, while a '\r' before it is left for the
    // parser to drop. Text after the last newline waits in m_strPending and is not parsed.
    void Feed(const std::string& strPiece) {
        for (char c : strPiece) {
            if (c == '\n') {
                m_lines.push_back(ParseLine(m_parser, m_strPending));
                m_strPending.clear();
            } else
                m_strPending += c;
        }
    }
    const std::vector<Line>& Lines() const { return m_lines; }

private:
    CAnsiParser m_parser;
    std::string m_strPending;
    std::vector<Line> m_lines;
};

// The result for a line that never changes colour: foreground 7 on background 0 from the first
// column.
const std::vector<Run> kDefault = {{0, 7, 0}};

} // namespace

TEST(AnsiParserTest, CleansLinesAndComputesRuns) {
    // 120 semicolons ahead of "1;31m". If the sequence were interpreted, Z would be bright red
    // instead of default.
    const std::string strLongSgr = "\x1b[" + std::string(60 * 2, ';') + "1;31mZ";
    const std::string strLongOsc = "\x1b]0;" + std::string(5000, 't') + "\x1b\\ok";
    // Bright adds 8 to the foreground, so "1;31" gives 9 and "1" alone 15. Tabs go to the next
    // multiple of 8, and a backspace moves left without erasing: in "abc\b\bX" the X lands on
    // column 1 and c stays. Erasing to the end of the line colours the columns after the text, as
    // "abc" with 2/0 from column 3 shows. Literals are split after some hex escapes because a
    // following hex digit would be read as part of the escape.
    struct Case {
        std::string strIn;
        Line expected;
    } cases[] = {
        {"\x1b[1;31mred\x1b[0mx", {"redx", {{0, 9, 0}, {3, 7, 0}}}},
        {"a\tb", {"a       b", kDefault}},
        {"a\t", {"a", kDefault}},
        {"abcdefgh\tX", {"abcdefgh        X", kDefault}},
        {"abc\b\bX", {"aXc", kDefault}},
        {"\b\bab", {"ab", kDefault}},
        {"ab\b\b", {"ab", kDefault}},
        {"\x1b[2J\x1b[H", {"", kDefault}},
        {"\x1b]0;title\amore text\x1b\\after", {"after", kDefault}},
        {"\x1b]x\x18y", {"y", kDefault}},
        {"\x1b]x\x1ay", {"?y", kDefault}},
        {"\x1b[3\x1a"
         "5",
         {"?5", kDefault}},
        {"a\xe9\x80\xff"
         "b\r\n\a",
         {"ab", kDefault}},
        {"a\x7f", {"a\x7f", kDefault}},
        {"\x1b\x7f(BZ", {"Z", kDefault}},
        {"abc\x1b[32m\x1b[K", {"abc", {{0, 7, 0}, {3, 2, 0}}}},
        {"ab\x1b[31m\x1b[1Kc", {"abc", {{0, 1, 0}, {3, 7, 0}}}},
        {"\x1b[44m\x1b[2Kx", {"x", {{0, 7, 4}}}},
        {"\x1b[41mA", {"A", {{0, 7, 1}, {1, 7, 0}}}},
        {"\x1b[1mB", {"B", {{0, 15, 0}, {1, 7, 0}}}},
        {"\x1b[31;1mB\x1b[?1mC", {"BC", {{0, 9, 0}, {1, 7, 0}}}},
        {"\x1b[000031mB", {"B", {{0, 1, 0}, {1, 7, 0}}}},
        {"\x1b[99999999999999999999;38;48mB", {"B", kDefault}},
        // An ESC inside a sequence continues its buffer: the first parameters count.
        {"\x1b[31\x1b[32mX", {"X", {{0, 1, 0}, {1, 7, 0}}}},
        {"\x1bPq#0;2;0\x1b\\Y", {"Y", kDefault}},
        {"\x1b(BZ", {"Z", kDefault}},
        {"\x1b[1 qZ", {"Z", kDefault}},
        {"ab\x1b[3", {"ab", kDefault}},
        {"ab\x1b", {"ab", kDefault}},
        // Too long to be kept: swallowed, never interpreted.
        {strLongSgr, {"Z", kDefault}},
        {strLongOsc, {"ok", kDefault}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFresh(c.strIn), c.expected) << "input: " << ::testing::PrintToString(c.strIn);
}

TEST(AnsiParserTest, HighBytesAreDroppedUnlessKept) {
    struct Case {
        BOOL bKeep;
        const char* pszLine;
        const char* pszWant;
    } cases[] = {
        {FALSE, "\xE9t\xE9 \xFF\xFE!", "t !"},
        {TRUE, "\xE9t\xE9 \xFF\xFE!", "\xE9t\xE9 \xFF\xFE!"},
        // Inside a sequence a high byte is still no text.
        {TRUE,
         "a\x1b[3\xE9"
         "1mb",
         "ab"},
        {TRUE, "caf\xC3\xA9\r\x07", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        CAnsiParser parser;
        // The flag is off in a new parser, so it is set before the line is parsed.
        parser.m_bKeepHighBytes = c.bKeep;
        EXPECT_EQ(ParseLine(parser, c.pszLine).strText, c.pszWant);
    }
}

TEST(AnsiParserTest, KeepsWithinTheOutputBuffer) {
    // Counts the terminating NUL, so a size of 8 holds 7 characters. Once the line is full, later
    // ones overwrite the last column: of "abcdefghij" the letters g to j all land on column 6 and
    // "abcdefj" remains. A tab stops at that column too.
    struct Case {
        std::string strIn;
        int nSize;
        std::string strText;
    } cases[] = {
        {"abcdefghij", 8, "abcdefj"},
        {"\t\tX", 8, "      X"},
        {"abc\tX", 4, "abX"},
        {"abc", 2, "c"},
        {"abc", 1, ""},
        {"\x1b[31m\x1b[2Kabc", 1, ""},
        {"\x1b[K\x1b[1K\x1b[2K", 3, ""},
    };
    for (const auto& c : cases) {
        Line line = ParseFresh(c.strIn, c.nSize);
        EXPECT_EQ(line.strText, c.strText) << ::testing::PrintToString(c.strIn) << " in " << c.nSize;
        // Even an empty line must have a run, and the first one starts at column 0.
        ASSERT_FALSE(line.runs.empty());
        EXPECT_EQ(std::get<0>(line.runs.front()), 0);
    }

    // Without a buffer nothing is written, and the runs still describe column 0.
    CAnsiParser parser;
    CTextLine runs;
    parser.SetOutput(nullptr, 0, &runs);
    EXPECT_TRUE(parser.Parse("\x1b[32mabc\tdef\x1b[K"));
    ASSERT_EQ(runs.GetRunCount(), 1);
    // Colour sequences take effect even though there is no buffer to print into.
    EXPECT_EQ(parser.GetForeground(), 2);
    parser.SetOutput(nullptr, 0, nullptr);
    EXPECT_TRUE(parser.Parse(nullptr));
}

TEST(AnsiParserTest, ColoursCarryOverButSequencesDoNot) {
    CAnsiParser parser;
    // The column after the text shows the defaults: the colours are those of the characters.
    EXPECT_EQ(ParseLine(parser, "\x1b[1;32;44mgreen"), (Line{"green", {{0, 10, 4}, {5, 7, 0}}}));
    // No sequence on this line: 10 (green 2 plus 8 for bright) on 4 comes from the line before.
    EXPECT_EQ(ParseLine(parser, "x"), (Line{"x", {{0, 10, 4}, {1, 7, 0}}}));
    parser.ResetAttributes();
    EXPECT_EQ(ParseLine(parser, "y"), (Line{"y", kDefault}));

    // An unfinished sequence is not continued: its rest is text on the next line.
    EXPECT_EQ(ParseLine(parser, "a\x1b[3"), (Line{"a", kDefault}));
    EXPECT_EQ(ParseLine(parser, "1mZ"), (Line{"1mZ", kDefault}));
    // An overlong sequence that never ends swallows its own line but must not affect the next.
    std::string strOverlong = "\x1b]" + std::string(300, 'x');
    EXPECT_EQ(ParseLine(parser, strOverlong), (Line{"", kDefault}));
    EXPECT_EQ(ParseLine(parser, "\x1b[31mR"), (Line{"R", {{0, 1, 0}, {1, 7, 0}}}));
}

TEST(AnsiParserTest, SplitAtEveryOffsetMatchesTheWhole) {
    const std::string strStream = "plain\r\n\x1b[1;31mred\x1b[0m and \x1b[32mgreen\n"
                                  "still green\x1b[0m\ttab\b\bX\n"
                                  "\x1b]2;a title\abody\x1b\\shown\x1b[44m\x1b[K\n"
                                  "cut \x1b[3";
    // A line holds what the text before it left: its own result is the same whether the parser
    // saw the earlier text or only the colours it left.
    for (size_t k = 0; k <= strStream.size(); ++k) {
        SCOPED_TRACE(k);
        std::string strFirst = strStream.substr(0, k), strSecond = strStream.substr(k);
        CAnsiParser carried;
        ParseLine(carried, strFirst);
        // Rebuilds the colours as sequences: bright red on black becomes a reset, "1m" and
        // "31;40m". The reset comes first, as it would otherwise undo the others.
        std::string strColours = "\x1b[0m";
        if (carried.GetBright())
            strColours += "\x1b[1m";
        strColours += "\x1b[3" + std::to_string(carried.GetForeground()) + ";4" +
                      std::to_string(carried.GetBackground()) + "m";
        Line second = ParseLine(carried, strSecond);

        CAnsiParser fresh;
        ParseLine(fresh, strColours);
        // Equal results show that nothing but the colours passes from one line to the next.
        EXPECT_EQ(ParseLine(fresh, strSecond), second);
    }

    CLineFeeder whole;
    whole.Feed(strStream);
    // Four lines only, since "cut" has no newline and stays pending. In the third, the text ends
    // at column 11, the tab goes to 16, "tab" fills 16 to 18, and two backspaces put X on 17. In
    // the fourth, the BEL does not end the title sequence, so "body" is swallowed as well.
    const std::vector<Line> expected = {
        {"plain", kDefault},
        {"red and green", {{0, 9, 0}, {3, 7, 0}, {8, 2, 0}, {13, 7, 0}}},
        {"still green     tXb", {{0, 2, 0}, {11, 7, 0}}},
        {"shown", {{0, 7, 0}, {5, 7, 4}}},
    };
    EXPECT_EQ(whole.Lines(), expected);
    for (size_t k = 0; k <= strStream.size(); ++k) {
        CLineFeeder split;
        split.Feed(strStream.substr(0, k));
        split.Feed(strStream.substr(k));
        // Also fails if a piece ending inside a line or sequence is parsed before its rest
        // arrives.
        EXPECT_EQ(split.Lines(), whole.Lines()) << "split at " << k;
    }
}

namespace {

// Records what the base class hands to the hooks.
class CRecordingParser : public CParser {
public:
    // The closing NUL is recorded as '0' so that it shows in the comparison.
    std::string m_strChars;
    std::vector<std::string> m_params;
    int m_nBegin = 0, m_nEnd = 0;
    bool m_bStopAtNul = true;
    bool m_bFailAtBang = false;

protected:
    void OnBegin() override { ++m_nBegin; }
    void OnEnd() override { ++m_nEnd; }
    // Reacts to the characters under test: a comma emits what was collected, '!' can fail the
    // parse, and others are collected with an added '+'.
    void OnChar(char c) override {
        m_strChars += c ? c : '0';
        if (c == '\0') {
            if (m_bStopAtNul)
                Stop();
        } else if (c == ',')
            EmitParameter();
        else if (c == '!' && m_bFailAtBang)
            Fail();
        else {
            Collect();
            Collect('+'); // more than was read: must be cut off, never written past the copy
        }
    }
    void OnParameter(const char* psz) override { m_params.emplace_back(psz); }
};

} // namespace

TEST(ParserTest, DrivesTheHooks) {
    CRecordingParser parser;
    EXPECT_TRUE(parser.Parse("ab,c"));
    EXPECT_EQ(parser.m_strChars, "ab,c0");
    // "c+" has no comma after it, so what is left at the end of the text is emitted too.
    EXPECT_EQ(parser.m_params, (std::vector<std::string>{"a+b+", "c+"}));
    EXPECT_EQ(parser.m_nBegin, 1);
    EXPECT_EQ(parser.m_nEnd, 1);
    // The list grows across Parse calls, so the earlier parameters have to go first.
    parser.m_params.clear();
    EXPECT_TRUE(parser.Parse("abcd"));
    // Eight characters are collected from "abcd", but the copy holds only as many as the input
    // has, four.
    EXPECT_EQ(parser.m_params, (std::vector<std::string>{"a+b+"}));

    // A parser that forgets to stop at the NUL still ends there.
    CRecordingParser careless;
    careless.m_bStopAtNul = false;
    EXPECT_TRUE(careless.Parse("xy"));
    EXPECT_EQ(careless.m_strChars, "xy0");

    CRecordingParser failing;
    failing.m_bFailAtBang = true;
    EXPECT_FALSE(failing.Parse("a!b"));
    // The failure stops the parse at once, so 'b' never reaches OnChar; the next Parse starts
    // afresh.
    EXPECT_EQ(failing.m_strChars, "a!");
    EXPECT_TRUE(failing.Parse("ok"));

    EXPECT_TRUE(CParser::InRange('5', '0', '9'));
    EXPECT_FALSE(CParser::InRange('a', '0', '9'));
    EXPECT_FALSE(CParser::InRange(0xE9, 0x00, 0x7F));
    // 0xE9 is compared as a signed character, 233 - 256 = -23, which lies within -128 to -1.
    EXPECT_TRUE(CParser::InRange(0xE9, -128, -1));
}
