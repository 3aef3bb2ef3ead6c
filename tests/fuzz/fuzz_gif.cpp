// Fuzz target for CGifDecoder: no crash on any bytes, writes only inside its rows, and the same result,
// pixels and mask whether the bytes come at once or in the runs the input's first byte picks.
#include "WEB/GifDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class CMaskSink : public CGifDecoder::CSink {
public:
    BOOL OnImageSize(CGifDecoder& decoder) override {
        decoder.SetUseMask(decoder.GetTransparent() >= 0);
        return TRUE;
    }
};

// Runs of 1 to nRun bytes.
class CRunSource : public CImageSource {
public:
    CRunSource(const uint8_t* pData, int nSize, int nRun) : m_pData(pData), m_nSize(nSize), m_nRun(nRun) {}
    int Fetch(int nPos, const BYTE** ppData) override {
        if (nPos >= m_nSize)
            return 0;
        *ppData = m_pData + nPos;
        return std::min(m_nSize - nPos, 1 + (nPos * 7 + 3) % m_nRun);
    }

private:
    const uint8_t* m_pData;
    int m_nSize;
    int m_nRun;
};

std::string Reading(CImageSource& source) {
    CMaskSink sink;
    // Small images keep the runs quick; the size checks are the same.
    CGifDecoder decoder(source, &sink, 1 << 20);
    const CGifDecoder::Result nResult = decoder.Decode();
    std::string s = std::to_string(nResult) + " " + std::to_string(decoder.GetWidth()) + "x" +
                    std::to_string(decoder.GetHeight()) + " " + std::to_string(decoder.GetTransparent()) +
                    "\n";
    if (nResult != CGifDecoder::GIF_NOT_IMAGE && decoder.GetPixels()) {
        s.append(reinterpret_cast<const char*>(decoder.GetPixels()),
                 static_cast<size_t>(decoder.GetStride()) * static_cast<size_t>(decoder.GetHeight()));
        if (decoder.IsUsingMask())
            s.append(reinterpret_cast<const char*>(decoder.GetMask()),
                     static_cast<size_t>(decoder.GetMaskStride()) * static_cast<size_t>(decoder.GetHeight()));
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 20)
        return 0;
    const int nRun = 1 + pData[0] % 16;
    CMemoryImageSource whole(pData + 1, static_cast<int>(nSize - 1));
    CRunSource runs(pData + 1, static_cast<int>(nSize - 1), nRun);
    if (Reading(whole) != Reading(runs)) {
        fprintf(stderr, "the runs of %d bytes read differently\n", nRun);
        abort();
    }
    return 0;
}
