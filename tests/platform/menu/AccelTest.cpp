// Accelerator tables: copying and creating them, loading from resources, and key presses in a frame
// reaching their commands.
#include "platform/menu/Accel.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>

#include <memory>
#include <vector>

namespace {

constexpr UINT kTableID = 7200;
constexpr WORD kNew = 57600, kOpen = 57601, kSave = 57603, kSaveAs = 57604, kFind = 300, kTyped = 301;

const ACCEL kEntries[] = {
    {FVIRTKEY | FCONTROL, 'N', kNew},  {FVIRTKEY | FCONTROL, 'O', kOpen},
    {FVIRTKEY | FCONTROL, 'S', kSave}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', kSaveAs},
    {FVIRTKEY, VK_F3, kFind},          {0, 'x', kTyped},
};
const ORV_ACCELTABLE kTables[] = {{kTableID, kEntries, static_cast<int>(std::size(kEntries))}};
const ORV_RESOURCE_TABLE kTable = {nullptr, 0, nullptr, 0, nullptr, 0, kTables, 1};

HINSTANCE Resources() {
    static HINSTANCE s_hInstance = AfxRegisterResourceTable(&kTable);
    return s_hInstance;
}

bool operator==(const ACCEL& a, const ACCEL& b) {
    return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
}

// Records commands; Open is disabled by its update handler.
class CAccelFrame : public CFrameWnd {
public:
    std::vector<UINT> m_commands;
    void PostNcDestroy() override {}

protected:
    void OnCommandRange(UINT nID) { m_commands.push_back(nID); }
    void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAccelFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpen)
ON_COMMAND_RANGE(kFind, kTyped, OnCommandRange)
ON_COMMAND_RANGE(kNew, kSaveAs, OnCommandRange)
END_MESSAGE_MAP()

class AccelTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_NE(Resources(), nullptr);
    }
};

} // namespace

TEST_F(AccelTest, TablesAreCopiedAndRebuiltWithNewCommands) {
    ACCEL source[] = {{FVIRTKEY | FCONTROL, 'S', kSave},
                      {FVIRTKEY | FCONTROL | FSHIFT, 'S', kSaveAs},
                      {FVIRTKEY, VK_F3, kFind}};
    HACCEL hAccel = CreateAcceleratorTable(source, 3);
    ASSERT_NE(hAccel, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(hAccel, nullptr, 0), 3);
    ACCEL partial[2] = {};
    EXPECT_EQ(CopyAcceleratorTable(hAccel, partial, 2), 2);
    EXPECT_TRUE(partial[1] == source[1]);

    // The embedding table: Save becomes Update, Save As becomes Save Copy As.
    std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTable(hAccel, nullptr, 0)));
    ASSERT_EQ(CopyAcceleratorTable(hAccel, entries.data(), static_cast<int>(entries.size())), 3);
    for (ACCEL& entry : entries) {
        if (entry.cmd == kSave)
            entry.cmd = 57609;
        else if (entry.cmd == kSaveAs)
            entry.cmd = 57610;
    }
    HACCEL hEmbedding = CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
    ASSERT_NE(hEmbedding, nullptr);
    EXPECT_TRUE(DestroyAcceleratorTable(hAccel));
    ACCEL copy[3] = {};
    ASSERT_EQ(CopyAcceleratorTable(hEmbedding, copy, 3), 3);
    EXPECT_EQ(copy[0].cmd, 57609);
    EXPECT_EQ(copy[1].cmd, 57610);
    EXPECT_EQ(copy[2].cmd, kFind);
    EXPECT_TRUE(DestroyAcceleratorTable(hEmbedding));

    // Errors: a destroyed handle, an empty table.
    EXPECT_EQ(CopyAcceleratorTable(hAccel, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    EXPECT_FALSE(DestroyAcceleratorTable(hAccel));
    EXPECT_EQ(CreateAcceleratorTable(source, 0), nullptr);
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 2), nullptr);
}

TEST_F(AccelTest, LoadedTablesAreSharedAndKept) {
    HACCEL hAccel = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTableID));
    ASSERT_NE(hAccel, nullptr);
    EXPECT_EQ(LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTableID)), hAccel);
    ACCEL entries[std::size(kEntries)] = {};
    ASSERT_EQ(CopyAcceleratorTable(hAccel, entries, static_cast<int>(std::size(entries))),
              static_cast<int>(std::size(kEntries)));
    for (size_t i = 0; i < std::size(kEntries); ++i)
        EXPECT_TRUE(entries[i] == kEntries[i]) << i;
    // Another user may hold the same handle, so it is not destroyed.
    EXPECT_FALSE(DestroyAcceleratorTable(hAccel));
    EXPECT_EQ(CopyAcceleratorTable(hAccel, nullptr, 0), static_cast<int>(std::size(kEntries)));

    EXPECT_EQ(LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(4711)), nullptr);
    EXPECT_EQ(LoadAccelerators(GetModuleHandle(nullptr), "named"), nullptr);
}

TEST_F(AccelTest, KeyPressesInTheFrameReachTheirCommands) {
    auto pFrame = std::make_unique<CAccelFrame>();
    ASSERT_TRUE(pFrame->Create(nullptr, "Accelerators"));
    pFrame->m_hAccelTable = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTableID));
    pFrame->ShowWindow(SW_SHOW);
    // A key press in a child window of the frame goes through the frame's table first.
    CWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), pFrame.get(), 100));
    QWidget* pTarget = WidgetFromHwnd(child.m_hWnd);
    ASSERT_NE(pTarget, nullptr);

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* pszText;
        std::vector<UINT> commands;
    } const cases[] = {
        {Qt::Key_N, Qt::ControlModifier, "\x0e", {kNew}},
        {Qt::Key_N, Qt::NoModifier, "n", {}},                             // needs Ctrl
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "\x0e", {}}, // modifiers match exactly
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13", {kSaveAs}},
        {Qt::Key_S, Qt::ControlModifier, "\x13", {kSave}},
        {Qt::Key_F3, Qt::NoModifier, "", {kFind}},
        {Qt::Key_X, Qt::NoModifier, "x", {kTyped}}, // a character entry
        {Qt::Key_X, Qt::ShiftModifier, "X", {}},
        {Qt::Key_O, Qt::ControlModifier, "\x0f", {}}, // disabled by its update handler
    };
    for (const Case& c : cases) {
        pFrame->m_commands.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.pszText));
        QApplication::sendEvent(pTarget, &press);
        EXPECT_EQ(pFrame->m_commands, c.commands) << c.key << " " << c.modifiers;
    }

    // A dialog of the frame keeps its keys.
    pFrame->m_commands.clear();
    QDialog dialog(WidgetFromHwnd(pFrame->m_hWnd));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, "\x0e");
    QApplication::sendEvent(&dialog, &press);
    EXPECT_TRUE(pFrame->m_commands.empty());

    // TranslateAccelerator on its own reads the keyboard state of the last key event (here one without
    // modifiers), and translates key-down messages only.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&dialog, &plain);
    MSG msg{pFrame->m_hWnd, WM_KEYDOWN, VK_F3, 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateAccelerator(pFrame->m_hWnd, pFrame->m_hAccelTable, &msg));
    msg.message = WM_KEYUP;
    EXPECT_FALSE(TranslateAccelerator(pFrame->m_hWnd, pFrame->m_hAccelTable, &msg));
    EXPECT_EQ(pFrame->m_commands, std::vector<UINT>{kFind});
    EXPECT_FALSE(TranslateAccelerator(pFrame->m_hWnd, nullptr, &msg));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));

    child.DestroyWindow();
    pFrame->DestroyWindow();
}

namespace {

struct CUnclaimed {
    HWND hWndTop;
    UINT nVirtKey;
    BYTE fVirt;
};
std::vector<CUnclaimed> g_unclaimed;
BOOL g_bTakeUnclaimed = TRUE;

BOOL RecordUnclaimed(HWND hWndTop, UINT nVirtKey, BYTE fVirt) {
    g_unclaimed.push_back({hWndTop, nVirtKey, fVirt});
    return g_bTakeUnclaimed;
}

// The hook is the process's: it goes with the test.
struct CUnclaimedHook {
    CUnclaimedHook() {
        g_unclaimed.clear();
        AfxHookUnclaimedKeys(&RecordUnclaimed);
    }
    ~CUnclaimedHook() { AfxHookUnclaimedKeys(nullptr); }
};

// Sees whether a key reached the window after the frame's table and the hook.
class CKeySeer : public QObject {
public:
    int m_nSeen = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::KeyPress)
            ++m_nSeen;
        return false;
    }
};

} // namespace

// A key that no frame's table takes goes, with its modifiers, to the hook before the window gets it; what
// the hook takes the window never sees.
TEST_F(AccelTest, KeysNoFrameTookGoToTheHookOfTheProcess) {
    auto pFrame = std::make_unique<CAccelFrame>();
    ASSERT_TRUE(pFrame->Create(nullptr, "Accelerators"));
    pFrame->m_hAccelTable = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTableID));
    pFrame->ShowWindow(SW_SHOW);
    CWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), pFrame.get(), 100));
    QWidget* pTarget = WidgetFromHwnd(child.m_hWnd);
    ASSERT_NE(pTarget, nullptr);
    CKeySeer seer;
    pTarget->installEventFilter(&seer);
    CUnclaimedHook hook;

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* pszText;
        std::vector<UINT> commands;
        UINT nUnclaimed; // the virtual key the hook hears of, 0 for none
        BYTE fVirt;
    } const cases[] = {
        {Qt::Key_H, Qt::AltModifier, "h", {}, 'H', FVIRTKEY | FALT},
        {Qt::Key_5, Qt::AltModifier | Qt::ShiftModifier, "%", {}, '5', FVIRTKEY | FALT | FSHIFT},
        {Qt::Key_F5, Qt::NoModifier, "", {}, VK_F5, FVIRTKEY},
        {Qt::Key_F5, Qt::ControlModifier, "", {}, VK_F5, FVIRTKEY | FCONTROL},
        {Qt::Key_F3, Qt::NoModifier, "", {kFind}, 0, 0},    // the frame's own key comes first
        {Qt::Key_X, Qt::NoModifier, "x", {kTyped}, 0, 0},   // so does its character entry
        {Qt::Key_Shift, Qt::ShiftModifier, "", {}, 0, 0},   // no virtual key of ours
        {Qt::Key_Eacute, Qt::NoModifier, "\xe9", {}, 0, 0}, // nor this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.modifiers.toInt()));
        pFrame->m_commands.clear();
        g_unclaimed.clear();
        seer.m_nSeen = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.pszText));
        QApplication::sendEvent(pTarget, &press);
        EXPECT_EQ(pFrame->m_commands, c.commands);
        if (c.nUnclaimed == 0) {
            EXPECT_TRUE(g_unclaimed.empty());
            continue;
        }
        ASSERT_EQ(g_unclaimed.size(), 1u);
        EXPECT_EQ(g_unclaimed[0].hWndTop, pFrame->m_hWnd);
        EXPECT_EQ(g_unclaimed[0].nVirtKey, c.nUnclaimed);
        EXPECT_EQ(g_unclaimed[0].fVirt, c.fVirt);
        EXPECT_EQ(seer.m_nSeen, 0) << "the window got a key that the hook took";
    }

    // A key the hook leaves goes on to the window (and is offered again as it goes up to the parents).
    g_bTakeUnclaimed = FALSE;
    g_unclaimed.clear();
    seer.m_nSeen = 0;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier, "");
    QApplication::sendEvent(pTarget, &press);
    g_bTakeUnclaimed = TRUE;
    EXPECT_FALSE(g_unclaimed.empty());
    EXPECT_EQ(seer.m_nSeen, 1);

    child.DestroyWindow();
    pFrame->DestroyWindow();
}

// A key pressed elsewhere is matched with the modifiers it came with, whatever the keyboard holds now.
TEST_F(AccelTest, AKeyFromElsewhereMatchesWithItsOwnModifiers) {
    auto pFrame = std::make_unique<CAccelFrame>();
    ASSERT_TRUE(pFrame->Create(nullptr, "Accelerators"));
    const HACCEL hAccel = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(kTableID));
    struct Case {
        UINT nVirtKey;
        BYTE fVirt;
        std::vector<UINT> commands;
    } const cases[] = {
        {VK_F3, FVIRTKEY, {kFind}},
        {VK_F3, FVIRTKEY | FSHIFT, {}},
        {'S', FVIRTKEY | FCONTROL, {kSave}},
        {'S', FVIRTKEY | FCONTROL | FSHIFT, {kSaveAs}},
        {'S', FVIRTKEY | FALT, {}},
        {'O', FVIRTKEY | FCONTROL, {}}, // disabled by its update handler, yet taken
        {'X', FVIRTKEY, {}},            // a character entry is for typed characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nVirtKey) + " " + std::to_string(c.fVirt));
        pFrame->m_commands.clear();
        const int nDone = AfxTranslateAcceleratorKey(pFrame->m_hWnd, hAccel, c.nVirtKey, c.fVirt);
        EXPECT_EQ(pFrame->m_commands, c.commands);
        EXPECT_EQ(nDone != 0, !c.commands.empty() || c.nVirtKey == 'O');
    }
    pFrame->DestroyWindow();
}
