// CFrameWnd: creation through WM_CREATE, closing through OnClose, the pane layout and self-deletion.
#include "platform/docview/FrameWnd.h"
#include "platform/menu/Menu.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace {

// Frames write their create, close, destroy and delete steps to this list, and the tests compare
// its full contents to fix the order. The list is global because a frame deletes itself once its
// window is destroyed, and the last entry has to be readable after that. For the same reason the
// tests create frames with new, never delete them, and end them by closing or destroying the
// window. The layout tests place a pane in the frame and compare its geometry with the client
// area.
std::vector<std::string> g_events;

class CLoggingFrame : public CFrameWnd {
public:
    BOOL m_bRefuseClose = FALSE;
    ~CLoggingFrame() override { g_events.push_back("deleted"); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        // The base class goes first, so "create" is logged only for a frame that really came up;
        // -1 makes the creation fail.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        g_events.push_back("create");
        return 0;
    }
    afx_msg void OnClose() {
        g_events.push_back("close");
        // The base handler is what destroys the window, so skipping it is how the frame declines.
        if (!m_bRefuseClose)
            CFrameWnd::OnClose();
    }
    afx_msg void OnDestroy() {
        // Logged before the base call, so that "destroy" stands ahead of the "deleted" that
        // follows.
        g_events.push_back("destroy");
        CFrameWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggingFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class FrameWndTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_events.clear();
    }
};

} // namespace

TEST_F(FrameWndTest, AFrameIsAMainWindowThatClosesThroughOnClose) {
    auto* pFrame = new CLoggingFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "Frame Title", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    EXPECT_EQ(g_events, std::vector<std::string>{"create"});
    // The handle is kept apart because pFrame dangles once the window has closed.
    HWND hFrame = pFrame->m_hWnd;
    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(hFrame));
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->windowTitle(), "Frame Title");
    EXPECT_EQ(ClientWidgetFromHwnd(hFrame), pMain->centralWidget());
    pFrame->ShowWindow(SW_SHOW);

    // The user's close request asks the frame; a frame that declines stays.
    pFrame->m_bRefuseClose = TRUE;
    // Qt's close() returns false when the close event was ignored, which shows the refusal reached
    // Qt.
    EXPECT_FALSE(pMain->close());
    EXPECT_TRUE(IsWindow(hFrame));
    EXPECT_EQ(g_events, (std::vector<std::string>{"create", "close"}));

    pFrame->m_bRefuseClose = FALSE;
    // From here on pFrame must not be used; only hFrame and the event list are.
    pMain->close();
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_EQ(g_events, (std::vector<std::string>{"create", "close", "close", "destroy", "deleted"}));
}

TEST_F(FrameWndTest, ThePaneFillsTheClientArea) {
    auto* pFrame = new CLoggingFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "Panes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CWnd pane;
    // The pane starts at 1 by 1 pixel, so it can match the client area only if the layout
    // stretched it. The layout finds it by its ID.
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 1, 1), pFrame, AFX_IDW_PANE_FIRST));
    pFrame->RecalcLayout();
    CRect rcClient, rcPane;
    pFrame->GetClientRect(&rcClient);
    pane.GetClientRect(&rcPane);
    EXPECT_EQ(rcPane, rcClient);
    // There is no RecalcLayout call this time: resizing the frame has to lay out the pane by
    // itself.
    pFrame->MoveWindow(0, 0, 500, 420);
    pFrame->GetClientRect(&rcClient);
    pane.GetClientRect(&rcPane);
    EXPECT_EQ(rcPane, rcClient);
    // Rules out a resize that did nothing, since two stale rectangles would also be equal.
    EXPECT_GT(rcClient.Width(), 400);
    pFrame->DestroyWindow();
    // The pane object lives on the stack and outlasts its window, which went down with its parent
    // and cleared the handle.
    EXPECT_EQ(pane.m_hWnd, nullptr);
}

// With a menu bar the client area starts below it, shown or not, and stays there whatever reaches the
// frame's own widget (a mouse press that the pane leaves to its parent, say).
TEST_F(FrameWndTest, TheClientAreaStaysBelowTheMenuBar) {
    auto* pFrame = new CLoggingFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "Menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    HMENU hMenu = CreateMenu();
    HMENU hFile = CreatePopupMenu();
    AppendMenu(hFile, MF_STRING, 100, "&Open");
    // With MF_POPUP the ID parameter carries the submenu's handle.
    AppendMenu(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hFile), "&File");
    ASSERT_TRUE(::SetMenu(pFrame->m_hWnd, hMenu));
    CWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 1, 1), pFrame, AFX_IDW_PANE_FIRST));
    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(pFrame->m_hWnd));
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pMain->menuWidget(), nullptr);
    // Measures the pane's top edge in main window coordinates afresh at each call.
    const auto PaneTop = [&] { return WidgetFromHwnd(pane.m_hWnd)->mapTo(pMain, QPoint(0, 0)).y(); };
    // The hidden pass has to come first, as the frame stays visible once shown.
    for (const bool bShown : {false, true}) {
        if (bShown) {
            pFrame->ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
        }
        // The width is 420 in the hidden pass and 440 in the shown one, so both passes really
        // change the size.
        pFrame->MoveWindow(0, 0, 420 + 20 * bShown, 320);
        pFrame->RecalcLayout();
        const int cyMenu = pMain->menuWidget()->height();
        EXPECT_GT(cyMenu, 0) << bShown;
        EXPECT_EQ(PaneTop(), cyMenu) << bShown;
        // The point lies 5 pixels below the menu bar, over the pane, yet the event is sent
        // straight to the main window as if the pane had passed it on.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, cyMenu + 5), QPointF(5, cyMenu + 5),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pMain, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, cyMenu + 5), QPointF(5, cyMenu + 5),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pMain, &release);
        EXPECT_EQ(PaneTop(), cyMenu) << bShown;
        EXPECT_EQ(pMain->menuWidget()->y(), 0) << bShown;
    }
    pFrame->DestroyWindow();
}
