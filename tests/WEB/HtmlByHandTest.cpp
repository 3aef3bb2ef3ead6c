// The real web program on pages from nginx, under its own X display: what the screen shows of an HTML
// page (its background and its text where the layout puts it), a link clicked with the mouse, Previous
// Page from the keyboard, a plain-text page, and a page whose bytes are Windows-1252.
#include "tests/support/ChildProcess.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

// An HTML 3.2 page: headings, a list, preformatted text, a link, body colours.
const char kPage[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n"
                     "<HTML><HEAD><TITLE>Orchard Notes</TITLE></HEAD>\n"
                     "<BODY BGCOLOR=\"#FFFFC0\" TEXT=\"#000080\" LINK=\"#C00000\">\n"
                     "<H1>Orchard Notes</H1>\n"
                     "<H3>Varieties</H3>\n"
                     "<UL><LI>Bramley<LI>Conference</UL>\n"
                     "<PRE>row  tree\n1    apple</PRE>\n"
                     "<P>See the <A HREF=\"second.html\">second page</A>.\n"
                     "</BODY></HTML>\n";
const char kSecond[] = "<TITLE>Second Page</TITLE><BODY BGCOLOR=\"#C0FFC0\"><H2>Second</H2></BODY>";
const uint32_t kBackground = 0xFFFFC0, kText = 0x000080, kLink = 0xC00000;

bool Near(uint32_t a, uint32_t b) {
    for (int nShift = 0; nShift < 24; nShift += 8)
        if (std::abs(int((a >> nShift) & 0xFF) - int((b >> nShift) & 0xFF)) >= 60)
            return false;
    return true;
}

class HtmlByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        std::ofstream(m_nginx.GetDocRoot() / "page.html", std::ios::binary) << kPage;
        std::ofstream(m_nginx.GetDocRoot() / "second.html", std::ios::binary) << kSecond;
        ASSERT_TRUE(m_nginx.Start()) << m_nginx.GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
    }

    // The browser started on a URL; the id of its window once it shows the title.
    unsigned long StartOn(const std::string& strPath, const std::string& strTitle) {
        m_pWeb =
            std::make_unique<CChildProcess>(g_webProgram, std::vector<std::string>{m_nginx.GetUrl(strPath)});
        if (!m_pWeb->Started())
            return 0;
        return CXdotool::WaitForWindow("^" + strTitle + " - web$");
    }
    static int InkIn(const CScreenImage& image, int left, int top, int right, int bottom, uint32_t cr) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Near(image.At(x, y), cr);
        return n;
    }
    std::string AccessLog() const { return m_nginx.GetAccessLog(); }
    bool WaitForLog(const std::string& strLine) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (AccessLog().find(strLine) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    CXvfbDisplay m_display;
    CNginxServer m_nginx{m_env.Root() / "site"};
    std::unique_ptr<CChildProcess> m_pWeb;
};

TEST_F(HtmlByHandTest, APageShowsAsLaidOutAndItsLinkFollowsAndPreviousReturns) {
    const unsigned long nMain = StartOn("/page.html", "Orchard Notes");
    ASSERT_NE(nMain, 0u) << "the page's title did not show";
    // A click on an empty part of the page gives the window the keyboard, as it does for a person.
    CScreenArea area;
    ASSERT_TRUE(CaptureWhenSteady(kBackground, area)) << "the page's background did not show";
    ASSERT_TRUE(CXdotool::Click(area.x + area.cx - 20, area.y + area.cy - 20));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));
    std::optional<CScreenImage> image = CaptureWhenSteady(kBackground, area);
    ASSERT_TRUE(image) << "the page's background did not show";
    ASSERT_GT(area.cx, 200);
    ASSERT_GT(area.cy, 200);

    // The same bytes laid out here at the width of the view place each run where the program drew it.
    EnsureQtTestApp();
    CTestPageView view(area.cx, area.cy);
    CTestPage page(view, m_nginx.GetUrl("/page.html").c_str(), FALSE);
    page.Arrive(kPage);
    page.Complete();
    CHtmlPage& layout = *page.Page();
    int nRuns = 0, nLinkX = -1, nLinkY = -1;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const LayoutItem& item = layout.GetItem(i);
        if ((item.kind != ITEM_TEXT && item.kind != ITEM_LINKTEXT) || item.length == 0)
            continue;
        ++nRuns;
        const int cx =
            TextWidth(view.DC(), item.size, item.flags, std::string(layout.GetText(item), item.length));
        const int cy = MeasureFont(view.DC(), item.size, item.flags).nHeight;
        const uint32_t cr = item.kind == ITEM_LINKTEXT ? kLink : kText;
        const int left = area.x + item.x, top = area.y + item.y;
        EXPECT_GT(InkIn(*image, left, top, left + cx, top + cy, cr), 0) << DescribeItem(layout, i);
        // Beyond the last run of a line the background shows.
        const bool bLastOfLine = i + 1 == layout.GetItemCount() || layout.GetItem(i + 1).y != item.y;
        if (bLastOfLine) {
            EXPECT_EQ(InkIn(*image, left + cx + 2, top, left + cx + 12, top + cy, cr), 0)
                << DescribeItem(layout, i);
        }
        if (item.kind == ITEM_LINKTEXT) {
            nLinkX = left + cx / 2;
            nLinkY = top + cy / 2;
        }
    }
    EXPECT_EQ(nRuns, 9) << DumpItems(layout);
    ASSERT_GE(nLinkX, 0) << DumpItems(layout);

    ASSERT_TRUE(CXdotool::Click(nLinkX, nLinkY));
    EXPECT_TRUE(WaitForLog("GET /second.html HTTP/1.0 200")) << AccessLog();
    ASSERT_NE(CXdotool::WaitForWindow("^Second Page - web$"), 0u) << "the link was not followed";
    ASSERT_TRUE(CaptureWhenSteady(0xC0FFC0, area)) << "the second page's background did not show";

    // History, Previous Page: the first page again, fetched again.
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "p"}));
    ASSERT_NE(CXdotool::WaitForWindow("^Orchard Notes - web$"), 0u) << "Previous Page did not return";
    EXPECT_TRUE(CaptureWhenSteady(kBackground, area)) << "the first page's background did not show again";
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
}

// Find by keyboard through the find dialog: the match is selected and Ctrl+C puts it on the clipboard,
// where another program reads it; F3 past the last match brings the box that says so.
TEST_F(HtmlByHandTest, FindAndCopyByKeyboard) {
    // Dialogs and boxes show, as for a person.
    unsetenv("ORVANTA_MSGBOX_LOG");
    const unsigned long nMain = StartOn("/page.html", "Orchard Notes");
    ASSERT_NE(nMain, 0u);
    CScreenArea area;
    ASSERT_TRUE(CaptureWhenSteady(kBackground, area));
    ASSERT_TRUE(CXdotool::Click(area.x + area.cx - 20, area.y + area.cy - 20));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));
    ASSERT_TRUE(CXdotool::Keys({"ctrl+f"}));
    const unsigned long nDialog = CXdotool::WaitForWindow("^Find$");
    ASSERT_NE(nDialog, 0u) << "the find dialog did not show";
    ASSERT_TRUE(CXdotool::WaitForFocus(nDialog));
    ASSERT_TRUE(CXdotool::Type("conference"));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Find$")) << "one search closes the dialog";
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain)) << "the browser has the keyboard back";
    ASSERT_TRUE(CXdotool::Keys({"ctrl+c"}));
    const std::filesystem::path out = m_env.Root() / "clipboard.txt";
    {
        CChildProcess reader(std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "clipboard_reader",
                             {out.string(), ""});
        int nStatus = 0;
        ASSERT_TRUE(reader.Started());
        ASSERT_TRUE(reader.WaitForExit(std::chrono::seconds(20), nStatus));
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    EXPECT_EQ(ReadWholeFile(out), "Conference");
    ASSERT_TRUE(CXdotool::Keys({"F3"}));
    const unsigned long nBox = CXdotool::WaitForWindow("^web$", CXdotool::By::name, nMain);
    ASSERT_NE(nBox, 0u) << "no box said the text was not found";
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    EXPECT_TRUE(CXdotool::WaitForNoWindow("^web$", CXdotool::By::name, nMain));
}

TEST_F(HtmlByHandTest, PlainTextAndWindows1252PagesShowTheirBytes) {
    std::ofstream(m_nginx.GetDocRoot() / "notes.txt", std::ios::binary) << "<H1>not a heading</H1>\n";
    std::ofstream(m_nginx.GetDocRoot() / "menu.html", std::ios::binary)
        << "<TITLE>Caf\xe9 Cr\xe8me</TITLE><BODY BGCOLOR=\"#FFFFC0\"><P>\x93quoted\x94 caf\xe9";
    // A plain-text page has no title of its own: the window shows its URL.
    ASSERT_NE(StartOn("/notes.txt", "http://127\\.0\\.0\\.1:[0-9]+/notes\\.txt"), 0u);
    CScreenArea area;
    EXPECT_TRUE(CaptureWhenSteady(0xC0C0C0, area)) << "the plain-text page did not show";
    m_pWeb.reset();

    // The title's bytes are not UTF-8: they are Windows-1252, and the window's name says so in UTF-8.
    const unsigned long nMain = StartOn("/menu.html", "Caf.+ Cr.+me");
    ASSERT_NE(nMain, 0u);
    const std::optional<std::string> name = CXdotool::Run({"getwindowname", std::to_string(nMain)});
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Caf\u00e9 Cr\u00e8me - web\n");
    std::optional<CScreenImage> image = CaptureWhenSteady(kBackground, area);
    ASSERT_TRUE(image);
    // The text's first line is drawn: the quotes and letters were not dropped.
    EXPECT_GT(InkIn(*image, area.x + 12, area.y, area.x + 120, area.y + 40, 0x000000), 20);
}

} // namespace
