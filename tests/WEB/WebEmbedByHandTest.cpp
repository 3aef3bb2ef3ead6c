// The real browser on its own X display showing another program's document in place: the server's
// in-place window really inside the browser's window (the X server's window tree and a screenshot),
// its end at the next page, Back to it, the browser's keys and menu from the server's window, the end
// of the server when the browser closes, a server that crashes in place, and the server's resize bar
// and drop target as a user meets them.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const fs::path g_bin = fs::path(ORVANTA_BINARY_DIR) / "bin";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits, at most the bound, for the condition.
template <class F> bool WaitFor(F condition, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int Count(const std::string& strText, const std::string& strWhat) {
    int n = 0;
    for (size_t nPos = strText.find(strWhat); nPos != std::string::npos;
         nPos = strText.find(strWhat, nPos + 1))
        ++n;
    return n;
}

class WebEmbedByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        setenv("ORVANTA_EMBED_PEER_LOG", PeerLog().c_str(), 1);
        CChildProcess registration(g_bin / "embed_peer", {"/regserver"});
        ASSERT_TRUE(registration.Started());
        int nStatus = 0;
        ASSERT_TRUE(registration.WaitForExit(std::chrono::seconds(60), nStatus));
        fs::remove(PeerLog());
    }
    // bLogBoxes: message boxes are logged and answered by themselves, else they show.
    void StartWeb(const std::string& strUrl, bool bLogBoxes) {
        if (bLogBoxes)
            setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        else
            unsetenv("ORVANTA_MSGBOX_LOG");
        setenv("ORVANTA_TRACE", "1", 1);
        m_pWeb = std::make_unique<CChildProcess>(g_bin / "web", std::vector<std::string>{strUrl}, TraceLog());
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow(" - web$");
        ASSERT_NE(m_nMain, 0u) << "the browser's window did not show";
    }
    fs::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    fs::path PeerLog() const { return m_env.Root() / "peer.log"; }
    fs::path TraceLog() const { return m_env.Root() / "web-trace.log"; }
    // A plain text page of the test's own, by its URL; the browser's title names it.
    std::string TextPage(const std::string& strName, const std::string& strText) {
        const fs::path page = m_env.TempDir() / strName;
        std::ofstream(page) << strText;
        return "file:///Z:" + page.string();
    }
    // Types the URL into the browser's URL box, which has the keyboard, and goes there.
    void GoTo(const std::string& strUrl) {
        ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
        ASSERT_TRUE(CXdotool::Type(strUrl));
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
    }
    // Gives the browser's own window the keyboard back from the server's: a click on its bars, just
    // above the server's window.
    void ClickBrowserBars(unsigned long nServer) {
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        const std::optional<CScreenRect> server = CXdotool::ScreenRect(nServer);
        ASSERT_TRUE(main.has_value() && server.has_value());
        ASSERT_GT(server->y, main->y + 4);
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx - 8, server->y - 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }
    // A click in the middle of the browser's page gives the browser the keyboard.
    void ClickPage() {
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }
    std::string WindowName() {
        return CXdotool::Run({"getwindowname", std::to_string(m_nMain)}).value_or("");
    }
    std::string Log() const { return ReadText(PeerLog()); }
    // The X window id of the server's in-place frame, once it has said it is shown.
    unsigned long ShownWindow() {
        const std::string strLog = Log();
        const size_t nPos = strLog.rfind("window ");
        return nPos == std::string::npos ? 0 : std::stoul(strLog.substr(nPos + 7));
    }
    // Whether the window is a descendant of the browser's window in the X server's tree.
    bool InsideBrowser(unsigned long nWindow) {
        char szId[32];
        std::snprintf(szId, sizeof szId, "0x%lx", nWindow);
        const std::string strTree =
            ShellOutput("xwininfo -tree -id " + std::to_string(m_nMain) + " 2>/dev/null");
        return strTree.find(std::string(szId) + " ") != std::string::npos;
    }
    // The screen's pixel at x, y as ImageMagick names it, from a screenshot of the whole display.
    std::string PixelAt(int x, int y) {
        const fs::path shot = m_env.Root() / "screen.png";
        ShellOutput("xwd -root -silent | convert xwd:- png:'" + shot.string() + "'");
        return ShellOutput("convert '" + shot.string() + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}]' info:");
    }

    // The pixel at x, y of the browser's window (its own picture, with the windows inside it).
    std::string BrowserPixelAt(int x, int y) {
        const fs::path shot = m_env.Root() / "browser.png";
        ShellOutput("xwd -id " + std::to_string(m_nMain) + " -silent | convert xwd:- png:'" + shot.string() +
                    "'");
        return ShellOutput("convert '" + shot.string() + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}]' info:");
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CChildProcess> m_pWeb;
    unsigned long m_nMain = 0;
};

TEST_F(WebEmbedByHandTest, TheServersWindowIsInsideTheBrowserUntilTheNextPageAndComesBackWithBack) {
    const fs::path page = m_env.TempDir() / "after.txt";
    std::ofstream(page) << "the page after";
    StartWeb("orvtest:in-place", false);
    ASSERT_TRUE(WaitFor([&] { return ShownWindow() != 0; })) << Log();
    const unsigned long nServer = ShownWindow();
    ASSERT_TRUE(WaitFor([&] { return InsideBrowser(nServer); }))
        << "the server's window is not in the browser's";

    // The server's green view fills the browser's view: the middle of the browser's window shows it.
    const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(WaitFor([&] {
        return PixelAt(main->x + main->cx / 2, main->y + main->cy * 2 / 3).find("(0,160,80)") !=
               std::string::npos;
    })) << PixelAt(main->x + main->cx / 2, main->y + main->cy * 2 / 3);

    // The next page ends the server and takes its window out. The server's window has the keyboard; a
    // click on the browser's own bars, just above the server's window, gives it back to the browser.
    const std::optional<CScreenRect> server = CXdotool::ScreenRect(nServer);
    ASSERT_TRUE(server.has_value());
    ASSERT_GT(server->y, main->y + 4);
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx - 8, server->y - 3));
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
    ASSERT_TRUE(CXdotool::Type("file:///Z:" + page.string()));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 1; })) << Log();
    EXPECT_FALSE(InsideBrowser(nServer));

    // Back shows the embedded page again: a new server, in place again.
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "p"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "shown\n") == 2; })) << Log();
    // (The X server may give the new window the old one's id.)
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "window ") == 2 && InsideBrowser(ShownWindow()); }))
        << Log() << ShellOutput("xwininfo -tree -id " + std::to_string(m_nMain)) << ReadText(BoxLog());

    EXPECT_EQ(ReadText(BoxLog()), "");

    // The browser going while the server is active ends the server too. Its in-place menu has no File
    // menu, and these displays have no window manager to close the window: its display connection is
    // cut, as when the window is killed.
    ShellOutput("xdotool windowkill " + std::to_string(m_nMain));
    int nStatus = 0;
    ASSERT_TRUE(m_pWeb->WaitForExit(std::chrono::seconds(30), nStatus)) << Log();
    EXPECT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 2; })) << Log();
}

// While the server's document is active in place the browser's frame shows its in-place menu, whose
// commands reach the browser: History > Previous Page goes back and ends the server, Page > Close ends
// it; afterwards the frame's own menu is back.
TEST_F(WebEmbedByHandTest, TheBrowsersInPlaceMenuServesWhileTheServerIsActive) {
    StartWeb(TextPage("before.txt", "the page before"), false);
    ASSERT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_NO_FATAL_FAILURE(GoTo("orvtest:in-place"));
    ASSERT_TRUE(WaitFor([&] { return ShownWindow() != 0 && InsideBrowser(ShownWindow()); })) << Log();
    EXPECT_TRUE(WaitFor([&] { return Count(ReadText(TraceLog()), "shows its in-place menu") == 1; }))
        << ReadText(TraceLog());
    EXPECT_EQ(Count(ReadText(TraceLog()), "shows its own menu again"), 0);

    ASSERT_NO_FATAL_FAILURE(ClickBrowserBars(ShownWindow()));
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "p"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 1; })) << Log();
    EXPECT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    EXPECT_TRUE(WaitFor([&] { return Count(ReadText(TraceLog()), "shows its own menu again") == 1; }))
        << ReadText(TraceLog());

    // Next Page brings the server back; Page > Close of the in-place menu ends it.
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "n"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "window ") == 2 && InsideBrowser(ShownWindow()); }))
        << Log();
    EXPECT_TRUE(WaitFor([&] { return Count(ReadText(TraceLog()), "shows its in-place menu") == 2; }));
    ASSERT_NO_FATAL_FAILURE(ClickBrowserBars(ShownWindow()));
    ASSERT_TRUE(CXdotool::Keys({"alt+p", "c"}));
    // The typed URL was the user's change: the browser asks whether to save it; the answer is No.
    const unsigned long nBox = CXdotool::WaitForWindow("^web$");
    ASSERT_NE(nBox, 0u) << Log();
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"alt+n"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 2; })) << Log();
    EXPECT_TRUE(WaitFor([&] { return Count(ReadText(TraceLog()), "shows its own menu again") == 2; }));
    EXPECT_TRUE(m_pWeb->Running());
}

// While the server's window has the keyboard, the keys it does not take are the browser's: its in-place
// keys run its commands, Alt and a letter of its in-place menu open that menu, any other is dropped.
TEST_F(WebEmbedByHandTest, TheBrowsersInPlaceKeysAndMenuServeFromTheServersWindow) {
    StartWeb(TextPage("before.txt", "the page before"), false);
    ASSERT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_NO_FATAL_FAILURE(GoTo("orvtest:in-place"));
    ASSERT_TRUE(WaitFor([&] { return ShownWindow() != 0 && InsideBrowser(ShownWindow()); })) << Log();
    // A click into the server's window gives it the keyboard. (Its place on the screen is the X server's
    // absolute one: the window is a child of the browser's.)
    const unsigned long nServer = ShownWindow();
    const CScreenRect place = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
    const int x = place.x, y = place.y, cx = place.cx, cy = place.cy;
    ASSERT_TRUE(x >= 0 && y >= 0 && cx > 0 && cy > 0);
    ASSERT_TRUE(CXdotool::Click(x + cx / 2, y + cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(nServer))
        << "focus " << CXdotool::Run({"getwindowfocus", "-f"}).value_or("?") << " server " << nServer;

    // F5 is Refresh of the browser's in-place keys; F9 is none of its keys.
    const std::string strF5 = "key " + std::to_string(0x74) + " (1) ran a command";
    const std::string strF9 = "key " + std::to_string(0x78) + " (1) is none of the frame's";
    ASSERT_TRUE(CXdotool::Keys({"F9", "F5"}));
    EXPECT_TRUE(WaitFor([&] {
        const std::string strTrace = ReadText(TraceLog());
        return Count(strTrace, strF9) == 1 && Count(strTrace, strF5) == 1;
    })) << ReadText(TraceLog());
    EXPECT_EQ(Count(Log(), "end\n"), 0) << Log();

    // Alt+H opens History, whose Previous Page goes back to the page before and ends the server.
    ASSERT_TRUE(CXdotool::Keys({"alt+h"}));
    ASSERT_TRUE(WaitFor([&] { return Count(ReadText(TraceLog()), "opened the frame's menu") == 1; }))
        << ReadText(TraceLog());
    ASSERT_TRUE(CXdotool::Keys({"p"}));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 1; })) << Log() << ReadText(TraceLog());
    EXPECT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    EXPECT_TRUE(m_pWeb->Running());
}

// A command that the server posts to its outermost window reaches the browser, as in-place documents
// of one process would post it; a close or a control's notification posted there stays in the server.
TEST_F(WebEmbedByHandTest, TheServersOutermostWindowIsTheBrowsersForCommandsAlone) {
    setenv("ORVANTA_EMBED_PEER_POST", "32800", 1);
    StartWeb(TextPage("before.txt", "the page before"), true);
    unsetenv("ORVANTA_EMBED_PEER_POST");
    ASSERT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_NO_FATAL_FAILURE(GoTo("orvtest:posting"));
    ASSERT_TRUE(WaitFor([&] { return Log().find("outermost ") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("outermost other"), std::string::npos) << Log();
    // Previous Page: the browser shows the page before and the server ends.
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "end\n") == 1; })) << Log();
    EXPECT_TRUE(WaitFor([&] { return WindowName().find("before.txt") != std::string::npos; }))
        << WindowName();
    EXPECT_TRUE(m_pWeb->Running()) << "the close posted in the server reached the browser";
    EXPECT_EQ(ReadText(BoxLog()), "");
}

TEST_F(WebEmbedByHandTest, AServerThatCrashesInPlaceEndsTheEmbeddingWithAMessage) {
    setenv("ORVANTA_EMBED_PEER_CRASH", "1", 1);
    StartWeb("orvtest:crash", true);
    unsetenv("ORVANTA_EMBED_PEER_CRASH");
    ASSERT_TRUE(WaitFor([&] { return ReadText(BoxLog()).find("ended unexpectedly") != std::string::npos; }))
        << ReadText(BoxLog());
    EXPECT_TRUE(m_pWeb->Running()) << "the browser went with its server";
    EXPECT_NE(CXdotool::WaitForWindow(" - web$"), 0u);
}

// The server's frame shows its hatched border with handles around its view inside the browser; dragging
// a handle asks the browser for another place, which keeps the object at the whole view; a text and a
// file dragged from another program over the object are refused and reach neither the server's view nor
// the browser.
TEST_F(WebEmbedByHandTest, TheServersResizeBarShowsAndItsDropTargetRefusesDrops) {
    StartWeb("orvtest:frame", true);
    ASSERT_TRUE(WaitFor([&] { return ShownWindow() != 0; })) << Log();
    const unsigned long nServer = ShownWindow();
    ASSERT_TRUE(WaitFor([&] { return InsideBrowser(nServer); }))
        << "the server's window is not in the browser's";
    const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
    ASSERT_TRUE(main.has_value());
    const std::string strTitle = CXdotool::Run({"getwindowname", std::to_string(m_nMain)}).value_or("");
    // The browser may lay its view out again as the object comes in place: the object's size is the last
    // one the browser gave it (the server logs each), or the first when it gave no other.
    const auto LastRects = [&] {
        const std::string strLog = Log();
        const size_t nPos = strLog.rfind("rects ");
        std::pair<int, int> rects{-1, -1};
        if (nPos != std::string::npos)
            std::istringstream(strLog.substr(nPos + 6)) >> rects.first >> rects.second;
        return rects;
    };
    WaitFor(
        [&] {
            const CScreenRect now = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
            return LastRects() == std::make_pair(now.cx, now.cy);
        },
        std::chrono::seconds(5));
    const CScreenRect server = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
    ASSERT_GT(server.cx, 100);
    ASSERT_GT(server.cy, 100);

    // Where the resize bar lies in the server's window, as the server says; it reaches the window's right
    // and bottom edges.
    int bx = 0, by = 0;
    {
        const std::string strLog = Log();
        const size_t nPos = strLog.find("bar ");
        ASSERT_NE(nPos, std::string::npos) << strLog;
        std::istringstream(strLog.substr(nPos + 4)) >> bx >> by;
    }
    const int bcx = server.cx - bx, bcy = server.cy - by;
    ASSERT_GT(bcx, 100);
    ASSERT_GT(bcy, 100);
    bx += server.x;
    by += server.y;

    // In the browser's picture: black handles in the corners, the hatched ring (white between its lines)
    // along the edge, the server's green view inside.
    const int x0 = bx - main->x, y0 = by - main->y;
    struct Probe {
        const char* pszWhat;
        int x, y;
        const char* pszColour;
    };
    const Probe probes[] = {
        {"the top left handle", x0 + 2, y0 + 2, "(0,0,0)"},
        {"the bottom right handle", x0 + bcx - 3, y0 + bcy - 3, "(0,0,0)"},
        {"the ring between its lines", x0 + 1, y0 + 21, "(255,255,255)"},
        {"the view inside the ring", x0 + bcx / 2, y0 + bcy * 2 / 3, "(0,160,80)"},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.pszWhat);
        EXPECT_TRUE(WaitFor(
            [&] { return BrowserPixelAt(probe.x, probe.y).find(probe.pszColour) != std::string::npos; },
            std::chrono::seconds(10)))
            << BrowserPixelAt(probe.x, probe.y);
    }

    // The bottom right handle dragged up and left: the browser places the object anew, over its whole view.
    const int nRects = Count(Log(), "rects ");
    ASSERT_TRUE(CXdotool::Drag(bx + bcx - 3, by + bcy - 3, bx + bcx - 63, by + bcy - 43));
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "rects ") > nRects; })) << Log();
    const std::string strLog = Log();
    EXPECT_EQ(strLog.substr(strLog.rfind("rects ")),
              "rects " + std::to_string(server.cx) + " " + std::to_string(server.cy) + "\n");
    const CScreenRect after = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
    EXPECT_EQ(after, server);

    // A drag from another program over the object is refused.
    const fs::path result = m_env.Root() / "drag.txt";
    const fs::path file = m_env.TempDir() / "dragged.txt";
    std::ofstream(file) << "a file dragged over the object";
    CChildProcess source(g_bin / "drag_source", {result.string(), file.string()});
    ASSERT_TRUE(source.Started());
    const unsigned long nSource = CXdotool::WaitForWindow("^drag source$");
    ASSERT_NE(nSource, 0u) << "the drag source did not show";
    const std::optional<CScreenRect> from = CXdotool::Geometry(nSource);
    ASSERT_TRUE(from.has_value());
    ASSERT_TRUE(
        CXdotool::Drag(from->x + from->cx / 2, from->y + from->cy / 2, bx + bcx / 2, by + bcy * 2 / 3));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(result); })) << "the drag did not end";
    EXPECT_EQ(ReadText(result), "ignore");
    int nStatus = 0;
    EXPECT_TRUE(source.WaitForExit(std::chrono::seconds(10), nStatus));

    // Nothing moved: the same object in place, the same page in the browser, no message.
    EXPECT_EQ(Count(Log(), "url "), 1) << Log();
    EXPECT_EQ(Count(Log(), "end\n"), 0) << Log();
    EXPECT_TRUE(InsideBrowser(nServer));
    EXPECT_EQ(CXdotool::Run({"getwindowname", std::to_string(m_nMain)}).value_or(""), strTitle);
    EXPECT_EQ(ReadText(BoxLog()), "");
}

} // namespace
