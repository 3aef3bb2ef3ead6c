// The X bitmap parser on valid and damaged texts, whole and split at every byte.
#include "WEB/XbmParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws the parser's calls as text, one string per row, so a test can compare a whole picture at
// once.
class CPixelSink : public CXbmParser::CSink {
public:
    BOOL OnXbmSize(int nWidth, int nHeight) override {
        ++m_nSizeCalls;
        m_nWidth = nWidth;
        // Every pixel starts as '.', and only reported ones turn to '#', so rows the text never
        // reaches stay blank: two rows fed the single number 2 end as ".#" and "..".
        m_rows.assign(static_cast<size_t>(nHeight), std::string(static_cast<size_t>(nWidth), '.'));
        return TRUE;
    }
    void OnXbmPixel(int x, int y) override {
        // A failed ASSERT leaves the method here, so a pixel outside the announced size fails the
        // test without writing past m_rows.
        ASSERT_GE(x, 0);
        ASSERT_LT(x, m_nWidth);
        ASSERT_GE(y, 0);
        ASSERT_LT(y, static_cast<int>(m_rows.size()));
        m_rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
    int m_nSizeCalls = 0;
    int m_nWidth = 0;
    std::vector<std::string> m_rows;
};

struct CParsed {
    BOOL bHaveSize, bFailed, bDone;
    std::vector<std::string> rows;
    int nSizeCalls;
};

// Each call passes the text from its first byte again, with the length that has arrived so far,
// not just the new piece. Split at 7, a text of 19 bytes goes in as 7 bytes and then as all 19. A
// split of 0 or of the full length makes a single call.
CParsed ParseInPieces(const std::string& text, size_t nSplit) {
    CPixelSink sink;
    CXbmParser parser(&sink);
    if (nSplit > 0 && nSplit < text.size())
        parser.Parse(text.data(), static_cast<int>(nSplit));
    parser.Parse(text.data(), static_cast<int>(text.size()));
    return {parser.HasSize(), parser.IsFailed(), parser.IsDone(), sink.m_rows, sink.m_nSizeCalls};
}

struct Case {
    const char* pszName;
    std::string text;
    BOOL bHaveSize, bFailed, bDone;
    std::vector<std::string> rows;
};

// Nine pixels need two bytes a row, the lowest bit being the leftmost pixel. 0xff, 0x01 sets all
// nine; 0x00, 0x01 sets only the ninth.
const std::string k9x2 = "#define a_width 9\n#define a_height 2\nstatic unsigned char a_bits[] = {\n"
                         "   0xff, 0x01, 0x00, 0x01};\n";

// The flags are independent: damage after the sizes keeps the size and the rows drawn so far but
// reports failure, while a text that merely stops is neither failed nor done. For the bit order,
// 0xAb is 10101011 in binary and shows as "##.#.#.#".
const Case kCases[] = {
    {"nine by two", k9x2, TRUE, FALSE, TRUE, {"#########", "........#"}},
    {"names matched by their endings",
     "#define x_width 3\n#define y_height 1\nstatic char b[] = {5};",
     TRUE,
     FALSE,
     TRUE,
     {"#.#"}},
    {"upper-case hex and decimal",
     "#define i_width 8\n#define i_height 3\nstatic char i_bits[] = {0XF0, 0xAb, 129};",
     TRUE,
     FALSE,
     TRUE,
     {"....####", "##.#.#.#", "#......#"}},
    {"extra defines pass",
     "#define i_width 2\n#define i_height 1\n#define i_x_hot 1\nstatic char i[] = {3};",
     TRUE,
     FALSE,
     TRUE,
     {"##"}},
    {"more numbers than rows",
     "#define i_width 2\n#define i_height 1\nstatic char i[] = {1, 3, 3};",
     TRUE,
     FALSE,
     TRUE,
     {"#."}},
    {"fewer numbers than rows",
     "#define i_width 2\n#define i_height 2\nstatic char i[] = {2};",
     TRUE,
     FALSE,
     TRUE,
     {".#", ".."}},
    {"a comment", "/* made by hand */\n#define i_width 2\n", FALSE, TRUE, FALSE, {}},
    {"static before the sizes", "#define i_width 2\nstatic char i[] = {1};", FALSE, TRUE, FALSE, {}},
    {"a missing size",
     "#define i_width 2\n#define i_depth 2\nstatic char i[] = {1};",
     FALSE,
     TRUE,
     FALSE,
     {}},
    {"damage after the size",
     "#define i_width 4\n#define i_height 2\nstatic char i[] = {15, junk 1};",
     TRUE,
     TRUE,
     FALSE,
     {"####", "...."}},
    {"a missing bracket",
     "#define i_width 4\n#define i_height 1\nstatic char i = {15};",
     TRUE,
     TRUE,
     FALSE,
     {"...."}},
    {"width 0", "#define i_width 0\n#define i_height 4\nstatic char i[] = {1};", FALSE, TRUE, FALSE, {}},
    {"a size beyond memory", "#define i_width 99999999999\n#define i_height 99999\n", FALSE, TRUE, FALSE, {}},
    {"control characters",
     std::string("#define a_width 2\n#define a_height 1\n\x06", 38),
     TRUE,
     TRUE,
     FALSE,
     {".."}},
    {"a NUL", std::string("\0#define a_width 2\n", 19), FALSE, TRUE, FALSE, {}},
    {"text that stops mid-way",
     "#define i_width 3\n#define i_height 2\nstatic char i[] = {7, 0x0",
     TRUE,
     FALSE,
     FALSE,
     {"###", "..."}},
};

TEST(XbmParserTest, ReadsEachTextWholeAndSplitAnywhere) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The bound is inclusive, so the first and last rounds parse the text whole and those
        // between cut it at each inner byte. All must agree with the same expected result.
        for (size_t nSplit = 0; nSplit <= c.text.size(); ++nSplit) {
            SCOPED_TRACE(nSplit);
            const CParsed p = ParseInPieces(c.text, nSplit);
            EXPECT_EQ(p.bHaveSize, c.bHaveSize);
            EXPECT_EQ(p.bFailed, c.bFailed);
            EXPECT_EQ(p.bDone, c.bDone);
            EXPECT_EQ(p.rows, c.rows);
            // The size may be announced once or not at all, but a second arrival must not announce
            // it again, since that would wipe the rows already drawn.
            EXPECT_LE(p.nSizeCalls, 1);
        }
    }
}

TEST(XbmParserTest, EveryByteAnArrivalOfItsOwn) {
    CPixelSink sink;
    CXbmParser parser(&sink);
    // Call n passes the first n bytes, so every token is seen cut short before it is complete, and
    // the picture must still come out whole.
    for (size_t n = 1; n <= k9x2.size(); ++n)
        parser.Parse(k9x2.data(), static_cast<int>(n));
    EXPECT_TRUE(parser.IsDone());
    EXPECT_EQ(sink.m_rows, (std::vector<std::string>{"#########", "........#"}));
}

TEST(XbmParserTest, TokensAndNumbers) {
    struct TokenCase {
        const char* pszText;
        int nKind;
    };
    // A word or number counts only once the character after it has arrived: "abc" alone asks for
    // more, while "a_bits[" is a name. Malformed hex such as "0x1G" falls back to a name, and
    // other single characters come back as their own code.
    const TokenCase tokens[] = {
        {"#define ", CXbmParser::TOKEN_STATEMENT},
        {"static ", CXbmParser::TOKEN_STATEMENT},
        {"unsigned ", CXbmParser::TOKEN_TYPE},
        {"char ", CXbmParser::TOKEN_TYPE},
        {"a_bits[", CXbmParser::TOKEN_NAME},
        {"0x1G ", CXbmParser::TOKEN_NAME},
        {"0x ", CXbmParser::TOKEN_NAME},
        {"0x1f,", CXbmParser::TOKEN_NUMBER},
        {"  42}", CXbmParser::TOKEN_NUMBER},
        {", ", CXbmParser::TOKEN_SEPARATOR},
        {"} ", CXbmParser::TOKEN_SEPARATOR},
        {"= ", '='},
        {"#include ", '#'},
        {"/* ", CXbmParser::TOKEN_NAME},
        {"  ", CXbmParser::TOKEN_MORE},
        {"abc", CXbmParser::TOKEN_MORE},
    };
    for (const TokenCase& t : tokens) {
        SCOPED_TRACE(t.pszText);
        // A new parser for each text, so no read position carries over from the one before.
        CXbmParser parser(nullptr);
        EXPECT_EQ(parser.NextToken(t.pszText, static_cast<int>(std::string(t.pszText).size())), t.nKind);
    }
    EXPECT_EQ(CXbmParser::ParseNumber(CString("0xFf")), 255);
    // A leading zero does not mean octal: "017" is 17, not 15. A number too large for an int stops
    // at the greatest int instead of wrapping round.
    EXPECT_EQ(CXbmParser::ParseNumber(CString("017")), 17);
    EXPECT_EQ(CXbmParser::ParseNumber(CString("99999999999999")), 0x7FFFFFFF);
}

} // namespace
