// Fuzz target for CAnsiParser: any bytes, any buffer size, any split between two texts.
#include "framework/Parser/AnsiParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

void Check(bool bCondition, const char* pszWhat) {
    if (bCondition)
        return;
    fprintf(stderr, "invariant broken: %s\n", pszWhat);
    abort();
}

struct Result {
    std::string strText;
    std::vector<std::tuple<int, int, int>> runs;
    bool operator==(const Result&) const = default;
};

// Parses one text into a buffer of exactly nSize bytes, so that the sanitizer sees any overrun.
Result ParseText(CAnsiParser& parser, const std::string& strText, int nSize) {
    std::vector<char> output(static_cast<size_t>(nSize));
    CTextLine runs;
    parser.SetOutput(nSize ? output.data() : nullptr, nSize, &runs);
    Check(parser.Parse(strText.c_str()), "Parse failed");
    Result result;
    if (nSize == 0) {
        Check(runs.GetRunCount() == 1 && runs.GetRunStart(0) == 0, "runs without a buffer");
        return result;
    }
    size_t nLength = 0;
    while (nLength < output.size() && output[nLength] != '\0')
        ++nLength;
    Check(nLength < output.size(), "line not terminated within the buffer");
    result.strText.assign(output.data(), nLength);
    for (char c : result.strText)
        Check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7F,
              "control or high byte in the output");
    int nPrevious = -1;
    for (int i = 0; i < runs.GetRunCount(); ++i) {
        int nStart = runs.GetRunStart(i);
        Check(i > 0 || nStart == 0, "first run not at column 0");
        Check(nStart > nPrevious && nStart <= static_cast<int>(nLength), "run columns out of order");
        Check(runs.GetRunForeground(i) <= 15 && runs.GetRunBackground(i) <= 7, "colour out of range");
        nPrevious = nStart;
        result.runs.emplace_back(nStart, runs.GetRunForeground(i), runs.GetRunBackground(i));
    }
    Check(parser.GetForeground() <= 7 && parser.GetBackground() <= 7 && parser.GetBright() <= 1,
          "colour state out of range");
    return result;
}

// Puts a parser into the colours that another one holds.
void CopyColours(CAnsiParser& to, const CAnsiParser& from) {
    std::string strSgr = "\x1b[0;3" + std::to_string(from.GetForeground()) + ";4" +
                         std::to_string(from.GetBackground()) + (from.GetBright() ? ";1m" : "m");
    char buffer[4];
    to.SetOutput(buffer, sizeof buffer, nullptr);
    to.Parse(strSgr.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2)
        return 0;
    // Byte 0 picks the buffer size (0 to 63, or a roomy 1024), byte 1 the split offset.
    int nBuffer = pData[0] < 0xC0 ? pData[0] % 64 : 1024;
    std::string strText(reinterpret_cast<const char*>(pData + 2), nSize - 2);
    for (char& c : strText)
        if (c == '\0')
            c = '\n';
    size_t nSplit = strText.empty() ? 0 : pData[1] % (strText.size() + 1);
    std::string strFirst = strText.substr(0, nSplit), strSecond = strText.substr(nSplit);

    // The whole text as one line.
    CAnsiParser whole;
    Result wholeResult = ParseText(whole, strText, nBuffer);

    // Split between two texts: the second text's result depends only on the colours the first
    // one left, not on any sequence or cursor state.
    CAnsiParser split;
    ParseText(split, strFirst, nBuffer);
    CAnsiParser fresh;
    CopyColours(fresh, split);
    Result splitSecond = ParseText(split, strSecond, nBuffer);
    Check(ParseText(fresh, strSecond, nBuffer) == splitSecond, "state leaked from one text into the next");

    // Whole or split at a text boundary, a stream cut into lines gives the same lines and colours.
    auto FeedLines = [nBuffer](CAnsiParser& parser, const std::vector<std::string>& pieces) {
        std::vector<Result> lines;
        std::string strPending;
        for (const std::string& strPiece : pieces)
            for (char c : strPiece) {
                if (c == '\n') {
                    lines.push_back(ParseText(parser, strPending, nBuffer));
                    strPending.clear();
                } else
                    strPending += c;
            }
        lines.push_back(ParseText(parser, strPending, nBuffer));
        return lines;
    };
    CAnsiParser streamWhole, streamSplit;
    Check(FeedLines(streamWhole, {strText}) == FeedLines(streamSplit, {strFirst, strSecond}),
          "lines differ when the stream is split");
    Check(streamWhole.GetForeground() == streamSplit.GetForeground() &&
              streamWhole.GetBackground() == streamSplit.GetBackground() &&
              streamWhole.GetBright() == streamSplit.GetBright(),
          "colours differ when the stream is split");

    // Without line ends, printable text comes out unchanged when it fits.
    if (strText.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                  "abcdefghijklmnopqrstuvwxyz{|}~") == std::string::npos &&
        nBuffer > static_cast<int>(strText.size()))
        Check(wholeResult.strText == strText, "plain text changed");
    return 0;
}
