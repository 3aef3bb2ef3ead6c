// Directory history: levels entered, moved through from their saved lists without a connection, text
// levels fetched again, the full history, and the profile's "History" list of URLs.
#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/res/TolvexResources.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a gopher window against a scripted loopback server and checks which moves through the
// directory levels reach the network and which are served from saved lists. A reply is queued
// before the action that fetches it, the test then pumps messages until the request is in and the
// socket closed, and the server's request count shows whether a move made a connection. The
// recorded URLs are read back from the profile. Two tests need no window and work on a bare list
// control.
class HistoryTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        m_server.SetRequestEnd("\r\n");
        ASSERT_TRUE(m_server.Start());
        // The port is read once the server runs; listing rows and expected URLs are built from it,
        // so neither can be made before this point.
        m_strPort = std::to_string(m_server.GetPort());
    }
    std::string Line(const std::string& strItem) const {
        return strItem + "\t127.0.0.1\t" + m_strPort + "\r\n";
    }
    std::string Root() const { return Line("1Docs\t/docs") + Line("0Readme\t/readme") + ".\r\n"; }
    std::string Docs() const { return Line("0Inner\t/docs/inner") + Line("1Deeper\t/docs/deeper") + ".\r\n"; }
    std::string Deeper() const { return Line("0Last\t/docs/deeper/last") + ".\r\n"; }
    // Opens a named item whose reply the server has queued, and waits for it.
    void OpenNamed(const std::string& strName, const std::string& strReply) {
        const std::vector<std::string> names = ItemNames();
        const auto it = std::find(names.begin(), names.end(), strName);
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_NE(it, names.end()) << strName;
        m_server.Queue(strReply);
        const size_t nBefore = m_server.GetRequests().size();
        List().OpenItem(static_cast<int>(it - names.begin()));
        // Both conditions are needed. The socket is still closed from the previous fetch, so that
        // alone could pass at once; a new request alone could pass while the reply is still
        // arriving.
        ASSERT_TRUE(PumpUntil(
            [&] { return m_server.GetRequests().size() > nBefore && !m_pDoc->m_socket.m_bOpen; }, 5000));
    }
    // SendMessage returns after the command is handled, so a move served from a saved list can be
    // checked at once, without pumping.
    void Command(UINT nID) { m_pView->SendMessage(WM_COMMAND, nID, 0); }
    int Selected() const { return List().GetNextItem(-1, LVNI_SELECTED); }
    std::vector<std::string> HistoryList() const {
        std::vector<std::string> urls;
        // Total bounds the read: a missing one counts as an empty list, and entries stored beyond
        // it are ignored.
        const int nTotal = static_cast<int>(m_pApp->GetProfileInt("History", "Total", 0));
        for (int i = 0; i < nTotal; ++i)
            urls.push_back(
                m_pApp->GetProfileString("History", ("History" + std::to_string(i)).c_str(), "").str());
        return urls;
    }
    std::string Url(const std::string& strTypeAndSelector) const {
        return "<gopher://127.0.0.1:" + m_strPort + "/" + strTypeAndSelector + ">";
    }

    CScriptedServer m_server;
    std::string m_strPort;
};

} // namespace

TEST_F(HistoryTest, LevelsAreMovedThroughFromTheirSavedListsAndSelectTheItemOpened) {
    m_server.Queue(Root());
    Open("gopher://127.0.0.1:" + m_strPort + "/1");
    ASSERT_TRUE(
        PumpUntil([&] { return !m_server.GetRequests().empty() && !m_pDoc->m_socket.m_bOpen; }, 5000));
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Docs", Docs()));
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Deeper", Deeper()));
    EXPECT_EQ(List().m_nHistoryDepth, 3);
    EXPECT_EQ(List().m_nHistoryTop, 3);
    EXPECT_EQ(m_server.GetRequests().size(), 3u);

    // Back to the middle level: no connection, the saved items, the item that led on selected.
    Command(ID_VIEW_PREVIOUS);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Inner", "Deeper"}));
    // "Deeper", the item that led to level 3, is row 1 of this listing.
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(StatusText(), "Connection Complete");
    EXPECT_EQ(List().m_nHistoryDepth, 2);
    Command(ID_VIEW_PREVIOUS);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Docs", "Readme"}));
    EXPECT_EQ(Selected(), 0);
    // Level 1 is the first: Previous does nothing more there.
    Command(ID_VIEW_PREVIOUS);
    EXPECT_EQ(List().m_nHistoryDepth, 1);
    // Forward again, from the saved lists too.
    Command(ID_VIEW_NEXT);
    Command(ID_VIEW_NEXT);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Last"}));
    EXPECT_EQ(List().m_nHistoryDepth, 3);
    Command(ID_VIEW_NEXT);
    EXPECT_EQ(List().m_nHistoryDepth, 3);
    // Four real moves and two refused ones leave the count at the three openings.
    EXPECT_EQ(m_server.GetRequests().size(), 3u);

    // Every visit and move recorded its URL once, the latest last.
    EXPECT_EQ(HistoryList(), (std::vector<std::string>{Url("1"), Url("1/docs"), Url("1/docs/deeper")}));
    // Opening an item of an earlier level gives up the levels above it.
    Command(ID_VIEW_PREVIOUS);
    // Two steps back lead from level 3 to level 1. Opening "Readme" there makes a new level 2, so
    // the top falls from 3 to 2 and "Deeper" can no longer be reached.
    Command(ID_VIEW_PREVIOUS);
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Readme", "Read me.\r\n"));
    EXPECT_EQ(List().m_nHistoryDepth, 2);
    EXPECT_EQ(List().m_nHistoryTop, 2);
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Read me."}));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(HistoryTest, ATextLevelIsFetchedAgainAndRefreshKeepsTheLevelsBelow) {
    m_server.Queue(Root());
    Open("gopher://127.0.0.1:" + m_strPort + "/1");
    ASSERT_TRUE(
        PumpUntil([&] { return !m_server.GetRequests().empty() && !m_pDoc->m_socket.m_bOpen; }, 5000));
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Readme", "Read me.\r\n"));
    EXPECT_EQ(List().m_nKind, GOPHER_KIND_TEXT);
    Command(ID_VIEW_PREVIOUS);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Docs", "Readme"}));
    EXPECT_TRUE(TextLines().empty());
    // Queued before Next, because a text level has no saved list to show and asks the server
    // again.
    m_server.Queue("Read me again.\r\n");
    Command(ID_VIEW_NEXT);
    ASSERT_TRUE(
        PumpUntil([&] { return m_server.GetRequests().size() == 3 && !m_pDoc->m_socket.m_bOpen; }, 5000));
    EXPECT_EQ(m_server.GetRequests()[2], "/readme\r\n");
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Read me again."}));
    EXPECT_EQ(List().m_nHistoryDepth, 2);

    // Refresh on level 1 of 2 fetches it again; the forward level goes, as the command drops the top.
    Command(ID_VIEW_PREVIOUS);
    m_server.Queue(Line("1Docs\t/docs") + ".\r\n");
    m_pView->RefreshDirectory();
    ASSERT_TRUE(
        PumpUntil([&] { return m_server.GetRequests().size() == 4 && !m_pDoc->m_socket.m_bOpen; }, 5000));
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Docs"}));
    EXPECT_EQ(List().m_nHistoryDepth, 1);
    // The refreshed reply is kept for its level although a forward level existed.
    EXPECT_EQ(List().Level(1).nKind, GOPHER_KIND_DIRECTORY);
    // The first reply had two rows, so a size of 1 shows that the level holds the refreshed
    // listing and not the old one.
    EXPECT_EQ(List().Level(1).columns[0].GetSize(), 1);
}

// Pushes 1 to 49 fill levels 1 to 49. The 50th moves each level down by one: h50 takes level 49,
// h2 becomes level 1 and h1 ends in level 0, below the first level that Previous reaches.
TEST(HistoryModelTest, AFullHistoryDropsItsOldestLevel) {
    CGopherListCtrl list;
    for (int i = 1; i <= 50; ++i) {
        list.m_strHost = ("h" + std::to_string(i)).c_str();
        list.PushHistoryLevel();
        list.SaveHistoryLevel();
    }
    EXPECT_EQ(list.m_nHistoryDepth, 49);
    EXPECT_EQ(list.m_nHistoryTop, 49);
    EXPECT_EQ(list.Level(49).strHost, "h50");
    EXPECT_EQ(list.Level(1).strHost, "h2");
    EXPECT_EQ(list.Level(0).strHost, "h1");
}

TEST(HistoryModelTest, APhoneBookLevelKeepsItsOwnQuery) {
    CGopherListCtrl list;
    list.m_nKind = GOPHER_KIND_PHONE;
    list.SetPhoneQuery("smith");
    list.PushHistoryLevel();
    // Changing the current query after the first push must not alter the query already kept for
    // level 1.
    list.SetPhoneQuery("jones");
    list.PushHistoryLevel();
    EXPECT_EQ(list.Level(1).strPhoneQuery, "smith");
    EXPECT_EQ(list.Level(2).strPhoneQuery, "jones");
}

TEST_F(HistoryTest, TheHistoryListMovesAUrlToItsEnd) {
    struct Case {
        const char* pszName;
        std::vector<std::string> before;
        const char* pszUrl;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"a new URL is appended", {"a", "b"}, "c", {"a", "b", "c"}},
        {"the first moves to the end", {"a", "b", "c"}, "a", {"b", "c", "a"}},
        {"the last stays", {"a", "b", "c"}, "c", {"a", "b", "c"}},
        {"the first of an empty list", {}, "a", {"a"}},
        {"the match is exact", {"a", "A"}, "a", {"A", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Entries left by a longer earlier case may remain in the profile; setting Total to 0 for
        // the empty case is enough to hide them.
        m_pApp->WriteProfileInt("History", "Total", static_cast<int>(c.before.size()));
        for (size_t i = 0; i < c.before.size(); ++i)
            m_pApp->WriteProfileString("History", ("History" + std::to_string(i)).c_str(),
                                       c.before[i].c_str());
        RecordHistoryUrl(c.pszUrl);
        EXPECT_EQ(HistoryList(), c.after);
    }
}

TEST_F(HistoryTest, AListingRefreshedBelowForwardLevelsIsKeptForItsLevel) {
    m_server.Queue(Root());
    Open("gopher://127.0.0.1:" + m_strPort + "/1");
    ASSERT_TRUE(
        PumpUntil([&] { return !m_server.GetRequests().empty() && !m_pDoc->m_socket.m_bOpen; }, 5000));
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Docs", Docs()));
    ASSERT_NO_FATAL_FAILURE(OpenNamed("Deeper", Deeper()));
    Command(ID_VIEW_PREVIOUS);
    Command(ID_VIEW_PREVIOUS);
    m_server.Queue(Line("1Docs\t/docs") + Line("0New\t/new") + ".\r\n");
    m_pView->RefreshDirectory();
    ASSERT_TRUE(
        PumpUntil([&] { return m_server.GetRequests().size() == 4 && !m_pDoc->m_socket.m_bOpen; }, 5000));
    EXPECT_EQ(List().m_nHistoryDepth, 1);
    // The refresh at level 1 of 3 lowers the top by one, to 2: "Docs" can still be reached with
    // Next, "Deeper" cannot.
    EXPECT_EQ(List().m_nHistoryTop, 2);
    // Next and back again come from the saved lists: the refreshed listing is the level's now.
    Command(ID_VIEW_NEXT);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Inner", "Deeper"}));
    Command(ID_VIEW_PREVIOUS);
    // "New" appears only in the refreshed reply, so seeing it here rules out the list saved on the
    // first visit.
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Docs", "New"}));
    // Three openings and one refresh; Next and Previous added no request.
    EXPECT_EQ(m_server.GetRequests().size(), 4u);
}
