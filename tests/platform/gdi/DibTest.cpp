// Device-independent bits into bitmaps, monochrome bits, and drawing through a mask with SRCAND and
// SRCPAINT.
#include "platform/gdi/GdiData.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how 8-bit DIBs become bitmaps, and how a one-bit mask combines with an image. MakeDib
// lays out header, colour table and padded rows from a list of indices; CreateDIBitmap or
// SetDIBits turns these into a bitmap, and Pixel reads the result straight from the bitmap's data.
// The mask test works through DCs instead, where SRCAND has to run before SRCPAINT: the first
// clears the opaque places that the second then fills.
class DibTest : public IsolatedTest {
protected:
    static COLORREF Pixel(HBITMAP h, int x, int y) {
        // A handle that cannot be looked up gives CLR_INVALID, so the caller's comparison fails
        // instead of a null pointer being followed.
        auto p = LookupBitmap(h);
        return p ? ColorRefFromRgb(p->m_image.pixel(x, y)) : CLR_INVALID;
    }
    // An 8-bit DIB of the given rows (indices), with colours 0 red, 1 green, 2 blue, 3 white.
    struct CDib {
        // BITMAPINFO declares a single colour, so raw bytes provide the space for a header
        // followed by four.
        std::vector<BYTE> info = std::vector<BYTE>(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
        std::vector<BYTE> bits;
        BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    };
    // The indices are in memory order, row by row without padding. There must be at least nWidth *
    // nHeight of them, and values below 4 to stay within the colour table.
    static CDib MakeDib(int nWidth, int nHeight, bool bTopDown, const std::vector<BYTE>& indices) {
        CDib dib;
        BITMAPINFOHEADER& h = dib.Info()->bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = nWidth;
        // The sign of the height carries the row order: negative means that the first row in
        // memory is the top one.
        h.biHeight = bTopDown ? -nHeight : nHeight;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biCompression = BI_RGB;
        // Zero would stand for the full 256 colours of an 8-bit DIB, more than the table here
        // holds.
        h.biClrUsed = 4;
        // RGBQUAD starts with blue, so {0, 0, 255, 0} is red and {255, 0, 0, 0} is blue.
        const RGBQUAD colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
        for (int i = 0; i < 4; ++i)
            dib.Info()->bmiColors[i] = colours[i];
        // DIB rows are padded to a multiple of four bytes: a width of 2 takes (2 + 3) & ~3 = 4
        // bytes, and a width of 4 stays at 4.
        const int nStride = (nWidth + 3) & ~3;
        dib.bits.assign(static_cast<size_t>(nStride * nHeight), 0);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                dib.bits[static_cast<size_t>(y * nStride + x)] = indices[static_cast<size_t>(y * nWidth + x)];
        return dib;
    }
};

TEST_F(DibTest, EightBitRowsTakeTheirColoursTopDownOrBottomUp) {
    const std::vector<BYTE> indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1};
    for (bool bTopDown : {true, false}) {
        SCOPED_TRACE(bTopDown);
        CDib dib = MakeDib(4, 3, bTopDown, indices);
        HBITMAP h = CreateDIBitmap(nullptr, &dib.Info()->bmiHeader, CBM_INIT, dib.bits.data(), dib.Info(),
                                   DIB_RGB_COLORS);
        ASSERT_NE(h, nullptr);
        // Memory row 0 is the top row of a top-down DIB and the bottom row of the other kind.
        const int yFirst = bTopDown ? 0 : 2;
        EXPECT_EQ(Pixel(h, 0, yFirst), RGB(255, 0, 0));
        EXPECT_EQ(Pixel(h, 1, yFirst), RGB(0, 255, 0));
        EXPECT_EQ(Pixel(h, 2, yFirst), RGB(0, 0, 255));
        EXPECT_EQ(Pixel(h, 3, yFirst), RGB(255, 255, 255));
        // The middle row stays in the middle either way; its indices are 3, 2, 1, 0, so the last
        // pixel is red.
        EXPECT_EQ(Pixel(h, 3, 1), RGB(255, 0, 0));

        // Rows set later, from a start row: only those change.
        std::vector<BYTE> row(4, 3);
        // The buffer holds just the row being set. Start row 2 counts in the DIB's own order: y =
        // 2 when top-down, y = 0 when bottom-up. That row was green before, while the middle row
        // keeps its white and blue.
        EXPECT_EQ(SetDIBits(nullptr, h, 2, 1, row.data(), dib.Info(), DIB_RGB_COLORS), 1);
        EXPECT_EQ(Pixel(h, 0, bTopDown ? 2 : 0), RGB(255, 255, 255));
        EXPECT_EQ(Pixel(h, 0, 1), RGB(255, 255, 255));
        EXPECT_EQ(Pixel(h, 1, 1), RGB(0, 0, 255));
        DeleteObject(h);
    }
}

TEST_F(DibTest, AMaskAndSrcAndThenSrcPaintShowTheBackgroundThrough) {
    // Destination: all grey. Image: red where opaque, black where transparent. Mask: 1 (white) where
    // transparent.
    HDC hDest = CreateCompatibleDC(nullptr);
    HBITMAP hDestBitmap = CreateBitmap(3, 1, 1, 32, nullptr);
    SelectObject(hDest, hDestBitmap);
    const RECT all = {0, 0, 3, 1};
    HBRUSH hGrey = CreateSolidBrush(RGB(100, 100, 100));
    FillRect(hDest, &all, hGrey);

    // A 32-bit pixel reads 0x00RRGGBB, so the outer two are red.
    const DWORD image[3] = {0x00FF0000, 0, 0x00FF0000};
    HDC hImage = CreateCompatibleDC(nullptr);
    HBITMAP hImageBitmap = CreateBitmap(3, 1, 1, 32, image);
    SelectObject(hImage, hImageBitmap);
    // Bits: opaque, transparent, opaque; the word-padded row of a monochrome bitmap.
    const BYTE maskBits[2] = {0x40, 0};
    HDC hMask = CreateCompatibleDC(nullptr);
    HBITMAP hMaskBitmap = CreateBitmap(3, 1, 1, 1, nullptr);
    EXPECT_EQ(SetBitmapBits(hMaskBitmap, sizeof(maskBits), maskBits), 2);
    SelectObject(hMask, hMaskBitmap);

    // When a one-bit source is copied to a colour DC, its 1 bits take the background colour and
    // its 0 bits the text colour. White leaves the destination unchanged under AND, and black
    // clears it.
    SetBkColor(hDest, RGB(255, 255, 255));
    SetTextColor(hDest, RGB(0, 0, 0));
    ASSERT_TRUE(BitBlt(hDest, 0, 0, 3, 1, hMask, 0, 0, SRCAND));
    // After the AND the row is black, grey, black. OR with red, black, red then gives red, grey,
    // red.
    ASSERT_TRUE(BitBlt(hDest, 0, 0, 3, 1, hImage, 0, 0, SRCPAINT));
    EXPECT_EQ(Pixel(hDestBitmap, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(hDestBitmap, 1, 0), RGB(100, 100, 100));
    EXPECT_EQ(Pixel(hDestBitmap, 2, 0), RGB(255, 0, 0));

    EXPECT_EQ(GetDeviceCaps(hDest, BITSPIXEL) * GetDeviceCaps(hDest, PLANES), 32);
    // The bitmaps are still selected, and a selected bitmap cannot be deleted, so the DCs go
    // first.
    DeleteDC(hDest);
    DeleteDC(hImage);
    DeleteDC(hMask);
    DeleteObject(hDestBitmap);
    DeleteObject(hImageBitmap);
    DeleteObject(hMaskBitmap);
    DeleteObject(hGrey);
}

TEST_F(DibTest, RefusesWhatItCannotRead) {
    CDib dib = MakeDib(2, 2, true, {0, 1, 2, 3});
    HBITMAP h = CreateBitmap(2, 2, 1, 32, nullptr);
    dib.Info()->bmiHeader.biBitCount = 4;
    EXPECT_EQ(SetDIBits(nullptr, h, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);
    // Back to a depth that is accepted, so that the next refusal comes from the null bitmap alone.
    dib.Info()->bmiHeader.biBitCount = 8;
    EXPECT_EQ(SetDIBits(nullptr, nullptr, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 0);
    // Rows past the DIB's height are not read.
    EXPECT_EQ(SetDIBits(nullptr, h, 1, 5, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 1);
    DeleteObject(h);
}

} // namespace
