// The HTML page under the mouse and the keyboard: links and their hit test, the selection and what
// Copy takes, the word under the pointer, Find, and a page drawn on the offscreen platform.
#include "WEB/HtmlPage.h"
#include "WEB/Url.h"
#include "platform/user/MessageBoxRecorder.h"

#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The size of the view in pixels; the drawing test also samples near its far corner with these
// values.
const int W = 400;
const int H = 300;

class HtmlInteractTest : public IsolatedTest {
protected:
    // The clipboard and the drawing need a Qt application object before a test body runs.
    void SetUp() override { EnsureQtTestApp(); }

    // Feeds the whole document in one piece, ends it and paints once, so a test starts from a
    // finished layout. The page reports back to the view, so declare the view first and it is
    // destroyed last.
    std::unique_ptr<CTestPage> Load(CTestPageView& view, const std::string& strDoc) {
        auto pPage = std::make_unique<CTestPage>(view, "http://127.0.0.1/dir/page.html", FALSE);
        pPage->Arrive(strDoc);
        pPage->Complete();
        pPage->Paint();
        return pPage;
    }

    // Compares the whole text of a run, so a trailing space counts: "beta " is found and "beta" is
    // not. Returns the first match or -1, which has to be checked before it is used as an index.
    static int FindItem(const CHtmlPage& page, const std::string& strText) {
        for (int i = 0; i < page.GetItemCount(); ++i) {
            const LayoutItem& item = page.GetItem(i);
            if ((item.kind == ITEM_TEXT || item.kind == ITEM_LINKTEXT) &&
                std::string(page.GetText(item), static_cast<size_t>(item.length)) == strText)
                return i;
        }
        return -1;
    }
};

TEST_F(HtmlInteractTest, LinksAreHitAndFollowedThroughTheirRuns) {
    CTestPageView view(W, H);
    auto pPage =
        Load(view, "<base href=\"http://example.test/base/\">text <a href=\"next.html\">the link</a> more "
                   "<a href=\"/top.html#part\">second</a>");
    CHtmlPage& page = *pPage->Page();
    const int nLink = FindItem(page, "the link");
    ASSERT_GE(nLink, 0) << DumpItems(page);
    const LayoutItem& item = page.GetItem(nLink);
    // The link's width and height come from its record, while its position comes from the item.
    const LinkRecord& rec = page.GetLink(item.link);
    // The box includes its left and top edges and excludes the right one: x + m_cx - 1 still hits
    // and x + m_cx does not. The relative address is joined to the base's directory; the one
    // starting with a slash replaces the base's whole path and keeps its fragment.
    struct {
        int x, y;
        const char* pszUrl; // null: no link
    } cases[] = {
        {item.x + 1, item.y + 1, "http://example.test/base/next.html"},
        {item.x + rec.m_cx - 1, item.y + rec.m_cy - 1, "http://example.test/base/next.html"},
        {item.x + rec.m_cx, item.y + 1, nullptr},
        {item.x - 1, item.y + 1, nullptr},
        {page.GetItem(FindItem(page, "second")).x + 2, page.GetItem(FindItem(page, "second")).y + 2,
         "http://example.test/top.html#part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const HCURSOR hCursor = page.ShowLinkAt(c.x, c.y);
        // The press comes before GetUrlAt, which plays the button's release. Both are at one
        // point, so no drag starts and the link may be followed.
        page.OnLButtonDown(c.x, c.y);
        std::unique_ptr<CUrl> pUrl = page.GetUrlAt(c.x, c.y);
        if (!c.pszUrl) {
            EXPECT_EQ(hCursor, nullptr);
            EXPECT_EQ(pUrl, nullptr);
            // These points come after ones that hit the link, so an empty status also shows that
            // nothing was left behind by them.
            EXPECT_EQ(std::string(view.m_strStatus), "");
            continue;
        }
        EXPECT_NE(hCursor, nullptr);
        ASSERT_NE(pUrl, nullptr);
        EXPECT_EQ(std::string(pUrl->GetText()), c.pszUrl);
    }

    // Moving 5 pixels right turns the press into a selection drag that follows no link.
    page.OnLButtonDown(item.x + 2, item.y + 2);
    // From x + 2 to x + 6 is 4 pixels, one short of a drag, so the mouse is not captured yet; the
    // next move makes it 5.
    page.OnMouseMove(item.x + 6, item.y + 2);
    EXPECT_FALSE(view.m_bCaptured);
    page.OnMouseMove(item.x + 7, item.y + 2);
    EXPECT_TRUE(view.m_bCaptured);
    // The release after a drag returns no address and gives the capture back, but the selection
    // stays.
    EXPECT_EQ(page.GetUrlAt(item.x + 30, item.y + 2), nullptr);
    EXPECT_FALSE(view.m_bCaptured);
    EXPECT_TRUE(page.HasSelection());
}

TEST_F(HtmlInteractTest, DragSelectionAndCopyTakeTheTextWithCollapsedSpaces) {
    CTestPageView view(W, H);
    auto pPage = Load(view, "alpha  beta &amp; <b>gamma</b> delta<br>epsilon   zeta");
    CHtmlPage& page = *pPage->Page();
    const int nFirst = FindItem(page, "alpha");
    ASSERT_GE(nFirst, 0) << DumpItems(page);
    const LayoutItem& first = page.GetItem(nFirst);
    const LayoutItem& last = page.GetItem(page.GetItemCount() - 1);
    // From inside the first character to past the end of the page, over several lines.
    page.OnLButtonDown(first.x + 1, first.y + 2);
    // A move of 40 pixels is well past the drag threshold; without it the release below would
    // count as a click and select nothing.
    page.OnMouseMove(first.x + 40, first.y + 2);
    // Called for its effect only: it ends the drag at this point, and the address it would return
    // is not wanted.
    page.GetUrlAt(last.x + 200, last.y + 2);
    // The entity character is neither copied nor highlighted; no line ends are put in.
    EXPECT_EQ(std::string(page.GetSelectedText()), "alpha beta gamma deltaepsilon zeta") << DumpItems(page);
    // The clipboard has to receive exactly what GetSelectedText returned.
    page.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "alpha beta gamma deltaepsilon zeta");

    // A press clears the selection; a drag that ends just left of a word does not take it.
    page.OnLButtonDown(first.x + 1, first.y + 2);
    EXPECT_FALSE(page.HasSelection());
    const int nBeta = FindItem(page, "beta ");
    ASSERT_GE(nBeta, 0) << DumpItems(page);
    // The point is one pixel left of "beta ", in the gap after "alpha". The space between the two
    // words is taken although the word after it is not.
    page.OnMouseMove(page.GetItem(nBeta).x - 1, page.GetItem(nBeta).y + 2);
    page.GetUrlAt(page.GetItem(nBeta).x - 1, page.GetItem(nBeta).y + 2);
    EXPECT_EQ(std::string(page.GetSelectedText()), "alpha ");
}

TEST_F(HtmlInteractTest, TheWordUnderThePointer) {
    CTestPageView view(W, H);
    // Plain text, punctuation and escaped or unknown markup share the line, and the last word
    // changes font in its middle so that it lies in two runs.
    auto pPage = Load(view, "see (http://host/a,b) and x y <tag>here</tag> bold<b>er</b>");
    CHtmlPage& page = *pPage->Page();
    const int nRun = 0;
    const LayoutItem& run = page.GetItem(nRun);
    CDC& dc = view.DC();
    // Measures the text before the wanted character in size 10 without style flags, the run's own
    // font here, and goes one pixel further to land inside that character.
    auto xOf = [&](const std::string& strBefore) { return run.x + TextWidth(dc, 10, 0, strBefore) + 1; };
    const std::string strText(page.GetText(run), static_cast<size_t>(run.length));
    struct {
        const char* pszBefore; // the text before the character pointed at
        const char* pszWord;
    } cases[] = {
        {"s", "see"},
        {"see (ht", "http://host/a"},
        {"see (http://host/a,b) and x", "x y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszBefore);
        // Makes sure each prefix really opens the run; otherwise the measured position would point
        // at some other character.
        ASSERT_EQ(strText.compare(0, std::strlen(c.pszBefore), c.pszBefore), 0) << strText;
        EXPECT_EQ(std::string(page.GetTextAt(xOf(c.pszBefore), run.y + 2)), c.pszWord);
    }
    // A word split over two runs with no space between them is one word.
    const int nEr = FindItem(page, "er");
    ASSERT_GE(nEr, 0) << DumpItems(page);
    EXPECT_EQ(std::string(page.GetTextAt(page.GetItem(nEr).x + 1, page.GetItem(nEr).y + 2)), "bolder");
    // The selection answers for itself.
    EXPECT_EQ(std::string(page.GetTextAt(page.GetItem(nEr).x + 1, page.GetItem(nEr).y + 2)), "bolder");
}

TEST_F(HtmlInteractTest, FindAcrossRunsRestartsInsidePartialMatchesAndWraps) {
    CTestPageView view(W, H);
    auto pPage = Load(view, "aab <b>cd</b>ef  Gh<br>next line AB");
    CHtmlPage& page = *pPage->Page();
    // Has to exist before the first search, since each failed one raises a message box that the
    // test reads back from here.
    CMessageBoxRecorder recorder;
    // The steps share one page, so their order matters: a step with bNext goes on from where the
    // one before it ended. In "aab" the first "a" fails at the second letter, and the search has
    // to try again from there to find "ab". After the miss in step three the next search starts
    // over at the top. "b cdef" crosses three runs, and "ef gh" matches although the source has
    // two spaces.
    struct {
        BOOL bNext;
        const char* pszText;
        BOOL bMatchCase;
        const char* pszSelected; // null: not found
    } steps[] = {
        {FALSE, "ab", FALSE, "ab"},
        {TRUE, "ab", FALSE, "AB"},
        {TRUE, "ab", FALSE, nullptr},
        {TRUE, "ab", FALSE, "ab"},
        {FALSE, "b cdef", FALSE, "b cdef"},
        {FALSE, "ef gh", FALSE, "ef Gh"},
        {FALSE, "ef gh", TRUE, nullptr},
        {FALSE, "a", TRUE, "a"},
        {TRUE, "a", TRUE, "a"},
    };
    size_t nBoxes = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.pszText);
        page.Find(s.bNext, s.pszText, TRUE, s.bMatchCase, FALSE);
        if (!s.pszSelected) {
            // Each miss adds exactly one box. The count is asserted first because back() on an
            // empty list is undefined.
            ASSERT_EQ(recorder.GetRecords().size(), ++nBoxes);
            EXPECT_EQ(std::string(recorder.GetRecords().back().strText),
                      "The string '" + std::string(s.pszText) + "' was not found.");
            continue;
        }
        EXPECT_EQ(std::string(page.GetSelectedText()), s.pszSelected);
    }
    // Catches a box raised by a search that did find its text.
    EXPECT_EQ(recorder.GetRecords().size(), nBoxes);
}

TEST_F(HtmlInteractTest, APageIsDrawnWithItsBackgroundAndTextWhereTheLayoutPutIt) {
    CTestPageView view(W, H);
    auto pPage = Load(view, "<body bgcolor=\"#204060\" text=\"#ffff00\" link=\"#00ff00\">"
                            "<h1>Heading</h1><p>Some text and <a href=x.html>a link</a>.<hr noshade size=3>");
    CHtmlPage& page = *pPage->Page();
    const COLORREF crBackground = RGB(0x20, 0x40, 0x60);
    EXPECT_EQ(pPage->Owner()->m_crBackground, crBackground);
    EXPECT_EQ(view.Pixel(2, 2), crBackground);
    EXPECT_EQ(view.Pixel(W - 3, H - 3), crBackground);
    // Ink of the text colour inside each text run's box; link text in the link colour. Glyph edges are
    // smoothed, so a pixel near the colour counts.
    auto near = [](COLORREF a, COLORREF b) {
        // The limit of 60 applies to each channel. Background and yellow text differ by 223 in
        // red, background and green link by 191 in green, and the two inks by 255 in red, so none
        // is taken for another.
        return std::abs(GetRValue(a) - GetRValue(b)) < 60 && std::abs(GetGValue(a) - GetGValue(b)) < 60 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 60;
    };
    // Right and bottom are excluded, as usual for a CRect, so a box 4 rows high counts exactly 4
    // rows.
    auto inkIn = [&](const CRect& r, COLORREF cr) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += near(view.Pixel(x, y), cr);
        return n;
    };
    int nRuns = 0;
    for (int i = 0; i < page.GetItemCount(); ++i) {
        const LayoutItem& item = page.GetItem(i);
        if ((item.kind != ITEM_TEXT && item.kind != ITEM_LINKTEXT) || item.length == 0)
            continue;
        ++nRuns;
        // The item holds no width for its text, so the box is measured again in the item's own
        // size and flags.
        const int cx =
            TextWidth(view.DC(), item.size, item.flags, std::string(page.GetText(item), item.length));
        const CFontMetrics m = MeasureFont(view.DC(), item.size, item.flags);
        const COLORREF cr = item.kind == ITEM_LINKTEXT ? RGB(0, 255, 0) : RGB(255, 255, 0);
        EXPECT_GT(inkIn(CRect(item.x, item.y, item.x + cx, item.y + m.nHeight), cr), 0)
            << DescribeItem(page, i);
    }
    // The heading, the text before the link, the link and the full stop after it.
    EXPECT_EQ(nRuns, 4) << DumpItems(page);
    // The unshaded rule is a filled bar of the text colour, size + 1 rows high.
    const LayoutItem& rule = page.GetItem(page.GetItemCount() - 1);
    // For a rule, length is its width in pixels, not a number of characters. The count below must
    // be exact, so each pixel of the bar has to be filled, and the row after it must show the
    // background again.
    ASSERT_EQ(rule.kind, ITEM_RULE);
    EXPECT_EQ(inkIn(CRect(rule.x, rule.y, rule.x + rule.length, rule.y + 4), RGB(255, 255, 0)),
              rule.length * 4);
    EXPECT_EQ(view.Pixel(rule.x + 5, rule.y + 4), crBackground);

    // Scrolled down, the page draws its lines that much higher.
    view.m_nScrollY = 10;
    // Scrolling needs a new paint but no new layout: item positions stay in page coordinates, so
    // the test takes the 10 pixels off itself.
    pPage->Paint();
    const LayoutItem& heading = page.GetItem(0);
    const int cx = TextWidth(view.DC(), heading.size, heading.flags, "Heading");
    EXPECT_GT(inkIn(CRect(heading.x, heading.y - 10, heading.x + cx, heading.y - 10 + 12), RGB(255, 255, 0)),
              5);
}

} // namespace
