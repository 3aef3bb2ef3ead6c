// The text view's commands: mouse selection with automatic scrolling, the copied text, Select All and
// Invert Selection, the pop-up menus of the programs registered for the word under the pointer, the
// double-click, Find through the find dialog and Find Next, and the cursor.
#include "framework/OleBase/SchemeRegistration.h"
#include "framework/OleBase/SuiteModule.h"
#include "framework/TextView/TextView.h"
#include "platform/classlib/StdIds.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/kernel/Module.h"
#include "platform/menu/Menu.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "tests/framework/TextView/TextViewHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Registered as the program's resources in SetUp. The 2 in the table below is the number of
// entries here, so the two have to change together.
const ORV_STRINGENTRY g_strings[] = {{1, "Brelmont"}, {2, "Orvanta"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 2, nullptr, 0};

const char* const kWebClsid = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
const char* const kGopherClsid = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";

// Every start of a handler program, as its command line.
std::vector<std::string> g_launches;
// Takes the place of the real start of a program. The signature is WinExec's, where a result above
// 31 means the program started, so 33 reports success while nothing runs.
UINT RecordLaunch(LPCSTR lpCmdLine, UINT) {
    g_launches.emplace_back(lpCmdLine);
    return 33;
}

// A pop-up menu as TrackPopupMenu got it: its items from the top, and what the test chose.
struct MenuItem {
    // 0 for a separator, which is how the expected menus below write one.
    UINT nID;
    std::string strText;
    bool bGrayed;
    bool bDefault;
};
struct MenuShown {
    std::vector<MenuItem> items;
    std::string strHotWord; // what the view held while its menu was open
};

// Catches what a command's update handler decides, without a menu or button behind it. m_bEnabled
// starts FALSE, so a command that no handler enables reads as disabled.
class CCmdState : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        // Tells the command routing that a handler has spoken, as the base class does in its own
        // Enable.
        m_bEnableChanged = TRUE;
    }
    BOOL m_bEnabled = FALSE;
};

// Holds a text view in a host window and replaces the outside world around it: started programs go
// to g_launches, and a pop-up menu is written to m_menus and answered with m_nChoice instead of
// being shown. Menus and launches can therefore be checked without a user or a second program.
class TextViewCommandsTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_hResourceModule = AfxRegisterResourceTable(&g_table);
        // The list is global and outlives the fixture, so launches of an earlier test would
        // otherwise be counted here.
        g_launches.clear();
        m_pfnOldLaunch = SetUrlLaunchProc(RecordLaunch);
        m_pHost = std::make_unique<CTextViewHost>(m_app);
        // Runs inside TrackPopupMenu, while the menu still exists, so its items have to be copied
        // out here. It captures this, which is why TearDown takes it away first.
        AfxSetTrackPopupMenuHook([this](HMENU hMenu) {
            MenuShown shown;
            // Asks for the default item by command id and accepts a greyed one too. Without a
            // default the result is -1 as a UINT, which matches none of the expected ids, so no
            // item gets bDefault.
            const UINT nDefault = GetMenuDefaultItem(hMenu, FALSE, GMDI_USEDISABLED);
            for (int n = 0; n < GetMenuItemCount(hMenu); ++n) {
                char sz[256] = {};
                GetMenuString(hMenu, static_cast<UINT>(n), sz, sizeof sz, MF_BYPOSITION);
                const UINT nID = GetMenuItemID(hMenu, n);
                const UINT nState = GetMenuState(hMenu, static_cast<UINT>(n), MF_BYPOSITION);
                shown.items.push_back(
                    MenuItem{nID, sz, (nState & MF_GRAYED) != 0, nID != 0 && nID == nDefault});
            }
            // Read now and copied, because the view lets go of the word once the menu's command
            // has been dealt with.
            shown.strHotWord = View().GetHotWord() ? View().GetHotWord() : "<none>";
            m_menus.push_back(shown);
            // What the view takes as the user's choice; 0 means that the menu was closed without
            // choosing.
            return m_nChoice;
        });
    }
    // The order matters: first the hook, which points into this fixture, then the view, and only
    // then the old launch function, so that nothing the view does while it goes away can start a
    // real program.
    void TearDown() override {
        AfxSetTrackPopupMenuHook(nullptr);
        m_pHost.reset();
        SetUrlLaunchProc(m_pfnOldLaunch);
    }

    CTextView& View() { return m_pHost->View(); }

    // Registers a program: its command text, class id (whose program is pszProgram) and filters.
    static void Register(const char* pszTypeId, const char* pszClsid, const char* pszCommand,
                         const std::vector<std::pair<int, const char*>>& filters, const char* pszProgram) {
        // Both wildcards have to be known before the filters that use them are written. The
        // nullptr ends the open list of character sets.
        CSchemeRegistration reg;
        reg.AddWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
        reg.AddWildcard('#', 0, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", "/", nullptr);
        reg.AddCommand(pszCommand);
        for (const auto& [nPriority, pszPattern] : filters)
            reg.AddFilter(nPriority, pszPattern);
        reg.Write(pszTypeId, pszClsid);
        const std::string strPath = std::string("CLSID\\") + pszClsid + "\\LocalServer32";
        // The default value of LocalServer32 names the program of the class. The size leaves out
        // the closing zero. A failed ASSERT leaves only this function, so the test is marked as
        // failed but its caller goes on.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strPath.c_str(), REG_SZ, pszProgram,
                                             static_cast<DWORD>(std::strlen(pszProgram))));
    }
    // Sent, not posted, so the view has handled the message when this returns. The point is in
    // client coordinates, and MAKELPARAM keeps 16 bits of each.
    void Mouse(UINT nMessage, CPoint point, UINT nFlags = 0) {
        View().SendMessage(nMessage, nFlags, MAKELPARAM(point.x, point.y));
    }
    // One jump from start to end, with no points between. The release carries no MK_LBUTTON
    // because the button is already up by then.
    void Drag(CPoint from, CPoint to) {
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, to);
    }
    // Sends the same update request that a menu sends before it opens, and returns the handler's
    // answer. Nothing is executed.
    BOOL Enabled(UINT nID) {
        CCmdState state;
        state.m_nID = nID;
        View().OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    // An lParam of 0 makes it look like a menu choice and not a control's notification.
    void Command(UINT nID) { View().SendMessage(WM_COMMAND, nID, 0); }
    // "<null>" keeps no selection at all apart from a selection whose text is empty.
    std::string Selected() {
        CHeapText text = View().GetSelectedText();
        return text ? text.get() : "<null>";
    }
    // Reads through Qt and not through the view, so it shows what another reader of the clipboard
    // would get.
    static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

    // Declared before m_pHost, which is built on it, so it is created first and destroyed last.
    // The name is also the caption expected on the message boxes.
    CWinApp m_app{"gopher"};
    std::unique_ptr<CTextViewHost> m_pHost;
    std::vector<MenuShown> m_menus;
    // Has to be set before the click, since the hook returns it while the click is still being
    // handled.
    UINT m_nChoice = 0;
    URLLAUNCHPROC m_pfnOldLaunch = nullptr;
};

// A drag between two points and the block it should give. dxFrom and dxTo are fractions of a cell,
// and each end goes to the nearer cell boundary: 0.25 into column 1 gives 1, 0.75 into column 4
// gives 5.
struct DragCase {
    const char* pszName;
    int nFromColumn, nFromRow;
    double dxFrom;
    int nToColumn, nToRow;
    double dxTo;
    // The right column is exclusive but the bottom row is inclusive: (0, 3, 5, 3) is one row and
    // columns 0 to 4, "delta".
    CRect block;
    const char* pszText; // null: nothing selected
};

// gtest finds this by argument type and prints the name in its messages instead of the bytes of
// the struct.
void PrintTo(const DragCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// The rows are "alpha beta", "gamma", an empty one and "delta epsilon". The second case, dragged
// upwards, comes out with its corners in order: columns 2 to 5 of rows 1 to 3 are "mma", nothing
// and "lta ". In the last case column 40 is cut to 13, the length of "delta epsilon", which leaves
// only its final "n".
const DragCase g_dragCases[] = {
    {"down and right between the nearer boundaries", 1, 0, 0.25, 4, 2, 0.75, CRect(1, 0, 5, 2),
     "lpha\r\namma\r\n"},
    {"up and left", 5, 3, 0.75, 2, 1, 0.25, CRect(2, 1, 6, 3), "mma\r\n\r\nlta "},
    {"one row", 0, 3, 0.2, 5, 3, 0.2, CRect(0, 3, 5, 3), "delta"},
    {"rows shorter than the left edge give empty lines", 6, 0, 0.1, 9, 3, 0.1, CRect(6, 0, 9, 3),
     "bet\r\n\r\n\r\neps"},
    {"back over the anchor selects nothing", 3, 0, 0.25, 3, 2, 0.4, CRect(3, 0, 3, 2), nullptr},
    {"beyond the text stops at the longest row", 12, 1, 0.5, 40, 3, 0.5, CRect(12, 1, 13, 3), "\r\n\r\nn"},
};

class TextViewDragTest : public TextViewCommandsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TextViewDragTest, TheMouseSelectsABlockAndCopyTakesItsText) {
    const DragCase& c = GetParam();
    View().AppendText("alpha beta\r\ngamma\r\n\r\ndelta epsilon\r\n");
    // A known text to begin with, so that a Copy which does nothing can be told from one that
    // copies an empty text.
    QGuiApplication::clipboard()->setText("before");
    Drag(m_pHost->CellPoint(c.nFromColumn, c.nFromRow, c.dxFrom),
         m_pHost->CellPoint(c.nToColumn, c.nToRow, c.dxTo));
    EXPECT_EQ(View().GetBlockSelection(), c.block);
    EXPECT_EQ(Selected(), c.pszText ? c.pszText : "<null>");
    EXPECT_EQ(Enabled(ID_EDIT_COPY), c.pszText != nullptr);
    Command(ID_EDIT_COPY);
    EXPECT_EQ(Clipboard(), c.pszText ? c.pszText : "before") << "nothing selected leaves the clipboard alone";
    EXPECT_NE(CWnd::GetCapture(), &View()) << "the button's release ends the selecting";
}

// The case names contain spaces, which gtest does not allow in test names, so the cases are
// numbered and PrintTo supplies the name.
INSTANTIATE_TEST_SUITE_P(Drags, TextViewDragTest, ::testing::ValuesIn(g_dragCases));

TEST_F(TextViewCommandsTest, SelectAllAndInvertSelection) {
    EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL)) << "an empty view has nothing to select";
    View().AppendText("one\r\nthree\r\n");
    // 5 is the length of "three", the longest row, and 1 the last row. The closing line end adds
    // no row.
    const CRect all(0, 0, 5, 1);
    struct {
        const char* pszName;
        CRect before;
        bool bInvertEnabled;
        CRect after;
    } const cases[] = {
        {"nothing becomes everything", CRect(0, 0, 0, 0), true, all},
        {"everything becomes nothing", all, true, CRect(0, 0, 0, 0)},
        {"a part stays", CRect(1, 0, 3, 1), false, CRect(1, 0, 3, 1)},
    };
    for (const auto& c : cases) {
        // Each case sets its own starting block, so none depends on what the one before left.
        View().SetBlockSelection(c.before.left, c.before.top, c.before.right, c.before.bottom);
        EXPECT_EQ(Enabled(ID_EDIT_INVERT_SELECTION), c.bInvertEnabled) << c.pszName;
        // Sent in the third case too, where the command is disabled: there the block has to stay
        // as it is. What lies outside a part would not be a rectangle, which is all that a block
        // can be.
        Command(ID_EDIT_INVERT_SELECTION);
        EXPECT_EQ(View().GetBlockSelection(), c.after) << c.pszName;
    }
    View().SetBlockSelection(0, 0, 0, 0);
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(View().GetBlockSelection(), all);
    EXPECT_EQ(Selected(), "one\r\nthree");
}

// A block that covers a wrapped line takes its rows as they show, each ended by CR LF but the last.
TEST_F(TextViewCommandsTest, ACopiedBlockOfThreeRowsHasTwoLineEnds) {
    // Set before the text comes in. With 10 columns "first row is long" breaks after "first row",
    // and the space at the break belongs to neither row.
    View().SetLineWidth(10);
    View().AppendText("first row is long\r\nx\r\n");
    ASSERT_EQ(m_pHost->Rows(), (std::vector<std::string>{"first row", "is long", "x"}));
    View().SelectAll();
    Command(ID_EDIT_COPY);
    EXPECT_EQ(Clipboard(), "first row\r\nis long\r\nx");
}

struct PopupCase {
    const char* pszName;
    const char* pszLine;
    int nColumn;         // the cell right-clicked in row 0
    std::string strWord; // the hot word while the menu is open
    std::vector<MenuItem> items;
};

void PrintTo(const PopupCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// Adds two registered programs that both take http URLs: the browser with priority 0, the gopher
// client with 2, where the lower number is the better match. The TEST_F cases on this fixture have
// no parameter and must not call GetParam.
class TextViewPopupTest : public TextViewCommandsTest, public ::testing::WithParamInterface<PopupCase> {
protected:
    void SetUp() override {
        // First the base, which prepares the test application and the host.
        TextViewCommandsTest::SetUp();
        // The browser's closest filter for full URLs, and a looser one of the gopher client.
        Register("BrelmontWeb", kWebClsid, "View Web Page", {{0, "[<]http://*.*{.*}[/#][>]"}},
                 "Z:\\opt\\web");
        Register("BrelmontGopher", kGopherClsid, "Browse Gopher Directory", {{2, "[<]*://*.*{.*}[/#][>]"}},
                 "Z:\\opt\\gopher");
    }
};

// The ids count from 40000 and do not follow the menu's order: the browser is 40001 and still
// stands first, as the better match. In the first case the comma after the URL is not part of the
// word. The ftp URL fits only the looser filter, and as the only match that is the default. Column
// 1 of "a, b" is the comma itself, and column 20 lies past the end of "ab", so neither gives a
// word.
const PopupCase g_popupCases[] = {
    {"two handlers, the best first and the default",
     "see http://www.example.com/a, now",
     8,
     "http://www.example.com/a",
     {{40001, "View Web Page", false, true},
      {40000, "Browse Gopher Directory", false, false},
      {0, "", false, false},
      {ID_EDIT_COPY, "Copy", false, false}}},
    {"a word in angle brackets comes with them",
     "at <http://h.example.org/> here",
     6,
     "<http://h.example.org/>",
     {{40001, "View Web Page", false, true},
      {40000, "Browse Gopher Directory", false, false},
      {0, "", false, false},
      {ID_EDIT_COPY, "Copy", false, false}}},
    {"one handler is the only best match",
     "ftp://files.example.net/pub",
     3,
     "ftp://files.example.net/pub",
     {{40000, "Browse Gopher Directory", false, true},
      {0, "", false, false},
      {ID_EDIT_COPY, "Copy", false, false}}},
    {"a word no program takes offers Copy",
     "plain words",
     2,
     "plain",
     {{ID_EDIT_COPY, "Copy", false, false}}},
    {"a comma offers only a greyed Copy", "a, b", 1, "<none>", {{ID_EDIT_COPY, "Copy", true, false}}},
    {"empty space offers only a greyed Copy", "ab", 20, "<none>", {{ID_EDIT_COPY, "Copy", true, false}}},
};

TEST_P(TextViewPopupTest, TheMenuOffersTheProgramsForTheWordUnderThePointer) {
    const PopupCase& c = GetParam();
    View().AddLine(c.pszLine);
    // The menu comes when the right button is released. The hook answers during this call, so
    // m_menus is filled when it returns.
    Mouse(WM_RBUTTONUP, m_pHost->CellPoint(c.nColumn, 0));
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0].strHotWord, c.strWord);
    const std::vector<MenuItem>& items = m_menus[0].items;
    // Fatal, because the loop below indexes both lists with the same n.
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t n = 0; n < items.size(); ++n) {
        EXPECT_EQ(items[n].nID, c.items[n].nID) << n;
        EXPECT_EQ(items[n].strText, c.items[n].strText) << n;
        EXPECT_EQ(items[n].bGrayed, c.items[n].bGrayed) << n;
        EXPECT_EQ(items[n].bDefault, c.items[n].bDefault) << n;
    }
    // The word is held until the menu's command has come, and let go after.
    PumpUntil([&] { return View().GetHotWord() == nullptr; });
    EXPECT_EQ(View().GetHotWord(), nullptr);
    EXPECT_TRUE(g_launches.empty());
}

INSTANTIATE_TEST_SUITE_P(Words, TextViewPopupTest, ::testing::ValuesIn(g_popupCases));

// The choice comes back to the view as a command through the message queue, so both halves have to
// pump before they can see its effect.
TEST_F(TextViewPopupTest, ChoosingAProgramStartsItWithTheWordAndCopyCopiesIt) {
    View().AddLine("go to http://www.example.com/x now");
    m_nChoice = 40001;
    Mouse(WM_RBUTTONUP, m_pHost->CellPoint(8, 0));
    ASSERT_TRUE(PumpUntil([&] { return !g_launches.empty(); }));
    // The program's path is put in quotes and the URL follows without them.
    EXPECT_EQ(g_launches, (std::vector<std::string>{"\"Z:\\opt\\web\" http://www.example.com/x"}));
    // Waits until the first word is let go, so the second menu starts without one.
    PumpUntil([&] { return View().GetHotWord() == nullptr; });

    m_nChoice = ID_EDIT_COPY;
    Mouse(WM_RBUTTONUP, m_pHost->CellPoint(1, 0));
    ASSERT_TRUE(PumpUntil([&] { return Clipboard() == "go"; }));
    ASSERT_TRUE(PumpUntil([&] { return View().GetHotWord() == nullptr; }));
    // Still the one launch from above: Copy started nothing.
    EXPECT_EQ(g_launches.size(), 1u);
}

// The third program has the browser's pattern and priority, so two share the best place and
// neither is preferred. The 5 items are three programs, the separator and Copy.
TEST_F(TextViewPopupTest, EqualBestMatchesGiveNoDefault) {
    Register("BrelmontOther", "{2C293719-E455-461E-BC89-07D5F42118C1}", "Other Viewer",
             {{0, "[<]http://*.*{.*}[/#][>]"}}, "Z:\\opt\\other");
    View().AddLine("http://www.example.com/");
    Mouse(WM_RBUTTONUP, m_pHost->CellPoint(2, 0));
    ASSERT_EQ(m_menus.size(), 1u);
    ASSERT_EQ(m_menus[0].items.size(), 5u);
    for (const MenuItem& item : m_menus[0].items)
        EXPECT_FALSE(item.bDefault) << item.strText;
}

TEST_F(TextViewPopupTest, RightClickInTheSelectionPicksTheSelectedText) {
    View().AppendText("alpha beta\r\ngamma\r\n");
    View().SetBlockSelection(1, 0, 4, 1);
    // Column 2 of row 1 is inside the block, so the word is the block's text, columns 1 to 3 of
    // both rows, and not "gamma".
    Mouse(WM_RBUTTONUP, m_pHost->CellPoint(2, 1));
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0].strHotWord, "lph\r\namm");
    // The last item is Copy, which has the selected text to take.
    EXPECT_FALSE(m_menus[0].items.back().bGrayed);
    EXPECT_EQ(View().GetBlockSelection(), CRect(1, 0, 4, 1)) << "the selection stays";
}

TEST_F(TextViewPopupTest, TheKeyboardOpensTheMenuOverTheSelection) {
    View().AppendText("alpha beta\r\ngamma\r\n");
    View().SetBlockSelection(6, 0, 10, 0);
    // An lParam of -1 is how WM_CONTEXTMENU says that it came from the keyboard and has no mouse
    // position.
    View().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(View().GetSafeHwnd()), -1);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0].strHotWord, "beta");
    // Without a selection the menu comes where the pointer is.
    PumpUntil([&] { return View().GetHotWord() == nullptr; });
    View().SetBlockSelection(0, 0, 0, 0);
    CPoint point = m_pHost->CellPoint(2, 1);
    // SetCursorPos takes screen coordinates, while CellPoint gives client ones.
    View().ClientToScreen(&point);
    SetCursorPos(point.x, point.y);
    View().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(View().GetSafeHwnd()), -1);
    ASSERT_EQ(m_menus.size(), 2u);
    EXPECT_EQ(m_menus[1].strHotWord, "gamma");
}

TEST_F(TextViewPopupTest, ADoubleClickStartsTheBestProgramAtOnce) {
    View().AddLine("http://www.example.com/page and gopher://g.example.org/ and nothing");
    // With a single best match the program starts inside this call, so the launch is checked
    // without pumping and no menu is seen. The second URL in the line plays no part.
    Mouse(WM_LBUTTONDBLCLK, m_pHost->CellPoint(3, 0));
    EXPECT_TRUE(m_menus.empty());
    EXPECT_EQ(g_launches, (std::vector<std::string>{"\"Z:\\opt\\web\" http://www.example.com/page"}));
    EXPECT_EQ(View().GetHotWord(), nullptr);
}

TEST_F(TextViewPopupTest, ADoubleClickOnAWordWithoutAUniqueBestOffersTheProgramsAlone) {
    Register("BrelmontOther", "{2C293719-E455-461E-BC89-07D5F42118C1}", "Other Viewer",
             {{0, "[<]http://*.*{.*}[/#][>]"}}, "Z:\\opt\\other");
    View().AddLine("http://www.example.com/");
    // 40000 is the last entry, so the launch comes from the choice and not from a preferred
    // program.
    m_nChoice = 40000;
    Mouse(WM_LBUTTONDBLCLK, m_pHost->CellPoint(3, 0));
    ASSERT_EQ(m_menus.size(), 1u);
    std::vector<UINT> ids;
    for (const MenuItem& item : m_menus[0].items)
        ids.push_back(item.nID);
    EXPECT_EQ(ids, (std::vector<UINT>{40002, 40001, 40000})) << "no separator and no Copy";
    ASSERT_TRUE(PumpUntil([&] { return !g_launches.empty(); }));
    EXPECT_EQ(g_launches.size(), 1u);
}

// A word that nobody takes is held after the beep, so Copy copies it; a selection made afterwards, and
// Clear, let go of it.
TEST_F(TextViewPopupTest, AWordHeldAfterTheBeepGivesWayToANewSelection) {
    // Has to exist before the double-click, so that the beep is recorded.
    CMessageBoxRecorder boxes;
    View().AppendText("lonely words\r\nsecond line\r\n");
    Mouse(WM_LBUTTONDBLCLK, m_pHost->CellPoint(1, 0));
    EXPECT_EQ(boxes.GetBeeps(), (std::vector<UINT>{MB_ICONASTERISK}));
    ASSERT_NE(View().GetHotWord(), nullptr);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    Command(ID_EDIT_COPY);
    EXPECT_EQ(Clipboard(), "lonely");

    // Columns 0 to 5 of row 1, "second". The new block has to replace the held word as what Copy
    // takes.
    Drag(m_pHost->CellPoint(0, 1, 0.1), m_pHost->CellPoint(6, 1, 0.1));
    EXPECT_EQ(View().GetHotWord(), nullptr);
    Command(ID_EDIT_COPY);
    EXPECT_EQ(Clipboard(), "second");

    // Column 8 is in "words". A word is held again, so that Clear has something to drop.
    Mouse(WM_LBUTTONDBLCLK, m_pHost->CellPoint(8, 0));
    ASSERT_NE(View().GetHotWord(), nullptr);
    View().Clear();
    EXPECT_FALSE(View().HasSelection());
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
}

// A press inside the block may be the start of dragging it out of the view, so it must not begin a
// new block by itself. The capture has to be gone after the release, or the view would go on
// receiving the mouse.
TEST_F(TextViewCommandsTest, AClickInTheSelectionWithoutMovingLeavesIt) {
    View().AppendText("alpha beta\r\n");
    View().SetBlockSelection(0, 0, 5, 0);
    Mouse(WM_LBUTTONDOWN, m_pHost->CellPoint(2, 0), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, m_pHost->CellPoint(2, 0));
    EXPECT_EQ(View().GetBlockSelection(), CRect(0, 0, 5, 0));
    EXPECT_NE(CWnd::GetCapture(), &View());
}

TEST_F(TextViewCommandsTest, HoldingTheButtonBelowTheWindowKeepsScrolling) {
    // Far more rows than the window shows, so the scrolling does not run out of text during the
    // test.
    for (int n = 0; n < 200; ++n)
        View().AddLine(CString("row " + std::to_string(n)));
    View().ScrollToPosition(CPoint(0, 0));
    RECT rc{};
    View().GetClientRect(&rc);
    Mouse(WM_LBUTTONDOWN, m_pHost->CellPoint(1, 1), MK_LBUTTON);
    CPoint below(20, rc.bottom + 30);
    CPoint screen = below;
    View().ClientToScreen(&screen);
    // The pointer itself is moved as well as the message sent, since a timer message carries no
    // mouse position.
    SetCursorPos(screen.x, screen.y);
    Mouse(WM_MOUSEMOVE, below, MK_LBUTTON);
    EXPECT_EQ(View().GetScrollPosition().y, 0) << "only the timer scrolls";
    // The pointer stays where it is; the view goes on scrolling a cell or more a tick.
    ASSERT_TRUE(PumpUntil([&] { return View().GetScrollPosition().y >= 5 * View().GetCellSize().cy; }));
    // Back inside, it stops.
    const CPoint inside(20, rc.bottom / 2);
    screen = inside;
    View().ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    Mouse(WM_MOUSEMOVE, inside, MK_LBUTTON);
    const int y = View().GetScrollPosition().y;
    // The condition never holds, so this pumps for its whole bound and gives a timer that was
    // still running the chance to scroll.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(View().GetScrollPosition().y, y);
    Mouse(WM_LBUTTONUP, inside);
    // The scroll offset plus the pointer's height in the window, divided by the cell height, is
    // the row under the pointer. With cells 20 high, scrolled by 100 and the pointer at 150, that
    // is row 12.
    EXPECT_EQ(View().GetBlockSelection().bottom, (y + inside.y) / View().GetCellSize().cy)
        << "the selection grew with the scrolling";
}

// One search and the matches it should walk through in order. An empty list means that the first
// search already ends in the box.
struct FindCase {
    const char* pszName;
    const char* pszText;
    DWORD dwFlags;
    std::vector<CPoint> matches; // (column, line) of each Find Next, then the box
};

void PrintTo(const FindCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// Has "cat" as a word, in brackets, at the end of "concat", at the start of "cats", in capitals
// and inside "scatter". Brackets count as word ends, so whole words leaves (4, 0), (1, 1) and (0,
// 2). Changing the text moves the positions below.
const char* const kFindText = "The cat sat.\r\n(cat) concat cats\r\nCAT scatter\r\ndog\r\n";

const FindCase g_findCases[] = {
    {"down from the top, without case",
     "cat",
     FR_DOWN,
     {CPoint(4, 0), CPoint(1, 1), CPoint(9, 1), CPoint(13, 1), CPoint(0, 2), CPoint(5, 2)}},
    {"whole words only", "cat", FR_DOWN | FR_WHOLEWORD, {CPoint(4, 0), CPoint(1, 1), CPoint(0, 2)}},
    {"with case", "CAT", FR_DOWN | FR_MATCHCASE, {CPoint(0, 2)}},
    {"up from the end",
     "cat",
     0,
     {CPoint(5, 2), CPoint(0, 2), CPoint(13, 1), CPoint(9, 1), CPoint(1, 1), CPoint(4, 0)}},
    {"not there at all", "bird", FR_DOWN, {}},
};

class TextViewFindTest : public TextViewCommandsTest, public ::testing::WithParamInterface<FindCase> {};

// Find through the dialog finds the first match; Find Next the others; past the last the box says so,
// the position stays, and the next Find Next says so again.
TEST_P(TextViewFindTest, FindAndFindNext) {
    const FindCase& c = GetParam();
    View().AppendText(kFindText);
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    // Queued before the command, because the recorder answers in place of the user once the dialog
    // is asked for.
    dialogs.QueueFind(c.pszText, c.dwFlags);
    Command(ID_EDIT_FIND);
    EXPECT_FALSE(m_pHost->Frame().IsWindowEnabled()) << "the dialog keeps the main window from input";
    ASSERT_TRUE(PumpUntil([&] { return m_pHost->Frame().IsWindowEnabled(); }));
    ASSERT_EQ(dialogs.GetCount(), 1);
    EXPECT_EQ(dialogs.GetLast().nKind, CommonDialogRecord::kFind);
    // These are the options the dialog opened with, not the ones the case answers with.
    EXPECT_EQ(dialogs.GetLast().dwFlags, static_cast<DWORD>(FR_SHOWHELP | FR_DOWN))
        << "the first search goes down";
    // The dialog has already found match 0; only the later ones need Find Next.
    for (size_t n = 0; n < c.matches.size(); ++n) {
        if (n > 0)
            Command(ID_EDIT_REPEAT);
        EXPECT_EQ(View().GetFindPosition(), c.matches[n]) << n;
        int nLine = 0, nStart = 0, nLength = 0;
        View().GetWordSelection(nLine, nStart, nLength);
        EXPECT_EQ(CPoint(nStart, nLine), c.matches[n]) << "the match is selected";
        EXPECT_EQ(nLength, static_cast<int>(std::strlen(c.pszText)));
    }
    EXPECT_EQ(boxes.GetCount(), c.matches.empty() ? 1 : 0);
    const CPoint last = View().GetFindPosition();
    for (int nTry = 0; nTry < 2; ++nTry) {
        // With no matches the dialog's own search has already shown the first box, so sending the
        // command here would make the count 2 instead of 1. With matches, the first Find Next past
        // the last one brings it.
        if (!c.matches.empty() || nTry > 0)
            Command(ID_EDIT_REPEAT);
        ASSERT_EQ(boxes.GetCount(), nTry + 1);
        EXPECT_EQ(boxes.GetLast().strText, CString("The string '") + c.pszText + "' was not found.");
        EXPECT_EQ(boxes.GetLast().strCaption, "gopher");
        EXPECT_EQ(boxes.GetLast().nType, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_EQ(View().GetFindPosition(), last);
    }
    // The next dialog opens with the options of this one.
    dialogs.QueueCancel();
    // Cancelled this time, so what it records is just what the view handed it: the text and
    // options of the earlier search.
    Command(ID_EDIT_FIND);
    ASSERT_TRUE(PumpUntil([&] { return m_pHost->Frame().IsWindowEnabled(); }));
    EXPECT_EQ(dialogs.GetLast().dwFlags, FR_SHOWHELP | c.dwFlags);
    EXPECT_EQ(dialogs.GetLast().strFindWhat, c.pszText);
}

INSTANTIATE_TEST_SUITE_P(Searches, TextViewFindTest, ::testing::ValuesIn(g_findCases));

// The search moves on by one character, not by the length of the match: in "xaaaa" the first "aa"
// is at 1 and the next at 2, not 3. Upwards from 2 it therefore has to find 1 again.
TEST_F(TextViewCommandsTest, SearchingUpFromAMatchFindsTheOverlappingOneToItsLeft) {
    View().AddLine("xaaaa");
    View().SetFindOptions("aa", TRUE, FALSE, FALSE);
    View().FindNext();
    View().FindNext();
    ASSERT_EQ(View().GetFindPosition(), CPoint(2, 0));
    View().SetFindOptions("aa", FALSE, FALSE, FALSE);
    View().FindNext();
    EXPECT_EQ(View().GetFindPosition(), CPoint(1, 0));
}

// Find needs something to search in; Find Next also needs a text from an earlier search.
TEST_F(TextViewCommandsTest, FindNextNeedsRowsAndAText) {
    EXPECT_FALSE(Enabled(ID_EDIT_FIND));
    EXPECT_FALSE(Enabled(ID_EDIT_REPEAT));
    View().AddLine("x");
    EXPECT_TRUE(Enabled(ID_EDIT_FIND));
    EXPECT_FALSE(Enabled(ID_EDIT_REPEAT));
    View().SetFindOptions("x", TRUE, FALSE, FALSE);
    EXPECT_TRUE(Enabled(ID_EDIT_REPEAT));
}

TEST_F(TextViewCommandsTest, AMatchOutOfViewIsScrolledIntoView) {
    // Wide enough that the 96 characters of row 70 are not wrapped, which would move the match to
    // another row.
    View().SetLineWidth(200);
    for (int n = 0; n < 100; ++n)
        View().AddLine(n == 70 ? CString(std::string(90, ' ') + "needle") : CString("hay"));
    View().ScrollToPosition(CPoint(0, 0));
    View().SetFindOptions("needle", TRUE, FALSE, FALSE);
    View().FindNext();
    RECT rc{};
    View().GetClientRect(&rc);
    const CSize cell = View().GetCellSize();
    const CPoint scroll = View().GetScrollPosition();
    const int nRow = 70;
    EXPECT_LE(scroll.y, nRow * cell.cy);
    EXPECT_GE(scroll.y + rc.bottom, (nRow + 1) * cell.cy);
    // Coming from above, the row's lower edge ends exactly at the window's lower edge.
    EXPECT_EQ(scroll.y + rc.bottom, (nRow + 1) * cell.cy) << "as little as needed";
    // The match takes columns 90 to 95, so its right edge is at 96 cells.
    EXPECT_GE(scroll.x + rc.right, 96 * cell.cx);
}

// The real dialog: its Find Next tells the view, which searches once and closes it.
TEST_F(TextViewCommandsTest, TheFindDialogSearchesOnceAndCloses) {
    View().AppendText(kFindText);
    Command(ID_EDIT_FIND);
    HWND hDialog = nullptr;
    // No recorder is in place here, so the dialog is a real window and is found by its title among
    // Qt's top-level widgets.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && pWidget->windowTitle() == "Find")
            hDialog = HwndFromWidget(pWidget);
    ASSERT_NE(hDialog, nullptr);
    EXPECT_TRUE(IsWindowEnabled(hDialog));
    EXPECT_FALSE(m_pHost->Frame().IsWindowEnabled());
    SetDlgItemText(hDialog, ORV_IDC_FINDWHAT, "concat");
    // The same command as pressing the dialog's default button. The dialog is destroyed later, so
    // the test pumps until its handle is no longer a window.
    SendMessage(hDialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hDialog); }));
    EXPECT_TRUE(m_pHost->Frame().IsWindowEnabled());
    EXPECT_EQ(View().GetFindPosition(), CPoint(6, 1));
    EXPECT_EQ(View().GetFindText(), "concat");
    // Closed without a search, it changes nothing but gives the main window back.
    Command(ID_EDIT_FIND);
    // Cleared first, or the handle of the closed dialog would satisfy the ASSERT below even if no
    // second one opened.
    hDialog = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget->isVisible() && pWidget->windowTitle() == "Find")
            hDialog = HwndFromWidget(pWidget);
    ASSERT_NE(hDialog, nullptr);
    SendMessage(hDialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hDialog) && m_pHost->Frame().IsWindowEnabled(); }));
    EXPECT_EQ(View().GetFindPosition(), CPoint(6, 1));
}

TEST_F(TextViewCommandsTest, TheTextShowsTheIBeamUnlessTheArrowIsAsked) {
    View().AddLine("text");
    QWidget* pWidget = WidgetFromHwnd(View().GetSafeHwnd());
    ASSERT_NE(pWidget, nullptr);
    // Sends a mouse move directly to the view's widget and returns when it has been handled. The
    // cursor is chosen on a move, so a changed flag shows only after the next one.
    const auto Move = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(pWidget->mapToGlobal(QPoint(5, 5))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pWidget, &move);
    };
    Move();
    EXPECT_EQ(pWidget->cursor().shape(), Qt::IBeamCursor);
    View().m_bArrowCursor = TRUE;
    Move();
    EXPECT_EQ(pWidget->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
