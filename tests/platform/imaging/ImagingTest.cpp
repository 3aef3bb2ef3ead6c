// The imaging library: the header query, the bands of a load, painting bands into a bitmap, files that
// are no JPEG or end early, and a stop from the band callback.
#include "platform/imaging/Imaging.h"

#include "platform/gdi/GdiData.h"

#include "tests/support/JpegWriter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The "file" the callbacks read: one at a time, as the library is used.
struct CMemoryFile {
    // The whole content of the simulated file. Tests assign it before they query or load, and the
    // name passed to the library plays no part.
    std::string data;
    long nPos = 0;
    int nOpens = 0;
    // Upper limit for a single read, to imitate a source that delivers little at a time; 0 means
    // no limit.
    int nMaxRead = 0;
} g_file;

// Rewinds on each open, so the header query and the load that follows both start at the first
// byte. The handle is a dummy, and the other callbacks ignore it.
INT_PTR Open(LPCSTR) {
    ++g_file.nOpens;
    g_file.nPos = 0;
    return 1;
}

int Read(INT_PTR, void* pBuffer, int n) {
    const long nLeft = static_cast<long>(g_file.data.size()) - g_file.nPos;
    // Gives a short count near the end: with 10 bytes of data and the position at 8, a request for
    // 4 takes 2, and the next one takes 0.
    int nTake = static_cast<int>(std::min<long>(n, std::max<long>(nLeft, 0)));
    if (g_file.nMaxRead > 0)
        nTake = std::min(nTake, g_file.nMaxRead);
    std::memcpy(pBuffer, g_file.data.data() + g_file.nPos, static_cast<size_t>(nTake));
    g_file.nPos += nTake;
    return nTake;
}

int Close(INT_PTR) {
    return 1;
}

long Seek(INT_PTR, long nOffset, int nOrigin) {
    g_file.nPos = nOrigin == 0 ? nOffset : nOrigin == 1 ? g_file.nPos + nOffset : 0;
    // Keeps the position between 0 and the size, so that Read never copies from outside the data:
    // in a file of 20 bytes, a seek to 30 ends at 20.
    g_file.nPos = std::clamp<long>(g_file.nPos, 0, static_cast<long>(g_file.data.size()));
    return g_file.nPos;
}

int Write(INT_PTR, const void*, int) {
    return 0;
}

// Travels through ImgLoadFile as the opaque state pointer and comes back in OnBand: where to
// paint, which bands have arrived, and when to stop.
struct CBands {
    HDC hdc = nullptr;
    std::vector<std::pair<int, int>> bands;
    // Number of bands to accept before refusing the next one; a negative value never stops the
    // load.
    int nStopAfter = -1;
};

int OnBand(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState) {
    auto* pBands = static_cast<CBands*>(pState);
    // Tested before the band is recorded. With nStopAfter at 2, the third call finds two bands,
    // returns 0 and leaves the list at two.
    if (pBands->nStopAfter >= 0 && static_cast<int>(pBands->bands.size()) >= pBands->nStopAfter)
        return 0;
    pBands->bands.emplace_back(nFirstRow, nRows);
    const RECT rc = {0, 0, pBitmap->nWidth, pBitmap->nHeight};
    // The option belongs to the library and not to this call, so the old value is put back after
    // painting.
    const int nOld = ImgSetOption(IMG_OPTION_PAINT_DIRECT, 1);
    ImgPaintRows(pBands->hdc, pBitmap, 0, 0, &rc, &rc, SRCCOPY, nFirstRow, nFirstRow, nRows);
    ImgSetOption(IMG_OPTION_PAINT_DIRECT, nOld);
    return 1;
}

// Resets the shared g_file and installs the callbacks before each test, so that neither data nor a
// read limit carries over from the test before.
class ImagingTest : public IsolatedTest {
protected:
    void SetUp() override {
        IsolatedTest::SetUp();
        g_file = CMemoryFile();
        ImgSetFileIO(Open, Read, Close, Seek, Write);
    }
    // Loads g_file into a fresh bitmap; returns the load's result and the bitmap's bytes.
    int Load(int nWidth, int nHeight, CBands& bands, std::vector<uint8_t>* pRows) {
        HDC hdc = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
        // What is painted into the device context lands in this bitmap, which is where the rows
        // are read from after the load.
        SelectObject(hdc, hBitmap);
        // Has to be set before ImgLoadFile, because OnBand paints while the load is still running.
        bands.hdc = hdc;
        IMGBITMAP bitmap;
        ImgInitBitmap(&bitmap, nWidth, nHeight, 24);
        const int nResult =
            ImgLoadFile("1", &bitmap, 24, 0, IMG_LOAD_BANDS | IMG_LOAD_ALLOCATE, OnBand, &bands);
        auto pData = LookupBitmap(hBitmap);
        // Rows are appended from the top at four bytes a pixel, so a picture 67 wide gives 268
        // bytes a row. This must happen before the bitmap is deleted.
        pRows->clear();
        for (int y = 0; y < nHeight; ++y)
            pRows->insert(pRows->end(), pData->m_image.constScanLine(y),
                          pData->m_image.constScanLine(y) + nWidth * 4);
        DeleteDC(hdc);
        DeleteObject(hBitmap);
        return nResult;
    }
};

TEST_F(ImagingTest, BandsGiveTheRowsLibjpegGives) {
    struct Case {
        const char* pszName;
        int nWidth, nHeight;
        bool bGrey, bProgressive;
        int nMaxRead;
    };
    // The last two cases repeat earlier pictures with reads of at most 5 and 7 bytes, so markers
    // and coded data are split across many reads and must still decode to the same rows.
    const Case cases[] = {
        {"baseline", 67, 45, false, false, 0},
        {"progressive", 40, 33, false, true, 0},
        {"grey", 31, 70, true, false, 0},
        {"reads of a few bytes", 67, 45, false, false, 5},
        {"progressive in reads of a few bytes", 40, 33, false, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        g_file.data =
            MakeJpeg(c.nWidth, c.nHeight, TestPicture(c.nWidth, c.nHeight, c.bGrey), c.bGrey, c.bProgressive);
        g_file.nMaxRead = c.nMaxRead;
        IMGFILEINFO info;
        ImgInitFileInfo(&info);
        ASSERT_EQ(ImgFileInfo("1", &info), IMG_SUCCESS);
        EXPECT_EQ(info.nWidth, c.nWidth);
        EXPECT_EQ(info.nHeight, c.nHeight);
        // The header query reports the file's own depth, 8 for grey, although Load asks for 24
        // bits in each case.
        EXPECT_EQ(info.nBitsPerPixel, c.bGrey ? 8 : 24);

        CBands bands;
        std::vector<uint8_t> rows;
        EXPECT_EQ(Load(c.nWidth, c.nHeight, bands, &rows), IMG_SUCCESS);
        int nWidth = 0, nHeight = 0;
        // Compares byte for byte with a direct decode of the same data, so painting must neither
        // lose nor alter a pixel.
        EXPECT_EQ(rows, DecodeJpegDirectly(g_file.data, &nWidth, &nHeight));
        // The bands follow each other from the top, each of at most 16 rows.
        int nNext = 0;
        // Bands must join without gap or overlap: after one that starts at 0 with 16 rows, the
        // next has to start at 16. The sum at the end must be the full height.
        for (auto [nFirst, nRows] : bands.bands) {
            EXPECT_EQ(nFirst, nNext);
            EXPECT_GT(nRows, 0);
            EXPECT_LE(nRows, 16);
            nNext += nRows;
        }
        EXPECT_EQ(nNext, c.nHeight);
    }
}

TEST_F(ImagingTest, AFileThatEndsEarlyFinishesAsItCan) {
    const std::string whole = MakeJpeg(64, 256, TestPicture(64, 256, false), false, false);
    // Half the file still holds the complete header, so the query succeeds and the load knows the
    // full height, while the picture data breaks off.
    g_file.data = whole.substr(0, whole.size() / 2);
    IMGFILEINFO info;
    ImgInitFileInfo(&info);
    ASSERT_EQ(ImgFileInfo("1", &info), IMG_SUCCESS);
    CBands bands;
    std::vector<uint8_t> rows;
    EXPECT_EQ(Load(64, 256, bands, &rows), IMG_SUCCESS);
    int nWidth = 0, nHeight = 0;
    const std::vector<uint8_t> expected = DecodeJpegDirectly(whole, &nWidth, &nHeight);
    // The top rows came whole; every row was handed over.
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + 32 * 64 * 4, expected.begin()));
    // Shows that the cut really removed picture data; without it the test could pass on a complete
    // picture.
    EXPECT_NE(rows, expected);
    ASSERT_FALSE(bands.bands.empty());
    // The last band ends at row 256, so the load ran to the bottom in spite of the missing data.
    EXPECT_EQ(bands.bands.back().first + bands.bands.back().second, 256);
}

TEST_F(ImagingTest, WhatIsNoJpegIsRefused) {
    const std::string jpeg = MakeJpeg(8, 8, TestPicture(8, 8, false), false, false);
    // Nothing at all, another format, and a real JPEG cut so early that even the header query
    // fails, unlike the half file in the test above.
    const std::string cases[] = {"", "GIF89a not a JPEG at all", jpeg.substr(0, 20)};
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.size());
        g_file.data = data;
        IMGFILEINFO info;
        ImgInitFileInfo(&info);
        EXPECT_EQ(ImgFileInfo("1", &info), IMG_FAILURE);
        CBands bands;
        std::vector<uint8_t> rows;
        EXPECT_EQ(Load(8, 8, bands, &rows), IMG_FAILURE);
        // The refusal comes before the callback is ever called.
        EXPECT_TRUE(bands.bands.empty());
    }
}

TEST_F(ImagingTest, TheBandCallbackStopsTheLoad) {
    g_file.data = MakeJpeg(20, 100, TestPicture(20, 100, false), false, false);
    CBands bands;
    // A hundred rows in bands of at most 16 need at least seven bands, so stopping after two
    // really cuts the load short.
    bands.nStopAfter = 2;
    std::vector<uint8_t> rows;
    // A stop asked for by the callback is returned to the caller as a failure.
    EXPECT_EQ(Load(20, 100, bands, &rows), IMG_FAILURE);
    EXPECT_EQ(bands.bands.size(), 2u);
}

TEST_F(ImagingTest, PaintingKeepsToTheBandAndTheClip) {
    g_file.data = MakeJpeg(16, 16, TestPicture(16, 16, false), false, false);
    // Paints each band shifted 4 pixels right, clipped to x below 10.
    struct CState {
        HDC hdc;
    };
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    SelectObject(hdc, hBitmap);
    CState state{hdc};
    // The lambda captures nothing, because only then does it convert to the plain function pointer
    // the library takes. The device context therefore comes in through pState.
    auto OnShiftedBand = [](IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState) -> int {
        // Columns 4 to 19 are the target and the clip ends before 10, so only columns 4 to 9 may
        // change. The row count passed is five more than the band holds, which must not disturb
        // the result.
        const RECT dest = {4, 0, 20, 16};
        const RECT clip = {0, 0, 10, 16};
        ImgPaintRows(static_cast<CState*>(pState)->hdc, pBitmap, 0, 0, &dest, &clip, SRCCOPY, nFirstRow,
                     nFirstRow, nRows + 5);
        return 1;
    };
    IMGBITMAP bitmap;
    ImgInitBitmap(&bitmap, 16, 16, 24);
    ASSERT_EQ(ImgLoadFile("1", &bitmap, 24, 0, IMG_LOAD_BANDS, OnShiftedBand, &state), IMG_SUCCESS);
    int nWidth = 0, nHeight = 0;
    const std::vector<uint8_t> expected = DecodeJpegDirectly(g_file.data, &nWidth, &nHeight);
    auto pData = LookupBitmap(hBitmap);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb px = pData->m_image.pixel(x, y);
            if (x < 4 || x >= 10) {
                // The mask drops the alpha byte; outside the painted columns the colour must still
                // be black.
                EXPECT_EQ(px & 0xFFFFFF, 0u) << x << "," << y;
            } else {
                // Undoes the shift: the pixel at x 9, y 1 comes from source column 5, at byte (16
                // + 5) * 4 = 84. The bytes are in the order blue, green, red, hence the reversed
                // indexes.
                const uint8_t* p = expected.data() + (y * 16 + (x - 4)) * 4;
                EXPECT_EQ(px, qRgb(p[2], p[1], p[0])) << x << "," << y;
            }
        }
    }
    DeleteDC(hdc);
    DeleteObject(hBitmap);
}

} // namespace
