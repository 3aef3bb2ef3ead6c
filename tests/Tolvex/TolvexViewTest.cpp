// The directory view as a text view: a text document shows in the text view's lines and the Edit
// commands act on the text; a listing keeps the list window, its commands and its own pop-up menu.
#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/menu/Menu.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

namespace {

// Holds the answer to a command update. It starts disabled, so a command that no handler enables
// reads as FALSE.
class CCmdState : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    BOOL m_bEnabled = FALSE;
};

class TolvexViewTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        m_server.SetRequestEnd("\r\n");
        ASSERT_TRUE(m_server.Start());
        m_strPort = std::to_string(m_server.GetPort());
        // The hook stands in for showing a pop-up menu: it counts the request and returns 0, so a
        // test does not wait for a choice. It captures this fixture and must not outlive it.
        AfxSetTrackPopupMenuHook([this](HMENU) {
            ++m_nMenus;
            return 0u;
        });
    }
    void TearDown() override {
        // Cleared before the base class tears down, so that no later menu can reach this fixture
        // through the captured pointer.
        AfxSetTrackPopupMenuHook(nullptr);
        GopherWindowTest::TearDown();
    }
    // Opens gopher://127.0.0.1:port/<type><selector> with the reply queued, and waits for it.
    void OpenWith(const std::string& strTypeAndSelector, const std::string& strReply) {
        m_server.Queue(strReply);
        Open("gopher://127.0.0.1:" + m_strPort + "/" + strTypeAndSelector);
        // A closed socket alone would not prove that the exchange took place, so the server must
        // also have seen a request. That half is already true after the first request of a test,
        // so a second page needs a wait on the request count instead.
        ASSERT_TRUE(
            PumpUntil([&] { return !m_server.GetRequests().empty() && !m_pDoc->m_socket.m_bOpen; }, 5000));
    }
    // Sends the update straight through the view's command routing with a fresh state, so an
    // earlier answer cannot leak into this one.
    BOOL Enabled(UINT nID) {
        CCmdState state;
        state.m_nID = nID;
        m_pView->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    void Command(UINT nID) { m_pView->SendMessage(WM_COMMAND, nID, 0); }
    // No selection comes back as a null pointer; the marker keeps that apart from an empty string.
    std::string Selected() const {
        CHeapText text = m_pView->GetSelectedText();
        return text ? text.get() : "<null>";
    }
    // Sends both messages that can open a menu: the button's release at the point, and a
    // context-menu request with the position -1, -1, which Windows uses for one made from the
    // keyboard. One call may therefore count more than one menu.
    void RightClick(CPoint point) {
        m_pView->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        m_pView->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_pView->m_hWnd), MAKELPARAM(-1, -1));
    }
    // The search begins after the given index, so -1 includes item 0, and a negative result ends
    // the walk.
    int SelectedItems() const {
        int n = 0;
        for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
            ++n;
        return n;
    }
    static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

    CScriptedServer m_server;
    std::string m_strPort;
    int m_nMenus = 0;
};

} // namespace

TEST_F(TolvexViewTest, ATextDocumentIsShownAndEditedInTheTextView) {
    OpenWith("0/readme", "First line\r\nsecond line\r\n");
    ASSERT_EQ(List().m_nKind, GOPHER_KIND_TEXT);
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"First line", "second line"}));
    EXPECT_GT(m_pView->GetRowCount(), 0);
    CRect rcList;
    List().GetWindowRect(&rcList);
    EXPECT_TRUE(rcList.IsRectEmpty()) << "the list window gives the text the whole view";

    // Copy is disabled here because nothing is selected yet; it is checked again after Select All.
    struct {
        UINT nID;
        BOOL bEnabled;
    } const states[] = {
        {ID_VIEW_LARGEICONS, FALSE},      {ID_VIEW_DETAILS, FALSE}, {ID_FILE_PRINT, TRUE},
        {ID_FILE_PRINT_PREVIEW, TRUE},    {ID_EDIT_FIND, TRUE},     {ID_EDIT_COPY, FALSE},
        {ID_EDIT_SELECT_ALL_ITEMS, TRUE},
    };
    for (const auto& s : states)
        EXPECT_EQ(Enabled(s.nID), s.bEnabled) << s.nID;

    // Select All and Copy take the text, not items.
    QGuiApplication::clipboard()->setText("before");
    Command(ID_EDIT_SELECT_ALL_ITEMS);
    // The two lines are joined by one line break and none follows the last, although the reply
    // ended with one.
    EXPECT_EQ(Selected(), "First line\r\nsecond line");
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    Command(ID_EDIT_COPY);
    // The clipboard held "before", so this text can only have come from the Copy command.
    EXPECT_EQ(Clipboard(), "First line\r\nsecond line");
    // Invert Selection of everything selects nothing.
    EXPECT_TRUE(Enabled(ID_EDIT_INVERT_SELECTION));
    Command(ID_EDIT_INVERT_SELECTION);
    EXPECT_EQ(Selected(), "<null>");

    // The right button opens the text's pop-up menu.
    RightClick(CPoint(5, 5));
    // A lower bound, because RightClick sends two messages and either may open the menu.
    EXPECT_GE(m_nMenus, 1);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(TolvexViewTest, AListingKeepsItsListAndItsCommands) {
    OpenWith("1/",
             "0Alpha\t/a\t127.0.0.1\t" + m_strPort + "\r\n0Beta\t/b\t127.0.0.1\t" + m_strPort + "\r\n.\r\n");
    ASSERT_EQ(List().m_nKind, GOPHER_KIND_DIRECTORY);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    // The text view must hold no lines while a listing shows, or its text commands would have
    // something to act on.
    EXPECT_EQ(m_pView->GetLineCount(), 0);
    m_pView->UpdateWindow();
    CRect rcList, rcView;
    List().GetClientRect(&rcList);
    m_pView->GetClientRect(&rcView);
    EXPECT_EQ(rcList.Size(), rcView.Size()) << "the list fills the view";

    struct {
        UINT nID;
        BOOL bEnabled;
    } const states[] = {
        {ID_VIEW_LARGEICONS, TRUE},     {ID_VIEW_DETAILS, TRUE},          {ID_FILE_PRINT, FALSE},
        {ID_FILE_PRINT_PREVIEW, FALSE}, {ID_EDIT_SELECT_ALL_ITEMS, TRUE}, {ID_EDIT_INVERT_SELECTION, TRUE},
    };
    for (const auto& s : states)
        EXPECT_EQ(Enabled(s.nID), s.bEnabled) << s.nID;

    Command(ID_EDIT_SELECT_ALL_ITEMS);
    EXPECT_EQ(SelectedItems(), 2);
    // Both items are selected at this point, so inverting leaves none; with one of two selected it
    // would leave the other.
    Command(ID_EDIT_INVERT_SELECTION);
    EXPECT_EQ(SelectedItems(), 0);
    // The view itself has no pop-up menu over a listing: the list window shows its own.
    RightClick(CPoint(5, 5));
    EXPECT_EQ(m_nMenus, 0);
}

TEST_F(TolvexViewTest, ATextShownAfterAListingStartsAtItsTopAndBackShowsTheListAgain) {
    OpenWith("1/", "0Long\t/long\t127.0.0.1\t" + m_strPort + "\r\n.\r\n");
    std::string strText;
    for (int i = 0; i < 200; ++i)
        strText += "line " + std::to_string(i) + "\r\n";
    // Queued before the item is opened, so the server has its answer ready when the request for
    // /long arrives.
    m_server.Queue(strText);
    List().OpenItem(0);
    // The listing was request one and the text is request two. Waiting only for some request would
    // already succeed on the listing's.
    ASSERT_TRUE(
        PumpUntil([&] { return m_server.GetRequests().size() == 2 && !m_pDoc->m_socket.m_bOpen; }, 5000));
    ASSERT_EQ(m_pView->GetLineCount(), 200);
    EXPECT_EQ(m_pView->GetScrollPosition().y, 0) << "the view does not follow the end of a text";
    // The command is sent synchronously and the checks follow without running the event loop, so
    // the listing has to be back when it returns. No reply is queued for it either.
    Command(ID_VIEW_PREVIOUS);
    EXPECT_EQ(List().m_nKind, GOPHER_KIND_DIRECTORY);
    EXPECT_EQ(m_pView->GetLineCount(), 0);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Long"}));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
}
