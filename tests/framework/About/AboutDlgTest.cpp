// CAboutDlg: the build line, the texts and controls of the box from the string module's layout, and the
// hidden animation behind a double-click with Shift, Ctrl and Alt; IsModifierState.
#include "framework/About/AboutDlg.h"
#include "framework/About/ModifierState.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/gdi/Icon.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string ItemText(HWND hDlg, int nID) {
    char sz[256] = {};
    // At most 255 characters come back. The buffer starts zeroed, so it reads as an empty string
    // if nothing is written.
    GetDlgItemText(hDlg, nID, sz, sizeof sz);
    return sz;
}

std::string WindowText(HWND hWnd) {
    char sz[256] = {};
    GetWindowText(hWnd, sz, sizeof sz);
    return sz;
}

// Gives the widget of hWnd a mouse event with these modifier keys held, as the display would.
void SendMouse(HWND hWnd, QEvent::Type type, Qt::KeyboardModifiers modifiers) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    ASSERT_NE(pWidget, nullptr);
    const QPointF pos(5, 5);
    // Qt's buttons are those still held after the event, so a release of the left button carries
    // none, while the button that caused it stays LeftButton.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, pWidget->mapToGlobal(pos), Qt::LeftButton, buttons, modifiers);
    // sendEvent delivers at once and does not take the event over, so it can live on the stack and
    // callers can check the outcome on their next line.
    QApplication::sendEvent(pWidget, &event);
}

// Locale, time zone, memory figures and string module are fixed before a dialog is made, because
// CAboutDlg builds its texts in its constructor.
class AboutDlgTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        unsetenv("LANG");
        setenv("LC_ALL", "C", 1);
        setenv("TZ", "UTC", 1);
        tzset();
        // 16384000 KB, 70% of it in use.
        const std::string strMemInfo = (m_env.Root() / "meminfo").string();
        // The free share follows MemAvailable: 4915200 of 16384000 is 30%, where MemFree would
        // give 6%. The temporary stream closes at the end of the statement, so the file is
        // complete before a dialog reads it.
        std::ofstream(strMemInfo) << "MemTotal:       16384000 kB\nMemFree:         1000000 kB\n"
                                     "MemAvailable:    4915200 kB\nSwapTotal:             0 kB\n";
        setenv("ORVANTA_MEMINFO", strMemInfo.c_str(), 1);
        m_hModule = LoadLibrary("Resources.dll");
        ASSERT_NE(m_hModule, nullptr);
        g_hResourceModule = m_hModule;
    }
    void TearDown() override {
        // The global is cleared before the module is freed, so it does not point at an unloaded
        // module. TearDown also runs when SetUp failed, hence the test for null.
        g_hResourceModule = nullptr;
        if (m_hModule)
            FreeLibrary(m_hModule);
    }

    HMODULE m_hModule = nullptr;
};

TEST(AboutBuildLineTest, BuildNumberAndLineFollowTheBuildDate) {
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* pszDate;
        const char* pszTime;
        long nBuild;
        const char* pszLine;
    };
    // The number is the day of the year less 24, with 0 as its floor: 2 August is 212 + 2 - 24 =
    // 190, 30 January is 6, and 10 January would be -14. The part after the dot is the hour in two
    // digits. The letters anF, which run across Jan and Feb in a joined list of months, must count
    // as January too.
    const Case cases[] = {
        {"Aug  2 1995", "13:45:10", 190, "Build 190.13 (2 Aug 1995)"},
        {"Jan 30 1996", "09:00:00", 6, "Build 6.09 (30 Jan 1996)"},
        {"Mar  1 1995", "00:10:59", 36, "Build 36.00 (1 Mar 1995)"},
        {"Dec 31 1995", "23:59:59", 341, "Build 341.23 (31 Dec 1995)"},
        // February counts 28 days, even in a leap year.
        {"Mar  1 1996", "07:00:00", 36, "Build 36.07 (1 Mar 1996)"},
        // A month name not in the list is January.
        {"Xyz 28 1995", "10:00:00", 4, "Build 4.10 (28 Jan 1995)"},
        {"anF 28 1995", "10:00:00", 4, "Build 4.10 (28 Jan 1995)"},
        // Early January would be negative; it stays at 0.
        {"Jan 10 1996", "08:30:00", 0, "Build 0.08 (10 Jan 1996)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAboutDlg::GetBuildNumber(c.pszDate), c.nBuild) << c.pszDate;
        EXPECT_EQ(std::string(CAboutDlg::FormatBuildLine(c.pszTime, c.pszDate)), c.pszLine) << c.pszDate;
    }
}

TEST_F(AboutDlgTest, ConstructionFillsTheTextsFromTheBuildAndTheMemory) {
    CAboutDlg dlg(128, 0, "13:45:10", "Aug  2 1995");
    EXPECT_EQ(std::string(dlg.m_strTitle), "") << "no main window, no document";
    EXPECT_EQ(std::string(dlg.m_strVersion), "Version 1.0  (Beta-1 Release)");
    EXPECT_EQ(std::string(dlg.m_strMemory), "16384000 KB");
    EXPECT_EQ(std::string(dlg.m_strFree), "30% Free");
    EXPECT_EQ(std::string(dlg.m_strBuild), "Build 190.13 (2 Aug 1995)");
    EXPECT_FALSE(dlg.m_strNotice.IsEmpty());
    EXPECT_EQ(dlg.m_nIconID, 128u);
    EXPECT_EQ(dlg.m_nAnimationID, 0u);
    EXPECT_NE(dlg.m_hIcon, nullptr);

    // Memory in a grouping locale.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // A second dialog is needed to see the new locale. Digit grouping and date form follow it, but
    // the build number keeps its dot.
    CAboutDlg grouped(128, 0, "13:45:10", "Aug  2 1995");
    EXPECT_EQ(std::string(grouped.m_strMemory), "16.384.000 KB");
    EXPECT_EQ(std::string(grouped.m_strBuild), "Build 190.13 (02.08.95)");
}

TEST_F(AboutDlgTest, InitialisationShowsTheTextsTheIconAndAHiddenAnimation) {
    CAboutDlg dlg(128, 0, "13:45:10", "Aug  2 1995");
    ASSERT_TRUE(dlg.Create(129u));
    // A child counts as visible only when its parents are visible too. Without this call the check
    // that the animation is hidden would pass for the wrong reason.
    dlg.ShowWindow(SW_SHOW);
    const HWND hDlg = dlg.GetSafeHwnd();
    EXPECT_EQ(WindowText(hDlg), "About ");
    EXPECT_EQ(ItemText(hDlg, 10), "");
    EXPECT_EQ(ItemText(hDlg, 11), "Version 1.0  (Beta-1 Release)");
    EXPECT_EQ(ItemText(hDlg, 12), "Build 190.13 (2 Aug 1995)");
    EXPECT_EQ(ItemText(hDlg, 13), std::string(dlg.m_strNotice));
    EXPECT_EQ(ItemText(hDlg, 104), "16384000 KB");
    EXPECT_EQ(ItemText(hDlg, 105), "30% Free");

    const HWND hAnimate = GetDlgItem(hDlg, 103);
    ASSERT_NE(hAnimate, nullptr);
    EXPECT_EQ(hAnimate, dlg.m_wndAnimate.GetSafeHwnd());
    EXPECT_FALSE(IsWindowVisible(hAnimate));
    EXPECT_EQ(GetWindowLong(hAnimate, GWL_STYLE) & (ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY),
              ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY);
    RECT rc{};
    GetWindowRect(hAnimate, &rc);
    EXPECT_EQ(rc.right - rc.left, 150);
    EXPECT_EQ(rc.bottom - rc.top, 85);

    const HWND hIcon = GetDlgItem(hDlg, 65535);
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(GetWindowLong(hIcon, GWL_STYLE) & SS_TYPEMASK, SS_ICON);
    EXPECT_TRUE(IsWindowVisible(hIcon));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(hIcon, STM_GETICON, 0, 0)), dlg.m_hIcon);
    // LoadIcon gives the same shared handle for the same icon again, so handles can be compared
    // instead of pictures.
    EXPECT_EQ(dlg.m_hIcon, LoadIcon(nullptr, MAKEINTRESOURCE(128)));
    dlg.DestroyWindow();
}

TEST_F(AboutDlgTest, WithoutTheStringModuleTheBoxHasNoLayout) {
    // SetUp has loaded the module; clearing the global hides it from the dialog, and m_hModule
    // still lets TearDown free it. Construction must get by without the module, and DoModal then
    // reports -1.
    g_hResourceModule = nullptr;
    CAboutDlg dlg(128, 0, "13:45:10", "Aug  2 1995");
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(AboutDlgTest, HiddenAnimationPlaysOnceOnlyWithAllThreeModifiersAndAnAnimation) {
    struct Case {
        const char* pszName;
        Qt::KeyboardModifiers modifiers;
        UINT nAnimationID;
        bool bPlays;
    };
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The rows after the first lack Alt, Shift, all three keys, or the animation, where an ID of 0
    // means none.
    const Case cases[] = {
        {"all three", all, 7, true},
        {"shift and ctrl", Qt::ShiftModifier | Qt::ControlModifier, 7, false},
        {"ctrl and alt", Qt::ControlModifier | Qt::AltModifier, 7, false},
        {"none", Qt::NoModifier, 7, false},
        {"all three, no animation", all, 0, false},
    };
    for (const Case& c : cases) {
        CAboutDlg dlg(128, c.nAnimationID, "13:45:10", "Aug  2 1995");
        ASSERT_TRUE(dlg.Create(129u)) << c.pszName;
        dlg.ShowWindow(SW_SHOW);
        const HWND hAnimate = GetDlgItem(dlg.GetSafeHwnd(), 103);
        SendMouse(dlg.GetSafeHwnd(), QEvent::MouseButtonDblClick, c.modifiers);
        ORV_ANIMATESTATE state{};
        ASSERT_TRUE(AfxGetAnimateState(hAnimate, &state));
        EXPECT_EQ(state.bPlaying != FALSE, c.bPlays) << c.pszName;
        EXPECT_EQ(IsWindowVisible(hAnimate) != FALSE, c.bPlays) << c.pszName;
        if (c.bPlays) {
            EXPECT_EQ(state.nResource, 7);
            // One pass over the three frames, then the stop hides it again.
            EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(hAnimate); }, 5000)) << c.pszName;
            ASSERT_TRUE(AfxGetAnimateState(hAnimate, &state));
            EXPECT_FALSE(state.bPlaying);
            // nShown counts the frames shown and nFrame is an index from 0, so one pass over three
            // frames ends at 3 and 2.
            EXPECT_EQ(state.nShown, 3);
            EXPECT_EQ(state.nFrame, 2);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(AboutDlgTest, ModifierStateComparesEachKeyWithWhatIsAsked) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Keys", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    struct Case {
        Qt::KeyboardModifiers held;
        BOOL bShift, bCtrl, bAlt;
        BOOL bExpected;
    };
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The match is exact in both directions: a key held but not asked for fails as much as one
    // asked for but not held. With all three held, 1, 1, 0 is FALSE because of Alt.
    const Case cases[] = {
        {all, 1, 1, 1, TRUE},
        {all, 1, 1, 0, FALSE},
        {Qt::NoModifier, 0, 0, 0, TRUE},
        {Qt::NoModifier, 1, 0, 0, FALSE},
        {Qt::ShiftModifier, 1, 0, 0, TRUE},
        {Qt::ShiftModifier, 0, 0, 0, FALSE},
        {Qt::ControlModifier | Qt::AltModifier, 0, 1, 1, TRUE},
        {Qt::ControlModifier | Qt::AltModifier, 1, 1, 1, FALSE},
        {Qt::AltModifier, 0, 0, 1, TRUE},
    };
    for (const Case& c : cases) {
        // IsModifierState is given just the wanted keys and has to know the held ones from these
        // events. The release carries the same modifiers, so no button stays down for the next row
        // while the keys still count as held.
        SendMouse(wnd.GetSafeHwnd(), QEvent::MouseButtonPress, c.held);
        SendMouse(wnd.GetSafeHwnd(), QEvent::MouseButtonRelease, c.held);
        EXPECT_EQ(IsModifierState(c.bShift, c.bCtrl, c.bAlt), c.bExpected)
            << static_cast<int>(c.held) << ": " << c.bShift << c.bCtrl << c.bAlt;
    }
    wnd.DestroyWindow();
}

} // namespace
