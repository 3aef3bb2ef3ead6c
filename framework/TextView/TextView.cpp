// CTextView: the stored lines and their colour runs, the wrapping into rows, the scrolling and the drawing.
#include "framework/TextView/TextView.h"

#include "framework/TextView/TextView_p.h"
#include "platform/gdi/DC.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstring>

// The framework can make this view from its runtime class alone, so the constructor takes no
// arguments and sets everything that must hold before a window exists.
IMPLEMENT_DYNCREATE(CTextView, CScrollView)

namespace {

// The terminal colours of the parser's reset state stand for the view's own default colours.
const BYTE kTerminalText = 7;
// Palette index 0 is a real colour, so only a background of 0 that comes from the parser is mapped
// to the default; a foreground of 0 stays as it is.
const BYTE kTerminalBack = 0;

const COLORREF g_palette[16] = {
    RGB(0, 0, 0),     RGB(168, 0, 0),    RGB(0, 168, 0),    RGB(168, 84, 0),
    RGB(0, 0, 168),   RGB(168, 0, 168),  RGB(0, 168, 168),  RGB(168, 168, 168),
    RGB(84, 84, 84),  RGB(255, 84, 84),  RGB(84, 255, 84),  RGB(255, 255, 84),
    RGB(84, 84, 255), RGB(255, 84, 255), RGB(84, 255, 255), RGB(255, 255, 255),
};

// Spaces matching this test are skipped after a row break, so a continued row starts with a
// visible character.
bool IsWrapSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

} // namespace

// Both ids are zero until the first view is constructed. The message map refers to these
// variables, so they must be set before a view's window can receive the messages.
UINT g_nTextViewPopupClosed = 0;
UINT g_nTextViewFindReplace = 0;

CTextView::CTextView() {
    // The same names give the same ids for the whole session, so asking again changes nothing.
    g_nTextViewPopupClosed = RegisterWindowMessage("WM_POPUP_CLOSED");
    // This is the name under which the common dialogs register their Find/Replace notification;
    // another spelling would give an id that the dialog never sends.
    g_nTextViewFindReplace = RegisterWindowMessage("commdlg_FindReplace");
    ClearPalette();
    for (COLORREF cr : g_palette)
        AddPaletteColour(cr);
    m_crDefaultText = GetSysColor(COLOR_WINDOWTEXT);
    m_crDefaultBack = GetSysColor(COLOR_WINDOW);
    m_logFont.lfHeight = FontHeightFromPoints(9);
    m_logFont.lfPitchAndFamily = 5;
    // The LOGFONT starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face
    // name keeps its terminator.
    std::strncpy(m_logFont.lfFaceName, "Courier New", LF_FACESIZE - 1);
}

CTextView::~CTextView() {
    // Gives back the mouse capture and stops the timer if the view goes while a selection is being
    // dragged.
    EndMouseSelection();
}

// Filling the view.

void CTextView::AppendText(const CString& strText) {
    m_strPending += strText;
    // Adding a line leaves the pending text alone, so it is read in place.
    const std::string& strPending = m_strPending.str();
    // With "ab\r\ncd\r" pending, i stops at 2, the line end runs to 4 and "ab" is added. The final
    // CR is not examined, so "cd\r" remains with 2 characters scanned. If "\nx" comes next, the
    // scan resumes at that CR, takes CR LF as one line end, adds "cd" and keeps "x".
    size_t nStart = 0;
    // Every position but the last is examined: a CR received last may still get its LF. What an
    // earlier piece left unscanned is all that is scanned again.
    for (size_t i = static_cast<size_t>(m_nPendingScanned); i + 1 < strPending.size();) {
        const char ch = strPending[i];
        if (ch != '\r' && ch != '\n') {
            ++i;
            continue;
        }
        const size_t nEnd = (ch == '\r' && strPending[i + 1] == '\n') ? i + 2 : i + 1;
        AddLine(CString(strPending.substr(nStart, i - nStart)));
        nStart = i = nEnd;
    }
    // The remainder is copied out before the assignment, because strPending refers to the very
    // text being replaced. Without a complete line the pending text is left alone.
    if (nStart > 0)
        m_strPending = CString(strPending.substr(nStart));
    // The last character is never counted as scanned: it may be a CR whose meaning depends on the
    // next piece.
    m_nPendingScanned = std::max(0, m_strPending.GetLength() - 1);
}

CTextView& CTextView::AppendString(const char* pszText) {
    AppendText(CString(pszText));
    return *this;
}

CTextView& CTextView::AppendChar(char ch) {
    AppendText(CString(ch));
    return *this;
}

CString CTextView::Cleaned(const CString& strText, CAnsiParser& parser, CTextLine& runs) {
    // The extra byte in the buffer is not announced to the parser, so a terminating zero remains
    // as long as it keeps to nSize. The result ends at the first zero byte.
    const int nSize = std::max(1024, 2 * strText.GetLength());
    std::vector<char> output(static_cast<size_t>(nSize) + 1, '\0');
    parser.SetOutput(output.data(), nSize, &runs);
    parser.Parse(strText);
    return CString(output.data());
}

void CTextView::AddLine(const CString& strLine) {
    CTextLine parsed;
    // The view's own parser is used for each line, so state it keeps, such as the current
    // attributes, can carry over from one line to the next until Clear resets it.
    const CString strClean = Cleaned(strLine, m_parser, parsed);
    // The runs recorded for the line, or else the colours its escape sequences gave.
    if (m_pendingRuns.GetRunCount() == 0) {
        CTextLine mapped;
        // Both start as 255, the default colours, so a line that begins in them needs no run.
        // Parsed runs at 0 (7 on 0), 5 (1 on 0) and 9 (7 on 0) become 5 (1 on 255) and 9 (255 on
        // 255).
        int nFg = 255, nBg = 255;
        for (int n = 0; n < parsed.GetRunCount(); ++n) {
            int nRunFg = parsed.GetRunForeground(n), nRunBg = parsed.GetRunBackground(n);
            if (nRunFg == kTerminalText)
                nRunFg = 255;
            if (nRunBg == kTerminalBack)
                nRunBg = 255;
            if (nRunFg != nFg || nRunBg != nBg) {
                mapped.AddRun(parsed.GetRunStart(n), static_cast<BYTE>(nRunFg), static_cast<BYTE>(nRunBg));
                nFg = nRunFg;
                nBg = nRunBg;
            }
        }
        m_runLists.Add(mapped);
    } else {
        // Recorded runs replace the parsed ones completely and are stored unmapped, so here a
        // foreground of 7 or a background of 0 means the palette entry.
        m_runLists.Add(m_pendingRuns);
    }
    m_pendingRuns.Clear();

    // The scroll position and row count are taken before wrapping, because whether the end was in
    // view can only be judged against the old rows.
    const CPoint scroll = GetScrollPosition();
    const int nOldCount = m_nRowCount;
    const int nLastVisible = std::min(nOldCount, LastVisibleRow(m_nClientHeight, scroll.y));

    m_lines.push_back(strClean);
    // The line is stored first, so its index is the count minus one. Lines and run lists must grow
    // together, since a row finds both by the same line index.
    const int nWidest = WrapLine(GetLineCount() - 1, strClean);
    m_nLongestRow = std::max(m_nLongestRow, nWidest);
    UpdateScrollSizes(-1, -1);

    const int nBottom = m_nRowCount * m_cell.cy - m_nClientHeight;
    // Scrolls only if the old end was in view, so a reader who has scrolled back is not pulled
    // down. The last test keeps short texts, whose nBottom is negative, from scrolling.
    if (m_bFollowEnd && nOldCount <= nLastVisible && scroll.y < nBottom) {
        ScrollToPosition(CPoint(scroll.x, nBottom));
        return;
    }
    if (!m_hWnd)
        return;
    // Only the band of the new rows is painted, and only where it shows.
    CRect rcBand(0, nOldCount * m_cell.cy - scroll.y, m_nClientWidth, m_nRowCount * m_cell.cy - scroll.y);
    CRect rcClient(0, 0, m_nClientWidth, m_nClientHeight);
    CRect rcPaint;
    // An empty intersection means the new rows lie outside the window, and nothing is painted.
    if (rcPaint.IntersectRect(&rcBand, &rcClient)) {
        InvalidateRect(&rcPaint, TRUE);
        UpdateWindow();
    }
}

// Empties the text and everything that refers to it by line or row. The palette, default colours,
// line width and find text are settings and survive.
void CTextView::Clear() {
    m_lines.clear();
    m_runLists.RemoveAll();
    m_rows.clear();
    m_nLongestRow = 0;
    m_nRowCount = 0;
    // A drag in progress would otherwise go on selecting from an anchor in text that is gone.
    EndMouseSelection();
    m_rcBlock.SetRectEmpty();
    m_nWordStart = -1;
    // A word held from an earlier pick no longer names anything shown.
    m_pHotWord.reset();
    m_nHotStart = -1;
    UpdateScrollSizes(-1, -1);
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    // The next search starts at an end of the new text.
    m_nFindLine = m_nFindColumn = -1;
    m_strPending.Empty();
    m_nPendingScanned = 0;
    m_pendingRuns.Clear();
    // Colours left on by the old text's escape sequences must not tint the new text.
    m_parser.ResetAttributes();
}

void CTextView::SetLineWidth(int nColumns) {
    m_nLineWidthSetting = nColumns;
    // With -1, a client 650 pixels wide and cells of 8 give 81 columns. The setting itself is
    // kept, because Relayout tests it to decide whether a resize rewraps the lines.
    m_nWrapWidth = nColumns == -1 ? m_nClientWidth / std::max<int>(1, m_cell.cx) : nColumns;
    // Rows of no column would never end a line.
    m_nWrapWidth = std::max(1, m_nWrapWidth);
}

void CTextView::AddRun(BYTE nForeground, BYTE nBackground, int) {
    // The run starts at the next character to be appended, so it must be recorded before its text.
    // After "ab" is appended to an empty line, a run recorded now starts at column 2.
    m_pendingRuns.AddRun(m_strPending.GetLength(), nForeground, nBackground);
}

CString CTextView::RemoveLastLine() {
    if (m_lines.empty())
        return CString();
    const int nLine = GetLineCount() - 1;
    CString strText = m_lines.back();
    m_lines.pop_back();
    m_runLists.RemoveAt(nLine);
    // Rows are stored in line order, so all rows of the last line stand together at the end.
    while (!m_rows.empty() && m_rows.back().nLine == nLine)
        m_rows.pop_back();
    m_nRowCount = static_cast<int>(m_rows.size());
    return strText;
}

void CTextView::SetTextColourIndex(int nIndex) {
    // LOBYTE keeps the low byte and GetPaletteColour the low four bits of that, so each index
    // yields one of the sixteen entries.
    m_crDefaultText = GetPaletteColour(LOBYTE(nIndex));
}

void CTextView::SetBackColourIndex(int nIndex) {
    m_crDefaultBack = GetPaletteColour(LOBYTE(nIndex));
}

void CTextView::ClearPalette() {
    // Only the count is reset. Entries not filled again keep their old colours and can still be
    // read through GetPaletteColour.
    m_nPaletteCount = 0;
}

void CTextView::AddPaletteColour(COLORREF crColour) {
    // Colours beyond the sixteenth are ignored.
    if (m_nPaletteCount < 16)
        m_palette[m_nPaletteCount++] = crColour;
}

COLORREF CTextView::GetPaletteColour(int nIndex) const {
    // The mask keeps the index inside the array: 16 reads entry 0 and 17 reads entry 1.
    return m_palette[nIndex & 15];
}

CString CTextView::GetLineText(int nLine) const {
    return nLine >= 0 && nLine < GetLineCount() ? m_lines[static_cast<size_t>(nLine)] : CString();
}

CTextView::CRow CTextView::GetRow(int nRow) const {
    return nRow >= 0 && nRow < m_nRowCount ? m_rows[static_cast<size_t>(nRow)] : CRow{-1, 0, 0};
}

CString CTextView::GetRowText(int nRow) const {
    if (nRow < 0 || nRow >= m_nRowCount)
        return CString();
    const CRow& row = m_rows[static_cast<size_t>(nRow)];
    return m_lines[static_cast<size_t>(row.nLine)].Mid(row.nStart, row.nLength);
}

// Layout.

int CTextView::WrapLine(int nLine, const CString& strText) {
    const int nWidth = std::max(1, m_nWrapWidth);
    const int nLength = strText.GetLength();
    const char* p = strText.GetString();
    int nStart = 0, nWidest = 0;
    // At width 80, a line of 100 characters without spaces gives rows of 60 and 40. With a space
    // at column 70 the first row has 70 characters, and the next starts after the space. The loop
    // condition also guarantees that p[nStart + nBreak] lies inside the text.
    while (nLength - nStart > nWidth) {
        // A space at or before the wrap width breaks the row; a long word is cut at the wrap width
        // minus 20, and never before column 5.
        int nBreak = nWidth;
        // For widths of 5 or less nothing is stepped back and the row takes the full width. The
        // break is thus at least 1, so the loop moves forward on each pass.
        while (p[nStart + nBreak] != ' ' && nBreak > std::max(5, nWidth - 20))
            --nBreak;
        m_rows.push_back(CRow{nLine, nStart, nBreak});
        ++m_nRowCount;
        nWidest = std::max(nWidest, nBreak);
        nStart += nBreak;
        while (nStart < nLength && IsWrapSpace(p[nStart]))
            ++nStart;
    }
    // The last row is added even when nothing is left, so an empty line still has one row and can
    // be drawn and found.
    m_rows.push_back(CRow{nLine, nStart, nLength - nStart});
    ++m_nRowCount;
    return std::max(nWidest, nLength - nStart);
}

int CTextView::FirstRowOfLine(int nLine) const {
    // The binary search relies on the rows being in ascending line order, which WrapLine keeps as
    // long as lines are wrapped in order.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), nLine,
                               [](const CRow& row, int n) { return row.nLine < n; });
    return it != m_rows.end() && it->nLine == nLine ? static_cast<int>(it - m_rows.begin()) : -1;
}

int CTextView::LastVisibleRow(int nClientHeight, int nScrollY) const {
    // With cells 16 high, a client height of 160 and no scrolling this gives 11. The row just
    // below the edge counts too, so a partly visible row is drawn.
    return std::min(m_nRowCount, (nClientHeight + nScrollY) / std::max<int>(1, m_cell.cy) + 1);
}

void CTextView::Relayout(int cx, int cy) {
    // The line at the top and the view of the end are noted first: rewrapping renumbers the rows,
    // and UpdateScrollSizes replaces the stored client size.
    const CPoint scroll = GetScrollPosition();
    const int nFirstVisible = scroll.y / std::max<int>(1, m_cell.cy);
    const int nLine = nFirstVisible < m_nRowCount ? m_rows[static_cast<size_t>(nFirstVisible)].nLine : -1;
    const int nOldCount = m_nRowCount;
    const int nLastVisible = std::min(nOldCount, LastVisibleRow(m_nClientHeight, scroll.y));
    const bool bRewrap = m_nLineWidthSetting == -1;
    if (bRewrap) {
        m_nWrapWidth = std::max(1, cx / std::max<int>(1, m_cell.cx));
        // A block selection is held in row numbers and columns, which mean other text after the
        // rewrap.
        ClearSelections();
        m_rows.clear();
        m_nRowCount = 0;
        m_nLongestRow = 0;
        for (int n = 0; n < GetLineCount(); ++n)
            m_nLongestRow = std::max(m_nLongestRow, WrapLine(n, m_lines[static_cast<size_t>(n)]));
    }
    // This may show or hide a scroll bar and so lead back into Relayout through WM_SIZE. The
    // values below are therefore read afterwards and not carried over from above.
    UpdateScrollSizes(cx, cy);
    const int nBottom = m_nRowCount * m_cell.cy - m_nClientHeight;
    const CPoint now = GetScrollPosition();
    if (m_bFollowEnd && nLastVisible >= nOldCount && now.y < nBottom) {
        ScrollToPosition(CPoint(now.x, nBottom));
    } else if (nLine >= 0) {
        // The old top line returns to the top by its first row, even if a later row of it was
        // there before.
        const int nRow = FirstRowOfLine(nLine);
        if (nRow >= 0)
            ScrollToPosition(CPoint(now.x, nRow * m_cell.cy));
    }
}

void CTextView::UpdateScrollSizes(int cx, int cy) {
    if (cx != -1)
        m_nClientWidth = cx;
    if (cy != -1)
        m_nClientHeight = cy;
    // A nested call from WM_SIZE only stores the new client size; the outer call's loop sees the
    // change and sets the sizes again.
    if (m_bInUpdateScrollSizes)
        return;
    m_bInUpdateScrollSizes = TRUE;
    // Setting the sizes may show or hide a bar, whose WM_SIZE changes the client size (and, when the
    // rows follow the width, the rows): the sizes are set again until they hold still.
    for (int nPass = 0; nPass < 3; ++nPass) {
        const int nLongest = m_nLongestRow, nRows = m_nRowCount;
        const int nClientWidth = m_nClientWidth, nClientHeight = m_nClientHeight;
        // Both totals are at least one cell, so an empty text still has a size.
        const CSize total(std::max<int>(m_cell.cx, nLongest * m_cell.cx),
                          std::max<int>(m_cell.cy, nRows * m_cell.cy));
        // A page is a whole number of cells: 650 pixels with cells of 8 give 648, so paging does
        // not stop inside a character.
        const CSize page(nClientWidth / m_cell.cx * m_cell.cx, nClientHeight / m_cell.cy * m_cell.cy);
        SetScrollSizes(MM_TEXT, total, page, m_cell);
        if (nLongest == m_nLongestRow && nRows == m_nRowCount && nClientWidth == m_nClientWidth &&
            nClientHeight == m_nClientHeight)
            break;
    }
    m_bInUpdateScrollSizes = FALSE;
}

void CTextView::SetContentSize(int nLongest, int nRows) {
    m_nRowCount = nRows;
    // The longest row only grows here, while the row count is replaced.
    m_nLongestRow = std::max(m_nLongestRow, nLongest);
    UpdateScrollSizes(-1, -1);
}

void CTextView::RecreateFont() {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) {
        CFont* pOld = dc.SelectObject(&m_font);
        // One letter is enough to measure the cell, as the font is asked for with a fixed pitch.
        // The old font goes back before the DC is destroyed.
        const CSize size = dc.GetTextExtent("M", 1);
        dc.SelectObject(pOld);
        // Each side is at least 1 because the cell is used as a divisor throughout. If no DC can
        // be made, the earlier cell stays.
        m_cell = CSize(std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
    }
}

int CTextView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RecreateFont();
    m_nClientWidth = std::max(0, lpCreateStruct->cx);
    m_nClientHeight = std::max(0, lpCreateStruct->cy);
    // The font must be measured by now, since a width setting of -1 divides the client width by
    // the cell width.
    SetLineWidth(m_nLineWidthSetting);
    UpdateScrollSizes(lpCreateStruct->cx, lpCreateStruct->cy);
    // Text appended before the window was created is dropped here.
    Clear();
    return 0;
}

void CTextView::OnSize(UINT nType, int cx, int cy) {
    // The scroll view's own OnSize is passed over; Relayout does the scroll sizing for this view.
    CWnd::OnSize(nType, cx, cy);
    // A minimized window reports no client area, which would wrap the text to one column, so the
    // old layout is kept.
    if (nType == SIZE_MINIMIZED)
        return;
    Relayout(cx, cy);
}

void CTextView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    RECT rc{};
    GetClientRect(&rc);
    const CSize total = GetTotalSize();
    CPoint pos = GetScrollPosition();
    const CPoint start = pos;
    for (UINT n = 0; n < std::max<UINT>(1, nRepCnt); ++n) {
        switch (nChar) {
        case VK_PRIOR:
            pos.y -= m_pageDev.cy;
            break;
        case VK_NEXT:
            pos.y += m_pageDev.cy;
            break;
        case VK_UP:
            pos.y -= m_cell.cy;
            break;
        case VK_DOWN:
            pos.y += m_cell.cy;
            break;
        case VK_LEFT:
            pos.x -= m_cell.cx;
            break;
        case VK_RIGHT:
            pos.x += m_cell.cx;
            break;
        default:
            // Home and End among them: the position stays.
            break;
        }
        // The position is clamped after each repeat. When the text is smaller than the window the
        // upper limit is 0, so the view does not move.
        pos.x = std::clamp<LONG>(pos.x, 0, std::max<LONG>(0, total.cx - rc.right));
        pos.y = std::clamp<LONG>(pos.y, 0, std::max<LONG>(0, total.cy - rc.bottom));
    }
    if (pos != start)
        ScrollToPosition(pos);
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Drawing.

LRESULT CTextView::OnEraseBkgndMessage(WPARAM wParam, LPARAM) {
    const HDC hdc = reinterpret_cast<HDC>(wParam);
    RECT rc{};
    GetClientRect(&rc);
    // With ETO_OPAQUE and no characters, ExtTextOut fills the rectangle with the background
    // colour, so no brush is needed.
    const COLORREF crOld = ::SetBkColor(hdc, m_crDefaultBack);
    ::ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
    ::SetBkColor(hdc, crOld);
    // TRUE tells Windows that the background is done.
    return TRUE;
}

void CTextView::SetRunColours(CDC* pDC, int nForeground, int nBackground) {
    // 255 is the stored mark for a default colour, and -1 is what DrawSegment passes before the
    // first run. Other indices go through the palette's mask.
    pDC->SetTextColor(nForeground == 255 || nForeground < 0 ? m_crDefaultText
                                                            : GetPaletteColour(nForeground));
    pDC->SetBkColor(nBackground == 255 || nBackground < 0 ? m_crDefaultBack : GetPaletteColour(nBackground));
}

// Draws columns nFirst up to but not including nEnd of one row, splitting them where the colour
// changes. Columns count from the row's start, and strText must reach nEnd, which OnDraw ensures
// by padding.
void CTextView::DrawSegment(CDC* pDC, int nRow, const CString& strText, int nFirst, int nEnd, int y) {
    if (nEnd <= nFirst)
        return;
    const CRow& row = m_rows[static_cast<size_t>(nRow)];
    const CTextLine runs(m_runLists[row.nLine]);
    const int nRuns = runs.GetRunCount();
    // The colours in force at the segment's first column: the last run that starts at or before it.
    int nRun = -1;
    // Run starts count from the line's start, so row.nStart is subtracted. In a row starting at
    // 60, runs at 50 and 70 become -10 and 10: the first colours columns 0 to 9, the second takes
    // over at 10. The runs must be in ascending order.
    while (nRun + 1 < nRuns && runs.GetRunStart(nRun + 1) - row.nStart <= nFirst)
        ++nRun;
    for (int nColumn = nFirst; nColumn < nEnd;) {
        int nStop = nEnd;
        if (nRun + 1 < nRuns)
            nStop = std::min(nStop, runs.GetRunStart(nRun + 1) - row.nStart);
        if (nRun >= 0)
            SetRunColours(pDC, runs.GetRunForeground(nRun), runs.GetRunBackground(nRun));
        else
            SetRunColours(pDC, -1, -1);
        pDC->TextOut(nColumn * m_cell.cx, y, strText.GetString() + nColumn, nStop - nColumn);
        nColumn = nStop;
        // Moves past every run that starts at or before the new column, so the next piece has at
        // least one character and the loop ends.
        while (nRun + 1 < nRuns && runs.GetRunStart(nRun + 1) - row.nStart <= nColumn)
            ++nRun;
    }
}

void CTextView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    if (pDC) {
        pDC->SetMapMode(MM_TEXT);
        // On paper every column prints, and the first row in view at the top of the page, however far
        // down the window is.
        const CPoint scroll = GetScrollPosition();
        const CPoint origin = pDC->IsPrinting() ? CPoint(0, scroll.y) : scroll;
        // The negative origin lets drawing use document coordinates: scrolled by 160 pixels, a row
        // at y = 160 lands on the window's top edge.
        pDC->SetViewportOrg(-origin.x, -origin.y);
    }
    CScrollView::OnPrepareDC(pDC, pInfo);
}

void CTextView::OnDraw(CDC* pDC) {
    const CPoint scroll = GetScrollPosition();
    const int nFirstRow = std::min(m_nRowCount, static_cast<int>(scroll.y / m_cell.cy));
    const int nLastRow = LastVisibleRow(m_nClientHeight, scroll.y);
    // The columns that show: every one of the longest row on paper, the window's on screen.
    int nFirstColumn = 0, nEndColumn = m_nLongestRow;
    if (!pDC->IsPrinting()) {
        nFirstColumn = std::min<int>(m_nLongestRow, scroll.x / m_cell.cx);
        nEndColumn = std::min<int>(m_nLongestRow, (scroll.x + m_nClientWidth) / m_cell.cx + 1);
    }
    CFont* pOldFont = pDC->SelectObject(&m_font);
    // Opaque text paints its own cells' background, which is how run and highlight backgrounds get
    // drawn.
    const int nOldMode = pDC->SetBkMode(OPAQUE);
    const COLORREF crOldText = pDC->GetTextColor(), crOldBack = pDC->GetBkColor();
    // A word selection takes precedence, so a block still stored beside it is not shown. The
    // block's right edge is exclusive and its bottom row inclusive.
    const bool bBlock =
        m_rcBlock.left < m_rcBlock.right && m_rcBlock.bottom >= m_rcBlock.top && m_nWordStart < 0;
    for (int nRow = nFirstRow; nRow < nLastRow; ++nRow) {
        // Padded with blanks to the last column that shows, so that the row's background is drawn too.
        CString strText = GetRowText(nRow);
        if (strText.GetLength() < nEndColumn)
            strText += CString(' ', nEndColumn - strText.GetLength());
        const int y = nRow * m_cell.cy;
        const CRow& row = m_rows[static_cast<size_t>(nRow)];
        int nSelFirst = 0, nSelEnd = 0;
        if (bBlock && nRow >= m_rcBlock.top && nRow <= m_rcBlock.bottom) {
            nSelFirst = m_rcBlock.left;
            nSelEnd = m_rcBlock.right;
        } else if (m_nWordStart >= 0 && row.nLine == m_nWordLine) {
            // Turns line columns into row columns. A word at 55 of length 10, in a line wrapped at
            // 60, is highlighted from 55 to 60 in the first row and from 0 to 5 in the second.
            // Where the word misses the row, the end does not pass the start and nothing is
            // highlighted.
            nSelFirst = std::max(0, m_nWordStart - row.nStart);
            nSelEnd = std::min(row.nLength, m_nWordStart + m_nWordLength - row.nStart);
        }
        // Keeps the highlight inside the drawn columns, so the three pieces below join without
        // overlap and stay within the padded text.
        nSelFirst = std::clamp(nSelFirst, nFirstColumn, nEndColumn);
        nSelEnd = std::clamp(nSelEnd, nFirstColumn, nEndColumn);
        if (nSelEnd <= nSelFirst) {
            DrawSegment(pDC, nRow, strText, nFirstColumn, nEndColumn, y);
            continue;
        }
        DrawSegment(pDC, nRow, strText, nFirstColumn, nSelFirst, y);
        pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        pDC->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        pDC->TextOut(nSelFirst * m_cell.cx, y, strText.GetString() + nSelFirst, nSelEnd - nSelFirst);
        DrawSegment(pDC, nRow, strText, nSelEnd, nEndColumn, y);
    }
    // The caller gets its DC back as it was; above all, m_font must not stay selected in it.
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBack);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
}
