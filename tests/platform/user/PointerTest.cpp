// The pointer as windows hear it: moves without a button, WM_SETCURSOR before each move, the context menu
// of the mouse from the right button's default handling and the keyboard's without a point; beeps; an
// owner-drawn button; a drag that never leaves its start rectangle.
#include "platform/dialog/DialogControls.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"
#include "platform/gdi/Region.h"
#include "platform/ole/OleDataSource.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that logs the pointer's messages and takes the right button's release when asked.
class CPointerWnd : public CWnd {
public:
    std::vector<std::string> m_log;
    bool m_bTakeRightButton = false;
    bool m_bSetCursor = false;

    afx_msg void OnMouseMove(UINT nFlags, CPoint point) {
        // The entry holds the flags and x but not y, so a move to (7, 9) without a button gives
        // "move 0 7".
        m_log.push_back("move " + std::to_string(nFlags) + " " + std::to_string(point.x));
    }
    afx_msg BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message) {
        m_log.push_back("setcursor " + std::to_string(nHitTest) + " " + std::to_string(message));
        if (m_bSetCursor)
            ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
        // TRUE tells the sender that the cursor is chosen; FALSE leaves the choice to the default,
        // which the first test expects to be the arrow.
        return m_bSetCursor;
    }
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point) {
        m_log.push_back("rbuttonup");
        // The base class turns the release into WM_CONTEXTMENU, so leaving out this call is what
        // suppresses the menu.
        if (!m_bTakeRightButton)
            CWnd::OnRButtonUp(nFlags, point);
    }
    afx_msg void OnContextMenu(CWnd*, CPoint point) {
        // The point is in screen coordinates, which is why the test compares it with a mapToGlobal
        // result.
        m_log.push_back("contextmenu " + std::to_string(point.x) + "," + std::to_string(point.y));
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPointerWnd, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

class PointerTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(
            m_wnd.CreateEx(0, nullptr, "pointer", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, nullptr, nullptr));
        m_pWidget = WidgetFromHwnd(m_wnd.m_hWnd);
        ASSERT_NE(m_pWidget, nullptr);
    }
    void TearDown() override { m_wnd.DestroyWindow(); }

    // sendEvent delivers synchronously, so the log is complete on return. button is the one that
    // changed and buttons are those down after the event: the right button's release passes
    // RightButton and then NoButton.
    void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p) {
        QMouseEvent event(type, QPointF(p), QPointF(m_pWidget->mapToGlobal(p)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_pWidget, &event);
    }

    CPointerWnd m_wnd;
    QWidget* m_pWidget = nullptr;
};

TEST_F(PointerTest, AMoveWithoutAButtonIsHeardAndTheCursorChosenFirst) {
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(7, 9));
    // 1 is HTCLIENT and 512 is WM_MOUSEMOVE, the message on whose behalf the cursor is asked for.
    // Comparing the whole vector also checks the order and that nothing else was logged.
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"setcursor 1 512", "move 0 7"}));
    EXPECT_EQ(m_pWidget->cursor().shape(), Qt::ArrowCursor);
    // A cursor set while the window is asked shows; a window that sets none shows the arrow again.
    m_wnd.m_bSetCursor = true;
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(8, 9));
    EXPECT_EQ(m_pWidget->cursor().shape(), Qt::CrossCursor);
    m_wnd.m_bSetCursor = false;
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(9, 9));
    EXPECT_EQ(m_pWidget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PointerTest, TheMousesContextMenuComesFromTheRightButtonsDefaultHandling) {
    const QPoint p(20, 30);
    const QPoint screen = m_pWidget->mapToGlobal(p);
    // Built from the widget's actual position, so the test doesn't depend on where the window
    // system placed the window.
    const std::string strAt = "contextmenu " + std::to_string(screen.x()) + "," + std::to_string(screen.y());
    struct {
        bool bTake;
        std::vector<std::string> log;
    } const cases[] = {
        {false, {"rbuttonup", strAt}},
        {true, {"rbuttonup"}},
    };
    for (const auto& c : cases) {
        m_wnd.m_log.clear();
        m_wnd.m_bTakeRightButton = c.bTake;
        // As X11 sends them: the press, the menu request while the button is down, then the release.
        SendMouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, p);
        // This event must add no log entry of its own: a menu opened here would stand before
        // "rbuttonup" or appear a second time, and would show up in the case that takes the
        // release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, screen);
        QCoreApplication::sendEvent(m_pWidget, &menu);
        SendMouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, p);
        std::vector<std::string> log;
        // rfind with position 0 tests for a prefix. Cursor and move entries are dropped because
        // this test is about the order of the release and the menu alone.
        for (const std::string& strLine : m_wnd.m_log)
            if (strLine.rfind("setcursor", 0) != 0 && strLine.rfind("move", 0) != 0)
                log.push_back(strLine);
        EXPECT_EQ(log, c.log) << c.bTake;
    }
    // The keyboard's menu names no point.
    m_wnd.m_log.clear();
    // The event does carry the point (1, 1); the expected -1,-1 shows that it is not passed on for
    // a keyboard request.
    QContextMenuEvent keys(QContextMenuEvent::Keyboard, QPoint(1, 1), m_pWidget->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(m_pWidget, &keys);
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"contextmenu -1,-1"}));
}

TEST_F(PointerTest, BeepsGoToTheRecorder) {
    // The recorder has to exist before the beeps so that it can catch them.
    CMessageBoxRecorder boxes;
    EXPECT_TRUE(MessageBeep(MB_ICONASTERISK));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    // The types are kept unchanged and in call order, and a beep doesn't count as a message box.
    EXPECT_EQ(boxes.GetBeeps(), (std::vector<UINT>{MB_ICONASTERISK, 0xFFFFFFFF}));
    EXPECT_EQ(boxes.GetCount(), 0);
}

TEST_F(PointerTest, ARegionInvalidatesAndBadArgumentsAreRefused) {
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(1, 1, 10, 10));
    EXPECT_TRUE(::InvalidateRgn(m_wnd.m_hWnd, rgn, TRUE));
    // A null region is valid and stands for the whole client area, unlike the made-up handle and
    // the null window below.
    EXPECT_TRUE(::InvalidateRgn(m_wnd.m_hWnd, nullptr, TRUE));
    EXPECT_FALSE(::InvalidateRgn(m_wnd.m_hWnd, reinterpret_cast<HRGN>(static_cast<uintptr_t>(12345)), TRUE));
    EXPECT_FALSE(::InvalidateRgn(nullptr, rgn, TRUE));
}

TEST_F(PointerTest, ADragWithoutTheButtonDownNeverStarts) {
    COleDataSource source;
    // With no button held the call returns at once with no effect, instead of waiting in a drag
    // loop for a release.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
}

// A parent that records what each WM_DRAWITEM of its owner-drawn button said.
class CButtonParent : public CWnd {
public:
    // Both vectors grow together, so the same index in each describes the same draw request.
    std::vector<UINT> m_states;
    std::vector<UINT> m_types;
    afx_msg LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
        const auto* pDis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        m_states.push_back(pDis->itemState);
        m_types.push_back(pDis->CtlType);
        // The button's own DC draws on the button.
        CDC dc;
        dc.Attach(pDis->hDC);
        dc.FillSolidRect(&pDis->rcItem, RGB(0, 120, 0));
        // The DC belongs to the sender of the message. Without Detach, the destructor of dc would
        // delete it while the button is still being drawn.
        dc.Detach();
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonParent, CWnd)
ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
END_MESSAGE_MAP()

TEST_F(PointerTest, AnOwnerDrawnButtonAsksItsParentToDrawItInItsState) {
    CButtonParent parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr));
    CButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 45, 25), &parent, 77));
    QWidget* pWidget = WidgetFromHwnd(button.m_hWnd);
    // Grabbing the button makes it paint, which sends WM_DRAWITEM to the parent. The three grabs
    // catch it in turn as normal, pressed and disabled; the image of the first is kept for the
    // colour check.
    const QImage normal = pWidget->grab().toImage();
    button.SetState(TRUE);
    pWidget->grab();
    button.SetState(FALSE);
    button.EnableWindow(FALSE);
    pWidget->grab();
    ASSERT_GE(parent.m_states.size(), 3u);
    EXPECT_EQ(parent.m_types[0], static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(parent.m_states[0] & (ODS_SELECTED | ODS_DISABLED), 0u);
    // Counted from the end, the last request is the disabled one and the one before it the pressed
    // one: with exactly three requests these are entries 2 and 1.
    EXPECT_EQ(parent.m_states[parent.m_states.size() - 2] & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(parent.m_states.back() & ODS_DISABLED, static_cast<UINT>(ODS_DISABLED));
    // (20, 10) is in the button's own coordinates, the middle of its 40 by 20 area, and so shows
    // the parent's fill.
    EXPECT_EQ(ColorRefFromRgb(normal.pixel(20, 10)), RGB(0, 120, 0));
    // The child goes before the parent that its draw requests are sent to.
    button.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
