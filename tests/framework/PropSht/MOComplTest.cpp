// Tests of the tool-bar options page: the boxes it lists and the bars it shows or hides.
#include "framework/PropSht/MOCompl.h"
#include "framework/PropSht/PropSheet.h"

#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/suitelibs/ToolBarArray.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts the options page into a modal sheet above a frame with three real bars, then checks the
// boxes it lists and what OK, Apply and Cancel do to the bars. RunSheet feeds the sheet a list of
// actions through the idle hook, one per idle moment, and one of them has to end the sheet. If
// none does, the hook destroys the sheet and sets m_bRanOut, which fails the test. SetUp leaves
// bars 0 and 1 visible and bar 2 hidden, the state the expected results start from.
const UINT kImages[] = {57600, 57601, 57603};
const UINT kMain[] = {57600, 57601, 0, 57603};
const ANIRESID kAnimations[] = {{155, 155}, {157, 157}, {0, 0}};
const ORV_STRINGENTRY g_strings[] = {{1, "Options"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0};

// CFrameWnd's own PostNcDestroy deletes the object, which m_pFrame would then delete a second
// time.
class CTestFrame : public CFrameWnd {
public:
    void PostNcDestroy() override {} // the test owns the frame
};

typedef std::function<void(HWND hSheet)> ACTION;

class MOComplTest : public IsolatedTest {
protected:
    // The asserts on 0, 1 and 2 pin the order of the bars, since the tests address bars and boxes
    // by that index.
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_NE(AfxRegisterResourceTable(&g_table), nullptr);
        m_pFrame = std::make_unique<CTestFrame>();
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Test"));
        ASSERT_TRUE(m_bars.Create(m_pFrame.get(), 128, kImages, 3));
        ASSERT_EQ(m_bars.AddToolBar("Main", kMain, 4), 0);
        ASSERT_EQ(m_bars.AddComboBar("&URL:", "History List"), 1);
        ASSERT_EQ(m_bars.AddAniBar(kAnimations, "Animation"), 2);
        m_bars.GetToolBar(2)->ShowWindow(SW_HIDE);
    }
    // The bars were created on the frame, so they go first. A frame whose Create failed has no
    // window to destroy.
    void TearDown() override {
        AfxSetPropSheetIdleHook(nullptr);
        m_bars.Destroy();
        if (m_pFrame->GetSafeHwnd())
            m_pFrame->DestroyWindow();
    }

    // Runs the sheet with the page, one action per idle moment; the sheet is torn down after the last.
    INT_PTR RunSheet(MOCompl& page, std::vector<ACTION> actions) {
        CPropSheet sheet(1);
        EXPECT_TRUE(sheet.AddPage(&page));
        size_t nNext = 0;
        // The captured locals outlive the hook's use of them: DoModal runs within this method and
        // the hook is removed right after it.
        AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
            if (nNext < actions.size()) {
                actions[nNext++](hSheet);
                return TRUE;
            }
            // No action closed the sheet. Destroying it lets DoModal return, so the test fails
            // instead of hanging.
            m_bRanOut = true;
            DestroyWindow(hSheet);
            return FALSE;
        });
        const INT_PTR nResult = sheet.DoModal();
        AfxSetPropSheetIdleHook(nullptr);
        return nResult;
    }
    static ACTION Press(int nButton) {
        // Posted, not sent, so the button is handled after the hook has returned and not from
        // inside it.
        return
            [nButton](HWND hSheet) { PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0); };
    }
    static HWND Page(HWND hSheet) {
        return reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    static HWND Box(HWND hSheet, int nBar) { return GetDlgItem(Page(hSheet), MOCompl::IDC_FIRSTBAR + nBar); }
    // A user's click on the box of a bar.
    static ACTION Click(int nBar) {
        // BM_CLICK toggles the box and also notifies its parent, as a real click does; setting the
        // check state directly would send no notification.
        return [nBar](HWND hSheet) { SendMessage(Box(hSheet, nBar), BM_CLICK, 0, 0); };
    }
    std::vector<bool> Visible() const {
        std::vector<bool> result;
        for (int i = 0; i < m_bars.GetCount(); ++i)
            result.push_back(m_bars.GetToolBar(i)->IsVisible() != FALSE);
        return result;
    }

    std::unique_ptr<CTestFrame> m_pFrame;
    CToolBarArray m_bars;
    bool m_bRanOut = false;
};

} // namespace

TEST_F(MOComplTest, ListsEveryBarWithItsStateAndHidesTheSpareBoxes) {
    MOCompl page(&m_bars);
    std::vector<std::string> seen;
    // Starts at -1 so that the test also fails if the action never runs.
    int nSpareShown = -1;
    RunSheet(page,
             {[&](HWND hSheet) {
                  char szTitle[32] = "";
                  GetWindowText(Page(hSheet), szTitle, sizeof(szTitle));
                  seen.push_back(szTitle);
                  for (int i = 0; i < 3; ++i) {
                      char sz[64] = "";
                      GetWindowText(Box(hSheet, i), sz, sizeof(sz));
                      // "shown" is about the box and "ticked" about the bar: the hidden bar 2
                      // gives "Animation shown", while bar 1 gives "History List shown ticked",
                      // its name rather than its "&URL:" title.
                      seen.push_back(
                          std::string(sz) + (IsWindowVisible(Box(hSheet, i)) ? " shown" : " hidden") +
                          (IsDlgButtonChecked(Page(hSheet), MOCompl::IDC_FIRSTBAR + i) ? " ticked" : ""));
                  }
                  nSpareShown = 0;
                  for (int i = 3; i < MOCompl::MAXBARS; ++i)
                      nSpareShown += IsWindow(Box(hSheet, i)) && IsWindowVisible(Box(hSheet, i)) ? 1 : 0;
              },
              Press(PSBTN_CANCEL)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(seen, (std::vector<std::string>{"Toolbars", "Main shown ticked", "History List shown ticked",
                                              "Animation shown"}));
    EXPECT_EQ(nSpareShown, 0);
    EXPECT_EQ(page.GetListedCount(), 3);
}

// Each click flips one box from the starting state {true, true, false}. Clicking 0 and 2 and
// pressing OK therefore gives {false, true, true}, while Cancel after three clicks changes no bar.
TEST_F(MOComplTest, OkAppliesTheTicksCancelKeepsTheBars) {
    struct {
        const char* pszName;
        std::vector<int> clicks;
        int nButton;
        INT_PTR nResult;
        std::vector<bool> visible;
    } cases[] = {
        {"ok", {0, 2}, PSBTN_OK, 1, {false, true, true}},
        {"ok unchanged", {}, PSBTN_OK, 1, {true, true, false}},
        {"cancel", {0, 1, 2}, PSBTN_CANCEL, 0, {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_bRanOut = false;
        MOCompl page(&m_bars);
        std::vector<ACTION> actions;
        for (int nBar : c.clicks)
            actions.push_back(Click(nBar));
        actions.push_back(Press(c.nButton));
        EXPECT_EQ(RunSheet(page, actions), c.nResult);
        EXPECT_FALSE(m_bRanOut);
        EXPECT_EQ(Visible(), c.visible);
        // Back to the starting bars for the next case.
        m_bars.GetToolBar(0)->ShowWindow(SW_SHOW);
        m_bars.GetToolBar(1)->ShowWindow(SW_SHOW);
        m_bars.GetToolBar(2)->ShowWindow(SW_HIDE);
    }
}

// The bars are read while the sheet is still open, which shows that Apply acts without waiting for
// OK. The closing Cancel must not undo what was applied.
TEST_F(MOComplTest, ClickEnablesApplyAndApplyShowsAtOnce) {
    MOCompl page(&m_bars);
    bool bApplyBefore = true, bApplyAfter = false;
    std::vector<bool> afterApply;
    RunSheet(page,
             {[&](HWND hSheet) { bApplyBefore = IsWindowEnabled(GetDlgItem(hSheet, ID_APPLY_NOW)); },
              Click(2), [&](HWND hSheet) { bApplyAfter = IsWindowEnabled(GetDlgItem(hSheet, ID_APPLY_NOW)); },
              Press(PSBTN_APPLYNOW), [&](HWND) { afterApply = Visible(); }, Press(PSBTN_CANCEL)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_FALSE(bApplyBefore);
    EXPECT_TRUE(bApplyAfter);
    EXPECT_EQ(afterApply, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, true}));
}

// A single ampersand is dropped and a doubled one becomes a literal one. The final colon goes
// together with a blank before it, so "Go :" gives "Go"; a null title gives an empty label.
TEST(MOComplLabelTest, TitlesLoseMnemonicsAndColons) {
    const struct {
        const char* pszTitle;
        const char* pszLabel;
    } cases[] = {{"&URL:", "URL"}, {"Main", "Main"}, {"A && B", "A & B"}, {"", ""}, {"Go :", "Go"}};
    for (const auto& c : cases)
        EXPECT_STREQ(MOCompl::BarLabel(c.pszTitle).GetString(), c.pszLabel) << c.pszTitle;
    EXPECT_STREQ(MOCompl::BarLabel(nullptr).GetString(), "");
}

TEST_F(MOComplTest, WithoutBarsListsNothing) {
    MOCompl page(nullptr);
    int nShown = -1;
    RunSheet(page, {[&](HWND hSheet) {
                        nShown = 0;
                        for (int i = 0; i < MOCompl::MAXBARS; ++i)
                            nShown += IsWindowVisible(Box(hSheet, i)) ? 1 : 0;
                    },
                    Press(PSBTN_OK)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nShown, 0);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false}));
}
