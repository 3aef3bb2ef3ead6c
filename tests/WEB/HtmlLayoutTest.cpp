// The HTML page's layout: a table of small documents with their items and coordinates at a fixed
// width, arrivals in every split, and malformed markup.
#include "WEB/FormElement.h"
#include "WEB/HtmlPage.h"
#include "WEB/Url.h"

#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A view this wide leaves 400 - 2 * 12 = 376 pixels for a line, since the page keeps a margin of
// 12 on both sides. Coordinates below are written in terms of W so that they follow a change of
// it.
const int W = 400;
// Short documents end above this height, and the page then reports H + 1 as its own.
const int H = 300;

// One row of the layout table, filled by brace initialisation in the order kind, x, y, text, so
// the order of the fields matters to the tables.
struct CExpected {
    int nKind;
    int x, y;
    std::string strText; // text runs: their bytes; other kinds: the length field as a number
};

// Writes the same form as the overload for a page item, "kind (x,y) text", so one string
// comparison checks all four fields and a failure prints both items in full.
std::string Describe(const CExpected& e) {
    return std::to_string(e.nKind) + " (" + std::to_string(e.x) + "," + std::to_string(e.y) + ") " +
           e.strText;
}

std::string Describe(const CHtmlPage& page, int i) {
    const LayoutItem& item = page.GetItem(i);
    // The run is built from pointer and length, because its end is given by the length. For the
    // kinds without text the length field carries a number instead: 60 for the character '<', the
    // width of a rule, the number of a list item.
    const std::string strText = item.kind == ITEM_TEXT || item.kind == ITEM_LINKTEXT
                                    ? std::string(page.GetText(item), static_cast<size_t>(item.length))
                                    : std::to_string(item.length);
    return std::to_string(item.kind) + " (" + std::to_string(item.x) + "," + std::to_string(item.y) + ") " +
           strText;
}

// Load builds a page from arrivals and Snapshot turns the result into text, so that two layouts
// can be compared with a plain string comparison.
class HtmlLayoutTest : public IsolatedTest {
protected:
    // Runs before the body of each test, so the application object is there before the first view
    // or font measurement.
    void SetUp() override { EnsureQtTestApp(); }

    // The page made of the pieces, then the end of the data.
    std::unique_ptr<CTestPage> Load(CTestPageView& view, const std::vector<std::string>& pieces,
                                    BOOL bPlain = FALSE) {
        auto pPage = std::make_unique<CTestPage>(view, "http://127.0.0.1/dir/page.html", bPlain);
        // Each piece is an arrival of its own, so markup cut between two pieces reaches the page
        // unfinished and has to be taken up again with the next one.
        for (const std::string& piece : pieces)
            pPage->Arrive(piece);
        // Must come after the last piece: it tells the page that no more bytes will follow, which
        // settles what becomes of markup still open at the end.
        pPage->Complete();
        return pPage;
    }

    // Everything a page made, as text, for comparing two layouts.
    static std::string Snapshot(const CHtmlPage& page) {
        // The items come first, then links, title, height and counts. A difference in something
        // not written here goes unnoticed by the comparisons, so a new property of the layout has
        // to be added to be covered.
        std::string s = DumpItems(page);
        // Links are written in index order, so two layouts are equal only if they made the same
        // records in the same sequence.
        for (int i = 0; i < page.GetLinkCount(); ++i) {
            const LinkRecord& rec = page.GetLink(i);
            s += "link " + std::string(rec.m_strHref) + " " + std::string(rec.m_strName) + " " +
                 std::to_string(rec.m_y) + " " + std::to_string(rec.m_cx) + "x" + std::to_string(rec.m_cy) +
                 "\n";
        }
        s += "title " + std::string(page.m_strTitle) + " height " + std::to_string(page.GetDocSize().cy) +
             "\n";
        s += "embedded " + std::to_string(page.GetEmbeddedCount()) + " controls " +
             std::to_string(page.GetControlCount());
        return s;
    }
};

TEST_F(HtmlLayoutTest, SmallDocumentsLayOutAtTheirCoordinates) {
    // This view shows no page; it lends its device context for measuring, so the expected
    // coordinates follow the fonts of the machine instead of fixed pixel values.
    CTestPageView probe(W, H);
    const CFontMetrics m = MeasureFont(probe.DC(), 10, 0);
    // Measures in the normal font, size 10 without flags, unless told otherwise. Text in another
    // font needs its flags passed, as the tab stop row does by calling TextWidth with IF_FIXED.
    auto w = [&](const std::string& s, int nFlags = 0, int nSize = 10) {
        return TextWidth(probe.DC(), nSize, nFlags, s);
    };
    const int A = m.nAscent, LH = m.nHeight, Mw = m.sizeM.cx;
    // A tag at the start of an empty line raises the line by one text height (an empty run is measured).
    const int yAfterParaTag = std::max(16 + LH, 4 + LH + A);
    const int nNarrow = 12 + w("aaaa bbbb") + 12 - 1;
    // The x values start from the margin of 12. With W = 400 and a text 20 wide, centring gives 12
    // + (376 - 20) / 2 = 190 and right alignment 12 + 376 - 20 = 368. In the unordered list the
    // text stands at 12 + Mw + 6 and the bullet goes back by the same Mw + 6, to the margin. A
    // word too wide for its line leaves an empty text item on the line it could not use, which is
    // why those rows expect two items.
    struct {
        const char* pszName;
        std::string strDoc;
        // The width of the view, margins included; the line itself is 24 pixels shorter.
        int nWidth;
        // The complete list in layout order: an item too many fails the row just as a missing one
        // does.
        std::vector<CExpected> items;
    } cases[] = {
        {"one run", "abc", W, {{ITEM_TEXT, 12, 4, "abc"}}},
        {"a single space stays in the run", "one two", W, {{ITEM_TEXT, 12, 4, "one two"}}},
        {"white space collapses to one space width",
         "one  \r\n\ttwo",
         W,
         {{ITEM_TEXT, 12, 4, "one"}, {ITEM_TEXT, 12 + w("one") + m.nSpace, 4, "two"}}},
        {"a word that does not fit moves down without its space",
         "aaaa bbbb",
         nNarrow,
         {{ITEM_TEXT, 12, 4, "aaaa"}, {ITEM_TEXT, 12, 4 + LH, "bbbb"}}},
        {"a word wider than the line stays whole and leaves its line empty",
         "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
         100,
         {{ITEM_TEXT, 12, 4 - A, ""},
          {ITEM_TEXT, 12, 4 + LH, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"}}},
        {"centred", "<center>ab</center>", W, {{ITEM_TEXT, 12 + (W - 24 - w("ab")) / 2, 4, "ab"}}},
        {"a centred line wider than the page is not shifted left",
         "<center>wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww</center>",
         100,
         {{ITEM_TEXT, 12 + (100 - 24) / 2, 0, ""},
          {ITEM_TEXT, 12, 4 + LH, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"}}},
        {"right aligned paragraph",
         "<p align=right>ab",
         W,
         {{ITEM_TEXT, 12 + (W - 24 - w("ab")), yAfterParaTag, "ab"}}},
        {"entity characters are items of their own",
         "a&lt;b",
         W,
         {{ITEM_TEXT, 12, 4, "a"},
          {ITEM_CHAR, 12 + w("a"), 4, "60"},
          {ITEM_TEXT, 12 + w("a") + w("<"), 4, "b"}}},
        {"bold text is a run of its own",
         "a<b>b</b>",
         W,
         {{ITEM_TEXT, 12, 4, "a"}, {ITEM_TEXT, 12 + w("a"), 4, "b"}}},
        {"unordered list: bullet left of the indented text",
         "<ul><li>x</ul>",
         W,
         {{ITEM_BULLET, 12 + Mw + 6 - 6 - Mw, 0, "0"}, {ITEM_TEXT, 12 + Mw + 6, 0, "x"}}},
        {"ordered list: numbers two M widths left of the text",
         "<ol><li>x<li>y</ol>",
         W,
         {{ITEM_NUMBER, 12, 0, "1"},
          {ITEM_TEXT, 12 + 2 * Mw, 0, "x"},
          {ITEM_NUMBER, 12, 0, "2"},
          {ITEM_TEXT, 12 + 2 * Mw, 0, "y"}}},
        {"rule: centred, as wide as the page less both margins",
         "<hr>",
         W,
         {{ITEM_RULE, 12, 0, std::to_string(W - 24)}}},
        {"rule of half the width, left",
         "<hr width=50% align=left noshade>",
         W,
         {{ITEM_RULE, 12, 0, std::to_string((W - 24) / 2)}}},
        {"rule of 100 pixels, right", "<hr width=100 align=right>", W, {{ITEM_RULE, W - 12 - 100, 0, "100"}}},
        {"preformatted tab stops every 8 spaces from the margin",
         "<pre>a\tb</pre>",
         W,
         {{ITEM_TEXT, 12, 0, "a"}, {ITEM_TEXT, 12 + 8 * TextWidth(probe.DC(), 10, IF_FIXED, " "), 0, "b"}}},
        {"'<' before anything but a letter is text",
         "a< b",
         W,
         {{ITEM_TEXT, 12, 4, "a"}, {ITEM_TEXT, 12 + w("a"), 4, "< b"}}},
        {"a tag followed by a letter is a tag, even unknown",
         "a<zzz>b",
         W,
         {{ITEM_TEXT, 12, 4, "a"}, {ITEM_TEXT, 12 + w("a"), 4, "b"}}},
        {"BLINK and EMBED are passed over whole",
         "a<blink>b<embed src=x>c",
         W,
         {{ITEM_TEXT, 12, 4, "a"}, {ITEM_TEXT, 12 + w("a"), 4, "b"}, {ITEM_TEXT, 12 + w("ab"), 4, "c"}}},
        {"a control character ends the run and is not shown",
         std::string("ab\x01"
                     "cd"),
         W,
         {{ITEM_TEXT, 12, 4, "ab"}, {ITEM_TEXT, 12 + w("ab"), 4, "cd"}}},
        {"a comment with '>' inside is skipped to its end",
         "a<!-- x > y -->b",
         W,
         {{ITEM_TEXT, 12, 4, "a"}, {ITEM_TEXT, 12 + w("a"), 4, "b"}}},
        {"a quoted value ends at '>': the rest is text",
         "<a href=\"x>y\">z",
         W,
         {{ITEM_LINKTEXT, 12, 4, "y\">z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new view for each row, because the rows differ in width.
        CTestPageView view(c.nWidth, H);
        auto pPage = Load(view, {c.strDoc});
        const CHtmlPage& page = *pPage->Page();
        // Has to be an ASSERT: the loop below indexes the page by the expected items, so a page
        // with fewer of them would be read past its end.
        ASSERT_EQ(page.GetItemCount(), static_cast<int>(c.items.size())) << DumpItems(page);
        for (size_t i = 0; i < c.items.size(); ++i) {
            // A copy, since the table is const and the y may be replaced below. The replacement
            // also applies to a computed y that happens to come out as 0, so such a row checks
            // less than it seems to.
            CExpected e = c.items[i];
            const LayoutItem& item = page.GetItem(static_cast<int>(i));
            // A y of 0 stands for "whatever the line gives"; the kinds, x and text are still checked.
            if (e.y == 0)
                e.y = item.y;
            EXPECT_EQ(Describe(page, static_cast<int>(i)), Describe(e)) << DumpItems(page);
        }
    }
}

TEST_F(HtmlLayoutTest, LinesAndBaselinesFollowTheFonts) {
    CTestPageView view(W, H);
    const CFontMetrics normal = MeasureFont(view.DC(), 10, 0);
    // The font expected for H1: twice the normal size, and bold.
    const CFontMetrics big = MeasureFont(view.DC(), 20, IF_BOLD);
    auto pPage = Load(view, {"a<br>b<p>c<h1>d</h1>e"});
    const CHtmlPage& page = *pPage->Page();
    ASSERT_EQ(page.GetItemCount(), 5) << DumpItems(page);
    // The references stay usable to the end of the test because the page is complete and nothing
    // lays it out again.
    const LayoutItem &a = page.GetItem(0), &b = page.GetItem(1), &c = page.GetItem(2), &d = page.GetItem(3),
                     &e = page.GetItem(4);
    // BR moves down one M height; a paragraph adds a line and 12 pixels; items sit on their baselines.
    EXPECT_EQ(a.y, 4);
    // BR uses the M height, not the line height that wrapping uses; the two metrics may differ, so
    // they can't be swapped here.
    EXPECT_EQ(b.y, a.y + normal.sizeM.cy);
    // The started line ends, then one M height and the paragraph space.
    EXPECT_EQ(c.y, b.y + normal.nHeight + normal.sizeM.cy + 12);
    EXPECT_EQ(d.size, 20);
    EXPECT_TRUE(d.flags & IF_BOLD);
    EXPECT_EQ(d.ascent, big.nAscent);
    EXPECT_FALSE(e.flags & IF_BOLD);
    EXPECT_EQ(e.size, 10);
    // Only a lower bound: the text after the heading starts more than one heading line below it,
    // and the exact gap is left open.
    EXPECT_GT(e.y, d.y + big.nHeight);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(page.GetItem(i).flags & IF_LINE_START) << i;
    // The document is as tall as the pen went, or one pixel taller than the view.
    EXPECT_EQ(page.GetDocSize().cy, H + 1);
    // The view is given the same height as the page reports. Although that is one pixel more than
    // the view shows, no scroll bar appears.
    EXPECT_EQ(view.m_sizeTotal.cy, H + 1);
    EXPECT_FALSE(view.m_bScrollBar);
}

TEST_F(HtmlLayoutTest, FontSizesListsAndModes) {
    CTestPageView view(W, H);
    // The FONT rows fit 10 * n / 3 rounded down, with n counted from 3 and held at 7: +1 gives n =
    // 4 and 13, -1 gives 2 and 6, 5 gives 16, and 9 is cut to 7 and gives 23. BASEFONT differs: +2
    // is taken as plain 2, hence 6. The last two rows show the nesting: one end tag brings back
    // the size of the outer FONT, two bring back 10.
    struct {
        const char* pszDoc;
        int nSize;
    } sizes[] = {
        {"<h1>x", 20},
        {"<h2>x", 15},
        {"<h3>x", 13},
        {"<h4>x", 13},
        {"<h6>x", 10},
        {"<font size=+1>x", 13},
        {"<font size=-1>x", 6},
        {"<font size=5>x", 16},
        {"<font size=9>x", 23},
        {"<font size=1>x", 3},
        {"<basefont size=+2>x", 6},
        {"<font size=5><font size=2></font>x", 16},
        {"<font size=5><font size=2></font></font>x", 10},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.pszDoc);
        auto pPage = Load(view, {c.pszDoc});
        const CHtmlPage& page = *pPage->Page();
        ASSERT_GE(page.GetItemCount(), 1);
        // Looks at the last item, which is the x, so the check does not depend on what the tags in
        // front of it may have produced.
        EXPECT_EQ(page.GetItem(page.GetItemCount() - 1).size, c.nSize);
    }

    // An LI outside any list opens a level that a P closes, bringing the margin back.
    const CFontMetrics m = MeasureFont(view.DC(), 10, 0);
    // Three items: the bullet, "a" and "b". The two texts show the indent of a list level and its
    // removal.
    auto pPage = Load(view, {"<li>a<p>b"});
    ASSERT_EQ(pPage->Page()->GetItemCount(), 3) << DumpItems(*pPage->Page());
    EXPECT_EQ(pPage->Page()->GetItem(1).x, 12 + m.sizeM.cx + 6);
    EXPECT_EQ(pPage->Page()->GetItem(2).x, 12);

    // An OL end tag closes an open UL; DD indents by three M widths.
    pPage = Load(view, {"<ul><li>a</ol>b<dl><dt>t<dd>d</dl>"});
    const CHtmlPage& lists = *pPage->Page();
    ASSERT_EQ(lists.GetItemCount(), 5) << DumpItems(lists);
    EXPECT_EQ(lists.GetItem(2).x, 12);
    EXPECT_EQ(lists.GetItem(3).x, 12);
    EXPECT_EQ(lists.GetItem(4).x, 12 + 3 * m.sizeM.cx);

    // After the HTML end tag the rest is literal until an HTML start tag; plain text is all literal.
    pPage = Load(view, {"a</html><b>&amp;<html>c"});
    const CHtmlPage& literal = *pPage->Page();
    ASSERT_EQ(literal.GetItemCount(), 3) << DumpItems(literal);
    // Cuts the description after ") ", leaving the bare text, since the position is of no interest
    // here. This works because the first ')' is the one that closes the coordinates.
    EXPECT_EQ(Describe(literal, 1).substr(Describe(literal, 1).find(')') + 2), "<b>&amp;");
    // TRUE selects plain text. The tab separates the line into two runs, and the tags stay visible
    // as text in the fixed font.
    pPage = Load(view, {"<b>x</b>\ty"}, TRUE);
    ASSERT_EQ(pPage->Page()->GetItemCount(), 2) << DumpItems(*pPage->Page());
    EXPECT_EQ(Describe(*pPage->Page(), 0).substr(Describe(*pPage->Page(), 0).find(')') + 2), "<b>x</b>");
    EXPECT_TRUE(pPage->Page()->GetItem(0).flags & IF_FIXED);
}

TEST_F(HtmlLayoutTest, EntitiesDecodeAsTheTableSays) {
    CTestPageView view(W, H);
    // What the rows pin down: a number above 255 keeps its low byte (300 - 256 = 44), a control
    // code or a missing number becomes a space (32), and a name is recognised without its
    // semicolon. Names are case sensitive, so "&AMP;" stays text, and so does a name not known,
    // such as "&nbsp;".
    struct {
        const char* pszText;
        std::vector<int> chars; // the ITEM_CHAR items in order
        const char* pszRuns;    // the text runs joined with '|'
    } cases[] = {
        {"&#65;", {65}, ""},      {"&#7;x", {32}, "x"},
        {"&#300;x", {44}, "x"},   {"&#;x", {32}, "x"},
        {"&amp x", {38}, "x"},    {"&ltx", {60}, "x"},
        {"&AMP;", {}, "&AMP;"},   {"&eacute;t&eacute;", {233, 233}, "t"},
        {"&nbsp;", {}, "&nbsp;"}, {"a & b", {}, "a & b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        auto pPage = Load(view, {c.pszText});
        const CHtmlPage& page = *pPage->Page();
        std::vector<int> chars;
        std::string strRuns;
        for (int i = 0; i < page.GetItemCount(); ++i) {
            const LayoutItem& item = page.GetItem(i);
            // Characters and runs are collected apart, so a row says nothing about how they
            // interleave. Empty runs are left out, as they would otherwise add a stray '|' to the
            // joined text.
            if (item.kind == ITEM_CHAR)
                chars.push_back(item.length);
            else if (item.kind == ITEM_TEXT && item.length)
                strRuns += (strRuns.empty() ? "" : "|") +
                           std::string(page.GetText(item), static_cast<size_t>(item.length));
        }
        EXPECT_EQ(chars, c.chars) << DumpItems(page);
        EXPECT_EQ(strRuns, c.pszRuns) << DumpItems(page);
    }
}

TEST_F(HtmlLayoutTest, TextInAnySplitGivesThePageThatArrivesAtOnce) {
    // The documents put as many constructs as possible in the way of a split: entities with and
    // without a semicolon, quoted values, CR LF pairs, comments, literal blocks, form controls and
    // an unfinished "&#12" just before a tag.
    const std::string docs[] = {
        "<html><head><title>Split &amp; joined</title></head><body bgcolor=#ffeedd text=#102030>"
        "<h1 align=center>Head</h1><p>one  two\r\n three &lt;four&gt; &#65;&eacute;&copy;x <b>bold "
        "<i>it</i></b>"
        "<a href=\"a.html\">a link that is long enough to wrap over lines</a> tail.<br>"
        "<ul><li>item<li>item two<ol><li>n</ol></ul><pre>a\tb\r\nc\n\n d</pre><hr size=3 width=50%>"
        "<!-- a > comment --><xmp><b>&amp;</xmp>end a< b c<1 &#12</body></html>",
        "<form action=/s><input name=q size=10><input type=radio name=r value=1><input type=radio name=r "
        "checked><select name=s><option>one <option value=2 selected>two</select><textarea name=t rows=2>"
        "some &amp; text</textarea><isindex></form><img src=i.gif width=10 height=20 align=middle>after",
        "<plaintext>all <b> of this &amp; is text\n\ttabbed",
        // A tag after a word wider than the page is read again without a second line break.
        std::string(40, 'w') + "<p>after a word wider than the page<br>" + std::string(40, 'w') +
            "<b>bold</b>",
        // A rule that can never be read whole breaks no paragraph, however often it is tried.
        "text<pre>" + std::string(30, '\n') + "</pre><hr " + std::string(39, 'n') +
            "=1 size=2> never laid out",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc.substr(0, 40));
        // Half the usual width, so the link text wraps and forty 'w' are wider than a line; the
        // splits then also fall around line breaks.
        CTestPageView view(200, H);
        // The reference layout, from a single arrival. Snapshot returns a string of its own, so
        // the temporary page may go at the end of the statement.
        const std::string strWhole = Snapshot(*Load(view, {doc})->Page());
        // Runs from 1 to size - 1, so neither piece is empty. The entity "&lt;" is thus cut after
        // "&", after "&l" and after "&lt", and a tag at each of its bytes.
        for (size_t nSplit = 1; nSplit < doc.size(); ++nSplit) {
            const std::string strSplit =
                Snapshot(*Load(view, {doc.substr(0, nSplit), doc.substr(nSplit)})->Page());
            // Stops at the first differing split; going on would print a long snapshot for
            // hundreds of positions with the same cause.
            ASSERT_EQ(strSplit, strWhole) << "split at " << nSplit;
        }
        // And a byte at a time.
        std::vector<std::string> bytes;
        // Now nearly all markup is incomplete over many arrivals in a row, which finds state that
        // survives one interruption but not several.
        for (char c : doc)
            bytes.emplace_back(1, c);
        EXPECT_EQ(Snapshot(*Load(view, bytes)->Page()), strWhole);
    }
}

TEST_F(HtmlLayoutTest, MalformedMarkupNeverBreaksThePage) {
    // A thousand open lists, the same number of end tags, then a word that has to be back at the
    // margin.
    std::string strNested;
    for (int i = 0; i < 1000; ++i)
        strNested += "<ul><li>level";
    for (int i = 0; i < 1000; ++i)
        strNested += "</ul>";
    strNested += "after";
    const std::string strLongWord(200000, 'w');
    std::string strLongLine;
    // The phrase has 42 bytes, so about 250000 copies are needed. They hold no tag and no line
    // break, so the lines come from wrapping alone.
    while (strLongLine.size() < 10 * 1024 * 1024)
        strLongLine += "word and more words in one very long line ";
    // A paragraph tag that no data can complete, before a megabyte more of text.
    std::string strStuck = "a<p ";
    while (strStuck.size() < 256 * 1024)
        strStuck += "x=1 ";
    strStuck += std::string(39, 'n') + "=1 y=2>";
    while (strStuck.size() < 1280 * 1024)
        strStuck += "words that never show ";
    struct {
        const char* pszName;
        std::string strDoc;
        // Called once the page is complete. A failed ASSERT inside returns from the lambda only,
        // so the page is still painted and the next row still runs.
        std::function<void(const CHtmlPage&)> check;
        // The default lets the rows leave it out; a row that sets it tests the cost of repeated
        // arrivals as well as the result.
        size_t nPiece = 0; // the bytes of each arrival; 0: all at once
    } cases[] = {
        {"an unclosed tag ends the page at its '<'", "before <b never closed",
         [](const CHtmlPage& page) {
             ASSERT_EQ(page.GetItemCount(), 1);
             EXPECT_EQ(std::string(page.GetText(page.GetItem(0)), 7), "before ");
         }},
        {"a stray '<' is text", "a < b <= c",
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 3) << DumpItems(page); }},
        {"attributes without values", "<a href>x</a><hr noshade size><img src><p align>y",
         [](const CHtmlPage& page) {
             // An IMG without SRC makes no embedded object and an A whose HREF has no value makes
             // no link, so the text "x" is not a link run either.
             EXPECT_EQ(page.GetEmbeddedCount(), 0);
             EXPECT_EQ(page.GetLinkCount(), 0);
             EXPECT_GE(page.GetItemCount(), 3);
         }},
        {"an attribute name of 39 bytes stops the layout at its tag",
         "a<p " + std::string(39, 'n') + "=1 align=right>b",
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 1) << DumpItems(page); }},
        {"a comment that never closes stops the layout", "a<!-- no end",
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 1); }},
        {"a title without its end tag", "a</title>b",
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 1); }},
        {"a title of 300 characters keeps 254", "<title>" + std::string(300, 't') + "</title>",
         [](const CHtmlPage& page) { EXPECT_EQ(page.m_strTitle.GetLength(), 254); }},
        {"lists nested 1000 deep keep 32 levels and close again", strNested,
         [](const CHtmlPage& page) {
             const LayoutItem& last = page.GetItem(page.GetItemCount() - 1);
             EXPECT_EQ(std::string(page.GetText(last), 5), "after");
             EXPECT_EQ(last.x, 12);
             int nMaxX = 0;
             for (int i = 0; i < page.GetItemCount(); ++i)
                 nMaxX = std::max(nMaxX, page.GetItem(i).x);
             // The limit is 32 levels of 20 pixels, the margin of 12 and 40 to spare: 692. A level
             // indents by more than 6 pixels, so a thousand of them without a cap would pass 6000.
             EXPECT_LT(nMaxX, 20 * 32 + 12 + 40);
         }},
        {"a very long word stays whole", strLongWord,
         [&](const CHtmlPage& page) {
             // The empty item on the line the word could not use, then the word itself, unbroken.
             ASSERT_EQ(page.GetItemCount(), 2);
             EXPECT_EQ(page.GetItem(1).length, static_cast<int>(strLongWord.size()));
         }},
        {"a 10 MB line wraps into many lines", strLongLine,
         [](const CHtmlPage& page) { EXPECT_GT(page.GetItemCount(), 100000); }},
        {"bytes that are not UTF-8 are kept", "caf\xe9 \x93quoted\x94 \xff\xfe",
         [](const CHtmlPage& page) {
             // One item of 16 bytes: each byte counts as one, the four groups of high bytes
             // included, and none is replaced or dropped.
             ASSERT_EQ(page.GetItemCount(), 1);
             EXPECT_EQ(page.GetItem(0).length, 16);
         }},
        {"a NUL byte is dropped", std::string("a\0b", 3),
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 2); }},
        // Read once, not once for each of the arrivals after it.
        {"a tag that can never be read whole stops the page, arriving in pieces", strStuck,
         [](const CHtmlPage& page) { EXPECT_EQ(page.GetItemCount(), 1) << DumpItems(page); }, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTestPageView view(W, H);
        std::vector<std::string> pieces{c.strDoc};
        if (c.nPiece) {
            pieces.clear();
            // Cuts the document into arrivals of nPiece bytes; substr shortens the last one when
            // the size is no multiple.
            for (size_t n = 0; n < c.strDoc.size(); n += c.nPiece)
                pieces.push_back(c.strDoc.substr(n, c.nPiece));
        }
        // The clock starts after the pieces are built, so only arrival and layout count, not the
        // preparation or the paint.
        const auto start = std::chrono::steady_clock::now();
        auto pPage = Load(view, pieces);
        // A wide limit meant for work that grows with the square of the input, not for measuring
        // speed. It is checked after Load returns, so it does not interrupt a layout that hangs.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        c.check(*pPage->Page());
        // A paint of whatever was laid out draws without trouble.
        pPage->Paint();
    }
}

TEST_F(HtmlLayoutTest, LinksWrapIntoRecordsOfTheirOwnAndTheTableIsBounded) {
    // A line is 100 - 24 = 76 pixels wide, too narrow for the eight words, so one A element
    // spreads over several lines.
    CTestPageView view(100, H);
    auto pPage = Load(view, {"<a href=\"a.html\">one two three four five six seven eight</a>"});
    const CHtmlPage& page = *pPage->Page();
    ASSERT_GE(page.GetLinkCount(), 3);
    int nLinkRuns = 0;
    for (int i = 0; i < page.GetItemCount(); ++i) {
        const LayoutItem& item = page.GetItem(i);
        if (item.kind != ITEM_LINKTEXT)
            continue;
        ++nLinkRuns;
        // The run names its record by index. All the records of the one element repeat its HREF,
        // while each width covers just the run on its own line.
        const LinkRecord& rec = page.GetLink(item.link);
        EXPECT_EQ(std::string(rec.m_strHref), "a.html");
        EXPECT_EQ(rec.m_cx, TextWidth(view.DC(), 10, 0,
                                      std::string(page.GetText(item), static_cast<size_t>(item.length))));
    }
    // One record for each run: none is shared between lines and none is left without text.
    EXPECT_EQ(nLinkRuns, page.GetLinkCount());

    // Past 4096 records, link text is plain text and every run's index names a record.
    std::string strMany;
    // 4200 elements are 104 more than the table holds, so it fills up even if none of them
    // wrapped. The 36 pixel line of the narrow view adds further records.
    for (int i = 0; i < 4200; ++i)
        strMany += "<a href=l" + std::to_string(i) + ".html>x y z w v u</a> ";
    CTestPageView narrow(60, H);
    pPage = Load(narrow, {strMany});
    const CHtmlPage& many = *pPage->Page();
    EXPECT_EQ(many.GetLinkCount(), HTML_MAX_LINKS);
    for (int i = 0; i < many.GetItemCount(); ++i) {
        const LayoutItem& item = many.GetItem(i);
        if (item.kind == ITEM_LINKTEXT || item.kind == ITEM_LINKIMAGE) {
            // An index at or above the limit would name a record that does not exist, and painting
            // uses these items next.
            ASSERT_LT(item.link, HTML_MAX_LINKS);
        }
    }
    // The end of the document lies past the limit: its text is still laid out, but as an ordinary
    // run.
    EXPECT_EQ(many.GetItem(many.GetItemCount() - 1).kind, ITEM_TEXT);
    pPage->Paint();
}

CWebObject* g_pLastMade = nullptr;
// A global keeps its value from test to test, so a test that counts has to set it to 0 first.
int g_nMade = 0;

// Counts the call and hands the arguments on unchanged, so the page works with ordinary CWebObject
// instances. The address is moved into the new object, leaving pUrl empty.
CWebObject* CountingFactory(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x, int y,
                            BOOL bErase) {
    ++g_nMade;
    g_pLastMade = new CWebObject(std::move(pUrl), nKind, pParent, x, y, bErase);
    return g_pLastMade;
}

TEST_F(HtmlLayoutTest, RelayoutReusesImagesAndControlsByTheirTags) {
    // Set before the page is loaded, since images are made during layout. The factory belongs to
    // the class, not to one page, so it is taken back after the block in which the page lives.
    CHtmlPage::SetEmbeddedFactory(CountingFactory);
    g_nMade = 0;
    CTestPageView view(W, H);
    {
        // The first IMG has no SRC and the TEXTAREA no rows: they make nothing, on any pass.
        auto pPage =
            Load(view, {"<img width=5><img src=b.gif width=30 height=40 align=middle>x"
                        "<form><textarea rows=0>page text</textarea><input name=a value=1>"
                        "<input type=image src=c.gif><input type=checkbox name=c checked></form>"
                        "<body background=bg.gif bgcolor=#112233 bgcolor=#445566><base href=http://other/>"});
        CHtmlPage& page = *pPage->Page();
        // b.gif and the image button's c.gif. The background goes through the factory too but is
        // not counted among the embedded objects, hence 2 here and 3 made.
        ASSERT_EQ(page.GetEmbeddedCount(), 2);
        ASSERT_EQ(page.GetControlCount(), 3);
        EXPECT_EQ(g_nMade, 3); // two images and the background
        // Resolved against the address of the page: the BASE tag stands at the end of the
        // document, after the images.
        EXPECT_EQ(std::string(page.GetEmbedded(0)->GetUrl()->GetText()), "http://127.0.0.1/dir/b.gif");
        EXPECT_EQ(page.GetEmbeddedInfo(0).align, 2);
        EXPECT_EQ(page.GetEmbeddedInfo(1).flags, EMBEDDED_FORM_IMAGE);
        // Ties the image to its button: embedded object 1 belongs to control 1, which is the
        // FORM_IMAGE control checked below.
        EXPECT_EQ(page.GetEmbeddedInfo(1).control, 1);
        EXPECT_EQ(page.GetControl(0)->GetKind(), FORM_TEXT);
        EXPECT_EQ(page.GetControl(1)->GetKind(), FORM_IMAGE);
        EXPECT_EQ(page.GetControl(2)->GetKind(), FORM_CHECKBOX);
        // The first BGCOLOR wins; the second one in the same tag is ignored.
        EXPECT_EQ(pPage->Owner()->m_crBackground, RGB(0x11, 0x22, 0x33));
        ASSERT_NE(page.GetBaseUrl(), nullptr);
        const std::string strBefore = Snapshot(page);

        // A resize lays the page out again from its first byte with the same objects.
        page.Redraw();
        pPage->Paint();
        // The count must not move: a fourth object would mean that the second pass made an image
        // again instead of finding the one made for the same tag.
        EXPECT_EQ(g_nMade, 3);
        EXPECT_EQ(page.GetEmbeddedCount(), 2);
        EXPECT_EQ(page.GetControlCount(), 3);
        EXPECT_EQ(Snapshot(page), strBefore);
    }
    CHtmlPage::SetEmbeddedFactory(nullptr);

    // Whatever a page holds, a relayout at the same width lays it out as it was.
    const std::string docs[] = {
        "<form><textarea name=\"<b>\" rows=2>the control's text</textarea></form>page text",
        // A list after a word wider than the page takes its place at its end tag, on every pass.
        "<form>" + std::string(80, 'w') + "<select name=s><option>one<option>two</select><b>x</b></form>",
        "text<pre>" + std::string(30, '\n') + "</pre><hr " + std::string(39, 'n') +
            "=1 size=2> never laid out",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        CTestPageView other(W, H);
        auto pPage = Load(other, {doc});
        const std::string strBefore = Snapshot(*pPage->Page());
        // No new data arrives between the two snapshots, so a difference can only come from state
        // left over from the first pass.
        pPage->Page()->Redraw();
        pPage->Paint();
        EXPECT_EQ(Snapshot(*pPage->Page()), strBefore);
    }
}

TEST_F(HtmlLayoutTest, FormTagsMakeTheirRecords) {
    CTestPageView view(W, H);
    auto pPage = Load(
        view, {"<form action=/go method=post><input><input type=checkbox name=c>"
               "<input type=radio name=r value=1><input type=radio name=r value=2>"
               "<input type=radio name=r value=3 checked><input type=submit><input type=reset value=Undo>"
               "<input type=hidden name=h value=v><select name=s multiple><option>one  \r\n"
               "<option value=\"\" selected>two<option value=x>&lt;three</select></form>"
               "<form><input name=second></form><input name=outside>"});
    const CHtmlPage& page = *pPage->Page();
    // Controls are numbered in document order: text 0, checkbox 1, radio buttons 2 to 4, submit 5,
    // reset 6, hidden 7, select 8, and the second form's input 9. The input after the last form
    // makes no control.
    ASSERT_EQ(page.GetControlCount(), 10);
    EXPECT_EQ(page.GetFormCount(), 2);
    EXPECT_EQ(std::string(page.GetFormAction(0)), "/go");
    EXPECT_FALSE(page.IsFormGet(0));
    // The second form names no METHOD, and GET is the default.
    EXPECT_TRUE(page.IsFormGet(1));
    auto* pText = dynamic_cast<CFormEdit*>(page.GetControl(0));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->m_nSize, 120);
    // A checkbox without a VALUE gets "ON", as the submit button below gets "Submit".
    EXPECT_EQ(std::string(page.GetControl(1)->m_strValue), "ON");
    // As the first of its group this button would be checked by default; the CHECKED on the third
    // one takes the mark away.
    EXPECT_FALSE(dynamic_cast<CFormRadioButton*>(page.GetControl(2))->GetCheck());
    EXPECT_FALSE(dynamic_cast<CFormRadioButton*>(page.GetControl(3))->GetCheck());
    EXPECT_TRUE(dynamic_cast<CFormRadioButton*>(page.GetControl(4))->GetCheck());
    EXPECT_EQ(std::string(page.GetControl(5)->m_strValue), "Submit");
    EXPECT_EQ(std::string(page.GetControl(6)->m_strValue), "Undo");
    EXPECT_EQ(page.GetControl(7)->GetKind(), FORM_HIDDEN);
    auto* pSelect = dynamic_cast<CFormSelect*>(page.GetControl(8));
    ASSERT_NE(pSelect, nullptr);
    EXPECT_TRUE(pSelect->m_bClosed);
    ASSERT_EQ(pSelect->m_options.size(), 3u);
    // The spaces and the line break before the next OPTION are not part of the text.
    EXPECT_EQ(std::string(pSelect->m_options[0].strText), "one");
    EXPECT_EQ(std::string(pSelect->m_options[1].strValue), "\r");
    EXPECT_TRUE(pSelect->m_options[1].bSelected);
    EXPECT_EQ(std::string(pSelect->m_options[2].strText), "<three");
    // Form indexes count from 0, so 1 is the second form.
    EXPECT_EQ(page.GetControl(9)->GetFormIndex(), 1);

    // The first radio button of a group is checked until a later CHECKED one takes the mark; clicks
    // and reset follow the page's commands.
    pPage = Load(view, {"<form><input type=radio name=g value=a><input type=radio name=g value=b>"
                        "<input type=reset></form>"});
    // The assignment above has deleted the first page, so page, pText and pSelect are no longer
    // valid from here on.
    CHtmlPage& radios = *pPage->Page();
    auto* pA = dynamic_cast<CFormRadioButton*>(radios.GetControl(0));
    auto* pB = dynamic_cast<CFormRadioButton*>(radios.GetControl(1));
    EXPECT_TRUE(pA->GetCheck());
    EXPECT_FALSE(pB->GetCheck());
    // The command number is 23000 plus the index of the control, so this clicks the second radio
    // button, which takes the mark from the first.
    radios.OnCommand(23001);
    EXPECT_FALSE(pA->GetCheck());
    EXPECT_TRUE(pB->GetCheck());
    // Control 2 is the reset button.
    radios.OnCommand(23002);
    EXPECT_FALSE(pA->GetCheck()); // reset puts back what CHECKED said
    // Index 99 on a page with three controls: the command has to be ignored, and the test passes
    // by returning from the call.
    radios.OnCommand(23000 + 99);
}

} // namespace
