// The suite's status bar: indicator panes, the message pane, and the animation part's four operations.
#include "platform/suitelibs/WSStatusBar.h"
#include "platform/kernel/Module.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <memory>

namespace {

// Runs a status bar inside a frame window and checks its panes through the bar's own getters and
// through the Qt widgets behind it. The fixture creates the frame first and the bar in it, and
// destroys them in reverse. Tests set the indicators before they name the progress and animation
// panes by index, then drive the animation part and read the result from the QProgressBar. The
// last test uses a bar that has no window.
class CTestFrame : public CFrameWnd {
public:
    BOOL m_bCaps = FALSE;
    void OnUpdateCaps(CCmdUI* pCmdUI) { pCmdUI->SetText(m_bCaps ? "CAP" : ""); }
    // In MFC the frame's own version deletes the object. The fixture holds the frame in a
    // unique_ptr, so the empty override keeps it from being deleted twice.
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(59137, OnUpdateCaps)
END_MESSAGE_MAP()

class WSStatusBarTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pFrame = std::make_unique<CTestFrame>();
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Test"));
        ASSERT_TRUE(m_bar.Create(m_pFrame.get()));
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so either window may not exist
        // yet.
        if (m_bar.GetSafeHwnd() != nullptr)
            m_bar.DestroyWindow();
        if (m_pFrame->GetSafeHwnd() != nullptr)
            m_pFrame->DestroyWindow();
    }
    // Looks the widget up anew at each call and gives null while the bar has no progress child.
    QProgressBar* Progress() const { return m_bar.GetBarWidget()->findChild<QProgressBar*>(); }

    std::unique_ptr<CTestFrame> m_pFrame;
    CWSStatusBar m_bar;
};

} // namespace

TEST_F(WSStatusBarTest, PanesTakeTheirIdsAndTexts) {
    static const ORV_STRINGENTRY kStrings[] = {{59137, "CAP"}};
    static const ORV_RESOURCE_TABLE kTable = {kStrings, 1, nullptr, 0};
    // The strings are registered before SetIndicators, as pane 1 is expected to show the text
    // found for its ID, 59137.
    AfxRegisterResourceTable(&kTable);
    const UINT ids[] = {ID_SEPARATOR, 59137, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(m_bar.SetIndicators(ids, 4));
    EXPECT_EQ(m_bar.GetCount(), 4);
    EXPECT_EQ(m_bar.CommandToIndex(59137), 1);
    EXPECT_EQ(m_bar.CommandToIndex(4711), -1);
    EXPECT_EQ(m_bar.GetPaneText(1), "CAP");
    EXPECT_EQ(m_bar.GetPaneText(0), "");
    EXPECT_TRUE(m_bar.SetPaneText(2, "two"));
    EXPECT_EQ(m_bar.GetPaneText(2), "two");
    // Four panes have the indexes 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(m_bar.SetPaneText(4, "none"));

    // The window text is the message pane.
    SetWindowText(m_bar.GetSafeHwnd(), "Connecting to host");
    EXPECT_EQ(m_bar.GetPaneText(0), "Connecting to host");

    // Indicator panes follow their update handlers.
    m_bar.OnUpdateCmdUI(m_pFrame.get(), TRUE);
    // m_bCaps is still FALSE, so the handler replaces the "CAP" from the string table with an
    // empty text. The idle message below must take the same path once the flag is set.
    EXPECT_EQ(m_bar.GetPaneText(1), "");
    m_pFrame->m_bCaps = TRUE;
    ::SendMessage(m_bar.GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(m_bar.GetPaneText(1), "CAP");

    auto* pMain = qobject_cast<QMainWindow*>(m_bar.GetBarWidget()->parentWidget());
    ASSERT_NE(pMain, nullptr);
    // QMainWindow::statusBar() makes a new bar if none is set, so equality shows that this widget
    // really was installed.
    EXPECT_EQ(pMain->statusBar(), m_bar.GetBarWidget());
}

TEST_F(WSStatusBarTest, AnimationPartDrivesTheProgressAndAnimationPanes) {
    // The main frame's order: three panes, progress at n-2, animation at n-1, then mode 3.
    const UINT ids[] = {0, 0, 0};
    ASSERT_TRUE(m_bar.SetIndicators(ids, 3));
    m_bar.SetProgIndex(1);
    m_bar.SetAVIIndex(2);
    CStatusAnimation& anim = m_bar.GetAnimation();
    anim.SetMode(3, 0);
    EXPECT_FALSE(anim.IsAnimating());
    // The progress widget exists as soon as its pane is named, but stays hidden in mode 3.
    ASSERT_NE(Progress(), nullptr);
    EXPECT_TRUE(Progress()->isHidden());

    // A document's status record: text, range, position, mode.
    anim.SetText("Receiving Data");
    anim.SetRange(0, 200);
    anim.SetPos(37);
    anim.SetMode(4, 0);
    EXPECT_TRUE(anim.IsAnimating());
    EXPECT_TRUE(anim.IsProgressShown());
    EXPECT_FALSE(Progress()->isHidden());
    EXPECT_EQ(Progress()->maximum(), 200);
    EXPECT_EQ(Progress()->value(), 37);
    EXPECT_EQ(anim.GetText(), "Receiving Data");

    // A position beyond the range is shown at its end; an empty range hides the progress.
    anim.SetPos(500);
    // The range set above is still 0 to 200, so 500 ends up as 200.
    EXPECT_EQ(Progress()->value(), 200);
    anim.SetRange(0, 0);
    anim.SetMode(6, 12);
    EXPECT_TRUE(Progress()->isHidden());
    EXPECT_FALSE(anim.IsAnimating());
    EXPECT_EQ(anim.GetModeArg(), 12);

    struct Case {
        int nMode;
        BOOL bAnimating;
    } cases[] = {{0, FALSE}, {1, TRUE},  {2, TRUE}, {3, FALSE}, {4, TRUE},
                 {5, TRUE},  {6, FALSE}, {7, TRUE}, {8, FALSE}};
    // The modes run in turn on the same object, so each also has to undo what the one before it
    // left: 2 animates, 3 stops, 4 animates again.
    for (const Case& c : cases) {
        anim.SetMode(c.nMode, 0);
        EXPECT_EQ(anim.IsAnimating(), c.bAnimating) << c.nMode;
    }
}

TEST_F(WSStatusBarTest, NewIndicatorsKeepTheProgressAndAnimationPanes) {
    const UINT three[] = {0, 0, 0};
    ASSERT_TRUE(m_bar.SetIndicators(three, 3));
    m_bar.SetProgIndex(1);
    m_bar.SetAVIIndex(2);
    const UINT five[] = {0, 0, 0, 0, 0};
    ASSERT_TRUE(m_bar.SetIndicators(five, 5));
    m_bar.SetProgIndex(3);
    m_bar.SetAVIIndex(4);
    m_bar.GetAnimation().SetRange(0, 10);
    m_bar.GetAnimation().SetPos(5);
    // With five panes the progress moves from index 1 to 3. Exactly one QProgressBar may remain; a
    // leftover from the first layout would make the count 2, and Progress() might then find the
    // wrong one.
    ASSERT_EQ(m_bar.GetBarWidget()->findChildren<QProgressBar*>().size(), 1);
    EXPECT_EQ(Progress()->value(), 5);
}

TEST(WSStatusBar, CreateNeedsAFrame) {
    CWSStatusBar bar;
    // A null parent makes Create fail, so the bar has no window for the rest of the test.
    EXPECT_FALSE(bar.Create(nullptr));
    // Without a window the animation part still keeps its values.
    bar.GetAnimation().SetMode(4, 1);
    EXPECT_TRUE(bar.GetAnimation().IsAnimating());
    EXPECT_FALSE(bar.SetIndicators(nullptr, 0));
}
