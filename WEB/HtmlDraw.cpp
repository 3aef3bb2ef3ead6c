// CHtmlPage's painting: text runs, bullets, rules, list numbers, the selection band, the link
// rectangles, the tiled background image, and the display values that colour and size the page.
#include "WEB/HtmlPage.h"

#include "WEB/PageViewSite.h"
#include "WEB/WebObject.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstdio>

// Paints a page from its item table and reads the settings that colour and size it. Items are kept
// in page coordinates, and drawing takes the scroll position off y, while the link and selection
// rectangles stay in page coordinates. PaintItems empties both rectangle lists, walks the visible
// items and hands selected text runs to PaintSelectedItem. DrawBackground tiles the image and
// refreshes m_nScrollY and m_rectClient, from which PaintItems takes its visible band.
// ReadDisplaySettings empties the font table, so fonts chosen earlier must not be used after it.
void CHtmlPage::ReadDisplaySettings() {
    CWinApp* pApp = AfxGetApp();
    auto profileInt = [pApp](const char* pszEntry, int nDefault) {
        return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, nDefault)) : nDefault;
    };
    auto profileString = [pApp](const char* pszEntry, const char* pszDefault) {
        return pApp ? pApp->GetProfileString("Settings", pszEntry, pszDefault) : CString(pszDefault);
    };
    // A colour whose flag is raised is left alone, so reading the settings again does not undo it.
    if (!m_bTextColorSet)
        m_crText =
            static_cast<COLORREF>(profileInt("Text Colour", static_cast<int>(::GetSysColor(COLOR_BTNTEXT))));
    if (!m_bLinkColorSet)
        m_crLink = static_cast<COLORREF>(profileInt("Anchor Colour", static_cast<int>(RGB(0, 0, 255))));
    if (!m_bBgColorSet && m_pOwner)
        m_pOwner->m_crBackground = static_cast<COLORREF>(
            profileInt("Background Colour", static_cast<int>(::GetSysColor(COLOR_BTNFACE))));
    // The fonts are made again with the faces and the size as they are now.
    m_aFonts.clear();
    // Both font pointers are dropped with the table, so neither outlives the fonts just cleared.
    m_pFont = nullptr;
    m_pKeptFont = nullptr;
    m_nKeptOffset = -1;
    m_strNormalFace = profileString("Normal Font", "MS Sans Serif");
    m_strFixedFace = profileString("FixedSpace Font", "Courier New");
    // The default of 0 falls outside the range tested below, so a missing entry ends as 12; a
    // stored 200 is kept and 201 becomes 12.
    m_nFontSize = profileInt("Font Size", 0);
    // A size no font can have is taken as the default.
    if (m_nFontSize <= 0 || m_nFontSize > 200)
        m_nFontSize = 12;
}

void CHtmlPage::AddLinkRect(const RECT& r) {
    m_linkRects.emplace_back(r);
}

// Only the vertical scroll is taken off: an item at page y 500 with the page scrolled by 480 is
// drawn at client y 20. The text needs no terminator, as its length is given.
void CHtmlPage::DrawItemText(const LayoutItem&, const char* p, int n, int x, int y) {
    m_pDC->TextOut(x, y - m_nPaintDY, p, n);
}

void CHtmlPage::PaintItems() {
    if (!m_pOwner || !m_pOwner->m_bPlaced || !m_pDC)
        return;
    // The DC draws in client coordinates: page y less the scroll position.
    m_nPaintDY = m_nScrollY;
    m_linkRects.clear();
    m_selectionRects.clear();
    const int nBandTop = m_nScrollY;
    // The band reaches 30 past the window's lower edge: scrolled by 100 with a client height of
    // 400, it runs from 100 to 530.
    const int nBandBottom = m_rectClient.Height() + m_nScrollY + 30;
    if (!m_bPaintSelection)
        for (int i = 0; i < m_nEmbedded; ++i) {
            // An object whose size is still pending has no final bounds to test against the band,
            // so it waits for a later paint.
            CWebObject* p = m_apEmbedded[static_cast<size_t>(i)].get();
            if (!p || p->IsSizePending())
                continue;
            const CRect r = GetEmbeddedBounds(i);
            if (r.bottom >= nBandTop && r.top <= nBandBottom)
                p->Draw(m_pDC);
        }
    if (m_nItems == 0 || m_nLineStart < 0)
        return;
    // Items from m_nLineStart on are left out of the pass, and the minimum keeps the loop inside
    // the table.
    const int nStop = std::min(m_nLineStart, m_nItems);
    int i = FirstItemNear(m_nScrollY);
    if (i >= nStop)
        return;
    const int nOldMode = m_pDC->SetBkMode(TRANSPARENT);
    // Painting borrows m_curItem, which layout also fills, so both items are saved here and put
    // back at the end; otherwise layout would go on from the last item painted.
    const LayoutItem savedCur = m_curItem, savedNext = m_nextItem;
    SelectFont(&m_aItems[static_cast<size_t>(i)], TRUE);
    m_curItem = m_aItems[static_cast<size_t>(i)];
    const COLORREF crOldBk = m_pDC->SetBkColor(m_pOwner->m_crBackground);
    // The anchor may lie after the end when the selection was made backwards. If either is
    // negative, the minimum is negative too and no run counts as selected.
    const int nFirstSel = std::min(m_nSelAnchorItem, m_nSelEndItem);
    const int nLastSel = std::max(m_nSelAnchorItem, m_nSelEndItem);
    for (const int nFirst = i; i < nStop; ++i) {
        const LayoutItem item = m_aItems[static_cast<size_t>(i)];
        // Items of one line can differ in y, as a bullet sits below the line's top, so the pass
        // stops only at an item that opens a line.
        if (i > nFirst && (item.flags & IF_LINE_START) && item.y >= nBandBottom)
            break;
        switch (item.kind) {
        case ITEM_TEXT:
        case ITEM_LINKTEXT:
            if (nFirstSel >= 0 && i >= nFirstSel && i <= nLastSel) {
                PaintSelectedItem(i);
                break;
            }
            SelectFont(&item, FALSE);
            m_curItem = item;
            DrawItemText(item, GetText(item), item.length, item.x, item.y);
            // The link number indexes m_aLinks, so it is checked at both ends first. The rectangle
            // takes its size from the link record, not from the run.
            if (item.kind == ITEM_LINKTEXT && item.link >= 0 && item.link < m_nLinks) {
                const LinkRecord& rec = m_aLinks[static_cast<size_t>(item.link)];
                AddLinkRect(CRect(item.x, item.y, item.x + rec.m_cx, item.y + rec.m_cy));
            }
            break;
        case ITEM_BULLET: {
            CPen pen;
            pen.CreatePen(PS_SOLID, 0, m_crText);
            CBrush brush;
            brush.CreateSolidBrush(m_crText);
            CPen* pOldPen = m_pDC->SelectObject(&pen);
            CBrush* pOldBrush = m_pDC->SelectObject(&brush);
            m_pDC->Ellipse(item.x, item.y - m_nPaintDY, item.x + 6, item.y - m_nPaintDY + 6);
            // The old pen and brush go back in before the local ones are destroyed, since GDI must
            // not delete an object that is still selected.
            m_pDC->SelectObject(pOldPen);
            m_pDC->SelectObject(pOldBrush);
            break;
        }
        case ITEM_CHAR: {
            SelectFont(&item, FALSE);
            m_curItem = item;
            // This kind keeps the character itself in length, not a count: a length of 65 draws
            // "A".
            const char ch = static_cast<char>(item.length);
            DrawItemText(item, &ch, 1, item.x, item.y);
            break;
        }
        case ITEM_RULE: {
            // A rule keeps its width in length and its height in link, as OnRule stored them;
            // IF_FIXED here marks a shaded rule.
            const int x = item.x, y = item.y - m_nPaintDY, w = item.length, h = item.link;
            if (item.flags & IF_FIXED) {
                CPen shadow, highlight;
                shadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
                highlight.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
                CPen* pOldPen = m_pDC->SelectObject(&shadow);
                // Shadow runs up the left side and along the top, highlight along the bottom and
                // up the right side. With x 10, y 20, w 100 and h 2, the shadow goes (10,22),
                // (10,20), (110,20) and the highlight (10,23), (110,23), (110,21).
                m_pDC->MoveTo(x, y + h);
                m_pDC->LineTo(x, y);
                m_pDC->LineTo(x + w, y);
                m_pDC->SelectObject(&highlight);
                m_pDC->MoveTo(x, y + h + 1);
                m_pDC->LineTo(x + w, y + h + 1);
                m_pDC->LineTo(x + w, y + 1);
                m_pDC->SelectObject(pOldPen);
            } else {
                // FillSolidRect changes the DC's background colour, so the colour is kept and set
                // again. The extra 1 in the height lets a rule of size 0 show as a single line.
                const COLORREF crBk = m_pDC->GetBkColor();
                m_pDC->FillSolidRect(x, y, w, h + 1, m_crText);
                m_pDC->SetBkColor(crBk);
            }
            break;
        }
        case ITEM_LINKIMAGE:
            // For this kind, length is the index of the embedded object.
            AddLinkRect(GetEmbeddedBounds(item.length));
            break;
        case ITEM_NUMBER: {
            SelectFont(&item, FALSE);
            m_curItem = item;
            char sz[16];
            // Padding gives four characters for numbers up to 999, such as "  7." and " 42.", so
            // the full stops line up.
            std::snprintf(sz, sizeof(sz), "%3d.", item.length);
            DrawItemText(item, sz, 4, item.x, item.y);
            break;
        }
        default:
            // Images draw through their web objects, controls are windows of their own.
            break;
        }
    }
    m_pDC->SetBkColor(crOldBk);
    m_pDC->SetBkMode(nOldMode);
    m_curItem = savedCur;
    m_nextItem = savedNext;
}

// Draws the run in its normal look first, then lays the highlighted part over it, so characters
// outside the selection keep their own colours.
void CHtmlPage::PaintSelectedItem(int i) {
    const LayoutItem item = m_aItems[static_cast<size_t>(i)];
    SelectFont(&item, FALSE);
    m_curItem = item;
    const char* p = GetText(item);
    DrawItemText(item, p, item.length, item.x, item.y);
    if (item.kind == ITEM_LINKTEXT && item.link >= 0 && item.link < m_nLinks) {
        const LinkRecord& rec = m_aLinks[static_cast<size_t>(item.link)];
        AddLinkRect(CRect(item.x, item.y, item.x + rec.m_cx, item.y + rec.m_cy));
    }
    int nFrom = 0, nTo = 0;
    // With no characters selected, the run is already drawn and its link rectangle added, so
    // nothing is left to do.
    if (!GetSelectedRange(i, &nFrom, &nTo))
        return;
    // The space after a run is not part of its text; it joins the band only when the selection
    // reaches the run's end.
    const BOOL bSpace = (item.flags & IF_SPACE_AFTER) && nTo == item.length;
    const int nSpace = bSpace ? Measure(" ", 1).cx : 0;
    const CSize whole = Measure(p, item.length);
    // The edges come from the widths of the text before them: for characters 1 to 4 of "Hello",
    // the band runs from the width of "H" to that of "Hell".
    const int xFrom = Measure(p, nFrom).cx;
    const int xTo = Measure(p, nTo).cx + nSpace;
    if (xTo <= xFrom)
        return;
    // The band of the run in the highlight colours, over the run as drawn.
    const CRect band(item.x + xFrom, item.y - m_nPaintDY, item.x + xTo, item.y - m_nPaintDY + whole.cy);
    const COLORREF crOldText = m_pDC->GetTextColor();
    const COLORREF crBk = m_pDC->GetBkColor();
    m_pDC->FillSolidRect(&band, ::GetSysColor(COLOR_HIGHLIGHT));
    m_pDC->SetBkColor(crBk);
    m_pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The whole run is drawn again from its own x and clipped to the band, so the highlighted
    // characters fall exactly on those drawn before.
    m_pDC->ExtTextOut(item.x, item.y - m_nPaintDY, ETO_CLIPPED, &band, p, static_cast<UINT>(item.length),
                      nullptr);
    m_pDC->SetTextColor(crOldText);
    m_selectionRects.emplace_back(item.x + xFrom, item.y, item.x + xTo, item.y + whole.cy);
}

BOOL CHtmlPage::HasBackgroundImage() {
    return m_pBackground != nullptr;
}

BOOL CHtmlPage::DrawBackground(CDC* pDC) {
    if (!m_pBackground || !pDC)
        return FALSE;
    CPageElement* pElement = m_pBackground->m_pElement.get();
    // An image with an element is ready when the element is complete; without one, the object must
    // have ended.
    if (pElement ? !pElement->IsComplete() : !m_pBackground->m_bEnded)
        return FALSE;
    m_pBackground->SetPlaced(TRUE);
    CRect bounds(0, 0, 0, 0);
    m_pBackground->GetBounds(&bounds);
    const int w = bounds.Width(), h = bounds.Height();
    // An image without area tiles nothing: the view fills its colour.
    if (w <= 0 || h <= 0)
        return FALSE;
    CPageViewSite* pView = GetActivePageView();
    m_nScrollY = pView ? pView->GetScrollY() : 0;
    if (pView)
        pView->GetClientRect(&m_rectClient);
    const int nRight = m_rectClient.Width() + ::GetSystemMetrics(SM_CXVSCROLL);
    // The first row starts at a multiple of the image height at or above the visible top, so the
    // pattern moves with the page: scrolled by 250 with a height of 100, it starts at 200.
    for (int y = m_nScrollY - (m_nScrollY % h); y < m_rectClient.Height() + m_nScrollY; y += h)
        for (int x = 0; x < nRight;) {
            int xAt = x, yAt = y;
            m_pBackground->PlaceAt(&xAt, &yAt);
            m_pBackground->Draw(pDC);
            // x moves on by at least 1, so the loop ends even if PlaceAt hands back an x that has
            // not advanced.
            x = std::max(xAt, x + 1);
        }
    return TRUE;
}
