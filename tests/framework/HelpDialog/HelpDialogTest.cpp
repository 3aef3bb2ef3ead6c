// CHelpDialog and CContextHelp: the control that "What's This?" is offered for, the help request it
// makes, and the title-bar question mark; CFolderBrowser's results.
#include "framework/HelpDialog/HelpDialog.h"
#include "framework/folder/FolderBrowser.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/WinDialog.h"
#include "platform/help/WinHelpRecorder.h"
#include "platform/kernel/Module.h"
#include "platform/menu/Menu.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The two templates share the control ids 10 and 11, so the same lookups work on whichever dialog
// a test creates.
enum { IDD_GROUPED = 700, IDD_GROUPED_BOX_LAST = 701, IDC_GROUP = 10, IDC_CHECK = 11 };

// A group box with a check box inside it, in both z-orders.
const ORV_DLGITEM g_groupFirst[] = {
    {"BUTTON", "Options", IDC_GROUP, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 10, 10, 150, 80},
    {"BUTTON", "Check", IDC_CHECK, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 20, 30, 60, 12},
};
// The rectangles match the array above and only the order differs. A lookup that took the first or
// the last window containing the point would therefore be wrong in one of the two dialogs.
const ORV_DLGITEM g_groupLast[] = {
    {"BUTTON", "Check", IDC_CHECK, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 20, 30, 60, 12},
    {"BUTTON", "Options", IDC_GROUP, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 10, 10, 150, 80},
};
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_GROUPED, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 200, 120, "Grouped", "MS Sans Serif", 8,
     g_groupFirst, 2},
    {IDD_GROUPED_BOX_LAST, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 200, 120, "Grouped",
     "MS Sans Serif", 8, g_groupLast, 2},
};
// No strings and two dialogs: the last number has to follow the length of g_dialogs when a
// template is added.
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 2};

// Screen coordinates packed as WM_CONTEXTMENU carries them.
LPARAM PackedPoint(const CRect& rc, int dx, int dy) {
    // x goes into the low word and y into the high word, so a window at 100, 50 with offsets 2, 2
    // gives 102 and 52.
    return MAKELPARAM(rc.left + dx, rc.top + dy);
}

class HelpDialogTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hModule = AfxRegisterResourceTable(&g_table);
        // Stands in for the user: the hook counts the menu, reads the text of its first entry and
        // returns "What's This?" as the choice at once.
        AfxSetTrackPopupMenuHook([this](HMENU hMenu) {
            ++m_nMenus;
            char szText[64] = {};
            GetMenuString(hMenu, 0, szText, sizeof szText, MF_BYPOSITION);
            m_strMenuText = szText;
            return static_cast<UINT>(ID_WHATS_THIS);
        });
    }
    // The hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { AfxSetTrackPopupMenuHook(nullptr); }

    HMODULE m_hModule = nullptr;
    int m_nMenus = 0;
    CString m_strMenuText;
    CMessageBoxRecorder m_boxes;
};

// A modeless help dialog from one of the test templates.
class CTestHelpDialog : public CHelpDialog {
public:
    // The base gets only the id and no parent; setting the instance afterwards makes Create look
    // for the template in the table that SetUp registered.
    CTestHelpDialog(UINT nID, HMODULE hModule) : CHelpDialog(nID, nullptr) { m_hTemplateInstance = hModule; }
};

} // namespace

TEST_F(HelpDialogTest, WhatsThisPicksTheInnermostControlInEitherOrder) {
    for (UINT nID : {static_cast<UINT>(IDD_GROUPED), static_cast<UINT>(IDD_GROUPED_BOX_LAST)}) {
        SCOPED_TRACE(nID);
        CTestHelpDialog dlg(nID, m_hModule);
        ASSERT_TRUE(dlg.Create(nID, nullptr));
        dlg.ShowWindow(SW_SHOW);
        HWND hGroup = ::GetDlgItem(dlg.m_hWnd, IDC_GROUP);
        HWND hCheck = ::GetDlgItem(dlg.m_hWnd, IDC_CHECK);
        CRect rcGroup, rcCheck;
        // These are screen coordinates, the form in which WM_CONTEXTMENU expects its point.
        GetWindowRect(hGroup, &rcGroup);
        GetWindowRect(hCheck, &rcCheck);

        // In dialog units the check box ends at 80, 42 and the group box at 160, 90, so a point 4
        // pixels inside the group's far corner is clear of the check box.
        struct Case {
            LPARAM lPoint;
            HWND hWant;
        } cases[] = {
            {PackedPoint(rcCheck, 2, 2), hCheck}, // on the check box
            {PackedPoint(rcGroup, rcGroup.Width() - 4, rcGroup.Height() - 4),
             hGroup}, // empty part of the box
        };
        for (const Case& c : cases) {
            // A new recorder for each case keeps a request from the previous case from satisfying
            // the checks below.
            CWinHelpRecorder help;
            m_nMenus = 0;
            dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.m_hWnd), c.lPoint);
            ASSERT_EQ(m_nMenus, 1);
            EXPECT_EQ(m_strMenuText, "&What's This?");
            // The dialog remembers the control between the menu and the command, because
            // WM_COMMAND carries no point to find it again.
            EXPECT_EQ(dlg.m_contextHelp.GetItemWindow(), c.hWant);
            // The hook answered with the command, which reaches the dialog's map.
            dlg.SendMessage(WM_COMMAND, ID_WHATS_THIS, 0);
            // More than one request is accepted here, and the last one is examined.
            ASSERT_GE(help.GetCount(), 1);
            WinHelpRequest request = help.GetAt(help.GetCount() - 1);
            EXPECT_EQ(request.nCommand, static_cast<UINT>(HELP_WM_HELP));
            // The request names the control itself and not the dialog around it.
            EXPECT_EQ(request.hWnd, c.hWant);
            EXPECT_TRUE(request.helpIds.empty()); // only the terminating pair of zeros
        }
        dlg.DestroyWindow();
    }
}

TEST_F(HelpDialogTest, NoControlUnderThePointOffersNoMenu) {
    CTestHelpDialog dlg(IDD_GROUPED, m_hModule);
    ASSERT_TRUE(dlg.Create(IDD_GROUPED, nullptr));
    dlg.ShowWindow(SW_SHOW);
    CRect rc;
    dlg.GetWindowRect(&rc);
    // Two pixels inside the window's far corner lies outside the group box and the check box.
    dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.m_hWnd),
                    PackedPoint(rc, rc.Width() - 2, rc.Height() - 2));
    EXPECT_EQ(m_nMenus, 0);
    // From the keyboard (no point) on the dialog itself: no control is under a point, so nothing either.
    dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg.m_hWnd), static_cast<LPARAM>(-1));
    EXPECT_EQ(m_nMenus, 0);
    dlg.DestroyWindow();
}

TEST_F(HelpDialogTest, FromTheKeyboardTheMenuIsForTheFocusedControl) {
    CTestHelpDialog dlg(IDD_GROUPED, m_hModule);
    ASSERT_TRUE(dlg.Create(IDD_GROUPED, nullptr));
    dlg.ShowWindow(SW_SHOW);
    HWND hCheck = ::GetDlgItem(dlg.m_hWnd, IDC_CHECK);
    // The control passes the request on with itself as the window and no point.
    dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hCheck), static_cast<LPARAM>(-1));
    ASSERT_EQ(m_nMenus, 1);
    EXPECT_EQ(m_strMenuText, "&What's This?");
    EXPECT_EQ(dlg.m_contextHelp.GetItemWindow(), hCheck);
    CWinHelpRecorder help;
    dlg.SendMessage(WM_COMMAND, ID_WHATS_THIS, 0);
    // Exactly one request, made for the control remembered from the keyboard.
    ASSERT_EQ(help.GetCount(), 1);
    EXPECT_EQ(help.GetAt(0).hWnd, hCheck);
    dlg.DestroyWindow();
}

TEST_F(HelpDialogTest, EveryHelpDialogHasTheQuestionMark) {
    CTestHelpDialog dlg(IDD_GROUPED, m_hModule);
    ASSERT_TRUE(dlg.Create(IDD_GROUPED, nullptr));
    // The template's style does not include DS_CONTEXTHELP, so the question mark has to come from
    // the dialog class.
    EXPECT_TRUE(dlg.GetExStyle() & WS_EX_CONTEXTHELP);
    dlg.DestroyWindow();
}

TEST_F(HelpDialogTest, FolderBrowserResults) {
    CCommonDialogRecorder dialogs;
    {
        CFolderBrowser browser(nullptr, "Z:\\tmp", "Pick a folder", BIF_RETURNONLYFSDIRS);
        // The answer has to be queued before DoModal, which takes it instead of waiting for a
        // user.
        dialogs.QueueCancel();
        EXPECT_EQ(browser.DoModal(), IDCANCEL);
        // A cancel leaves the path empty; the folder given to the constructor is not handed back
        // as a result.
        EXPECT_EQ(browser.GetPath(), "");
    }
    {
        CFolderBrowser browser(nullptr, "", "Pick a folder", BIF_RETURNONLYFSDIRS);
        dialogs.QueueOK("Z:\\tmp\\chosen");
        EXPECT_EQ(browser.DoModal(), IDOK);
        EXPECT_EQ(browser.GetPath(), "Z:\\tmp\\chosen");
    }
}
