// The reply parser: a table of replies of each kind, each fed whole, split at every boundary and byte by
// byte, giving the same events; malformed listings give what arrived.
#include "Tolvex/GopherReplyParser.h"
#include "Tolvex/GopherUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every event as one line of text.
class CRecordingSink : public CGopherReplySink {
public:
    // The parameter is a reference to an array of exactly GOPHER_FIELDS strings, so the loop
    // writes all five, empty ones included. That is why "0T\t/t" is expected as "item|0T|/t|||":
    // the three fields that did not arrive still have their bars, and a missing field cannot be
    // mistaken for a shifted one.
    void OnDirectoryItem(const CString (&fields)[GOPHER_FIELDS]) override {
        std::string s = "item";
        for (const CString& f : fields)
            s += "|" + f.str();
        events.push_back(s);
    }
    void OnTextLine(const CString& strLine) override { events.push_back("line|" + strLine.str()); }
    void OnView(const CString& strView) override { events.push_back("view|" + strView.str()); }
    // The end is kept in the same list as the lines, so a test also fixes its place: it comes
    // before the text of the line whose code ended the answer.
    void OnPhoneEnd() override { events.push_back("end"); }

    // Events stand in the order of the calls. The tests compare whole vectors, so a lost, doubled
    // or reordered event fails as well as a wrong text.
    std::vector<std::string> events;
};

// One row of the table: the first three settings go to Reset as they are, the reply is cut up by
// Parse, and the events must come out the same for each way of cutting.
struct ReplyCase {
    const char* pszName;
    int nKind;
    BOOL bAttributes;
    BOOL bSkipFirstLine;
    // A std::string and not a char pointer, because one reply holds a NUL byte and its length must
    // survive.
    std::string strReply;
    std::vector<std::string> events; // after the reply has ended
};

// Feeds the reply in pieces to a fresh parser and sink, so no state carries over from one way of
// cutting to the next. The cuts are offsets in rising order within the reply: for a reply of 10
// bytes, {3} feeds bytes 0 to 2 and then 3 to 9.
std::vector<std::string> Parse(const ReplyCase& c, const std::vector<size_t>& cuts) {
    CGopherReplyParser parser;
    CRecordingSink sink;
    parser.Reset(c.nKind, c.bAttributes, c.bSkipFirstLine);
    size_t nAt = 0;
    for (size_t nCut : cuts) {
        parser.Feed(c.strReply.data() + nAt, static_cast<int>(nCut - nAt), sink);
        nAt = nCut;
    }
    // The rest after the last cut; with no cuts this is the whole reply in one call.
    parser.Feed(c.strReply.data() + nAt, static_cast<int>(c.strReply.size() - nAt), sink);
    // A line without its line end can be reported only once the parser knows that no more bytes
    // come. The item "1Half" and the text line "last" in the table depend on this call.
    parser.Finish(sink);
    return sink.events;
}

// Longer than the 1024 characters that a field keeps. The item type in front counts too, so the
// expected field is "0" and 1023 of these.
const std::string kLongField(1500, 'x');

// A literal with the NUL bytes it holds.
template <size_t N> std::string Bytes(const char (&text)[N]) {
    // N counts the NUL that ends the literal, so N - 1 leaves it out. Building the string from the
    // pointer alone would stop at the first NUL inside the text.
    return std::string(text, N - 1);
}

// Rules that the rows fix together: a listing line with an empty first field gives no item, nor
// does the lone dot. The skip setting drops the "+-1" line of a directory but not of a text. In a
// phone-book answer the code and entry number are cut off, and an empty line goes before an entry
// whenever its number changes, so entries 1 and 2 give two empty lines.
std::vector<ReplyCase> Cases() {
    return {
        {"directory with CR LF and the final dot",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "1Docs\t/docs\th.example\t70\r\n0About us\t/about.txt\th.example\t70\t+\r\n.\r\n",
         {"item|1Docs|/docs|h.example|70|", "item|0About us|/about.txt|h.example|70|+"}},
        {"directory with LF only",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "1A\t/a\th\t70\n9B.zip\t/b\th\t7070\n",
         {"item|1A|/a|h|70|", "item|9B.zip|/b|h|7070|"}},
        {"a sixth field joins the fifth",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "1A\t/a\th\t70\t+\textra\tmore\r\n",
         {"item|1A|/a|h|70|+extramore"}},
        {"missing fields and empty lines",
         GOPHER_KIND_SEARCH,
         FALSE,
         FALSE,
         "\r\n\r\niInfo only\r\n\t/sel\th\r\n0T\t/t\r\n",
         {"item|iInfo only||||", "item|0T|/t|||"}},
        {"a field of 1500 characters keeps 1024",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "0" + kLongField + "\t/s\th\t70\r\n",
         {"item|0" + kLongField.substr(0, 1023) + "|/s|h|70|"}},
        {"NUL and bytes that are not UTF-8 pass as they are",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         Bytes("0a\0b\xff\xfe\t/s\th\t70\r\n"),
         {Bytes("item|0a\0b\xff\xfe|/s|h|70|")}},
        {"a close in the middle of a line shows what came",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "1A\t/a\th\t70\r\n1Half\t/ha",
         {"item|1A|/a|h|70|", "item|1Half|/ha|||"}},
        {"bytes after the dot line stay in the dot's field",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         FALSE,
         "1A\t/a\th\t70\r\n.\r\n",
         {"item|1A|/a|h|70|"}},
        {"a Gopher+ view's data header is passed over",
         GOPHER_KIND_DIRECTORY,
         FALSE,
         TRUE,
         "+-1\r\n1A\t/a\th\t70\t+\r\n",
         {"item|1A|/a|h|70|+"}},
        {"text: CR dropped, the dot shown, the last line without LF",
         GOPHER_KIND_TEXT,
         FALSE,
         FALSE,
         "line one\r\n\r\n..stuffed\n.\r\nlast",
         {"line|line one", "line|", "line|..stuffed", "line|.", "line|last"}},
        {"text of a Gopher+ view shows its header line",
         GOPHER_KIND_TEXT,
         FALSE,
         TRUE,
         "+-1\r\nbody\r\n",
         {"line|+-1", "line|body"}},
        {"phone book: two entries, then the end",
         GOPHER_KIND_PHONE,
         FALSE,
         FALSE,
         "102:There were 2 matches to your request.\r\n"
         "-200:1:         name: Ann Smith\r\n-200:1:        phone: 1234\r\n"
         "-200:2:         name: Bob Smith\r\n200:Ok.\r\n",
         {"line|There were 2 matches to your request.", "line|", "line|         name: Ann Smith",
          "line|        phone: 1234", "line|", "line|         name: Bob Smith", "end", "line|Ok."}},
        {"phone book: a line without a code keeps the one before it",
         GOPHER_KIND_PHONE,
         FALSE,
         FALSE,
         "-200:1:  text: first\r\n  continued\r\n501:No matches to your query.\r\n",
         {"line|", "line|  text: first", "line|  continued", "end", "line|No matches to your query."}},
        {"phone book: every final code ends the answer, once",
         GOPHER_KIND_PHONE,
         FALSE,
         FALSE,
         "502:Too many entries to print.\r\n598:later\r\n",
         {"end", "line|Too many entries to print.", "line|later"}},
        {"phone book: an entry number of 200 or more is no end",
         GOPHER_KIND_PHONE,
         FALSE,
         FALSE,
         "-200:250:  name: X\r\n  more\r\n",
         {"line|", "line|  name: X", "line|  more"}},
        {"attributes: the views of the item",
         GOPHER_KIND_TEXT,
         TRUE,
         FALSE,
         "+-2\r\n+INFO: 0About\t/a\th\t70\t+\r\n+ADMIN:\r\n Admin: A\r\n+VIEWS:\r\n text/plain: <1k>\r\n"
         " text/html: <2k>\r\n+ABSTRACT:\r\n about\r\n",
         {"view| text/plain: <1k>", "view| text/html: <2k>"}},
        {"attributes without views",
         GOPHER_KIND_DIRECTORY,
         TRUE,
         FALSE,
         "+-2\r\n+INFO: 1D\t/d\th\t70\t+\r\n",
         {}},
        {"other kinds read nothing", GOPHER_KIND_FILE, FALSE, FALSE, "1A\t/a\th\t70\r\n", {}},
    };
}

} // namespace

TEST(GopherReplyParserTest, EverySplitGivesTheSameEvents) {
    for (const ReplyCase& c : Cases()) {
        SCOPED_TRACE(c.pszName);
        // The uncut reply comes first, so a wrong expectation in the table shows up apart from an
        // error in joining pieces.
        EXPECT_EQ(Parse(c, {}), c.events);
        // Cuts from 1 to size - 1 leave both pieces non-empty and pass through the middle of
        // codes, fields and CR LF pairs. The assertion inside ends the test at the first bad cut
        // instead of reporting hundreds alike.
        for (size_t nCut = 1; nCut < c.strReply.size(); ++nCut)
            ASSERT_EQ(Parse(c, {nCut}), c.events) << "split at " << nCut;
        // With a cut at every inner offset each call to Feed gets one byte, so whatever the parser
        // needs to remember must live in the parser between calls.
        std::vector<size_t> every;
        for (size_t n = 1; n < c.strReply.size(); ++n)
            every.push_back(n);
        EXPECT_EQ(Parse(c, every), c.events) << "byte by byte";
    }
}

// The code is passed with its colon. A minus sign in front means that more lines follow, so
// "-501:" is not final though "501:" is; codes below 200, an empty code and one that is no number
// are not final either.
TEST(GopherReplyParserTest, PhoneCodesThatEndTheAnswer) {
    const struct {
        const char* pszCode;
        BOOL bFinal;
    } cases[] = {{"200:", TRUE},  {"501:", TRUE}, {"502:", TRUE}, {"598:", TRUE},  {"-200:", FALSE},
                 {"102:", FALSE}, {"1:", FALSE},  {"", FALSE},    {"abc:", FALSE}, {"-501:", FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(IsFinalPhoneCode(c.pszCode), c.bFinal) << c.pszCode;
}

// A field a thousand times over the limit must be cut and not split into several items, and the
// line after it must be read as usual.
TEST(GopherReplyParserTest, AMegabyteLineMakesOneCappedItem) {
    std::string strReply = "0" + std::string(1 << 20, 'y') + "\t/s\th\t70\r\n1Next\t/n\th\t70\r\n";
    CGopherReplyParser parser;
    CRecordingSink sink;
    parser.Reset(GOPHER_KIND_DIRECTORY, FALSE, FALSE);
    // The reply has 1048602 bytes, which makes 2048 full pieces and a last one of 26. The full
    // pieces hold no tab or line end at all, so the cap has to hold across calls.
    for (size_t nAt = 0; nAt < strReply.size(); nAt += 512)
        parser.Feed(strReply.data() + nAt, static_cast<int>(std::min<size_t>(512, strReply.size() - nAt)),
                    sink);
    parser.Finish(sink);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0], "item|0" + std::string(1023, 'y') + "|/s|h|70|");
    // The second item proves that dropping the surplus stopped at the tab and did not swallow what
    // followed.
    EXPECT_EQ(sink.events[1], "item|1Next|/n|h|70|");
}
