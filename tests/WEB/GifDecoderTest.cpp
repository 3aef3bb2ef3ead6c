// The GIF decoder on files made here: sizes, colours, transparency, interlacing, the code stream's
// clear codes, widening and faults, and the same pixels whatever runs the bytes arrive in.
#include "WEB/GifDecoder.h"

#include "tests/support/GifWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The seed fixes the result: std::mt19937 is specified to give the same sequence everywhere, so a
// failing case can be repeated from its arguments. Taking the remainder directly avoids the
// standard distributions, whose output may differ between libraries. nColors must be at least 1,
// as it is the divisor, and at most 256 for each index to fit its byte.
std::vector<uint8_t> Pattern(int nWidth, int nHeight, int nColors, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<uint8_t> pixels(static_cast<size_t>(nWidth) * nHeight);
    for (auto& p : pixels)
        p = static_cast<uint8_t>(rng() % static_cast<unsigned>(nColors));
    return pixels;
}

// Despite the name the entries are not grey: the three channels grow at different rates, so a
// decoder that swaps red and blue is noticed. Entry 2 is (6, 10, 14). In larger tables the
// products wrap at 256, so entry 37 has 259 - 256 = 3 as its blue.
std::vector<uint8_t> Grey(int nEntries) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < nEntries; ++i) {
        rgb.push_back(static_cast<uint8_t>(i * 3));
        rgb.push_back(static_cast<uint8_t>(i * 5));
        rgb.push_back(static_cast<uint8_t>(i * 7));
    }
    return rgb;
}

// What the decoder handed out: its rows without padding, the mask as one flag a pixel, the calls.
struct CDecoded {
    CGifDecoder::Result nResult = CGifDecoder::GIF_NOT_IMAGE;
    // The transparent index starts at -2 because -1 is the decoder's own answer for a file without
    // transparency.
    int nWidth = 0, nHeight = 0, nTransparent = -2, nColors = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> colors;
    // Top and bottom of each repaint in the order the calls came; the bottom row is not part of
    // the range.
    std::vector<std::pair<int, int>> rows;
    int nPassEnds = 0;
    int nSizeCalls = 0;
};

// Holds a reference to the CDecoded it fills, so that object has to outlive the sink. With
// nStopAfterRows left at -1 the decode is never asked to stop.
class CRecordingSink : public CGifDecoder::CSink {
public:
    explicit CRecordingSink(CDecoded& out, bool bMask, int nStopAfterRows = -1)
        : m_out(out), m_bMask(bMask), m_nStopAfterRows(nStopAfterRows) {}
    BOOL OnImageSize(CGifDecoder& decoder) override {
        ++m_out.nSizeCalls;
        // The mask has to be chosen inside this callback. It is asked for only when the file names
        // a transparent index, which is why opaque files come back with an empty mask even where
        // bMask is true.
        decoder.SetUseMask(m_bMask && decoder.GetTransparent() >= 0);
        return TRUE;
    }
    void OnRows(int nTop, int nBottom) override { m_out.rows.emplace_back(nTop, nBottom); }
    void OnPassEnd() override { ++m_out.nPassEnds; }
    // The count goes up before the comparison, so a limit of 5 answers no five times and yes on
    // the sixth call. A negative limit ends the test at its first half and leaves the counter
    // alone.
    BOOL IsStopRequested() override { return m_nStopAfterRows >= 0 && ++m_nRows > m_nStopAfterRows; }

private:
    CDecoded& m_out;
    bool m_bMask;
    int m_nStopAfterRows;
    int m_nRows = 0;
};

// Hands out the bytes in runs of random lengths, as a slow network would.
class CSplitSource : public CImageSource {
public:
    CSplitSource(const std::string& data, unsigned nSeed) : m_data(data), m_rng(nSeed) {}
    // Gives a pointer into the string at nPos and the length of the run there, or 0 at the end,
    // when *ppData is left as it was.
    int Fetch(int nPos, const BYTE** ppData) override {
        if (nPos >= static_cast<int>(m_data.size()))
            return 0;
        *ppData = reinterpret_cast<const BYTE*>(m_data.data()) + nPos;
        const int nLeft = static_cast<int>(m_data.size()) - nPos;
        // One to seven bytes, cut to what is left. Runs this short split the header, colour tables
        // and sub-blocks at changing places, so the decoder has to resume in the middle of them.
        return std::min(nLeft, 1 + static_cast<int>(m_rng() % 7));
    }

private:
    // A reference and not a copy: the string given to the constructor has to live as long as the
    // source, so a temporary must not be passed.
    const std::string& m_data;
    std::mt19937 m_rng;
};

// Runs one decode and copies the results into plain vectors, because the decoder and its buffers
// are gone when this returns.
CDecoded Decode(CImageSource& source, bool bMask, int nStopAfterRows = -1) {
    CDecoded out;
    CRecordingSink sink(out, bMask, nStopAfterRows);
    CGifDecoder decoder(source, &sink);
    out.nResult = decoder.Decode();
    out.nWidth = decoder.GetWidth();
    out.nHeight = decoder.GetHeight();
    out.nTransparent = decoder.GetTransparent();
    out.nColors = decoder.GetColorCount();
    // Four bytes for each colour, so entry n starts at 4 * n.
    out.colors.assign(decoder.GetColors(), decoder.GetColors() + 4 * out.nColors);
    // Without an OnImageSize call the image was refused or its header never completed, so there
    // are no pixel rows to read and the vectors stay empty.
    if (out.nSizeCalls > 0) {
        for (int y = 0; y < out.nHeight; ++y) {
            // Rows lie a stride apart, which can be more than the width; copying nWidth bytes from
            // each leaves the padding out.
            const BYTE* pRow = decoder.GetPixels() + y * decoder.GetStride();
            out.pixels.insert(out.pixels.end(), pRow, pRow + out.nWidth);
            if (decoder.IsUsingMask()) {
                // The mask holds one bit a pixel with the leftmost pixel in the highest bit. Pixel
                // 10 is in byte 1, shifted right by 7 - 2 = 5.
                const BYTE* pMask = decoder.GetMask() + y * decoder.GetMaskStride();
                for (int x = 0; x < out.nWidth; ++x)
                    out.mask.push_back((pMask[x >> 3] >> (7 - (x & 7))) & 1);
            }
        }
    }
    return out;
}

// The source points at the caller's bytes without a copy here. A temporary such as MakeGif(spec)
// works, because it lives until the full call expression ends.
CDecoded DecodeAll(const std::string& file, bool bMask = true, int nStopAfterRows = -1) {
    CMemoryImageSource source(file.data(), static_cast<int>(file.size()));
    return Decode(source, bMask, nStopAfterRows);
}

// Builds a spec whose colour table and code size agree with its pixels. The bits start at 2, the
// smallest code size GIF allows, so 2 colours still get a table of 4 entries; 16 colours give 4
// bits and 256 give 8.
CGifSpec Spec(int nWidth, int nHeight, int nColors, unsigned nSeed) {
    CGifSpec spec;
    spec.nWidth = nWidth;
    spec.nHeight = nHeight;
    spec.pixels = Pattern(nWidth, nHeight, nColors, nSeed);
    int nBits = 2;
    while ((1 << nBits) < nColors)
        ++nBits;
    spec.nMinCodeSize = nBits;
    spec.globalRgb = Grey(1 << nBits);
    return spec;
}

struct CFileCase {
    const char* pszName;
    CGifSpec spec;
};

// Files that must decode completely and without a transparent index. Two tests run over this list
// and the first expects -1 and an empty mask for each, so a transparent file does not belong here.
std::vector<CFileCase> WholeFiles() {
    std::vector<CFileCase> cases;
    cases.push_back({"one pixel", Spec(1, 1, 2, 1)});
    cases.push_back({"odd size", Spec(7, 5, 16, 2)});
    cases.push_back({"no padding", Spec(16, 3, 16, 3)});
    cases.push_back({"padding", Spec(9, 3, 16, 3)});
    {
        CGifSpec s = Spec(5, 12, 8, 4);
        s.bInterlaced = true;
        cases.push_back({"interlaced, twelve rows", s});
    }
    // GIF stores interlaced rows in four passes, starting at rows 0, 4, 2 and 1 with steps 8, 8, 4
    // and 2. Low heights leave passes empty: height 1 has only the first, height 3 still lacks the
    // second, and height 5 gives it row 4. Heights 9 and 17 add a second and third row to the
    // first pass.
    for (int h : {1, 2, 3, 5, 9, 17}) {
        CGifSpec s = Spec(3, h, 4, 10 + h);
        s.bInterlaced = true;
        cases.push_back({"interlaced, few rows", s});
    }
    {
        // Four colours over many pixels: the codes widen from 3 bits to 12 and the table fills.
        CGifSpec s = Spec(200, 150, 4, 5);
        cases.push_back({"codes widen to 12 bits", s});
    }
    {
        CGifSpec s = Spec(64, 64, 256, 6);
        s.nMinCodeSize = 8;
        cases.push_back({"eight-bit codes", s});
    }
    {
        CGifSpec s = Spec(40, 30, 16, 7);
        s.nClearEvery = 5;
        cases.push_back({"clear codes", s});
    }
    {
        // The image is 6 by 4 on a screen of 2 by 2, and the size expected is the image's own.
        CGifSpec s = Spec(6, 4, 4, 8);
        s.nScreenWidth = 2;
        s.nScreenHeight = 2;
        cases.push_back({"frame larger than the screen", s});
    }
    {
        // The application block has to be skipped, and only the first image's pixels are expected;
        // the second set has another seed so that a mix-up shows.
        CGifSpec s = Spec(8, 8, 16, 9);
        s.bApplicationBlock = true;
        s.secondPixels = Pattern(8, 8, 16, 99);
        cases.push_back({"animation: the first image", s});
    }
    {
        // An 8 by 2 image has room for 16 pixels, and the 20 surplus ones must neither change them
        // nor turn the result into a fault.
        CGifSpec s = Spec(8, 2, 4, 11);
        s.nExtraPixels = 20;
        cases.push_back({"more pixels than the image", s});
    }
    {
        CGifSpec s = Spec(5, 3, 4, 12);
        s.bControlWithoutFlag = true;
        cases.push_back({"control block without transparency", s});
    }
    return cases;
}

TEST(GifDecoderTest, DecodesEachFileToItsPixels) {
    for (const CFileCase& c : WholeFiles()) {
        SCOPED_TRACE(c.pszName);
        const CDecoded d = DecodeAll(MakeGif(c.spec));
        EXPECT_EQ(d.nResult, CGifDecoder::GIF_COMPLETE);
        EXPECT_EQ(d.nWidth, c.spec.nWidth);
        EXPECT_EQ(d.nHeight, c.spec.nHeight);
        EXPECT_EQ(d.nTransparent, -1);
        EXPECT_EQ(d.pixels, c.spec.pixels);
        EXPECT_TRUE(d.mask.empty());
    }
}

// The repaint ranges are compared as well as the pixels, so repaints have to follow the rows
// decoded and not the moments at which bytes arrive.
TEST(GifDecoderTest, AnyRunsOfBytesGiveTheSamePixelsAndRepaints) {
    for (const CFileCase& c : WholeFiles()) {
        SCOPED_TRACE(c.pszName);
        const std::string file = MakeGif(c.spec);
        const CDecoded whole = DecodeAll(file);
        for (unsigned nSeed = 1; nSeed <= 5; ++nSeed) {
            CSplitSource source(file, nSeed);
            const CDecoded split = Decode(source, true);
            EXPECT_EQ(split.nResult, whole.nResult);
            EXPECT_EQ(split.pixels, whole.pixels);
            EXPECT_EQ(split.rows, whole.rows);
        }
    }
}

// Both specs hold the same pixels in display order and differ only in the flag. Heights that are
// not a multiple of 8 end a pass partway through a step, and at height 4 the second pass, which
// starts at row 4, has no rows.
TEST(GifDecoderTest, InterlacedAndPlainTwinsDecodeAlike) {
    for (int h : {4, 8, 12, 13, 31}) {
        SCOPED_TRACE(h);
        CGifSpec plain = Spec(11, h, 16, 20 + h);
        CGifSpec interlaced = plain;
        interlaced.bInterlaced = true;
        EXPECT_EQ(DecodeAll(MakeGif(plain)).pixels, DecodeAll(MakeGif(interlaced)).pixels);
    }
}

TEST(GifDecoderTest, RowsRepaintEveryPeriodAndPassesEnd) {
    // 120 rows: a period of 8 rows (120 / 60 is below it).
    CGifSpec plain = Spec(4, 120, 4, 30);
    // 120 rows in steps of 8 make 15 repaints, the last ending exactly at the image's height. A
    // plain image reports no pass end.
    const CDecoded d = DecodeAll(MakeGif(plain));
    ASSERT_EQ(d.rows.size(), 15u);
    EXPECT_EQ(d.rows[0], std::make_pair(0, 8));
    EXPECT_EQ(d.rows[14], std::make_pair(112, 120));
    EXPECT_EQ(d.nPassEnds, 0);

    // 600 rows: a period of 10. The first 10 rows of pass 0 are rows 0 to 72 and their copies.
    CGifSpec tall = Spec(2, 600, 4, 31);
    tall.bInterlaced = true;
    const CDecoded t = DecodeAll(MakeGif(tall));
    ASSERT_FALSE(t.rows.empty());
    // The tenth row of the first pass is 9 * 8 = 72, and its copies fill the rows up to 79, so the
    // bottom is 80.
    EXPECT_EQ(t.rows[0], std::make_pair(0, 80));
    // Four passes give three calls: one of the passes ends without a call.
    EXPECT_EQ(t.nPassEnds, 3);
    EXPECT_EQ(t.pixels, tall.pixels);
}

TEST(GifDecoderTest, ColoursComeFromTheImageTableElseTheFileTable) {
    CGifSpec s = Spec(3, 2, 4, 40);
    CDecoded d = DecodeAll(MakeGif(s));
    ASSERT_EQ(d.nColors, 4);
    // Blue, green, red, 0 for entry 2 of (6, 10, 14).
    EXPECT_EQ(std::vector<uint8_t>(d.colors.begin() + 8, d.colors.begin() + 12),
              (std::vector<uint8_t>{14, 10, 6, 0}));

    // Eight entries, where the file's own table has four, so the count alone shows which table was
    // used. Entry 3 is (9, 8, 7) and is read back from byte 12 as 7, 8, 9, 0.
    s.localRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    d = DecodeAll(MakeGif(s));
    ASSERT_EQ(d.nColors, 8);
    EXPECT_EQ(std::vector<uint8_t>(d.colors.begin(), d.colors.begin() + 4),
              (std::vector<uint8_t>{0, 0, 255, 0}));
    EXPECT_EQ(std::vector<uint8_t>(d.colors.begin() + 12, d.colors.begin() + 16),
              (std::vector<uint8_t>{7, 8, 9, 0}));
    EXPECT_EQ(d.pixels, s.pixels);

    // Neither table: the browser's palette.
    s.localRgb.clear();
    s.globalRgb.clear();
    d = DecodeAll(MakeGif(s));
    EXPECT_EQ(d.nColors, 256);
    EXPECT_EQ(d.pixels, s.pixels);
}

TEST(GifDecoderTest, TransparentPixelsStayInTheMask) {
    for (bool bInterlaced : {false, true}) {
        SCOPED_TRACE(bInterlaced);
        // A width of 19 does not fill whole mask bytes: a row needs three, with five bits of the
        // last unused, so a wrong mask stride or bit order shifts the later rows.
        CGifSpec s = Spec(19, 10, 4, 50);
        s.nTransparent = 2;
        s.bInterlaced = bInterlaced;
        const CDecoded d = DecodeAll(MakeGif(s));
        EXPECT_EQ(d.nTransparent, 2);
        // The pixels keep index 2 where the mask marks them transparent; the mask is an addition
        // and replaces nothing.
        EXPECT_EQ(d.pixels, s.pixels);
        ASSERT_EQ(d.mask.size(), s.pixels.size());
        for (size_t i = 0; i < d.mask.size(); ++i)
            EXPECT_EQ(d.mask[i], s.pixels[i] == 2 ? 1 : 0) << i;

        // Without the mask the index is still reported, for the background colour to replace.
        const CDecoded n = DecodeAll(MakeGif(s), false);
        EXPECT_EQ(n.nTransparent, 2);
        EXPECT_TRUE(n.mask.empty());
    }
}

TEST(GifDecoderTest, DataThatEndsEarlyKeepsWhatDecodedAndFillsTheRest) {
    CGifSpec s = Spec(10, 6, 4, 60);
    s.nTransparent = 3;
    const std::string file = MakeGif(s);

    struct Case {
        const char* pszName;
        std::string data;
    };
    CGifSpec noEnd = s;
    noEnd.bOmitEndCode = true;
    std::string noEndFile = MakeGif(noEnd);
    // Half of the code stream, then the sub-blocks' terminator.
    const std::vector<uint8_t> codes = EncodeLzw(s.pixels, s.nMinCodeSize, 0, true);
    // Header, table of four, graphic control block, descriptor and code size come first.
    const size_t nCodesAt = 13 + 12 + 8 + 10 + 1;
    // Keeps everything up to and including the code size byte, 44 bytes in all, so the shortened
    // stream starts where the real one did.
    std::string early = file.substr(0, nCodesAt);
    // A sub-block's length is one byte, so half the stream has to stay between 1 and 255 bytes;
    // these 60 pixels keep it well inside that.
    early += static_cast<char>(codes.size() / 2);
    early.append(reinterpret_cast<const char*>(codes.data()), codes.size() / 2);
    early += '\0';
    early += ';';
    // Cutting 12 bytes takes the trailer, the sub-blocks' terminator and the last 10 bytes before
    // them. The second case is well formed as a file and short only in its codes.
    const Case cases[] = {
        {"the file cut in its code stream", file.substr(0, file.size() - 12)},
        {"the code stream ends before its end code", early},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CDecoded d = DecodeAll(c.data);
        EXPECT_EQ(d.nResult, CGifDecoder::GIF_PARTIAL);
        ASSERT_EQ(d.pixels.size(), s.pixels.size());
        // Some leading pixels came through; everything after the last decoded one is the fill.
        size_t nSame = 0;
        // A lost pixel whose true value is 3 matches the fill by chance and can carry nSame past
        // the last decoded pixel. That does no harm, since the pixels after it are fill too.
        while (nSame < s.pixels.size() && d.pixels[nSame] == s.pixels[nSame])
            ++nSame;
        EXPECT_GT(nSame, 0u);
        // At least one pixel has to differ, otherwise the loop below would check nothing.
        EXPECT_LT(nSame, s.pixels.size());
        for (size_t i = nSame + 1; i < d.pixels.size(); ++i) {
            EXPECT_EQ(d.pixels[i], 3) << i;
            EXPECT_EQ(d.mask[i], 1) << i;
        }
    }
    // The same pixels without the end code are still the whole image: every row was written.
    EXPECT_EQ(DecodeAll(noEndFile).nResult, CGifDecoder::GIF_COMPLETE);
    EXPECT_EQ(DecodeAll(noEndFile).pixels, s.pixels);
}

TEST(GifDecoderTest, RefusesWhatIsNoImage) {
    CGifSpec s = Spec(4, 4, 4, 70);
    std::string minOne = MakeGif(s);
    std::string minTen = minOne;
    // The sum is 35. This file has no transparency and so no graphic control block, whose 8 bytes
    // the offset in the test above includes.
    const size_t nMinAt = 13 + 12 + 10; // header, table of 4, descriptor; then the code size
    minOne[nMinAt] = 1;
    minTen[nMinAt] = 10;
    CGifSpec zero = s;
    zero.nWidth = 0;
    zero.pixels.clear();
    // The size is patched into a one-pixel file, since a real one would need 65535 * 65535 =
    // 4294836225 pixels, more than a signed 32-bit int can count. Width and height are two bytes
    // each, at offsets 5 and 7 of the descriptor.
    CGifSpec huge = Spec(1, 1, 4, 71);
    std::string hugeFile = MakeGif(huge);
    hugeFile[13 + 12 + 5] = static_cast<char>(0xFF); // width 65535
    hugeFile[13 + 12 + 6] = static_cast<char>(0xFF);
    hugeFile[13 + 12 + 7] = static_cast<char>(0xFF); // height 65535
    hugeFile[13 + 12 + 8] = static_cast<char>(0xFF);
    struct Case {
        const char* pszName;
        std::string data;
    };
    const Case cases[] = {
        {"not GIF", "PNG\x89 and then some bytes"},
        {"code size 1", minOne},
        {"code size 10", minTen},
        {"width 0", MakeGif(zero)},
        {"65535 by 65535", hugeFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CDecoded d = DecodeAll(c.data);
        EXPECT_EQ(d.nResult, CGifDecoder::GIF_NOT_IMAGE);
        // The refusal has to come before OnImageSize, so a caller never prepares for an image that
        // will not come.
        EXPECT_EQ(d.nSizeCalls, 0);
    }
    // A header cut short is only unfinished.
    EXPECT_EQ(DecodeAll(MakeGif(s).substr(0, 10)).nResult, CGifDecoder::GIF_PARTIAL);
}

TEST(GifDecoderTest, AStopEndsTheDecodeAtARowEnd) {
    CGifSpec s = Spec(12, 40, 16, 80);
    const CDecoded d = DecodeAll(MakeGif(s), true, 5);
    EXPECT_EQ(d.nResult, CGifDecoder::GIF_PARTIAL);
    ASSERT_EQ(d.pixels.size(), s.pixels.size());
    // A limit of 5 lets six rows through, because the sink first answers yes on the sixth
    // question, and that row is already written.
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.begin() + 6 * 12, s.pixels.begin()));
    // This file has no transparent index, so the rows never reached hold 0, unlike the early-end
    // test where they hold the transparent index.
    EXPECT_TRUE(std::all_of(d.pixels.begin() + 6 * 12, d.pixels.end(), [](uint8_t p) { return p == 0; }));
}

} // namespace
