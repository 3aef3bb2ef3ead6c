// The text view's stored text: lines cut from pieces, cleaned of escapes, wrapped at several widths and
// rewrapped on resize, the lines' colour runs, drawing, scrolling by appends and keys, and Clear.
#include "framework/TextView/TextView.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "tests/framework/TextView/TextViewHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Gives each test a fresh view in a shown window. The helpers turn the view's state into plain
// vectors, so that a failed comparison prints whole lists.
class TextViewTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pHost = std::make_unique<CTextViewHost>(m_app);
    }
    // Destroys the windows while m_app is still there for the host's destructor to write to.
    void TearDown() override { m_pHost.reset(); }

    CTextView& View() { return m_pHost->View(); }
    // Each piece is a separate AppendText call, so a line end or an escape cut between two pieces
    // has to be carried over inside the view.
    void Feed(const std::vector<std::string>& pieces) {
        for (const std::string& strPiece : pieces)
            View().AppendText(CString(strPiece));
    }
    // The run list of a line as (start, foreground, background) triples.
    std::vector<std::tuple<int, int, int>> Runs(int nLine) {
        // A run has no length of its own: it holds from its start column until the next run
        // starts. Thus (0, 2, 255) and (5, 255, 255) colour columns 0 to 4 and return to the
        // view's colours at 5.
        const CTextLine runs(View().GetLineRuns(nLine));
        std::vector<std::tuple<int, int, int>> out;
        for (int n = 0; n < runs.GetRunCount(); ++n)
            out.emplace_back(runs.GetRunStart(n), runs.GetRunForeground(n), runs.GetRunBackground(n));
        return out;
    }
    std::vector<int> RowLengths() {
        std::vector<int> lengths;
        for (int n = 0; n < View().GetRowCount(); ++n)
            lengths.push_back(View().GetRow(n).nLength);
        return lengths;
    }

    CWinApp m_app{"gopher"};
    std::unique_ptr<CTextViewHost> m_pHost;
};

// One input text with the lines it must give, however it is cut up.
struct LineCase {
    const char* pszName;
    std::string strText;
    Strings lines; // the complete lines; what follows the last line end stays pending
};

void PrintTo(const LineCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// In "lone cr" the c stays pending, as no line end follows it. In "cr then crlf" the first CR ends
// a line by itself because another CR follows, which gives the empty second line. "one" fills
// three columns, so its tab adds five blanks to reach column 8. The BEL does not end the title
// string, so "still" is swallowed too, yet the CR LF after it ends an empty line. The literal with
// \x1a is split because the b after it would otherwise be read as a hex digit.
const LineCase g_lineCases[] = {
    {"crlf", "abc\r\ndef\r\n", {"abc", "def"}},
    {"lf", "abc\ndef\nx", {"abc", "def"}},
    {"lone cr", "a\rb\rc", {"a", "b"}},
    {"cr then crlf", "a\r\r\nb\n\nc", {"a", "", "b", ""}},
    {"last cr waits", "a\r", {}},
    {"blank lines", "\r\n\r\n\r\nx", {"", "", ""}},
    {"tabs to every eighth column", "one\ttwo\r\n\tx\r\n", {"one     two", "        x"}},
    {"backspaces", "abc\b\bX\r\n", {"aXc"}},
    {"colour escapes removed", "\x1b[1;31mred\x1b[0mx\r\n", {"redx"}},
    {"cursor and erase sequences removed", "\x1b[2J\x1b[Hok\r\n", {"ok"}},
    {"high bytes dropped", "caf\xe9 \x80ok\r\n", {"caf ok"}},
    {"title string swallowed up to the next escape",
     "\x1b]0;title\astill\r\n\x1b]2;t\x1b\\after\r\n",
     {"", "after"}},
    {"sub ends a sequence with a question mark",
     "a\x1b[3\x1a"
     "b\r\n",
     {"a?b"}},
    {"over-long sequence swallowed", "\x1b[" + std::string(300, '1') + "mtext\r\n", {"text"}},
};

class TextViewLineTest : public TextViewTest, public ::testing::WithParamInterface<LineCase> {};

// The same lines come whatever the pieces: whole, at every cut in two, and one byte at a time.
TEST_P(TextViewLineTest, LinesDoNotDependOnHowTheTextArrives) {
    const LineCase& c = GetParam();
    // The list starts with the whole text as a single piece. A text of 9 bytes gives 10 feeds:
    // this one, 8 cuts in two, and the bytes one by one.
    std::vector<std::vector<std::string>> feeds{{c.strText}};
    // Cuts run from 1 to size - 1, so neither half is empty, and some of them fall between CR and
    // LF or inside an escape sequence.
    for (size_t nCut = 1; nCut < c.strText.size(); ++nCut)
        feeds.push_back({c.strText.substr(0, nCut), c.strText.substr(nCut)});
    std::vector<std::string> bytes;
    // emplace_back(1, ch) builds a string of one character, which also holds for bytes above 0x7f.
    for (char ch : c.strText)
        bytes.emplace_back(1, ch);
    feeds.push_back(bytes);
    for (const auto& pieces : feeds) {
        // The same view takes all feeds, so Clear must also drop pending text; otherwise the tail
        // of one feed would start the first line of the next.
        View().Clear();
        Feed(pieces);
        EXPECT_EQ(m_pHost->Lines(), c.lines) << pieces.size() << " pieces, the first of " << pieces[0].size();
    }
}

// Without a name function the tests are numbered, so the case names may contain spaces; PrintTo
// shows them in the output.
INSTANTIATE_TEST_SUITE_P(Texts, TextViewLineTest, ::testing::ValuesIn(g_lineCases));

TEST_F(TextViewTest, ALineEndIsTakenOnlyWhenTheNextCharacterHasCome) {
    // The d after the LF completes "abc", while "def" has no line end yet and stays out of the
    // list.
    View().AppendText("abc\r\ndef");
    EXPECT_EQ(m_pHost->Lines(), (Strings{"abc"}));
    // The LF may still be followed by anything: it waits.
    View().AppendText("\n");
    EXPECT_EQ(m_pHost->Lines(), (Strings{"abc"}));
    View().AppendText("x");
    EXPECT_EQ(m_pHost->Lines(), (Strings{"abc", "def"}));
    // The page-source window's way: byte by byte, then a closing line end.
    View().AppendChar('y').AppendString("\r\n").AppendChar('z');
    // The x left pending above and the y make up "xy"; the z is there only to release the line end
    // before it.
    EXPECT_EQ(m_pHost->Lines(), (Strings{"abc", "def", "xy"}));
}

// nWidth is in columns, and rows are the display rows expected from the single line strLine.
struct WrapCase {
    const char* pszName;
    int nWidth;
    std::string strLine;
    Strings rows;
};

void PrintTo(const WrapCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

std::string Letters(int n, char ch = 'a') {
    return std::string(static_cast<size_t>(n), ch);
}

// With no blank to break at, 100 letters at width 80 are cut at 80 - 20 = 60. The same step back
// from 10 would be negative, so 15 letters are cut at 5, and at width 4 the cut is at 4. A blank
// at the break is left out of both rows: "aaaa bbbb cccc" at width 10 breaks at the blank in
// column 9. Nine letters and three blanks fill a row of ten with one blank kept; the other two are
// skipped. "aaaa " leaves nothing after the skipped blank, hence the empty last row.
const WrapCase g_wrapCases[] = {
    {"a short line is one row", 80, "short", {"short"}},
    {"an empty line is one empty row", 80, "", {""}},
    {"a long word breaks twenty before the width", 80, Letters(100), {Letters(60), Letters(40)}},
    {"a space at the width breaks there",
     80,
     Letters(80) + " " + Letters(19, 'b'),
     {Letters(80), Letters(19, 'b')}},
    {"a space before the width breaks there", 10, "aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
    {"blanks at the break are skipped", 10, "aaaaaaaaa   bbb", {"aaaaaaaaa ", "bbb"}},
    {"a narrow width cuts at the width", 4, Letters(10), {"aaaa", "aaaa", "aa"}},
    {"a word is never cut before column five", 10, Letters(15), {Letters(5), Letters(10)}},
    {"a line that ends in blanks gets an empty last row", 4, "aaaa ", {"aaaa", ""}},
    {"the page-source width never wraps", 32000, Letters(5000), {Letters(5000)}},
    {"a width of nothing wraps at one column", 0, "abc", {"a", "b", "c"}},
};

class TextViewWrapTest : public TextViewTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextViewWrapTest, RowsOfALine) {
    const WrapCase& c = GetParam();
    View().SetLineWidth(c.nWidth);
    View().AddLine(CString(c.strLine));
    EXPECT_EQ(m_pHost->Rows(), c.rows);
    // The longest row is measured after wrapping, not on the stored line: 100 letters at width 80
    // must report 60.
    int nLongest = 0;
    for (const std::string& strRow : c.rows)
        nLongest = std::max(nLongest, static_cast<int>(strRow.size()));
    EXPECT_EQ(View().GetLongestRow(), nLongest);
}

INSTANTIATE_TEST_SUITE_P(Widths, TextViewWrapTest, ::testing::ValuesIn(g_wrapCases));

TEST_F(TextViewTest, FollowingTheWindowRewrapsEveryLineAtEachNewWidth) {
    // A width of -1 makes the view take its wrap width from the client area; other values in these
    // tests are fixed columns.
    View().SetLineWidth(-1);
    const CSize cell = View().GetCellSize();
    const std::string strLine = "the quick brown fox jumps over the lazy dog and keeps running far away";
    View().AddLine(CString(strLine));
    View().AddLine("");
    View().AddLine(CString(Letters(45)));
    // The widths go down, up and down again, so rows must be joined as well as cut. The last one
    // equals the length of the line of 45 letters.
    for (int nColumns : {30, 12, 70, 45}) {
        // The spare half cell keeps the width off a column border. A scroll bar may still take
        // room, so the check below reads the client rectangle instead of trusting nColumns.
        m_pHost->Resize(nColumns * cell.cx + cell.cx / 2, 400);
        RECT rc{};
        View().GetClientRect(&rc);
        ASSERT_EQ(View().GetWrapWidth(), rc.right / cell.cx) << nColumns;
        // The rows are what wrapping the lines afresh at that width gives.
        CTextView fresh;
        // The second view has no window, so it gets the width as a fixed number before any line is
        // added.
        fresh.SetLineWidth(View().GetWrapWidth());
        for (int n = 0; n < View().GetLineCount(); ++n)
            fresh.AddLine(View().GetLineText(n));
        std::vector<std::string> expected;
        for (int n = 0; n < fresh.GetRowCount(); ++n)
            expected.push_back(fresh.GetRowText(n).str());
        EXPECT_EQ(m_pHost->Rows(), expected) << nColumns;
        // Rewrapping changes rows only; the three stored lines stay as they were.
        EXPECT_EQ(View().GetLineCount(), 3);
    }
    // A fixed width keeps the rows whatever the window does.
    View().SetLineWidth(20);
    // The next resize leaves 13 columns at most, fewer than the fixed 20, so a view that still
    // followed its window would show different rows.
    const Strings before = m_pHost->Rows();
    m_pHost->Resize(13 * cell.cx, 400);
    EXPECT_EQ(m_pHost->Rows(), before);
}

TEST_F(TextViewTest, AWindowNarrowerThanACellStillEndsEveryLine) {
    View().SetLineWidth(-1);
    // One pixel divided by the cell width is 0 columns; the view must raise that to 1, as a row of
    // no characters would never use up the line.
    m_pHost->Resize(1, 300);
    View().AddLine("abcdef");
    EXPECT_EQ(View().GetWrapWidth(), 1);
    EXPECT_EQ(m_pHost->Rows(), (Strings{"a", "b", "c", "d", "e", "f"}));
}

TEST_F(TextViewTest, ColourRunsFollowTheEscapesAcrossPiecesAndLines) {
    // The first cut falls inside "green", with the colour already in force, and the third line end
    // comes in a piece of its own after the erase.
    Feed({"\x1b[32mgre", "en\r\nstill\r\n\x1b[0mplain\r\nabc\x1b[44m\x1b[K", "\r\n\x1b[1;33mX\x1b[0m\r\n"});
    using Runs3 = std::vector<std::tuple<int, int, int>>;
    ASSERT_EQ(m_pHost->Lines(), (Strings{"green", "still", "plain", "abc", "X"}));
    // 255 is the view's own colour: the terminal's default white on black shows as the window's. The
    // column after the text has the default unless an erase coloured it.
    EXPECT_EQ(Runs(0), (Runs3{{0, 2, 255}, {5, 255, 255}}));
    EXPECT_EQ(Runs(1), (Runs3{{0, 2, 255}, {5, 255, 255}})) << "a colour stays in force on the next line";
    // The reset comes before the first letter, so the line has the view's own colours throughout
    // and needs no run at all.
    EXPECT_EQ(Runs(2), Runs3{});
    // The letters came before the escape, so the first run starts at column 3: foreground left
    // alone, background 4.
    EXPECT_EQ(Runs(3), (Runs3{{3, 255, 4}})) << "erase in line colours the rest of the line";
    // Yellow is 3 and bright adds 8, giving 11. Background 4 is still in force from the line
    // before, until the reset at column 1.
    EXPECT_EQ(Runs(4), (Runs3{{0, 11, 4}, {1, 255, 255}})) << "bright and the background that stayed";
    // Clear starts the colours over.
    View().AppendText("\x1b[31m");
    // The red set just before must be forgotten, or the x would get a run with foreground 1.
    View().Clear();
    View().AppendText("x\r\n");
    EXPECT_EQ(Runs(0), Runs3{});
}

TEST_F(TextViewTest, RunsRecordedForTheLineTakeThePlaceOfTheEscapes) {
    View().AppendText("ab");
    // Two characters are pending, so the run is recorded at column 2 with foreground 12 and
    // background 1.
    View().AddRun(12, 1);
    View().AppendText("cd\r\n");
    using Runs3 = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(Runs(0), (Runs3{{2, 12, 1}}));
    // Removing a line hands back its whole text and takes its rows along; on an empty view the
    // result is an empty string, as the last check shows.
    EXPECT_EQ(View().RemoveLastLine(), "abcd");
    EXPECT_EQ(View().GetLineCount(), 0);
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_EQ(View().RemoveLastLine(), "");
}

// Draws the view into a bitmap of its client size and returns the colour of each cell's inner corner.
class TextViewDrawTest : public TextViewTest {
protected:
    // Each call draws the whole view afresh, so a change between two calls, such as a new
    // selection, shows in the second. The pixel is taken one in from the cell's top left, clear of
    // the neighbouring cells.
    COLORREF CellColour(int nColumn, int nRow) {
        RECT rc{};
        View().GetClientRect(&rc);
        CDC dc;
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateBitmap(rc.right, rc.bottom, 1, 32, nullptr));
        CBitmap* pOld = dc.SelectObject(&bitmap);
        // The view prepares the context before it draws, in the order a paint would use.
        View().OnPrepareDC(&dc);
        View().OnDraw(&dc);
        const CSize cell = View().GetCellSize();
        const COLORREF cr = dc.GetPixel(nColumn * cell.cx + 1, nRow * cell.cy + 1);
        // The bitmap is destroyed before dc, being declared later, so it must be out of the
        // context by then.
        dc.SelectObject(pOld);
        return cr;
    }
};

TEST_F(TextViewDrawTest, CellsShowTheirRunsAndTheSelection) {
    // Blanks are used for the coloured cells, so that no letter can cover the sampled pixel.
    View().AppendText("\x1b[42m   \x1b[0m ok\r\n\x1b[1;44m  \r\n\x1b[0mplain\r\n");
    const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(CellColour(1, 0), RGB(0, 168, 0));
    EXPECT_EQ(CellColour(3, 0), crWindow);
    EXPECT_EQ(CellColour(1, 1), RGB(0, 0, 168)) << "bright changes the foreground only";
    // The padding after a line has the colours of the column after its last character.
    EXPECT_EQ(CellColour(4, 1), crWindow);
    // This cell lies in "plain", after the reset; it is the reference for the same cell once
    // selected.
    EXPECT_EQ(CellColour(2, 2), crWindow);
    // The block takes columns 1 and 2 of rows 1 and 2: the end column 3 is left out, the end row 2
    // is included. The checks below look at both sides of it in row 2.
    View().SetBlockSelection(1, 1, 3, 2);
    EXPECT_EQ(CellColour(2, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(CellColour(0, 2), crWindow);
    EXPECT_EQ(CellColour(3, 2), crWindow);
}

TEST_F(TextViewTest, AppendingFollowsTheEndOnlyWhileTheEndIsInView) {
    for (int n = 0; n < 200; ++n)
        View().AddLine(CString("line " + std::to_string(n)));
    RECT rc{};
    View().GetClientRect(&rc);
    // Worked out anew at each call, because the total height grows with every line added. rc is
    // read after the first 200 lines, when any scroll bar they need has already taken its room.
    const auto Bottom = [&] { return View().GetTotalSize().cy - rc.bottom; };
    EXPECT_GT(Bottom(), 0);
    EXPECT_EQ(View().GetScrollPosition().y, Bottom());
    // The user scrolls up: new lines leave the view where it is.
    View().ScrollToPosition(CPoint(0, 0));
    for (int n = 0; n < 20; ++n)
        View().AddLine("more");
    EXPECT_EQ(View().GetScrollPosition().y, 0);
    // Back at the end, the end stays in view.
    View().ScrollToPosition(CPoint(0, Bottom()));
    View().AddLine("last");
    EXPECT_EQ(View().GetScrollPosition().y, Bottom());

    // Without following, the view never moves by itself.
    View().Clear();
    // Set after Clear has brought the scroll range back to one cell, so the lines that follow
    // start from position 0.
    View().m_bFollowEnd = FALSE;
    for (int n = 0; n < 200; ++n)
        View().AddLine("x");
    EXPECT_EQ(View().GetScrollPosition().y, 0);
}

TEST_F(TextViewTest, KeysScrollByPagesCellsAndNotToTheEnds) {
    for (int n = 0; n < 100; ++n)
        View().AddLine(CString(Letters(150, static_cast<char>('a' + n % 26))));
    View().ScrollToPosition(CPoint(0, 0));
    const CSize cell = View().GetCellSize();
    RECT rc{};
    View().GetClientRect(&rc);
    // A page is the whole rows in view: with a bottom of 205 and rows 10 high it is 200, and the
    // partly shown row is not counted.
    const int nPage = rc.bottom / cell.cy * cell.cy;
    // Page Up from row 1 and Left five times from column 1 would go below zero and must stop at 0.
    // Home and End must leave the position alone.
    struct {
        UINT nKey;
        int nRepeat;
        CPoint start;
        CPoint end;
    } const cases[] = {
        {VK_NEXT, 1, CPoint(0, 0), CPoint(0, nPage)},
        {VK_NEXT, 2, CPoint(0, 0), CPoint(0, 2 * nPage)},
        {VK_PRIOR, 1, CPoint(0, nPage + 3 * cell.cy), CPoint(0, 3 * cell.cy)},
        {VK_PRIOR, 1, CPoint(0, cell.cy), CPoint(0, 0)},
        {VK_DOWN, 3, CPoint(0, 0), CPoint(0, 3 * cell.cy)},
        {VK_UP, 1, CPoint(0, 0), CPoint(0, 0)},
        {VK_RIGHT, 2, CPoint(0, 0), CPoint(2 * cell.cx, 0)},
        {VK_LEFT, 5, CPoint(cell.cx, 0), CPoint(0, 0)},
        {VK_HOME, 1, CPoint(cell.cx, 5 * cell.cy), CPoint(cell.cx, 5 * cell.cy)},
        {VK_END, 1, CPoint(cell.cx, 5 * cell.cy), CPoint(cell.cx, 5 * cell.cy)},
    };
    for (const auto& c : cases) {
        View().ScrollToPosition(c.start);
        ASSERT_EQ(View().GetScrollPosition(), c.start);
        // WM_KEYDOWN carries the repeat count in the low word of lParam, and one message must
        // scroll that many steps.
        View().SendMessage(WM_KEYDOWN, c.nKey, MAKELPARAM(c.nRepeat, 0));
        EXPECT_EQ(View().GetScrollPosition(), c.end) << "key " << c.nKey << " x" << c.nRepeat;
    }
    // Page Down stops at the end.
    View().SendMessage(WM_KEYDOWN, VK_NEXT, MAKELPARAM(1000, 0));
    EXPECT_EQ(View().GetScrollPosition().y, View().GetTotalSize().cy - rc.bottom);
}

TEST_F(TextViewTest, ClearLeavesNothingBehind) {
    View().AppendText("one two\r\nthree four\r\npending");
    View().SetFindOptions("two", TRUE, FALSE, FALSE);
    View().FindNext();
    ASSERT_EQ(View().GetFindPosition(), CPoint(4, 0));
    View().SelectAll();
    View().Clear();
    EXPECT_EQ(View().GetLineCount(), 0);
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_EQ(View().GetLongestRow(), 0);
    EXPECT_EQ(View().GetTotalSize(), View().GetCellSize()) << "the scroll range is one cell";
    // (-1, -1) stands for no match.
    EXPECT_EQ(View().GetFindPosition(), CPoint(-1, -1));
    EXPECT_FALSE(View().HasSelection());
    // What was pending went too.
    View().AppendText("\r\nx");
    // The line end completes an empty line; had the old text been kept, the line would read
    // "pending". The x only releases that line end.
    EXPECT_EQ(m_pHost->Lines(), (Strings{""}));
}

} // namespace
