// The real gopher program copying and dragging items as a person does: items selected by keyboard and
// copied with Ctrl+C, read by another program from the clipboard; then dragged with the mouse out of the
// list onto another program's window, which receives the items' files.
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace {

const std::filesystem::path g_bin = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin";
const char kTitle[] = "^127\\.0\\.0\\.1 - Brelmont Gopher$";
const char kAlpha[] = "Alpha, the first text.\r\n";
const char kBeta[] = "Beta, the second text, a little longer.\r\n";

void WriteFile(const std::filesystem::path& file, const std::string& strText) {
    std::ofstream out(file, std::ios::binary);
    out << strText;
}

std::optional<std::string> WaitForFile(const std::filesystem::path& file) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(file))
            return ReadWholeFile(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

bool MouseTo(int x, int y) {
    return CXdotool::Run({"mousemove", std::to_string(x), std::to_string(y)}).has_value();
}

// The box around every pixel of the rectangle that differs between the two screens.
std::optional<CScreenRect> Changed(const CScreenImage& before, const CScreenImage& after,
                                   const CScreenRect& in) {
    int nLeft = in.x + in.cx, nTop = in.y + in.cy, nRight = -1, nBottom = -1;
    for (int y = in.y; y < in.y + in.cy; ++y)
        for (int x = in.x; x < in.x + in.cx; ++x)
            if (before.At(x, y) != after.At(x, y)) {
                nLeft = std::min(nLeft, x);
                nTop = std::min(nTop, y);
                nRight = std::max(nRight, x);
                nBottom = std::max(nBottom, y);
            }
    if (nRight < 0)
        return std::nullopt;
    return CScreenRect{nLeft, nTop, nRight - nLeft + 1, nBottom - nTop + 1};
}

class CopyByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        const std::filesystem::path root = m_pServer->Root();
        WriteGopherFixture(root, false);
        std::filesystem::create_directories(root / "copy" / "sub");
        WriteFile(root / "copy" / "alpha.txt", kAlpha);
        WriteFile(root / "copy" / "beta.txt", kBeta);
        WriteFile(root / "copy" / "sub" / "inside.txt", "inside\r\n");
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
        setenv("ORVANTA_TRACE", "1", 1);
    }
    std::filesystem::path TraceFile() const { return m_env.Root() / "trace.log"; }
    // Waits, at most the bound, until the program has shown the complete reply for the selector.
    bool WaitForShown(const std::string& strSelector) const {
        return WaitForShownReplies(TraceFile(), strSelector);
    }
    // What another program reads from the clipboard.
    std::string ReadClipboard() {
        const std::filesystem::path out = m_env.Root() / "clipboard.txt";
        CChildProcess reader(g_bin / "clipboard_reader", {out.string()});
        int nStatus = 0;
        if (!reader.Started() || !reader.WaitForExit(std::chrono::seconds(20), nStatus))
            return "<no reader>";
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            return "<nothing on the clipboard>";
        return ReadWholeFile(out);
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CPygopherd> m_pServer;
};

} // namespace

TEST_F(CopyByHandTest, ItemsCopiedByKeyboardAndDraggedByMouseReachOtherPrograms) {
    const std::string strUrl = "gopher://127.0.0.1:" + std::to_string(m_pServer->GetPort()) + "/1/copy";
    CChildProcess gopher(g_bin / "gopher", {strUrl}, TraceFile());
    ASSERT_TRUE(gopher.Started());
    const unsigned long nMain = CXdotool::WaitForWindow(kTitle);
    ASSERT_NE(nMain, 0u) << "the gopher window did not show";
    ASSERT_TRUE(WaitForShown("/copy")) << ReadWholeFile(TraceFile());
    const std::optional<CScreenRect> main = CXdotool::Geometry(nMain);
    ASSERT_TRUE(main.has_value());
    // Empty space of the list, well below its three rows, gives it the keyboard.
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));
    const std::optional<CScreenImage> unselected = CaptureScreen();
    ASSERT_TRUE(unselected.has_value());

    // alpha, beta and the folder sub selected; Copy takes the two texts.
    ASSERT_TRUE(CXdotool::Keys({"Down", "shift+Down", "shift+Down", "ctrl+c"}));
    EXPECT_EQ(ReadClipboard(), std::string(kAlpha) + kBeta);

    // The three selected rows are what changed in a strip down the right of the window, clear of the tool
    // bar's buttons; the press goes on the first row, on its name.
    const std::optional<CScreenImage> selected = CaptureScreen();
    ASSERT_TRUE(selected.has_value());
    const CScreenRect strip{main->x + main->cx * 2 / 3, main->y, 1, main->cy};
    const std::optional<CScreenRect> rows = Changed(*unselected, *selected, strip);
    ASSERT_TRUE(rows.has_value()) << "the selection shows nowhere";
    const int xFrom = main->x + 40, yFrom = rows->y + rows->cy / 6;

    const std::filesystem::path dropped = m_env.Root() / "dropped.txt";
    CChildProcess target(g_bin / "drop_target", {dropped.string(), "uri-list"});
    ASSERT_TRUE(target.Started());
    const unsigned long nTarget = CXdotool::WaitForWindow("^drop target$");
    ASSERT_NE(nTarget, 0u) << "the drop target did not show";
    const std::optional<CScreenRect> over = CXdotool::Geometry(nTarget);
    ASSERT_TRUE(over.has_value());
    const int xTo = over->x + over->cx / 2, yTo = over->y + over->cy / 2;
    ASSERT_TRUE(MouseTo(xFrom, yFrom));
    ASSERT_TRUE(CXdotool::Run({"mousedown", "1"}));
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(MouseTo(xFrom + (xTo - xFrom) * i / 10, yFrom + (yTo - yFrom) * i / 10));
    ASSERT_TRUE(MouseTo(xTo + 3, yTo + 3));
    ASSERT_TRUE(WaitForFile(dropped.string() + ".over").has_value()) << "the drag never reached the target";
    ASSERT_TRUE(CXdotool::Run({"mouseup", "1"}));

    // The target got one URL for each text, each a real file with the item's contents.
    const std::optional<std::string> strList = WaitForFile(dropped);
    ASSERT_TRUE(strList.has_value()) << "nothing was dropped ";
    std::vector<std::string> urls;
    std::istringstream in(*strList);
    for (std::string strLine; std::getline(in, strLine);) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty())
            urls.push_back(strLine);
    }
    ASSERT_EQ(urls.size(), 2u) << *strList;
    const std::filesystem::path first = QUrl(QString::fromStdString(urls[0])).toLocalFile().toStdString();
    const std::filesystem::path second = QUrl(QString::fromStdString(urls[1])).toLocalFile().toStdString();
    EXPECT_EQ(first.filename(), "alpha.txt");
    EXPECT_EQ(second.filename(), "beta.txt");
    EXPECT_EQ(ReadWholeFile(first), kAlpha);
    EXPECT_EQ(ReadWholeFile(second), kBeta);
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
}
