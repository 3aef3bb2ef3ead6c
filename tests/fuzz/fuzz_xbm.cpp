// Fuzz target for CXbmParser: no crash on any text, pixels only inside the size it gave, and the same
// result whole and split where the input's first byte says.
#include "WEB/XbmParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CCheckingSink : public CXbmParser::CSink {
public:
    BOOL OnXbmSize(int nWidth, int nHeight) override {
        if (m_nWidth >= 0)
            abort(); // the size comes once
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        return TRUE;
    }
    void OnXbmPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            abort();
        m_strPixels += std::to_string(x) + "," + std::to_string(y) + " ";
    }
    int m_nWidth = -1;
    int m_nHeight = -1;
    std::string m_strPixels;
};

std::string Reading(const char* pText, int nLength, int nSplit) {
    CCheckingSink sink;
    CXbmParser parser(&sink);
    if (nSplit > 0 && nSplit < nLength)
        parser.Parse(pText, nSplit);
    parser.Parse(pText, nLength);
    return std::to_string(parser.HasSize()) + std::to_string(parser.IsFailed()) +
           std::to_string(parser.IsDone()) + " " + std::to_string(parser.GetWidth()) + "x" +
           std::to_string(parser.GetHeight()) + " " + sink.m_strPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16)
        return 0;
    const char* pText = reinterpret_cast<const char*>(pData + 1);
    const int nLength = static_cast<int>(nSize - 1);
    const int nSplit = nLength > 0 ? pData[0] % (nLength + 1) : 0;
    if (Reading(pText, nLength, 0) != Reading(pText, nLength, nSplit)) {
        fprintf(stderr, "split at %d reads differently\n", nSplit);
        abort();
    }
    return 0;
}
