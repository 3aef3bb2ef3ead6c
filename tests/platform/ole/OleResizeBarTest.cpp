// The resize bar of an in-place frame: where its handles are, the place a dragged handle asks for (never
// below the smallest size), and the frame's layout with the pane inside the bar's border.
#include "platform/ole/OleResizeBar.h"

#include "platform/menu/Menu.h"
#include "platform/ole/OleIPFrameWnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include "platform/user/QtWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Builds a real in-place frame of 200 by 100 with a pane and a resize bar, and checks the layout,
// the pointer shapes and the arithmetic behind a dragged handle. No test drags anything: hit
// testing, the moved rectangle and the requested place are called directly with a handle number
// and an offset. Handles are numbered 0 to 7 clockwise from the top left corner. The frame frees
// itself with its window, while the pane and the bar belong to the fixture, so the frame's window
// is destroyed in TearDown while both still exist.
class CPane : public CWnd {
public:
    void PostNcDestroy() override {}
};

class OleResizeBarTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pFrame = new COleIPFrameWnd; // deletes itself with its window
        ASSERT_TRUE(
            m_pFrame->Create(nullptr, "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, nullptr, 0, nullptr));
        ASSERT_TRUE(m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame,
                                  AFX_IDW_PANE_FIRST, nullptr));
        ASSERT_TRUE(m_bar.Create(m_pFrame));
        // Must follow both Create calls: the pane is created at 10 by 10 and gets its real place
        // only from this layout.
        m_pFrame->RecalcLayout();
    }
    void TearDown() override {
        // TearDown also runs when SetUp has failed, so there may be no frame or no window yet.
        if (m_pFrame && m_pFrame->m_hWnd)
            m_pFrame->DestroyWindow();
    }

    COleIPFrameWnd* m_pFrame = nullptr;
    CPane m_pane;
    COleResizeBar m_bar;
};

TEST_F(OleResizeBarTest, TheBarLiesUnderTheClientAreaAndThePaneInsideItsBorder) {
    EXPECT_EQ(m_pFrame->GetDlgItem(AFX_IDW_RESIZE_BAR), &m_bar);
    EXPECT_EQ(m_bar.GetStyle() & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    CRect client, bar, pane;
    m_pFrame->GetClientRect(&client);
    m_bar.GetWindowRect(&bar);
    // GetWindowRect answers in screen coordinates, which have to be converted before they can be
    // compared with the client area.
    m_pFrame->ScreenToClient(&bar);
    EXPECT_EQ(bar, client);
    m_pane.GetWindowRect(&pane);
    m_pFrame->ScreenToClient(&pane);
    CRect inside = client;
    const int n = COleResizeBar::GetBorderWidth();
    // The bar covers the whole client area and shows only where the pane leaves a border free.
    // With a border of n the pane is expected at (n, n, 200 - n, 100 - n).
    inside.DeflateRect(n, n);
    EXPECT_EQ(pane, inside);
}

// The container places the whole in-place window, menu and bars included: what a handle asks for moves
// the window's edges as far as the bar's.
// Over a handle the pointer shows the way it sizes; elsewhere the arrow.
TEST_F(OleResizeBarTest, TheHandlesShowTheWayTheySize) {
    QWidget* pWidget = WidgetFromHwnd(m_bar.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    m_pFrame->ShowWindow(SW_SHOW);
    struct Case {
        QPoint point;
        Qt::CursorShape shape;
    };
    // Opposite corners share a diagonal shape, so top left and bottom right match. The last point
    // lies on the border but between two handles, and gets the arrow.
    for (const Case& c : {Case{QPoint(1, 1), Qt::SizeFDiagCursor}, Case{QPoint(100, 2), Qt::SizeVerCursor},
                          Case{QPoint(198, 1), Qt::SizeBDiagCursor}, Case{QPoint(197, 50), Qt::SizeHorCursor},
                          Case{QPoint(199, 99), Qt::SizeFDiagCursor},
                          Case{QPoint(2, 98), Qt::SizeBDiagCursor}, Case{QPoint(50, 2), Qt::ArrowCursor}}) {
        SCOPED_TRACE(c.point.x());
        // No button is held, so this is plain hovering and starts no drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.point), QPointF(pWidget->mapToGlobal(c.point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pWidget, &move);
        EXPECT_EQ(pWidget->cursor().shape(), c.shape);
    }
}

TEST_F(OleResizeBarTest, TheRequestedPlaceIsTheWholeWindowsWithTheEdgesMoved) {
    // The menu makes the window taller than the bar. Without it, a place computed from the bar's
    // rectangle alone could not be told from the right one.
    HMENU hMenu = ::CreateMenu();
    ASSERT_TRUE(::AppendMenu(hMenu, MF_STRING, 100, "&Peer"));
    ASSERT_TRUE(::SetMenu(m_pFrame->m_hWnd, hMenu));
    m_pFrame->RecalcLayout();
    CRect window, bar;
    m_pFrame->GetWindowRect(&window);
    m_bar.GetWindowRect(&bar);
    ASSERT_GT(bar.top, window.top) << "the menu lies above the bar";
    const int cx = window.Width(), cy = window.Height();
    // The place is relative to the window's own top left corner, so an unmoved window would be (0,
    // 0, cx, cy). Handle 4 moves the right and bottom edges; handle 0 below moves left and top,
    // which may go negative.
    EXPECT_EQ(m_bar.RequestedPlace(4, CSize(30, 20)), CRect(0, 0, cx + 30, cy + 20));
    EXPECT_EQ(m_bar.RequestedPlace(0, CSize(-10, -5)), CRect(-10, -5, cx, cy));
    EXPECT_EQ(m_bar.RequestedPlace(5, CSize(0, -10)), CRect(0, 0, cx, cy - 10));
}

TEST_F(OleResizeBarTest, AHandleMovesTheEdgesItHoldsAndNoFurtherThanTheSmallestSize) {
    CRect client;
    m_bar.GetClientRect(&client);
    // The expected rectangles below are written out for exactly this size.
    ASSERT_EQ(client, CRect(0, 0, 200, 100));
    const int n = COleResizeBar::GetBorderWidth();
    struct Case {
        const char* pszName;
        CPoint ptAt;
        int nHandle;
        CSize offset;
        CRect expected;
    };
    // A middle handle ignores the offset along its edge: handle 1 moved by (40, 7) changes only
    // the top, to 7. No side shrinks below three border widths, and it is the dragged edge that
    // stops. Handle 4 moved by -500 would put the right edge at -300 but is held at 3 * n, while
    // handle 0 stops at 200 - 3 * n with the right edge still at 200.
    const Case cases[] = {
        {"top left", CPoint(1, 1), 0, CSize(-10, -5), CRect(-10, -5, 200, 100)},
        {"top middle", CPoint(100, 2), 1, CSize(40, 7), CRect(0, 7, 200, 100)},
        {"top right", CPoint(199, 0), 2, CSize(15, 5), CRect(0, 5, 215, 100)},
        {"right middle", CPoint(197, 50), 3, CSize(-20, 9), CRect(0, 0, 180, 100)},
        {"bottom right", CPoint(199, 99), 4, CSize(30, 20), CRect(0, 0, 230, 120)},
        {"bottom middle", CPoint(100, 97), 5, CSize(3, -30), CRect(0, 0, 200, 70)},
        {"bottom left", CPoint(0, 99), 6, CSize(8, 8), CRect(8, 0, 200, 108)},
        {"left middle", CPoint(2, 50), 7, CSize(-4, 4), CRect(-4, 0, 200, 100)},
        {"past the opposite edge", CPoint(199, 99), 4, CSize(-500, -500), CRect(0, 0, 3 * n, 3 * n)},
        {"past the opposite edge, top left", CPoint(0, 0), 0, CSize(500, 500),
         CRect(200 - 3 * n, 100 - 3 * n, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(m_bar.HitTestHandle(c.ptAt), c.nHandle);
        EXPECT_EQ(m_bar.MovedRect(c.nHandle, c.offset), c.expected);
    }
    // Points on the border between handles, one in the middle, and one just below the bar, whose
    // last row is 99.
    for (const CPoint& pt :
         {CPoint(50, 2), CPoint(100, 50), CPoint(2, 20), CPoint(199, 80), CPoint(100, 100)})
        EXPECT_EQ(m_bar.HitTestHandle(pt), -1) << pt.x << "," << pt.y;
}

} // namespace
