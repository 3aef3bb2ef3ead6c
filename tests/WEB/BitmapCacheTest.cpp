// The bitmap cache: keys by document, capacity, ownership of the bitmaps; the fixed palette.
#include "WEB/BitmapCache.h"
#include "WEB/FixedPalette.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"
#include "platform/kernel/Thread.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Every test gets its own empty m_cache, so entry indices start at 0 again. MakeImage and
// FirstPixel form a round trip: a colour goes in as pixel data and is read back as a COLORREF, so
// a test can tell which image a handle shows without comparing handles.
class BitmapCacheTest : public IsolatedTest {
protected:
    // A 2x1 bitmap whose first pixel has the given colour.
    static HBITMAP MakeImage(COLORREF cr) {
        // A COLORREF keeps red in its low byte, while a 32-bit pixel keeps blue there, so the two
        // ends are swapped. RGB(10, 20, 30) is 0x001E140A and becomes the pixel 0x000A141E.
        DWORD bits[2] = {static_cast<DWORD>(GetBValue(cr) | (GetGValue(cr) << 8) | (GetRValue(cr) << 16)), 0};
        return CreateBitmap(2, 1, 1, 32, bits);
    }
    static COLORREF FirstPixel(HBITMAP h) {
        // A handle that names no bitmap gives CLR_INVALID, which no RGB() value equals, so a
        // failed lookup fails the comparison instead of dereferencing null.
        auto p = LookupBitmap(h);
        return p ? ColorRefFromRgb(p->m_image.pixel(0, 0)) : CLR_INVALID;
    }
    CBitmapCache m_cache;
};

TEST_F(BitmapCacheTest, FindsTheSameDocumentWhateverTheFragment) {
    HBITMAP hImage = MakeImage(RGB(10, 20, 30));
    ASSERT_TRUE(m_cache.Add(CUrl("http://h/a.gif#top"), hImage, nullptr));
    struct Case {
        const char* pszUrl;
        int nExpect;
    };
    // Scheme and host compare without case, port 80 is the default for http, and the fragment is
    // ignored. The path keeps its case, so A.gif is another document, as is the same path on
    // another port or host.
    const Case cases[] = {
        {"http://h/a.gif", 0},  {"http://H/a.gif#other", 0}, {"HTTP://h:80/a.gif", 0},
        {"http://h/A.gif", -1}, {"http://h:81/a.gif", -1},   {"http://g/a.gif", -1},
        {"mailto:someone", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        EXPECT_EQ(m_cache.Find(CUrl(c.pszUrl)), c.nExpect);
    }
    DeleteObject(hImage);
}

TEST_F(BitmapCacheTest, AddRefusesDuplicatesInvalidUrlsAndMissingImages) {
    HBITMAP hFirst = MakeImage(RGB(1, 2, 3));
    HBITMAP hSecond = MakeImage(RGB(4, 5, 6));
    EXPECT_TRUE(m_cache.Add(CUrl("http://h/x.gif"), hFirst, nullptr));
    // Without its fragment this URL is already a key, so the second image is refused and does not
    // replace the first.
    EXPECT_FALSE(m_cache.Add(CUrl("http://h/x.gif#again"), hSecond, nullptr));
    EXPECT_FALSE(m_cache.Add(CUrl(), hSecond, nullptr));
    EXPECT_FALSE(m_cache.Add(CUrl("http://h/none.gif"), nullptr, nullptr));
    EXPECT_EQ(m_cache.Find(CUrl("http://h/none.gif")), -1);
    // The first image stays the entry's.
    HBITMAP hFound = m_cache.Lookup(CUrl("http://h/x.gif"));
    EXPECT_EQ(FirstPixel(hFound), RGB(1, 2, 3));
    DeleteObject(hFound);
    DeleteObject(hFirst);
    DeleteObject(hSecond);
}

// Images are numbered from 0, so the 64 accepted ones end at 63.gif. The same bitmap serves them
// all, because duplicates are judged by URL and not by handle.
TEST_F(BitmapCacheTest, The65thImageIsNotCached) {
    HBITMAP hImage = MakeImage(RGB(9, 9, 9));
    for (int i = 0; i < CBitmapCache::nMaxEntries; ++i)
        ASSERT_TRUE(m_cache.Add(CUrl(("http://h/" + std::to_string(i) + ".gif").c_str()), hImage, nullptr))
            << i;
    // A full cache refuses the newcomer and evicts nothing: 63.gif keeps index 63. Only RemoveAll
    // makes room, after which the same Add succeeds.
    EXPECT_FALSE(m_cache.Add(CUrl("http://h/64.gif"), hImage, nullptr));
    EXPECT_EQ(m_cache.Find(CUrl("http://h/63.gif")), 63);
    EXPECT_EQ(m_cache.Find(CUrl("http://h/64.gif")), -1);
    m_cache.RemoveAll();
    EXPECT_EQ(m_cache.Find(CUrl("http://h/0.gif")), -1);
    EXPECT_TRUE(m_cache.Add(CUrl("http://h/64.gif"), hImage, nullptr));
    DeleteObject(hImage);
}

TEST_F(BitmapCacheTest, LookupGivesHandlesOfTheCallersOwn) {
    HBITMAP hImage = MakeImage(RGB(200, 100, 50));
    // Null bits leave the mask's pixels undefined, so the test checks only the type of the mask it
    // gets back.
    HBITMAP hMask = CreateBitmap(2, 1, 1, 1, nullptr);
    ASSERT_TRUE(m_cache.Add(CUrl("http://h/m.gif"), hImage, hMask));

    HBITMAP hGotImage = nullptr, hGotMask = nullptr;
    // Lookup hands the image back twice, as its result and through the first pointer, and both
    // must be the same handle.
    EXPECT_EQ(m_cache.Lookup(CUrl("http://h/m.gif"), &hGotImage, &hGotMask), hGotImage);
    ASSERT_NE(hGotImage, nullptr);
    ASSERT_NE(hGotMask, nullptr);
    EXPECT_NE(hGotImage, hImage);
    EXPECT_EQ(FirstPixel(hGotImage), RGB(200, 100, 50));
    EXPECT_EQ(GetObjectType(hGotMask), static_cast<DWORD>(OBJ_BITMAP));

    // Emptying the cache leaves every caller's bitmaps drawable: the adder's and the looker-up's.
    m_cache.RemoveAll();
    EXPECT_EQ(FirstPixel(hImage), RGB(200, 100, 50));
    EXPECT_EQ(FirstPixel(hGotImage), RGB(200, 100, 50));
    EXPECT_EQ(GetObjectType(hGotMask), static_cast<DWORD>(OBJ_BITMAP));
    // DeleteObject succeeds for all four, so each handle is still live and none was freed by
    // RemoveAll or shares its object with another.
    for (HBITMAP h : {hImage, hMask, hGotImage, hGotMask})
        EXPECT_TRUE(DeleteObject(h));

    // Absent: null image and mask.
    hGotImage = hGotMask = reinterpret_cast<HBITMAP>(1);
    // Both variables were set to 1 beforehand, so the nulls below prove that a miss writes to
    // them.
    EXPECT_EQ(m_cache.Lookup(CUrl("http://h/m.gif"), &hGotImage, &hGotMask), nullptr);
    EXPECT_EQ(hGotImage, nullptr);
    EXPECT_EQ(hGotMask, nullptr);
}

TEST_F(BitmapCacheTest, EntryKeepsThePixelsItWasGivenWhenTheCallerDrawsOn) {
    HBITMAP hImage = MakeImage(RGB(0, 0, 255));
    ASSERT_TRUE(m_cache.Add(CUrl("http://h/c.gif"), hImage, nullptr));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HGDIOBJ hOld = dc.SelectObject(static_cast<HGDIOBJ>(hImage));
    ASSERT_NE(hOld, nullptr);
    dc.SetPixel(0, 0, RGB(255, 0, 0));
    // The bitmap has to leave the device context before its pixels are checked and the handle is
    // deleted, since GDI does not delete a bitmap that is still selected.
    dc.SelectObject(hOld);
    EXPECT_EQ(FirstPixel(hImage), RGB(255, 0, 0));
    HBITMAP hCached = m_cache.Lookup(CUrl("http://h/c.gif"));
    EXPECT_EQ(FirstPixel(hCached), RGB(0, 0, 255));
    DeleteObject(hCached);
    DeleteObject(hImage);
}

TEST_F(BitmapCacheTest, DecoderThreadsAddWhileTheInterfaceThreadLooksUpAndEmpties) {
    struct Shared {
        CBitmapCache* pCache;
        HBITMAP hImage;
        std::atomic<int> nAdded{0};
    } shared{&m_cache, MakeImage(RGB(3, 3, 3))};
    auto adder = [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        // Keys run from 0 to 79 while the cache holds 64, so Add can meet a free slot, a duplicate
        // or a full cache. Only successes are counted, atomically because three threads share the
        // counter.
        for (int i = 0; i < 200; ++i)
            if (s->pCache->Add(CUrl(("http://h/" + std::to_string(i % 80) + ".gif").c_str()), s->hImage,
                               nullptr))
                ++s->nAdded;
        return 0;
    };
    HANDLE threads[3];
    for (HANDLE& h : threads)
        h = CreateThread(nullptr, 0, adder, &shared, 0, nullptr);
    for (int i = 0; i < 200; ++i) {
        // Null is a normal outcome here: the key may not have been added yet or may just have been
        // removed. A handle that does come back belongs to this thread and must be deletable, even
        // if the entry has gone meanwhile.
        if (HBITMAP h = m_cache.Lookup(CUrl(("http://h/" + std::to_string(i % 80) + ".gif").c_str()))) {
            EXPECT_TRUE(DeleteObject(h));
        }
        if (i % 50 == 0)
            m_cache.RemoveAll();
    }
    // The adders hold a pointer to shared, which lives on this stack, so they must have ended
    // before the counter is read and the image deleted.
    ASSERT_EQ(WaitForMultipleObjects(3, threads, TRUE, 10000), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        CloseHandle(h);
    EXPECT_GT(shared.nAdded.load(), 0);
    DeleteObject(shared.hImage);
}

TEST(FixedPaletteTest, HoldsTheGivenEntries) {
    struct Case {
        int nIndex;
        BYTE r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 0},        {1, 191, 0, 0},       {7, 193, 192, 191},   {9, 165, 201, 240},
        {10, 129, 0, 0},     {15, 1, 129, 128},    {16, 8, 7, 7},        {17, 0, 0, 64},
        {88, 57, 136, 40},   {140, 140, 141, 140}, {200, 216, 239, 39},  {216, 192, 96, 192},
        {219, 63, 128, 192}, {245, 223, 223, 192}, {246, 255, 250, 240}, {249, 254, 0, 0},
        {254, 0, 255, 254},  {255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        // The table is a flat run of red, green and blue bytes, so entry 7 starts at byte 21.
        EXPECT_EQ(g_fixedPalette[3 * c.nIndex], c.r);
        EXPECT_EQ(g_fixedPalette[3 * c.nIndex + 1], c.g);
        EXPECT_EQ(g_fixedPalette[3 * c.nIndex + 2], c.b);
    }
    // The blue block: blue near 191 throughout.
    for (int i = 216; i < 246; ++i)
        EXPECT_NEAR(g_fixedPalette[3 * i + 2], 191, 2) << i;
}

TEST(FixedPaletteTest, LogicalPaletteCopiesTheTable) {
    HPALETTE hPal = CreateFixedPalette();
    ASSERT_NE(hPal, nullptr);
    std::vector<PALETTEENTRY> entries(256);
    ASSERT_EQ(GetPaletteEntries(hPal, 0, 256, entries.data()), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed, g_fixedPalette[3 * i]);
        EXPECT_EQ(entries[i].peGreen, g_fixedPalette[3 * i + 1]);
        EXPECT_EQ(entries[i].peBlue, g_fixedPalette[3 * i + 2]);
        EXPECT_EQ(entries[i].peFlags, 0);
    }
    // Realising it on true colour changes nothing.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // SelectPalette returns the palette it replaces: null the first time, and hPal itself on the
    // repeat below, which shows that the first call took effect.
    EXPECT_EQ(SelectPalette(dc, hPal, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(SelectPalette(dc, hPal, FALSE), hPal);
    EXPECT_TRUE(DeleteObject(hPal));
}

} // namespace
