// The real web program and its disk cache: a page visited through the URL box opens again, from the
// cache, once its server has stopped.
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const fs::path g_webProgram = fs::path(ORVANTA_BINARY_DIR) / "bin" / "web";

// Puts a backslash before each sign that has a meaning in a regular expression, so "a.html"
// becomes "a\.html" and its dot matches nothing but a dot. Visit needs this because every URL
// holds dots.
std::string Literal(const std::string& strText) {
    std::string strPattern;
    for (char ch : strText) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos)
            strPattern += '\\';
        strPattern += ch;
    }
    return strPattern;
}

class WebCacheByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pNginx = std::make_unique<CNginxServer>(m_env.Root() / "nginx");
        std::ofstream(m_pNginx->GetDocRoot() / "kept.html") << "<html><body>kept for later</body></html>";
        std::ofstream(m_pNginx->GetDocRoot() / "other.html") << "<html><body>another page</body></html>";
        ASSERT_TRUE(m_pNginx->Start()) << m_pNginx->GetError();
        // Set before the browser starts, since a child process takes its environment when it is
        // created. The test reads the same file at its end.
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        m_pWeb = std::make_unique<CChildProcess>(g_webProgram);
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow(" - web$");
        ASSERT_NE(m_nMain, 0u) << "the browser's window did not show";
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        // Keys go to the window that has the focus, so Alt+U must wait until the click has given
        // it. In a window at 100,50 of 900 by 600 the click lands at 550,450.
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }

    fs::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    fs::path CacheFolder() const { return m_env.DataHome() / "Orvanta/Application Extensions/Web/Cache"; }

    // Types the URL into the URL box and waits for the page's title.
    bool Visit(const std::string& strUrl) {
        // Stops at the first step that fails. The served pages have no title element, and the
        // pattern expects the URL in its place, anchored at both ends so that a longer title does
        // not match.
        return CXdotool::Keys({"alt+u"}) && CXdotool::Type(strUrl) && CXdotool::Keys({"Return"}) &&
               CXdotool::WaitForWindow("^" + Literal(strUrl + " - web") + "$") != 0;
    }

    // Members are destroyed in reverse order, so the browser's object goes before the server's and
    // the display's.
    CXvfbDisplay m_display;
    std::unique_ptr<CNginxServer> m_pNginx;
    std::unique_ptr<CChildProcess> m_pWeb;
    unsigned long m_nMain = 0;
};

TEST_F(WebCacheByHandTest, AVisitedPageOpensFromTheCacheWithItsServerStopped) {
    const std::string strKept = m_pNginx->GetUrl("/kept.html");
    const std::string strOther = m_pNginx->GetUrl("/other.html");
    ASSERT_TRUE(Visit(strKept));
    // This visit also takes the kept page's title off the window. Without it the last Visit could
    // match the old title before anything was opened again.
    ASSERT_TRUE(Visit(strOther));
    const std::string strIndex = ReadWholeFile(CacheFolder() / "WebCache.Idx");
    EXPECT_EQ(0u, strIndex.find("BrelmontWebCacheDirectory\r\n"));
    // The 9 is the length of "text/html", which the index writes before the type.
    EXPECT_NE(std::string::npos, strIndex.find(" " + strKept + " 9 text/html "));
    EXPECT_NE(std::string::npos, strIndex.find(" " + strOther + " 9 text/html "));

    m_pNginx->Stop();
    ASSERT_TRUE(Visit(strKept)) << "the kept page did not open without its server";
    // Leaving out the first letter finds both "Error" and "error".
    EXPECT_EQ(std::string::npos, ReadWholeFile(BoxLog()).find("rror")) << ReadWholeFile(BoxLog());
    EXPECT_TRUE(m_pWeb->Running());
}

} // namespace
