// The real web program on pages with images, under its own X display: a GIF, a JPEG and an XBM from
// nginx drawn on the screen in their colours, and Stop and Previous Page while an image is still arriving
// from a peer that holds its reply, after which the program goes on and ends cleanly.
#include "tests/support/ChildProcess.h"
#include "tests/support/GifWriter.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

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

const uint32_t kGifColour = 0x20C040, kJpegColour = 0xC02080, kXbmInk = 0x000000;
const int kImageSize = 40, kXbmSize = 24;

bool Near(uint32_t a, uint32_t b, int nTolerance) {
    for (int nShift = 0; nShift < 24; nShift += 8)
        if (std::abs(int((a >> nShift) & 0xFF) - int((b >> nShift) & 0xFF)) > nTolerance)
            return false;
    return true;
}

// Whether an n by n square of pixels near the colour is somewhere on the screen: one pass that counts,
// per column, the rows in a row whose run of the colour to the left reaches n.
bool HasBlock(const CScreenImage& image, uint32_t cr, int nTolerance, int n) {
    std::vector<int> run(image.cx), tall(image.cx, 0);
    for (int y = 0; y < image.cy; ++y) {
        int nRun = 0;
        for (int x = 0; x < image.cx; ++x) {
            nRun = Near(image.At(x, y), cr, nTolerance) ? nRun + 1 : 0;
            tall[x] = nRun >= n ? tall[x] + 1 : 0;
            if (tall[x] >= n)
                return true;
        }
    }
    return false;
}

// A GIF of one colour.
std::string SolidGif(int nSize, uint32_t cr) {
    CGifSpec s;
    s.nWidth = nSize;
    s.nHeight = nSize;
    s.pixels.assign(size_t(nSize) * nSize, 1);
    s.globalRgb = {255, 255, 255, uint8_t(cr >> 16), uint8_t(cr >> 8), uint8_t(cr), 0, 0, 0, 0, 0, 0};
    return MakeGif(s);
}

std::string SolidJpeg(int nSize, uint32_t cr) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < nSize * nSize; ++i)
        pixels.insert(pixels.end(), {uint8_t(cr >> 16), uint8_t(cr >> 8), uint8_t(cr)});
    return MakeJpeg(nSize, nSize, pixels, false, false);
}

// An XBM with every bit set: all of it ink.
std::string InkXbm(int nSize) {
    std::string str = "#define ink_width " + std::to_string(nSize) + "\n#define ink_height " +
                      std::to_string(nSize) + "\nstatic char ink_bits[] = {";
    for (int i = 0; i < nSize * nSize / 8; ++i)
        str += i ? ", 0xff" : "0xff";
    return str + "};\n";
}

void WriteFile(const std::filesystem::path& file, const std::string& strBytes) {
    std::ofstream(file, std::ios::binary) << strBytes;
}

class ImagesByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        const std::filesystem::path& root = m_nginx.GetDocRoot();
        WriteFile(root / "g.gif", SolidGif(kImageSize, kGifColour));
        WriteFile(root / "j.jpg", SolidJpeg(kImageSize, kJpegColour));
        WriteFile(root / "x.xbm", InkXbm(kXbmSize));
        WriteFile(root / "images.html",
                  "<TITLE>Three Pictures</TITLE><BODY BGCOLOR=\"#FFFFC0\" TEXT=\"#000080\">\n"
                  "<P>A gif <IMG SRC=\"g.gif\"> a jpeg <IMG SRC=\"j.jpg\"> a bitmap <IMG SRC=\"x.xbm\">\n");
        WriteFile(root / "first.html", "<TITLE>First Page</TITLE><BODY BGCOLOR=\"#C0FFC0\"><H2>First</H2>");
        ASSERT_TRUE(m_nginx.Start()) << m_nginx.GetError();
    }

    // The browser started on a URL; the id of its window once it shows the title.
    unsigned long StartOn(const std::string& strUrl, const std::string& strTitle) {
        m_pWeb = std::make_unique<CChildProcess>(g_webProgram, std::vector<std::string>{strUrl});
        if (!m_pWeb->Started())
            return 0;
        return CXdotool::WaitForWindow("^" + strTitle + " - web$");
    }
    // A click on the page area gives the window the keyboard, as it does for a person.
    static bool Focus(unsigned long nWindow) {
        const std::optional<CScreenRect> rect = CXdotool::Geometry(nWindow);
        return rect && CXdotool::Click(rect->x + rect->cx / 2, rect->y + rect->cy * 2 / 3) &&
               CXdotool::WaitForFocus(nWindow);
    }

    CXvfbDisplay m_display;
    CNginxServer m_nginx{m_env.Root() / "site"};
    std::unique_ptr<CChildProcess> m_pWeb;
};

TEST_F(ImagesByHandTest, EachImageShowsInItsColours) {
    const std::filesystem::path boxes = m_env.Root() / "boxes.log";
    setenv("ORVANTA_MSGBOX_LOG", boxes.c_str(), 1);
    ASSERT_NE(StartOn(m_nginx.GetUrl("/images.html"), "Three Pictures"), 0u)
        << "the page's title did not show";
    for (const char* pszPath : {"/g.gif", "/j.jpg", "/x.xbm"})
        ASSERT_TRUE(m_nginx.WaitForAccessLog(std::string("GET ") + pszPath + " HTTP/1.0 200", 30000))
            << pszPath << " was not fetched:\n"
            << m_nginx.GetAccessLog();

    // The images are drawn once they have come: until then each has only its place.
    bool bGif = false, bJpeg = false, bXbm = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(bGif && bJpeg && bXbm) && std::chrono::steady_clock::now() < end) {
        const std::optional<CScreenImage> image = CaptureScreen();
        ASSERT_TRUE(image) << "the screen could not be read";
        bGif = HasBlock(*image, kGifColour, 4, kImageSize - 4);
        bJpeg = HasBlock(*image, kJpegColour, 16, kImageSize - 4);
        bXbm = HasBlock(*image, kXbmInk, 16, kXbmSize - 4);
        if (!(bGif && bJpeg && bXbm))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(bGif) << "the GIF's colour is nowhere on the screen";
    EXPECT_TRUE(bJpeg) << "the JPEG's colour is nowhere on the screen";
    EXPECT_TRUE(bXbm) << "the XBM's ink is nowhere on the screen";
    EXPECT_EQ(ReadWholeFile(boxes), "");
}

// Stop, then Previous Page, while a peer has sent half of an image and holds the rest; the held
// connection is let go, and File > Exit ends the program (answering No should it ask to save).
TEST_F(ImagesByHandTest, StopAndPreviousWhileAnImageArrivesThenExit) {
    // Boxes show, as for a person.
    unsetenv("ORVANTA_MSGBOX_LOG");
    CScriptedServer peer;
    ASSERT_TRUE(peer.Start());
    const std::string gif = SolidGif(64, kGifColour);
    CScriptedServer::Reply held;
    held.strBytes =
        "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + std::to_string(gif.size()) +
        "\r\n\r\n" + gif.substr(0, gif.size() / 2);
    held.bStall = true;
    peer.Queue(held);
    WriteFile(m_nginx.GetDocRoot() / "slow.html",
              "<TITLE>Slow Picture</TITLE><BODY BGCOLOR=\"#FFFFC0\"><P>Held <IMG SRC=\"http://127.0.0.1:" +
                  std::to_string(peer.GetPort()) + "/held.gif\"> here");

    const unsigned long nMain = StartOn(m_nginx.GetUrl("/first.html"), "First Page");
    ASSERT_NE(nMain, 0u) << "the first page's title did not show";
    ASSERT_TRUE(Focus(nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
    ASSERT_TRUE(CXdotool::Type(m_nginx.GetUrl("/slow.html")));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_NE(CXdotool::WaitForWindow("^Slow Picture - web$"), 0u) << "the second page's title did not show";
    ASSERT_TRUE(peer.WaitForRequests(1, 30000)) << "the image was not asked for";

    // The keyboard back from the URL box to the page; Stop lets the held connection go.
    ASSERT_TRUE(Focus(nMain));
    ASSERT_TRUE(CXdotool::Keys({"Escape"}));
    EXPECT_TRUE(peer.WaitForClosedStalls(1, 10000)) << "the image's retrieval went on after Stop";
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "p"}));
    ASSERT_NE(CXdotool::WaitForWindow("^First Page - web$"), 0u) << "Previous Page did not return";
    ASSERT_TRUE(m_pWeb->Running()) << "the browser ended";

    ASSERT_TRUE(CXdotool::Keys({"alt+f", "x"}));
    // The program ends, or asks first: a box of its own beside the main window, answered No.
    int nStatus = 0;
    bool bEnded = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(bEnded = m_pWeb->WaitForExit(std::chrono::seconds(0), nStatus)) &&
           std::chrono::steady_clock::now() < end) {
        bool bAnswered = false;
        for (unsigned long nBox : CXdotool::FindWindows("^web$"))
            if (nBox != nMain && CXdotool::WaitForFocus(nBox) && CXdotool::Keys({"alt+n"}))
                bAnswered = true;
        if (bAnswered) {
            bEnded = m_pWeb->WaitForExit(std::chrono::seconds(10), nStatus);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(bEnded) << "the browser did not end";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "wait status " << nStatus;
}

} // namespace
