// GDI drawing on memory DCs, pixel by pixel: fills, lines, rectangles, bit-block copies, system colours
// and bitmap resources.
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
    const CRect rc(1, 2, 4, 5);
    m_dc.FillRect(&rc, &brush);
    std::set<std::pair<int, int>> expected;
    for (int y = 2; y < 5; ++y)
        for (int x = 1; x < 4; ++x)
            expected.emplace(x, y);
    EXPECT_EQ(PixelsOf(RGB(10, 20, 30)), expected);

    // A system colour index + 1 stands for its brush; FillSolidRect leaves the background colour set.
    const CRect corner(7, 5, 8, 6);
    EXPECT_NE(
        ::FillRect(m_dc, &corner, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1))), 0);
    EXPECT_EQ(m_dc.GetPixel(7, 5), GetSysColor(COLOR_BTNSHADOW));
    m_dc.FillSolidRect(0, 0, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(m_dc.GetPixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(m_dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(::FillRect(m_dc, &rc, nullptr), 0);
}

TEST_F(DrawTest, LineToDrawsWithTheSelectedPenAndLeavesOutTheLastPoint) {
    CPen pen(PS_SOLID, 0, RGB(200, 0, 0));
    CPen* pOld = m_dc.SelectObject(&pen);
    ASSERT_NE(pOld, nullptr);
    m_dc.MoveTo(1, 1);
    EXPECT_TRUE(m_dc.LineTo(5, 1));
    EXPECT_EQ(m_dc.MoveTo(0, 0), CPoint(5, 1)); // the current position moved to the end
    m_dc.MoveTo(6, 0);
    m_dc.LineTo(6, 3);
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

    EXPECT_TRUE(m_dc.BitBlt(4, 3, 2, 2, &source, 1, 0, SRCCOPY));
    EXPECT_EQ(PixelsOf(RGB(9, 9, 9)), (std::set<std::pair<int, int>>{{4, 3}, {5, 3}, {4, 4}}));
    EXPECT_EQ(m_dc.GetPixel(5, 4), RGB(50, 60, 70));
    EXPECT_FALSE(m_dc.BitBlt(0, 0, 2, 2, &source, 0, 0, 0x00660046u)); // SRCINVERT is not supported
    EXPECT_FALSE(m_dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(m_dc.GetPixel(0, 0), WHITE);
    source.SelectObject(pOld);
}

TEST_F(DrawTest, PenAndBrushDeletedWhileSelectedStayUsable) {
    HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 100, 0));
    HGDIOBJ hOld = ::SelectObject(m_dc, hPen);
    ASSERT_NE(hOld, nullptr);
    EXPECT_EQ(GetObjectType(hPen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_TRUE(DeleteObject(hPen));
    m_dc.MoveTo(0, 0);
    m_dc.LineTo(2, 0);
    EXPECT_EQ(m_dc.GetPixel(1, 0), RGB(0, 100, 0));
    EXPECT_EQ(::SelectObject(m_dc, hOld), hPen);
}

class SysColorTest : public IsolatedTest {};

TEST_F(SysColorTest, ColoursFollowTheApplicationPalette) {
    EnsureQtTestApp();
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
    EXPECT_EQ(GetSysColor(99), 0u);
    QApplication::setPalette(saved);

    // The system's brushes are shared and survive DeleteObject.
    HBRUSH hFace = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(hFace, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), hFace);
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
    SetLastError(0);
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(7002)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(7002));
    EXPECT_EQ(missing.m_hObject, nullptr);
}

} // namespace
