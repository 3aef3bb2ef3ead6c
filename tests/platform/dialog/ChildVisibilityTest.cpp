// Child windows made without WS_VISIBLE stay hidden when their parent is shown.
#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Checks that showing a parent leaves children without WS_VISIBLE hidden, first with nested plain
// windows and then with a dialog made from a template. Two probes tell the cases apart: Visible()
// needs the window and its ancestors shown, while Styled() reads the window's own style bit. The
// items, the template and the resource table below are linked by pointers, and registering the
// table lets the dialog be made by its number, 700.
const ORV_DLGITEM g_items[] = {
    {"BUTTON", "Shown", 2001, BS_PUSHBUTTON | WS_VISIBLE, 0, 5, 5, 50, 14},
    {"BUTTON", "Hidden", 2002, BS_AUTOCHECKBOX, 0, 5, 25, 50, 10},
    {"EDIT", "", 2003, WS_VISIBLE | WS_BORDER, 0, 5, 40, 50, 12},
};
const ORV_DLGTEMPLATE g_dialogs[] = {
    {700, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 60, "Form", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

// TRUE for WM_INITDIALOG lets the dialog set the default focus; FALSE leaves other messages to the
// default handling.
INT_PTR FormProc(HWND, UINT uMsg, WPARAM, LPARAM) {
    return uMsg == WM_INITDIALOG ? TRUE : FALSE;
}

class ChildVisibilityTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    static bool Visible(HWND hWnd) { return IsWindowVisible(hWnd) != FALSE; }
    static bool Styled(HWND hWnd) { return (GetWindowLong(hWnd, GWL_STYLE) & WS_VISIBLE) != 0; }
};

} // namespace

TEST_F(ChildVisibilityTest, ChildrenKeepTheirOwnVisibilityWhenTheParentShows) {
    HWND hTop = CreateWindowEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(hTop, nullptr);
    HWND hHidden = CreateWindowEx(0, nullptr, "", WS_CHILD, 0, 0, 20, 20, hTop, nullptr, nullptr, nullptr);
    HWND hShown =
        CreateWindowEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, hTop, nullptr, nullptr, nullptr);
    // A grandchild: its parent hShown becomes visible with hTop, yet it must stay hidden for want
    // of its own WS_VISIBLE.
    HWND hInner = CreateWindowEx(0, nullptr, "", WS_CHILD, 0, 0, 5, 5, hShown, nullptr, nullptr, nullptr);
    HWND hLater = CreateWindowEx(0, nullptr, "", WS_CHILD, 0, 0, 5, 5, hTop, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hHidden && hShown && hInner && hLater);
    // Shown before its parent: it appears with the parent.
    ShowWindow(hLater, SW_SHOW);
    // ShowWindow has marked hLater as shown, but hTop is still hidden, so it is not visible yet.
    EXPECT_FALSE(Visible(hLater));

    ShowWindow(hTop, SW_SHOW);
    EXPECT_TRUE(Visible(hTop));
    EXPECT_FALSE(Visible(hHidden));
    // The style bit is checked too, since showing the parent must not set it on the child.
    EXPECT_FALSE(Styled(hHidden));
    EXPECT_TRUE(Visible(hShown));
    EXPECT_FALSE(Visible(hInner));
    EXPECT_TRUE(Visible(hLater));

    // Hiding and showing the parent again changes none of them.
    ShowWindow(hTop, SW_HIDE);
    ShowWindow(hTop, SW_SHOW);
    EXPECT_FALSE(Visible(hHidden));
    EXPECT_TRUE(Visible(hShown));

    ShowWindow(hHidden, SW_SHOW);
    EXPECT_TRUE(Visible(hHidden));
    EXPECT_TRUE(Styled(hHidden));
    DestroyWindow(hTop);
}

TEST_F(ChildVisibilityTest, DialogControlsWithoutVisibleStayHidden) {
    HINSTANCE hInstance = AfxRegisterResourceTable(&g_table);
    ASSERT_NE(hInstance, nullptr);
    HWND hDlg = CreateDialogParam(hInstance, MAKEINTRESOURCE(700), nullptr, &FormProc, 0);
    ASSERT_NE(hDlg, nullptr);
    // Template 700 has no WS_VISIBLE of its own, so the dialog has to be shown before its controls
    // can count as visible.
    ShowWindow(hDlg, SW_SHOW);
    EXPECT_TRUE(Visible(hDlg));
    EXPECT_TRUE(Visible(GetDlgItem(hDlg, 2001)));
    // Item 2002 is the one in g_items without WS_VISIBLE.
    EXPECT_FALSE(Visible(GetDlgItem(hDlg, 2002)));
    EXPECT_TRUE(Visible(GetDlgItem(hDlg, 2003)));
    DestroyWindow(hDlg);
}
