// Message maps: window-message dispatch, command routing frame/view/application, CCmdUI and notifications.
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <string>
#include <vector>

namespace {

// Checks how message maps turn window messages, commands, update requests and notifications into
// handler calls. Most handlers append a line to this shared log, and the tests compare it with the
// route they expect, which is why it is cleared between steps. A window message is looked up from
// the most derived map towards the base. Commands and notifications enter at the frame and are
// offered to the active view, the frame and the application in turn until one takes them;
// RoutingTest builds that chain.
std::vector<std::string> g_log;

constexpr UINT WM_TEST_PING = WM_USER + 7;
// Stays 0 until a test registers the message. The map entry names this variable and not a
// constant, because the id is handed out at run time.
UINT g_nRegisteredPing = 0;

class CBaseTestWnd : public CWnd {
public:
    int m_nCreates = 0;
    CString m_strCreateName;
    CSize m_size;

protected:
    // Passing on the base's result lets creation go ahead; a handler that returns -1 makes it
    // fail, as CFailingWnd shows.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        ++m_nCreates;
        m_strCreateName = lpcs->lpszName;
        return CWnd::OnCreate(lpcs);
    }
    // Keeps the size for the test before the base handler runs. CDerivedTestWnd has no entry for
    // it, so its windows get here through the base map.
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        m_size = CSize(cx, cy);
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
        g_log.push_back("base ping");
        return static_cast<LRESULT>(wParam + lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTestWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

// Overrides the ping and adds a registered message; the size handler stays the base's.
class CDerivedTestWnd : public CBaseTestWnd {
protected:
    // The derived map is searched first, so this entry wins over the base's. The results tell them
    // apart: for 3 and 4 this one returns 30, the base would return 7.
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM) {
        g_log.push_back("derived ping");
        return static_cast<LRESULT>(wParam * 10);
    }
    afx_msg LRESULT OnRegisteredPing(WPARAM, LPARAM) { return 4242; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTestWnd, CBaseTestWnd)
ON_MESSAGE(WM_TEST_PING, OnPing)
ON_REGISTERED_MESSAGE(g_nRegisteredPing, OnRegisteredPing)
END_MESSAGE_MAP()

class CFailingWnd : public CWnd {
public:
    // The flag must outlive the window, because the object writes to it just before it deletes
    // itself.
    explicit CFailingWnd(bool* pbGone) : m_pbGone(pbGone) {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    // Objects of this class must come from new and must not be touched after a failed create. The
    // flag is set before the delete, since the member is gone afterwards.
    void PostNcDestroy() override {
        *m_pbGone = true;
        delete this;
    }
    bool* m_pbGone;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// Records what update handlers set.
class CRecordingCmdUI : public CCmdUI {
public:
    // The base version is not called, so m_bEnableChanged has to be set here; it marks that the
    // enabled state has been decided.
    void Enable(BOOL bOn) override {
        m_nEnabled = bOn ? 1 : 0;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override { m_nCheck = nCheck; }
    void SetText(LPCTSTR lpszText) override { m_strText = lpszText; }
    // -1 means that no one called the setter, which 0 could not tell from a real disable or
    // uncheck.
    int m_nEnabled = -1;
    int m_nCheck = -1;
    CString m_strText;
};

enum : UINT {
    ID_VIEW_ONLY = 1001,
    ID_FRAME_ONLY = 1002,
    ID_APP_ONLY = 1003,
    ID_BOTH = 1004,
    ID_NOBODY = 1005,
    ID_DISABLED = 1006,
    // Both ends belong to the range: 1109 is still handled, 1110 is not.
    ID_RANGE_FIRST = 1100,
    ID_RANGE_LAST = 1109,
    ID_PANE = 0xE900,
};

// Notification codes are unsigned in NMHDR, so the negative number is cast once here and used in
// the maps and headers alike.
constexpr UINT NM_TEST = static_cast<UINT>(-520);

class CTestView : public CWnd {
public:
    BOOL m_bContinue = FALSE;

protected:
    afx_msg void OnViewOnly() { g_log.push_back("view:view-only"); }
    afx_msg void OnBoth() { g_log.push_back("view:both"); }
    // The text shows that the view's handler ran. With m_bContinue set, ContinueRouting makes the
    // route go on as if the view had not handled the item, so the frame's handler runs too.
    afx_msg void OnUpdateBoth(CCmdUI* pCmdUI) {
        g_log.push_back("view:update-both");
        pCmdUI->SetText("from view");
        if (m_bContinue)
            pCmdUI->ContinueRouting();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestView, CWnd)
ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
ON_COMMAND(ID_BOTH, OnBoth)
ON_UPDATE_COMMAND_UI(ID_BOTH, OnUpdateBoth)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
public:
    // The flag is set by the destructor, which lets the fixture find out that the frame has
    // already deleted itself.
    explicit CTestFrame(bool* pbDeleted = nullptr) : m_pbDeleted(pbDeleted) {}
    ~CTestFrame() override {
        if (m_pbDeleted)
            *m_pbDeleted = true;
    }
    BOOL m_bNotifyExResult = FALSE;

protected:
    afx_msg void OnFrameOnly() { g_log.push_back("frame:frame-only"); }
    afx_msg void OnBoth() { g_log.push_back("frame:both"); }
    afx_msg void OnUpdateBoth(CCmdUI* pCmdUI) {
        g_log.push_back("frame:update-both");
        pCmdUI->SetCheck(1);
    }
    // Logs so that a test can prove it did not run: the update handler below disables the command
    // before the menu path gets here.
    afx_msg void OnDisabled() { g_log.push_back("frame:disabled ran"); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnRange(UINT nID) { g_log.push_back("frame:range " + std::to_string(nID)); }
    // A plain notify handler returns nothing and so ends the route; its answer travels through
    // pResult and becomes the result of SendMessage.
    afx_msg void OnTestNotify(NMHDR* pNMHDR, LRESULT* pResult) {
        g_log.push_back("frame:notify " + std::to_string(pNMHDR->idFrom));
        *pResult = 77;
    }
    // The return value steers the route: FALSE lets it go on to the application, TRUE ends it with
    // the 5 written here.
    afx_msg BOOL OnTestNotifyEx(UINT nID, NMHDR*, LRESULT* pResult) {
        g_log.push_back("frame:notify-ex " + std::to_string(nID));
        *pResult = 5;
        return m_bNotifyExResult;
    }
    bool* m_pbDeleted;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
ON_COMMAND(ID_BOTH, OnBoth)
ON_UPDATE_COMMAND_UI(ID_BOTH, OnUpdateBoth)
ON_COMMAND(ID_DISABLED, OnDisabled)
ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
ON_NOTIFY(NM_TEST, 300, OnTestNotify)
ON_NOTIFY_EX_RANGE(NM_TEST, 400, 499, OnTestNotifyEx)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("routing") {}

protected:
    afx_msg void OnAppOnly() { g_log.push_back("app:app-only"); }
    // Covers the same ids as the frame's range entry, so it runs only when the frame's handler
    // declines.
    afx_msg BOOL OnAppNotifyEx(UINT nID, NMHDR*, LRESULT*) {
        g_log.push_back("app:notify-ex " + std::to_string(nID));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_ONLY, OnAppOnly)
ON_NOTIFY_EX_RANGE(NM_TEST, 400, 499, OnAppNotifyEx)
END_MESSAGE_MAP()

class MessageMapTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_log.clear();
    }
};

// A frame with an active view as its pane, inside an application.
class RoutingTest : public MessageMapTest {
protected:
    // The base part runs first, because windows need the Qt application. The frame must exist
    // before the view, which is its child, and the view must be made active before commands can
    // reach it.
    void SetUp() override {
        MessageMapTest::SetUp();
        // Allocated with new because the frame deletes itself when its window goes; nothing here
        // may delete it.
        m_pFrame = new CTestFrame(&m_bFrameDeleted);
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Routing"));
        ASSERT_TRUE(m_view.Create(nullptr, "view", WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame, ID_PANE));
        m_pFrame->SetActiveView(&m_view, FALSE);
    }
    // Destroying the window also frees the frame, so this is skipped when the frame has already
    // gone and the pointer dangles.
    void TearDown() override {
        if (!m_bFrameDeleted)
            m_pFrame->DestroyWindow();
    }
    // Enters the route directly, without the window procedure's check for disabled commands.
    BOOL Command(UINT nID) { return m_pFrame->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }

    // Constructed with the fixture, before SetUp creates any window, so the end of the route is
    // there from the start.
    CTestApp m_app;
    CTestView m_view;
    CTestFrame* m_pFrame = nullptr;
    bool m_bFrameDeleted = false;
};

} // namespace

TEST_F(MessageMapTest, WindowMessagesReachTheMostDerivedHandler) {
    g_nRegisteredPing = RegisterWindowMessage("OrvantaTestPing");
    // Registered messages get ids from 0xC000 up, clear of the WM_USER range that WM_TEST_PING
    // lies in.
    ASSERT_GE(g_nRegisteredPing, 0xC000u);
    CDerivedTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Created", WS_OVERLAPPEDWINDOW, 0, 0, 120, 80, nullptr, nullptr));
    EXPECT_EQ(wnd.m_nCreates, 1);
    EXPECT_EQ(wnd.m_strCreateName, "Created");
    // Creation reports the client size through the base class's entry.
    EXPECT_EQ(wnd.m_size, CSize(120, 80));

    EXPECT_EQ(wnd.SendMessage(WM_TEST_PING, 3, 4), 30);
    EXPECT_EQ(g_log, std::vector<std::string>{"derived ping"});
    EXPECT_EQ(wnd.SendMessage(g_nRegisteredPing), 4242);

    // A message without an entry gets the window's default handling.
    char szText[32] = {};
    // The result is the number of characters copied without the terminating null, 7 for "Created".
    EXPECT_EQ(wnd.SendMessage(WM_GETTEXT, sizeof szText, reinterpret_cast<LPARAM>(szText)), 7);
    EXPECT_STREQ(szText, "Created");
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(MessageMapTest, CreateFailsWhenOnCreateRefusesAndCleansUp) {
    bool bGone = false;
    auto* pWnd = new CFailingWnd(&bGone);
    EXPECT_FALSE(pWnd->CreateEx(0, nullptr, "x", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_TRUE(bGone); // PostNcDestroy ran and the object deleted itself

    // The first object has deleted itself, so the second case needs a new one and a reset flag.
    // Here the class name is unknown and OnCreate is not the cause of the failure, yet the object
    // is still cleaned up.
    bGone = false;
    pWnd = new CFailingWnd(&bGone);
    SetLastError(0);
    EXPECT_FALSE(pWnd->CreateEx(0, "NoSuchClass", "x", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_TRUE(bGone);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(RoutingTest, CommandsGoViewThenFrameThenApplication) {
    // ID_BOTH has an entry in view and frame, and the single log line shows that the route stops
    // at the first. ID_RANGE_FIRST + 3 is 1103, while ID_RANGE_LAST + 1 is 1110 and finds no
    // entry.
    struct {
        UINT nID;
        BOOL bHandled;
        std::vector<std::string> log;
    } cases[] = {
        {ID_VIEW_ONLY, TRUE, {"view:view-only"}},
        {ID_FRAME_ONLY, TRUE, {"frame:frame-only"}},
        {ID_APP_ONLY, TRUE, {"app:app-only"}},
        {ID_BOTH, TRUE, {"view:both"}},
        {ID_RANGE_FIRST + 3, TRUE, {"frame:range 1103"}},
        {ID_RANGE_LAST + 1, FALSE, {}},
        {ID_NOBODY, FALSE, {}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        EXPECT_EQ(Command(c.nID), c.bHandled) << c.nID;
        EXPECT_EQ(g_log, c.log) << c.nID;
    }
}

TEST_F(RoutingTest, WmCommandFromAMenuSkipsADisabledCommand) {
    // A menu command (no control window) reaches its handler through the frame's window procedure...
    EXPECT_EQ(m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_ONLY, 0), 0), 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"app:app-only"});
    // ...unless its update handler disables it.
    g_log.clear();
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DISABLED, 0), 0);
    EXPECT_TRUE(g_log.empty());
    // A control's notification code is routed with its id.
    g_log.clear();
    // BN_CLICKED is 0, the same code as a plain command, so the ordinary ON_COMMAND entry matches
    // although a control window is given.
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FRAME_ONLY, BN_CLICKED),
                          reinterpret_cast<LPARAM>(m_view.m_hWnd));
    EXPECT_EQ(g_log, std::vector<std::string>{"frame:frame-only"});
}

TEST_F(RoutingTest, UpdateHandlersSetStateAndMayContinueRouting) {
    CRecordingCmdUI ui;
    ui.m_nID = ID_BOTH;
    EXPECT_TRUE(ui.DoUpdate(m_pFrame, TRUE));
    EXPECT_EQ(g_log, std::vector<std::string>{"view:update-both"});
    EXPECT_EQ(ui.m_strText, "from view");
    // Still -1, because the view's handler ended the route before the frame could set the check.
    EXPECT_EQ(ui.m_nCheck, -1);
    EXPECT_EQ(ui.m_nEnabled, 1); // a command handler exists

    g_log.clear();
    m_view.m_bContinue = TRUE;
    CRecordingCmdUI ui2;
    ui2.m_nID = ID_BOTH;
    EXPECT_TRUE(ui2.DoUpdate(m_pFrame, TRUE));
    EXPECT_EQ(g_log, (std::vector<std::string>{"view:update-both", "frame:update-both"}));
    EXPECT_EQ(ui2.m_nCheck, 1);
}

TEST_F(RoutingTest, ItemsWithoutHandlersAreDisabledOnlyWhenAsked) {
    struct {
        UINT nID;
        BOOL bDisableIfNoHandler;
        int nEnabled;
    } cases[] = {
        {ID_APP_ONLY, TRUE, 1}, // the application handles it
        {ID_NOBODY, TRUE, 0},   // nobody does
        {ID_NOBODY, FALSE, -1}, // left alone
        {ID_DISABLED, TRUE, 0}, // its own update handler decides
        {0xF060, TRUE, -1},     // system commands are never disabled here
    };
    for (const auto& c : cases) {
        // A new object for each row, since the recorded values would otherwise carry over.
        CRecordingCmdUI ui;
        ui.m_nID = c.nID;
        ui.DoUpdate(m_pFrame, c.bDisableIfNoHandler);
        EXPECT_EQ(ui.m_nEnabled, c.nEnabled) << c.nID;
    }
}

TEST_F(RoutingTest, NotificationsCarryTheirHeaderAndResult) {
    NMHDR hdr{m_view.m_hWnd, 300, NM_TEST};
    EXPECT_EQ(m_pFrame->SendMessage(WM_NOTIFY, 300, reinterpret_cast<LPARAM>(&hdr)), 77);
    EXPECT_EQ(g_log, std::vector<std::string>{"frame:notify 300"});

    // An _EX handler that declines lets the route go on to the application.
    g_log.clear();
    hdr.idFrom = 450;
    m_pFrame->SendMessage(WM_NOTIFY, 450, reinterpret_cast<LPARAM>(&hdr));
    // The frame's handler ran but returned FALSE, so both names appear, in route order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame:notify-ex 450", "app:notify-ex 450"}));

    g_log.clear();
    m_pFrame->m_bNotifyExResult = TRUE;
    hdr.idFrom = 451;
    EXPECT_EQ(m_pFrame->SendMessage(WM_NOTIFY, 451, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(g_log, std::vector<std::string>{"frame:notify-ex 451"});

    // Another code with the same id has no handler.
    g_log.clear();
    NMHDR other{m_view.m_hWnd, 300, static_cast<UINT>(-521)};
    EXPECT_EQ(m_pFrame->SendMessage(WM_NOTIFY, 300, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutingTest, ADestroyedViewNoLongerTakesCommands) {
    m_view.DestroyWindow();
    // Destroying the view also clears the frame's pointer to it. The command that the view took
    // before now falls to the frame.
    EXPECT_EQ(m_pFrame->GetActiveView(), nullptr);
    EXPECT_TRUE(Command(ID_BOTH));
    EXPECT_EQ(g_log, std::vector<std::string>{"frame:both"});
}
