// CHttpReplyParser: a table of replies, each fed in one piece, byte by byte and split at every position,
// reading the same status, lines and body start every time.
#include "WEB/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the parser has made of the bytes so far.
std::string Describe(const CHttpReplyParser& parser) {
    // The state becomes one string, so a single comparison covers status, fields and offset
    // together. The texts are streamed as C strings, which end at the first NUL: the row with
    // "x\0y" therefore expects just "x".
    std::ostringstream out;
    // The states are asked in this order and the first that holds gives the word; "in header" is
    // what remains when none does.
    out << (parser.IsHeaderComplete() ? "complete"
            : parser.IsOverflow()     ? "overflow"
            : parser.IsHeaderless()   ? "headerless"
                                      : "in header")
        << " offset=" << parser.GetBodyOffset() << " status=" << parser.GetStatusCode() << " '"
        << parser.GetVersion().GetString() << "' '" << parser.GetReason().GetString() << "'";
    // Fields keep the parser's order, and the table relies on it. With no fields the string ends
    // right after the quoted reason.
    for (const CHttpReplyParser::CField& field : parser.GetFields())
        out << " [" << field.strName.GetString() << "|" << field.strValue.GetString() << "]";
    return out.str();
}

// Feeds the reply in pieces of the given lengths; the outcome before and after the end of the reply.
std::pair<std::string, std::string> Parse(const std::string& strReply, const std::vector<size_t>& pieces) {
    // A fresh parser for each way of cutting, so nothing carries over from the way before.
    CHttpReplyParser parser;
    size_t nAt = 0;
    // The lengths must add up to the size of the reply; nothing here checks it, and a larger sum
    // would read past its end.
    for (size_t n : pieces) {
        parser.Feed(strReply.data() + nAt, static_cast<int>(n));
        nAt += n;
    }
    std::pair<std::string, std::string> outcome;
    outcome.first = Describe(parser);
    // Described on both sides of Finish, because a header that never ended changes there from "in
    // header" to "headerless", while a complete one must stay as it was.
    parser.Finish();
    outcome.second = Describe(parser);
    return outcome;
}

// Builds named ways to cut n bytes, the name serving as the failure message. For n = 4, splits 1,
// 2, 3 and bByteByByte set, the pieces are {4}, {1,1,1,1}, {1,3}, {2,2} and {3,1}.
std::vector<std::pair<std::string, std::vector<size_t>>> PiecesOf(size_t n, const std::vector<size_t>& splits,
                                                                  bool bByteByByte) {
    std::vector<std::pair<std::string, std::vector<size_t>>> ways = {{"in one piece", {n}}};
    // For an empty reply this list is empty, so Feed is not called at all, whereas "in one piece"
    // calls it once with length 0. Both must give the same outcome.
    if (bByteByByte)
        ways.push_back({"byte by byte", std::vector<size_t>(n, 1)});
    // A split at 0 or at n or beyond is dropped: it would give an empty piece, or make n - nSplit
    // wrap around. Callers may therefore pass positions that don't fit every reply.
    for (size_t nSplit : splits)
        if (nSplit > 0 && nSplit < n)
            ways.push_back({"split at " + std::to_string(nSplit), {nSplit, n - nSplit}});
    return ways;
}

// One reply with the two descriptions expected from Parse. The reply is a std::string because it
// may hold a NUL; such a row must give its length, here 17 + 8 + 2 = 27, or the literal would be
// cut at the NUL.
struct CParseCase {
    const char* pszName;
    std::string strReply;
    const char* pszFed;      // before the reply ends
    const char* pszFinished; // after it ended
};

// The offset counts every header byte including the closing empty line: in the first row 17 + 26 +
// 19 + 2 = 64. A header ends where one line end directly follows another, so a single empty line
// at the very start doesn't end it. Both expected strings are equal unless the header never ended,
// and an unfinished last line such as "abc" gives no field even after Finish.
const CParseCase CASES[] = {
    {"CR LF lines", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nbody",
     "complete offset=64 status=200 'HTTP/1.0' 'OK' [Content-Type|text/plain] [Content-Length|4]",
     "complete offset=64 status=200 'HTTP/1.0' 'OK' [Content-Type|text/plain] [Content-Length|4]"},
    {"bare LF lines", "HTTP/1.1 404 Not Found\nServer: x\n\nbody",
     "complete offset=34 status=404 'HTTP/1.1' 'Not Found' [Server|x]",
     "complete offset=34 status=404 'HTTP/1.1' 'Not Found' [Server|x]"},
    {"mixed line ends", "HTTP/1.0 200 OK\r\nA: 1\n\r\nb",
     "complete offset=24 status=200 'HTTP/1.0' 'OK' [A|1]",
     "complete offset=24 status=200 'HTTP/1.0' 'OK' [A|1]"},
    {"blanks trimmed, case kept", "http/1.0   404   Not Found  \r\n  content-TYPE :   text/plain  \r\n\r\n",
     "complete offset=65 status=404 'http/1.0' 'Not Found' [content-TYPE|text/plain]",
     "complete offset=65 status=404 'http/1.0' 'Not Found' [content-TYPE|text/plain]"},
    {"colons after the first are in the value", "HTTP/1.0 200 OK: fine\r\nDate: 12:30:00\r\n\r\n",
     "complete offset=41 status=200 'HTTP/1.0' 'OK: fine' [Date|12:30:00]",
     "complete offset=41 status=200 'HTTP/1.0' 'OK: fine' [Date|12:30:00]"},
    {"a line without a colon is a name", "HTTP/1.0 200 OK\r\nContent-Type\r\n:\r\n: v\r\n\r\n",
     "complete offset=41 status=200 'HTTP/1.0' 'OK' [Content-Type|] [|v]",
     "complete offset=41 status=200 'HTTP/1.0' 'OK' [Content-Type|] [|v]"},
    {"no status line", "Content-Type: text/plain\r\n\r\nhello",
     "complete offset=28 status=0 '' '' [Content-Type|text/plain]",
     "complete offset=28 status=0 '' '' [Content-Type|text/plain]"},
    {"status line after another line", "A: 1\r\nHTTP/1.0 301 Moved\r\n\r\n",
     "complete offset=28 status=301 'HTTP/1.0' 'Moved' [A|1]",
     "complete offset=28 status=301 'HTTP/1.0' 'Moved' [A|1]"},
    {"the first readable status counts",
     "HTTP/1.0 abc\r\nHTTP/1.0 000 Zero\r\nHTTP/1.1 204\r\nHTTP/1.0 500 Error\r\n\r\n",
     "complete offset=69 status=204 'HTTP/1.1' '' [HTTP/1.0 abc|] [HTTP/1.0 000 Zero|] [HTTP/1.0 500 Error|]",
     "complete offset=69 status=204 'HTTP/1.1' '' [HTTP/1.0 abc|] [HTTP/1.0 000 Zero|] [HTTP/1.0 500 "
     "Error|]"},
    {"a tab is no blank, two digits no code, a colon ends the name",
     "HTTP/1.0\t200 OK\r\nHTTP/1.0 20\r\nHTTP/1.0 2:00\r\n\r\n",
     "complete offset=47 status=0 '' '' [HTTP/1.0\t200 OK|] [HTTP/1.0 20|] [HTTP/1.0 2|00]",
     "complete offset=47 status=0 '' '' [HTTP/1.0\t200 OK|] [HTTP/1.0 20|] [HTTP/1.0 2|00]"},
    {"empty line pair first", "\r\n\r\nbody", "complete offset=4 status=0 '' ''",
     "complete offset=4 status=0 '' ''"},
    {"one empty line first", "\nHTTP/1.0 200 OK\n\nx", "complete offset=18 status=200 'HTTP/1.0' 'OK'",
     "complete offset=18 status=200 'HTTP/1.0' 'OK'"},
    {"a CR alone stays in its line", "HTTP/1.0 200\rOK\r\nA: 2\r3\r\n\r\n",
     "complete offset=27 status=200 'HTTP/1.0' 'OK' [A|2\r3]",
     "complete offset=27 status=200 'HTTP/1.0' 'OK' [A|2\r3]"},
    {"CR CR LF ends a line and is no empty line", "HTTP/1.0 200 OK\r\r\nA: b\r\r\n\r\r\nx",
     "in header offset=0 status=200 'HTTP/1.0' 'OK' [A|b]",
     "headerless offset=0 status=200 'HTTP/1.0' 'OK' [A|b]"},
    {"a line that starts with a blank is a line of its own",
     "HTTP/1.0 200 OK\r\nX-Long: a\r\n\tb: c\r\n d\r\n\r\n",
     "complete offset=41 status=200 'HTTP/1.0' 'OK' [X-Long|a] [b|c] [d|]",
     "complete offset=41 status=200 'HTTP/1.0' 'OK' [X-Long|a] [b|c] [d|]"},
    {"the body is not read", "HTTP/1.0 200 OK\r\n\r\nA: 1\r\n\r\n",
     "complete offset=19 status=200 'HTTP/1.0' 'OK'", "complete offset=19 status=200 'HTTP/1.0' 'OK'"},
    {"a NUL is a byte like others", std::string("HTTP/1.0 200 OK\r\nA: x\0y\r\n\r\n", 27),
     "complete offset=27 status=200 'HTTP/1.0' 'OK' [A|x]",
     "complete offset=27 status=200 'HTTP/1.0' 'OK' [A|x]"},
    {"the reply ends inside a line", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\nabc",
     "in header offset=0 status=200 'HTTP/1.0' 'OK' [Content-Length|9]",
     "headerless offset=0 status=200 'HTTP/1.0' 'OK' [Content-Length|9]"},
    {"the reply ends after a line end", "HTTP/1.0 200 OK\r\n",
     "in header offset=0 status=200 'HTTP/1.0' 'OK'", "headerless offset=0 status=200 'HTTP/1.0' 'OK'"},
    {"the reply ends in a CR", "HTTP/1.0 200 OK\r\n\r", "in header offset=0 status=200 'HTTP/1.0' 'OK'",
     "headerless offset=0 status=200 'HTTP/1.0' 'OK'"},
    {"nothing but text", "just some text", "in header offset=0 status=0 '' ''",
     "headerless offset=0 status=0 '' ''"},
    {"nothing at all", "", "in header offset=0 status=0 '' ''", "headerless offset=0 status=0 '' ''"},
};

// A header of exactly nTotal bytes, its empty line included.
std::string HeaderOf(size_t nTotal) {
    // The fixed parts take 24 and 4 bytes, so nTotal must be at least 28; below that the unsigned
    // subtraction wraps. For 65536 the padding is 65508 bytes.
    const std::string strHead = "HTTP/1.0 200 OK\r\nX-Pad: ";
    const std::string strTail = "\r\n\r\n";
    return strHead + std::string(nTotal - strHead.size() - strTail.size(), 'p') + strTail;
}

// The sizes below follow the parser's own limit, but the first row of the limit test spells out
// 65536, so a changed limit needs that row changed too.
const size_t MAX = CHttpReplyParser::MAX_HEADER;

} // namespace

// The outcome must not depend on where the network cuts the reply, including between CR and LF or
// inside the status code.
TEST(HttpReplyParser, EveryReplyReadsAlikeInAnyPieces) {
    for (const CParseCase& c : CASES) {
        SCOPED_TRACE(c.pszName);
        const size_t n = c.strReply.size();
        // Every inner position, 1 to n - 1. The work grows with the square of the length, which
        // suits only short replies like these.
        std::vector<size_t> splits;
        for (size_t i = 1; i < n; ++i)
            splits.push_back(i);
        for (const auto& [strWay, pieces] : PiecesOf(n, splits, true)) {
            const auto [strFed, strFinished] = Parse(c.strReply, pieces);
            EXPECT_EQ(strFed, c.pszFed) << strWay;
            EXPECT_EQ(strFinished, c.pszFinished) << strWay;
            // Leaves only the loop over the ways; the remaining cases still run.
            if (strFed != c.pszFed || strFinished != c.pszFinished)
                break; // the first way that differs tells enough
        }
    }
}

// The empty line must be complete within MAX bytes. A header of exactly MAX bytes is accepted, but
// MAX bytes without an end are already an overflow, even if the missing LF is the next byte.
TEST(HttpReplyParser, HeaderMustEndWithinTheLimit) {
    std::string strManyLines;
    // Stops at the first size above the limit: 10923 lines of 6 bytes, 65538 in all, with no empty
    // line among them.
    while (strManyLines.size() <= MAX)
        strManyLines += "a: b\r\n";
    // The start "HTTP/1.0 200 OK\r\nX: " is 20 bytes long, so MAX - 20 letters reach the limit
    // exactly and MAX - 21 stay one byte below it.
    struct {
        const char* pszName;
        std::string strReply;
        const char* pszFed;
    } cases[] = {
        {"ends at the limit", HeaderOf(MAX) + "body",
         "complete offset=65536 status=200 'HTTP/1.0' 'OK' [X-Pad|"},
        {"ends one byte after it", HeaderOf(MAX + 1) + "body",
         "overflow offset=0 status=200 'HTTP/1.0' 'OK'"},
        {"ends a few bytes after it", HeaderOf(MAX + 3) + "body",
         "overflow offset=0 status=200 'HTTP/1.0' 'OK'"},
        {"a line longer than the limit", "HTTP/1.0 200 OK\r\nX: " + std::string(MAX + 100, 'a'),
         "overflow offset=0 status=200 'HTTP/1.0' 'OK'"},
        {"many short lines", strManyLines, "overflow offset=0 status=0 '' '' [a|b] [a|b]"},
        {"exactly the limit and no end yet", "HTTP/1.0 200 OK\r\nX: " + std::string(MAX - 20, 'a'),
         "overflow offset=0 status=200 'HTTP/1.0' 'OK'"},
        {"one byte short of the limit", "HTTP/1.0 200 OK\r\nX: " + std::string(MAX - 21, 'a'),
         "in header offset=0 status=200 'HTTP/1.0' 'OK'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const size_t n = c.strReply.size();
        std::vector<size_t> splits = {1, 1024, n - 1};
        // Cuts on both sides of the limit, where an error of one byte would show. PiecesOf drops
        // those that lie beyond a shorter reply.
        for (size_t i = MAX - 6; i <= MAX + 6; ++i)
            splits.push_back(i);
        // Byte by byte is left out: it would take more than 65000 calls of Feed for each row.
        auto ways = PiecesOf(n, splits, false);
        // Full reads and then the rest: the first row has 65540 bytes, giving 64 reads that end
        // exactly at the limit and one of 4 bytes.
        std::vector<size_t> reads(n / 1024, 1024);
        if (n % 1024)
            reads.push_back(n % 1024);
        ways.push_back({"in reads of 1024", reads});
        for (const auto& [strWay, pieces] : ways) {
            const std::string strFed = Parse(c.strReply, pieces).first;
            // The padding line is long; its start tells enough.
            EXPECT_EQ(strFed.substr(0, std::string(c.pszFed).size()), c.pszFed) << strWay;
        }
    }
}

TEST(HttpReplyParser, ResetReadsANewReply) {
    CHttpReplyParser parser;
    const std::string strFirst = "HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\n\r\n";
    parser.Feed(strFirst.data(), static_cast<int>(strFirst.size()));
    ASSERT_TRUE(parser.IsHeaderComplete());
    parser.Reset();
    // The same description as for a parser that was fed nothing; the 401 and its field must be
    // gone.
    EXPECT_EQ(Describe(parser), "in header offset=0 status=0 '' ''");
    const std::string strSecond = "HTTP/1.0 200 OK\r\n\r\n";
    parser.Feed(strSecond.data(), static_cast<int>(strSecond.size()));
    EXPECT_EQ(Describe(parser), "complete offset=19 status=200 'HTTP/1.0' 'OK'");
    // What comes after the header changes nothing.
    parser.Feed("Location: x\r\n\r\n", 15);
    // Finish after a complete header must not turn it into a headerless reply.
    parser.Finish();
    EXPECT_EQ(Describe(parser), "complete offset=19 status=200 'HTTP/1.0' 'OK'");
}
