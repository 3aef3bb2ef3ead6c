// Fuzz target for the embedding protocol's frame reader: no crash on any bytes from either side, the same
// frames and the same verdict whether the bytes come whole, split in two or byte by byte, and every
// frame that comes out within the bound.
#include "platform/ole/EmbedProtocol_p.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool bCondition, const char* pszWhat) {
    if (bCondition)
        return;
    fprintf(stderr, "invariant broken: %s\n", pszWhat);
    abort();
}

// The frames read and whether the reader broke, as one text.
std::string Reading(BOOL bFromServer, const uint8_t* pData, size_t nSize, size_t nStep) {
    CEmbedFrameReader reader(bFromServer);
    std::string strReading;
    BOOL bOk = TRUE;
    for (size_t nPos = 0; nPos < nSize && bOk; nPos += nStep) {
        bOk = reader.Feed(pData + nPos, nStep < nSize - nPos ? nStep : nSize - nPos);
        CEmbedFrame frame;
        while (reader.GetFrame(frame)) {
            Check(frame.payload.size() <= EMBED_MAX_PAYLOAD, "a frame beyond the bound");
            strReading += std::to_string(frame.nType) + ":" +
                          std::string(frame.payload.begin(), frame.payload.end()) + "|";
        }
    }
    Check(bOk == !reader.IsBroken(), "the verdict and the reader's state differ");
    return strReading + (bOk ? "ok" : "broken");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0)
        return 0;
    const BOOL bFromServer = (pData[0] & 1) != 0;
    const size_t nSplit = nSize > 1 ? 1 + pData[0] % (nSize - 1) : 1;
    ++pData;
    --nSize;
    const std::string strWhole = Reading(bFromServer, pData, nSize, nSize ? nSize : 1);
    Check(Reading(bFromServer, pData, nSize, 1) == strWhole, "byte by byte differs from whole");
    Check(Reading(bFromServer, pData, nSize, nSplit) == strWhole, "in pieces differs from whole");
    // What the encoder writes, the reader reads back.
    CEmbedFrame frame;
    frame.nType = EMBED_SAVED;
    frame.payload.assign(pData, pData + nSize);
    const std::vector<BYTE> bytes = AfxEmbedEncode(frame);
    CEmbedFrameReader reader(TRUE);
    Check(reader.Feed(bytes.data(), bytes.size()), "an encoded frame is refused");
    CEmbedFrame back;
    Check(reader.GetFrame(back) && back.payload == frame.payload, "an encoded frame reads back otherwise");
    return 0;
}
