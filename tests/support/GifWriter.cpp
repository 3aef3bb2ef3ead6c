// MakeGif and EncodeLzw.
#include "tests/support/GifWriter.h"

#include <map>
#include <utility>

namespace {

// Builds GIF files in memory from a CGifSpec, including unusual ones with extra pixels or no end
// code. MakeGif writes the header and the optional blocks, and PutImage adds each picture, passing
// its pixels through EncodeLzw. This class packs the codes of varying width into bytes for the
// encoder; Finish must come last, as it flushes the bits still waiting.
class CBitWriter {
public:
    // Fills bytes from the lowest bit up. The 3-bit codes 4, 1 and 5 make 0x14C: 0x4C goes out and
    // one bit waits. At most 7 bits wait before a code of up to 12, so 32 bits are enough.
    void Put(int nCode, int nBits) {
        m_nBuf |= static_cast<uint32_t>(nCode) << m_nCount;
        m_nCount += nBits;
        while (m_nCount >= 8) {
            m_out.push_back(static_cast<uint8_t>(m_nBuf & 0xFF));
            m_nBuf >>= 8;
            m_nCount -= 8;
        }
    }
    std::vector<uint8_t> Finish() {
        if (m_nCount > 0)
            m_out.push_back(static_cast<uint8_t>(m_nBuf & 0xFF));
        m_nCount = 0;
        m_nBuf = 0;
        return std::move(m_out);
    }

private:
    std::vector<uint8_t> m_out;
    uint32_t m_nBuf = 0;
    int m_nCount = 0;
};

// Low byte first: 300 is stored as 0x2C, 0x01.
void PutWord(std::string& s, int n) {
    s += static_cast<char>(n & 0xFF);
    s += static_cast<char>((n >> 8) & 0xFF);
}

// Gives the size field of a colour table, where n stands for 2 << n entries. It rounds up: 4
// entries give 1, 5 give 2 and 256 give 7.
int TableBits(size_t nEntries) {
    int nBits = 0;
    while ((size_t(2) << nBits) < nEntries)
        ++nBits;
    return nBits;
}

// The rows in the order an interlaced file stores them.
std::vector<uint8_t> InterlaceOrder(const std::vector<uint8_t>& pixels, int nWidth, int nHeight) {
    std::vector<uint8_t> out;
    // Four passes over the rows; with 8 rows the order is 0, 4, 2, 6, 1, 3, 5, 7.
    const int anStart[4] = {0, 4, 2, 1};
    const int anStep[4] = {8, 8, 4, 2};
    for (int nPass = 0; nPass < 4; ++nPass)
        for (int y = anStart[nPass]; y < nHeight; y += anStep[nPass])
            out.insert(out.end(), pixels.begin() + y * nWidth, pixels.begin() + (y + 1) * nWidth);
    return out;
}

void PutImage(std::string& s, const CGifSpec& spec, const std::vector<uint8_t>& pixels) {
    s += ',';
    PutWord(s, 0);
    PutWord(s, 0);
    PutWord(s, spec.nWidth);
    PutWord(s, spec.nHeight);
    int nFlags = spec.bInterlaced ? 0x40 : 0;
    if (!spec.localRgb.empty())
        nFlags |= 0x80 | TableBits(spec.localRgb.size() / 3);
    s += static_cast<char>(nFlags);
    if (!spec.localRgb.empty())
        s.append(spec.localRgb.begin(), spec.localRgb.end());
    s += static_cast<char>(spec.nMinCodeSize);
    std::vector<uint8_t> order =
        spec.bInterlaced ? InterlaceOrder(pixels, spec.nWidth, spec.nHeight) : pixels;
    // Added after the rows are reordered, so the surplus pixels come at the end of the data in
    // interlaced images too.
    for (int i = 0; i < spec.nExtraPixels; ++i)
        order.push_back(static_cast<uint8_t>(i & 1));
    const std::vector<uint8_t> codes =
        EncodeLzw(order, spec.nMinCodeSize, spec.nClearEvery, !spec.bOmitEndCode);
    // A sub-block's length must fit in one byte: 600 bytes become blocks of 255, 255 and 90. The
    // zero after the loop ends the chain.
    for (size_t i = 0; i < codes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - i);
        s += static_cast<char>(n);
        s.append(codes.begin() + static_cast<long>(i), codes.begin() + static_cast<long>(i + n));
    }
    s += '\0';
}

} // namespace

// Keeps the longest known string in w and emits its code when the next pixel no longer extends it.
// With a minimum code size of 2, the pixels 1, 1, 1 give the codes 4 (clear), 1, 6 and 5 (end), 6
// being the entry just made for "1, 1".
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& pixels, int nMinCodeSize, int nClearEvery,
                               bool bEndCode) {
    const int nClear = 1 << nMinCodeSize;
    const int nEnd = nClear + 1;
    CBitWriter writer;
    std::map<std::pair<int, int>, int> table;
    int nCodeSize = nMinCodeSize + 1;
    int nNext = nClear + 2;   // the encoder's next entry
    int nDecoderNext = nNext; // the reader's, one code behind
    bool bFirst = true;
    int nSinceClear = 0;

    auto Reset = [&]() {
        table.clear();
        nCodeSize = nMinCodeSize + 1;
        nNext = nDecoderNext = nClear + 2;
        bFirst = true;
        nSinceClear = 0;
    };
    auto Emit = [&](int nCode) {
        // Written before any change of state, so a clear code still goes out at the old width,
        // which is what the reader expects at that point.
        writer.Put(nCode, nCodeSize);
        if (nCode == nClear) {
            Reset();
            return;
        }
        // The reader adds an entry at every code but the first after a clear, and widens its codes when
        // its table reaches the current limit.
        if (!bFirst && nDecoderNext < 4096) {
            ++nDecoderNext;
            // With a minimum code size of 2 the reader's count starts at 6; the second code after
            // a clear makes it 7 and the third 8, so the fourth is the first one written with 4
            // bits.
            if (nDecoderNext == (1 << nCodeSize) && nCodeSize < 12)
                ++nCodeSize;
        }
        bFirst = false;
        ++nSinceClear;
    };

    Emit(nClear);
    // Negative means no string is pending, which is so only before the first pixel.
    int w = -1;
    for (uint8_t c : pixels) {
        if (w < 0) {
            w = c;
            continue;
        }
        auto it = table.find({w, c});
        if (it != table.end()) {
            w = it->second;
            continue;
        }
        Emit(w);
        if (nNext < 4096)
            table[{w, c}] = nNext++;
        w = c;
        // Clears when the table is full or the test's interval is reached. The pending w is a
        // single pixel value here, so its code stays valid with an empty table.
        if ((nClearEvery > 0 && nSinceClear >= nClearEvery) || nNext >= 4096)
            Emit(nClear);
    }
    if (w >= 0)
        Emit(w);
    if (bEndCode)
        Emit(nEnd);
    return writer.Finish();
}

std::string MakeGif(const CGifSpec& spec) {
    std::string s = spec.pszSignature;
    // A negative screen size means the same size as the image.
    PutWord(s, spec.nScreenWidth >= 0 ? spec.nScreenWidth : spec.nWidth);
    PutWord(s, spec.nScreenHeight >= 0 ? spec.nScreenHeight : spec.nHeight);
    int nFlags = 0x70;
    if (!spec.globalRgb.empty())
        nFlags |= 0x80 | TableBits(spec.globalRgb.size() / 3);
    s += static_cast<char>(nFlags);
    s += '\0'; // background
    s += '\0'; // aspect
    if (!spec.globalRgb.empty())
        s.append(spec.globalRgb.begin(), spec.globalRgb.end());
    if (spec.bApplicationBlock) {
        s += "\x21\xFF\x0B";
        s += "NETSCAPE2.0";
        // The length is given because the zero bytes would otherwise end the literal early.
        s += std::string("\x03\x01\x00\x00\x00", 5);
    }
    // The block is also written without a transparent colour when the spec asks for it; its flag
    // and index are then 0.
    if (spec.nTransparent >= 0 || spec.bControlWithoutFlag) {
        s += "\x21\xF9\x04";
        s += static_cast<char>(spec.nTransparent >= 0 ? 0x01 : 0x00);
        s += std::string("\x0A\x00", 2);
        s += static_cast<char>(spec.nTransparent >= 0 ? spec.nTransparent : 0);
        s += '\0';
    }
    PutImage(s, spec, spec.pixels);
    // The second picture shares the spec, so it has the same size, local colours and coding
    // options as the first.
    if (!spec.secondPixels.empty()) {
        s += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        PutImage(s, spec, spec.secondPixels);
    }
    s += ';';
    return s;
}
