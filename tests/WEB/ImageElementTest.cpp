// The image elements of a page: GIF and JPEG decoded on their threads, X bitmaps as they arrive, the icon
// of an unknown object; their sizes, pixels, the bitmap cache, and threads that end whenever the
// element goes.
#include "WEB/BitmapCache.h"
#include "WEB/ContentType.h"
#include "WEB/GifImageElement.h"
#include "WEB/JpegImageElement.h"
#include "WEB/UnknownObjectElement.h"
#include "WEB/Url.h"
#include "WEB/WebMutexes.h"
#include "WEB/WebObject.h"
#include "WEB/XbmImageElement.h"
#include "framework/OleBase/SyncLock.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"

#include "tests/support/GifWriter.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// In milliseconds. The waits return as soon as their condition holds, so the full time is spent
// only by a failing test.
constexpr DWORD kWait = 20000; // bound for a decoder thread to finish

// Waits, with a bound, until the decoder thread has got as far as the condition says.
template <class F> bool WaitUntil(F fnDone) {
    // The steady clock isn't moved by changes of the system time. The condition is tested before
    // the time, so one that already holds succeeds at once. It reads what another thread writes,
    // which is why the callers pass flags read with load().
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Adds nothing to CPageElement; it only gives the page object of the fixture an element to hold.
class CBlankElement : public CPageElement {
public:
    using CPageElement::CPageElement;
};

// Opens m_bClosed to the tests, which mark their objects as open without starting a retrieval; the
// other state they need is set on the object directly.
class CTestObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    void SetClosed(BOOL bClosed) { m_bClosed = bClosed; }
};

// Holds a page object and makes items that belong to it. A test plays the network itself: MakeItem
// stands for the received header, Arrive for the body and OnData(nullptr, 0) for its end.
class ImageElementTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Set before the page object exists, so that the page and its items find this site from
        // the beginning.
        CWebObject::SetSiteOverride(&m_site);
        // The cache is global: a bitmap left by another test under the same URL would complete an
        // item before any data came.
        g_bitmapCache.RemoveAll();
        m_pPage = std::make_unique<CTestObject>(std::make_unique<CUrl>("http://127.0.0.1/page.html"), FALSE,
                                                CString(), FALSE);
        m_pPage->SetClosed(FALSE);
        m_pPage->m_bHeaderComplete = TRUE;
        // The colour that replaces transparent pixels in a background image. PixelAfterDraw fills
        // the view with the same green.
        m_pPage->m_crBackground = RGB(0, 128, 0);
        m_pPage->m_pElement = std::make_unique<CBlankElement>(m_pPage.get());
        m_pPage->SetPlaced(TRUE);
    }
    // Items are locals of a test and are gone by now. The page object is a member and goes after
    // this, when the override is already cleared.
    void TearDown() override {
        g_bitmapCache.RemoveAll();
        CWebObject::SetSiteOverride(nullptr);
    }
    // An item of the page at (x, y) whose header said the type; its body comes through Arrive.
    std::unique_ptr<CTestObject> MakeItem(const char* pszUrl, const char* pszType, int x = 0, int y = 0) {
        // KIND_GIF is passed for every item, whatever its type; the element made follows
        // m_strContentType. Header flag, type and placeholder size are therefore set before
        // DispatchContentType. On return the item has its element, and one found in the cache is
        // already complete.
        auto pItem = std::make_unique<CTestObject>(std::make_unique<CUrl>(pszUrl), CWebObject::KIND_GIF,
                                                   m_pPage.get(), x, y, FALSE);
        pItem->SetClosed(FALSE);
        pItem->m_bHeaderComplete = TRUE;
        pItem->m_strContentType = pszType;
        pItem->SetPlaceholderSize(20, 10);
        pItem->DispatchContentType();
        pItem->SetPlaced(TRUE);
        return pItem;
    }
    static void Arrive(CWebObject& item, const std::string& bytes) {
        // Sends bytes only. The end of the data is a separate OnData(nullptr, 0), so a test can
        // leave an item waiting for more.
        item.OnData(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Draws the item into a view of the background colour and returns it.
    COLORREF PixelAfterDraw(CWebObject& item, int x, int y) {
        // Filled anew on each call, so a pixel the item doesn't paint reads as this green. x and y
        // are positions in the view, not in the image.
        m_view.Erase(RGB(0, 128, 0));
        item.Draw(&m_view.DC());
        return m_view.Pixel(x, y);
    }

    // Declared before the page object and so destroyed after it.
    CStoppedSite m_site;
    CTestPageView m_view{120, 90};
    std::unique_ptr<CTestObject> m_pPage;
};

CGifSpec TwoColourGif(int nTransparent) {
    // 6 by 4: the left half index 1 (red), the right half index 2 (blue); the bottom row index 3.
    CGifSpec s;
    s.nWidth = 6;
    s.nHeight = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            s.pixels.push_back(static_cast<uint8_t>(y == 3 ? 3 : x < 3 ? 1 : 2));
    // Red, green and blue for indexes 0 to 3. Index 0 is black and no pixel uses it, so a black
    // pixel would mean a wrong index.
    s.globalRgb = {0, 0, 0, 255, 0, 0, 0, 0, 255, 250, 250, 250};
    // -1 for no transparent colour; 2 makes the blue half transparent.
    s.nTransparent = nTransparent;
    return s;
}

// The cast to a reference throws std::bad_cast if the item got another kind of element, so a wrong
// choice by type fails the test here.
CImageDecoder& GifDecoderOf(CWebObject& item) {
    return dynamic_cast<CGifImageElement&>(*item.m_pElement).GetDecoder();
}

// The counterpart for JPEG items, with the same failure on another kind of element.
CJpegLoader& JpegLoaderOf(CWebObject& item) {
    return dynamic_cast<CJpegImageElement&>(*item.m_pElement).GetLoader();
}

TEST_F(ImageElementTest, AGifDecodesOnItsThreadAndIsCachedWhole) {
    auto pItem = MakeItem("http://127.0.0.1/a.gif", "image/gif", 10, 20);
    EXPECT_TRUE(pItem->IsSizePending());
    const std::string file = MakeGif(TwoColourGif(-1));
    // In pieces, as from the network.
    for (size_t i = 0; i < file.size(); i += 7)
        Arrive(*pItem, file.substr(i, 7));
    pItem->OnData(nullptr, 0);
    // Pixels and cache are looked at only after this event, because the decoder thread works on
    // them until then.
    ASSERT_TRUE(GifDecoderOf(*pItem).m_evDone.Lock(kWait));
    EXPECT_TRUE(pItem->m_pElement->IsComplete());
    EXPECT_FALSE(pItem->IsSizePending());
    CRect rect;
    pItem->GetBounds(&rect);
    // Right and bottom lie just outside the image: 10 + 6 = 16 and 20 + 4 = 24. The pixel at x =
    // 16 below must therefore still be background.
    EXPECT_EQ(rect, CRect(10, 20, 16, 24));
    EXPECT_EQ(PixelAfterDraw(*pItem, 10, 20), RGB(255, 0, 0));
    EXPECT_EQ(PixelAfterDraw(*pItem, 15, 22), RGB(0, 0, 255));
    EXPECT_EQ(PixelAfterDraw(*pItem, 12, 23), RGB(250, 250, 250));
    EXPECT_EQ(PixelAfterDraw(*pItem, 16, 20), RGB(0, 128, 0));
    EXPECT_GE(g_bitmapCache.Find(CUrl("http://127.0.0.1/a.gif")), 0);

    // The same URL again: from the cache at once, without a thread.
    auto pAgain = MakeItem("http://127.0.0.1/a.gif#x", "image/gif", 0, 0);
    // The second URL differs by "#x" only, so the fragment must not count in the lookup. The item
    // has received no data at all.
    EXPECT_TRUE(pAgain->m_bFromCache);
    EXPECT_TRUE(pAgain->m_pElement->IsComplete());
    EXPECT_FALSE(pAgain->IsSizePending());
    EXPECT_EQ(PixelAfterDraw(*pAgain, 4, 1), RGB(0, 0, 255));
}

TEST_F(ImageElementTest, TransparentPixelsShowThePageInsideItAndTheBackgroundColourAsBackground) {
    auto pItem = MakeItem("http://127.0.0.1/t.gif", "image/gif", 0, 0);
    Arrive(*pItem, MakeGif(TwoColourGif(2)));
    pItem->OnData(nullptr, 0);
    ASSERT_TRUE(GifDecoderOf(*pItem).m_evDone.Lock(kWait));
    EXPECT_TRUE(GifDecoderOf(*pItem).m_bUseMask);
    // The view was filled green before: the transparent half shows it.
    EXPECT_EQ(PixelAfterDraw(*pItem, 1, 0), RGB(255, 0, 0));
    // Another colour than the page's green: with green, a pixel left alone and one painted in the
    // background colour would look the same.
    m_view.Erase(RGB(7, 8, 9));
    pItem->Draw(&m_view.DC());
    EXPECT_EQ(m_view.Pixel(4, 0), RGB(7, 8, 9));
    EXPECT_EQ(m_view.Pixel(1, 0), RGB(255, 0, 0));

    // As the page's background image the transparent colour becomes the background colour.
    auto pBackground = std::make_unique<CTestObject>(std::make_unique<CUrl>("http://127.0.0.1/bg.gif"),
                                                     CWebObject::KIND_GIF, m_pPage.get(), 0, 0, TRUE);
    // Built by hand because MakeItem passes FALSE as the last argument, and a background image
    // needs TRUE.
    pBackground->SetClosed(FALSE);
    pBackground->m_bHeaderComplete = TRUE;
    pBackground->m_strContentType = "image/gif";
    pBackground->DispatchContentType();
    pBackground->SetPlaced(TRUE);
    Arrive(*pBackground, MakeGif(TwoColourGif(2)));
    pBackground->OnData(nullptr, 0);
    ASSERT_TRUE(GifDecoderOf(*pBackground).m_evDone.Lock(kWait));
    // No mask here: the transparent pixels are painted, so (4, 0) shows the page's green although
    // the view holds RGB(7, 8, 9).
    EXPECT_FALSE(GifDecoderOf(*pBackground).m_bUseMask);
    m_view.Erase(RGB(7, 8, 9));
    pBackground->Draw(&m_view.DC());
    EXPECT_EQ(m_view.Pixel(4, 0), RGB(0, 128, 0));
}

TEST_F(ImageElementTest, AGifThatIsCutShortOrStoppedEndsAndIsNotCached) {
    CGifSpec s = TwoColourGif(-1);
    s.nWidth = 40;
    s.nHeight = 40;
    s.pixels.assign(1600, 1);
    const std::string file = MakeGif(s);
    struct Case {
        const char* pszName;
        bool bStop; // Stop, else the end of the data
    };
    const Case cases[] = {{"the data ends", false}, {"the retrieval stops", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Both cases use one URL, so the second must not find anything the first left behind.
        g_bitmapCache.RemoveAll();
        auto pItem = MakeItem("http://127.0.0.1/cut.gif", "image/gif");
        Arrive(*pItem, file.substr(0, file.size() / 2));
        // Half the file is enough for the decoder to become ready. Waiting for it makes sure that
        // the end or the stop meets a decoder at work, not one that hasn't begun.
        ASSERT_TRUE(WaitUntil([&] { return GifDecoderOf(*pItem).m_bReady.load(); }));
        if (c.bStop)
            pItem->Stop();
        else
            pItem->OnData(nullptr, 0);
        ASSERT_TRUE(GifDecoderOf(*pItem).m_evDone.Lock(kWait));
        EXPECT_TRUE(GifDecoderOf(*pItem).m_bReady);
        // Find gives -1 for a URL it doesn't hold; a partial picture stored here would later be
        // shown as a whole one.
        EXPECT_EQ(g_bitmapCache.Find(CUrl("http://127.0.0.1/cut.gif")), -1);
    }
}

TEST_F(ImageElementTest, DataThatIsNoImageEndsWithItsBoundsDefined) {
    struct Case {
        const char* pszType;
        const char* pszUrl;
    };
    const Case cases[] = {{"image/gif", "http://127.0.0.1/no.gif"},
                          {"image/jpeg", "http://127.0.0.1/no.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszType);
        auto pItem = MakeItem(c.pszUrl, c.pszType, 5, 6);
        Arrive(*pItem, "<html>Not Found</html>");
        pItem->OnData(nullptr, 0);
        // The two events have different types, so both are cast to their common base to let one
        // reference stand for either.
        CSyncHandle& done = std::string(c.pszType) == "image/gif"
                                ? static_cast<CSyncHandle&>(GifDecoderOf(*pItem).m_evDone)
                                : static_cast<CSyncHandle&>(JpegLoaderOf(*pItem).m_evDone);
        ASSERT_TRUE(done.Lock(kWait));
        EXPECT_FALSE(pItem->IsSizePending());
        // Starts with values that can't be right, so GetBounds has to write all four.
        CRect rect(-1, -1, -1, -1);
        // GetBounds returns the right edge. With no size from the data, the placeholder of 20 by
        // 10 from MakeItem counts: 5 + 20 = 25 and 6 + 10 = 16.
        EXPECT_EQ(pItem->GetBounds(&rect), 5 + 20);
        EXPECT_EQ(rect, CRect(5, 6, 25, 16));
        EXPECT_FALSE(pItem->Draw(&m_view.DC()));
    }
}

TEST_F(ImageElementTest, ThreadsEndWhenTheirElementGoesMidStream) {
    CGifSpec s = TwoColourGif(-1);
    s.nWidth = 64;
    s.nHeight = 64;
    s.pixels.assign(64 * 64, 2);
    const std::string gif = MakeGif(s);
    const std::string jpeg = MakeJpeg(64, 64, TestPicture(64, 64, false), false, false);
    // A fixed seed, so each run cuts the files at the same places and a failure can be repeated.
    std::mt19937 rng(5);
    for (int nRound = 0; nRound < 12; ++nRound) {
        SCOPED_TRACE(nRound);
        const bool bGif = nRound % 2 == 0;
        const std::string& file = bGif ? gif : jpeg;
        auto pItem = MakeItem(bGif ? "http://127.0.0.1/m.gif" : "http://127.0.0.1/m.jpg",
                              bGif ? "image/gif" : "image/jpeg");
        // Somewhere before the end: the thread is waiting for more, or decoding what it has.
        const size_t nCut = 1 + rng() % (file.size() - 1);
        // At least one byte and never the whole file. No end of data is sent either, so a thread
        // that wants more can be released only by the destruction of its element.
        Arrive(*pItem, file.substr(0, nCut));
        // The element goes, and with it the bitmaps; the thread must be over by then.
        pItem->m_pElement.reset();
    }
}

TEST_F(ImageElementTest, AJpegLoadsInBandsToTheRowsOfTheFile) {
    for (bool bGrey : {false, true}) {
        for (bool bProgressive : {false, true}) {
            SCOPED_TRACE(std::to_string(bGrey) + std::to_string(bProgressive));
            const std::string file = MakeJpeg(50, 40, TestPicture(50, 40, bGrey), bGrey, bProgressive);
            auto pItem = MakeItem("http://127.0.0.1/a.jpg", "image/jpeg", 3, 4);
            for (size_t i = 0; i < file.size(); i += 100)
                Arrive(*pItem, file.substr(i, 100));
            pItem->OnData(nullptr, 0);
            ASSERT_TRUE(JpegLoaderOf(*pItem).m_evDone.Lock(kWait));
            EXPECT_TRUE(JpegLoaderOf(*pItem).m_bLoaded);
            CRect rect;
            pItem->GetBounds(&rect);
            EXPECT_EQ(rect, CRect(3, 4, 53, 44));
            int nWidth = 0, nHeight = 0;
            // JPEG loses detail, so the drawn pixels are compared with a direct decoding of the
            // same file and not with the picture it was made from.
            const std::vector<uint8_t> rows = DecodeJpegDirectly(file, &nWidth, &nHeight);
            m_view.Erase(RGB(0, 0, 0));
            pItem->Draw(&m_view.DC());
            for (int y = 0; y < 40; y += 7)
                for (int x = 0; x < 50; x += 9) {
                    // Four bytes a pixel, blue first, hence p[2] as red. For x = 9 and y = 7 the
                    // offset is (7 * 50 + 9) * 4 = 1436.
                    const uint8_t* p = rows.data() + (y * 50 + x) * 4;
                    EXPECT_EQ(m_view.Pixel(x + 3, y + 4), RGB(p[2], p[1], p[0])) << x << "," << y;
                }
            // JPEG images are not cached.
            EXPECT_EQ(g_bitmapCache.Find(CUrl("http://127.0.0.1/a.jpg")), -1);
        }
    }
}

TEST_F(ImageElementTest, JpegsDecodeOneAtATimeAndAStopFreesTheTurn) {
    const std::string file = MakeJpeg(32, 32, TestPicture(32, 32, false), false, false);
    // The first holds the turn once it knows its size, and keeps it while it waits for bytes; the second
    // waits for the turn.
    auto pFirst = MakeItem("http://127.0.0.1/1.jpg", "image/jpeg");
    // The header, to just past the start of the scan.
    Arrive(*pFirst, file.substr(0, file.find("\xFF\xDA") + 20));
    // The second item is made only after this, so the turn is certainly taken when it starts.
    ASSERT_TRUE(WaitUntil([&] { return JpegLoaderOf(*pFirst).m_bCreated.load(); }));
    auto pSecond = MakeItem("http://127.0.0.1/2.jpg", "image/jpeg");
    Arrive(*pSecond, file);
    // The second has its whole file and the end of it, so only the missing turn can hold it back.
    pSecond->OnData(nullptr, 0);
    // Here the timeout is the expected result.
    EXPECT_FALSE(JpegLoaderOf(*pSecond).m_evDone.Lock(100));
    EXPECT_FALSE(JpegLoaderOf(*pSecond).m_bCreated);
    // The first retrieval stops: its load ends, and the second one's turn comes.
    pFirst->Stop();
    ASSERT_TRUE(JpegLoaderOf(*pFirst).m_evDone.Lock(kWait));
    ASSERT_TRUE(JpegLoaderOf(*pSecond).m_evDone.Lock(kWait));
    EXPECT_TRUE(JpegLoaderOf(*pSecond).m_bLoaded);
    // One waiting for its turn goes at once when it is destroyed.
    auto pThird = MakeItem("http://127.0.0.1/3.jpg", "image/jpeg");
    auto pFourth = MakeItem("http://127.0.0.1/4.jpg", "image/jpeg");
    Arrive(*pThird, file.substr(0, 10));
    pFourth->m_pElement.reset();
    pThird->m_pElement.reset();
}

TEST_F(ImageElementTest, LoadParamsFollowTheScreenDepth) {
    struct Case {
        int nImage, nScreen, nDepth, nFlags, b16;
    };
    // Image depth and screen depth, then the expected values. In each row the depth is the smaller
    // of the two, and b16 is set only where a 24-bit image meets a 16-bit screen.
    const Case cases[] = {
        {24, 32, 24, 3, 0}, {24, 16, 16, 3, 1}, {8, 16, 8, 3, 0}, {24, 4, 4, 7, 0}, {24, 8, 8, 3, 0},
    };
    for (const Case& c : cases) {
        const CJpegLoadParams p = GetJpegLoadParams(c.nImage, c.nScreen);
        EXPECT_EQ(p.nDepth, c.nDepth);
        EXPECT_EQ(p.nFlags, c.nFlags);
        EXPECT_EQ(p.b16Bit, c.b16);
    }
}

TEST_F(ImageElementTest, AnXBitmapPaintsAsItArrivesAndIsCachedWhole) {
    // Nine pixels need two bytes a row, the lowest bit leftmost. 0xff, 0x01 sets all nine of the
    // first row; 0x00, 0x01 sets only the last pixel of the second.
    const std::string text = "#define a_width 9\n#define a_height 2\nstatic unsigned char a_bits[] = {\n"
                             "   0xff, 0x01, 0x00, 0x01};\n";
    auto pItem = MakeItem("http://127.0.0.1/a.xbm", "image/x-xbitmap", 2, 3);
    EXPECT_TRUE(pItem->IsSizePending());
    for (char ch : text)
        Arrive(*pItem, std::string(1, ch));
    pItem->OnData(nullptr, 0);
    // No event to wait for: the text is read inside OnData, so the result is there when the call
    // returns.
    EXPECT_FALSE(pItem->IsSizePending());
    CRect rect;
    pItem->GetBounds(&rect);
    EXPECT_EQ(rect, CRect(2, 3, 11, 5));
    // Clear bits are painted in the system's button colour, which is asked for because it isn't a
    // fixed value.
    const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(PixelAfterDraw(*pItem, 2, 3), RGB(0, 0, 0));
    EXPECT_EQ(PixelAfterDraw(*pItem, 10, 3), RGB(0, 0, 0));
    EXPECT_EQ(PixelAfterDraw(*pItem, 2, 4), crFace);
    EXPECT_EQ(PixelAfterDraw(*pItem, 10, 4), RGB(0, 0, 0));
    EXPECT_GE(g_bitmapCache.Find(CUrl("http://127.0.0.1/a.xbm")), 0);

    auto pAgain = MakeItem("http://127.0.0.1/a.xbm", "image/x-xbitmap", 0, 0);
    EXPECT_TRUE(pAgain->m_bFromCache);
    EXPECT_FALSE(pAgain->IsSizePending());
    EXPECT_EQ(PixelAfterDraw(*pAgain, 8, 1), RGB(0, 0, 0));

    // A damaged text keeps what it painted and stops waiting.
    auto pBad = MakeItem("http://127.0.0.1/bad.xbm", "image/x-xbitmap");
    Arrive(*pBad, "/* comment */");
    // Checked before the end of the data: the wrong beginning alone must end the wait for a size,
    // or the page would wait for it in vain.
    EXPECT_FALSE(pBad->IsSizePending());
    pBad->OnData(nullptr, 0);
    EXPECT_EQ(g_bitmapCache.Find(CUrl("http://127.0.0.1/bad.xbm")), -1);
}

TEST_F(ImageElementTest, AnUnknownObjectIsAnIconInASquareOf31) {
    auto pItem = MakeItem("http://127.0.0.1/files/archive.zip", "application/zip", 7, 8);
    ASSERT_NE(dynamic_cast<CUnknownObjectElement*>(pItem->m_pElement.get()), nullptr);
    // The size is known without a byte of the body, since it doesn't depend on the data.
    EXPECT_FALSE(pItem->IsSizePending());
    CRect rect;
    EXPECT_EQ(pItem->GetBounds(&rect), 7 + 31);
    EXPECT_EQ(rect, CRect(7, 8, 38, 39));
    int x = 7, y = 8;
    // Moves x past the item, 7 + 31 = 38, to where the next one on the line would start.
    pItem->PlaceAt(&x, &y);
    EXPECT_EQ(x, 38);
    EXPECT_TRUE(pItem->Draw(&m_view.DC()));
}

} // namespace
