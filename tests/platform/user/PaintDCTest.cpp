// CPaintDC: a window draws in its WM_PAINT through the widget's paint event, and nowhere outside it.
#include "platform/user/PaintDC.h"

#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks where a window's painting ends up. CPaintingWnd fills a rectangle and draws a line in its
// WM_PAINT handler; the first test grabs the widget, which makes Qt render it, and then reads the
// handler's records and the grabbed pixels. The second test calls BeginPaint directly and checks
// that a fill still reports success and that EndPaint ends the handle.
class CPaintingWnd : public CWnd {
public:
    int m_nPaints = 0;
    RECT m_rcPaint{};

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        ++m_nPaints;
        m_rcPaint = dc.m_ps.rcPaint;
        dc.FillSolidRect(0, 0, 30, 20, RGB(0, 0, 160));
        CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
        CPen* pOld = dc.SelectObject(&pen);
        dc.MoveTo(0, 25);
        dc.LineTo(40, 25);
        // pen is declared after dc and so is destroyed first; selecting the old pen back keeps the
        // DC from holding a deleted one.
        dc.SelectObject(pOld);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class PaintDCTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_F(PaintDCTest, OnPaintDrawsOnTheWidget) {
    CPaintingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Paint", WS_POPUP, 0, 0, 60, 40, nullptr, nullptr));
    QWidget* pWidget = ClientWidgetFromHwnd(wnd.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    // grab() renders the widget at once, so OnPaint has run when it returns, although the window
    // was created without WS_VISIBLE.
    const QImage image = pWidget->grab().toImage();
    ASSERT_GE(wnd.m_nPaints, 1);
    EXPECT_EQ(wnd.m_rcPaint.right, pWidget->width());
    EXPECT_EQ(wnd.m_rcPaint.bottom, pWidget->height());
    const qreal dpr = image.devicePixelRatio();
    // Turns widget coordinates into image pixels: at a ratio of 2, (29, 19) reads pixel (58, 38).
    auto at = [&](int x, int y) {
        return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
    };
    EXPECT_EQ(at(5, 5), QColor(0, 0, 160));
    // The last pixel of the 30 by 20 fill, whose right and bottom edges are exclusive.
    EXPECT_EQ(at(29, 19), QColor(0, 0, 160));
    EXPECT_EQ(at(10, 25), QColor(255, 255, 0));
    EXPECT_NE(at(35, 10), QColor(0, 0, 160));
    wnd.DestroyWindow();
}

TEST_F(PaintDCTest, OutsideAPaintEventTheDcDrawsNowhere) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Idle", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(wnd.m_hWnd, &ps);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(ps.hdc, hdc);
    const RECT rc{0, 0, 5, 5};
    EXPECT_NE(FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW)), 0);
    EXPECT_TRUE(EndPaint(wnd.m_hWnd, &ps));
    // A type of 0 means that the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(hdc), 0u);
    EXPECT_EQ(BeginPaint(nullptr, &ps), nullptr);
    wnd.DestroyWindow();
}

} // namespace
