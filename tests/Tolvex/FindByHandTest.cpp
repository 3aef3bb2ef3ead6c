// The real gopher program finding items of a pygopherd directory as a person does: Ctrl+F, a word typed
// into the find dialog, Return; F3 to the next match; a word that matches nothing brings the box.
// Return on the list opens the selected item, so the program's trace of the reply shown tells which one the
// search selected.
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

const std::filesystem::path g_bin = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin";
const char kTitle[] = "^127\\.0\\.0\\.1 - Brelmont Gopher$";
// The two items whose names hold "report", among others that do not.
const char* const g_matches[] = {"/beta_report.txt", "/old_reports.txt"};

class FindByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        const std::filesystem::path root = m_pServer->Root();
        std::filesystem::create_directories(root);
        for (const char* pszName :
             {"alpha.txt", "beta_report.txt", "gamma.txt", "old_reports.txt", "zeta.txt"})
            std::ofstream(root / pszName, std::ios::binary) << "The text of " << pszName << ".\n";
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
        // Dialogs and boxes show, as for a person.
        unsetenv("ORVANTA_MSGBOX_LOG");
        setenv("ORVANTA_TRACE", "1", 1);
    }
    std::filesystem::path TraceFile() const { return m_env.Root() / "trace.log"; }
    // How often the program has shown the reply for the selector, by its trace.
    size_t Shown(const std::string& strSelector) const { return ShownReplies(TraceFile(), strSelector); }
    // Waits, at most the bound, until the matching items have been shown n times in all; the one shown
    // last, or "" on time-out.
    std::string WaitForMatchShown(size_t n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (Shown(g_matches[0]) + Shown(g_matches[1]) >= n) {
                const std::string strTrace = ReadWholeFile(TraceFile());
                const auto Last = [&](const char* pszSelector) {
                    const size_t nAt = strTrace.rfind("the reply for \"" + std::string(pszSelector) + "\"");
                    return nAt == std::string::npos ? -1 : static_cast<long>(nAt);
                };
                return Last(g_matches[0]) > Last(g_matches[1]) ? g_matches[0] : g_matches[1];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    // Waits, at most the bound, until the reply for the selector has been shown n times.
    bool WaitForShown(const std::string& strSelector, size_t n) const {
        return WaitForShownReplies(TraceFile(), strSelector, n);
    }
    // Ctrl+F, the text typed into the dialog, Return: the dialog closes and the list has the keyboard.
    void FindWithDialog(const std::string& strText) {
        ASSERT_TRUE(CXdotool::Keys({"ctrl+f"}));
        const unsigned long nDialog = CXdotool::WaitForWindow("^Find$");
        ASSERT_NE(nDialog, 0u) << "the find dialog did not show";
        // Without a window manager a new window takes the keyboard only when clicked: its text field.
        const std::optional<CScreenRect> dialog = CXdotool::Geometry(nDialog);
        ASSERT_TRUE(dialog.has_value());
        ASSERT_TRUE(CXdotool::Click(dialog->x + dialog->cx * 47 / 100, dialog->y + dialog->cy * 21 / 100));
        ASSERT_TRUE(CXdotool::WaitForFocus(nDialog));
        ASSERT_TRUE(CXdotool::Type(strText));
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
        ASSERT_TRUE(CXdotool::WaitForNoWindow("^Find$")) << "one search closes the dialog";
    }
    // Previous Directory from the View menu: the root again, from the history, with the item selected.
    void BackToTheRoot() { ASSERT_TRUE(CXdotool::Keys({"alt+v", "p"})); }

    CXvfbDisplay m_display;
    std::unique_ptr<CPygopherd> m_pServer;
    std::unique_ptr<CChildProcess> m_pGopher;
};

} // namespace

TEST_F(FindByHandTest, FindFindNextAndTheEndOfTheSearch) {
    m_pGopher = std::make_unique<CChildProcess>(
        g_bin / "gopher",
        std::vector<std::string>{"gopher://127.0.0.1:" + std::to_string(m_pServer->GetPort()) + "/1/"},
        TraceFile());
    ASSERT_TRUE(m_pGopher->Started());
    const unsigned long nMain = CXdotool::WaitForWindow(kTitle);
    ASSERT_NE(nMain, 0u) << "the gopher window did not show";
    ASSERT_TRUE(WaitForShown("/", 1)) << ReadWholeFile(TraceFile());
    const std::optional<CScreenRect> main = CXdotool::Geometry(nMain);
    ASSERT_TRUE(main.has_value());
    // Empty space of the list, well below its rows: nothing is selected.
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));

    // The first match in list order is selected, and Return opens it.
    ASSERT_NO_FATAL_FAILURE(FindWithDialog("REPORT"));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain)) << "the gopher window has the keyboard back";
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    const std::string strFirst = WaitForMatchShown(1);
    ASSERT_NE(strFirst, "") << m_pServer->GetLog();

    // F3 goes on to the other match.
    ASSERT_NO_FATAL_FAILURE(BackToTheRoot());
    ASSERT_TRUE(CXdotool::Keys({"F3", "Return"}));
    const std::string strSecond = WaitForMatchShown(2);
    EXPECT_EQ((std::set<std::string>{strFirst, strSecond}),
              (std::set<std::string>(std::begin(g_matches), std::end(g_matches))))
        << m_pServer->GetLog();

    // A search from the dialog moves from the selected item to the one it finds, which alone is selected.
    ASSERT_NO_FATAL_FAILURE(BackToTheRoot());
    ASSERT_NO_FATAL_FAILURE(FindWithDialog("zeta"));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(WaitForShown("/zeta.txt", 1)) << ReadWholeFile(TraceFile());

    // Nothing more after the last match: the box says so, and Return takes it away.
    ASSERT_NO_FATAL_FAILURE(BackToTheRoot());
    ASSERT_TRUE(CXdotool::Keys({"F3"}));
    unsigned long nBox = CXdotool::WaitForWindow("^End of Search$");
    ASSERT_NE(nBox, 0u) << "no box said there are no more matches";
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^End of Search$"));

    // A word that no item holds brings the same box. (Without a window manager nothing gives the main
    // window the keyboard back when the box goes: a click does.)
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));
    ASSERT_NO_FATAL_FAILURE(FindWithDialog("nothing like it"));
    nBox = CXdotool::WaitForWindow("^End of Search$");
    ASSERT_NE(nBox, 0u) << "no box said there is no match";
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    EXPECT_TRUE(CXdotool::WaitForNoWindow("^End of Search$"));
    EXPECT_EQ(Shown(g_matches[0]) + Shown(g_matches[1]), 2u) << ReadWholeFile(TraceFile());
}
