// Tests of the property-sheet control: page creation, notification order and results, wizard moves.
#include "platform/commctrl/PropSheet.h"

#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// Pages 101 to 103 share this single edit. The tests find it by its id, 1000, so SeePage and the
// key tests depend on that number.
const ORV_DLGITEM g_items[] = {
    {"EDIT", "", 1000, WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 80, 12},
};
// A page as resource editors write it: disabled, with a prompt before a filled-in edit.
const ORV_DLGITEM g_promptItems[] = {
    {"STATIC", "Name:", 0xFFFF, WS_VISIBLE, 0, 7, 7, 40, 8},
    {"EDIT", "default", 1000, WS_TABSTOP | WS_VISIBLE | WS_BORDER, 0, 7, 20, 80, 12},
};
// The last field of each entry is the length of its item array and has to change with it: 1 for
// g_items, 2 for g_promptItems. The ids 101 to 105 also serve as the page names in the log.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {101, WS_CHILD | WS_CAPTION, 0, 0, 0, 120, 60, "General", "MS Sans Serif", 8, g_items, 1},
    {102, WS_CHILD | WS_CAPTION, 0, 0, 0, 120, 60, "Advanced", "MS Sans Serif", 8, g_items, 1},
    {103, WS_CHILD | WS_CAPTION, 0, 0, 0, 120, 60, "Extra", "MS Sans Serif", 8, g_items, 1},
    {104, WS_CHILD | WS_DISABLED | WS_CAPTION, 0, 0, 0, 120, 60, "First", "MS Sans Serif", 8, g_promptItems,
     2},
    {105, WS_CHILD | WS_DISABLED | WS_CAPTION, 0, 0, 0, 120, 60, "Second", "MS Sans Serif", 8, g_promptItems,
     2},
};
const ORV_STRINGENTRY g_strings[] = {{1, "Options"}};
// The counts 1 and 5 are the lengths of g_strings and g_dialogs. An entry added to either array
// needs its count raised here too.
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, g_dialogs, 5};

// What a page answers; each notification is logged as "<template> <name>".
struct CPageScript {
    // Both the template MakePage asks for and the prefix of the page's log entries.
    UINT nID = 0;
    // Nonzero refuses to let the page go, whether the sheet is changing pages or pressing OK.
    LRESULT lKillActive = 0;
    int nRefuseCancel = 0; // this many QUERYCANCELs are refused
    // 0 lets the wizard take the next page in order; a template id such as 103 sends it to that
    // page instead.
    LRESULT lWizNext = 0;
    LRESULT lWizBack = 0;
    LRESULT lWizFinish = 0;
    // Filled in at WM_INITDIALOG, so null after a run means the page's window was never created.
    // It is not cleared when the window goes.
    HWND hWnd = nullptr;
};

// Global because the dialog procedure is a plain function with no access to the fixture. SetUp
// empties it once per test, so a test that runs several sheets and reads the log must clear it
// between runs.
std::vector<std::string> g_log;

// A code without a case is logged as OTHER, so an unexpected notification still appears in the log
// and breaks an exact comparison.
const char* CodeName(UINT nCode) {
    switch (nCode) {
    case PSN_SETACTIVE:
        return "SETACTIVE";
    case PSN_KILLACTIVE:
        return "KILLACTIVE";
    case PSN_APPLY:
        return "APPLY";
    case PSN_RESET:
        return "RESET";
    case PSN_HELP:
        return "HELP";
    case PSN_QUERYCANCEL:
        return "QUERYCANCEL";
    case PSN_WIZNEXT:
        return "WIZNEXT";
    case PSN_WIZBACK:
        return "WIZBACK";
    case PSN_WIZFINISH:
        return "WIZFINISH";
    default:
        return "OTHER";
    }
}

INT_PTR TestPageProc(HWND hDlg, UINT uMsg, WPARAM, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG) {
        // At WM_INITDIALOG lParam points to the page's PROPSHEETPAGE, and that structure's own
        // lParam is the script address MakePage put there.
        auto* pScript =
            reinterpret_cast<CPageScript*>(reinterpret_cast<const PROPSHEETPAGE*>(lParam)->lParam);
        pScript->hWnd = hDlg;
        // Later notifications do not carry the PROPSHEETPAGE, so the script pointer is kept with
        // the window.
        SetWindowLongPtr(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(pScript));
        g_log.push_back(std::to_string(pScript->nID) + " INIT");
        return TRUE;
    }
    if (uMsg != WM_NOTIFY)
        return FALSE;
    // Relies on WM_INITDIALOG having come first; the pointer is used without a check.
    auto* pScript = reinterpret_cast<CPageScript*>(GetWindowLongPtr(hDlg, DWLP_USER));
    const auto* pNotify = reinterpret_cast<const PSHNOTIFY*>(lParam);
    std::string strEntry = std::to_string(pScript->nID) + " " + CodeName(pNotify->hdr.code);
    // PSN_APPLY has a nonzero lParam when OK is closing the sheet and zero for Apply, which the
    // log shows as "ok" and "now".
    if (pNotify->hdr.code == PSN_APPLY)
        strEntry += pNotify->lParam ? " ok" : " now";
    g_log.push_back(strEntry);
    LRESULT lResult = 0;
    switch (pNotify->hdr.code) {
    case PSN_KILLACTIVE:
        lResult = pScript->lKillActive;
        break;
    case PSN_QUERYCANCEL:
        // Counts down with each refusal: with 1, the first QUERYCANCEL answers -1 and the second
        // answers 0.
        if (pScript->nRefuseCancel > 0) {
            --pScript->nRefuseCancel;
            lResult = -1;
        }
        break;
    case PSN_WIZNEXT:
        lResult = pScript->lWizNext;
        break;
    case PSN_WIZBACK:
        lResult = pScript->lWizBack;
        break;
    case PSN_WIZFINISH:
        lResult = pScript->lWizFinish;
        break;
    default:
        break;
    }
    // The return value of a dialog procedure only says that the message was handled; the answer
    // itself travels through DWLP_MSGRESULT. It is written even when it is 0, so that an earlier
    // refusal does not linger as the answer to a later notification.
    SetWindowLongPtr(hDlg, DWLP_MSGRESULT, lResult);
    return TRUE;
}

// One step of a test's scenario, run at an idle moment of the open sheet.
typedef std::function<void(HWND hSheet)> ACTION;

class PropSheetTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hInstance = AfxRegisterResourceTable(&g_table);
        ASSERT_NE(m_hInstance, nullptr);
        g_log.clear();
    }
    // The hook Run installs refers to Run's local variables, so none may remain after the test,
    // even if an exception left Run early.
    void TearDown() override { AfxSetPropSheetIdleHook(nullptr); }

    // Only the address of the script goes into the page, so the script must outlive the sheet.
    // That also lets a test change its answers while the sheet is open.
    HPROPSHEETPAGE MakePage(CPageScript& script) {
        PROPSHEETPAGE psp{};
        psp.dwSize = sizeof(psp);
        psp.hInstance = m_hInstance;
        psp.pszTemplate = MAKEINTRESOURCE(script.nID);
        psp.pfnDlgProc = &TestPageProc;
        psp.lParam = reinterpret_cast<LPARAM>(&script);
        return CreatePropertySheetPage(&psp);
    }

    // Runs the sheet; each idle moment of the sheet performs the next action. A sheet still open after
    // the last action is torn down, and the test fails.
    INT_PTR Run(std::vector<CPageScript*> pages, DWORD dwFlags, std::vector<ACTION> actions) {
        std::vector<HPROPSHEETPAGE> handles;
        for (CPageScript* pScript : pages)
            handles.push_back(MakePage(*pScript));
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        for (HPROPSHEETPAGE h : handles)
            EXPECT_NE(h, nullptr);
        size_t nNext = 0;
        m_bRanOut = false;
        // Captures locals by reference, which holds because the hook is removed before Run
        // returns. With a check and Press(PSBTN_OK), the first idle moment checks and the second
        // posts the press; the sheet should then close before a third, which would set m_bRanOut
        // and destroy it.
        AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
            m_hSheet = hSheet;
            if (nNext < actions.size()) {
                // The index advances before the action's body runs, so an idle moment arising
                // inside an action would go on to the next one instead of repeating it.
                actions[nNext++](hSheet);
                return TRUE;
            }
            m_bRanOut = true;
            DestroyWindow(hSheet);
            return FALSE;
        });
        PROPSHEETHEADER psh{};
        psh.dwSize = sizeof(psh);
        psh.dwFlags = dwFlags;
        psh.hInstance = m_hInstance;
        psh.pszCaption = MAKEINTRESOURCE(1);
        psh.nPages = static_cast<UINT>(handles.size());
        psh.phpage = handles.data();
        // Returns only when the sheet has closed; all the actions run inside this call.
        const INT_PTR nResult = PropertySheet(&psh);
        AfxSetPropSheetIdleHook(nullptr);
        return nResult;
    }

    // Posts the press instead of sending it, so the action returns to the hook before the sheet
    // acts on the button. The effect is therefore looked at in a later action. The button is
    // captured by value because the lambda outlives this call.
    static ACTION Press(int nButton) {
        return
            [nButton](HWND hSheet) { PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0); };
    }
    // Hands the function back unchanged; it only marks a step as one that inspects the sheet.
    static ACTION Check(std::function<void(HWND)> fn) { return fn; }

    HINSTANCE m_hInstance = nullptr;
    HWND m_hSheet = nullptr;
    // True when the actions ran out with the sheet still open, meaning that the scenario did not
    // close it as expected.
    bool m_bRanOut = false;
};

typedef std::vector<std::string> LOG;

TEST_F(PropSheetTest, OkAppliesOnlyPagesThatWereShown) {
    CPageScript a{101}, b{102};
    std::string strCaption;
    const INT_PTR nResult =
        Run({&a, &b}, PSH_DEFAULT,
            {Check([&](HWND hSheet) {
                 char sz[64] = "";
                 GetWindowText(hSheet, sz, sizeof(sz));
                 strCaption = sz;
                 EXPECT_TRUE(IsWindow(GetDlgItem(hSheet, IDOK)));
                 EXPECT_TRUE(IsWindow(GetDlgItem(hSheet, IDCANCEL)));
                 // Nothing has been changed yet, so Apply is still disabled.
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hSheet, ID_APPLY_NOW)));
                 EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0)), a.hWnd);
             }),
             Press(PSBTN_OK)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(strCaption, "Options");
    // OK first asks the current page to let go and only then applies. Page 102 has no entries at
    // all, because a page's window is created when the page is first shown.
    EXPECT_EQ(g_log, (LOG{"101 INIT", "101 SETACTIVE", "101 KILLACTIVE", "101 APPLY ok"}));
    EXPECT_EQ(b.hWnd, nullptr);
}

TEST_F(PropSheetTest, CancelResetsEveryCreatedPage) {
    CPageScript a{101}, b{102}, c{103};
    const INT_PTR nResult =
        Run({&a, &b, &c}, PSH_DEFAULT,
            {[](HWND hSheet) { EXPECT_TRUE(SendMessage(hSheet, PSM_SETCURSELID, 0, 102)); },
             Press(PSBTN_CANCEL)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nResult, 0);
    // The old page gives its consent before the new one is created. QUERYCANCEL goes only to the
    // current page, 102, while RESET reaches both created pages in page order and passes over 103,
    // which was never shown.
    EXPECT_EQ(g_log, (LOG{"101 INIT", "101 SETACTIVE", "101 KILLACTIVE", "102 INIT", "102 SETACTIVE",
                          "102 QUERYCANCEL", "101 RESET", "102 RESET"}));
    EXPECT_EQ(c.hWnd, nullptr);
}

TEST_F(PropSheetTest, RefusedKillActiveKeepsTheSheetOnThePage) {
    CPageScript a{101}, b{102};
    // Stays in force for the whole run, so it stops both the page change and OK.
    a.lKillActive = TRUE;
    const INT_PTR nResult =
        Run({&a, &b}, PSH_DEFAULT,
            {[](HWND hSheet) { EXPECT_FALSE(SendMessage(hSheet, PSM_SETCURSEL, 1, 0)); }, Press(PSBTN_OK),
             [&](HWND hSheet) {
                 EXPECT_TRUE(IsWindow(hSheet));
                 EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0)), a.hWnd);
             },
             Press(PSBTN_CANCEL)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nResult, 0);
    // The first KILLACTIVE comes from PSM_SETCURSEL and the second from OK, and no APPLY follows
    // the refusal. Cancel does not ask KILLACTIVE, so a page that refuses to go can still be
    // cancelled.
    EXPECT_EQ(g_log, (LOG{"101 INIT", "101 SETACTIVE", "101 KILLACTIVE", "101 KILLACTIVE", "101 QUERYCANCEL",
                          "101 RESET"}));
    EXPECT_EQ(b.hWnd, nullptr);
}

TEST_F(PropSheetTest, RefusedQueryCancelKeepsTheSheetOpen) {
    CPageScript a{101};
    a.nRefuseCancel = 1;
    bool bStillOpen = false;
    const INT_PTR nResult =
        Run({&a}, PSH_DEFAULT,
            {Press(PSBTN_CANCEL), [&](HWND hSheet) { bStillOpen = IsWindowVisible(hSheet) != FALSE; },
             Press(PSBTN_CANCEL)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(nResult, 0);
    // The refused cancel leaves only its QUERYCANCEL; RESET is sent once, after the second one is
    // accepted.
    EXPECT_EQ(g_log, (LOG{"101 INIT", "101 SETACTIVE", "101 QUERYCANCEL", "101 QUERYCANCEL", "101 RESET"}));
}

TEST_F(PropSheetTest, ApplyNowFollowsChangesAndKeepsTheSheetOpen) {
    CPageScript a{101}, b{102};
    // Each flag starts at the opposite of what is expected, so a step that never ran fails the
    // test.
    bool bEnabledAfterChange = false, bEnabledAfterApply = true;
    const INT_PTR nResult =
        Run({&a, &b}, PSH_DEFAULT,
            {[](HWND hSheet) { SendMessage(hSheet, PSM_SETCURSEL, 1, 0); },
             [&](HWND hSheet) {
                 // b.hWnd is valid here because the previous action showed page 102; it is read
                 // when the step runs, not when the list is built.
                 SendMessage(hSheet, PSM_CHANGED, reinterpret_cast<WPARAM>(b.hWnd), 0);
                 bEnabledAfterChange = IsWindowEnabled(GetDlgItem(hSheet, ID_APPLY_NOW)) != FALSE;
             },
             Press(PSBTN_APPLYNOW),
             [&](HWND hSheet) {
                 bEnabledAfterApply = IsWindowEnabled(GetDlgItem(hSheet, ID_APPLY_NOW)) != FALSE;
             },
             Press(PSBTN_OK)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(bEnabledAfterChange);
    EXPECT_FALSE(bEnabledAfterApply);
    // Apply asks only the current page, 102, to let go, then applies both shown pages in page
    // order. The page stays current without a new SETACTIVE, and OK then goes through the same
    // sequence with "ok".
    EXPECT_EQ(g_log, (LOG{"101 INIT", "101 SETACTIVE", "101 KILLACTIVE", "102 INIT", "102 SETACTIVE",
                          "102 KILLACTIVE", "101 APPLY now", "102 APPLY now", "102 KILLACTIVE",
                          "101 APPLY ok", "102 APPLY ok"}));
}

TEST_F(PropSheetTest, WizardMovesByDefaultByTemplateIdAndRefuses) {
    CPageScript a{101}, b{102}, c{103};
    a.lWizNext = 103; // jump over 102
    // Refuses the first Finish; a later action sets it to 0 so that the second one closes the
    // wizard.
    c.lWizFinish = -1;
    bool bFinishShown = false, bNextHidden = false;
    const INT_PTR nResult =
        Run({&a, &b, &c}, PSH_WIZARD,
            {Press(PSBTN_NEXT), Press(PSBTN_BACK),
             [&](HWND hSheet) {
                 // Back from 103 leads to 102, the page before it in order, although the wizard
                 // had come straight from 101.
                 EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0)), b.hWnd);
                 // Posted, so the buttons are looked at in the next action and not in this one.
                 PostMessage(hSheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
             },
             [&](HWND hSheet) {
                 bFinishShown = IsWindowVisible(GetDlgItem(hSheet, ID_WIZFINISH)) != FALSE;
                 bNextHidden = IsWindowVisible(GetDlgItem(hSheet, ID_WIZNEXT)) == FALSE;
             },
             Press(PSBTN_NEXT), // hidden: nothing happens
             [](HWND hSheet) { PostMessage(hSheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT); },
             Press(PSBTN_NEXT), [](HWND hSheet) { PostMessage(hSheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH); },
             Press(PSBTN_FINISH),
             [&](HWND hSheet) {
                 EXPECT_TRUE(IsWindow(hSheet));
                 // The page reads its script afresh at each notification, so the next Finish sees
                 // this value.
                 c.lWizFinish = 0;
             },
             Press(PSBTN_FINISH)});
    EXPECT_FALSE(m_bRanOut);
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(bFinishShown);
    EXPECT_TRUE(bNextHidden);
    // The single "102 WIZNEXT" shows that the press on the hidden Next button was ignored. On its
    // second visit 103 gets SETACTIVE without INIT, since its window was kept. Finish sends
    // neither KILLACTIVE nor APPLY.
    EXPECT_EQ(g_log,
              (LOG{"101 INIT", "101 SETACTIVE", "101 WIZNEXT", "101 KILLACTIVE", "103 INIT", "103 SETACTIVE",
                   "103 WIZBACK", "103 KILLACTIVE", "102 INIT", "102 SETACTIVE", "102 WIZNEXT",
                   "102 KILLACTIVE", "103 SETACTIVE", "103 WIZFINISH", "103 WIZFINISH"}));
}

// The state of a shown page as a person meets it: enabled, its edit with the keyboard and its text
// selected.
struct CPageSeen {
    bool bPageEnabled = false;
    bool bEditEnabled = false;
    bool bEditHasFocus = false;
    QString strSelected;
};

// Has to run while the sheet is open, since it reads live windows. If control 1000 is not a
// QLineEdit, the focus flag stays false and the selected text empty, so the caller's expectations
// fail without a null pointer being used.
CPageSeen SeePage(HWND hSheet, HWND hPage) {
    CPageSeen seen;
    HWND hEdit = GetDlgItem(hPage, 1000);
    seen.bPageEnabled = IsWindowEnabled(hPage) != FALSE;
    seen.bEditEnabled = IsWindowEnabled(hEdit) != FALSE;
    auto* pEdit = qobject_cast<QLineEdit*>(WidgetFromHwnd(hEdit));
    // The sheet's window need not be active under the test display: its focus child counts.
    seen.bEditHasFocus = pEdit && WidgetFromHwnd(hSheet)->focusWidget() == pEdit;
    if (pEdit)
        seen.strSelected = pEdit->selectedText();
    return seen;
}

// Pages are written disabled; a sheet makes them usable and hands the keyboard to the first control of
// the page it opens with and of each page a wizard moves to.
TEST_F(PropSheetTest, PagesWrittenDisabledAreUsableAndTakeTheKeyboard) {
    for (DWORD dwFlags : {static_cast<DWORD>(PSH_DEFAULT), static_cast<DWORD>(PSH_WIZARD)}) {
        SCOPED_TRACE(dwFlags);
        CPageScript d{104}, e{105};
        std::vector<CPageSeen> seen;
        std::vector<ACTION> actions = {[&](HWND hSheet) { seen.push_back(SeePage(hSheet, d.hWnd)); }};
        // Only the wizard goes on to the second page, so it records two states and the plain sheet
        // one.
        if (dwFlags & PSH_WIZARD)
            actions.insert(actions.end(), {Press(PSBTN_NEXT),
                                           [&](HWND hSheet) { seen.push_back(SeePage(hSheet, e.hWnd)); }});
        actions.push_back(Press(PSBTN_CANCEL));
        Run({&d, &e}, dwFlags, actions);
        EXPECT_FALSE(m_bRanOut);
        // Stops here on a wrong count, since the loop below would pass without checking anything
        // if no state had been recorded.
        ASSERT_EQ(seen.size(), (dwFlags & PSH_WIZARD) ? 2u : 1u);
        for (const CPageSeen& page : seen) {
            EXPECT_TRUE(page.bPageEnabled);
            EXPECT_TRUE(page.bEditEnabled);
            EXPECT_TRUE(page.bEditHasFocus);
            // This is the whole text the template gives the edit, so all of it must be selected.
            EXPECT_EQ(page.strSelected, "default");
        }
    }
}

// Keys typed on a page and the close box: Enter is OK, Escape and closing are Cancel.
TEST_F(PropSheetTest, KeysAndCloseBoxPressTheSheetsButtons) {
    const struct {
        int nKey; // 0: close the sheet's window instead
        INT_PTR nResult;
        const char* pszLast;
    } cases[] = {{Qt::Key_Return, 1, "101 APPLY ok"}, {Qt::Key_Escape, 0, "101 RESET"}, {0, 0, "101 RESET"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nKey);
        g_log.clear();
        CPageScript a{101};
        // The key or the close message is the only action, so it must end the sheet by itself;
        // otherwise the next idle moment sets m_bRanOut.
        const INT_PTR nResult = Run({&a}, PSH_DEFAULT, {[&](HWND hSheet) {
                                        if (!c.nKey) {
                                            SendMessage(hSheet, WM_CLOSE, 0, 0);
                                            return;
                                        }
                                        QWidget* pEdit = WidgetFromHwnd(GetDlgItem(a.hWnd, 1000));
                                        // A failure here leaves only the lambda; the sheet is then
                                        // torn down at the next idle moment.
                                        ASSERT_NE(pEdit, nullptr);
                                        QKeyEvent key(QEvent::KeyPress, c.nKey, Qt::NoModifier);
                                        // Delivered straight to the edit, so the test does not
                                        // depend on which window the display has made active.
                                        QApplication::sendEvent(pEdit, &key);
                                    }});
        EXPECT_FALSE(m_bRanOut);
        EXPECT_EQ(nResult, c.nResult);
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log.back(), c.pszLast);
    }
}

// Ctrl+Tab and its companions typed on a page move round the pages, with the keyboard on the new page's
// edit; a page that refuses to go keeps the sheet where it is, and a wizard moves only by its buttons.
TEST_F(PropSheetTest, ControlTabMovesRoundThePages) {
    // There are three pages and each run starts on page 0: forward leads to 1, and backward wraps
    // round to 2. The last three rows stay on 0 because the page refuses, Alt is also held, or the
    // sheet is a wizard.
    const struct {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        DWORD dwFlags;
        LRESULT lKillActive; // what the first page answers when asked to go
        int nExpected;       // the page shown afterwards
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, PSH_DEFAULT, 0, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, PSH_DEFAULT, 0, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, PSH_DEFAULT, 0, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, PSH_DEFAULT, 0, 2},
        {Qt::Key_Tab, Qt::ControlModifier, PSH_DEFAULT, TRUE, 0},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, PSH_DEFAULT, 0, 0},
        {Qt::Key_Tab, Qt::ControlModifier, PSH_WIZARD, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKey << " " << c.modifiers << " " << c.dwFlags);
        CPageScript a{101}, b{102}, x{103};
        a.lKillActive = c.lKillActive;
        // Turns nExpected into the script of the page that should be showing.
        CPageScript* pages[] = {&a, &b, &x};
        HWND hShown = nullptr;
        bool bEditHasFocus = false;
        Run({&a, &b, &x}, c.dwFlags,
            {[&](HWND) {
                 QWidget* pEdit = WidgetFromHwnd(GetDlgItem(a.hWnd, 1000));
                 ASSERT_NE(pEdit, nullptr);
                 QKeyEvent key(QEvent::KeyPress, c.nKey, c.modifiers);
                 QApplication::sendEvent(pEdit, &key);
             },
             [&](HWND hSheet) {
                 // Read in a separate action after the key, and kept in locals because the sheet
                 // is gone once Run returns.
                 hShown = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                 QWidget* pEdit = hShown ? WidgetFromHwnd(GetDlgItem(hShown, 1000)) : nullptr;
                 bEditHasFocus = pEdit && WidgetFromHwnd(hSheet)->focusWidget() == pEdit;
             },
             Press(PSBTN_CANCEL)});
        EXPECT_FALSE(m_bRanOut);
        // If the expected page was never created its hWnd is null, which does not match the handle
        // of the page still showing.
        EXPECT_EQ(hShown, pages[c.nExpected]->hWnd);
        if (c.nExpected != 0) {
            // The sheet has already closed, so a page window that no longer exists is accepted.
            EXPECT_TRUE(IsWindowVisible(pages[c.nExpected]->hWnd) || !IsWindow(pages[c.nExpected]->hWnd));
            EXPECT_TRUE(bEditHasFocus);
        }
    }
}

TEST_F(PropSheetTest, BadArgumentsAndHandles) {
    EXPECT_EQ(PropertySheet(nullptr), -1);
    PROPSHEETPAGE psp{};
    psp.dwSize = sizeof(psp);
    psp.hInstance = m_hInstance;
    // No template in g_dialogs has this id, so creating the page must fail.
    psp.pszTemplate = MAKEINTRESOURCE(999);
    psp.pfnDlgProc = &TestPageProc;
    EXPECT_EQ(CreatePropertySheetPage(&psp), nullptr);
    EXPECT_EQ(CreatePropertySheetPage(nullptr), nullptr);

    CPageScript a{101};
    HPROPSHEETPAGE hPage = MakePage(a);
    ASSERT_NE(hPage, nullptr);
    EXPECT_TRUE(DestroyPropertySheetPage(hPage));
    // The handle is spent after the first call, and destroying it again must report failure.
    EXPECT_FALSE(DestroyPropertySheetPage(hPage));

    PROPSHEETHEADER psh{};
    psh.dwSize = sizeof(psh);
    psh.nPages = 1;
    // Passes the handle destroyed above. The sheet must refuse it before opening, as no idle hook
    // is set here that could close it.
    psh.phpage = &hPage;
    EXPECT_EQ(PropertySheet(&psh), -1);
    // None of these calls may get as far as sending a page its first message.
    EXPECT_TRUE(g_log.empty());
}

} // namespace
