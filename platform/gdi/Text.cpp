// Text on a device context: the background mode, measuring, TextOut, DrawText and the focus frame.
#include "platform/gdi/DC.h"

#include "platform/gdi/GdiData.h"
#include "platform/qtbase/QtText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures and draws byte strings on a device context with Qt fonts while keeping GDI's
// whole-pixel layout. Each call resolves the DC's font into a CTextFont, which uses the
// CGdiTextCache kept with the font, or estimates sizes when no GUI application runs. DrawText's
// path runs in a fixed order: decode the bytes, strip prefixes, break into lines, measure, cut
// with an ellipsis, place and paint. Painting goes through AfxWithDCPainter, and the CDC methods
// forward to the same functions.
bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Windows-1252 at 0x80-0x9F, as the one conversion of texts shows those bytes.
const char16_t s_cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code point of a UTF-8 sequence at p (n bytes left), or -1 when it is not a valid one; *pLength
// gets its length.
int DecodeUtf8(const unsigned char* p, size_t n, int* pLength) {
    // The first byte is read without a check, so n must be at least 1. On failure *pLength is left
    // alone.
    const unsigned char b = p[0];
    int nLength = 0, nCode = 0, nMin = 0;
    if (b < 0x80) {
        *pLength = 1;
        return b;
    }
    // The lead byte tells the length and gives the first bits, and each following byte adds six.
    // For E2 82 AC the code goes 0x02, 0x82, 0x20AC. nMin is the smallest code that needs this
    // length.
    if ((b & 0xE0) == 0xC0)
        nLength = 2, nCode = b & 0x1F, nMin = 0x80;
    else if ((b & 0xF0) == 0xE0)
        nLength = 3, nCode = b & 0x0F, nMin = 0x800;
    else if ((b & 0xF8) == 0xF0)
        nLength = 4, nCode = b & 0x07, nMin = 0x10000;
    else
        return -1;
    if (n < static_cast<size_t>(nLength))
        return -1;
    for (int i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        nCode = (nCode << 6) | (p[i] & 0x3F);
    }
    // Refuses codes written longer than needed, codes past the end of Unicode and surrogate
    // halves. C0 80 decodes to 0, below the minimum of 0x80 for two bytes, and so is not valid.
    if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return -1;
    *pLength = nLength;
    return nCode;
}

} // namespace

// Text is measured and drawn as GDI does it: every glyph advances by a whole number of pixels, with
// no kerning and no ligatures, so the extent of a text is the sum of the extents of its characters
// and text drawn in pieces lines up with text drawn whole. The face and the advance of each byte are
// worked out once per font handle.
class CGdiTextCache {
public:
    // The initialisers depend on the order in which the members are declared: m_font is built
    // first, Prepare then changes it while m_metrics is being made from it, and the numbers are
    // read from those metrics. Moving m_metrics above m_font would measure a font that does not
    // exist yet.
    explicit CGdiTextCache(const LOGFONT& lf)
        : m_font(AfxFontFromLogFont(lf)), m_metrics(Prepare(m_font)), m_nAscent(m_metrics.ascent()),
          m_nDescent(m_metrics.descent()), m_nLeading(std::max(0, m_metrics.leading())),
          m_nAverage(m_metrics.averageCharWidth()), m_nMax(m_metrics.maxWidth()) {
        for (int b = 0; b < 256; ++b)
            m_anByte[b] = m_metrics.horizontalAdvance(
                QChar(b >= 0x80 && b < 0xA0 ? s_cp1252High[b - 0x80] : static_cast<char16_t>(b)));
    }

    const QFont& Font() const { return m_font; }
    const QFontMetrics& Metrics() const { return m_metrics; }
    // The font's metrics, asked of Qt once: every measuring call needs the height.
    int Ascent() const { return m_nAscent; }
    int Descent() const { return m_nDescent; }
    int Leading() const { return m_nLeading; }
    int AverageWidth() const { return m_nAverage; }
    int MaxWidth() const { return m_nMax; }

    // The extent of a byte text shown as AfxToQString shows it: UTF-8 when the bytes are valid UTF-8,
    // else Windows-1252.
    int Width(const char* psz, size_t n) {
        // Plain ASCII is summed straight from the table, with no allocation; the rest of the
        // function runs from the first byte of 0x80 or more.
        const auto* p = reinterpret_cast<const unsigned char*>(psz);
        int nWidth = 0;
        size_t i = 0;
        while (i < n && p[i] < 0x80)
            nWidth += m_anByte[p[i++]];
        if (i == n)
            return nWidth;
        // The whole remainder must decode before any of it is counted, as one bad sequence turns
        // the text into Windows-1252. "caf" followed by C3 A9 has one more code, 0xE9, while "caf"
        // followed by a lone E9 fails to decode and takes that byte's width from the table.
        std::vector<int> codes;
        for (size_t j = i; j < n;) {
            int nLength = 0;
            const int nCode = DecodeUtf8(p + j, n - j, &nLength);
            if (nCode < 0) {
                codes.clear();
                break;
            }
            codes.push_back(nCode);
            j += static_cast<size_t>(nLength);
        }
        if (codes.empty()) {
            for (; i < n; ++i)
                nWidth += m_anByte[p[i]];
            return nWidth;
        }
        // The table is indexed by byte, not by code point, so from 0x80 on it cannot serve here:
        // byte 0x80 is the euro sign, whose code is 0x20AC.
        for (int nCode : codes)
            nWidth += nCode < 0x80 ? m_anByte[nCode] : WideAdvance(nCode);
        return nWidth;
    }

private:
    // Changes the font in place and hands it back, so the metrics and the later drawing use the
    // same settings. Kerning or shaping would make the width of a text differ from the sum of its
    // characters.
    static const QFont& Prepare(QFont& font) {
        font.setKerning(false);
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    }

    // Advances of characters beyond ASCII are measured on first use and remembered. The lock is
    // needed because the cache is shared by everyone who uses the font; m_anByte needs none, as it
    // is written in the constructor alone.
    int WideAdvance(int nCode) {
        std::lock_guard lock(m_mutex);
        auto it = m_wide.find(nCode);
        if (it != m_wide.end())
            return it->second;
        const char32_t ch = static_cast<char32_t>(nCode);
        const int nAdvance = m_metrics.horizontalAdvance(QString::fromUcs4(&ch, 1));
        m_wide.emplace(nCode, nAdvance);
        return nAdvance;
    }

    QFont m_font;
    QFontMetrics m_metrics;
    int m_nAscent, m_nDescent, m_nLeading, m_nAverage, m_nMax;
    int m_anByte[256];
    std::mutex m_mutex;
    std::unordered_map<int, int> m_wide;
};

namespace {

// The DC's font, resolved for one call. Without a GUI application nothing can be measured, so the
// metrics are estimated from the requested height in the proportions of the sans-serif face.
class CTextFont {
public:
    explicit CTextFont(const CDcData& dc) {
        // A DC without a font uses the default GUI font, and if that cannot be found either, an
        // empty LOGFONT.
        std::shared_ptr<CFontData> pFont = dc.m_pFont;
        if (!pFont)
            pFont = CGdiHandleTable::FindAs<CFontData>(AfxDefaultGuiFont());
        m_lf = pFont ? pFont->m_logFont : LOGFONT{};
        if (HaveGui()) {
            if (pFont) {
                // The cache lives with the font data, so later calls and other DCs with this font
                // reuse it. The lock keeps two threads from both building one, and the shared
                // pointer taken here keeps the cache alive for the length of the call.
                std::lock_guard lock(pFont->m_cacheMutex);
                if (!pFont->m_pTextCache)
                    pFont->m_pTextCache = std::make_shared<CGdiTextCache>(m_lf);
                m_pCache = pFont->m_pTextCache;
            } else {
                m_pCache = std::make_shared<CGdiTextCache>(m_lf);
            }
        }
    }

    // Needs a cache: call it after CanDraw() has returned true, since without a GUI application
    // the pointer is null.
    const QFont& Font() const { return m_pCache->Font(); }
    const LOGFONT& LogFont() const { return m_lf; }
    bool CanDraw() const { return m_pCache != nullptr; }

    // Estimated when there is no cache: for an em of 12, the ascent is 10.86 rounded to 11 and the
    // descent 2.544 rounded to 3, so the height is 14.
    int Ascent() const { return m_pCache ? m_pCache->Ascent() : std::lround(Em() * 0.905); }
    int Descent() const { return m_pCache ? m_pCache->Descent() : std::lround(Em() * 0.212); }
    int Height() const { return Ascent() + Descent(); }
    int Leading() const { return m_pCache ? m_pCache->Leading() : 0; }
    int AveCharWidth() const { return m_pCache ? m_pCache->AverageWidth() : std::max(1, Em() / 2); }
    int MaxCharWidth() const { return m_pCache ? m_pCache->MaxWidth() : Em(); }
    // A negative lfHeight is the em itself, so -12 gives 12. A positive one is the height of the
    // whole cell, of which the em takes 0.87: 16 gives 13.92, cut to 13. Zero means a default
    // size, taken as 11. A font sized in points has no pixel size, and its ascent stands in.
    int Em() const {
        if (m_pCache)
            return Font().pixelSize() > 0 ? Font().pixelSize() : m_pCache->Ascent();
        if (m_lf.lfHeight < 0)
            return static_cast<int>(-m_lf.lfHeight);
        return m_lf.lfHeight > 0 ? std::max(1, static_cast<int>(m_lf.lfHeight * 0.87)) : 11;
    }
    int Width(const QString& str) const {
        return m_pCache ? Metrics().horizontalAdvance(str) : static_cast<int>(str.size()) * AveCharWidth();
    }
    // The extent of n bytes, without making a QString of them.
    int Width(const char* p, size_t n) const {
        return m_pCache ? m_pCache->Width(p, n)
                        : static_cast<int>(AfxToQString(std::string(p, n).c_str()).size()) * AveCharWidth();
    }

private:
    const QFontMetrics& Metrics() const { return m_pCache->Metrics(); }

    LOGFONT m_lf{};
    std::shared_ptr<CGdiTextCache> m_pCache;
};

std::string Bytes(LPCSTR lpString, int c) {
    if (!lpString)
        return std::string();
    // A negative count means the text runs to its NUL. Otherwise the count is an upper limit, and
    // a NUL before it still ends the text.
    return c < 0 ? std::string(lpString) : std::string(lpString, strnlen(lpString, static_cast<size_t>(c)));
}

// A byte text as Qt shows it, with the way back from a character index to a byte offset.
class CQtText {
public:
    explicit CQtText(const std::string& bytes) : m_text(AfxToQString(bytes.c_str())) {
        // Finds out which way AfxToQString read the bytes by encoding the result again: equal
        // bytes mean UTF-8. A lone E9 read as Windows-1252 comes back as C3 A9, which differs.
        m_bUtf8 = m_text.toUtf8() == QByteArray::fromStdString(bytes);
    }
    const QString& Text() const { return m_text; }
    size_t ByteOffset(int nIndex) const {
        if (!m_bUtf8)
            return static_cast<size_t>(nIndex); // Windows-1252: one byte per character
        // Encodes the characters before the index to count their bytes: after one e with an acute
        // accent, index 1 is byte 2.
        return static_cast<size_t>(m_text.left(nIndex).toUtf8().size());
    }

private:
    QString m_text;
    bool m_bUtf8 = true;
};

// The text without its prefix characters: "&x" shows x underlined, "&&" shows "&".
struct CShownText {
    QString text;
    std::vector<int> source; // the source index of each shown character, and of the end
    std::vector<int> underlined;
};

// For "A&&B&C" the shown text is "A&BC", source is 0, 2, 3, 5, 6 and underlined holds 3. With
// bPrefix false the text passes through unchanged. A single "&" at the very end is dropped.
CShownText StripPrefixes(const QString& src, bool bPrefix) {
    CShownText shown;
    for (int i = 0; i < src.size(); ++i) {
        if (bPrefix && src[i] == u'&') {
            if (i + 1 >= src.size())
                break;
            ++i;
            if (src[i] != u'&')
                shown.underlined.push_back(static_cast<int>(shown.text.size()));
        }
        shown.source.push_back(i);
        shown.text.append(src[i]);
    }
    // The extra entry for the end makes source one longer than the shown text, so the position
    // after the last character can be looked up too.
    shown.source.push_back(static_cast<int>(src.size()));
    return shown;
}

struct CTextLayout {
    // A reference, so the CTextFont must outlive the layout.
    const CTextFont& font;
    UINT format;
    int nTabWidth;

    // Width of a line; with DT_EXPANDTABS a tab advances to the next tab stop.
    int Width(const QString& line) const {
        if (!(format & DT_EXPANDTABS) || !line.contains(u'\t'))
            return font.Width(line);
        int x = 0;
        const QStringList parts = line.split(u'\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += font.Width(parts[i]);
            if (i + 1 < parts.size())
                x = (x / nTabWidth + 1) * nTabWidth;
        }
        return x;
    }
};

// One line of shown text: [start, end) of the shown text, and what is drawn for it.
struct CLine {
    int nStart;
    int nEnd;
    QString text;
    int nCut = -1; // characters kept before the ellipsis, -1 when not cut
};

std::vector<CLine> BreakLines(const QString& text, UINT format, const CTextLayout& layout, int nWidth) {
    std::vector<CLine> lines;
    if (format & DT_SINGLELINE) {
        QString line = text;
        line.remove(u'\r');
        line.remove(u'\n');
        lines.push_back(CLine{0, static_cast<int>(text.size()), line});
        return lines;
    }
    int nStart = 0;
    // Runs one step past the last character so that the end of the text closes a line as a newline
    // does. An empty text therefore gives one empty line.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        const int nEnd = i;
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(CLine{nStart, nEnd, text.mid(nStart, nEnd - nStart)});
        } else {
            // Greedy wrapping at blanks; a word wider than the rectangle keeps a line of its own.
            int nLineStart = nStart;
            // With characters 10 wide and a width of 50, "one two six" becomes three lines,
            // because "one two" would need 70. Each pass takes at least one word if there is one,
            // so the loop ends even when nWidth is zero or negative.
            while (true) {
                int nLineEnd = nLineStart;
                int nScan = nLineStart;
                while (nScan < nEnd) {
                    // A word is taken together with the blanks before it, so those blanks count
                    // towards the width if the word stays on this line.
                    int nWordEnd = nScan;
                    while (nWordEnd < nEnd && text[nWordEnd] == u' ')
                        ++nWordEnd;
                    while (nWordEnd < nEnd && text[nWordEnd] != u' ')
                        ++nWordEnd;
                    // The first word is accepted without measuring, because nLineEnd still equals
                    // nLineStart. That is what gives an overlong word its own line.
                    if (nLineEnd > nLineStart &&
                        layout.Width(text.mid(nLineStart, nWordEnd - nLineStart)) > nWidth)
                        break;
                    nLineEnd = nScan = nWordEnd;
                }
                lines.push_back(CLine{nLineStart, nLineEnd, text.mid(nLineStart, nLineEnd - nLineStart)});
                nLineStart = nLineEnd;
                // The blanks at the break belong to neither line; without this the next line would
                // start indented.
                while (nLineStart < nEnd && text[nLineStart] == u' ')
                    ++nLineStart;
                if (nLineStart >= nEnd)
                    break;
            }
        }
        // CR LF is one line end, so the LF is stepped over; otherwise it would add an empty line.
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        nStart = i + 1;
    }
    return lines;
}

// Cuts the line to the longest beginning that fits with "..." after it.
void CutWithEllipsis(CLine& line, const CTextLayout& layout, int nWidth) {
    if (layout.Width(line.text) <= nWidth)
        return;
    const QString dots = QStringLiteral("...");
    // Tries shorter and shorter beginnings until one fits. With characters and dots 10 wide and a
    // width of 80, ten characters are cut to five plus the dots. If nothing fits, the dots alone
    // remain, even when they are too wide.
    int nKeep = static_cast<int>(line.text.size());
    while (nKeep > 0) {
        --nKeep;
        // Cutting in front of a low surrogate would leave half a character, so that position is
        // skipped.
        if (nKeep > 0 && line.text[nKeep].isLowSurrogate())
            continue;
        if (layout.Width(line.text.left(nKeep) + dots) <= nWidth)
            break;
    }
    line.nCut = nKeep;
    line.text = line.text.left(nKeep) + dots;
}

void DrawLine(QPainter& painter, const CTextFont& font, const CTextLayout& layout, const QString& text, int x,
              int y) {
    // Callers give the top of the line, while QPainter::drawText wants the baseline, which lies
    // one ascent below.
    const int nBaseline = y + font.Ascent();
    if (!(layout.format & DT_EXPANDTABS) || !text.contains(u'\t')) {
        painter.drawText(QPoint(x, nBaseline), text);
        return;
    }
    int dx = 0;
    const QStringList parts = text.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        painter.drawText(QPoint(x + dx, nBaseline), parts[i]);
        // Must step exactly as CTextLayout::Width does, or the drawn text would not match the
        // width used for centring, backgrounds and underlines. Tab stops count from the start of
        // the line, not from the edge of the device.
        dx += font.Width(parts[i]);
        if (i + 1 < parts.size())
            dx = (dx / layout.nTabWidth + 1) * layout.nTabWidth;
    }
}

int DrawTextImpl(HDC hdc, LPSTR lpchBuffer, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format,
                 LPDRAWTEXTPARAMS lpdtp) {
    auto pDC = LookupDC(hdc);
    if (!pDC || !lprc) {
        if (pDC)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The text is copied before anything else, since lpchBuffer can be the same memory as lpchText
    // and may be overwritten further down.
    const std::string bytes = Bytes(lpchText, cchText);
    const CTextFont font(*pDC);
    const int nTabChars = lpdtp && lpdtp->iTabLength > 0 ? lpdtp->iTabLength : 8;
    // A tab length of 8 and an average width of 6 put the stops 48 pixels apart. The lower limit
    // of 1 keeps the tab arithmetic from dividing by zero.
    const CTextLayout layout{font, format, std::max(1, nTabChars * font.AveCharWidth())};
    const CQtText source(bytes);
    const CShownText shown = StripPrefixes(source.Text(), !(format & DT_NOPREFIX));

    const int nLeft = lprc->left + (lpdtp ? lpdtp->iLeftMargin : 0);
    const int nRight = lprc->right - (lpdtp ? lpdtp->iRightMargin : 0);
    const int nWidth = nRight - nLeft;
    const int nLineHeight = font.Height() + (format & DT_EXTERNALLEADING ? font.Leading() : 0);
    std::vector<CLine> lines = BreakLines(shown.text, format, layout, nWidth);
    if (lpdtp)
        lpdtp->uiLengthDrawn = static_cast<UINT>(bytes.size());

    const int nTextHeight = nLineHeight * static_cast<int>(lines.size());
    // Measuring ends here: the rectangle is resized, its left and top stay, and nothing is cut,
    // written back or drawn. Three lines of 14 pixels, the widest 70, from left 10 without margins
    // give a right edge of 80 and a height of 42.
    if (format & DT_CALCRECT) {
        int nMax = 0;
        for (const CLine& line : lines)
            nMax = std::max(nMax, layout.Width(line.text));
        lprc->right = nLeft + nMax + (lpdtp ? lpdtp->iRightMargin : 0);
        lprc->bottom = lprc->top + nTextHeight;
        return nTextHeight;
    }
    if (format & DT_END_ELLIPSIS)
        for (CLine& line : lines)
            CutWithEllipsis(line, layout, nWidth);

    int y = lprc->top;
    // Vertical placement applies to single-line text alone; other text starts at the top. A line
    // of 14 in a rectangle 20 high is centred at offset 3, or sits at offset 6 with DT_BOTTOM.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = lprc->top + (lprc->bottom - lprc->top - nLineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = lprc->bottom - nLineHeight;
    }
    // For a placed line the result is the distance from the top of the rectangle to the bottom of
    // the line: 3 + 14 = 17 when centred in the example above, 20 at the bottom.
    const int nResult = format & DT_SINGLELINE && format & (DT_VCENTER | DT_BOTTOM)
                            ? y - lprc->top + nLineHeight
                            : nTextHeight;

    // Something is written back only when the text is a single line and that line was really cut;
    // nCut stays -1 for a line that fits.
    if ((format & DT_MODIFYSTRING) && lpchBuffer && lines.size() == 1 && lines[0].nCut >= 0) {
        const int nSource = shown.source[static_cast<size_t>(lines[0].nStart + lines[0].nCut)];
        const std::string strCut = bytes.substr(0, source.ByteOffset(nSource)) + "...";
        std::memcpy(lpchBuffer, strCut.c_str(), strCut.size() + 1);
    }
    // Without a GUI application there is no font to draw with, but the caller still gets the
    // height it would lay out by.
    if (!font.CanDraw())
        return nResult;

    const BOOL bDrawn = AfxWithDCPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        // A clip already set on the painter is narrowed, not replaced, so the text stays inside
        // both areas.
        if (!(format & DT_NOCLIP))
            painter.setClipRect(
                QRect(lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top),
                painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.setFont(font.Font());
        const QColor text = ColorFromColorRef(dc.m_crText & 0x00FFFFFFu);
        int yLine = y;
        for (const CLine& line : lines) {
            const int nLineWidth = layout.Width(line.text);
            int x = nLeft;
            if (format & DT_CENTER)
                x = nLeft + (nWidth - nLineWidth) / 2;
            else if (format & DT_RIGHT)
                x = nRight - nLineWidth;
            // The background is filled behind the line's own width, not across the whole
            // rectangle, and before the text so that it does not cover it.
            if (dc.m_nBkMode == OPAQUE)
                painter.fillRect(QRect(x, yLine, nLineWidth, nLineHeight),
                                 ColorFromColorRef(dc.m_crBk & 0x00FFFFFFu));
            painter.setPen(text);
            DrawLine(painter, font, layout, line.text, x, yLine);
            for (int nUnder : shown.underlined) {
                // Underline positions count from the start of the whole shown text. Position 7 is
                // character 2 of a line that starts at 5; each line passes over those outside its
                // range or hidden by the ellipsis.
                const int nAt = nUnder - line.nStart;
                if (nAt < 0 || nAt >= static_cast<int>(line.text.size()) ||
                    (line.nCut >= 0 && nAt >= line.nCut))
                    continue;
                // The width of the characters before it gives the start of the underline, which is
                // one pixel high and lies just below the baseline.
                const int ux = x + layout.Width(line.text.left(nAt));
                painter.fillRect(QRect(ux, yLine + font.Ascent() + 1, font.Width(line.text.mid(nAt, 1)), 1),
                                 text);
            }
            yLine += nLineHeight;
        }
    });
    return bDrawn ? nResult : 0;
}

} // namespace

int SetBkMode(HDC hdc, int mode) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return 0;
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The old mode is returned so that the caller can restore it; 0 is kept for failure, as
    // neither mode has that value.
    const int nOld = pDC->m_nBkMode;
    pDC->m_nBkMode = mode;
    return nOld;
}

int GetBkMode(HDC hdc) {
    auto pDC = LookupDC(hdc);
    return pDC ? pDC->m_nBkMode : 0;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                const INT*) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    const CTextFont font(*pDC);
    const QString text = AfxToQString(Bytes(lpString, static_cast<int>(c)).c_str());
    if (!font.CanDraw())
        return TRUE;
    return AfxWithDCPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        const QColor bk = ColorFromColorRef(dc.m_crBk & 0x00FFFFFFu);
        // The rectangle is filled before the clip is narrowed to it, and both happen before the
        // text. The clip then limits the text and its background alike.
        if (lprect) {
            const QRect rc(lprect->left, lprect->top, lprect->right - lprect->left,
                           lprect->bottom - lprect->top);
            if (options & ETO_OPAQUE)
                painter.fillRect(rc, bk);
            if (options & ETO_CLIPPED)
                painter.setClipRect(rc, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        // This fill covers the text's own cell and depends on the background mode, whereas
        // ETO_OPAQUE fills the given rectangle in either mode.
        if (dc.m_nBkMode == OPAQUE)
            painter.fillRect(QRect(x, y, font.Width(text), font.Height()), bk);
        painter.setFont(font.Font());
        painter.setPen(ColorFromColorRef(dc.m_crText & 0x00FFFFFFu));
        painter.drawText(QPoint(x, y + font.Ascent()), text);
    });
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    // A negative count becomes 0 and draws no characters. Cast without the check, -1 would turn
    // back into -1 in ExtTextOut and mean the whole text up to its NUL.
    return ExtTextOut(hdc, x, y, 0, nullptr, lpString, c < 0 ? 0 : static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (!psizl || c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CTextFont font(*pDC);
    // The text ends at its first NUL, as the byte copy of the other calls does; no copy is made here.
    const size_t n = lpString ? strnlen(lpString, static_cast<size_t>(c)) : 0;
    // A null or empty text has width 0 but still the full height of the font.
    psizl->cx = font.Width(lpString, n);
    psizl->cy = font.Height();
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CTextFont font(*pDC);
    const LOGFONT& lf = font.LogFont();
    *lptm = TEXTMETRIC{};
    lptm->tmAscent = font.Ascent();
    lptm->tmDescent = font.Descent();
    lptm->tmHeight = font.Height();
    // The part of the height beyond the em: a height of 14 with an em of 12 gives 2. The limit at
    // 0 covers fonts whose em is larger than their height.
    lptm->tmInternalLeading = std::max(0, font.Height() - font.Em());
    lptm->tmExternalLeading = font.Leading();
    lptm->tmAveCharWidth = font.AveCharWidth();
    lptm->tmMaxCharWidth = font.MaxCharWidth();
    // A weight of 0 asks for the default and is reported as normal; larger values stop at
    // FW_HEAVY.
    lptm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, FW_HEAVY);
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFF;
    lptm->tmDefaultChar = '?';
    lptm->tmBreakChar = ' ';
    lptm->tmItalic = lf.lfItalic;
    lptm->tmUnderlined = lf.lfUnderline;
    lptm->tmStruckOut = lf.lfStrikeOut;
    lptm->tmPitchAndFamily = lf.lfPitchAndFamily;
    lptm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    // As on Windows, DT_MODIFYSTRING writes into the caller's text.
    return DrawTextImpl(hdc, const_cast<LPSTR>(lpchText), lpchText, cchText, lprc, format, nullptr);
}

int DrawTextEx(HDC hdc, LPSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp) {
    return DrawTextImpl(hdc, lpchText, lpchText, cchText, lprc, format, lpdtp);
}

BOOL DrawFocusRect(HDC hdc, const RECT* lprc) {
    if (!lprc)
        return FALSE;
    return AfxWithDCPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        // Swapped edges are put in order first, and a rectangle without area draws nothing. Right
        // and bottom lie outside, hence the - 1 for the last column and row.
        const int l = std::min(lprc->left, lprc->right), r = std::max(lprc->left, lprc->right);
        const int t = std::min(lprc->top, lprc->bottom), b = std::max(lprc->top, lprc->bottom);
        if (r <= l || b <= t)
            return;
        // Every other pixel of the frame, each one once, so a second call undoes the first.
        std::set<std::pair<int, int>> dots;
        // The horizontal and vertical runs meet at corners. For a frame 5 wide and 4 high, (0, 0)
        // and (4, 0) come from both loops; drawn twice with XOR, they would vanish again, so the
        // set keeps one of each.
        for (int x = l; x < r; x += 2) {
            dots.emplace(x, t);
            dots.emplace(x, b - 1);
        }
        for (int y = t; y < b; y += 2) {
            dots.emplace(l, y);
            dots.emplace(r - 1, y);
        }
        QPaintEngine* pEngine = painter.paintEngine();
        // XOR with white inverts the pixel underneath. An engine without raster operations gets
        // plain dots in the inverse of the text colour instead: 0x00000080 gives 0x00FFFF7F.
        QColor colour(Qt::white);
        if (pEngine && pEngine->hasFeature(QPaintEngine::RasterOpModes))
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else
            colour = ColorFromColorRef(~dc.m_crText & 0x00FFFFFFu);
        for (const auto& [x, y] : dots)
            painter.fillRect(QRect(x, y, 1, 1), colour);
    });
}

int CDC::SetBkMode(int nBkMode) {
    return ::SetBkMode(m_hDC, nBkMode);
}

int CDC::GetBkMode() const {
    return ::GetBkMode(m_hDC);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
    return ::TextOut(m_hDC, x, y, str, str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     int* lpDxWidths) {
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpDxWidths) {
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    // Starts at zero because the result of the call is not checked; a failed measurement returns
    // an empty size.
    SIZE size{0, 0};
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const {
    return GetTextExtent(str, str.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
    return ::GetTextMetrics(m_hDC, lpMetrics);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    // Takes the global DrawText, so with DT_MODIFYSTRING a shortened text is written through
    // lpszString, and the caller's memory must be writable and have room for the dots.
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    // A CString that the caller cannot see change is never written to.
    return DrawTextImpl(m_hDC, nullptr, str, str.GetLength(), lpRect, nFormat, nullptr);
}

int CDC::DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    return ::DrawTextEx(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
}

int CDC::DrawTextEx(CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    // Without DT_MODIFYSTRING the string is only read, so no buffer is opened and null is passed
    // as the place to write.
    if (!(nFormat & DT_MODIFYSTRING))
        return DrawTextImpl(m_hDC, nullptr, str, str.GetLength(), lpRect, nFormat, lpDTParams);
    const int nLength = str.GetLength();
    // Room for the longest result. A cut removes at least one character and adds three dots and a
    // NUL; an empty string in a rectangle of negative width becomes "..." and needs exactly 4
    // bytes.
    char* pBuffer = str.GetBuffer(nLength + 4);
    const int nResult = ::DrawTextEx(m_hDC, pBuffer, nLength, lpRect, nFormat, lpDTParams);
    // The length may have changed, so the string takes it again from the NUL that was copied along
    // with the cut text.
    str.ReleaseBuffer();
    return nResult;
}

int CDC::DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams) {
    // The null buffer means that a const string stays as it is even when DT_MODIFYSTRING is given.
    return DrawTextImpl(m_hDC, nullptr, str, str.GetLength(), lpRect, nFormat, lpDTParams);
}

void CDC::DrawFocusRect(LPCRECT lpRect) {
    ::DrawFocusRect(m_hDC, lpRect);
}
