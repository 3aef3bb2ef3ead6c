// The text view in a real window of its own program, used as a person would: the mouse selects, the
// keyboard copies, finds and finds again, and other programs of the desktop read the clipboard or take
// the dragged text.
#include "framework/OleBase/SchemeRegistration.h"
#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

const std::filesystem::path g_binDir = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin";

// Where the peer's view is on the screen and the size of its cells, as the peer writes it.
struct ViewPlace {
    int x = 0, y = 0, cx = 0, cy = 0;
    // The screen point a fraction dx into the cell of the column and row.
    std::pair<int, int> Cell(int nColumn, int nRow, double dx = 0.5) const {
        return {x + nColumn * cx + static_cast<int>(dx * cx), y + nRow * cy + cy / 2};
    }
};

// Waits, at most the bound, for the file to be there; its text, or nothing.
std::optional<std::string> WaitForFile(const std::filesystem::path& file,
                                       std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(file))
            return ReadWholeFile(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

bool MouseTo(const std::pair<int, int>& point) {
    return CXdotool::Run({"mousemove", std::to_string(point.first), std::to_string(point.second)})
        .has_value();
}

// Presses the left button at one point, moves through a point between and lets go at the other.
bool DragMouse(const std::pair<int, int>& from, const std::pair<int, int>& to) {
    const std::pair<int, int> between{(from.first + to.first) / 2, (from.second + to.second) / 2};
    return MouseTo(from) && CXdotool::Run({"mousedown", "1"}) && MouseTo(between) && MouseTo(to) &&
           CXdotool::Run({"mouseup", "1"});
}

class TextViewByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        const std::filesystem::path info = m_env.Root() / "place.txt";
        setenv("ORVANTA_PEER_INFO", info.c_str(), 1);
        // What a program started from the view's menu was given.
        setenv("ORVANTA_ARGV_LOG", (m_env.Root() / "argv.log").c_str(), 1);
        m_pPeer = std::make_unique<CChildProcess>(g_binDir / "textview_peer");
        ASSERT_TRUE(m_pPeer->Started());
        m_nFrame = CXdotool::WaitForWindow("^textview$");
        ASSERT_NE(m_nFrame, 0u) << "the text view's window did not show";
        const std::optional<std::string> strPlace = WaitForFile(info);
        ASSERT_TRUE(strPlace.has_value()) << "the peer did not say where its view is";
        std::istringstream in(*strPlace);
        ASSERT_TRUE(in >> m_place.x >> m_place.y >> m_place.cx >> m_place.cy);
        ASSERT_GT(m_place.cx, 0);
        ASSERT_GT(m_place.cy, 0);
    }

    // A click on the last row, clear of the text the cases use, gives the window the keyboard.
    void Focus() {
        ASSERT_TRUE(MouseTo(m_place.Cell(30, 4)));
        ASSERT_TRUE(CXdotool::Run({"click", "1"}));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nFrame));
    }

    // What another program reads from the clipboard once it holds something other than strOld.
    std::string ReadClipboard(const std::string& strOld = std::string()) {
        const std::filesystem::path out = m_env.Root() / ("clipboard" + std::to_string(++m_nReads) + ".txt");
        CChildProcess reader(g_binDir / "clipboard_reader", {out.string(), strOld});
        int nStatus = 0;
        if (!reader.Started() || !reader.WaitForExit(std::chrono::seconds(20), nStatus))
            return "<no reader>";
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            return "<nothing new on the clipboard>";
        return ReadWholeFile(out);
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CChildProcess> m_pPeer;
    unsigned long m_nFrame = 0;
    ViewPlace m_place;
    int m_nReads = 0;
};

// The peer's text, row by row:
//   0 First line of the known text
//   1 alpha beta gamma delta
//   2 the needle is here, and a Needle there
//   3 red words and plain ones        (the first two words in red)
//   4 last line
//   5 see http://www.example.com/page for more
struct MouseCase {
    const char* pszName;
    int nFromColumn, nFromRow;
    int nToColumn, nToRow;
    const char* pszCopied;
};

void PrintTo(const MouseCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

const MouseCase g_mouseCases[] = {
    {"DownAndRight", 4, 1, 9, 2, "a beta\r\nneedle"},
    {"UpAndLeft", 8, 3, 4, 1, "a bet\r\nneedl\r\nwords"},
    {"OneRowOfColouredText", 0, 3, 8, 3, "red words"},
};

class TextViewMouseByHandTest : public TextViewByHandTest, public ::testing::WithParamInterface<MouseCase> {};

} // namespace

TEST_P(TextViewMouseByHandTest, ADraggedBlockCopiedByKeyboardIsReadByAnotherProgram) {
    const MouseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Focus());
    // Each end between two cells: a quarter into a cell is its left edge, three quarters its right.
    const bool bRight = c.nToColumn >= c.nFromColumn;
    ASSERT_TRUE(DragMouse(m_place.Cell(c.nFromColumn, c.nFromRow, bRight ? 0.25 : 0.75),
                          m_place.Cell(c.nToColumn, c.nToRow, bRight ? 0.75 : 0.25)));
    ASSERT_TRUE(CXdotool::Keys({"ctrl+c"}));
    EXPECT_EQ(ReadClipboard(), c.pszCopied);
}

INSTANTIATE_TEST_SUITE_P(Drags, TextViewMouseByHandTest, ::testing::ValuesIn(g_mouseCases),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return info.param.pszName; });

TEST_F(TextViewByHandTest, SelectAllFromTheMenuByKeyboardCopiesEveryRow) {
    ASSERT_NO_FATAL_FAILURE(Focus());
    ASSERT_TRUE(CXdotool::Keys({"alt+e", "a"}));
    ASSERT_TRUE(CXdotool::Keys({"ctrl+c"}));
    EXPECT_EQ(ReadClipboard(), "First line of the known text\r\n"
                               "alpha beta gamma delta\r\n"
                               "the needle is here, and a Needle there\r\n"
                               "red words and plain ones\r\n"
                               "last line\r\n"
                               "see http://www.example.com/page for more");
}

// Find by keyboard through the find dialog, then Find Next: each match is selected, and Copy takes it.
TEST_F(TextViewByHandTest, FindAndFindNextByKeyboard) {
    ASSERT_NO_FATAL_FAILURE(Focus());
    ASSERT_TRUE(CXdotool::Keys({"ctrl+f"}));
    const unsigned long nDialog = CXdotool::WaitForWindow("^Find$");
    ASSERT_NE(nDialog, 0u) << "the find dialog did not show";
    ASSERT_TRUE(CXdotool::WaitForFocus(nDialog));
    ASSERT_TRUE(CXdotool::Type("needle"));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Find$")) << "one search closes the dialog";
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nFrame)) << "the text view's window has the keyboard back";
    ASSERT_TRUE(CXdotool::Keys({"ctrl+c"}));
    EXPECT_EQ(ReadClipboard(), "needle");
    // Find Next goes on from the match, without regard to case.
    ASSERT_TRUE(CXdotool::Keys({"F3", "ctrl+c"}));
    EXPECT_EQ(ReadClipboard("needle"), "Needle");
    // Past the last match a box says so, in the program's name, and Return takes it away.
    ASSERT_TRUE(CXdotool::Keys({"F3"}));
    const unsigned long nBox = CXdotool::WaitForWindow("^textview$", CXdotool::By::name, m_nFrame);
    ASSERT_NE(nBox, 0u) << "no box said the text was not found";
    ASSERT_TRUE(CXdotool::WaitForFocus(nBox));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    EXPECT_TRUE(CXdotool::WaitForNoWindow("^textview$", CXdotool::By::name, m_nFrame));
}

// The selection dragged out of the view and dropped on another program's window arrives there as text.
TEST_F(TextViewByHandTest, ASelectionDraggedToAnotherProgramArrivesThere) {
    const std::filesystem::path dropped = m_env.Root() / "dropped.txt";
    CChildProcess target(g_binDir / "drop_target", {dropped.string()});
    ASSERT_TRUE(target.Started());
    const unsigned long nTarget = CXdotool::WaitForWindow("^drop target$");
    ASSERT_NE(nTarget, 0u) << "the drop target did not show";
    const std::optional<CScreenRect> rect = CXdotool::Geometry(nTarget);
    ASSERT_TRUE(rect.has_value());
    ASSERT_NO_FATAL_FAILURE(Focus());
    ASSERT_TRUE(DragMouse(m_place.Cell(0, 1, 0.25), m_place.Cell(4, 1, 0.75)));
    // Pressed inside the selection, the button carries it out of the window and over the target.
    const std::pair<int, int> inside = m_place.Cell(2, 1);
    const std::pair<int, int> over{rect->x + rect->cx / 2, rect->y + rect->cy / 2};
    ASSERT_TRUE(MouseTo(inside));
    ASSERT_TRUE(CXdotool::Run({"mousedown", "1"}));
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(MouseTo({inside.first + (over.first - inside.first) * i / 8,
                             inside.second + (over.second - inside.second) * i / 8}));
    ASSERT_TRUE(MouseTo({over.first + 3, over.second + 3}));
    ASSERT_TRUE(WaitForFile(dropped.string() + ".over").has_value()) << "the drag never reached the target";
    ASSERT_TRUE(CXdotool::Run({"mouseup", "1"}));
    const std::optional<std::string> strDropped = WaitForFile(dropped);
    ASSERT_TRUE(strDropped.has_value()) << "nothing was dropped";
    EXPECT_EQ(*strDropped, "alpha");
}

// A right click on a URL offers the programs registered for it; the keyboard picks the first, which starts
// with the URL.
TEST_F(TextViewByHandTest, TheMenuOverAUrlStartsTheProgramChosen) {
    const std::filesystem::path log = m_env.Root() / "argv.log";
    CSchemeRegistration reg;
    reg.AddWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    reg.AddWildcard('#', 0, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", "/", nullptr);
    reg.AddCommand("View Web Page");
    reg.AddFilter(0, "[<]http://*.*{.*}[/#][>]");
    const char* const pszClsid = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
    reg.Write("BrelmontWeb", pszClsid);
    const std::string strProgram = AfxWindowsPath((g_binDir / "argv_recorder").string());
    const std::string strKey = std::string("CLSID\\") + pszClsid + "\\LocalServer32";
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, strKey.c_str(), REG_SZ, strProgram.c_str(),
                          static_cast<DWORD>(strProgram.size())),
              ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(Focus());
    ASSERT_TRUE(MouseTo(m_place.Cell(12, 5)));
    ASSERT_TRUE(CXdotool::Run({"click", "3"}));
    const unsigned long nMenu =
        CXdotool::WaitForWindow("^textview_peer$", CXdotool::By::windowClass, m_nFrame);
    ASSERT_NE(nMenu, 0u) << "no menu opened";
    ASSERT_TRUE(CXdotool::Keys({"Down", "Return"}));
    const std::optional<std::string> strArgs = WaitForFile(log);
    ASSERT_TRUE(strArgs.has_value()) << "no program started";
    EXPECT_EQ(*strArgs, "http://www.example.com/page\n");
}
