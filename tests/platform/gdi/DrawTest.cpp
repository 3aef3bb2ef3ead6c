// GDI drawing on memory DCs, pixel by pixel: fills, lines, rectangles, bit-block copies, the mapping
// modes, system colours and bitmap resources.
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks GDI drawing by comparing whole sets of pixels, so that a stray pixel fails a test just as
// a missing one does. DrawTest gives its tests a white 8 by 6 bitmap selected in m_dc; they draw
// on it, and PixelsOf reports where a colour ended up. The mapping tests set a mode, then origins
// and extents, draw, and go back to text mode with zero origins before they read pixels. The
// system colour and bitmap resource tests stand apart from that fixture and work on the
// application palette and on loaded handles.
const COLORREF WHITE = RGB(255, 255, 255);

class DrawTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_bitmap.CreateBitmap(8, 6, 1, 32, nullptr));
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        ASSERT_NE(m_pOldBitmap, nullptr);
        m_dc.FillSolidRect(0, 0, 8, 6, WHITE);
    }
    // Takes m_bitmap out of the DC before the members are destroyed.
    void TearDown() override { m_dc.SelectObject(m_pOldBitmap); }

    // The pixels of colour cr.
    std::set<std::pair<int, int>> PixelsOf(COLORREF cr) const {
        std::set<std::pair<int, int>> pixels;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (m_dc.GetPixel(x, y) == cr)
                    pixels.emplace(x, y);
        return pixels;
    }

    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_pOldBitmap = nullptr;
};

TEST_F(DrawTest, FillRectLeavesTheRightAndBottomEdges) {
    CBrush brush(RGB(10, 20, 30));
    // Three by three pixels: columns 1 to 3 and rows 2 to 4. The right edge 4 and the bottom edge
    // 5 lie outside.
    const CRect rc(1, 2, 4, 5);
    m_dc.FillRect(&rc, &brush);
    std::set<std::pair<int, int>> expected;
    for (int y = 2; y < 5; ++y)
        for (int x = 1; x < 4; ++x)
            expected.emplace(x, y);
    EXPECT_EQ(PixelsOf(RGB(10, 20, 30)), expected);

    // A system colour index + 1 stands for its brush; FillSolidRect leaves the background colour set.
    const CRect corner(7, 5, 8, 6);
    // The added 1 keeps colour index 0 from looking like a null brush, which is refused further
    // down.
    EXPECT_NE(
        ::FillRect(m_dc, &corner, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1))), 0);
    EXPECT_EQ(m_dc.GetPixel(7, 5), GetSysColor(COLOR_BTNSHADOW));
    m_dc.FillSolidRect(0, 0, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(m_dc.GetPixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(m_dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(::FillRect(m_dc, &rc, nullptr), 0);
}

TEST_F(DrawTest, LineToDrawsWithTheSelectedPenAndLeavesOutTheLastPoint) {
    // Width 0 means a pen one pixel wide.
    CPen pen(PS_SOLID, 0, RGB(200, 0, 0));
    CPen* pOld = m_dc.SelectObject(&pen);
    ASSERT_NE(pOld, nullptr);
    m_dc.MoveTo(1, 1);
    EXPECT_TRUE(m_dc.LineTo(5, 1));
    // MoveTo returns the position it replaces, which makes it the way to read where LineTo ended.
    EXPECT_EQ(m_dc.MoveTo(0, 0), CPoint(5, 1)); // the current position moved to the end
    m_dc.MoveTo(6, 0);
    m_dc.LineTo(6, 3);
    // The end points (5, 1) and (6, 3) are not drawn, although the first became the current
    // position.
    EXPECT_EQ(PixelsOf(RGB(200, 0, 0)),
              (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 0}, {6, 1}, {6, 2}}));

    // The DC's own pen is black; a diagonal steps one pixel on each axis.
    m_dc.SelectObject(pOld);
    m_dc.MoveTo(0, 2);
    m_dc.LineTo(3, 5);
    EXPECT_EQ(PixelsOf(RGB(0, 0, 0)), (std::set<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}}));
    EXPECT_EQ(CreatePen(PS_SOLID + 1, 1, 0), nullptr);
}

TEST_F(DrawTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush brush(RGB(0, 255, 0));
    CPen* pOldPen = m_dc.SelectObject(&pen);
    CBrush* pOldBrush = m_dc.SelectObject(&brush);
    // The rectangle covers columns 1 to 4 and rows 1 to 3, twelve pixels in all. Two of them are
    // inside and take the brush; the other ten form the outline.
    EXPECT_TRUE(m_dc.Rectangle(1, 1, 5, 4));
    EXPECT_EQ(PixelsOf(RGB(0, 255, 0)), (std::set<std::pair<int, int>>{{2, 2}, {3, 2}}));
    EXPECT_EQ(PixelsOf(RGB(0, 0, 255)).size(), 10u);
    EXPECT_EQ(m_dc.GetPixel(4, 3), RGB(0, 0, 255));
    EXPECT_EQ(m_dc.GetPixel(5, 4), WHITE);
    m_dc.SelectObject(pOldBrush);
    m_dc.SelectObject(pOldPen);
}

TEST_F(DrawTest, BitBltCopiesARectangleFromAnotherMemoryDc) {
    CDC source;
    ASSERT_TRUE(source.CreateCompatibleDC(&m_dc));
    CBitmap bits;
    ASSERT_TRUE(bits.CreateCompatibleBitmap(&m_dc, 3, 2));
    CBitmap* pOld = source.SelectObject(&bits);
    source.FillSolidRect(0, 0, 3, 2, RGB(9, 9, 9));
    source.SetPixel(2, 1, RGB(50, 60, 70));

    // Source (1, 0) lands on (4, 3), so positions shift by 3 on both axes and the marked pixel (2,
    // 1) arrives at (5, 4).
    EXPECT_TRUE(m_dc.BitBlt(4, 3, 2, 2, &source, 1, 0, SRCCOPY));
    EXPECT_EQ(PixelsOf(RGB(9, 9, 9)), (std::set<std::pair<int, int>>{{4, 3}, {5, 3}, {4, 4}}));
    EXPECT_EQ(m_dc.GetPixel(5, 4), RGB(50, 60, 70));
    EXPECT_FALSE(m_dc.BitBlt(0, 0, 2, 2, &source, 0, 0, 0x00660046u)); // SRCINVERT is not supported
    EXPECT_FALSE(m_dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    // Still white: neither of the refused copies wrote anything.
    EXPECT_EQ(m_dc.GetPixel(0, 0), WHITE);
    // bits is destroyed before source, since it was declared later, so it must be deselected here.
    source.SelectObject(pOld);
}

TEST_F(DrawTest, PenAndBrushDeletedWhileSelectedStayUsable) {
    HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 100, 0));
    HGDIOBJ hOld = ::SelectObject(m_dc, hPen);
    ASSERT_NE(hOld, nullptr);
    EXPECT_EQ(GetObjectType(hPen), static_cast<DWORD>(OBJ_PEN));
    // Unlike a selected bitmap, a selected pen accepts the deletion, and the DC goes on drawing
    // with it. Its handle even comes back from the SelectObject below.
    EXPECT_TRUE(DeleteObject(hPen));
    m_dc.MoveTo(0, 0);
    m_dc.LineTo(2, 0);
    EXPECT_EQ(m_dc.GetPixel(1, 0), RGB(0, 100, 0));
    EXPECT_EQ(::SelectObject(m_dc, hOld), hPen);
}

class SysColorTest : public IsolatedTest {};

TEST_F(SysColorTest, ColoursFollowTheApplicationPalette) {
    EnsureQtTestApp();
    // The palette belongs to the whole application, so it has to be restored for later tests. The
    // checks before the restore are EXPECTs because a failing ASSERT would return early and leave
    // the changed palette in place.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Light, QColor(250, 240, 230));
    palette.setColor(QPalette::Dark, QColor(60, 70, 80));
    palette.setColor(QPalette::Button, QColor(200, 201, 202));
    QApplication::setPalette(palette);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(250, 240, 230));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(60, 70, 80));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(200, 201, 202));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), ColorRefFromRgb(palette.color(QPalette::Base).rgb()));
    // For an unknown index the result 0 looks the same as black; GetSysColorBrush tells the cases
    // apart by returning null.
    EXPECT_EQ(GetSysColor(99), 0u);
    QApplication::setPalette(saved);

    // The system's brushes are shared and survive DeleteObject.
    HBRUSH hFace = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(hFace, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), hFace);
    // The call reports success but leaves the shared brush alive, so code that deletes it does not
    // break other users of the same handle.
    EXPECT_TRUE(DeleteObject(hFace));
    EXPECT_EQ(GetObjectType(hFace), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

class LoadBitmapTest : public IsolatedTest {};

TEST_F(LoadBitmapTest, LoadsThePngResourceByIdAndRefusesAMissingOne) {
    HBITMAP hBitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(7001));
    ASSERT_NE(hBitmap, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(hBitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    {
        // The block ends the DC's life before the bitmap is deleted. The old bitmap is selected
        // back first, because DeleteObject refuses one that is still in a DC.
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        HGDIOBJ hOld = dc.SelectObject(hBitmap);
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(4, 2), RGB(0, 0, 255));
        dc.SelectObject(hOld);
    }
    EXPECT_TRUE(DeleteObject(hBitmap));

    CBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadBitmap(7001));
    // Clears the error code so that the value checked below must come from the failing load.
    SetLastError(0);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(7002)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(7002));
    EXPECT_EQ(missing.m_hObject, nullptr);
}

} // namespace

namespace {

// One fill under one mapping: rcLogical is in logical units, expected in device pixels. The
// extents are given for text mode too, to show that they have no effect there.
struct MappingCase {
    const char* pszName;
    int nMode;
    POINT ptWindowOrg;
    SIZE sizeWindowExt;
    POINT ptViewportOrg;
    SIZE sizeViewportExt;
    RECT rcLogical;
    std::set<std::pair<int, int>> expected; // the filled pixels
};

// The right and bottom edges are left out, as in GDI rectangles: Block(1, 1, 3, 2) is the two
// pixels (1, 1) and (2, 1).
std::set<std::pair<int, int>> Block(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.emplace(x, y);
    return pixels;
}

} // namespace

// Logical units reach the pixels through the window and the viewport: origins in every mode, extents
// only where the mode scales.
TEST_F(DrawTest, FillsFollowTheMappingMode) {
    const COLORREF RED = RGB(255, 0, 0);
    // A device position is (logical - window origin) * viewport extent / window extent + viewport
    // origin. In the halves case 400 * 8 / 800 = 4 and 300 * 6 / 600 = 3. The isotropic case has
    // scales of 8/100 and 2/100 and uses the smaller for both axes, so 200 by 100 becomes 4 by 2.
    const MappingCase cases[] = {
        {"text mode, no origins", MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1, 3, 2}, Block(1, 1, 3, 2)},
        {"text mode keeps its unit whatever the extents",
         MM_TEXT,
         {0, 0},
         {100, 100},
         {0, 0},
         {1, 1},
         {1, 1, 3, 2},
         Block(1, 1, 3, 2)},
        {"text mode with a window origin",
         MM_TEXT,
         {2, 1},
         {1, 1},
         {0, 0},
         {1, 1},
         {2, 1, 4, 3},
         Block(0, 0, 2, 2)},
        {"anisotropic halves",
         MM_ANISOTROPIC,
         {0, 0},
         {800, 600},
         {0, 0},
         {8, 6},
         {0, 0, 400, 300},
         Block(0, 0, 4, 3)},
        {"anisotropic with a viewport origin",
         MM_ANISOTROPIC,
         {0, 0},
         {100, 100},
         {2, 1},
         {1, 1},
         {0, 0, 300, 200},
         Block(2, 1, 5, 3)},
        {"isotropic takes the smaller scale",
         MM_ISOTROPIC,
         {0, 0},
         {100, 100},
         {0, 0},
         {8, 2},
         {0, 0, 200, 100},
         Block(0, 0, 4, 2)},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Covers the whole bitmap because the previous pass ended in text mode with zero origins.
        m_dc.FillSolidRect(0, 0, 8, 6, WHITE);
        // The mode comes first, since text mode ignores extents and would drop those set below.
        ASSERT_NE(m_dc.SetMapMode(c.nMode), 0);
        m_dc.SetWindowOrg(c.ptWindowOrg.x, c.ptWindowOrg.y);
        // The window extent goes before the viewport extent: isotropic mode fits the viewport to
        // the window's proportions.
        m_dc.SetWindowExt(c.sizeWindowExt.cx, c.sizeWindowExt.cy);
        m_dc.SetViewportOrg(c.ptViewportOrg.x, c.ptViewportOrg.y);
        m_dc.SetViewportExt(c.sizeViewportExt.cx, c.sizeViewportExt.cy);
        m_dc.FillSolidRect(&c.rcLogical, RED);
        EXPECT_EQ(m_dc.GetMapMode(), c.nMode);
        // Pixels are read in device units.
        m_dc.SetMapMode(MM_TEXT);
        m_dc.SetWindowOrg(0, 0);
        m_dc.SetViewportOrg(0, 0);
        EXPECT_EQ(PixelsOf(RED), c.expected);
    }
    EXPECT_EQ(m_dc.SetMapMode(12345), 0) << "an unknown mode is refused";
    m_dc.SetMapMode(MM_ANISOTROPIC);
    m_dc.SetWindowExt(100, 100);
    // The old extent is returned on success and on refusal alike, so it takes the next call to
    // show that (0, 5) was not stored.
    EXPECT_EQ(m_dc.SetWindowExt(0, 5), CSize(100, 100)) << "a zero extent is refused; the old one comes back";
    EXPECT_EQ(m_dc.SetWindowExt(1, 1), CSize(100, 100)) << "the refused extent was kept";
}

// Points convert through the window and the viewport both ways; the fixed modes count from the device's
// resolution with y upwards.
TEST_F(DrawTest, PointsConvertThroughTheWindowAndTheViewport) {
    // The fixed modes depend on the resolution, so their expected points are computed from it.
    const int nDpi = m_dc.GetDeviceCaps(LOGPIXELSX);
    ASSERT_GT(nDpi, 0);
    struct PointCase {
        const char* pszName;
        int nMode;
        POINT ptWindowOrg;
        SIZE sizeWindowExt;
        POINT ptViewportOrg;
        SIZE sizeViewportExt;
        POINT ptLogical;
        POINT ptDevice;
    };
    // Worked through: text gives 5 - 3 + 10 = 12 and 5 - 4 + 20 = 21. Anisotropic gives (600 -
    // 100) * 100 / 1000 + 5 = 55 and 250 * -100 / 500 + 5 = -45. Isotropic uses the smaller scale,
    // 50/100, on both axes. An inch is 2540 himetric units or 1440 twips, and a negative logical y
    // lands below the origin because y counts upwards there.
    const PointCase cases[] = {
        {"text", MM_TEXT, {3, 4}, {1, 1}, {10, 20}, {1, 1}, {5, 5}, {12, 21}},
        {"anisotropic", MM_ANISOTROPIC, {100, 0}, {1000, 500}, {5, 5}, {100, -100}, {600, 250}, {55, -45}},
        {"isotropic fits the viewport",
         MM_ISOTROPIC,
         {0, 0},
         {100, 100},
         {0, 0},
         {50, 200},
         {100, 100},
         {50, 50}},
        {"himetric: an inch is the device's resolution",
         MM_HIMETRIC,
         {0, 0},
         {1, 1},
         {0, 0},
         {1, 1},
         {2540, -2540},
         {nDpi, nDpi}},
        {"twips", MM_TWIPS, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {720, -1440}, {nDpi / 2, nDpi}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_dc.SetMapMode(c.nMode);
        m_dc.SetWindowOrg(c.ptWindowOrg.x, c.ptWindowOrg.y);
        m_dc.SetWindowExt(c.sizeWindowExt.cx, c.sizeWindowExt.cy);
        m_dc.SetViewportOrg(c.ptViewportOrg.x, c.ptViewportOrg.y);
        m_dc.SetViewportExt(c.sizeViewportExt.cx, c.sizeViewportExt.cy);
        POINT pt = c.ptLogical;
        m_dc.LPtoDP(&pt);
        EXPECT_EQ(CPoint(pt), CPoint(c.ptDevice));
        // The same point is converted back, so the numbers have to survive the round trip without
        // a rounding loss.
        m_dc.DPtoLP(&pt);
        EXPECT_EQ(CPoint(pt), CPoint(c.ptLogical));
        m_dc.SetWindowOrg(0, 0);
        m_dc.SetViewportOrg(0, 0);
    }
    m_dc.SetMapMode(MM_ISOTROPIC);
    m_dc.SetWindowExt(100, 100);
    m_dc.SetViewportExt(50, 200);
    // The window is square, so the 50 by 200 viewport is cut down to 50 by 50 to give both axes
    // one scale.
    EXPECT_EQ(m_dc.GetViewportExt(), CSize(50, 50)) << "the isotropic viewport shrinks to one scale";
    m_dc.SetMapMode(MM_TEXT);
    // Going back to text mode also puts the extents back to 1 by 1; those of the isotropic mode do
    // not linger.
    EXPECT_EQ(m_dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(m_dc.SetWindowExt(40, 40), CSize(1, 1));
    EXPECT_EQ(m_dc.GetWindowExt(), CSize(1, 1)) << "text mode ignores extents";
}

// A pen of width 0 draws one pixel wide however far the mapping scales, also with y upwards; fills scale.
TEST_F(DrawTest, ThinPensStayOnePixelWideUnderAScalingMapping) {
    const COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255);
    CPen pen(PS_SOLID, 0, RED);
    CBrush brush(BLUE);
    CPen* pOldPen = m_dc.SelectObject(&pen);
    CBrush* pOldBrush = m_dc.SelectObject(&brush);
    struct ScaleCase {
        const char* pszName;
        SIZE sizeViewportExt;
        POINT ptViewportOrg;
    };
    // With y upwards the extent of -6 flips the axis and the origin of 6 moves it down: logical 0
    // maps to 6 and logical 600 to 0. Both cases therefore cover the same pixels.
    for (const ScaleCase& c :
         {ScaleCase{"y downwards", {8, 6}, {0, 0}}, ScaleCase{"y upwards", {8, -6}, {0, 6}}}) {
        SCOPED_TRACE(c.pszName);
        m_dc.FillSolidRect(0, 0, 8, 6, WHITE);
        m_dc.SetMapMode(MM_ANISOTROPIC);
        m_dc.SetWindowExt(800, 600);
        m_dc.SetViewportExt(c.sizeViewportExt.cx, c.sizeViewportExt.cy);
        m_dc.SetViewportOrg(c.ptViewportOrg.x, c.ptViewportOrg.y);
        // Fills the whole 8 by 6 bitmap after scaling by 1/100. The pen must take just the outer
        // ring of it.
        m_dc.Rectangle(0, 0, 800, 600);
        m_dc.SetMapMode(MM_TEXT);
        m_dc.SetViewportOrg(0, 0);
        // The outline is what remains of the 48 pixels once the inner 6 by 4 block is removed,
        // which is 24.
        std::set<std::pair<int, int>> outline = Block(0, 0, 8, 6), inside = Block(1, 1, 7, 5);
        for (const auto& p : inside)
            outline.erase(p);
        EXPECT_EQ(PixelsOf(RED), outline);
        EXPECT_EQ(PixelsOf(BLUE), inside);
    }
    // A line across the middle: every pixel of its row, none doubled into the next.
    m_dc.FillSolidRect(0, 0, 8, 6, WHITE);
    m_dc.SetMapMode(MM_ANISOTROPIC);
    m_dc.SetWindowExt(800, 600);
    m_dc.SetViewportExt(8, 6);
    m_dc.MoveTo(0, 300);
    m_dc.LineTo(800, 300);
    m_dc.SetMapMode(MM_TEXT);
    // Logical y 300 maps to 300 * 6 / 600 = 3. The line runs from x 0 to 8 without its last point,
    // which fills the row exactly.
    EXPECT_EQ(PixelsOf(RED), Block(0, 3, 8, 4));
    // The pen and brush are locals and end before the fixture's DC, so the DC gets its own objects
    // back.
    m_dc.SelectObject(pOldBrush);
    m_dc.SelectObject(pOldPen);
}
