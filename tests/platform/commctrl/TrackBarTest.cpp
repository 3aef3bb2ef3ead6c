// The track bar and the up-down control: their messages, the up-down's steps through its buddy's
// number within the range, and the scroll messages both send their parent.
#include "platform/commctrl/CommCtrl.h"
#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

enum : UINT { IDD_NUMBERS = 7200, IDC_TRACK = 7201, IDC_BUDDY = 7202, IDC_SPIN = 7203 };

// The up-down has UDS_SETBUDDYINT but not UDS_AUTOBUDDY, so it does not pick the edit before it by
// itself; a test has to name the buddy with UDM_SETBUDDY.
const ORV_DLGITEM g_items[] = {
    {TRACKBAR_CLASS, "", IDC_TRACK, WS_VISIBLE | TBS_AUTOTICKS | WS_TABSTOP, 0, 5, 5, 100, 16},
    {"EDIT", "", IDC_BUDDY, WS_VISIBLE | WS_BORDER | ES_NUMBER, 0, 5, 25, 30, 12},
    {UPDOWN_CLASS, "", IDC_SPIN, WS_VISIBLE | UDS_SETBUDDYINT, 0, 35, 25, 9, 12},
};
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_NUMBERS, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 50, "Numbers", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

// One scroll message as the parent got it: the code is the low word of wParam, and hFrom is the
// control that lParam names.
struct Scroll {
    UINT nMsg;
    int nCode;
    HWND hFrom;
};
// NumbersProc is a plain function without an object, so it reaches the running test's list through
// this pointer. While it is null, scroll messages are dropped.
std::vector<Scroll>* g_pScrolls = nullptr;

INT_PTR NumbersProc(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if ((uMsg == WM_HSCROLL || uMsg == WM_VSCROLL) && g_pScrolls)
        g_pScrolls->push_back({uMsg, LOWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return uMsg == WM_INITDIALOG ? TRUE : FALSE;
}

class TrackBarTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Set before the dialog exists, so that a scroll message sent during its creation is
        // recorded too and fails the check for an empty list.
        g_pScrolls = &m_scrolls;
        HINSTANCE hInstance = AfxRegisterResourceTable(&g_table);
        ASSERT_NE(hInstance, nullptr);
        m_hDlg = CreateDialogParam(hInstance, MAKEINTRESOURCE(IDD_NUMBERS), nullptr, &NumbersProc, 0);
        ASSERT_NE(m_hDlg, nullptr);
        ShowWindow(m_hDlg, SW_SHOW);
    }
    void TearDown() override {
        // The window goes first, while the list it may still report to is valid; only then is the
        // pointer cleared.
        DestroyWindow(m_hDlg);
        g_pScrolls = nullptr;
    }
    LRESULT Send(UINT nID, UINT nMsg, WPARAM wParam, LPARAM lParam) {
        return SendDlgItemMessage(m_hDlg, static_cast<int>(nID), nMsg, wParam, lParam);
    }

    HWND m_hDlg = nullptr;
    std::vector<Scroll> m_scrolls;
};

TEST_F(TrackBarTest, TrackBarKeepsRangeAndPositionAndTellsItsParentOfMoves) {
    EXPECT_EQ(0, Send(IDC_TRACK, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(100, Send(IDC_TRACK, TBM_GETRANGEMAX, 0, 0));
    // TBM_SETRANGE takes the minimum in the low word and the maximum in the high word, so the
    // range is 10 to 60 and the position 99 below is cut to 60.
    Send(IDC_TRACK, TBM_SETRANGE, FALSE, MAKELONG(10, 60));
    Send(IDC_TRACK, TBM_SETPOS, TRUE, 99);
    EXPECT_EQ(60, Send(IDC_TRACK, TBM_GETPOS, 0, 0));
    Send(IDC_TRACK, TBM_SETTICFREQ, 5, 0);
    EXPECT_EQ(5, Send(IDC_TRACK, TBM_GETTICFREQ, 0, 0));
    EXPECT_TRUE(m_scrolls.empty()); // the program's own settings notify nobody

    // A key press moves it as a person would.
    auto* pSlider = qobject_cast<QSlider*>(WidgetFromHwnd(GetDlgItem(m_hDlg, IDC_TRACK)));
    ASSERT_NE(pSlider, nullptr);
    // The action goes to the Qt slider behind the window handle, not through a TBM_ message, so it
    // counts as the user's move and is reported. One step down from 60 gives 59.
    pSlider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    ASSERT_TRUE(PumpUntil([&] { return !m_scrolls.empty(); }));
    EXPECT_EQ(static_cast<UINT>(WM_HSCROLL), m_scrolls.back().nMsg);
    EXPECT_EQ(GetDlgItem(m_hDlg, IDC_TRACK), m_scrolls.back().hFrom);
    EXPECT_EQ(59, Send(IDC_TRACK, TBM_GETPOS, 0, 0));
}

TEST_F(TrackBarTest, UpDownStepsItsBuddysNumberWithinTheRange) {
    HWND hBuddy = GetDlgItem(m_hDlg, IDC_BUDDY);
    Send(IDC_SPIN, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hBuddy), 0);
    EXPECT_EQ(reinterpret_cast<LRESULT>(hBuddy), Send(IDC_SPIN, UDM_GETBUDDY, 0, 0));
    // UDM_SETRANGE has its words the other way round from TBM_SETRANGE: the upper limit 3 is the
    // low word and the lower limit 0 the high word.
    Send(IDC_SPIN, UDM_SETRANGE, 0, MAKELONG(3, 0));
    // The low word is the position; UDS_SETBUDDYINT makes the control write it into the buddy as
    // text.
    Send(IDC_SPIN, UDM_SETPOS, 0, MAKELONG(2, 0));
    char sz[16] = "";
    GetWindowText(hBuddy, sz, sizeof sz);
    EXPECT_STREQ("2", sz);

    const QList<QToolButton*> arrows =
        WidgetFromHwnd(GetDlgItem(m_hDlg, IDC_SPIN))->findChildren<QToolButton*>();
    ASSERT_EQ(2, arrows.size());
    // The order of the child buttons is not relied on; the arrow type tells which one is up.
    QToolButton* pUp = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* pDown = pUp == arrows[0] ? arrows[1] : arrows[0];
    // Up twice stops at the top of the range; a number typed in the buddy is where the next step starts.
    pUp->click();
    // The first click went from 2 to 3; this one is held at 3.
    pUp->click();
    GetWindowText(hBuddy, sz, sizeof sz);
    EXPECT_STREQ("3", sz);
    SetWindowText(hBuddy, "1");
    // The typed 1 replaces the 3 as the starting point: this click gives 0 and the next stays at
    // 0.
    pDown->click();
    pDown->click();
    GetWindowText(hBuddy, sz, sizeof sz);
    EXPECT_STREQ("0", sz);
    EXPECT_EQ(0, Send(IDC_SPIN, UDM_GETPOS, 0, 0));
    // Each of the four clicks sent a message, including the two that met a limit and left the
    // number as it was.
    ASSERT_EQ(4u, m_scrolls.size());
    EXPECT_EQ(static_cast<UINT>(WM_VSCROLL), m_scrolls.front().nMsg);
    EXPECT_EQ(GetDlgItem(m_hDlg, IDC_SPIN), m_scrolls.front().hFrom);
}

} // namespace
