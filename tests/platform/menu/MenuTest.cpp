// Menus: templates, editing by command and position, the frame's menu bar with its CCmdUI updates,
// pop-up tracking, status-bar messages and idle updates of tool-bar buttons.
#include "platform/menu/Menu.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/StatusBar.h"
#include "platform/docview/WinThread.h"
#include "platform/kernel/Module.h"
#include "platform/menu/Accel.h"
#include "platform/suitelibs/ToolBar.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

namespace {

// One number names the frame's string, its menu and its accelerator table, and LoadFrame finds all
// three by it. Changing it in one table alone would leave the frame without that resource.
constexpr UINT kFrameID = 7100;
// kNew to kClose must stay consecutive, because the message map covers them with one range. kSave
// and kSaveAs must stay outside that range, since the tests rely on them having no handler.
constexpr UINT kNew = 57600, kOpen = 57601, kClose = 57602, kSave = 57603, kSaveAs = 57604, kExit = 57665;
constexpr UINT kRecent = 7001, kAbout = 57664, kSend = 57611;
// The menu calls answer -1 as an unsigned value, both for the ID of a pop-up item and for a menu
// without a default item.
constexpr UINT kNotFound = static_cast<UINT>(-1);

// The list is flat: an MF_POPUP entry opens a level and MF_END closes it, so Recent nests inside
// File. The top level has no MF_END of its own and ends with the entry count. File comes out with
// eight items: New 0, Open 1, Close 2, separator 3, Save 4, Save As 5, Recent 6, Exit 7. The tests
// use these positions, so an inserted entry shifts their numbers.
const ORV_MENUITEM kMenuItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, kNew, "&New\tCtrl+N"},
    {MF_STRING, kOpen, "&Open..."},
    {MF_STRING, kClose, "&Close"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_GRAYED, kSave, "&Save"},
    {MF_STRING, kSaveAs, "Save &As..."},
    {MF_POPUP, 0, "&Recent"},
    {MF_CHECKED, kRecent, "1 a.web"},
    {MF_END, 0, nullptr},
    {MF_STRING, kExit, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, kAbout, "&About"},
    {MF_END, 0, nullptr},
};
const ORV_MENUTEMPLATE kMenus[] = {{kFrameID, kMenuItems, static_cast<int>(std::size(kMenuItems))}};
// The text before the newline is the status-bar prompt, and the part after it is not shown there.
// Save has no newline, which covers the case where the whole string is the prompt.
const ORV_STRINGENTRY kStrings[] = {
    {kFrameID, "Menu Test\n\nTest"},
    {kOpen, "Open an existing document\nOpen"},
    {kSave, "Save the document"},
};
// The accelerator is what binds the key; the "\tCtrl+N" in the menu item is part of its text and
// has to be kept in step by hand.
const ACCEL kAccels[] = {{FVIRTKEY | FCONTROL, 'N', kNew}};
const ORV_ACCELTABLE kAccelTables[] = {{kFrameID, kAccels, 1}};
const ORV_RESOURCE_TABLE kTable = {
    kStrings, static_cast<int>(std::size(kStrings)), nullptr, 0, kMenus, 1, kAccelTables, 1};

// The static local registers the table on the first call and hands the same handle to later ones,
// so each test can call this without registering the table again.
HINSTANCE Resources() {
    static HINSTANCE s_hInstance = AfxRegisterResourceTable(&kTable);
    return s_hInstance;
}

std::string MenuText(HMENU hMenu, UINT nItem, UINT nFlags) {
    // The buffer holds 63 characters and the terminator, so an expected text longer than that
    // would compare against a cut one.
    char szText[64];
    GetMenuString(hMenu, nItem, szText, sizeof szText, nFlags);
    return szText;
}

// Handlers: New is updated to disabled, Open to checked, Close renames itself, Exit has a command and no
// update handler, Save As and About have no handler at all.
class CMenuFrame : public CFrameWnd {
public:
    // The IDs are recorded in order of arrival, so a test can check which commands ran and also
    // that none ran yet.
    std::vector<UINT> m_commands;
    // The class library's frame deletes itself at this point. Here a unique_ptr owns the frame, so
    // the empty override prevents a second delete.
    void PostNcDestroy() override {}

protected:
    void OnUpdateNew(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void OnUpdateClose(CCmdUI* pCmdUI) { pCmdUI->SetText("&Close All"); }
    // Without mail the Send item leaves the menu, as the class library's mail rule has it.
    void OnUpdateSend(CCmdUI* pCmdUI) {
        // The item can also be something other than a menu entry, such as a tool-bar button, and
        // then there is no menu to delete from. When there is one, the deletion happens in the
        // middle of the update pass, which has to cope with the items moving up.
        if (pCmdUI->m_pMenu != nullptr)
            pCmdUI->m_pMenu->DeleteMenu(pCmdUI->m_nID, MF_BYCOMMAND);
    }
    // The range form of the map entry passes the command ID along. That is why even single
    // commands such as Exit are mapped as a range from the ID to itself.
    void OnCommandRange(UINT nID) { m_commands.push_back(nID); }
    DECLARE_MESSAGE_MAP()
};

// The first range runs from 57600 to 57602 and so takes New, Open and Close. Save at 57603 and
// Save As at 57604 fall outside it and are grayed by the automatic disabling. Adding a handler for
// either would change what several tests expect.
BEGIN_MESSAGE_MAP(CMenuFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(kNew, OnUpdateNew)
ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpen)
ON_UPDATE_COMMAND_UI(kClose, OnUpdateClose)
ON_UPDATE_COMMAND_UI(kSend, OnUpdateSend)
ON_COMMAND_RANGE(kNew, kClose, OnCommandRange)
ON_COMMAND_RANGE(kExit, kExit, OnCommandRange)
ON_COMMAND_RANGE(kRecent, kRecent, OnCommandRange)
END_MESSAGE_MAP()

class MenuTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget exists, so this comes ahead of
        // everything that may create a window or a menu.
        EnsureQtTestApp();
        ASSERT_NE(Resources(), nullptr);
    }
};

class MenuFrameTest : public MenuTest {
protected:
    void SetUp() override {
        // The base step has to run first: LoadFrame needs both the Qt application and the
        // registered resources.
        MenuTest::SetUp();
        m_pFrame = std::make_unique<CMenuFrame>();
        ASSERT_TRUE(m_pFrame->LoadFrame(kFrameID));
        m_pFrame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The hook is set through a free function and outlasts the test that set it. Some hooks
        // capture test locals by reference, so it is cleared before another test can run into it.
        AfxSetTrackPopupMenuHook(nullptr);
        // A test may already have destroyed the window, as the accelerator test does, and then the
        // handle is null and there is nothing left to do.
        if (m_pFrame->GetSafeHwnd() != nullptr)
            m_pFrame->DestroyWindow();
    }
    QMainWindow* Main() const { return qobject_cast<QMainWindow*>(WidgetFromHwnd(m_pFrame->m_hWnd)); }
    // Opens the bar's pop-up as the user would: Qt announces it, then it shows.
    QMenu* OpenPopup(int nIndex) const {
        QMenu* pMenu = Main()->menuBar()->actions().value(nIndex)->menu();
        if (pMenu != nullptr)
            emit pMenu->aboutToShow();
        // Emitting the signal is enough to run the update handlers, so the pop-up is not put on
        // screen and no event loop is needed. A bar item without a pop-up gives null.
        return pMenu;
    }
    // The search covers one level and does not descend, so Recent's command has to be looked up in
    // Recent's own menu. Separators and pop-ups are skipped because their data is no command ID;
    // missing data would read as 0.
    static QAction* ActionFor(QMenu* pMenu, UINT nID) {
        for (QAction* pAction : pMenu->actions())
            if (!pAction->isSeparator() && !pAction->menu() && pAction->data().toUInt() == nID)
                return pAction;
        return nullptr;
    }

    std::unique_ptr<CMenuFrame> m_pFrame;
};

} // namespace

TEST_F(MenuTest, ATemplateBuildsNestedMenus) {
    HMENU hMenu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(kFrameID));
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(hMenu), 2);
    EXPECT_EQ(GetMenuItemID(hMenu, 0), kNotFound); // a pop-up
    EXPECT_EQ(MenuText(hMenu, 1, MF_BYPOSITION), "&Help");

    HMENU hFile = GetSubMenu(hMenu, 0);
    ASSERT_NE(hFile, nullptr);
    EXPECT_EQ(GetMenuItemCount(hFile), 8);
    // The separator at position 3 answers 0, while the pop-up at position 6 answers -1, so the two
    // can be told apart by ID.
    const UINT expectedIDs[] = {kNew, kOpen, kClose, 0, kSave, kSaveAs, kNotFound, kExit};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetMenuItemID(hFile, i), expectedIDs[i]) << i;
    EXPECT_EQ(MenuText(hFile, kNew, MF_BYCOMMAND), "&New\tCtrl+N");
    EXPECT_EQ(GetMenuState(hFile, kSave, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(hFile, 3, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // Commands are found in nested pop-ups from any menu above them.
    EXPECT_EQ(GetMenuState(hMenu, kRecent, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    // Position 0 is the plain command New, which has no pop-up to return.
    EXPECT_EQ(GetSubMenu(hFile, 0), nullptr);

    // The nested handle is fetched while the menu still exists, so that its destruction can be
    // checked afterwards.
    HMENU hRecent = GetSubMenu(hFile, 6);
    EXPECT_TRUE(DestroyMenu(hMenu));
    // The pop-ups went with their menu.
    EXPECT_FALSE(IsMenu(hFile));
    EXPECT_FALSE(IsMenu(hRecent));
    EXPECT_EQ(GetMenuItemCount(hMenu), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));

    // The previous check left an error behind; clearing it makes sure the next code comes from
    // LoadMenu.
    SetLastError(0);
    EXPECT_EQ(LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(4711)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(MenuTest, ItemsAreInsertedAndDeletedByCommandAndPosition) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kFrameID));
    CMenu* pFile = menu.GetSubMenu(0);
    ASSERT_NE(pFile, nullptr);

    // The embedding menu's edits: Update before New, Save Copy As before Save As, then the document
    // commands go.
    EXPECT_TRUE(pFile->InsertMenu(kNew, MF_BYCOMMAND, 57609, ""));
    // This insert goes through the top-level menu, yet the item lands in File: a search by command
    // descends into the pop-ups and inserts beside the item it finds.
    EXPECT_TRUE(menu.InsertMenu(kSaveAs, MF_BYCOMMAND, 57610, "Save Copy &As..."));
    EXPECT_EQ(pFile->GetMenuItemID(0), 57609u);
    // File now reads Update 0, New 1, Open 2, Close 3, separator 4, Save 5, Save Copy As 6, Save
    // As 7. The two inserts moved Save As from 5 to 7.
    EXPECT_EQ(pFile->GetMenuItemID(6), 57610u);
    EXPECT_EQ(pFile->GetMenuItemID(7), kSaveAs);
    for (UINT nID : {kNew, kOpen, kClose})
        EXPECT_TRUE(pFile->DeleteMenu(nID, MF_BYCOMMAND)) << nID;
    EXPECT_TRUE(pFile->RemoveMenu(kSave, MF_BYCOMMAND));
    // New was deleted in the loop above, so the second attempt finds nothing and reports it.
    EXPECT_FALSE(pFile->DeleteMenu(kNew, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    EXPECT_FALSE(pFile->InsertMenu(4711, MF_BYCOMMAND, 1, "x"));
    const UINT expectedIDs[] = {57609, 0, 57610, kSaveAs, kNotFound, kExit};
    ASSERT_EQ(pFile->GetMenuItemCount(), std::size(expectedIDs));
    for (UINT i = 0; i < std::size(expectedIDs); ++i)
        EXPECT_EQ(pFile->GetMenuItemID(static_cast<int>(i)), expectedIDs[i]) << i;

    // By position: past the end appends, -1 appends, a position inserts before.
    EXPECT_TRUE(pFile->InsertMenu(99, MF_BYPOSITION, 1, "last"));
    EXPECT_TRUE(pFile->InsertMenu(static_cast<UINT>(-1), MF_BYPOSITION, 2, "after last"));
    EXPECT_TRUE(pFile->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR));
    EXPECT_EQ(pFile->GetMenuItemID(0), 0u);
    EXPECT_EQ(pFile->GetMenuItemID(7), 1u);
    EXPECT_EQ(pFile->GetMenuItemID(8), 2u);

    // RemoveMenu hands a pop-up back; DeleteMenu destroys it.
    HMENU hFile = pFile->m_hMenu;
    EXPECT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(hFile));
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    HMENU hRecent = GetSubMenu(hFile, 5);
    ASSERT_NE(hRecent, nullptr);
    EXPECT_TRUE(DeleteMenu(hFile, 5, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(hRecent));
    EXPECT_TRUE(DestroyMenu(hFile));

    // A menu never becomes its own pop-up.
    HMENU hPopup = CreatePopupMenu();
    // The append makes the pop-up part of this menu, so it is destroyed along with it and needs no
    // call of its own.
    EXPECT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), "&Popup"));
    // The pop-up already hangs below this menu, so accepting the menu as its child would close a
    // circle, and a search through nested pop-ups would not end.
    EXPECT_FALSE(AppendMenu(hPopup, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.m_hMenu), "loop"));
    EXPECT_FALSE(AppendMenu(hPopup, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), "self"));
    EXPECT_FALSE(AppendMenu(hPopup, MF_POPUP, 0x12345, "no menu"));
}

TEST_F(MenuTest, ItemStatesTextsAndDefaults) {
    HMENU hMenu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(hMenu, MF_STRING, 10, "&Copy"));
    ASSERT_TRUE(AppendMenu(hMenu, MF_STRING, 11, "Paste"));

    // Both calls answer the previous state, and -1 for an item that is not there.
    EXPECT_EQ(EnableMenuItem(hMenu, 10, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(hMenu, 10, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(hMenu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
    // Position 1 and command 11 are the same item, so the mark set here is the previous state the
    // next call reports.
    EXPECT_EQ(CheckMenuItem(hMenu, 1, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(hMenu, 11, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(hMenu, 5, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));

    // Texts are cut to the buffer; a null buffer asks for the length.
    char szSmall[4];
    // Four bytes hold three characters and the terminator. The answer is the number of characters
    // copied, 3, and not the full length of 5.
    EXPECT_EQ(GetMenuString(hMenu, 10, szSmall, sizeof szSmall, MF_BYCOMMAND), 3);
    EXPECT_STREQ(szSmall, "&Co");
    EXPECT_EQ(GetMenuString(hMenu, 10, nullptr, 0, MF_BYCOMMAND), 5);
    // The fourth argument is the new command ID: item 11 becomes 12 and keeps position 1. Later
    // lookups by command have to use 12.
    EXPECT_TRUE(ModifyMenu(hMenu, 11, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 12, "Paste &Special"));
    EXPECT_EQ(MenuText(hMenu, 12, MF_BYCOMMAND), "Paste &Special");
    EXPECT_EQ(GetMenuState(hMenu, 1, MF_BYPOSITION), static_cast<UINT>(MF_GRAYED));

    // One default item per menu, by position, by command or through the item information.
    EXPECT_EQ(GetMenuDefaultItem(hMenu, FALSE, 0), kNotFound);
    EXPECT_TRUE(SetMenuDefaultItem(hMenu, 10, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(hMenu, FALSE, 0), 10u);
    MENUITEMINFO info{};
    info.cbSize = 44;
    info.fMask = MIIM_STATE;
    // The state is replaced as a whole, so leaving out the grayed bit enables the item. Making it
    // the default also takes the mark from item 10.
    info.fState = MFS_DEFAULT;
    EXPECT_TRUE(SetMenuItemInfo(hMenu, 12, FALSE, &info)); // the whole state: no longer grayed
    EXPECT_EQ(GetMenuState(hMenu, 10, MF_BYCOMMAND) & MF_DEFAULT, 0u);
    // TRUE asks for the position instead of the command, so item 12 answers 1.
    EXPECT_EQ(GetMenuDefaultItem(hMenu, TRUE, 0), 1u);
    EnableMenuItem(hMenu, 12, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(GetMenuDefaultItem(hMenu, TRUE, 0), kNotFound); // the default is grayed
    EXPECT_EQ(GetMenuDefaultItem(hMenu, FALSE, GMDI_USEDISABLED), 12u);
    // An ID of -1 clears the default. The next check includes disabled items, so it shows that the
    // mark is gone and not merely hidden by the graying.
    EXPECT_TRUE(SetMenuDefaultItem(hMenu, static_cast<UINT>(-1), TRUE));
    EXPECT_EQ(GetMenuDefaultItem(hMenu, TRUE, GMDI_USEDISABLED), kNotFound);
    EXPECT_FALSE(SetMenuItemInfo(hMenu, 99, FALSE, &info));

    MENUITEMINFO query{};
    char szText[32];
    query.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    query.dwTypeData = szText;
    // On the way in this is the size of the buffer; on the way out it is the length of the text,
    // 14 for "Paste &Special".
    query.cch = sizeof szText;
    EXPECT_TRUE(GetMenuItemInfo(hMenu, 1, TRUE, &query));
    EXPECT_EQ(query.wID, 12u);
    EXPECT_STREQ(szText, "Paste &Special");
    EXPECT_EQ(query.cch, 14u);
    // The item was grayed again above and its default mark cleared, so graying is the one bit
    // left.
    EXPECT_EQ(query.fState, static_cast<UINT>(MFS_GRAYED));
    EXPECT_TRUE(DestroyMenu(hMenu));
}

TEST_F(MenuTest, FromHandleWrapsWithoutOwning) {
    HMENU hMenu = CreatePopupMenu();
    CMenu* pTemporary = CMenu::FromHandle(hMenu);
    ASSERT_NE(pTemporary, nullptr);
    EXPECT_EQ(pTemporary->m_hMenu, hMenu);
    // A second request for the same handle finds the existing wrapper instead of making another.
    EXPECT_EQ(CMenu::FromHandle(hMenu), pTemporary);
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    {
        CMenu owner;
        ASSERT_TRUE(owner.Attach(hMenu));
        // Once a CMenu is attached, it takes precedence over the temporary wrapper for that
        // handle.
        EXPECT_EQ(CMenu::FromHandle(hMenu), &owner);
    }
    // The owner destroyed its menu, and the temporary wrapper went with it.
    EXPECT_FALSE(IsMenu(hMenu));
    EXPECT_EQ(CMenu::FromHandle(hMenu), nullptr);
}

TEST_F(MenuFrameTest, LoadFrameShowsTheMenuAndItsAccelerators) {
    HMENU hMenu = GetMenu(m_pFrame->m_hWnd);
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(m_pFrame->m_hMenuDefault, hMenu);
    EXPECT_NE(m_pFrame->m_hAccelTable, nullptr);
    QMenuBar* pBar = Main()->menuBar();
    ASSERT_EQ(pBar->actions().size(), 2);
    EXPECT_EQ(pBar->actions()[0]->text(), "&File");
    EXPECT_EQ(pBar->actions()[1]->text(), "&Help");

    // An edited menu shows after DrawMenuBar.
    AppendMenu(hMenu, MF_STRING, kExit, "E&xit");
    // The item is added to the menu handle first; the bar picks up the change with this call.
    EXPECT_TRUE(DrawMenuBar(m_pFrame->m_hWnd));
    ASSERT_EQ(Main()->menuBar()->actions().size(), 3);
    Main()->menuBar()->actions()[2]->trigger();
    // The command has already arrived without pumping messages, so choosing from the bar delivers
    // it directly.
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kExit});

    // The window owns its menu: destroying the window destroys it.
    m_pFrame->DestroyWindow();
    EXPECT_FALSE(IsMenu(hMenu));
}

TEST_F(MenuFrameTest, OpeningAPopupRunsTheUpdateHandlers) {
    QMenu* pFile = OpenPopup(0);
    ASSERT_NE(pFile, nullptr);
    HMENU hFile = GetSubMenu(GetMenu(m_pFrame->m_hWnd), 0);

    struct Case {
        UINT nID;
        bool bEnabled;
        bool bChecked;
        const char* pszText;
    } const cases[] = {
        {kNew, false, false, "&New\tCtrl+N"},                                  // Enable(FALSE)
        {kOpen, true, true, "&Open..."},                                       // SetCheck(1)
        {kClose, true, false, "&Close All"},                                   // SetText
        {kSave, false, false, "&Save"},                                        // no handler: grayed
        {kSaveAs, false, false, "Save &As..."}, {kExit, true, false, "E&xit"}, // a command handler enables
    };
    for (const Case& c : cases) {
        QAction* pAction = ActionFor(pFile, c.nID);
        ASSERT_NE(pAction, nullptr) << c.nID;
        EXPECT_EQ(pAction->isEnabled(), c.bEnabled) << c.nID;
        EXPECT_EQ(pAction->isChecked(), c.bChecked) << c.nID;
        EXPECT_EQ(pAction->text().toStdString(), c.pszText) << c.nID;
        // The menu handle and the Qt action both carry the state, and an update has to reach both
        // of them.
        EXPECT_EQ((GetMenuState(hFile, c.nID, MF_BYCOMMAND) & MF_GRAYED) == 0, c.bEnabled) << c.nID;
    }
    // The nested pop-up is updated when it opens.
    QMenu* pRecent = pFile->actions()[6]->menu();
    ASSERT_NE(pRecent, nullptr);
    emit pRecent->aboutToShow();
    ASSERT_NE(ActionFor(pRecent, kRecent), nullptr);
    EXPECT_TRUE(ActionFor(pRecent, kRecent)->isEnabled());
    EXPECT_TRUE(ActionFor(pRecent, kRecent)->isChecked());

    // Choosing an item sends its command; a disabled command does not run even when chosen.
    ActionFor(pFile, kOpen)->trigger();
    ActionFor(pRecent, kRecent)->trigger();
    ::SendMessage(m_pFrame->m_hWnd, WM_COMMAND, MAKEWPARAM(kNew, 0), 0);
    // New is missing although the range covers it: its update handler disables it, and that is
    // respected even for a command message sent straight to the window.
    EXPECT_EQ(m_pFrame->m_commands, (std::vector<UINT>{kOpen, kRecent}));

    // Without automatic disabling, items without handlers keep their state.
    m_pFrame->m_bAutoMenuEnable = FALSE;
    // Opening the pop-up earlier grayed Save As, so it has to be enabled by hand before the test
    // can show that the next opening leaves it alone.
    EnableMenuItem(hFile, kSaveAs, MF_BYCOMMAND | MF_ENABLED);
    pFile = OpenPopup(0);
    EXPECT_TRUE(ActionFor(pFile, kSaveAs)->isEnabled());
}

TEST_F(MenuFrameTest, TrackPopupMenuAnswersThroughTheHook) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, kOpen, "&Open");
    popup.AppendMenu(MF_STRING, kSaveAs, "Save &As");
    popup.AppendMenu(MF_STRING, kExit, "E&xit");

    // The hook sees the menu after the owner updated it.
    UINT nStateSeen = 0;
    // The hook is called inside TrackPopupMenu and its return value stands for the user's choice.
    // The captured local is therefore still alive and already filled when the call returns.
    AfxSetTrackPopupMenuHook([&](HMENU hMenu) {
        nStateSeen = GetMenuState(hMenu, kSaveAs, MF_BYCOMMAND);
        return kOpen;
    });
    EXPECT_EQ(popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, m_pFrame.get()),
              static_cast<BOOL>(kOpen));
    EXPECT_EQ(nStateSeen & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_TRUE(m_pFrame->m_commands.empty()); // returned, not sent

    // A grayed item cannot be chosen.
    AfxSetTrackPopupMenuHook([](HMENU) { return kSaveAs; });
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_pFrame.get()), 0);

    // Without TPM_RETURNCMD the choice arrives as a posted command.
    AfxSetTrackPopupMenuHook([](HMENU) { return kExit; });
    EXPECT_TRUE(popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, 0, m_pFrame.get()));
    // The command is posted, not sent, so it must not be here before messages are pumped.
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    EXPECT_TRUE(PumpUntil([&] { return !m_pFrame->m_commands.empty(); }));
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{kExit});
    // The hook keeps answering until it is replaced.
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_pFrame.get()), static_cast<BOOL>(kExit));

    // Errors: no menu, no window.
    EXPECT_FALSE(TrackPopupMenu(nullptr, TPM_RETURNCMD, 0, 0, 0, m_pFrame->m_hWnd, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MenuFrameTest, SetMessageTextShowsInTheFirstStatusPane) {
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(m_pFrame.get()));
    const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(ids, 2));
    EXPECT_EQ(m_pFrame->GetMessageBar(), CWnd::FromHandle(bar.m_hWnd));

    m_pFrame->SetMessageText("Ready");
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    m_pFrame->SetMessageText(kOpen); // the prompt, before its "\n"
    EXPECT_EQ(bar.GetPaneText(0), "Open an existing document");
    m_pFrame->SetMessageText(kSave);
    EXPECT_EQ(bar.GetPaneText(0), "Save the document");
    // The suffix makes the number unsigned, like the command IDs, so it is looked up as a string
    // ID. No string has this number, and the pane is emptied instead of keeping the old prompt.
    m_pFrame->SetMessageText(4711u);
    EXPECT_EQ(bar.GetPaneText(0), "");
    // The bar is a local and goes before the frame does, so its window is destroyed here.
    bar.DestroyWindow();
    m_pFrame->SetMessageText("no bar"); // nothing to show it, nothing breaks
}

TEST_F(MenuFrameTest, IdleUpdatesReachToolBarButtons) {
    CToolBar bar;
    ASSERT_TRUE(bar.Create(m_pFrame.get(), nullptr, "Standard", AFX_IDW_TOOLBAR));
    // The separator takes an index as well: New is 0, Open 2, Save As 3 and Exit 4.
    const UINT ids[] = {kNew, ID_SEPARATOR, kOpen, kSaveAs, kExit};
    ASSERT_TRUE(bar.SetButtons(ids, 5));
    m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    m_pFrame->DockControlBar(&bar);
    ASSERT_TRUE(bar.IsVisible());

    // The thread's idle pass with this frame as its main window.
    CWinThread thread;
    thread.m_pMainWnd = m_pFrame.get();
    // The thread is not started; its idle step is called directly. A count of 0 marks the first
    // idle pass, the one in which the class library updates the user interface.
    thread.OnIdle(0);
    EXPECT_FALSE(bar.IsButtonEnabled(0)); // Enable(FALSE)
    EXPECT_TRUE(bar.IsButtonEnabled(2));
    EXPECT_EQ(bar.GetButtonCheck(2), 1);  // SetCheck(1)
    EXPECT_FALSE(bar.IsButtonEnabled(3)); // no handler
    EXPECT_TRUE(bar.IsButtonEnabled(4));

    // A frame that gets the idle message itself passes it on to its bars.
    bar.SetButtons(ids, 5);
    ASSERT_TRUE(bar.IsButtonEnabled(0));
    ::SendMessage(m_pFrame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar.IsButtonEnabled(0));
    EXPECT_EQ(bar.GetButtonCheck(2), 1);
    bar.DestroyWindow();
}

TEST_F(MenuFrameTest, AnUpdateHandlerMayRemoveItsItem) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    // The two Send items sit next to each other on purpose. When the first is deleted at index 0,
    // the second moves into its place; a loop that simply went on to index 1 would skip it.
    for (UINT nID : {kSend, kSend, kNew, kSaveAs, kOpen})
        popup.AppendMenu(MF_STRING, nID, "item");
    std::vector<UINT> seen;
    AfxSetTrackPopupMenuHook([&](HMENU hMenu) {
        // Each entry packs the command ID into the low 16 bits and the check mark above them. The
        // IDs used here are below 65536, so the two do not overlap.
        for (int i = 0; i < GetMenuItemCount(hMenu); ++i)
            seen.push_back(GetMenuItemID(hMenu, i) | (GetMenuState(hMenu, i, MF_BYPOSITION) & MF_CHECKED)
                                                         << 16);
        return 0u;
    });
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, m_pFrame.get()), 0);
    // Both Send items are gone and every item after them was still updated.
    EXPECT_EQ(seen, (std::vector<UINT>{kNew, kSaveAs, kOpen | (MF_CHECKED << 16)}));
    EXPECT_EQ(popup.GetMenuState(kNew, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(popup.GetMenuState(kSaveAs, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(MenuFrameTest, WithoutAHookTheUserPicksFromAQtMenu) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, kSaveAs, "Save &As");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, kOpen, "&Open");
    popup.SetDefaultItem(kOpen);

    // The user types the mnemonic of Open; a menu that does not react is closed after a bound.
    QStringList texts;
    std::vector<bool> enabled;
    // At 10 ms a tick the timer gives up after about 500 ticks, roughly five seconds, if no menu
    // appears.
    int nTicks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QMenu* pMenu = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* pShown = qobject_cast<QMenu*>(pWidget); pShown != nullptr && pShown->isVisible())
                pMenu = pShown;
        if (pMenu == nullptr) {
            if (++nTicks > 500)
                timer.stop();
            return;
        }
        // The timer stops before the key is sent, so the actions are collected once and the key is
        // pressed once.
        timer.stop();
        for (QAction* pAction : pMenu->actions()) {
            texts << pAction->text();
            enabled.push_back(pAction->isEnabled());
        }
        // The key goes straight to the menu, so the test does not depend on which window has the
        // focus. O matches "&Open" and not "Save &As".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, "o");
        QApplication::sendEvent(pMenu, &press);
        // The menu is also the context of this call, so the pending close is dropped if the menu
        // is destroyed within the two seconds.
        QTimer::singleShot(2000, pMenu, [pMenu] { pMenu->close(); });
    });
    timer.start(10);
    // The call blocks while the menu is open, and the timer above fires from inside it. The timer
    // must therefore be running beforehand.
    EXPECT_EQ(popup.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 20, 20, m_pFrame.get()),
              static_cast<BOOL>(kOpen));
    EXPECT_EQ(texts, (QStringList{"Save &As", "", "&Open"}));
    // The separator counts as enabled, which gives the middle value, and its text above is empty.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true})); // Save As has no handler
}

TEST_F(MenuFrameTest, BarsDockedWithoutAPlaceTakeARowEachAndAPlaceKeepsTheRow) {
    m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
    CToolBar first, second, third;
    const UINT ids[] = {kNew, kOpen};
    for (CToolBar* pBar : {&first, &second, &third}) {
        ASSERT_TRUE(pBar->Create(m_pFrame.get(), nullptr, "Bar", AFX_IDW_TOOLBAR));
        ASSERT_TRUE(pBar->SetButtons(ids, 2));
        pBar->EnableDocking(CBRS_ALIGN_ANY);
    }
    m_pFrame->DockControlBar(&first);
    m_pFrame->DockControlBar(&second);
    // The third bar is docked with a rectangle. That is what spares it the row break that the
    // second bar, docked without one, receives.
    const RECT rcPlace = {0, 0, 50, 20};
    m_pFrame->DockControlBar(&third, AFX_IDW_DOCKBAR_TOP, &rcPlace);

    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(m_pFrame->m_hWnd));
    ASSERT_NE(pMain, nullptr);
    auto* pFirst = qobject_cast<QToolBar*>(first.GetBarWidget());
    auto* pSecond = qobject_cast<QToolBar*>(second.GetBarWidget());
    auto* pThird = qobject_cast<QToolBar*>(third.GetBarWidget());
    ASSERT_TRUE(pFirst && pSecond && pThird);
    EXPECT_FALSE(pMain->toolBarBreak(pFirst)); // the first bar of the side starts no break
    EXPECT_TRUE(pMain->toolBarBreak(pSecond));
    EXPECT_FALSE(pMain->toolBarBreak(pThird));
    // The bars are locals while the frame lives on until the fixture is torn down, so their
    // windows are destroyed before the bars go out of scope.
    for (CToolBar* pBar : {&first, &second, &third})
        pBar->DestroyWindow();
}
