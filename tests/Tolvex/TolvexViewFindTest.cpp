// Find and Find Next over a listing: where a walk starts for each selection, origin and direction, the
// case and whole-word rules, the walk to the end of the matches, the dialog's options and its closing,
// and a text document searching its own lines.
#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/user/MessageBox.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The display strings of the fixed directory, in list order.
const char* const g_names[] = {
    "Weather Report",        // 0: the word ends it, in capitals
    "report archive",        // 1: the word begins it
    "Reporters and editors", // 2: the word only starts a longer one
    "A report card",         // 3: the word between blanks
    "Misreported report",    // 4: the first occurrence is inside a longer word, a later one alone
    "Unrelated",             // 5
    "report",                // 6: the word is the whole string
};
const int kItems = static_cast<int>(std::size(g_names));
const int kNone = -1;

class CCmdState : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    BOOL m_bEnabled = FALSE;
};

class TolvexViewFindTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        m_server.SetRequestEnd("\r\n");
        ASSERT_TRUE(m_server.Start());
        m_strPort = std::to_string(m_server.GetPort());
    }
    std::string Line(const std::string& strName) const {
        return "0" + strName + "\t/" + strName + "\t127.0.0.1\t" + m_strPort + "\r\n";
    }
    void OpenWith(const std::string& strTypeAndSelector, const std::string& strReply) {
        m_server.Queue(strReply);
        Open("gopher://127.0.0.1:" + m_strPort + "/" + strTypeAndSelector);
        const size_t nRequests = m_server.GetRequests().size();
        ASSERT_TRUE(PumpUntil(
            [&] { return m_server.GetRequests().size() >= nRequests && !m_pDoc->m_socket.m_bOpen; }, 5000));
    }
    void OpenDirectory() {
        std::string strReply;
        for (const char* pszName : g_names)
            strReply += Line(pszName);
        ASSERT_NO_FATAL_FAILURE(OpenWith("1/", strReply + ".\r\n"));
        ASSERT_EQ(List().m_nItemCount, kItems);
    }
    BOOL Enabled(UINT nID) {
        CCmdState state;
        state.m_nID = nID;
        m_pView->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    void Command(UINT nID) { m_pView->SendMessage(WM_COMMAND, nID, 0); }
    void Select(int nItem) {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (nItem >= 0)
            List().SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    std::vector<int> SelectedItems() const {
        std::vector<int> items;
        for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
            items.push_back(i);
        return items;
    }
    // One search as a person runs it from the dialog: Find, the text typed, the options set, Find Next.
    void FindFromDialog(const char* pszText, DWORD dwFlags) {
        m_dialogs.QueueFind(pszText, dwFlags);
        Command(ID_EDIT_FIND);
        ASSERT_FALSE(m_pFrame->IsWindowEnabled()) << "no find dialog opened";
        ASSERT_TRUE(PumpUntil(
            [&] { return m_pFrame->IsWindowEnabled() && m_pView->m_pFindDialog == nullptr; }, 5000));
    }
    // Whether the last search ended in the box that says there is nothing more, owned by the view.
    bool SaidNoMore(int nBoxesBefore) const {
        if (m_boxes.GetCount() != nBoxesBefore + 1)
            return false;
        const MessageBoxRecord box = m_boxes.GetLast();
        return box.strText == "No more matches found!" && box.strCaption == "End of Search" &&
               box.nType == MB_OK && box.hWnd == m_pView->m_hWnd;
    }

    CScriptedServer m_server;
    std::string m_strPort;
    CCommonDialogRecorder m_dialogs;
};

} // namespace

// Every item can be found: the start of the walk for each selection, origin and direction. The pattern
// "e" is in every display string, so the item found is the first one the walk tests.
TEST_F(TolvexViewFindTest, TheWalkStartsSoThatNoItemIsSkipped) {
    ASSERT_NO_FATAL_FAILURE(OpenDirectory());
    struct {
        int nSelected;
        bool bFindNext; // else from the dialog
        bool bDown;
        int nFound; // kNone: the box
    } const cases[] = {
        {kNone, false, true, 0},
        {kNone, true, true, 0},
        {kNone, false, false, kItems - 1},
        {kNone, true, false, kItems - 1},
        {0, false, true, 0},
        {0, true, true, 1},
        {0, false, false, 0},
        {0, true, false, kNone},
        {3, false, true, 3},
        {3, true, true, 4},
        {3, false, false, 3},
        {3, true, false, 2},
        {1, true, false, 0},
        {kItems - 1, false, true, kItems - 1},
        {kItems - 1, true, true, kNone},
        {kItems - 1, false, false, kItems - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "selected " << c.nSelected << (c.bFindNext ? ", Find Next" : ", dialog")
                     << (c.bDown ? ", down" : ", up"));
        Select(c.nSelected);
        const int nBoxes = m_boxes.GetCount();
        if (c.bFindNext) {
            m_pView->m_strFindWhat = "e";
            m_pView->m_bSearchDown = c.bDown;
            m_pView->m_bMatchCase = FALSE;
            m_pView->m_bWholeWord = FALSE;
            ASSERT_TRUE(Enabled(ID_EDIT_FIND_NEXT_ITEM));
            Command(ID_EDIT_FIND_NEXT_ITEM);
        } else {
            ASSERT_NO_FATAL_FAILURE(FindFromDialog("e", c.bDown ? FR_DOWN : 0));
        }
        if (c.nFound == kNone) {
            EXPECT_TRUE(SaidNoMore(nBoxes));
            EXPECT_EQ(SelectedItems(), (std::vector<int>{c.nSelected})) << "the selection stays";
        } else {
            EXPECT_EQ(m_boxes.GetCount(), nBoxes);
            EXPECT_EQ(SelectedItems(), (std::vector<int>{c.nFound}));
            EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), c.nFound);
        }
        EXPECT_FALSE(m_pView->m_bRepeatSearch);
    }
}

// The case and whole-word rules, each from the dialog with item k selected, so item k is the first tested.
TEST_F(TolvexViewFindTest, CaseAndWholeWordRules) {
    ASSERT_NO_FATAL_FAILURE(OpenDirectory());
    struct {
        const char* pszWhat;
        DWORD dwFlags;
        int nSelected;
        int nFound;
    } const cases[] = {
        // Without Match case a word in lower case finds it in capitals; with it, only as written.
        {"weather", FR_DOWN, kNone, 0},
        {"weather", FR_DOWN | FR_MATCHCASE, kNone, kNone},
        {"Weather", FR_DOWN | FR_MATCHCASE, kNone, 0},
        {"report", FR_DOWN | FR_MATCHCASE, 0, 1},
        {"REPORT", 0, kNone, 6},
        // Anywhere in the string, a longer word included.
        {"porter", FR_DOWN, kNone, 2},
        // Whole word downward: at the end, at the start, between blanks; never as the start of a longer
        // word, nor when its first occurrence is inside one and a later one stands alone.
        {"report", FR_DOWN | FR_WHOLEWORD, 0, 0},
        {"report", FR_DOWN | FR_WHOLEWORD, 1, 1},
        {"report", FR_DOWN | FR_WHOLEWORD, 2, 3},
        {"report", FR_DOWN | FR_WHOLEWORD, 4, 6},
        {"Report", FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, 1, kNone},
        {"and", FR_DOWN | FR_WHOLEWORD, kNone, 2},
        {"archive", FR_DOWN | FR_WHOLEWORD, kNone, 1},
        {"related", FR_DOWN | FR_WHOLEWORD, kNone, kNone},
        // Whole word upward: only a display string that is the whole pattern.
        {"report", FR_WHOLEWORD, 5, kNone},
        {"report", FR_WHOLEWORD, kNone, 6},
        {"REPORT", FR_WHOLEWORD, kNone, 6},
        {"REPORT", FR_WHOLEWORD | FR_MATCHCASE, kNone, kNone},
        {"a report card", FR_WHOLEWORD, kNone, 3},
        {"report card", FR_WHOLEWORD, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "\"" << c.pszWhat << "\" flags " << c.dwFlags << " from " << c.nSelected);
        Select(c.nSelected);
        const int nBoxes = m_boxes.GetCount();
        ASSERT_NO_FATAL_FAILURE(FindFromDialog(c.pszWhat, c.dwFlags));
        if (c.nFound == kNone) {
            EXPECT_TRUE(SaidNoMore(nBoxes));
            EXPECT_EQ(SelectedItems(),
                      c.nSelected == kNone ? std::vector<int>{} : std::vector<int>{c.nSelected});
        } else {
            EXPECT_EQ(m_boxes.GetCount(), nBoxes);
            EXPECT_EQ(SelectedItems(), (std::vector<int>{c.nFound}));
        }
    }
}

// The dialog opens empty with the options of the last search, the main window disabled while it is open;
// a press of Find Next stores the search, closes the dialog and searches once; Find Next then walks on
// from each match to the box.
TEST_F(TolvexViewFindTest, TheDialogSearchesOnceThenFindNextWalksToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(OpenDirectory());
    EXPECT_TRUE(Enabled(ID_EDIT_FIND));
    EXPECT_FALSE(Enabled(ID_EDIT_FIND_NEXT_ITEM)) << "nothing to find yet";

    m_dialogs.QueueFind("report", FR_DOWN | FR_WHOLEWORD);
    Command(ID_EDIT_FIND);
    ASSERT_EQ(m_dialogs.GetCount(), 1);
    CommonDialogRecord dialog = m_dialogs.GetLast();
    EXPECT_EQ(dialog.nKind, CommonDialogRecord::kFind);
    EXPECT_EQ(dialog.dwFlags, static_cast<DWORD>(FR_SHOWHELP | FR_DOWN));
    EXPECT_EQ(dialog.strFindWhat, "");
    EXPECT_EQ(dialog.hWndOwner, m_pView->m_hWnd);
    EXPECT_FALSE(m_pFrame->IsWindowEnabled()) << "the main window waits for the dialog";
    ASSERT_NE(m_pView->m_pFindDialog, nullptr);
    EXPECT_TRUE(m_pView->m_pFindDialog->IsWindowEnabled());
    ASSERT_TRUE(PumpUntil([&] { return m_pView->m_pFindDialog == nullptr; }, 5000));
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
    EXPECT_EQ(m_pView->m_strFindWhat, "report");
    EXPECT_TRUE(m_pView->m_bSearchDown);
    EXPECT_TRUE(m_pView->m_bWholeWord);
    EXPECT_FALSE(m_pView->m_bMatchCase);
    EXPECT_EQ(SelectedItems(), (std::vector<int>{0}));
    EXPECT_EQ(::GetFocus(), List().m_hWnd) << "the list has the keyboard";

    std::vector<int> found;
    ASSERT_TRUE(Enabled(ID_EDIT_FIND_NEXT_ITEM));
    for (int n = 0; n < kItems && m_boxes.GetCount() == 0; ++n) {
        Command(ID_EDIT_FIND_NEXT_ITEM);
        if (m_boxes.GetCount() == 0)
            found.push_back(SelectedItems().empty() ? kNone : SelectedItems().front());
    }
    EXPECT_EQ(found, (std::vector<int>{1, 3, 6}));
    EXPECT_TRUE(SaidNoMore(0));
    EXPECT_EQ(SelectedItems(), (std::vector<int>{6}));
    EXPECT_EQ(::GetFocus(), List().m_hWnd);

    // The next dialog opens with the options of the last search, and Cancel searches nothing.
    m_dialogs.QueueCancel();
    Command(ID_EDIT_FIND);
    ASSERT_TRUE(PumpUntil([&] { return m_pView->m_pFindDialog == nullptr; }, 5000));
    dialog = m_dialogs.GetLast();
    EXPECT_EQ(dialog.dwFlags, static_cast<DWORD>(FR_SHOWHELP | FR_DOWN | FR_WHOLEWORD));
    EXPECT_EQ(dialog.strFindWhat, "");
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
    EXPECT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_pView->m_strFindWhat, "report") << "Cancel keeps the last search";
}

// The match comes wholly into view, also far down a long listing.
TEST_F(TolvexViewFindTest, TheMatchIsScrolledWhollyIntoView) {
    std::string strReply;
    for (int i = 0; i < 300; ++i)
        strReply += Line("item " + std::to_string(i));
    ASSERT_NO_FATAL_FAILURE(OpenWith("1/", strReply + ".\r\n"));
    m_pView->SetViewMode(GOPHER_VIEW_DETAILS);
    m_pView->UpdateWindow();
    ASSERT_NO_FATAL_FAILURE(FindFromDialog("item 271", FR_DOWN | FR_WHOLEWORD));
    ASSERT_EQ(SelectedItems(), (std::vector<int>{271}));
    CRect rcItem, rcClient;
    ASSERT_TRUE(List().GetItemRect(271, &rcItem, LVIR_BOUNDS));
    List().GetClientRect(&rcClient);
    EXPECT_GE(rcItem.top, rcClient.top);
    EXPECT_LE(rcItem.bottom, rcClient.bottom);
}

// An empty listing has nothing to find; a notification from a dialog that is not the view's changes
// nothing, and the view's own dialog still works after it.
TEST_F(TolvexViewFindTest, AnEmptyListingAndAnotherDialogsNotification) {
    ASSERT_NO_FATAL_FAILURE(OpenWith("1/", ".\r\n"));
    ASSERT_EQ(List().m_nItemCount, 0);
    ASSERT_NO_FATAL_FAILURE(FindFromDialog("x", FR_DOWN));
    EXPECT_TRUE(SaidNoMore(0));
    Command(ID_EDIT_FIND_NEXT_ITEM);
    EXPECT_TRUE(SaidNoMore(1));

    ASSERT_NO_FATAL_FAILURE(OpenDirectory());
    const UINT nMessage = RegisterWindowMessage(FINDMSGSTRING);
    m_dialogs.QueueFind("weather", FR_DOWN);
    Command(ID_EDIT_FIND);
    CFindReplaceDialog* pOurs = m_pView->m_pFindDialog;
    ASSERT_NE(pOurs, nullptr);
    // Another dialog that reports to the view, and a record that belongs to no dialog at all.
    m_dialogs.QueueCancel();
    auto* pOther = new CFindReplaceDialog;
    ASSERT_TRUE(pOther->Create(TRUE, "report", nullptr, FR_DOWN, m_pView));
    std::strcpy(pOther->m_fr.lpstrFindWhat, "report");
    pOther->m_fr.Flags = FR_DOWN | FR_FINDNEXT;
    EXPECT_EQ(m_pView->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&pOther->m_fr)), 0);
    FINDREPLACE stray = pOther->m_fr;
    EXPECT_EQ(m_pView->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&stray)), 0);
    EXPECT_EQ(m_pView->m_pFindDialog, pOurs);
    EXPECT_EQ(m_pView->m_strFindWhat, "x");
    EXPECT_FALSE(m_pFrame->IsWindowEnabled()) << "still waiting for the view's own dialog";
    EXPECT_EQ(SelectedItems(), std::vector<int>{});
    EXPECT_EQ(m_boxes.GetCount(), 2);
    // The view's dialog answers now; the other one cancels without effect.
    ASSERT_TRUE(PumpUntil(
        [&] { return m_pView->m_pFindDialog == nullptr && m_dialogs.GetPendingAnswers() == 0; }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame->IsWindowEnabled(); }, 5000));
    EXPECT_EQ(m_pView->m_strFindWhat, "weather");
    EXPECT_EQ(SelectedItems(), (std::vector<int>{0}));
    EXPECT_EQ(m_boxes.GetCount(), 2);
}

// A text document's Find and Find Next search its lines with the text view's own find, and leave the
// hidden list alone.
TEST_F(TolvexViewFindTest, ATextDocumentSearchesItsLines) {
    ASSERT_NO_FATAL_FAILURE(OpenWith("0/readme", "First line\r\nsecond Line\r\nthird\r\nlast line\r\n"));
    ASSERT_EQ(List().m_nKind, GOPHER_KIND_TEXT);
    EXPECT_TRUE(Enabled(ID_EDIT_FIND));
    EXPECT_FALSE(Enabled(ID_EDIT_FIND_NEXT_ITEM));
    ASSERT_NO_FATAL_FAILURE(FindFromDialog("line", FR_DOWN));
    EXPECT_EQ(m_pView->GetFindPosition(), CPoint(6, 0));
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
    ASSERT_TRUE(Enabled(ID_EDIT_FIND_NEXT_ITEM));
    Command(ID_EDIT_FIND_NEXT_ITEM);
    EXPECT_EQ(m_pView->GetFindPosition(), CPoint(7, 1));
    Command(ID_EDIT_FIND_NEXT_ITEM);
    EXPECT_EQ(m_pView->GetFindPosition(), CPoint(5, 3));
    EXPECT_EQ(m_boxes.GetCount(), 0);
    EXPECT_TRUE(m_pView->m_strFindWhat.IsEmpty()) << "the listing's search is its own";
    EXPECT_EQ(SelectedItems(), std::vector<int>{});
}

// With large icons the list shows names cut after their third word; the search still reads them whole.
TEST_F(TolvexViewFindTest, ANameShortenedForLargeIconsIsFoundWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenWith("1/", Line("Other") + Line("Notes of the spring meeting") + ".\r\n"));
    m_pView->SetViewMode(GOPHER_VIEW_LARGE);
    ASSERT_EQ(ItemNames(), (std::vector<std::string>{"Other", "Notes of the..."}));
    ASSERT_NO_FATAL_FAILURE(FindFromDialog("meeting", FR_DOWN | FR_WHOLEWORD));
    EXPECT_EQ(SelectedItems(), (std::vector<int>{1}));
    Select(kNone);
    ASSERT_NO_FATAL_FAILURE(FindFromDialog("notes of the spring meeting", FR_WHOLEWORD));
    EXPECT_EQ(SelectedItems(), (std::vector<int>{1}));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}
