// The real gopher program in a real window, driven as a person does: a directory from pygopherd listed,
// an item opened by keyboard, Previous Directory from the menu, a text opened, a file fetched into the
// download folder, and the web browser handing a gopher URL to the gopher program.
#include "framework/OleBase/RegistryKey.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::filesystem::path g_bin = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin";
const char kTitle[] = "^127\\.0\\.0\\.1 - Brelmont Gopher$";

class GopherByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
        setenv("ORVANTA_TRACE", "1", 1);
    }
    std::string Url(const std::string& strPath) const {
        return "gopher://127.0.0.1:" + std::to_string(m_pServer->GetPort()) + strPath;
    }
    // Waits, at most the bound, until the server's log holds n requests for the selector.
    bool WaitForRequests(const std::string& strSelector, size_t n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (Count(strSelector) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits, at most the bound, until the program has shown n complete replies for the selector (its
    // trace says so): keys pressed before would act on the listing before it.
    bool WaitForShown(const std::string& strSelector, size_t n) const {
        return WaitForShownReplies(TraceFile(), strSelector, n);
    }
    std::filesystem::path TraceFile() const { return m_env.Root() / "trace.log"; }
    size_t Count(const std::string& strSelector) const {
        const std::string strLog = m_pServer->GetLog();
        size_t n = 0;
        for (size_t nAt = 0; (nAt = strLog.find(": " + strSelector + "\n", nAt)) != std::string::npos; ++nAt)
            ++n;
        return n;
    }
    // Starts the program on the URL and gives its list the keyboard, as a click would.
    void StartGopher(const std::string& strUrl) {
        m_nMain = StartGopherWindow(m_pGopher, strUrl, TraceFile());
        ASSERT_NE(m_nMain, 0u);
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CPygopherd> m_pServer;
    std::unique_ptr<CChildProcess> m_pGopher;
    unsigned long m_nMain = 0;
};

} // namespace

TEST_F(GopherByHandTest, ADirectoryIsBrowsedWithTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(StartGopher(Url("/1/")));
    ASSERT_TRUE(WaitForShown("/", 1)) << ReadWholeFile(TraceFile());
    // The root lists about, docs, files, pic: the second item is opened with Return.
    ASSERT_TRUE(CXdotool::Keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(WaitForShown("/docs", 1)) << m_pServer->GetLog();
    // docs lists deeper, inner: the text opens in the window.
    ASSERT_TRUE(CXdotool::Keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(WaitForShown("/docs/inner.txt", 1)) << m_pServer->GetLog();
    // Previous Directory from the View menu shows docs again without asking the server, with the
    // text's item selected: Return opens it once more.
    ASSERT_TRUE(CXdotool::Keys({"alt+v", "p"}));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(WaitForShown("/docs/inner.txt", 2)) << m_pServer->GetLog();
    EXPECT_EQ(Count("/docs"), 1u);
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
}

TEST_F(GopherByHandTest, AFileItemIsFetchedIntoTheDownloadFolder) {
    CRegistryKey settings(HKEY_CURRENT_USER,
                          CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\gopher\\Settings"));
    settings.WriteDWORD("ConfirmFileSave", 0);
    ASSERT_NO_FATAL_FAILURE(StartGopher(Url("/1/files")));
    ASSERT_TRUE(WaitForShown("/files", 1)) << ReadWholeFile(TraceFile());
    ASSERT_TRUE(CXdotool::Keys({"Down", "Return"}));
    const std::filesystem::path file = m_env.DataHome() / "Orvanta" / "Download" / "data";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadWholeFile(file) != GopherFixtureBinary() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadWholeFile(file), GopherFixtureBinary()) << m_pServer->GetLog();
}

TEST_F(GopherByHandTest, TheWebBrowserHandsAGopherUrlToTheGopherProgram) {
    // A first start registers the gopher program for its URLs; it then ends with the window.
    {
        CChildProcess gopher(g_bin / "gopher");
        ASSERT_TRUE(gopher.Started());
        ASSERT_NE(CXdotool::WaitForWindow("Brelmont Gopher$"), 0u);
    }
    ASSERT_TRUE(CXdotool::WaitForNoWindow("Brelmont Gopher$"));
    // The browser shows the gopher program's document in its own window, so the gopher program, started
    // by the browser for it, has no window of its own: the listing it fetched is what tells.
    CChildProcess web(g_bin / "web", {Url("/1/docs")});
    ASSERT_TRUE(web.Started());
    EXPECT_NE(CXdotool::WaitForWindow(" - web$"), 0u) << "no browser window";
    EXPECT_TRUE(WaitForRequests("/docs", 1)) << m_pServer->GetLog();
}

TEST_F(GopherByHandTest, ADirectoryIsNamedInTheNewDirectoryDialog) {
    m_pGopher = std::make_unique<CChildProcess>(g_bin / "gopher");
    ASSERT_TRUE(m_pGopher->Started());
    m_nMain = CXdotool::WaitForWindow("Brelmont Gopher$");
    ASSERT_NE(m_nMain, 0u);
    const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
    ASSERT_TRUE(main.has_value());
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"ctrl+n"}));
    const unsigned long nDialog = CXdotool::WaitForWindow("^New Directory$");
    ASSERT_NE(nDialog, 0u);
    const std::optional<CScreenRect> dialog = CXdotool::Geometry(nDialog);
    ASSERT_TRUE(dialog.has_value());
    // The site's name field, in the dialog's top row; the port field follows it, then the type list and
    // the path.
    ASSERT_TRUE(CXdotool::Click(dialog->x + dialog->cx * 2 / 5, dialog->y + dialog->cy / 7));
    ASSERT_TRUE(CXdotool::WaitForFocus(nDialog));
    ASSERT_TRUE(CXdotool::Type("127.0.0.1"));
    ASSERT_TRUE(CXdotool::Keys({"Tab", "ctrl+a"}));
    ASSERT_TRUE(CXdotool::Type(std::to_string(m_pServer->GetPort())));
    ASSERT_TRUE(CXdotool::Keys({"Tab", "Tab"}));
    ASSERT_TRUE(CXdotool::Type("/docs"));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^New Directory$"));
    EXPECT_NE(CXdotool::WaitForWindow(kTitle), 0u);
    EXPECT_TRUE(WaitForRequests("/docs", 1)) << m_pServer->GetLog();
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
}
