// The protocol engine against recording and scripted peers: the exact request of each kind, the Gopher+
// view choice, malformed and broken replies, Stop, and phone-book queries against a CSO server.
#include "Tolvex/GopherDialog.h"
#include "Tolvex/PhoneSearchDlg.h"
#include "Tolvex/SelectViewDlg.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/docview/FrameWnd.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the real document, list and socket of the window fixture against a scripted server on the
// loopback address. A test queues a reply, sets a location, connects, and runs the event loop
// until the request or the result is there.
class GopherSocketTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        // Set before the server starts: a gopher request is a single line, and its CR LF is the
        // sign that it is complete.
        m_server.SetRequestEnd("\r\n");
        ASSERT_TRUE(m_server.Start());
    }
    // The hook is static and outlives a test. Some hooks refer to local variables of the test, and
    // a failed assertion leaves the test before its own clearing line, so it is cleared here
    // before the window goes.
    void TearDown() override {
        CGopherDialog::SetModalHook({});
        GopherWindowTest::TearDown();
    }
    // A location on the scripted server.
    void SetLocation(int nKind, const char* pszSelector) {
        // Fills in the list's fields directly, without opening an item, so a test can set any kind
        // and selector. Nothing is sent until ConnectToServer is called.
        CGopherListCtrl& list = List();
        list.m_nKind = nKind;
        list.m_strHost = "127.0.0.1";
        list.m_strSelector = pszSelector;
        list.m_nPort = m_server.GetPort();
        // The list holds the port as a number and as text; both are set from the same value so
        // that they agree.
        list.m_strPort = std::to_string(m_server.GetPort()).c_str();
        list.m_strConnectedHost = "127.0.0.1";
    }
    // Completes lines that give the type, name and selector: "1Docs\t/docs" gets the host, this
    // server's port and CR LF, so opening the item leads back to the same server. The final dot is
    // left to the caller.
    std::string Listing(const std::vector<std::string>& lines) const {
        std::string s;
        for (const std::string& strLine : lines)
            s += strLine + "\t127.0.0.1\t" + std::to_string(m_server.GetPort()) + "\r\n";
        return s;
    }
    // Runs the event loop until n requests have come, at most nTimeoutMs.
    bool WaitForRequests(size_t n, int nTimeoutMs) {
        // At least n and not exactly n, because a follow-up request may already have come when the
        // condition is looked at.
        return PumpUntil([&] { return m_server.GetRequests().size() >= n; }, nTimeoutMs);
    }

    // Its list of requests grows over the whole test, which is why tests with several cases keep a
    // running count to find their own requests.
    CScriptedServer m_server;
};

} // namespace

TEST_F(GopherSocketTest, EachKindSendsItsRequestBytes) {
    struct Case {
        const char* pszName;
        int nKind;
        const char* pszSelector;
        const char* pszPlus;
        const char* pszView;
        const char* pszSearch;
        const char* pszPhone;
        std::string strExpected;
    };
    // The last row has no selector here, since its 1000 characters are built in the loop; its
    // expected request is built there too.
    const Case cases[] = {
        {"directory", GOPHER_KIND_DIRECTORY, "/docs", "", "", "", "", "/docs\r\n"},
        {"root directory", GOPHER_KIND_DIRECTORY, "", "", "", "", "", "\r\n"},
        {"text", GOPHER_KIND_TEXT, "/a b.txt", "", "", "", "", "/a b.txt\r\n"},
        {"search", GOPHER_KIND_SEARCH, "/idx", "", "", "cats OR dogs", "", "/idx\tcats OR dogs\r\n"},
        {"search with an empty selector", GOPHER_KIND_SEARCH, "", "", "", "q", "", "\tq\r\n"},
        {"search keeps its text in Gopher+ mode", GOPHER_KIND_SEARCH, "/idx", "+", "", "q", "",
         "/idx\tq\r\n"},
        {"Gopher+ attributes", GOPHER_KIND_TEXT, "/x", "+", "", "", "", "/x\t!\r\n"},
        {"Gopher+ view", GOPHER_KIND_TEXT, "/x", "0", "text/plain", "", "", "/x\t+text/plain\r\n"},
        {"phone book", GOPHER_KIND_PHONE, "", "", "", "", "smith department=sales",
         "ph smith department=sales\r\n"},
        {"a selector of 1000 characters", GOPHER_KIND_TEXT, nullptr, "+", "", "", "", ""},
    };
    // Counts the requests of all cases so far. Ten cases, three of them with the "+" mark and so
    // with a second request, end at 13.
    size_t nRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strLong(1000, 's');
        SetLocation(c.nKind, c.pszSelector ? c.pszSelector : strLong.c_str());
        // The mark, view, search text and phone query are all set again for each case, so nothing
        // left from the one before can get into the request.
        List().m_strPlus = c.pszPlus;
        m_pDoc->m_socket.m_strView = c.pszView;
        List().SetSearchText(c.pszSearch);
        List().SetPhoneQuery(c.pszPhone);
        m_server.Queue("");
        m_pDoc->m_socket.ConnectToServer("127.0.0.1");
        ASSERT_TRUE(WaitForRequests(++nRequests, 5000));
        // The request of this case, whatever followed it meanwhile.
        EXPECT_EQ(m_server.GetRequests()[nRequests - 1], c.pszSelector ? c.strExpected : strLong + "\t!\r\n");
        ASSERT_TRUE(WaitForReply());
        // An attribute reply without views ends in a plain request of the item (a search too).
        if (std::string(c.pszPlus) == "+") {
            // The second request has to be counted here, or the next case would compare its
            // expectation with this one.
            ASSERT_TRUE(WaitForRequests(++nRequests, 5000));
            ASSERT_TRUE(WaitForReply());
        }
        List().m_strPlus.Empty();
    }
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// Each case makes three requests: the listing, the item's attributes and the item itself. The
// choice in the dialog decides whether the last one names a view; closing the dialog still fetches
// the item, by its plain selector.
TEST_F(GopherSocketTest, AGopherPlusTextAsksForItsViewAndFetchesTheChosenOne) {
    struct Case {
        const char* pszName;
        int nChoice; // -1: the dialog is closed without a choice
        std::string strSecondRequest;
    };
    const Case cases[] = {
        {"a view chosen", 1, "/guide\t+text/html\r\n"},
        {"no view chosen", -1, "/guide\r\n"},
    };
    size_t nRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SetLocation(GOPHER_KIND_DIRECTORY, "");
        m_server.Queue(Listing({"0Guide\t/guide", "1Docs\t/docs"}) + ".\r\n");
        m_pDoc->m_socket.ConnectToServer("127.0.0.1");
        ASSERT_TRUE(WaitForRequests(++nRequests, 5000));
        ASSERT_TRUE(WaitForReply());
        ASSERT_EQ(ItemNames(), (std::vector<std::string>{"Guide", "Docs"}));

        // The item is a Gopher+ one: its mark opens it with an attribute request first.
        List().m_columns[4].SetAt(0, "+");
        // Both replies are queued before the item is opened, in the order in which they will be
        // asked for, because the second request follows without the test having a turn.
        m_server.Queue("+-2\r\n+INFO: 0Guide\t/guide\t127.0.0.1\t70\t+\r\n+VIEWS:\r\n text/plain: <1k>\r\n"
                       " text/html: <2k>\r\n");
        m_server.Queue("+-1\r\nThe guide.\r\n");
        std::vector<std::string> shown;
        // Stands in for the dialog's modal loop. A dialog of another class is cancelled, which
        // leaves the list of shown views empty and fails the check below.
        CGopherDialog::SetModalHook([&](CGopherDialog& dlg) -> INT_PTR {
            auto* pSelect = dynamic_cast<CSelectViewDlg*>(&dlg);
            if (!pSelect)
                return IDCANCEL;
            // The list shows the array from its end: the views in the order the server gave them.
            for (int i = pSelect->m_nViews - 1; i >= 0; --i)
                shown.push_back(pSelect->m_viewArray[i].str());
            // The choice counts in the order shown, not in the array's. The array holds text/html
            // at 0 and text/plain at 1, and yet choice 1 must request text/html, the second one
            // shown. The request carries the bare name, without the leading blank and the size.
            pSelect->m_nChosen = c.nChoice;
            return c.nChoice >= 0 ? IDOK : IDCANCEL;
        });
        List().OpenItem(0);
        ASSERT_TRUE(WaitForRequests(nRequests + 2, 5000));
        // A closed socket alone is not enough, since the attribute connection closes too. The two
        // lines are the "+-1" header, which a text shows, and the body.
        ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && TextLines().size() == 2; }, 5000));
        const std::vector<std::string> requests = m_server.GetRequests();
        EXPECT_EQ(requests[nRequests], "/guide\t!\r\n");
        EXPECT_EQ(requests[nRequests + 1], c.strSecondRequest);
        // The first case uses requests 0 to 2 and leaves the count at 3, so the second finds its
        // listing at 3 and its other two at 4 and 5.
        nRequests += 2;
        EXPECT_EQ(shown, (std::vector<std::string>{" text/plain: <1k>", " text/html: <2k>"}));
        EXPECT_EQ(TextLines(), (std::vector<std::string>{"+-1", "The guide."}));
        // The hook refers to this round's variables, so it must not outlive the round.
        CGopherDialog::SetModalHook({});
        List().m_nKind = GOPHER_KIND_DIRECTORY;
    }
}

// Whatever arrived before the connection ended stays in the list, even the half line "1Hal". A
// close without the final dot still counts as complete; a reset is what turns the status into an
// error.
TEST_F(GopherSocketTest, MalformedAndBrokenRepliesShowWhatArrived) {
    struct Case {
        const char* pszName;
        CScriptedServer::Reply reply;
        std::vector<std::string> names;
        const char* pszStatus;
    };
    const std::string strPort = std::to_string(m_server.GetPort());
    const Case cases[] = {
        {"no final dot", {"1A\t/a\th\t70\r\n0B\t/b\th\t70\r\n"}, {"A", "B"}, "Connection complete"},
        {"LF line ends and missing fields",
         {"1A\t/a\n0B\n\n9C\t/c\th\n"},
         {"A", "B", "C"},
         "Connection complete"},
        {"a close in the middle of a line", {"1A\t/a\th\t70\r\n1Hal"}, {"A", "Hal"}, "Connection complete"},
        {"a reset after some items",
         {"1A\t/a\th\t70\r\n1B\t/b\th\t70\r\n", false, false, true},
         {"A", "B"},
         "Connection Error"},
        {"nothing at all", {""}, {"This directory is empty"}, "Connection complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SetLocation(GOPHER_KIND_DIRECTORY, "/x");
        m_server.Queue(c.reply);
        m_pDoc->m_socket.ConnectToServer("127.0.0.1");
        // The empty reply ends this wait as well, because its placeholder is a row of the list.
        ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && !ItemNames().empty(); }, 5000));
        EXPECT_EQ(ItemNames(), c.names);
        EXPECT_EQ(StatusText(), c.pszStatus);
    }
    // Looks at what the last case left, so the empty reply must stay last in the table. The raw
    // column keeps the item type in front, here 3, which ItemNames leaves out; column 2 is the
    // host.
    EXPECT_EQ(List().m_columns[0][0], "3This directory is empty");
    EXPECT_EQ(List().m_columns[2][0], "(null)");
    // A connection that breaks after it was made reports in the status bar alone, unlike a refused
    // one, which also brings up a box.
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(GopherSocketTest, StopEndsATextThatNeverEnds) {
    SetLocation(GOPHER_KIND_TEXT, "/endless");
    CScriptedServer::Reply reply;
    reply.strBytes = "first line\r\nsecond line\r\n";
    // The server sends the two lines and then keeps the connection open, so the text can end only
    // through Stop.
    reply.bStall = true;
    m_server.Queue(reply);
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return TextLines().size() == 2; }, 5000));
    EXPECT_TRUE(m_pDoc->m_socket.m_bOpen);
    // SendMessage returns after the command has been handled, so the results can be checked at
    // once without running the event loop.
    m_pView->SendMessage(WM_COMMAND, ID_VIEW_STOP, 0);
    EXPECT_FALSE(m_pDoc->m_socket.m_bOpen);
    EXPECT_EQ(StatusText(), "Connection interrupted by user");
    // Stop ends the connection but keeps the lines already shown.
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"first line", "second line"}));
}

TEST_F(GopherSocketTest, ARefusedConnectionSaysSo) {
    SetLocation(GOPHER_KIND_DIRECTORY, "");
    // Must come after SetLocation, which sets the port of the running server. Nothing listens on
    // the free port, so the connection is refused.
    List().m_nPort = FindFreeLoopbackPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    // The refusal is reported through the event loop, so the box is waited for and not expected
    // right after the call.
    ASSERT_TRUE(PumpUntil([&] { return m_boxes.GetCount() == 1; }, 5000));
    EXPECT_EQ(m_boxes.GetAt(0).strCaption, "Connection Error");
    EXPECT_EQ(m_boxes.GetAt(0).strText, "Unable to connect\nCommunication Halted");
    EXPECT_EQ(StatusText(), "Connection Error");
    EXPECT_FALSE(m_pDoc->m_socket.m_bOpen);
}

// Two servers take part: the scripted one gives a listing with one phone-book item, and the CSO
// server answers the query sent on opening it. After a final code the client sends "quit"; if the
// server hangs up first, there is just the query.
TEST_F(GopherSocketTest, PhoneBookQueriesAreAnsweredAndEndWithQuit) {
    CCsoServer cso;
    ASSERT_TRUE(cso.Start());
    struct Case {
        const char* pszName;
        CCsoServer::Reply reply;
        std::vector<std::string> lines;
        bool bQuit;
    };
    const Case cases[] = {
        {"two entries",
         {"102:There were 2 matches to your request.\r\n-200:1:         name: Ann Smith\r\n"
          "-200:1:   department: sales\r\n-200:2:         name: Bob Smith\r\n200:Ok.\r\n"},
         {"There were 2 matches to your request.", "", "         name: Ann Smith", "   department: sales", "",
          "         name: Bob Smith", "Ok."},
         true},
        {"no match", {"501:No matches to your query.\r\n"}, {"No matches to your query."}, true},
        {"too many matches", {"502:Too many entries to print.\r\n"}, {"Too many entries to print."}, true},
        {"a server that hangs up", {"-200:1:  name: Cy\r\n", true}, {"", "  name: Cy"}, false},
    };
    // Running totals over the cases, as the CSO server keeps all lines and connections. The lines
    // grow by 2, 2, 2 and 1 to 7.
    size_t nLines = 0;
    int nConnections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SetLocation(GOPHER_KIND_DIRECTORY, "");
        // The tab at the end gives the item an empty selector; without it the host would land in
        // the selector's field.
        m_server.Queue(Listing({"2Phone book\t"}) + ".\r\n");
        m_pDoc->m_socket.ConnectToServer("127.0.0.1");
        ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000));
        // Listing wrote the scripted server's port. Changing the port column once the item is
        // there sends the query to the CSO server instead.
        List().m_columns[3].SetAt(0, std::to_string(cso.GetPort()).c_str());
        cso.Queue(c.reply);
        CGopherDialog::SetModalHook([](CGopherDialog& dlg) -> INT_PTR {
            auto* pPhone = dynamic_cast<CPhoneSearchDlg*>(&dlg);
            if (!pPhone)
                return IDCANCEL;
            pPhone->m_strGeneral = "smith";
            pPhone->m_values[4] = "sales";
            // The composed query replaces the general text: "smith" with value 4 set to "sales"
            // becomes "smith department=sales", and the socket puts "ph " in front.
            pPhone->m_strGeneral = CPhoneSearchDlg::ComposeQuery(pPhone->m_strGeneral, pPhone->m_values);
            pPhone->m_bAccepted = TRUE;
            return IDOK;
        });
        List().OpenItem(0);
        ++nConnections;
        // Compares the whole text and not just its length, so the empty line before each entry
        // counts too.
        ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && TextLines() == c.lines; }, 5000))
            << (TextLines().empty() ? "" : TextLines().back());
        EXPECT_EQ(List().m_nKind, GOPHER_KIND_PHONE);
        nLines += c.bQuit ? 2 : 1;
        ASSERT_TRUE(cso.WaitForLines(nLines, 5000));
        ASSERT_TRUE(cso.WaitForClosed(nConnections, 5000));
        const std::vector<std::string> lines = cso.GetLines();
        // The query is the first line of this case: index 0 of 2 lines in the first case, index 6
        // of 7 in the last, which has no "quit" after it.
        EXPECT_EQ(lines[nLines - (c.bQuit ? 2 : 1)], "ph smith department=sales");
        if (c.bQuit) {
            EXPECT_EQ(lines[nLines - 1], "quit");
        }
        CGopherDialog::SetModalHook({});
    }
}

TEST_F(GopherSocketTest, TheWindowClosedWhileTheViewDialogRunsLeavesNothingBehind) {
    SetLocation(GOPHER_KIND_DIRECTORY, "");
    m_server.Queue(Listing({"0Guide\t/guide"}) + ".\r\n");
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000));
    List().m_columns[4].SetAt(0, "+");
    // Two views, so that the dialog has a choice to offer and the hook gets its turn.
    m_server.Queue("+-2\r\n+VIEWS:\r\n text/plain: <1k>\r\n text/html: <2k>\r\n");
    bool bAsked = false;
    // While the dialog's loop runs, the user closes the program: window, view and document go.
    CGopherDialog::SetModalHook([&](CGopherDialog&) -> INT_PTR {
        // From here on the list, view and document are gone, so the rest of the test uses just the
        // flag and the server.
        bAsked = true;
        m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        m_pApp->m_pMainWnd = nullptr;
        m_pDoc.reset();
        // OK is the answer that would normally go on to fetch a view, so a missing third request
        // shows that the code after the dialog noticed the document was gone.
        return IDOK;
    });
    List().OpenItem(0);
    ASSERT_TRUE(PumpUntil([&] { return bAsked; }, 5000));
    // Nothing more is asked for, and nothing of the document is touched (the sanitizers would say so).
    PumpUntil([] { return false; }, 200);
    // The two are the listing and the attribute request.
    EXPECT_EQ(m_server.GetRequests().size(), 2u);
}
