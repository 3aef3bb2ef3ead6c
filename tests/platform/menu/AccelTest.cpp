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
