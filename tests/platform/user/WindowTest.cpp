// The window functions on widgets: visibility, geometry, texts, painting, pop-ups, handles and the cursor.
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QWidget>

namespace {

// Exercises the window functions on real Qt widgets through one top-level window that the fixture
// creates hidden, with a client area of 300 by 200. CPaintWnd counts paints and records reported
// client sizes, so tests can tell both that a message came and how often. Tests that need a
// visible window call ShowWindow first, and PumpUntil runs the event loop where something may
// arrive later. Results are checked through the window calls and, for titles, on the widget
// itself.
class CPaintWnd : public CWnd {
public:
    int m_nPaints = 0;
    std::vector<CSize> m_sizes;

protected:
    afx_msg void OnPaint() {
        ++m_nPaints;
        // Counting does not replace the painting: Default passes the current message on to the
        // standard handling.
        Default();
    }
    afx_msg void OnSize(UINT, int cx, int cy) { m_sizes.push_back(CSize(cx, cy)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

class WindowTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(
            m_top.CreateEx(0, nullptr, "Top", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr));
    }
    CPaintWnd m_top;
};

} // namespace

TEST_F(WindowTest, VisibilityFollowsTheParentChain) {
    CPaintWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(10, 10, 60, 40), &m_top, 1));
    EXPECT_FALSE(m_top.IsWindowVisible());
    EXPECT_FALSE(child.IsWindowVisible());
    // The style bit is the child's own and stays set, while IsWindowVisible also needs every
    // ancestor to be visible.
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(m_top.ShowWindow(SW_SHOW)); // was hidden
    EXPECT_TRUE(m_top.IsWindowVisible());
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(m_top.ShowWindow(SW_HIDE)); // was visible
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_FALSE(IsWindowVisible(nullptr));
}

TEST_F(WindowTest, GeometryInScreenAndClientCoordinates) {
    m_top.ShowWindow(SW_SHOW);
    CRect rcWindow, rcClient;
    m_top.GetWindowRect(&rcWindow);
    m_top.GetClientRect(&rcClient);
    // The size given to CreateEx comes back as the client area, so the window rectangle can only
    // be equal or larger by its frame.
    EXPECT_EQ(rcClient, CRect(0, 0, 300, 200));
    EXPECT_GE(rcWindow.Width(), 300);
    EXPECT_GE(rcWindow.Height(), 200);

    CPaintWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(10, 20, 110, 70), &m_top, 1));
    CRect rcChild;
    child.GetWindowRect(&rcChild);
    CPoint origin(0, 0);
    m_top.ClientToScreen(&origin);
    // The child's offset counts from the parent's client origin, not its frame: left is origin.x +
    // 10 and right is origin.x + 110, a width of 100.
    EXPECT_EQ(rcChild, CRect(origin.x + 10, origin.y + 20, origin.x + 110, origin.y + 70));
    CPoint p(rcChild.left, rcChild.top);
    m_top.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(10, 20));

    // A move reports the new client size at once, hidden or not, and only once.
    child.m_sizes.clear();
    child.MoveWindow(5, 5, 40, 30);
    // The condition is never true, so this pumps for the full 30 ms and gives a duplicate size
    // message time to show up in m_sizes.
    PumpUntil([] { return false; }, 30);
    EXPECT_EQ(child.m_sizes, std::vector<CSize>{CSize(40, 30)});
}

TEST_F(WindowTest, CenterWindowCentresAChildInItsParent) {
    CPaintWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 100, 50), &m_top, 1));
    child.CenterWindow();
    CRect rc;
    child.GetWindowRect(&rc);
    m_top.ScreenToClient(&rc);
    // The margins are (300 - 100) / 2 = 100 across and (200 - 50) / 2 = 75 down, measured in the
    // parent's client coordinates.
    EXPECT_EQ(rc, CRect(100, 75, 200, 125));
}

TEST_F(WindowTest, TextsKeepTheirBytesAndShowAsUtf8OrWindows1252) {
    // In the second case 0xE9 would open a three-byte UTF-8 sequence, but a space follows, so the
    // whole text is read as Windows-1252, where 0x80 is the euro sign.
    struct {
        const char* pszBytes;
        QString shown;
    } cases[] = {
        {"Caf\xc3\xa9", QString("Caf") + QChar(0xE9)},                        // valid UTF-8
        {"Caf\xe9 \x80", QString("Caf") + QChar(0xE9) + " " + QChar(0x20AC)}, // Windows-1252
        {"", QString()},
    };
    for (const auto& c : cases) {
        m_top.SetWindowText(c.pszBytes);
        CString text;
        m_top.GetWindowText(text);
        EXPECT_EQ(text, c.pszBytes);
        // Lengths count bytes, not characters: the UTF-8 case gives 5 although the title shows 4
        // characters.
        EXPECT_EQ(m_top.GetWindowTextLength(), text.GetLength());
        EXPECT_EQ(WidgetFromHwnd(m_top.m_hWnd)->windowTitle(), c.shown) << c.pszBytes;
    }
    m_top.SetWindowText("Caf\xc3\xa9");
    char sz[4];
    // Four bytes hold three characters and the terminator; the result leaves the terminator out.
    EXPECT_EQ(m_top.GetWindowText(sz, sizeof sz), 3); // cut and terminated
    EXPECT_STREQ(sz, "Caf");
}

TEST_F(WindowTest, RedrawWindowPaintsBeforeItReturns) {
    m_top.ShowWindow(SW_SHOW);
    // The first paint after showing is taken here so that it cannot be mistaken for the one
    // RedrawWindow causes.
    PumpUntil([&] { return m_top.m_nPaints > 0; }, 2000);
    const int nBefore = m_top.m_nPaints;
    EXPECT_TRUE(m_top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW));
    EXPECT_EQ(m_top.m_nPaints, nBefore + 1);

    m_top.Invalidate();
    // Invalidate only marks the area; UpdateWindow does the painting, so the count is exact
    // without pumping events.
    m_top.UpdateWindow();
    EXPECT_EQ(m_top.m_nPaints, nBefore + 2);
}

TEST_F(WindowTest, LastActivePopupIsTheVisibleOwnedWindow) {
    m_top.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetLastActivePopup(m_top.m_hWnd), m_top.m_hWnd);
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, 0, 0, 50, 50, m_top.m_hWnd, nullptr));
    EXPECT_EQ(popup.GetParent(), &m_top);                      // the owner
    EXPECT_EQ(GetLastActivePopup(m_top.m_hWnd), m_top.m_hWnd); // not shown yet
    popup.ShowWindow(SW_SHOW);
    EXPECT_EQ(m_top.GetLastActivePopup(), &popup);
    popup.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(m_top.m_hWnd), m_top.m_hWnd);
    popup.ShowWindow(SW_SHOW);
    // Destroying the owner takes the owned window with it.
    HWND hPopup = popup.m_hWnd;
    m_top.DestroyWindow();
    // The handle was copied beforehand because destroying a window can clear the object's own
    // m_hWnd.
    EXPECT_FALSE(IsWindow(hPopup));
}

TEST_F(WindowTest, HandlesOfForeignWidgetsAndWrappers) {
    // The widget is made by Qt alone and has no handle until AttachWidget; its Qt parent is what
    // GetParent later reports.
    QWidget* pForeign = new QWidget(WidgetFromHwnd(m_top.m_hWnd));
    HWND hForeign = AttachWidget(pForeign);
    ASSERT_NE(hForeign, nullptr);
    EXPECT_EQ(AttachWidget(pForeign), hForeign);
    EXPECT_EQ(HwndFromWidget(pForeign), hForeign);
    EXPECT_EQ(GetParent(hForeign), m_top.m_hWnd);
    // Without an attached object FromHandle gives one wrapper, kept for the window's life.
    EXPECT_EQ(CWnd::FromHandlePermanent(hForeign), nullptr);
    CWnd* pWrapper = CWnd::FromHandle(hForeign);
    ASSERT_NE(pWrapper, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hForeign), pWrapper);
    EXPECT_EQ(pWrapper->m_hWnd, hForeign);
    // Deleting the widget directly, without DestroyWindow, must also retire the handle and its
    // wrapper, so pWrapper may not be used from here on.
    delete pForeign;
    EXPECT_FALSE(IsWindow(hForeign));
    EXPECT_EQ(CWnd::FromHandle(hForeign), nullptr);
}

TEST_F(WindowTest, EnableWindowReportsThePreviousState) {
    // EnableWindow answers whether the window was disabled before, hence FALSE for one that was
    // enabled.
    EXPECT_FALSE(m_top.EnableWindow(FALSE)); // was enabled
    EXPECT_FALSE(m_top.IsWindowEnabled());
    EXPECT_TRUE(m_top.EnableWindow(TRUE)); // was disabled
    EXPECT_TRUE(m_top.IsWindowEnabled());
}

TEST_F(WindowTest, InvalidHandlesFailWithTheWindowError) {
    HWND hBogus = reinterpret_cast<HWND>(0x12345678);
    RECT rc;
    // Clearing the error first proves that the code read below was set by GetWindowRect and is not
    // a leftover.
    SetLastError(0);
    EXPECT_FALSE(GetWindowRect(hBogus, &rc));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(ShowWindow(hBogus, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(hBogus));
    EXPECT_EQ(CWnd::FromHandle(hBogus), nullptr);
}

TEST_F(WindowTest, CursorPositionReadsBackOffscreen) {
    // The start-up tip puts the cursor 100 pixels above the main window's centre.
    ASSERT_TRUE(SetCursorPos(150, 30));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 30);
}
