// GetDC of a window: on the painter of a running paint while a scope names it, else on a scratch image.
#include "platform/user/WindowDC.h"

#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Checks where drawing through a window's device context ends up. SetUp creates an 80 by 40 popup,
// and the main images have the same size so that coordinates match. While a CWindowPainterScope
// ties the window to a QPainter, contexts from GetDC draw through that painter, and pixels read
// back from the QImage show whether the drawing arrived.
class WindowDCTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 80, 40, nullptr, nullptr));
    }
    void TearDown() override { m_wnd.DestroyWindow(); }

    CWnd m_wnd;
};

TEST_F(WindowDCTest, DrawsOnTheScopesPainter) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QColor(0, 255, 0));
        // Declared after the painter it points to, the scope is destroyed first and so never
        // refers to a dead painter.
        CWindowPainterScope scope(m_wnd.m_hWnd, &painter);
        CDC* pDC = m_wnd.GetDC();
        ASSERT_NE(pDC, nullptr);
        EXPECT_EQ(GetObjectType(*pDC), static_cast<DWORD>(OBJ_DC));
        pDC->FillSolidRect(0, 0, 20, 10, RGB(0, 0, 200));
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(200, 0, 0));
        pDC->TextOut(30, 5, CString("Text"));
        pDC->DrawFocusRect(CRect(60, 20, 70, 30));
        EXPECT_EQ(m_wnd.ReleaseDC(pDC), 1);
        // The painter's own state is back as it was.
        EXPECT_EQ(painter.pen().color(), QColor(0, 255, 0));
        // A second scope for the same window hands the first back when it ends.
        {
            QImage other(10, 10, QImage::Format_RGB32);
            other.fill(Qt::white);
            QPainter otherPainter(&other);
            CWindowPainterScope inner(m_wnd.m_hWnd, &otherPainter);
            HDC hdc = GetDC(m_wnd.m_hWnd);
            SetPixel(hdc, 1, 1, RGB(0, 0, 0));
            EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hdc), 1);
            EXPECT_EQ(other.pixelColor(1, 1), QColor(0, 0, 0));
        }
        HDC hdc = GetDC(m_wnd.m_hWnd);
        // With the inner scope gone this must land on the outer image again; (79, 39) is its last
        // pixel, untouched by the earlier drawing.
        SetPixel(hdc, 79, 39, RGB(0, 0, 0));
        EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hdc), 1);
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(79, 39), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(60, 20), QColor(0, 0, 0));
    int nRed = 0;
    // Only the text's area is scanned: the fill ends before x = 20 and the focus rectangle starts
    // at 60. White fails the green test with 255 and black the red test with 0, while the text
    // colour passes both with 200 and 0.
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            nRed += qRed(image.pixel(x, y)) > 100 && qGreen(image.pixel(x, y)) < 100;
    EXPECT_GT(nRed, 0);
}

TEST_F(WindowDCTest, OutsideAScopeTheDcWorksUnseen) {
    HDC hdc = GetDC(m_wnd.m_hWnd);
    ASSERT_NE(hdc, nullptr);
    const RECT rc{0, 0, 10, 10};
    EXPECT_NE(FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW)), 0);
    EXPECT_TRUE(TextOut(hdc, 0, 0, "x", 1));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(hdc, "x", 1, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hdc), 1);
    // The first release ended the handle, so a repeat returns 0 and the handle no longer names an
    // object.
    EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hdc), 0);
    EXPECT_EQ(GetObjectType(hdc), 0u);

    CDC other;
    EXPECT_EQ(m_wnd.ReleaseDC(&other), 0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777))), nullptr);
}

TEST_F(WindowDCTest, ADcKeptPastItsScopeDrawsNowhere) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC hdc = nullptr;
    {
        QPainter painter(&image);
        CWindowPainterScope scope(m_wnd.m_hWnd, &painter);
        hdc = GetDC(m_wnd.m_hWnd);
    }
    ASSERT_NE(hdc, nullptr);
    // The handle has outlived both scope and painter; drawing on it must leave the image white,
    // yet its release still succeeds.
    SetPixel(hdc, 2, 2, RGB(0, 0, 0));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hdc), 1);
}

} // namespace
