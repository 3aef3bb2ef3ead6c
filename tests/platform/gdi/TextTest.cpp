// Fonts and text on memory DCs: measuring, DrawText's alignment, ellipsis, prefixes and background,
// the focus frame.
#include "platform/gdi/DC.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws text into a 200 by 30 memory bitmap and checks it by measuring and by reading pixels back,
// mostly with bounds rather than exact shapes. The fixture prepares a white 32-bit surface with a
// 12-pixel font selected; Ink and CountOf reduce what was drawn to a bounding box or to a count of
// one colour. Drawing stays on the surface until FillSolidRect clears it, so a test repaints
// before a check that must not see earlier output. Tests that select other fonts into the shared
// DC select the fixture's font again when they are done.
const COLORREF WHITE = RGB(255, 255, 255);
const int W = 200;
const int H = 30;

// A negative nHeight asks for that many pixels of character height, a positive one for the height
// of the whole cell. The structure starts zeroed and at most LF_FACESIZE - 1 characters are
// copied, so a longer face name is cut but stays terminated.
LOGFONT MakeLogFont(const char* pszFace, LONG nHeight, LONG nWeight = FW_NORMAL) {
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    std::strncpy(lf.lfFaceName, pszFace, LF_FACESIZE - 1);
    return lf;
}

// Owns the DC together with the bitmap and font selected into it, and remembers the two objects
// they displaced.
class TextTest : public IsolatedTest {
protected:
    // The bitmap has to be selected before the fill, because a new memory DC starts with a bitmap
    // of a single pixel. A failed ASSERT here keeps the test body from running on a half-built DC.
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_bitmap.CreateBitmap(W, H, 1, 32, nullptr));
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, W, H, WHITE);
        const LOGFONT lf = MakeLogFont("Arial", -12);
        ASSERT_TRUE(m_font.CreateFontIndirect(&lf));
        m_pOldFont = m_dc.SelectObject(&m_font);
        ASSERT_NE(m_pOldFont, nullptr);
    }
    // Deselects both objects before the members are destroyed. Members go in reverse order of
    // declaration, so the font and the bitmap would otherwise be deleted while the DC still had
    // them selected.
    void TearDown() override {
        m_dc.SelectObject(m_pOldFont);
        m_dc.SelectObject(m_pOldBitmap);
    }

    // The smallest rectangle around every pixel that is not white; empty when there is none.
    CRect Ink() const {
        // Starts inside out, so the first inked pixel sets all four edges. Right and bottom are
        // exclusive: a single pixel at (7, 3) gives (7, 3, 8, 4).
        CRect rc(W, H, 0, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (m_dc.GetPixel(x, y) != WHITE) {
                    rc.left = std::min<LONG>(rc.left, x);
                    rc.top = std::min<LONG>(rc.top, y);
                    rc.right = std::max<LONG>(rc.right, x + 1);
                    rc.bottom = std::max<LONG>(rc.bottom, y + 1);
                }
        // Without ink, left is still 200 and right still 0, and the inverted rectangle is replaced
        // by an empty one.
        return rc.left < rc.right ? rc : CRect(0, 0, 0, 0);
    }
    // Matches exact colours, so a pixel blended between text and background counts for neither.
    int CountOf(COLORREF cr) const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += m_dc.GetPixel(x, y) == cr;
        return n;
    }

    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CFont m_font;
    CFont* m_pOldFont = nullptr;
};

TEST_F(TextTest, MeasuresWithTheMappedFace) {
    const CSize one = m_dc.GetTextExtent("Report");
    const CSize two = m_dc.GetTextExtent("Report list");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(two.cx, one.cx);
    EXPECT_GE(one.cy, 12);
    EXPECT_LE(one.cy, 18);
    // An empty string has no width but still the height of a line.
    const CSize empty = m_dc.GetTextExtent("");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, one.cy);

    TEXTMETRIC tm{};
    ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, one.cy);
    // Internal leading is the part of the cell beyond the character height: with lfHeight at -12,
    // a cell of 15 pixels has 3.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);

    // "Arial" is the installed sans face under another name; "Courier New" is monospaced.
    CFont liberation, courier;
    const LOGFONT lfLib = MakeLogFont("Liberation Sans", -12);
    const LOGFONT lfMono = MakeLogFont("Courier New", -12);
    ASSERT_TRUE(liberation.CreateFontIndirect(&lfLib));
    ASSERT_TRUE(courier.CreateFontIndirect(&lfMono));
    m_dc.SelectObject(&liberation);
    EXPECT_EQ(m_dc.GetTextExtent("Report list").cx, two.cx);
    m_dc.SelectObject(&courier);
    EXPECT_EQ(m_dc.GetTextExtent("iii").cx, m_dc.GetTextExtent("MMM").cx);
    m_dc.SelectObject(&m_font);
}

// Page layout measures words one by one and draws runs whole: both must agree to the pixel, for
// bytes shown as UTF-8 and as Windows-1252 alike.
TEST_F(TextTest, ExtentsAddUpAndTextDrawnInPiecesMatchesTextDrawnWhole) {
    // The first text has pairs that fonts often kern and letter groups that may join into
    // ligatures. The second is UTF-8 with characters of two and three bytes; the third has single
    // high bytes that do not form valid UTF-8.
    const char* texts[] = {"AVAWAY To. fi fl office Wave", "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac",
                           "caf\xe9 \x93quoted\x94 \x80", "iiii WWWW"};
    struct {
        const char* pszFace;
        LONG nHeight;
        LONG nWeight;
    } fonts[] = {{"MS Sans Serif", -12, FW_NORMAL},
                 {"MS Sans Serif", -20, FW_BOLD},
                 {"Courier New", -13, FW_NORMAL},
                 {"Times New Roman", -15, FW_NORMAL}};
    for (const auto& f : fonts) {
        CFont font;
        const LOGFONT lf = MakeLogFont(f.pszFace, f.nHeight, f.nWeight);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        m_dc.SelectObject(&font);
        for (const char* pszText : texts) {
            SCOPED_TRACE(std::string(f.pszFace) + " " + std::to_string(f.nHeight) + ": " + pszText);
            const std::string text = pszText;
            // Split only where both halves keep the text's own encoding.
            const size_t nSplit = text.find(' ');
            // The blank goes to the right half, so nothing is lost: "iiii WWWW" becomes "iiii" and
            // " WWWW".
            const std::string left = text.substr(0, nSplit), right = text.substr(nSplit);
            EXPECT_EQ(m_dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx,
                      m_dc.GetTextExtent(left.c_str(), static_cast<int>(left.size())).cx +
                          m_dc.GetTextExtent(right.c_str(), static_cast<int>(right.size())).cx);

            // With an opaque background, the second piece could paint over the edge of the first
            // one's last glyph and the pictures would differ.
            m_dc.SetBkMode(TRANSPARENT);
            m_dc.FillSolidRect(0, 0, W, H, WHITE);
            m_dc.TextOut(2, 2, text.c_str(), static_cast<int>(text.size()));
            std::vector<COLORREF> whole;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    whole.push_back(m_dc.GetPixel(x, y));
            m_dc.FillSolidRect(0, 0, W, H, WHITE);
            m_dc.TextOut(2, 2, left.c_str(), static_cast<int>(left.size()));
            // The second piece starts where the measured width of the first one ends, so an extent
            // that is off by one pixel shows up as shifted glyphs.
            m_dc.TextOut(2 + m_dc.GetTextExtent(left.c_str(), static_cast<int>(left.size())).cx, 2,
                         right.c_str(), static_cast<int>(right.size()));
            std::vector<COLORREF> pieces;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    pieces.push_back(m_dc.GetPixel(x, y));
            EXPECT_TRUE(whole == pieces);
        }
    }
    m_dc.SelectObject(&m_font);
}

TEST_F(TextTest, FontRoundTripsAndWeighs) {
    LOGFONT lf = MakeLogFont("Arial", -12, FW_BOLD);
    lf.lfItalic = 1;
    CFont bold;
    ASSERT_TRUE(bold.CreateFontIndirect(&lf));
    LOGFONT back{};
    EXPECT_EQ(bold.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
    // Compares every byte, including the unused tail of the face name, which MakeLogFont leaves
    // zeroed.
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof(LOGFONT)), 0);
    EXPECT_EQ(GetObjectType(bold), static_cast<DWORD>(OBJ_FONT));

    const CSize normal = m_dc.GetTextExtent("Subject of the message");
    m_dc.SelectObject(&bold);
    const CSize wide = m_dc.GetTextExtent("Subject of the message");
    EXPECT_GT(wide.cx, normal.cx);
    // Heavier than the heaviest face still draws, at least as bold.
    const LOGFONT lfBlack = MakeLogFont("Arial", -12, 1000);
    CFont black;
    ASSERT_TRUE(black.CreateFontIndirect(&lfBlack));
    m_dc.SelectObject(&black);
    EXPECT_GE(m_dc.GetTextExtent("Subject of the message").cx, normal.cx);
    m_dc.SelectObject(&m_font);

    // Positive heights are cells: the font's ascent plus descent.
    const LOGFONT lfCell = MakeLogFont("Arial", 20);
    CFont cell;
    ASSERT_TRUE(cell.CreateFontIndirect(&lfCell));
    m_dc.SelectObject(&cell);
    TEXTMETRIC tm{};
    ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
    // The one pixel of tolerance leaves room for rounding when a cell height is turned into a font
    // size.
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    m_dc.SelectObject(&m_font);

    // A point font at the screen's resolution.
    CFont point;
    // CreatePointFont takes tenths of a point, so 80 means 8 points. The result is stored as a
    // negative height, that is, a character height.
    ASSERT_TRUE(point.CreatePointFont(80, "MS Sans Serif"));
    ASSERT_EQ(point.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_LT(back.lfHeight, 0);
    EXPECT_STREQ(back.lfFaceName, "MS Sans Serif");
}

TEST_F(TextTest, DeletingASelectedFontLeavesTheDcDrawing) {
    HDC hdc = CreateCompatibleDC(nullptr);
    const LOGFONT lf = MakeLogFont("Times New Roman", -14);
    HFONT hFont = CreateFontIndirect(&lf);
    HGDIOBJ hDefault = SelectObject(hdc, hFont);
    ASSERT_NE(hDefault, nullptr);
    // Deletion succeeds while the font is still selected, and the DC must go on measuring with it.
    EXPECT_TRUE(DeleteObject(hFont));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(hdc, "abc", 3, &size));
    EXPECT_GT(size.cx, 0);
    // A DC's starting font belongs to the system.
    EXPECT_TRUE(DeleteObject(hDefault));
    // DeleteObject reported success, yet the handle still names a font: the call had no effect on
    // it.
    EXPECT_EQ(GetObjectType(hDefault), static_cast<DWORD>(OBJ_FONT));
    // The deleted font's handle is still handed back as the previous selection, so the DC kept it
    // as its current font until now.
    EXPECT_EQ(SelectObject(hdc, hDefault), hFont);
    EXPECT_TRUE(DeleteDC(hdc));
}

TEST_F(TextTest, AlignsInsideTheRectangle) {
    // Lies 20 pixels inside the bitmap at the sides and 4 at top and bottom, so ink that strays
    // out of it still lands where Ink can find it.
    const CRect rc(20, 4, 180, 26);
    const CSize extent = m_dc.GetTextExtent("Mailbox");
    struct Case {
        UINT nAlign;
        const char* pszName;
    } cases[] = {{DT_LEFT, "left"}, {DT_CENTER, "centre"}, {DT_RIGHT, "right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_dc.FillSolidRect(0, 0, W, H, WHITE);
        m_dc.SetBkMode(TRANSPARENT);
        CRect rcText = rc;
        // The -1 means the text ends at its terminator. The cast is acceptable because the buffer
        // is written to only with DT_MODIFYSTRING, which is not given. DT_VCENTER takes effect
        // only together with DT_SINGLELINE.
        const int nHeight = m_dc.DrawTextEx(const_cast<char*>("Mailbox"), -1, &rcText,
                                            c.nAlign | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, nullptr);
        EXPECT_GT(nHeight, 0);
        const CRect ink = Ink();
        ASSERT_FALSE(ink.IsRectEmpty());
        EXPECT_GE(ink.left, rc.left);
        EXPECT_LE(ink.right, rc.right);
        EXPECT_GE(ink.top, rc.top);
        EXPECT_LE(ink.bottom, rc.bottom);
        EXPECT_LE(ink.Width(), extent.cx + 1);
        // The 3 pixels of slack allow for the empty space glyphs carry at their sides, so the ink
        // need not touch the edge itself.
        if (c.nAlign == DT_LEFT)
            EXPECT_LE(ink.left, rc.left + 3);
        else if (c.nAlign == DT_RIGHT)
            EXPECT_GE(ink.right, rc.right - 3);
        else
            EXPECT_NEAR((ink.left + ink.right) / 2, (rc.left + rc.right) / 2, 3);
    }
}

TEST_F(TextTest, ClipsToTheRectangleUnlessTold) {
    m_dc.SetBkMode(TRANSPARENT);
    // Only 20 pixels wide, far too narrow for the text, so the clip at x 30 has something to cut
    // off.
    CRect rc(10, 0, 30, H);
    m_dc.DrawText("Wide text that overflows", -1, &rc, DT_SINGLELINE);
    EXPECT_LE(Ink().right, 30);
    m_dc.FillSolidRect(0, 0, W, H, WHITE);
    m_dc.DrawText("Wide text that overflows", -1, &rc, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(Ink().right, 40);
}

TEST_F(TextTest, EndEllipsisShortensToFit) {
    const CRect rc(0, 0, 60, H);
    // The text takes 32 characters and the buffer holds 64, which leaves room for what
    // DT_MODIFYSTRING writes back.
    char szLong[64] = "Subject of a rather long message";
    CRect rcText = rc;
    m_dc.DrawTextEx(szLong, -1, &rcText, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING,
                    nullptr);
    const std::string strCut = szLong;
    // Must stop the test on failure: with fewer than three characters, the unsigned size() - 3
    // below would wrap around.
    ASSERT_GT(strCut.size(), 3u);
    EXPECT_EQ(strCut.substr(strCut.size() - 3), "...");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text before the dots is a prefix of the original.
    EXPECT_EQ(std::string("Subject of a rather long message").rfind(strCut.substr(0, strCut.size() - 3), 0),
              0u);
    EXPECT_LE(m_dc.GetTextExtent(szLong).cx, rc.Width());
    EXPECT_LE(Ink().right, rc.right);

    // A text that fits stays as it is; so does one drawn without DT_MODIFYSTRING.
    char szShort[16] = "Re";
    rcText = rc;
    m_dc.DrawTextEx(szShort, -1, &rcText, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_STREQ(szShort, "Re");
    char szKept[64] = "Subject of a rather long message";
    m_dc.DrawTextEx(szKept, -1, &rcText, DT_SINGLELINE | DT_END_ELLIPSIS, nullptr);
    EXPECT_STREQ(szKept, "Subject of a rather long message");

    // The CString form hands the shortened text back.
    CString str = "Subject of a rather long message";
    rcText = rc;
    m_dc.DrawTextEx(str, &rcText, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(std::string(str.GetString()), strCut);
}

TEST_F(TextTest, CalcRectMeasuresAndDrawsNothing) {
    // The starting size of one pixel does not limit the measurement: DT_CALCRECT moves the right
    // and bottom edges to fit the text.
    CRect rc(5, 5, 6, 6);
    const int nHeight =
        m_dc.DrawText("From the address book", -1, &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const CSize extent = m_dc.GetTextExtent("From the address book");
    EXPECT_EQ(rc.Width(), extent.cx);
    EXPECT_EQ(rc.Height(), extent.cy);
    EXPECT_EQ(nHeight, extent.cy);
    EXPECT_EQ(CountOf(WHITE), W * H);

    // Word breaks wrap at blanks within the width: more lines, none wider than the rectangle.
    CRect rcWrap(0, 0, 70, 0);
    const int nWrapped =
        m_dc.DrawText("one two three four five six", -1, &rcWrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(nWrapped, 3 * extent.cy);
    EXPECT_LE(rcWrap.Width(), 70);
    EXPECT_EQ(rcWrap.Height(), nWrapped);
    // Explicit line ends break without DT_WORDBREAK.
    CRect rcLines(0, 0, 200, 0);
    // The pair \r\n counts as one line end, so the text gives three lines and not four.
    EXPECT_EQ(m_dc.DrawText("a\r\nb\nc", -1, &rcLines, DT_CALCRECT), 3 * extent.cy);
}

TEST_F(TextTest, PrefixCharacters) {
    // pszShown is what should remain visible. GetTextExtent does not interpret prefixes, so its
    // width for that string is the expected one: "&&a" must measure like "&a", and a trailing &
    // adds nothing.
    struct Case {
        const char* pszText;
        UINT nFormat;
        const char* pszShown;
    } cases[] = {
        {"&&a", 0, "&a"},
        {"&File", 0, "File"},
        {"&&a", DT_NOPREFIX, "&&a"},
        {"a&", 0, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CRect rc(0, 0, 1, 1);
        m_dc.DrawText(c.pszText, -1, &rc, DT_CALCRECT | DT_SINGLELINE | c.nFormat);
        EXPECT_EQ(rc.Width(), m_dc.GetTextExtent(c.pszShown).cx);
    }
    // The prefixed letter is underlined: more ink below the baseline than without the prefix.
    m_dc.SetBkMode(TRANSPARENT);
    CRect rc(0, 0, W, H);
    // The letter o has no descender, so only the underline can move the bottom of the ink down.
    m_dc.DrawText("&o", -1, &rc, DT_SINGLELINE);
    const int nUnderlined = Ink().bottom;
    m_dc.FillSolidRect(0, 0, W, H, WHITE);
    m_dc.DrawText("o", -1, &rc, DT_SINGLELINE);
    EXPECT_GT(nUnderlined, Ink().bottom);
}

TEST_F(TextTest, OpaqueFillsBehindTheTextTransparentDoesNot) {
    const COLORREF RED = RGB(255, 0, 0);
    // A new DC starts out opaque.
    EXPECT_EQ(m_dc.GetBkMode(), OPAQUE);
    m_dc.SetBkColor(RED);
    m_dc.SetTextColor(RGB(0, 0, 0));
    CRect rc(0, 0, W, H);
    m_dc.DrawText("MMMM", -1, &rc, DT_SINGLELINE | DT_NOPREFIX);
    const CSize extent = m_dc.GetTextExtent("MMMM");
    const int nRed = CountOf(RED);
    // The glyphs cover part of the filled cell, so red must take up more than a quarter of the
    // text's extent but can never exceed it.
    EXPECT_GT(nRed, extent.cx * extent.cy / 4);
    EXPECT_LE(nRed, extent.cx * extent.cy);

    m_dc.FillSolidRect(0, 0, W, H, WHITE);
    m_dc.SetBkColor(RED); // FillSolidRect leaves its colour as the background
    // SetBkMode returns the mode it replaces.
    EXPECT_EQ(m_dc.SetBkMode(TRANSPARENT), OPAQUE);
    m_dc.DrawText("MMMM", -1, &rc, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(CountOf(RED), 0);
    EXPECT_GT(CountOf(RGB(0, 0, 0)), 0);

    // TextOut and ExtTextOut follow the same rule; ETO_OPAQUE fills the whole rectangle.
    m_dc.FillSolidRect(0, 0, W, H, WHITE);
    m_dc.SetBkColor(RED);
    m_dc.SetBkMode(OPAQUE);
    EXPECT_TRUE(m_dc.TextOut(2, 2, CString("MM")));
    EXPECT_GT(CountOf(RED), 0);
    const CRect rcFill(0, 0, 50, 10);
    // The string is empty, so any colour comes from the rectangle alone.
    EXPECT_TRUE(m_dc.ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, rcFill, CString(""), nullptr));
    // Right and bottom are exclusive: (49, 9) is the last pixel filled and (50, 10) lies just
    // outside.
    EXPECT_EQ(m_dc.GetPixel(49, 9), RED);
    EXPECT_EQ(m_dc.GetPixel(50, 10), WHITE);
}

TEST_F(TextTest, MonochromeBitmapTakesText) {
    CDC dc;
    CBitmap mono;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(mono.CreateBitmap(60, 20, 1, 1, nullptr));
    CBitmap* pOld = dc.SelectObject(&mono);
    dc.FillSolidRect(0, 0, 60, 20, WHITE);
    dc.SetBkMode(TRANSPARENT);
    CRect rc(0, 0, 60, 20);
    dc.DrawText("Ink", -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // One bit per pixel leaves no shades in between, so the text has to come out as full black. A
    // handful of pixels proves that without relying on glyph shapes.
    int nBlack = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            nBlack += dc.GetPixel(x, y) == RGB(0, 0, 0);
    EXPECT_GT(nBlack, 5);
    dc.SelectObject(pOld);
}

TEST_F(TextTest, FocusRectInvertsAndTogglesBack) {
    const CRect rc(10, 5, 40, 20);
    m_dc.DrawFocusRect(rc);
    // The frame runs along the inside of the rectangle, from (10, 5) to (39, 19). The interior at
    // (20, 12) and the point (40, 20) beyond the corner stay untouched.
    EXPECT_EQ(m_dc.GetPixel(10, 5), RGB(0, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(39, 19), RGB(0, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(11, 5), WHITE); // dotted
    EXPECT_EQ(m_dc.GetPixel(20, 12), WHITE);
    EXPECT_EQ(m_dc.GetPixel(40, 20), WHITE);
    // Inverting the same pixels again restores them, which is how a focus frame is removed without
    // repainting.
    m_dc.DrawFocusRect(rc);
    EXPECT_EQ(CountOf(WHITE), W * H);
}

} // namespace
