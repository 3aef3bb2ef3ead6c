// One page with every kind of image, fetched from nginx, decoded on their threads and drawn with the
// page on the headless view: pixels checked at a few places of each.
#include "WEB/BitmapCache.h"
#include "WEB/HtmlPage.h"
#include "WEB/JpegImageElement.h"
#include "WEB/UnknownObjectElement.h"
#include "WEB/WebObject.h"

#include "tests/support/GifWriter.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CFetchingSite : public CStoppedSite {
public:
    BOOL IsStopped() override { return FALSE; }
};

void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

CGifSpec Quarters(bool bInterlaced, int nTransparent) {
    // 8 by 8: top left red, top right blue, bottom left white, bottom right index 3 (black).
    CGifSpec s;
    s.nWidth = 8;
    s.nHeight = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            s.pixels.push_back(static_cast<uint8_t>(y < 4 ? (x < 4 ? 0 : 1) : (x < 4 ? 2 : 3)));
    s.globalRgb = {255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
    s.bInterlaced = bInterlaced;
    s.nTransparent = nTransparent;
    return s;
}

class ImagePageTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_bitmapCache.RemoveAll();
        m_pServer = std::make_unique<CNginxServer>(m_env.Root() / "site");
        const fs::path root = m_pServer->GetDocRoot();
        WriteFile(root / "t.gif", MakeGif(Quarters(false, 3)));
        WriteFile(root / "i.gif", MakeGif(Quarters(true, -1)));
        m_jpeg = MakeJpeg(16, 16, TestPicture(16, 16, false), false, true);
        WriteFile(root / "c.jpg", m_jpeg);
        WriteFile(root / "x.xbm",
                  "#define x_width 8\n#define x_height 2\nstatic char x_bits[] = {0x0f, 0xf0};\n");
        WriteFile(root / "f.zip", "PK\x03\x04 not much of an archive");
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
    }
    void TearDown() override { g_bitmapCache.RemoveAll(); }

    std::unique_ptr<CNginxServer> m_pServer;
    std::string m_jpeg;
};

TEST_F(ImagePageTest, EveryKindIsDrawnWithThePage) {
    // The site outlives the page, whose items ask for it as they go.
    CFetchingSite site;
    CTestPageView view(400, 200);
    CTestPage page(view, m_pServer->GetUrl("/page.html").c_str(), FALSE);
    CWebObject::SetSiteOverride(&site);
    page.Arrive("<body bgcolor=\"#00ff00\"><img src=\"t.gif\"> <img src=\"i.gif\"> <img src=\"c.jpg\"> "
                "<img src=\"x.xbm\"> <img src=\"f.zip\"> end");
    page.Complete();
    CHtmlPage* pPage = page.Page();
    // Each image fetched and decoded, its size known, the page laid out to its end.
    auto AllDone = [&] {
        pPage->Draw(nullptr);
        if (pPage->GetEmbeddedCount() != 5)
            return false;
        for (int i = 0; i < 5; ++i) {
            CWebObject* p = pPage->GetEmbedded(i);
            if (!p || !p->m_pElement || p->IsSizePending() || !p->m_pElement->IsComplete() || !p->m_bPlaced)
                return false;
        }
        return true;
    };
    auto Describe = [&] {
        std::string s = std::to_string(pPage->GetEmbeddedCount()) + " items:";
        for (int i = 0; i < pPage->GetEmbeddedCount(); ++i) {
            CWebObject* p = pPage->GetEmbedded(i);
            s += p && p->m_pElement
                     ? " " + std::to_string(p->IsSizePending()) +
                           std::to_string(p->m_pElement->IsComplete()) + std::to_string(p->m_bPlaced)
                     : " none";
        }
        return s;
    };
    ASSERT_TRUE(PumpUntil(AllDone, 30000)) << m_pServer->GetAccessLog() << Describe();
    page.Paint();

    std::vector<CRect> bounds;
    for (int i = 0; i < 5; ++i) {
        CRect r;
        pPage->GetEmbedded(i)->GetBounds(&r);
        bounds.push_back(r);
    }
    EXPECT_EQ(bounds[0].Size(), CSize(8, 8));
    EXPECT_EQ(bounds[1].Size(), CSize(8, 8));
    EXPECT_EQ(bounds[2].Size(), CSize(16, 16));
    EXPECT_EQ(bounds[3].Size(), CSize(8, 2));
    EXPECT_EQ(bounds[4].Size(), CSize(31, 31));
    // In a row, left to right.
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(bounds[i].left, bounds[i - 1].right - 1);

    const int y0 = bounds[0].top - view.m_nScrollY;
    // The transparent GIF: its transparent quarter shows the page's green.
    EXPECT_EQ(view.Pixel(bounds[0].left + 1, y0 + 1), RGB(255, 0, 0));
    EXPECT_EQ(view.Pixel(bounds[0].left + 6, y0 + 1), RGB(0, 0, 255));
    EXPECT_EQ(view.Pixel(bounds[0].left + 1, y0 + 6), RGB(255, 255, 255));
    EXPECT_EQ(view.Pixel(bounds[0].left + 6, y0 + 6), RGB(0, 255, 0));
    // The interlaced one, whole.
    const int y1 = bounds[1].top;
    EXPECT_EQ(view.Pixel(bounds[1].left + 1, y1 + 3), RGB(255, 0, 0));
    EXPECT_EQ(view.Pixel(bounds[1].left + 6, y1 + 5), RGB(0, 0, 0));
    EXPECT_EQ(view.Pixel(bounds[1].left + 2, y1 + 7), RGB(255, 255, 255));
    // The JPEG, as libjpeg-turbo decodes it.
    int nWidth = 0, nHeight = 0;
    const std::vector<uint8_t> rows = DecodeJpegDirectly(m_jpeg, &nWidth, &nHeight);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{7, 9}, std::pair{15, 15}}) {
        const uint8_t* p = rows.data() + (y * 16 + x) * 4;
        EXPECT_EQ(view.Pixel(bounds[2].left + x, bounds[2].top + y), RGB(p[2], p[1], p[0])) << x << "," << y;
    }
    // The X bitmap: set bits black on the button face.
    EXPECT_EQ(view.Pixel(bounds[3].left + 0, bounds[3].top), RGB(0, 0, 0));
    EXPECT_EQ(view.Pixel(bounds[3].left + 5, bounds[3].top), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(view.Pixel(bounds[3].left + 7, bounds[3].top + 1), RGB(0, 0, 0));
    // Outside the images the page's colour.
    EXPECT_EQ(view.Pixel(bounds[2].left + 5, bounds[2].bottom + 2), RGB(0, 255, 0));
    EXPECT_NE(dynamic_cast<CUnknownObjectElement*>(pPage->GetEmbedded(4)->m_pElement.get()), nullptr);
}

// A slow server: every image comes half way and then nothing more, the connection left open.
TEST_F(ImagePageTest, APageWhoseImagesAreStillArrivingCanBeStoppedOrLeft) {
    CGifSpec big = Quarters(false, 3);
    big.nWidth = 64;
    big.nHeight = 64;
    big.pixels.assign(64 * 64, 1);
    const std::string gif = MakeGif(big);
    const std::string jpeg = MakeJpeg(64, 64, TestPicture(64, 64, false), false, false);
    auto Half = [](const std::string& type, const std::string& body) {
        CScriptedServer::Reply reply;
        reply.strBytes = "HTTP/1.0 200 OK\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                         body.substr(0, body.size() / 2);
        reply.bStall = true;
        return reply;
    };
    for (bool bStop : {true, false}) {
        SCOPED_TRACE(bStop ? "Stop" : "left");
        CScriptedServer server;
        ASSERT_TRUE(server.Start());
        for (int i = 0; i < 2; ++i) {
            server.Queue(Half("image/gif", gif));
            server.Queue(Half("image/jpeg", jpeg));
        }
        CFetchingSite site;
        CTestPageView view(400, 200);
        auto pPage = std::make_unique<CTestPage>(
            view, ("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/page.html").c_str(), FALSE);
        CWebObject::SetSiteOverride(&site);
        pPage->Arrive("<img src=\"a.gif\" width=64 height=64><img src=\"b.jpg\" width=64 height=64>"
                      "<img src=\"c.gif\" width=64 height=64><img src=\"d.jpg\" width=64 height=64> end");
        CHtmlPage* pHtml = pPage->Page();
        // Every image has its first half and has begun to show it.
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (pHtml->GetEmbeddedCount() != 4)
                    return false;
                for (int i = 0; i < 4; ++i) {
                    CWebObject* p = pHtml->GetEmbedded(i);
                    if (!p || !p->m_pElement || p->GetBodyLength() == 0)
                        return false;
                }
                return true;
            },
            20000));
        ASSERT_TRUE(server.WaitForRequests(4, 5000));
        pPage->Paint();
        if (bStop) {
            // Stop ends every decoder; the page is drawn as far as the images came.
            pPage->Owner()->Stop();
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(pHtml->GetEmbedded(i)->m_pElement->IsComplete()) << i;
            pPage->Paint();
            EXPECT_EQ(g_bitmapCache.Find(
                          CUrl(("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/a.gif").c_str())),
                      -1);
        }
        // Leaving the page (Back, another page, closing) destroys it with its items and their threads.
        pPage.reset();
    }
}

} // namespace
