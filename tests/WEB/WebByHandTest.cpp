// The real web program in a real window, driven as a person does: its menus with the keyboard alone, and
// URLs typed into the URL box.
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

// A page that a scripted peer sends for one request; the window shows its title.
std::string PageReply(const std::string& strTitle) {
    const std::string strBody =
        "<html><head><title>" + strTitle + "</title></head><body>" + strTitle + "</body></html>";
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(strBody.size()) +
           "\r\n\r\n" + strBody;
}

// The request line of a recorded request, or "<nothing>" for a connection that sent nothing.
std::string RequestLine(const std::string& strRequest) {
    return strRequest.empty() ? "<nothing>" : strRequest.substr(0, strRequest.find("\r\n"));
}

// The text as a regular expression that matches it literally.
std::string Literal(const std::string& strText) {
    std::string strPattern;
    for (char ch : strText) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            strPattern += '\\';
        strPattern += ch;
    }
    return strPattern;
}

std::string Exactly(const std::string& strText) {
    return "^" + Literal(strText) + "$";
}

// The browser started on its own display, with a scripted web server beside it.
class WebByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        ASSERT_TRUE(m_server.Start());
        // Without the log, message boxes show as a person sees them.
        if (m_bLogBoxes)
            setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        else
            unsetenv("ORVANTA_MSGBOX_LOG");
        m_pWeb = std::make_unique<CChildProcess>(g_webProgram);
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow(" - web$");
        ASSERT_NE(m_nMain, 0u) << "the browser's window did not show";
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        m_main = *main;
        // A click on the page area gives the window the keyboard, as it does for a person.
        ASSERT_TRUE(CXdotool::Click(m_main.x + m_main.cx / 2, m_main.y + m_main.cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }

    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    std::string Url(const std::string& strPath) const {
        return "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + strPath;
    }
    // The window's title once a page has come: its title, here its URL, and the program's name.
    static std::string TitleOf(const std::string& strUrl) { return Exactly(strUrl + " - web"); }

    // Alt+U takes the keyboard to the URL box with its text selected; typing replaces the text.
    void TypeUrl(const std::string& strText, const std::vector<std::string>& keys) {
        ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
        ASSERT_TRUE(CXdotool::Type(strText));
        ASSERT_TRUE(CXdotool::Keys(keys));
    }
    void Visit(const std::string& strPath) {
        m_server.Queue(PageReply(Url(strPath)));
        TypeUrl(Url(strPath), {"Return"});
        ASSERT_NE(CXdotool::WaitForWindow(TitleOf(Url(strPath))), 0u) << "no page " << strPath;
    }
    std::vector<std::string> RequestLines() const {
        std::vector<std::string> lines;
        for (const std::string& strRequest : m_server.GetRequests())
            lines.push_back(RequestLine(strRequest));
        return lines;
    }

    bool m_bLogBoxes = true;
    CXvfbDisplay m_display;
    CScriptedServer m_server;
    std::unique_ptr<CChildProcess> m_pWeb;
    unsigned long m_nMain = 0;
    CScreenRect m_main;
};

// What running a menu item does, as the test sees it.
enum class Effect {
    boxLine, // the unattended run logs a dialog: sWhat is the line
    window,  // a window of that title shows
    title,   // the main window's title becomes that page's: sWhat is its path
    exits,   // the program ends
};

struct MenuCase {
    const char* pszName;
    std::vector<std::string> visits; // pages visited through the URL box first
    std::vector<std::string> keys;
    Effect effect;
    const char* pszWhat;
};

void PrintTo(const MenuCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class WebMenuKeysTest : public WebByHandTest, public ::testing::WithParamInterface<MenuCase> {};

// Each menu opens with Alt and its letter and runs an item by the item's letter, or by the arrow keys and
// Return. "&History" and "&Help" share their letter: Alt and H open History, H again goes on to Help.
TEST_P(WebMenuKeysTest, RunsTheItem) {
    const MenuCase& c = GetParam();
    for (const std::string& strPath : c.visits)
        ASSERT_NO_FATAL_FAILURE(Visit(strPath));
    if (c.effect == Effect::title)
        m_server.Queue(PageReply(Url(c.pszWhat)));
    ASSERT_TRUE(CXdotool::Keys(c.keys));
    switch (c.effect) {
    case Effect::boxLine: {
        const std::string strLine = std::string(c.pszWhat) + "\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ReadWholeFile(BoxLog()) != strLine && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ReadWholeFile(BoxLog()), strLine);
        break;
    }
    case Effect::window:
        EXPECT_NE(CXdotool::WaitForWindow(Exactly(c.pszWhat)), 0u) << c.pszWhat;
        EXPECT_EQ(ReadWholeFile(BoxLog()), "");
        break;
    case Effect::title:
        EXPECT_NE(CXdotool::WaitForWindow(TitleOf(Url(c.pszWhat))), 0u) << c.pszWhat;
        EXPECT_EQ(ReadWholeFile(BoxLog()), "");
        break;
    case Effect::exits: {
        int nStatus = 0;
        ASSERT_TRUE(m_pWeb->WaitForExit(std::chrono::seconds(30), nStatus)) << "the browser did not end";
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
        EXPECT_EQ(ReadWholeFile(BoxLog()), "");
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, WebMenuKeysTest,
    ::testing::Values(
        // Save As needs a page to save.
        MenuCase{"FileByLetter", {"/a.html"}, {"alt+f", "a"}, Effect::boxLine, "SaveFile\tSave As"},
        MenuCase{"FileByArrows",
                 {"/a.html"},
                 {"alt+f", "Down", "Down", "Down", "Return"},
                 Effect::boxLine,
                 "SaveFile\tSave As"},
        MenuCase{"FilePrintSetupByLetter", {}, {"alt+f", "r"}, Effect::boxLine, "PrintSetup\tPrint Setup"},
        MenuCase{"FileExitByLetter", {}, {"alt+f", "x"}, Effect::exits, ""},
        // Opened by the keyboard, a menu starts on its first item: Previous Page.
        MenuCase{"HistoryByLetter", {"/a.html", "/b.html"}, {"alt+h", "p"}, Effect::title, "/a.html"},
        MenuCase{"HistoryByArrows", {"/a.html", "/b.html"}, {"alt+h", "Return"}, Effect::title, "/a.html"},
        MenuCase{"HelpByLetter", {}, {"alt+h", "h", "a"}, Effect::window, "About web"},
        MenuCase{"HelpByArrows", {}, {"alt+h", "h", "Down", "Return"}, Effect::window, "About web"},
        MenuCase{"HelpFromAnotherMenu", {}, {"alt+f", "alt+h", "h", "a"}, Effect::window, "About web"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.pszName); });

// The menus whose items have no command yet open all the same, each to the right of the one before.
TEST_F(WebByHandTest, EditAndPageMenusOpenWithTheirLetters) {
    std::vector<int> lefts;
    for (const char* pszKey : {"alt+f", "alt+e", "alt+p"}) {
        ASSERT_TRUE(CXdotool::Keys({pszKey}));
        // The open pop-up is the one window of the program besides the main window.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int nLeft = -1;
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<unsigned long> popups =
                CXdotool::FindWindows("^web$", CXdotool::By::windowClass);
            for (unsigned long nPopup : popups)
                if (nPopup != m_nMain)
                    if (const std::optional<CScreenRect> rect = CXdotool::Geometry(nPopup);
                        rect && (lefts.empty() || rect->x > lefts.back()))
                        nLeft = rect->x;
            if (nLeft >= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GE(nLeft, 0) << pszKey << " opened no menu to the right of the last";
        lefts.push_back(nLeft);
        ASSERT_TRUE(CXdotool::Keys({"Escape", "Escape"}));
        ASSERT_TRUE(CXdotool::WaitForNoWindow("^web$", CXdotool::By::windowClass, m_nMain));
    }
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

struct SilentCase {
    const char* pszName;
    std::vector<std::string> keys; // pressed while the browser waits for the server
};

void PrintTo(const SilentCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class WebSilentServerTest : public WebByHandTest, public ::testing::WithParamInterface<SilentCase> {};

// A server that accepts and never answers: Stop by its key or from the Page menu ends the retrieval at
// once.
TEST_P(WebSilentServerTest, TheUserEndsTheWait) {
    const SilentCase& c = GetParam();
    m_server.Queue(CScriptedServer::Reply{"", false, true});
    TypeUrl(Url("/never"), {"Return"});
    ASSERT_TRUE(m_server.WaitForRequests(1, 30000)) << "the browser did not ask";
    // The keyboard goes back from the URL box to the page, as a person's click takes it.
    ASSERT_TRUE(CXdotool::Click(m_main.x + m_main.cx / 2, m_main.y + m_main.cy * 2 / 3));
    ASSERT_TRUE(CXdotool::Keys(c.keys));
    EXPECT_TRUE(m_server.WaitForClosedStalls(1, 10000)) << "the retrieval went on";
    // The browser goes on as before.
    ASSERT_NO_FATAL_FAILURE(Visit("/a.html"));
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

class WebExitWhileWaitingTest : public WebByHandTest {
protected:
    WebExitWhileWaitingTest() { m_bLogBoxes = false; }
};

// File > Exit while a server never answers: an entered URL is the user's change to the document, so the
// save prompt comes; "No" ends the program at once, the retrieval with it.
TEST_F(WebExitWhileWaitingTest, ExitEndsTheProgramWhileTheServerIsSilent) {
    m_server.Queue(CScriptedServer::Reply{"", false, true});
    TypeUrl(Url("/never"), {"Return"});
    ASSERT_TRUE(m_server.WaitForRequests(1, 30000)) << "the browser did not ask";
    ASSERT_TRUE(CXdotool::Click(m_main.x + m_main.cx / 2, m_main.y + m_main.cy * 2 / 3));
    ASSERT_TRUE(CXdotool::Keys({"alt+f", "x"}));
    const unsigned long nBox = CXdotool::WaitForWindow("^web$", CXdotool::By::name, m_nMain);
    ASSERT_NE(nBox, 0u) << "no save prompt";
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"alt+n"}));
    int nStatus = 0;
    ASSERT_TRUE(m_pWeb->WaitForExit(std::chrono::seconds(10), nStatus)) << "the browser did not end";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_TRUE(m_server.WaitForClosedStalls(1, 10000));
}

INSTANTIATE_TEST_SUITE_P(Keys, WebSilentServerTest,
                         ::testing::Values(SilentCase{"StopByEscape", {"Escape"}},
                                           SilentCase{"StopFromThePageMenu", {"alt+p", "s"}}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) {
                             return std::string(info.param.pszName);
                         });

struct UrlCase {
    const char* pszName;
    std::vector<std::string> keys; // after the typed text
};

void PrintTo(const UrlCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class WebUrlBoxTest : public WebByHandTest, public ::testing::WithParamInterface<UrlCase> {};

// After a visit to /a.html, the server's address alone opens "/" once: the box completes nothing, and
// the text is entered once, with one connection.
TEST_P(WebUrlBoxTest, OpensWhatWasTypedOnce) {
    ASSERT_NO_FATAL_FAILURE(Visit("/a.html"));
    m_server.Queue(PageReply(Url("/")));
    TypeUrl(Url(""), GetParam().keys);
    EXPECT_NE(CXdotool::WaitForWindow("^" + Literal(Url("")) + "/? - web$"), 0u)
        << "the address alone did not open its page";
    // A last visit closes the series: the scripted peer serves one connection after the other, so any
    // further connection of the entry comes before it.
    ASSERT_NO_FATAL_FAILURE(Visit("/c.html"));
    EXPECT_EQ(RequestLines(),
              (std::vector<std::string>{"GET /a.html HTTP/1.0", "GET / HTTP/1.0", "GET /c.html HTTP/1.0"}));
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, WebUrlBoxTest,
                         ::testing::Values(UrlCase{"Enter", {"Return"}},
                                           UrlCase{"DeleteThenEnter", {"Delete", "Return"}},
                                           UrlCase{"EndThenEnter", {"End", "Return"}}),
                         [](const ::testing::TestParamInfo<UrlCase>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace
