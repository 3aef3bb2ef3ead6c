// A container program and the server it holds in place on their own X display: a handle of the server's
// resize bar dragged by mouse asks the container for a new place, which a container item that keeps the
// class library's placement gives; the server's window then lies there.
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
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Runs embed_peer and embed_container as real processes on a private X display and drags the
// peer's resize bar with simulated mouse input. The test sees them only through the log files
// named in the environment and through the screen rectangle of the server's window. So the
// variables are set and the class is registered before the container starts, and the window, view
// and bar numbers are read from the logs before a drag can be aimed. Each drag is then checked
// three ways: the place the container logs, the size the peer logs, and where the window really
// lies.
const fs::path g_bin = fs::path(ORVANTA_BINARY_DIR) / "bin";
// The class of tests/peers/EmbedPeer.cpp.
const char kPeerClass[] = "{5E1B0A77-2C41-4D5A-9B3E-610F7A22C418}";

// A file that does not exist yet reads as empty text, so a wait may begin before a program has
// created its log.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The condition is tested before the clock, so one that already holds returns without sleeping,
// and it is tested at least once even with a bound of zero.
template <class F> bool WaitFor(F condition, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The numbers after the last line that starts with the word, or none.
std::vector<int> LastLine(const std::string& strLog, const std::string& strWord) {
    std::vector<int> numbers;
    const size_t nPos = strLog.rfind(strWord + " ");
    if (nPos == std::string::npos)
        return numbers;
    // With the word "place", the line "place 0 0 540 420" gives {0, 0, 540, 420}. If the newline
    // is still missing, find returns npos, the length comes out larger than what remains, and
    // substr stops at the end of the text.
    std::istringstream in(
        strLog.substr(nPos + strWord.size(), strLog.find('\n', nPos) - nPos - strWord.size()));
    for (int n = 0; in >> n;)
        numbers.push_back(n);
    return numbers;
}

class OleClientItemByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        setenv("ORVANTA_EMBED_PEER_LOG", PeerLog().c_str(), 1);
        setenv("ORVANTA_CONTAINER_LOG", ContainerLog().c_str(), 1);
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
        CChildProcess registration(g_bin / "embed_peer", {"/regserver"});
        ASSERT_TRUE(registration.Started());
        int nStatus = 0;
        ASSERT_TRUE(registration.WaitForExit(std::chrono::seconds(60), nStatus));
        // Drops whatever the registration run logged, so the test reads only lines of the server
        // that the container starts.
        fs::remove(PeerLog());
    }
    fs::path PeerLog() const { return m_env.Root() / "peer.log"; }
    fs::path ContainerLog() const { return m_env.Root() / "container.log"; }

    CXvfbDisplay m_display;
};

TEST_F(OleClientItemByHandTest, AHandleDraggedGivesTheObjectThePlaceItAskedFor) {
    CChildProcess container(g_bin / "embed_container", {kPeerClass, "orvtest:contained"});
    ASSERT_TRUE(container.Started());
    ASSERT_TRUE(WaitFor([&] { return ReadText(ContainerLog()).find("shown ") != std::string::npos; }))
        << ReadText(ContainerLog());
    ASSERT_EQ(LastLine(ReadText(ContainerLog()), "shown"), std::vector<int>{4}) << "not active in place";
    ASSERT_TRUE(WaitFor([&] { return !LastLine(ReadText(PeerLog()), "window").empty(); }))
        << ReadText(PeerLog());
    // X resource ids leave their top three bits clear, so the id survives being parsed as an int.
    const unsigned long nServer = static_cast<unsigned long>(LastLine(ReadText(PeerLog()), "window")[0]);
    const std::vector<int> view = LastLine(ReadText(ContainerLog()), "view");
    const std::vector<int> bar = LastLine(ReadText(PeerLog()), "bar");
    ASSERT_EQ(view.size(), 2u);
    ASSERT_EQ(bar.size(), 4u);
    // A window that cannot be found becomes a rectangle of -1, which fails the comparisons below
    // instead of throwing.
    const CScreenRect before = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
    ASSERT_EQ(before.cx, view[0]) << "the object does not fill the view";
    ASSERT_EQ(before.cy, view[1]);

    struct Drag {
        const char* pszHandle;
        int x, y;   // the handle in the bar
        int dx, dy; // how far it goes
        // Left, top, right and bottom in the view's coordinates, not a position and a size.
        std::vector<int> place;
    };
    const int cx = view[0], cy = view[1];
    // The second drag starts from the result of the first, so their order matters. In a view of
    // 400 by 300 the first leaves {0, 0, 300, 240}; the second moves only the left and top edges
    // and gives {30, 20, 300, 240}, a size of 270 by 220.
    const Drag drags[] = {
        {"bottom right", bar[2] - 3, bar[3] - 3, -100, -60, {0, 0, cx - 100, cy - 60}},
        {"top left", 2, 2, 30, 20, {30, 20, cx - 100, cy - 60}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.pszHandle);
        // Read anew for each drag, because the drag before it has resized the window under the
        // handles.
        const CScreenRect now = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
        const int x = now.x + bar[0] + d.x, y = now.y + bar[1] + d.y;
        // Growth past this size shows that the peer has logged something since the drag began,
        // before its last "rects" line is read.
        const size_t nRects = ReadText(PeerLog()).size();
        ASSERT_TRUE(CXdotool::Drag(x, y, x + d.dx, y + d.dy));
        ASSERT_TRUE(WaitFor([&] { return LastLine(ReadText(ContainerLog()), "place") == d.place; }))
            << ReadText(ContainerLog());
        ASSERT_TRUE(WaitFor([&] { return ReadText(PeerLog()).size() > nRects; })) << ReadText(PeerLog());
        const std::vector<int> rects = LastLine(ReadText(PeerLog()), "rects");
        EXPECT_EQ(rects, (std::vector<int>{d.place[2] - d.place[0], d.place[3] - d.place[1]}));
        // The server's window lies at the place, inside the view.
        EXPECT_TRUE(WaitFor([&] {
            // The object filled the view at the start, so the first position stands for the view's
            // origin, and the difference from it is the place in view coordinates.
            const CScreenRect after = CXdotool::ScreenRect(nServer).value_or(CScreenRect{-1, -1, -1, -1});
            return after.x - before.x == d.place[0] && after.y - before.y == d.place[1] &&
                   after.cx == d.place[2] - d.place[0] && after.cy == d.place[3] - d.place[1];
        }));
    }
    EXPECT_EQ(ReadText(m_env.Root() / "boxes.log"), "");
}

} // namespace
