// Fuzz target for CHttpReplyParser: no crash on any bytes, the same reading in one piece, split in two
// and byte by byte, and a reading that holds together.
#include "WEB/HttpReplyParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Aborting turns a broken rule into a crash, which the fuzzer reports together with the input that
// caused it. The input is printed too, so a failure can be read from the log alone.
void Check(bool bCondition, const char* pszWhat, const std::string& strInput) {
    if (bCondition)
        return;
    fprintf(stderr, "invariant broken: %s\ninput: ", pszWhat);
    // The loop takes each byte as unsigned char, because a negative char would print as \xffffff80
    // instead of \x80. The backslash is escaped as well, as \x5c, so the printed text stands for
    // one input only.
    for (unsigned char c : strInput)
        fprintf(stderr, (c >= 0x20 && c < 0x7F && c != '\\') ? "%c" : "\\x%02x", c);
    fprintf(stderr, "\n");
    abort();
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// The empty test has to come first, since s[0] and the last index need at least one character.
bool IsTrimmed(const CString& s) {
    return s.IsEmpty() || (!IsBlank(s[0]) && !IsBlank(s[s.GetLength() - 1]));
}

// Flattens what the parser's getters tell into one string, so that two parsers can be compared
// with a single ==.
std::string Reading(const CHttpReplyParser& parser) {
    std::string s = std::to_string(parser.IsHeaderComplete()) + std::to_string(parser.IsHeaderless()) +
                    std::to_string(parser.IsOverflow()) + " " + std::to_string(parser.GetBodyOffset()) + " " +
                    std::to_string(parser.GetStatusCode()) + " " + parser.GetVersion().str() + "\n" +
                    parser.GetReason().str();
    for (const CHttpReplyParser::CField& field : parser.GetFields())
        s += "\n" + field.strName.str() + "\n" + field.strValue.str();
    return s;
}

// The reading so far and after the end of the reply, from the given pieces.
std::string Parse(const std::string& strInput, size_t nSplit, bool bByteByByte) {
    // nSplit must not exceed the input's size, or the second length wraps around. At 0 or at the
    // full size one of the two pieces is empty, and the full size serves as the whole reading.
    // Byte by byte, nSplit is ignored.
    CHttpReplyParser parser;
    if (bByteByByte) {
        for (char ch : strInput)
            parser.Feed(&ch, 1);
    } else {
        parser.Feed(strInput.data(), static_cast<int>(nSplit));
        parser.Feed(strInput.data() + nSplit, static_cast<int>(strInput.size() - nSplit));
    }
    // Taken before Finish as well as after it, so that a difference which the end of the reply
    // evens out still shows.
    std::string strReading = Reading(parser);
    parser.Finish();
    return strReading + "\n--\n" + Reading(parser);
}

void CheckReading(const std::string& strInput) {
    CHttpReplyParser parser;
    parser.Feed(strInput.data(), static_cast<int>(strInput.size()));
    // Must be read before Finish, after which every reply has to be done.
    const BOOL bDoneEarly = parser.IsDone();
    parser.Finish();
    Check(parser.IsDone(), "not done after the end", strInput);
    Check(parser.IsHeaderComplete() != parser.IsHeaderless(), "both or neither complete and headerless",
          strInput);
    Check(!parser.IsOverflow() || parser.IsHeaderless(), "overflow with a header", strInput);
    Check(!parser.IsOverflow() || strInput.size() >= CHttpReplyParser::MAX_HEADER,
          "overflow of a short reply", strInput);
    // A reply that was still open when the bytes ran out may only end as headerless.
    Check(bDoneEarly || !parser.IsHeaderComplete(), "the end completed a header", strInput);

    const int nOffset = parser.GetBodyOffset();
    if (parser.IsHeaderless()) {
        Check(nOffset == 0, "headerless with a body offset", strInput);
    } else {
        // The lower bound also guards the substr below. For "HTTP/1.0 200 OK\r\n\r\nHi" the only
        // offset that passes is 19: 15 characters and two line ends of two bytes.
        Check(nOffset >= 1 && static_cast<size_t>(nOffset) <= strInput.size() &&
                  nOffset <= CHttpReplyParser::MAX_HEADER,
              "body offset out of range", strInput);
        // The header ends in two line ends in a row.
        const std::string strHeader = strInput.substr(0, static_cast<size_t>(nOffset));
        const size_t n = strHeader.size();
        // The length tests keep n - 2 and n - 3 from wrapping below zero, which would make compare
        // throw.
        const bool bLfLf = n >= 2 && strHeader.compare(n - 2, 2, "\n\n") == 0;
        const bool bLfCrLf = n >= 3 && strHeader.compare(n - 3, 3, "\n\r\n") == 0;
        Check(bLfLf || bLfCrLf, "header does not end in an empty line", strInput);
    }

    const int nCode = parser.GetStatusCode();
    Check(nCode >= 0 && nCode <= 999, "status code out of range", strInput);
    // Code 0 means that no status was read, so version and reason must be empty too.
    Check(nCode != 0 || (parser.GetVersion().IsEmpty() && parser.GetReason().IsEmpty()),
          "status texts without a status", strInput);
    Check(nCode == 0 || parser.GetVersion().Left(4).CompareNoCase("HTTP") == 0, "status from a line not HTTP",
          strInput);
    Check(IsTrimmed(parser.GetReason()), "reason not trimmed", strInput);
    for (const CHttpReplyParser::CField& field : parser.GetFields()) {
        Check(IsTrimmed(field.strName) && IsTrimmed(field.strValue), "field not trimmed", strInput);
        // A field may lack its name or its value, but not both.
        Check(!field.strName.IsEmpty() || !field.strValue.IsEmpty(), "empty field", strInput);
        Check(field.strName.Find(':') < 0, "colon in a name", strInput);
        Check(field.strName.str().find('\n') == std::string::npos &&
                  field.strValue.str().find('\n') == std::string::npos,
              "line end in a field", strInput);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string strInput(reinterpret_cast<const char*>(pData), nSize);
    CheckReading(strInput);

    // The split point comes from the input, so every split is reachable.
    const std::string strWhole = Parse(strInput, strInput.size(), false);
    // Up to four leading bytes, which stay part of the reply, form a big-endian number. "HI\n"
    // gives 4737290, and modulo 4 that is 2, so the pieces are "HI" and "\n". The + 1 lets the
    // split fall at the very end.
    size_t nSplit = 0;
    for (size_t i = 0; i < nSize && i < 4; ++i)
        nSplit = nSplit * 256 + pData[i];
    nSplit = nSize ? nSplit % (nSize + 1) : 0;
    Check(Parse(strInput, nSplit, false) == strWhole, "split reads otherwise", strInput);
    Check(Parse(strInput, 0, true) == strWhole, "byte by byte reads otherwise", strInput);
    return 0;
}
