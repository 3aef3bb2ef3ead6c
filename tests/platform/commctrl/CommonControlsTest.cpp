// The progress bar and the animation control: their messages, the animation's playing and its
// notifications.
#include "platform/commctrl/CommCtrl.h"
#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

namespace {

// Drives a progress bar and two animation controls inside a dialog built from the tables below,
// and checks them by message results, by widget or animation state, and by the WM_COMMAND codes
// the dialog hears. The fixture registers the table, then creates and shows the dialog before a
// test and destroys it afterwards. The dialog procedure is a plain function, so it reaches the
// running fixture's m_commands through g_pCommands, which is set before the dialog exists and
// cleared after it is gone. Tests of a running animation pump events, since its frames advance
// with time.
enum : UINT {
    IDD_CONTROLS = 7000,
    IDC_PROGRESS = 7001,
    IDC_ANIMATE = 7002,
    IDC_AUTOPLAY = 7003,
    IDC_HIDDEN_PROGRESS = 7004,
    IDR_STRIP = 7100, // tests/platform/commctrl/animations/7100.png: four frames of 8 by 8
};

// The styles set up the cases: IDC_ANIMATE lacks ACS_AUTOPLAY, so opening a clip there leaves it
// still, while IDC_AUTOPLAY starts on open. The last bar lacks WS_VISIBLE on purpose.
const ORV_DLGITEM g_items[] = {
    {PROGRESS_CLASS, "", IDC_PROGRESS, WS_VISIBLE | WS_BORDER, 0, 5, 5, 100, 10},
    {ANIMATE_CLASS, "", IDC_ANIMATE, WS_VISIBLE | ACS_CENTER, 0, 5, 20, 20, 20},
    {ANIMATE_CLASS, "", IDC_AUTOPLAY, WS_VISIBLE | ACS_TRANSPARENT | ACS_AUTOPLAY, 0, 30, 20, 20, 20},
    {PROGRESS_CLASS, "", IDC_HIDDEN_PROGRESS, 0, 0, 5, 45, 100, 10},
};
const ORV_DLGTEMPLATE g_dialogs[] = {
    {IDD_CONTROLS, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "Controls", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
// The final 1 matches the single entry of g_dialogs and has to grow with it.
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

// The (control id, notification code) pairs the dialog heard.
std::vector<std::pair<int, int>>* g_pCommands = nullptr;

// Appends each WM_COMMAND in arrival order, control id from the low word and notification code
// from the high word. With no fixture listening g_pCommands is null and nothing is stored.
INT_PTR ControlsProc(HWND, UINT uMsg, WPARAM wParam, LPARAM) {
    if (uMsg == WM_COMMAND && g_pCommands)
        g_pCommands->emplace_back(LOWORD(wParam), HIWORD(wParam));
    // TRUE marks the two messages as handled; everything else goes on to the dialog's default
    // processing.
    return uMsg == WM_INITDIALOG || uMsg == WM_COMMAND ? TRUE : FALSE;
}

class CommonControlsTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Qt needs its application object before a widget is made, so this comes ahead of the
        // dialog.
        EnsureQtTestApp();
        // Set before the dialog is created, so a command sent during creation would be recorded
        // too.
        g_pCommands = &m_commands;
        HINSTANCE hInstance = AfxRegisterResourceTable(&g_table);
        ASSERT_NE(hInstance, nullptr);
        m_hDlg = CreateDialogParam(hInstance, MAKEINTRESOURCE(IDD_CONTROLS), nullptr, &ControlsProc, 0);
        ASSERT_NE(m_hDlg, nullptr);
        ShowWindow(m_hDlg, SW_SHOW);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT ended SetUp early, and then there may be no dialog.
        if (m_hDlg)
            DestroyWindow(m_hDlg);
        // Cleared only after the dialog is destroyed. Left set, it would point into a fixture that
        // no longer exists.
        g_pCommands = nullptr;
    }
    HWND Item(int nID) const { return GetDlgItem(m_hDlg, nID); }
    // Takes a snapshot by value, so a test can compare an earlier state with a later one. A failed
    // query is reported and yields the zeroed state.
    ORV_ANIMATESTATE State(int nID) const {
        ORV_ANIMATESTATE state{};
        EXPECT_TRUE(AfxGetAnimateState(Item(nID), &state));
        return state;
    }
    // Packs a numeric id in the pointer form that ACM_OPEN also uses for strings.
    static LPARAM Name(UINT nID) { return reinterpret_cast<LPARAM>(MAKEINTRESOURCE(nID)); }

    HWND m_hDlg = nullptr;
    std::vector<std::pair<int, int>> m_commands;
};

using Commands = std::vector<std::pair<int, int>>;

} // namespace

// Runs one table of messages against a single bar and checks three things per row: what the
// message returned, the position read back by PBM_GETPOS, and the value of the Qt widget behind
// it.
TEST_F(CommonControlsTest, ProgressMessagesKeepRangePositionAndStep) {
    HWND hBar = Item(IDC_PROGRESS);
    ASSERT_NE(hBar, nullptr);
    auto* pBar = qobject_cast<QProgressBar*>(WidgetFromHwnd(hBar));
    ASSERT_NE(pBar, nullptr);
    EXPECT_FALSE(pBar->isTextVisible());

    // Packs a range as PBM_SETRANGE and PBM_SETRANGE32 return it, 16 bits per end, so wide values
    // are cut: -100 becomes 0xFF9C and 70000 becomes 0x1170. The DWORD cast keeps a high word with
    // its top bit set from sign-extending into a wider LRESULT.
    const auto rangeOf = [](int nLow, int nHigh) {
        return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(nLow, nHigh)));
    };
    // Run in order on one bar: each case starts where the one before left it.
    const struct {
        const char* pszWhat;
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
        // For messages that change something this is the value before the change: the old
        // position, step or range.
        LRESULT lResult;
        int nPos; // the position afterwards
    } cases[] = {
        {"default position", PBM_GETPOS, 0, 0, 0, 0},
        {"default low", PBM_GETRANGE, TRUE, 0, 0, 0},
        {"default high", PBM_GETRANGE, FALSE, 0, 100, 0},
        {"position above the range", PBM_SETPOS, 150, 0, 0, 100},
        {"position below the range", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
        {"delta", PBM_DELTAPOS, 25, 0, 0, 25},
        {"default step", PBM_SETSTEP, 30, 0, 10, 25},
        {"step", PBM_STEPIT, 0, 0, 25, 55},
        {"step to 85", PBM_STEPIT, 0, 0, 55, 85},
        {"step past the end starts over", PBM_STEPIT, 0, 0, 85, 0},
        {"delta past the end is clamped", PBM_DELTAPOS, 500, 0, 0, 100},
        {"16-bit range clamps the position", PBM_SETRANGE, 0, MAKELPARAM(10, 50), rangeOf(0, 100), 50},
        {"backward step", PBM_SETSTEP, static_cast<WPARAM>(-40), 0, 30, 50},
        {"step back to the start", PBM_STEPIT, 0, 0, 50, 10},
        {"step before the start starts over from the end", PBM_STEPIT, 0, 0, 10, 50},
        {"32-bit range", PBM_SETRANGE32, static_cast<WPARAM>(-100), 70000, rangeOf(10, 50), 50},
        {"32-bit low", PBM_GETRANGE, TRUE, 0, -100, 50},
        {"32-bit high", PBM_GETRANGE, FALSE, 0, 70000, 50},
        {"position in the wide range", PBM_SETPOS, 69999, 0, 50, 69999},
        {"previous 32-bit range in 16 bits", PBM_SETRANGE, 0, MAKELPARAM(0, 200), rangeOf(-100, 70000), 200},
        {"position", PBM_GETPOS, 0, 0, 200, 200},
    };
    // With step 30 the bar goes 25, 55, 85, and 115 would pass 100, so it restarts at 0; a delta
    // of 500 is clamped to 100 instead. With range 10 to 50 and step -40, 50 goes to 10, and the
    // next step would give -30, so it restarts at 50.
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessage(hBar, c.nMsg, c.wParam, c.lParam), c.lResult) << c.pszWhat;
        EXPECT_EQ(SendMessage(hBar, PBM_GETPOS, 0, 0), c.nPos) << c.pszWhat;
        EXPECT_EQ(pBar->value(), c.nPos) << c.pszWhat;
    }

    // Starts at -1 so that the expected low end of 0 cannot come from an untouched field.
    PBRANGE range{-1, -1};
    EXPECT_EQ(SendMessage(hBar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 200);
    EXPECT_TRUE(m_commands.empty());
}

// A window counts as visible only if its parent is too, so the first check shows that the dialog
// is up and the second result is due to the missing style.
TEST_F(CommonControlsTest, ProgressWithoutVisibleStaysHidden) {
    EXPECT_TRUE(IsWindowVisible(Item(IDC_PROGRESS)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_HIDDEN_PROGRESS)));
}

TEST_F(CommonControlsTest, AnimationOpensOnlyAClipThatExists) {
    HWND hAnimate = Item(IDC_ANIMATE);
    EXPECT_FALSE(AfxGetAnimateState(Item(IDC_PROGRESS), nullptr));
    // Nothing is open yet, so there is nothing to play.
    EXPECT_FALSE(SendMessage(hAnimate, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));

    // An id and the string "#7100" name the same numeric resource and report it in nResource.
    // Plain "7100" opens the clip by name, so nResource stays 0.
    const struct {
        LPARAM lName;
        BOOL bOpened;
        int nResource;
    } cases[] = {
        {Name(7999), FALSE, 0},
        {reinterpret_cast<LPARAM>("nosuch"), FALSE, 0},
        {Name(IDR_STRIP), TRUE, IDR_STRIP},
        {reinterpret_cast<LPARAM>("#7100"), TRUE, IDR_STRIP},
        {reinterpret_cast<LPARAM>("7100"), TRUE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessage(hAnimate, ACM_OPEN, 0, c.lName), c.bOpened) << c.nResource;
        const ORV_ANIMATESTATE state = State(IDC_ANIMATE);
        EXPECT_EQ(state.bOpen, c.bOpened);
        EXPECT_EQ(state.nResource, c.nResource);
        EXPECT_EQ(state.nFrames, c.bOpened ? 4 : 0);
        EXPECT_FALSE(state.bPlaying);
    }
    // A failed open closes what was open.
    EXPECT_FALSE(SendMessage(hAnimate, ACM_OPEN, 0, Name(7999)));
    EXPECT_FALSE(State(IDC_ANIMATE).bOpen);
    // The frames 0 to 3 would suit the strip, so the refusal comes from the failed open before it.
    EXPECT_FALSE(SendMessage(hAnimate, ACM_PLAY, 1, MAKELPARAM(0, 3)));
    // Without the autoplay style nothing played, so nothing was told.
    EXPECT_TRUE(m_commands.empty());
}

TEST_F(CommonControlsTest, AutoplayLoopsUntilStopped) {
    HWND hAnimate = Item(IDC_AUTOPLAY);
    ASSERT_TRUE(SendMessage(hAnimate, ACM_OPEN, 0, Name(IDR_STRIP)));
    // The start is told inside the SendMessage call; no events have been pumped yet.
    EXPECT_EQ(m_commands, (Commands{{IDC_AUTOPLAY, ACN_START}}));
    EXPECT_TRUE(State(IDC_AUTOPLAY).bPlaying);
    EXPECT_EQ(State(IDC_AUTOPLAY).nFrame, 0);

    // Past the last frame it starts over.
    ASSERT_TRUE(PumpUntil([this] { return State(IDC_AUTOPLAY).nShown >= 6; }, 5000));
    ORV_ANIMATESTATE state = State(IDC_AUTOPLAY);
    EXPECT_TRUE(state.bPlaying);
    // The first frame shown is frame 0 and counts as 1, so six shown frames end on (6 - 1) % 4 =
    // 1. The formula also holds if the pump ran past six.
    EXPECT_EQ(state.nFrame, (state.nShown - 1) % 4);

    EXPECT_TRUE(SendMessage(hAnimate, ACM_STOP, 0, 0));
    EXPECT_EQ(m_commands, (Commands{{IDC_AUTOPLAY, ACN_START}, {IDC_AUTOPLAY, ACN_STOP}}));
    state = State(IDC_AUTOPLAY);
    EXPECT_FALSE(state.bPlaying);
    EXPECT_TRUE(state.bOpen);
    // Stopped, the frame stays and no tick moves it on.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(State(IDC_AUTOPLAY).nFrame, state.nFrame);
    EXPECT_EQ(State(IDC_AUTOPLAY).nShown, state.nShown);
    // Stopping again tells nothing.
    SendMessage(hAnimate, ACM_STOP, 0, 0);
    EXPECT_EQ(m_commands.size(), 2u);
}

TEST_F(CommonControlsTest, FinitePlayEndsByItself) {
    HWND hAnimate = Item(IDC_ANIMATE);
    ASSERT_TRUE(SendMessage(hAnimate, ACM_OPEN, 0, Name(IDR_STRIP)));
    // A play shows repeat times the length of the range: 1 to 3 twice is 6 frames. An end of
    // 0xFFFF means the last frame, so 2 to 0xFFFF shows frames 2 and 3.
    const struct {
        int nRepeat;
        WORD nFrom;
        WORD nTo;
        int nShown;     // frames shown in all
        int nLastFrame; // the frame left shown
    } cases[] = {
        {2, 1, 3, 6, 3},
        {1, 2, 0xFFFF, 2, 3},
        {3, 0, 1, 6, 1},
    };
    for (const auto& c : cases) {
        m_commands.clear();
        ASSERT_TRUE(
            SendMessage(hAnimate, ACM_PLAY, static_cast<WPARAM>(c.nRepeat), MAKELPARAM(c.nFrom, c.nTo)));
        // The first frame is up as soon as ACM_PLAY returns, before any tick.
        EXPECT_EQ(State(IDC_ANIMATE).nFrame, c.nFrom);
        EXPECT_EQ(m_commands, (Commands{{IDC_ANIMATE, ACN_START}}));
        ASSERT_TRUE(PumpUntil([this] { return !State(IDC_ANIMATE).bPlaying; }, 5000)) << c.nFrom;
        const ORV_ANIMATESTATE state = State(IDC_ANIMATE);
        // The count starts again with each play: the second case expects 2 after the first reached
        // 6.
        EXPECT_EQ(state.nShown, c.nShown) << c.nFrom;
        EXPECT_EQ(state.nFrame, c.nLastFrame) << c.nFrom;
        EXPECT_EQ(m_commands, (Commands{{IDC_ANIMATE, ACN_START}, {IDC_ANIMATE, ACN_STOP}})) << c.nFrom;
    }
}

TEST_F(CommonControlsTest, PlayRejectsFramesTheClipLacksAndShowsASingleFrame) {
    HWND hAnimate = Item(IDC_ANIMATE);
    ASSERT_TRUE(SendMessage(hAnimate, ACM_OPEN, 0, Name(IDR_STRIP)));
    // The strip's frames are 0 to 3, so 4 is out of range; the next call is refused because its
    // range runs backward.
    EXPECT_FALSE(SendMessage(hAnimate, ACM_PLAY, 1, MAKELPARAM(4, 0xFFFF)));
    EXPECT_FALSE(SendMessage(hAnimate, ACM_PLAY, 1, MAKELPARAM(3, 1)));
    // A range of one frame only shows that frame: no play starts, so neither ACN_START nor
    // ACN_STOP is sent.
    EXPECT_TRUE(SendMessage(hAnimate, ACM_PLAY, 1, MAKELPARAM(2, 2)));
    const ORV_ANIMATESTATE state = State(IDC_ANIMATE);
    EXPECT_EQ(state.nFrame, 2);
    EXPECT_FALSE(state.bPlaying);
    EXPECT_TRUE(m_commands.empty());
}

TEST_F(CommonControlsTest, ClosingStopsThePlay) {
    HWND hAnimate = Item(IDC_AUTOPLAY);
    ASSERT_TRUE(SendMessage(hAnimate, ACM_OPEN, 0, Name(IDR_STRIP)));
    // A null name closes the clip and still reports success. The running play is stopped first,
    // with its ACN_STOP.
    EXPECT_TRUE(SendMessage(hAnimate, ACM_OPEN, 0, 0));
    EXPECT_EQ(m_commands, (Commands{{IDC_AUTOPLAY, ACN_START}, {IDC_AUTOPLAY, ACN_STOP}}));
    const ORV_ANIMATESTATE state = State(IDC_AUTOPLAY);
    EXPECT_FALSE(state.bOpen);
    EXPECT_FALSE(state.bPlaying);
    EXPECT_FALSE(SendMessage(hAnimate, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));
}
