// Image lists: strips cut into images, the mask colour made transparent, icons scaled to the list,
// removal, and drawing with the highlight blend onto a memory DC.
#include "platform/commctrl/ImageList.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/IconData.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Checks image lists by drawing them onto a 40 by 20 memory bitmap and reading single pixels back.
// The fixture selects that bitmap into m_dc and fills it with kBackground, a colour none of the
// test images use, so a pixel that still has it was left transparent or not drawn on. MakeStrip
// builds source bitmaps whose images carry a magenta corner pixel, the one spot where masked and
// unmasked lists differ.
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kBackground = RGB(0, 0, 200);

class ImageListTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_target.CreateBitmap(40, 20, 1, 32, nullptr));
        m_pOld = m_dc.SelectObject(&m_target);
        Fill(kBackground);
    }
    // The old bitmap goes back before the members are destroyed, since m_target is destroyed ahead
    // of m_dc and a bitmap should not be deleted while selected.
    void TearDown() override { m_dc.SelectObject(m_pOld); }

    void Fill(COLORREF cr) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                m_dc.SetPixel(x, y, cr);
    }
    // A strip of nCount 16x16 images: image n is filled with colours[n], its top-left pixel magenta.
    static void MakeStrip(CBitmap& bitmap, const std::vector<COLORREF>& colours) {
        // Image n covers the columns from n * 16 to n * 16 + 15, so image 1 starts at 16 and its
        // magenta pixel is at (16, 0).
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateBitmap(16 * static_cast<int>(colours.size()), 16, 1, 32, nullptr));
        CBitmap* pOld = dc.SelectObject(&bitmap);
        for (size_t n = 0; n < colours.size(); ++n)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    dc.SetPixel(static_cast<int>(n) * 16 + x, y, (x == 0 && y == 0) ? kMagenta : colours[n]);
        // Deselected before returning, because a bitmap can be selected into only one DC at a time
        // and the list still has to read it.
        dc.SelectObject(pOld);
    }

    CDC m_dc;
    CBitmap m_target;
    CBitmap* m_pOld = nullptr;
};

TEST_F(ImageListTest, StripsAddSeveralImagesAndMaskColourDrawsTransparent) {
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 5, 5));
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    CBitmap strip;
    MakeStrip(strip, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(200, 200, 0)});
    // Add returns the index of the first new image: three images go in at 0, and the same strip
    // again at 3.
    EXPECT_EQ(list.Add(&strip, kMagenta), 0);
    EXPECT_EQ(list.Add(&strip, kMagenta), 3);
    EXPECT_EQ(list.GetImageCount(), 6);

    IMAGEINFO info{};
    ASSERT_TRUE(list.GetImageInfo(4, &info));
    // Images lie side by side in one row, so image 4 spans 4 * 16 = 64 to 80.
    EXPECT_EQ(info.rcImage.left, 64);
    EXPECT_EQ(info.rcImage.right, 80);
    EXPECT_EQ(info.rcImage.bottom, 16);
    EXPECT_FALSE(list.GetImageInfo(6, &info));

    ASSERT_TRUE(list.Draw(&m_dc, 1, CPoint(2, 2), ILD_NORMAL));
    EXPECT_EQ(m_dc.GetPixel(2, 2), kBackground); // the mask colour lets the background through
    EXPECT_EQ(m_dc.GetPixel(3, 3), RGB(0, 255, 0));
    // Drawn at x = 2, the image ends at column 17.
    EXPECT_EQ(m_dc.GetPixel(20, 3), kBackground); // nothing beyond the image's 16 pixels
    EXPECT_FALSE(list.Draw(&m_dc, 6, CPoint(0, 0), ILD_NORMAL));
}

TEST_F(ImageListTest, UnmaskedListsKeepTheMaskColour) {
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 1, 1));
    CBitmap strip;
    MakeStrip(strip, {RGB(255, 0, 0)});
    EXPECT_EQ(list.Add(&strip, kMagenta), 0);
    // Even ILD_TRANSPARENT leaves the magenta pixel opaque, as a list made without ILC_MASK has no
    // mask to apply.
    ASSERT_TRUE(list.Draw(&m_dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_EQ(m_dc.GetPixel(0, 0), kMagenta);
}

TEST_F(ImageListTest, IconsAreScaledToTheListAndComeBackAsIcons) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 30));
    HICON hIcon = AfxCreateIconFromImage(image);
    ASSERT_NE(hIcon, nullptr);

    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 5, 5));
    EXPECT_EQ(list.Add(hIcon), 0);
    ASSERT_TRUE(list.Draw(&m_dc, 0, CPoint(0, 0), ILD_NORMAL));
    EXPECT_EQ(m_dc.GetPixel(15, 15), RGB(10, 120, 30));
    // An unscaled 32-pixel icon would have covered this point.
    EXPECT_EQ(m_dc.GetPixel(16, 16), kBackground);

    HICON hBack = list.ExtractIcon(0);
    ASSERT_NE(hBack, nullptr);
    EXPECT_EQ(AfxGetIconImage(hBack).size(), QSize(16, 16));
    EXPECT_EQ(list.Replace(0, hIcon), 0);
    // Replace never appends: index 1 is just past the single image and fails.
    EXPECT_EQ(list.Replace(1, hIcon), -1);
    EXPECT_EQ(list.Add(reinterpret_cast<HICON>(0x7777)), -1);
    EXPECT_EQ(list.GetImageCount(), 1);
    // Both icons are the test's to destroy, the one it made and the one ExtractIcon handed back.
    DestroyIcon(hBack);
    DestroyIcon(hIcon);
}

TEST_F(ImageListTest, RemoveOneShiftsTheRestAndMinusOneRemovesAll) {
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 5, 5));
    CBitmap strip;
    MakeStrip(strip, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(200, 200, 0)});
    ASSERT_EQ(list.Add(&strip, kMagenta), 0);

    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 2);
    ASSERT_TRUE(list.Draw(&m_dc, 0, CPoint(0, 0), ILD_NORMAL));
    // Green was image 1 and has moved down to 0. Index 2, valid before the removal, is now past
    // the end.
    EXPECT_EQ(m_dc.GetPixel(5, 5), RGB(0, 255, 0));
    EXPECT_FALSE(list.Remove(2));
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST_F(ImageListTest, SelectedAndFocusBlendWithTheHighlight) {
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 5, 5));
    CBitmap strip;
    MakeStrip(strip, {RGB(255, 255, 255)});
    ASSERT_EQ(list.Add(&strip, kMagenta), 0);
    const COLORREF crHighlight = GetSysColor(COLOR_HIGHLIGHT);
    // The image is white, so with a white highlight the blended and plain cases would look the
    // same.
    ASSERT_NE(crHighlight, RGB(255, 255, 255));

    struct Case {
        UINT fStyle;
        int nPercent;
    };
    const Case cases[] = {
        {ILD_NORMAL, 0}, {ILD_SELECTED, 50}, {ILD_BLEND50 | ILD_TRANSPARENT, 50}, {ILD_FOCUS, 25}};
    for (const Case& c : cases) {
        // Refilled for each style, or the corner check would read what an earlier pass left there.
        Fill(kBackground);
        ASSERT_TRUE(list.Draw(&m_dc, 0, CPoint(0, 0), c.fStyle));
        const COLORREF cr = m_dc.GetPixel(5, 5);
        auto expect = [&](int nHighlight) {
            // Mixes white with the highlight by percentage: a highlight channel of 0 gives 127 at
            // 50 percent and 191 at 25. The tolerance of 1 below allows for different rounding.
            return (255 * (100 - c.nPercent) + nHighlight * c.nPercent) / 100;
        };
        EXPECT_NEAR(GetRValue(cr), expect(GetRValue(crHighlight)), 1) << c.fStyle;
        EXPECT_NEAR(GetGValue(cr), expect(GetGValue(crHighlight)), 1) << c.fStyle;
        EXPECT_NEAR(GetBValue(cr), expect(GetBValue(crHighlight)), 1) << c.fStyle;
        EXPECT_EQ(m_dc.GetPixel(0, 0), kBackground) << c.fStyle; // the transparent pixel stays so
    }
}

TEST_F(ImageListTest, HandlesThatAreNoneFail) {
    // An invented value that no list was created with; the functions must fail on it or count 0.
    HIMAGELIST himl = reinterpret_cast<HIMAGELIST>(0x55);
    int cx = 0, cy = 0;
    EXPECT_FALSE(ImageList_GetIconSize(himl, &cx, &cy));
    EXPECT_EQ(ImageList_GetImageCount(himl), 0);
    EXPECT_FALSE(ImageList_Draw(himl, 0, m_dc.GetSafeHdc(), 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Destroy(himl));
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);

    CImageList list;
    ASSERT_TRUE(list.Create(32, 32, ILC_MASK, 5, 5));
    EXPECT_FALSE(list.Create(32, 32, ILC_MASK, 5, 5)); // one list per object
    HIMAGELIST hDetached = list.Detach();
    EXPECT_EQ(list.GetSafeHandle(), nullptr);
    // Attach hands the detached list back to the object, so DeleteImageList destroys it, and the
    // stale handle then counts 0 like the invented one.
    EXPECT_TRUE(list.Attach(hDetached));
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_EQ(ImageList_GetImageCount(hDetached), 0);
}

} // namespace
