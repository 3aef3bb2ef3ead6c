// GDI bitmaps, palettes and memory DCs: handles, sharing copies, selection rules, pixels.
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises bitmaps, palettes and memory DCs through the wrapper classes as well as the plain
// handle functions. The tests make a memory DC with CreateCompatibleDC, put an object into it and
// judge the result by pixels read back, returned counts or null handles. The order of selection
// carries the bitmap tests: a bitmap has to leave its DC before DeleteObject accepts it or another
// DC takes it, so the previous object is selected back first.
class BitmapTest : public IsolatedTest {};

TEST_F(BitmapTest, MemoryDcDrawsIntoItsBitmapWithoutADisplay) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(GetObjectType(dc.GetSafeHdc()), static_cast<DWORD>(OBJ_MEMDC));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 3, 1, 32, nullptr));
    BITMAP bm{};
    ASSERT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);

    CBitmap* pOld = dc.SelectObject(&bitmap);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetPixel(3, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(10, 20, 30));
    // Column 4 is one past the end of a bitmap 4 pixels wide. A write or read outside the bitmap
    // reports CLR_INVALID.
    EXPECT_EQ(dc.SetPixel(4, 0, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(-1, 0), CLR_INVALID);

    // A selected bitmap cannot be deleted or sit in a second DC.
    EXPECT_FALSE(DeleteObject(bitmap.m_hObject));
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(&dc));
    EXPECT_EQ(other.SelectObject(&bitmap), nullptr);
    dc.SelectObject(pOld);
    EXPECT_NE(other.SelectObject(&bitmap), nullptr);
}

TEST_F(BitmapTest, BitsAreReadAsRowsOfWords) {
    // 10 pixels wide, 1 bit: one word per row, most significant bit first.
    const BYTE bits[] = {0x80, 0x40, 0xFF, 0xC0};
    HBITMAP h = CreateBitmap(10, 2, 1, 1, bits);
    ASSERT_NE(h, nullptr);
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hdc, h);
    ASSERT_NE(hOld, nullptr);
    // Byte 0x80 is 1000 0000, so pixel 0 is set and pixel 1 is not. The row's second byte, 0x40,
    // holds pixels 8 and 9 in its top two bits, and 01 sets pixel 9.
    EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(hdc, 9, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc, 8, 1), RGB(255, 255, 255));
    // SetPixel returns the colour really stored: one bit per pixel has no dark grey, so it comes
    // back as black.
    EXPECT_EQ(SetPixel(hdc, 8, 1, RGB(20, 20, 20)), RGB(0, 0, 0));
    SelectObject(hdc, hOld);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(CreateBitmap(0, 1, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1, 1, 1, 8, nullptr), nullptr);
}

TEST_F(BitmapTest, CopyImageSharesUntilOneSideIsDrawnInto) {
    HBITMAP hOriginal = CreateBitmap(2, 2, 1, 32, nullptr);
    HBITMAP hCopy = static_cast<HBITMAP>(CopyImage(hOriginal, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    ASSERT_NE(hCopy, nullptr);
    EXPECT_NE(hCopy, hOriginal);
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hdc, hCopy);
    SetPixel(hdc, 0, 0, RGB(255, 255, 255));
    SelectObject(hdc, hOld);
    // Read from the bitmap's own data, without a DC. Both sides started black, so white in the
    // copy alone shows that the write separated them.
    EXPECT_EQ(ColorRefFromRgb(LookupBitmap(hOriginal)->m_image.pixel(0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(ColorRefFromRgb(LookupBitmap(hCopy)->m_image.pixel(0, 0)), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(hOriginal));
    EXPECT_EQ(GetObjectType(hCopy), static_cast<DWORD>(OBJ_BITMAP));
    DeleteDC(hdc);
    DeleteObject(hCopy);
}

TEST_F(BitmapTest, PaletteIsKeptAsData) {
    // LOGPALETTE already contains one PALETTEENTRY, so room for two more gives the three that are
    // filled in below.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(buffer.data());
    pLog->palVersion = 0x300;
    pLog->palNumEntries = 3;
    pLog->palPalEntry[0] = {1, 2, 3, 0};
    pLog->palPalEntry[1] = {4, 5, 6, 0};
    pLog->palPalEntry[2] = {7, 8, 9, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(pLog));
    EXPECT_EQ(palette.GetEntryCount(), 3);
    PALETTEENTRY entries[4] = {};
    // Four entries are asked for from index 1, but just 1 and 2 exist, so the count is 2.
    // entries[1] is then palette entry 2, whose blue is 9.
    EXPECT_EQ(palette.GetPaletteEntries(1, 4, entries), 2u);
    EXPECT_EQ(entries[1].peBlue, 9);
    EXPECT_EQ(palette.GetPaletteEntries(3, 1, entries), 0u);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.SelectPalette(&palette, FALSE), nullptr);
    EXPECT_EQ(dc.RealizePalette(), 0u);
    // PALETTERGB sets a flag in the high byte; the answer is the plain colour without it.
    EXPECT_EQ(dc.GetNearestColor(PALETTERGB(12, 34, 56)), RGB(12, 34, 56));

    // The rest of the buffer is unchanged since the successful call, so the null result is due to
    // the version.
    pLog->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(pLog), nullptr);
}

} // namespace
