// Tests of the framework's property sheets and wizards: page moves, jumps, the wizard box and results.
#include "framework/PropSht/PropSheet.h"
#include "framework/PropSht/PropSheetPage.h"
#include "framework/PropSht/WizardPage.h"
#include "framework/PropSht/WizardSheet.h"

#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs property sheets and wizards modally under a script and checks page order, buttons, results
// and data exchange. A test adds its pages, calls Script and then DoModal; the idle hook performs
// one action per idle moment until a pressed button ends the sheet. Wizard pages write each hook
// call to the shared g_log, so one list shows the order of events across pages, while CNumberPage
// counts its calls in its own fields. If the script runs out first, the sheet is destroyed and
// m_bRanOut is set.
const ORV_DLGITEM g_editItem[] = {
    {"EDIT", "", 1065, WS_TABSTOP | WS_VISIBLE, 0, 100, 20, 150, 12},
};
// Only 151 and 301 carry edit 1065, so pages built on the other templates have nothing to
// exchange. The count in g_table has to follow when a template is added.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {151, WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8, g_editItem, 1},
    {157, WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8, nullptr, 0},
    {158, WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 140, "Web Wizard", "MS Sans Serif", 8, nullptr, 0},
    {300, WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 100, "Page", "MS Sans Serif", 8, nullptr, 0},
    {301, WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 100, "Number", "MS Sans Serif", 8, g_editItem, 1},
};
const ORV_STRINGENTRY g_strings[] = {{1, "Options"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, g_dialogs, 5};

// Shared by all wizard pages so that their entries interleave in call order; SetUp empties it for
// each test.
std::vector<std::string> g_log;

// A wizard page that logs its hooks and follows a small script.
class CTestWizardPage : public CWizardPage {
public:
    // The pages of a test differ only in their template, whose number also marks their log
    // entries.
    CTestWizardPage(UINT nID, HINSTANCE hInstance) : CWizardPage(154, RGB(0, 128, 128), nID, hInstance) {}

    BOOL OnSetActive() override {
        // The base runs first, so the entry records m_nBackPage as it stands once activation is
        // done.
        const BOOL bActive = CWizardPage::OnSetActive();
        g_log.push_back(std::to_string(m_nTemplateID) + " active back=" + std::to_string(m_nBackPage));
        return bActive;
    }
    BOOL OnWizardNext() override {
        g_log.push_back(std::to_string(m_nTemplateID) + " next");
        // A nonzero m_nJump sends Next to the page with that template instead of the following
        // one; zero keeps the order of the pages.
        if (m_nJump)
            SetNextPage(m_nJump);
        // FALSE refuses the move. The "next" entry is written before this, so a refused attempt
        // still shows in the log.
        return m_bAllowNext;
    }
    BOOL OnWizardBack() override {
        g_log.push_back(std::to_string(m_nTemplateID) + " back");
        return TRUE;
    }
    BOOL OnWizardFinish() override {
        g_log.push_back(std::to_string(m_nTemplateID) + " finish");
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        // Templates 157 and 158 have no such edit, and DDX_Text fails on a control that does not
        // exist.
        if (GetDlgItem(1065))
            DDX_Text(pDX, 1065, m_strText);
    }

    UINT m_nJump = 0;
    BOOL m_bAllowNext = TRUE;
    CString m_strText;
};

// A property page with a number in edit 1065 that counts its hooks and its mouse clicks.
class CNumberPage : public CPropSheetPage {
public:
    explicit CNumberPage(HINSTANCE hInstance) : CPropSheetPage(301, hInstance) {}

    // Exchanging with an int makes DDX_Text validate: text that is not a number brings up a
    // message and fails the exchange.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1065, m_nValue); }
    void OnApply() override { ++m_nApplied; }
    void OnReset() override { ++m_nReset; }
    // Not virtual: it is reached through the ON_WM_LBUTTONDOWN entry in the message map below, and
    // without that entry it would not be called.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        m_nClickFlags = nFlags;
        m_clickPoint = point;
        ++m_nClicks;
    }

    int m_nValue = 42;
    int m_nApplied = 0;
    int m_nReset = 0;
    int m_nClicks = 0;
    // Starts at a value the test does not expect, so that a click arriving with flags 0 can be
    // told from no click at all.
    UINT m_nClickFlags = 99;
    CPoint m_clickPoint;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNumberPage, CPropSheetPage)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

typedef std::function<void(HWND hSheet)> ACTION;
typedef std::vector<std::string> LOG;

class WizardTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hInstance = AfxRegisterResourceTable(&g_table);
        ASSERT_NE(m_hInstance, nullptr);
        // Has to come before a test stores or reads "Settings"/"Wizard", since the key decides
        // where the profile values are kept.
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        g_log.clear();
    }
    // The hook holds a pointer to this fixture and must not outlive it.
    void TearDown() override { AfxSetPropSheetIdleHook(nullptr); }

    // Each idle moment of the sheet runs the next action; a sheet left open after the last one is torn
    // down, and the test fails.
    void Script(std::vector<ACTION> actions) {
        // Kept in members, not locals, because the actions run later, inside the DoModal call that
        // the test makes after Script has returned.
        m_actions = std::move(actions);
        m_nNext = 0;
        AfxSetPropSheetIdleHook([this](HWND hSheet) -> BOOL {
            if (m_nNext < m_actions.size()) {
                m_actions[m_nNext++](hSheet);
                return TRUE;
            }
            m_bRanOut = true;
            DestroyWindow(hSheet);
            return FALSE;
        });
    }

    static ACTION Press(int nButton) {
        // Posted, not sent: the hook returns first and the sheet then handles the button in its
        // own message loop, so the next action sees the result.
        return
            [nButton](HWND hSheet) { PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0); };
    }
    static HWND CurrentPage(HWND hSheet) {
        return reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    static bool Shown(HWND hSheet, int nID) {
        HWND h = GetDlgItem(hSheet, nID);
        // A button counts only if it can be used; one that is missing, hidden or disabled gives
        // false.
        return h && IsWindowVisible(h) && IsWindowEnabled(h);
    }

    CWinApp m_app{"web"};
    HINSTANCE m_hInstance = nullptr;
    std::vector<ACTION> m_actions;
    size_t m_nNext = 0;
    bool m_bRanOut = false;
};

TEST_F(WizardTest, NextNextFinishWithButtonsPerPage) {
    CWizardSheet sheet;
    CTestWizardPage first(151, m_hInstance), middle(158, m_hInstance), last(157, m_hInstance);
    ASSERT_TRUE(sheet.AddPage(&first));
    ASSERT_TRUE(sheet.AddPage(&middle));
    ASSERT_TRUE(sheet.AddPage(&last));
    std::vector<std::string> buttons;
    // Gives one letter per usable button, for example "BN-" on the middle page, where Back and
    // Next work and Finish does not.
    auto noteButtons = [&](HWND hSheet) {
        buttons.push_back(std::string(Shown(hSheet, ID_WIZBACK) ? "B" : "-") +
                          (Shown(hSheet, ID_WIZNEXT) ? "N" : "-") +
                          (Shown(hSheet, ID_WIZFINISH) ? "F" : "-"));
    };
    // The text is typed while page 151 is current, and m_strText is checked after the sheet has
    // closed, so it proves that the value was carried over from the edit.
    Script({noteButtons,
            [](HWND hSheet) { SetDlgItemText(CurrentPage(hSheet), 1065, "http://example.org/"); },
            Press(PSBTN_NEXT), noteButtons, Press(PSBTN_NEXT), noteButtons, Press(PSBTN_FINISH)});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(buttons, (LOG{"-N-", "BN-", "B-F"}));
    EXPECT_EQ(first.m_strText, "http://example.org/");
    // Each page logs its activation once and its leaving once. Back stays 0 throughout, because no
    // page was reached by a jump.
    EXPECT_EQ(g_log, (LOG{"151 active back=0", "151 next", "158 active back=0", "158 next",
                          "157 active back=0", "157 finish"}));
    EXPECT_EQ(sheet.m_hSheet, nullptr);
    EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(WizardTest, JumpAndBackAlongTheWayTaken) {
    CWizardSheet sheet;
    CTestWizardPage url(151, m_hInstance), topic(158, m_hInstance), finish(157, m_hInstance);
    // Makes the first Next skip page 158.
    url.m_nJump = 157;
    sheet.AddPage(&url);
    sheet.AddPage(&topic);
    sheet.AddPage(&finish);
    // The jump is switched off in the middle of the run, with 151 current again, so the second
    // Next goes to 158. Both kinds of Back are thus tried in one wizard.
    Script({Press(PSBTN_NEXT), Press(PSBTN_BACK), [&](HWND) { url.m_nJump = 0; }, Press(PSBTN_NEXT),
            Press(PSBTN_BACK), Press(PSBTN_CANCEL)});
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_FALSE(m_bRanOut);
    // The jump lands on 157, whose Back returns to 151; the ordinary Next to 158 leaves its Back at the
    // default, the page before.
    EXPECT_EQ(g_log,
              (LOG{"151 active back=0", "151 next", "157 active back=151", "157 back", "151 active back=0",
                   "151 next", "158 active back=0", "158 back", "151 active back=0"}));
    // The record of the page before is back at -1 once the wizard has ended.
    EXPECT_EQ(sheet.m_nPrevPage, -1);
}

TEST_F(WizardTest, RefusedNextStaysOnThePage) {
    CWizardSheet sheet;
    CTestWizardPage first(151, m_hInstance), second(158, m_hInstance);
    first.m_bAllowNext = FALSE;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Filled by the action that follows the refused Next, so a value other than null shows that
    // the sheet still had a current page then.
    HWND hStayed = nullptr;
    Script({Press(PSBTN_NEXT), [&](HWND hSheet) { hStayed = CurrentPage(hSheet); }, Press(PSBTN_CANCEL)});
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_FALSE(m_bRanOut);
    // No second "active" entry: the refusal neither opens 158 nor activates 151 again.
    EXPECT_EQ(g_log, (LOG{"151 active back=0", "151 next"}));
    EXPECT_NE(hStayed, nullptr);
}

TEST_F(WizardTest, SinglePageShowsOnlyFinish) {
    CWizardSheet sheet;
    CTestWizardPage only(157, m_hInstance);
    sheet.AddPage(&only);
    // Each flag starts at the opposite of what is expected, so the test fails if the action does
    // not run.
    bool bBack = true, bNext = true, bFinish = false;
    Script({[&](HWND hSheet) {
                bBack = Shown(hSheet, ID_WIZBACK);
                bNext = Shown(hSheet, ID_WIZNEXT);
                bFinish = Shown(hSheet, ID_WIZFINISH);
            },
            Press(PSBTN_FINISH)});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_FALSE(bBack);
    EXPECT_FALSE(bNext);
    EXPECT_TRUE(bFinish);
}

// The "Don't show this wizard again" box: read when a page opens, written on leaving, Cancel and Finish.
TEST_F(WizardTest, WizardBoxFollowsAndWritesTheProfile) {
    // The stored number is the reverse of the tick: 0 means ticked and 1 unticked. In the second
    // row a stored 0 shows a ticked box; the user clears it and cancels, and 1 is written although
    // the wizard returns 0. The row with -1 must stay first, because nothing here removes a value
    // written by an earlier row.
    struct {
        int nStored;      // "Settings"/"Wizard" before the wizard runs, -1 for none
        bool bTickedSeen; // the box as the first page shows it
        int nClick;       // BST_ state the user leaves the box in
        int nButton;      // how the wizard ends
        INT_PTR nResult;
        int nWritten;
    } cases[] = {
        {-1, false, BST_CHECKED, PSBTN_FINISH, 1, 0},
        {0, true, BST_UNCHECKED, PSBTN_CANCEL, 0, 1},
        {1, false, BST_UNCHECKED, PSBTN_FINISH, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStored);
        if (c.nStored >= 0)
            m_app.WriteProfileInt("Settings", "Wizard", c.nStored);
        CWizardSheet sheet;
        CTestWizardPage only(157, m_hInstance);
        sheet.AddPage(&only);
        // Starts wrong on purpose, so that only a real reading of the box can satisfy the check.
        bool bTicked = !c.bTickedSeen;
        Script({[&](HWND hSheet) {
                    HWND hPage = CurrentPage(hSheet);
                    // A failed ASSERT here leaves only this action; the script goes on and still
                    // closes the wizard.
                    ASSERT_TRUE(IsWindow(GetDlgItem(hPage, IDC_WIZARD_DONTSHOW)));
                    bTicked = IsDlgButtonChecked(hPage, IDC_WIZARD_DONTSHOW) == BST_CHECKED;
                    CheckDlgButton(hPage, IDC_WIZARD_DONTSHOW, c.nClick);
                },
                Press(c.nButton)});
        EXPECT_EQ(sheet.DoModal(), c.nResult);
        EXPECT_FALSE(m_bRanOut);
        EXPECT_EQ(bTicked, c.bTickedSeen);
        // The default 7 matches no row, so a wizard that wrote nothing would be noticed.
        EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("Settings", "Wizard", 7)), c.nWritten);
        // The actions refer to locals of this case, which end with this pass of the loop.
        AfxSetPropSheetIdleHook(nullptr);
    }
}

TEST_F(WizardTest, TwentyPagesFitTheTwentyFirstIsRefused) {
    CPropSheet sheet(1);
    std::vector<std::unique_ptr<CPropSheetPage>> pages;
    for (int i = 0; i < 21; ++i)
        pages.push_back(std::make_unique<CPropSheetPage>(300, m_hInstance));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(sheet.AddPage(pages[i].get())) << i;
    // The sheet holds at most 20 pages. Refused pages, null ones included, leave nPages at 20.
    EXPECT_FALSE(sheet.AddPage(pages[20].get()));
    EXPECT_FALSE(sheet.AddPage(nullptr));
    EXPECT_FALSE(sheet.AddPageHandle(nullptr));
    EXPECT_EQ(sheet.m_psh.nPages, 20u);

    CWizardSheet wizard;
    CTestWizardPage missing(999, m_hInstance); // no such template: the system makes no page
    EXPECT_FALSE(wizard.AddPage(&missing));
    // A page that could not be added must not be remembered as the last page either.
    EXPECT_EQ(wizard.m_pLastPage, nullptr);
}

TEST_F(WizardTest, OkOnlySheetPutsOkWhereCancelWas) {
    CPropSheet sheet(1);
    CPropSheetPage page(300, m_hInstance);
    sheet.AddPage(&page);
    // Set on the header directly, before DoModal reads it. The checks after the run show that
    // DoModal takes this flag out and sets PSH_USECALLBACK.
    sheet.m_psh.dwFlags |= PSH_OKONLY;
    RECT rcOK{}, rcCancel{};
    bool bCancelShown = true;
    Script({[&](HWND hSheet) {
                // Both places are read while the sheet is open; the hidden Cancel button still has
                // a rectangle to compare with.
                GetWindowRect(GetDlgItem(hSheet, IDOK), &rcOK);
                GetWindowRect(GetDlgItem(hSheet, IDCANCEL), &rcCancel);
                bCancelShown = IsWindowVisible(GetDlgItem(hSheet, IDCANCEL)) != FALSE;
                EXPECT_EQ(sheet.m_hSheet, hSheet);
                char sz[32] = "";
                GetWindowText(hSheet, sz, sizeof(sz));
                EXPECT_STREQ(sz, "Options");
            },
            Press(PSBTN_CANCEL), // hidden: ignored
            Press(PSBTN_OK)});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_FALSE(m_bRanOut);
    EXPECT_FALSE(bCancelShown);
    EXPECT_EQ(sheet.m_psh.dwFlags & PSH_OKONLY, 0u);
    EXPECT_NE(sheet.m_psh.dwFlags & PSH_USECALLBACK, 0u);
    // Rules out two empty rectangles, which would pass the comparisons below.
    EXPECT_GT(rcOK.right - rcOK.left, 0);
    EXPECT_EQ(rcOK.left, rcCancel.left);
    EXPECT_EQ(rcOK.top, rcCancel.top);
    EXPECT_EQ(rcOK.right, rcCancel.right);
    EXPECT_EQ(rcOK.bottom, rcCancel.bottom);
}

TEST_F(WizardTest, PageThatDoesNotValidateKeepsTheSheetOpen) {
    // Has to exist before the sheet runs: it counts the message that the failed validation brings
    // up.
    CMessageBoxRecorder recorder;
    CPropSheet sheet(1);
    CNumberPage page(m_hInstance);
    sheet.AddPage(&page);
    CString strShown;
    bool bApplyAfterChange = false;
    // The first OK meets "many", which is not a number, so the sheet has to stay open. The next
    // action enters 7 and the second OK succeeds.
    Script({[&](HWND hSheet) {
                char sz[16] = "";
                GetDlgItemText(CurrentPage(hSheet), 1065, sz, sizeof(sz));
                strShown = sz;
                // Marks the page as changed, which must enable Apply at once.
                page.SetModified(TRUE);
                bApplyAfterChange = Shown(hSheet, ID_APPLY_NOW);
                SetDlgItemText(CurrentPage(hSheet), 1065, "many");
            },
            Press(PSBTN_OK),
            [&](HWND hSheet) {
                EXPECT_TRUE(IsWindowVisible(hSheet));
                SetDlgItemText(CurrentPage(hSheet), 1065, "7");
            },
            Press(PSBTN_OK)});
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(strShown, "42");
    EXPECT_TRUE(bApplyAfterChange);
    EXPECT_EQ(recorder.GetCount(), 1);
    // One call for two OKs: a page that fails validation is not applied.
    EXPECT_EQ(page.m_nApplied, 1);
    EXPECT_EQ(page.m_nValue, 7);
}

TEST_F(WizardTest, CancelResetsAndClickOnNothingReachesThePage) {
    CPropSheet sheet(1);
    CNumberPage page(m_hInstance);
    sheet.AddPage(&page);
    Script(
        {[&](HWND hSheet) {
             HWND hPage = CurrentPage(hSheet);
             // What a click on a disabled control looks like: no hit-test code, the button in the high word.
             SendMessage(hPage, WM_SETCURSOR, reinterpret_cast<WPARAM>(hPage), MAKELPARAM(0, WM_LBUTTONDOWN));
             // A cursor over a working part of the page is not a click.
             SendMessage(hPage, WM_SETCURSOR, reinterpret_cast<WPARAM>(hPage), MAKELPARAM(1, WM_LBUTTONDOWN));
         },
         Press(PSBTN_CANCEL)});
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_FALSE(m_bRanOut);
    // Of the two messages only the first, with hit-test code 0, may be turned into a click.
    EXPECT_EQ(page.m_nClicks, 1);
    EXPECT_EQ(page.m_nClickFlags, 0u);
    EXPECT_EQ(page.m_nReset, 1);
    // Cancel calls OnReset in place of OnApply, and the value stays at its initial 42.
    EXPECT_EQ(page.m_nApplied, 0);
    EXPECT_EQ(page.m_nValue, 42);
}

} // namespace
