// The tool-bar array in a real frame: adding bars, commands and updates, tool tips, visibility and the
// state saved in the program's profile.
#include "platform/suitelibs/ToolBarArray.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QToolBar>
#include <QToolTip>

#include <memory>
#include <vector>

namespace {

// Builds tool bars in a real frame and checks them through their own calls, through Qt actions and
// events, and through the saved profile. The frame records the commands and tool-tip requests that
// reach it, so a click or a hover can be followed from the Qt widget to the message map. Tests
// that need content use the same three bars: buttons at 0, the combo bar at 1, the animation bar
// at 2. An array must be created with its frame before bars are added or loaded, and loading is
// refused once it has bars.
const UINT kImages[] = {57600, 57601, 57603, 32788, 57634, 32798, 57668};
// A zero is a separator and counts as an item: seven commands and three zeros give ten, with 57601
// at index 1 and 57668 at index 9.
const UINT kMain[] = {57600, 57601, 57603, 32788, 0, 57634, 0, 32798, 0, 57668};
// The pair of zeros ends the list, since it is passed without a length; four animations remain.
const ANIRESID kAnimations[] = {{155, 155}, {157, 157}, {159, 159}, {161, 161}, {0, 0}};

// A frame that counts its commands and disables Save.
class CTestFrame : public CFrameWnd {
public:
    std::vector<UINT> m_commands;
    // Read by the Save update handler at each update pass, so a test changes it and then runs
    // another pass to see the effect.
    BOOL m_bSaveEnabled = FALSE;

    void OnOpen() { m_commands.push_back(57601); }
    void OnStop() { m_commands.push_back(32798); }
    void OnSave() { m_commands.push_back(57603); }
    void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bSaveEnabled); }
    void OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    // What the main frame does: the array answers the tool-tip request.
    BOOL OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
        *pResult = 0;
        // Recorded before the array is looked at, so a request is noted even when nobody answers
        // it.
        m_toolTipIds.push_back(static_cast<UINT>(pNMHDR->idFrom));
        return m_pBars != nullptr && m_pBars->GetToolTipText(pNMHDR);
    }
    // Borrowed from the test, not owned. While it is null, tool-tip requests are answered with
    // FALSE.
    CToolBarArray* m_pBars = nullptr;
    std::vector<UINT> m_toolTipIds;
    // Frames delete themselves after their window; the test owns this one.
    void PostNcDestroy() override {}

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(57601, OnOpen)
ON_COMMAND(57603, OnSave)
ON_COMMAND(32798, OnStop)
ON_UPDATE_COMMAND_UI(57601, OnUpdateOpen)
ON_UPDATE_COMMAND_UI(57603, OnUpdateSave)
ON_UPDATE_COMMAND_UI(32798, OnUpdateStop)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

class ToolBarArrayTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Set before any test saves or loads, because the bars' state goes through this program's
        // profile.
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        m_pFrame = std::make_unique<CTestFrame>();
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Test"));
    }
    void TearDown() override {
        // The window may be gone already. Destroying it does not delete the frame object, whose
        // PostNcDestroy is empty; the unique_ptr does that.
        if (m_pFrame->GetSafeHwnd() != nullptr)
            m_pFrame->DestroyWindow();
    }

    // The default bars of the web browser.
    void AddDefaultBars(CToolBarArray& bars) {
        // The returned indexes are checked here because the tests address the bars by these
        // numbers.
        ASSERT_TRUE(bars.Create(m_pFrame.get(), 128, kImages, static_cast<int>(std::size(kImages))));
        ASSERT_EQ(bars.AddToolBar("Main", kMain, static_cast<int>(std::size(kMain))), 0);
        ASSERT_EQ(bars.AddComboBar("&URL:", "History List"), 1);
        ASSERT_EQ(bars.AddAniBar(kAnimations, "Animation"), 2);
    }

    // Declared before the frame, so it is destroyed after it.
    CWinApp m_app{"web"};
    std::unique_ptr<CTestFrame> m_pFrame;
};

} // namespace

TEST_F(ToolBarArrayTest, AddsBarsAndFindsButtonsByCommand) {
    CToolBarArray bars;
    EXPECT_EQ(bars.AddToolBar("Early", kMain, 2), -1); // not created yet
    // A refused creation does no lasting harm: the same array is created properly on the next
    // line.
    EXPECT_FALSE(bars.Create(nullptr, 128, kImages, 7));
    AddDefaultBars(bars);
    EXPECT_EQ(bars.GetCount(), 3);
    // An array takes one combo bar and one animation bar; a second of either is refused.
    EXPECT_EQ(bars.AddComboBar("again", "x"), -1);
    EXPECT_EQ(bars.AddAniBar(kAnimations, "again"), -1);
    // Null buttons are refused with a count of 3, while a count of 0 makes an empty bar, as the
    // launch bar in later tests shows.
    EXPECT_EQ(bars.AddToolBar("Bad", nullptr, 3), -1);

    CToolBar* pMain = bars.GetToolBar(0);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetCount(), 10);
    EXPECT_EQ(pMain->CommandToIndex(57601), 1);
    EXPECT_EQ(pMain->CommandToIndex(57668), 9);
    EXPECT_EQ(pMain->CommandToIndex(12345), -1);
    // What the in-place frame does with the file commands.
    for (UINT nID : {57600u, 57601u, 57602u, 57603u, 57604u}) {
        // Looked up anew each time, because a deletion moves the later buttons down. 57602 and
        // 57604 are not on the bar and give -1.
        const int nIndex = pMain->CommandToIndex(nID);
        if (nIndex >= 0) {
            EXPECT_TRUE(pMain->DeleteButton(nIndex));
        }
    }
    // Three of the ten items went, so 32788 has moved from index 3 to 0 and the last valid index
    // is 6.
    EXPECT_EQ(pMain->GetCount(), 7);
    EXPECT_EQ(pMain->GetItemID(0), 32788u);
    EXPECT_FALSE(pMain->DeleteButton(7));

    // The typed getters must return the same objects that the array lists by index.
    EXPECT_EQ(static_cast<CToolBar*>(bars.GetComboBar()), bars.GetToolBar(1));
    EXPECT_EQ(static_cast<CToolBar*>(bars.GetAniBar()), bars.GetToolBar(2));
    EXPECT_EQ(bars.GetToolBar(1)->CommandToIndex(57601), -1);
    EXPECT_EQ(bars.GetToolBar(3), nullptr);
    EXPECT_EQ(bars.GetAniBar()->GetAnimations().size(), 4u);

    // The bars live in the frame's main window.
    auto* pToolBar = qobject_cast<QToolBar*>(pMain->GetBarWidget());
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_NE(qobject_cast<QMainWindow*>(pToolBar->parentWidget()), nullptr);

    bars.Destroy();
    EXPECT_EQ(bars.GetCount(), 0);
    EXPECT_EQ(bars.GetComboBar(), nullptr);
}

TEST_F(ToolBarArrayTest, ButtonsSendTheirCommandToTheOwnerAndFollowTheUpdateHandlers) {
    CToolBarArray bars;
    AddDefaultBars(bars);
    CToolBar* pMain = bars.GetToolBar(0);
    pMain->GetButtonAction(pMain->CommandToIndex(57601))->trigger();
    pMain->GetButtonAction(pMain->CommandToIndex(32798))->trigger();
    EXPECT_EQ(m_pFrame->m_commands, (std::vector<UINT>{57601, 32798}));

    ::SendMessage(pMain->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(pMain->IsButtonEnabled(pMain->CommandToIndex(57601)));
    // The frame's Save handler ran and disabled the button, since m_bSaveEnabled is still FALSE.
    EXPECT_FALSE(pMain->IsButtonEnabled(pMain->CommandToIndex(57603)));
    // No handler anywhere: disabled when asked to disable those.
    EXPECT_FALSE(pMain->IsButtonEnabled(pMain->CommandToIndex(57600)));
    EXPECT_EQ(pMain->GetButtonCheck(pMain->CommandToIndex(32798)), 1);

    // Without disabling: handled buttons follow their handlers, the others keep their state.
    m_pFrame->m_bSaveEnabled = TRUE;
    pMain->OnUpdateCmdUI(m_pFrame.get(), FALSE);
    EXPECT_TRUE(pMain->IsButtonEnabled(pMain->CommandToIndex(57603)));
    // Nothing handles this command, so it keeps the disabled state that the first pass gave it.
    EXPECT_FALSE(pMain->IsButtonEnabled(pMain->CommandToIndex(57600)));
    // A disabled button sends nothing.
    pMain->GetButtonAction(pMain->CommandToIndex(57600))->trigger();
    // Still the two commands from the start of the test.
    EXPECT_EQ(m_pFrame->m_commands.size(), 2u);
}

TEST_F(ToolBarArrayTest, ToolTipsComeFromTheCommandStringOrTheButtonText) {
    // The part after the newline is the tool tip. The second string has no such part and so
    // supplies none.
    static const ORV_STRINGENTRY kStrings[] = {{57601, "Open an existing document\nOpen"},
                                               {57603, "Save without a tip"}};
    static const ORV_RESOURCE_TABLE kTable = {kStrings, 2, nullptr, 0};
    AfxRegisterResourceTable(&kTable);
    CToolBarArray bars;
    AddDefaultBars(bars);
    const int nLaunch = bars.AddToolBar("AppLaunchToolBar", nullptr, 0);
    ASSERT_EQ(nLaunch, 3);
    CToolBar* pLaunch = bars.GetToolBar(nLaunch);
    pLaunch->ResetButtons(0);
    ASSERT_TRUE(pLaunch->AddButton(nullptr, 500, "Web\nWeb Page\nWeb"));
    // An ID of 0 without text adds a separator, which is counted like a button.
    ASSERT_TRUE(pLaunch->AddButton(nullptr, 0, nullptr));
    EXPECT_EQ(pLaunch->GetCount(), 2);

    struct Case {
        UINT nID;
        BOOL bSupplied;
        const char* pszText;
    } cases[] = {{57601, TRUE, "Open"}, {500, TRUE, "Web Page"}, {57603, FALSE, ""}, {4711, FALSE, ""}};
    // 57601 takes its tip from the command string. 500 has no command string, so the second part
    // of its button text serves. 57603 has a string without a tip, and 4711 is known nowhere.
    for (const Case& c : cases) {
        TOOLTIPTEXT ttt{};
        ttt.hdr.idFrom = c.nID;
        ttt.hdr.code = TTN_NEEDTEXT;
        EXPECT_EQ(bars.GetToolTipText(&ttt.hdr), c.bSupplied) << c.nID;
        if (c.bSupplied) {
            EXPECT_STREQ(ttt.lpszText, c.pszText);
        }
    }
    // The ID has a tip, but the notification code is not a tool-tip request, so it must be
    // refused.
    NMHDR other{nullptr, 57601, 0};
    EXPECT_FALSE(bars.GetToolTipText(&other));

    // Hovering a button asks the owner frame for the text.
    m_pFrame->m_pBars = &bars;
    CToolBar* pMain = bars.GetToolBar(0);
    auto* pToolBar = qobject_cast<QToolBar*>(pMain->GetBarWidget());
    QWidget* pButton = pToolBar->widgetForAction(pMain->GetButtonAction(pMain->CommandToIndex(57601)));
    ASSERT_NE(pButton, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    // The event is delivered before this call returns, so the results can be checked at once
    // without a real mouse.
    QCoreApplication::sendEvent(pButton, &help);
    EXPECT_EQ(m_pFrame->m_toolTipIds, std::vector<UINT>{57601});
    EXPECT_EQ(QToolTip::text(), "Open");
}

TEST_F(ToolBarArrayTest, ToggleHidesTheShownBarsAndShowsTheSameOnesAgain) {
    CToolBarArray bars;
    AddDefaultBars(bars);
    EXPECT_TRUE(bars.AreBarsVisible());
    bars.GetToolBar(2)->ShowWindow(SW_HIDE); // the user closed the animation bar
    // The argument -1 toggles. This call hides bars 0 and 1 and remembers them; the next one shows
    // those two again and leaves bar 2 hidden, as it was before.
    bars.ShowActiveBars(-1);
    EXPECT_FALSE(bars.AreBarsVisible());
    bars.ShowActiveBars(-1);
    EXPECT_TRUE(bars.GetToolBar(0)->IsVisible());
    EXPECT_TRUE(bars.GetToolBar(1)->IsVisible());
    EXPECT_FALSE(bars.GetToolBar(2)->IsVisible());
}

TEST_F(ToolBarArrayTest, SaveAndLoadRebuildTheBarsThroughTheProfile) {
    {
        CToolBarArray none;
        ASSERT_TRUE(none.Create(m_pFrame.get(), 128, kImages, 7));
        EXPECT_FALSE(none.Load()); // nothing saved: the program builds its defaults
    }
    {
        CToolBarArray bars;
        AddDefaultBars(bars);
        // Makes the saved state differ from the defaults: nine items are left and 57601 comes
        // first, which the loaded bar must repeat.
        bars.GetToolBar(0)->DeleteButton(0);
        bars.GetToolBar(2)->ShowWindow(SW_HIDE);
        // A bar its program fills at each start is not rebuilt.
        const int nLaunch = bars.AddToolBar("AppLaunchToolBar", nullptr, 0);
        bars.GetToolBar(nLaunch)->AddButton(nullptr, 500, "Web\nWeb Page");
        // Has to come before Destroy, which empties the array.
        bars.Save();
        bars.Destroy();
    }
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(m_app.GetProfileBinary("Settings", "ToolBars", &pData, &nBytes));
    // The profile call hands over a buffer that the caller must free with delete[].
    delete[] pData;

    CToolBarArray loaded;
    ASSERT_TRUE(loaded.Create(m_pFrame.get(), 128, kImages, 7));
    ASSERT_TRUE(loaded.Load());
    // Four bars were there when the state was saved; the launch bar is the one left out.
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetToolBar(0)->GetCount(), 9);
    EXPECT_EQ(loaded.GetToolBar(0)->GetItemID(0), 57601u);
    ASSERT_NE(loaded.GetComboBar(), nullptr);
    EXPECT_EQ(loaded.GetComboBar()->GetLabel(), "&URL:");
    EXPECT_EQ(loaded.GetComboBar()->GetSecondText(), "History List");
    ASSERT_NE(loaded.GetAniBar(), nullptr);
    EXPECT_EQ(loaded.GetAniBar()->GetAnimations().size(), 4u);
    EXPECT_TRUE(loaded.GetToolBar(0)->IsVisible());
    // The hidden state was saved along with the bar's content.
    EXPECT_FALSE(loaded.GetAniBar()->IsVisible());
    EXPECT_FALSE(loaded.Load()); // bars exist already

    // In-place bars keep their own state.
    CToolBarArray inPlace;
    // The extra frame argument makes this an in-place array, which uses another profile entry.
    ASSERT_TRUE(inPlace.Create(m_pFrame.get(), 128, kImages, 7, m_pFrame.get()));
    EXPECT_STREQ(inPlace.GetStateEntry(), "InPlaceToolBars");
    // Nothing was saved under that entry, although the ordinary one holds three bars.
    EXPECT_FALSE(inPlace.Load());
}

TEST_F(ToolBarArrayTest, DamagedSavedStateIsIgnored) {
    BYTE garbage[] = {'O', 'T', 'B', 'S', 1, 0, 0, 0, 200, 0, 0, 0};
    // Stored under the entry that Save writes, so Load really reads these bytes.
    ASSERT_TRUE(m_app.WriteProfileBinary("Settings", "ToolBars", garbage, sizeof garbage));
    CToolBarArray bars;
    ASSERT_TRUE(bars.Create(m_pFrame.get(), 128, kImages, 7));
    EXPECT_FALSE(bars.Load());
    // A refused load must leave the array empty, so that the program can still build its default
    // bars.
    EXPECT_EQ(bars.GetCount(), 0);
}
