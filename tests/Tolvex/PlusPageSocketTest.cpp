// The Gopher+ page's attribute request: the exact request for selectors of any length, the page's four
// texts from pygopherd's answer, and a refused connection told once.
#include "Tolvex/PlusPageSocket.h"
#include "Tolvex/GopherPlusPage.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>

// Runs CPlusPageSocket against a peer on the loopback address and reads what it leaves in the
// CGopherPlusPage handed to GetInfo. GetInfo returns before the answer is in, so a test pumps the
// event loop until IsDone holds and only then looks at the page, the server's request log or the
// recorded message boxes. Scripted replies pin the exact bytes, pygopherd gives a real answer, and
// a port without a listener and an unresolvable name cover the failures.
TEST_F(GopherWindowTest, TheAttributeRequestHoldsTheWholeSelector) {
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    const std::string strLong(1000, 'q');
    const std::string selectors[] = {"/about.txt", "", strLong};
    size_t n = 0;
    // One server takes all the connections, so its log grows by one request a pass: n follows the
    // count and back() is the current request. The empty selector must still give a full line,
    // "\t!\r\n".
    for (const std::string& strSelector : selectors) {
        server.Queue("+-2\r\n+INFO: 0About\t" + strSelector +
                     "\th\t70\t+\r\n+VIEWS:\r\n text/plain: <1k>\r\n");
        CGopherPlusPage page;
        CPlusPageSocket socket;
        socket.GetInfo("127.0.0.1", static_cast<UINT>(server.GetPort()), strSelector.c_str(), &page);
        ASSERT_TRUE(PumpUntil([&] { return socket.IsDone(); }, 5000));
        ASSERT_EQ(server.GetRequests().size(), ++n);
        EXPECT_EQ(server.GetRequests().back(), strSelector + "\t!\r\n");
        // Tabs of the INFO line come back as #, and its line end is gone; the empty selector
        // leaves "0About##h#70#+".
        EXPECT_EQ(page.m_strInfo, "0About#" + strSelector + "#h#70#+");
        EXPECT_EQ(page.m_strViews, " text/plain: <1k>\r\n");
    }
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(GopherWindowTest, PygopherdDescribesAnItemOnItsGopherPlusPage) {
    CPygopherd server(m_env.Root() / "pygopherd");
    ASSERT_TRUE(server.Start()) << server.GetError();
    CGopherPlusPage page;
    CPlusPageSocket socket;
    socket.GetInfo("127.0.0.1", static_cast<UINT>(server.GetPort()), "/about.txt", &page);
    ASSERT_TRUE(PumpUntil([&] { return socket.IsDone(); }, 10000));
    // The 28 characters end inside the address, ahead of the port, which is whatever this server
    // was given.
    EXPECT_EQ(page.m_strInfo.Left(28), "0about.txt#/about.txt#127.0.");
    EXPECT_NE(page.m_strAdmin.Find("Admin:"), -1) << page.m_strAdmin.str();
    EXPECT_EQ(page.m_strViews, " text/plain: <0k>\r\n");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(GopherWindowTest, ARefusedAttributeRequestIsToldOnceAndAnUnknownHostNotAtAll) {
    CGopherPlusPage page;
    CPlusPageSocket socket;
    socket.GetInfo("127.0.0.1", static_cast<UINT>(FindFreeLoopbackPort()), "/x", &page);
    ASSERT_TRUE(PumpUntil([&] { return socket.IsDone(); }, 5000));
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetAt(0).strCaption, "Connection Error");
    EXPECT_EQ(m_boxes.GetAt(0).strText, "Unable to connect\nCommunication Halted");
    CPlusPageSocket unknown;
    unknown.GetInfo("no-such-host.invalid", 70, "/x", &page);
    ASSERT_TRUE(PumpUntil([&] { return unknown.IsDone(); }, 10000));
    // The count still includes the refused connection's box, so 1 means the failed lookup added
    // none.
    EXPECT_EQ(m_boxes.GetCount(), 1);
    EXPECT_TRUE(page.m_strInfo.IsEmpty());
}
