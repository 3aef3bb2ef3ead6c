// CHtmlPage's hit tests and mouse: where items are, the link and image under a point, the character
// under a point, the selection drag, the word under the mouse, and saving an image.
#include "WEB/HtmlPage.h"

#include "WEB/Download.h"
#include "WEB/FormElement.h"
#include "WEB/PageViewSite.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "framework/OleBase/FilePrompts.h"
#include "platform/gdi/DC.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cstdio>

namespace {

// A run's bytes are shown as UTF-8 when they are valid UTF-8; a selection then never ends inside a
// character.
bool IsUtf8(const unsigned char* p, int n) {
    // The test is on lead and continuation bytes, and one bad sequence makes the whole run count
    // as not UTF-8. An empty run passes.
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        // The high bits of the lead byte give the sequence length: 0x41 gives 1, 0xC3 gives 2,
        // 0xE2 gives 3. A continuation byte in lead position, such as 0x80, gives 0 and fails the
        // run.
        const int nLength = b < 0x80             ? 1
                            : (b & 0xE0) == 0xC0 ? 2
                            : (b & 0xF0) == 0xE0 ? 3
                            : (b & 0xF8) == 0xF0 ? 4
                                                 : 0;
        // The length check comes before the continuation bytes are read, so a sequence cut off by
        // the end of the run is rejected without reading past it.
        if (!nLength || i + nLength > n)
            return false;
        for (int k = 1; k < nLength; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += nLength;
    }
    return true;
}

// The end of the character that begins at byte k.
int CharEnd(const char* p, int n, int k, bool bUtf8) {
    // At least one byte is stepped over even when k is in the middle of a character, and the final
    // min keeps the result within n, so an empty run gives 0.
    ++k;
    if (bUtf8)
        while (k < n && (static_cast<unsigned char>(p[k]) & 0xC0) == 0x80)
            ++k;
    return std::min(k, n);
}

// GetTextAt stops a word before one of these characters and leaves it out, whereas a character
// accepted by IsEndMark is taken in before the word stops.
bool IsDelimiter(char c) {
    return c == ' ' || c == '(' || c == ')' || c == ',' || c == '[' || c == ']';
}

bool IsEndMark(char c) {
    return c == '<' || c == '>';
}

} // namespace

// An index out of range gives FALSE, so callers can probe the neighbours i - 1 and i + 1 without a
// check of their own.
BOOL CHtmlPage::IsTextRun(int i) const {
    return i >= 0 && i < m_nItems &&
           (m_aItems[static_cast<size_t>(i)].kind == ITEM_TEXT ||
            m_aItems[static_cast<size_t>(i)].kind == ITEM_LINKTEXT);
}

// Gives a starting item for a forward scan, a little above y so that tall items which begin higher
// up are still met. The binary search relies on m_anLineStarts being in order of the y of the
// items it names.
int CHtmlPage::FirstItemNear(int y) const {
    const int yNear = std::max(0, y - 30);
    // The last line that starts above yNear, and the line before it.
    auto it =
        std::lower_bound(m_anLineStarts.begin(), m_anLineStarts.end(), yNear,
                         [this](int i, int yValue) { return m_aItems[static_cast<size_t>(i)].y < yValue; });
    // With lines starting at y 0, 20, 40, 60 and 80 and a point at y 100, yNear is 70, k is 4, and
    // the scan starts with the line at 40.
    const ptrdiff_t k = it - m_anLineStarts.begin();
    if (k < 2)
        return 0;
    return m_anLineStarts[static_cast<size_t>(k - 2)];
}

// Supplies m_pDC for Measure and SelectFont. If a DC is already set, it is used as it is and
// nothing is acquired. Pairs with EndMeasure must follow one another and not nest, because an
// inner EndMeasure would release the DC of the outer pair. Without an active view m_pDC stays
// null, and HitTestChar then fails.
CDC* CHtmlPage::BeginMeasure() {
    if (m_pDC)
        return nullptr;
    m_pView = GetActivePageView();
    m_pMeasureDC = m_pView ? m_pView->GetDC() : nullptr;
    m_pDC = m_pMeasureDC;
    m_hOldFont = nullptr;
    return m_pMeasureDC;
}

void CHtmlPage::EndMeasure() {
    // Nothing was acquired when BeginMeasure found a DC in place or no view, so there is nothing
    // to give back.
    if (!m_pMeasureDC)
        return;
    // The DC gets its earlier font back before it is released, so that none of the page's fonts
    // stays selected in it.
    if (m_hOldFont)
        ::SelectObject(m_pMeasureDC->GetSafeHdc(), m_hOldFont);
    m_hOldFont = nullptr;
    m_pFont = nullptr;
    m_pView->ReleaseDC(m_pMeasureDC);
    m_pMeasureDC = nullptr;
    m_pDC = nullptr;
}

// Finds the item and byte offset for a point in page coordinates. It returns TRUE whenever there
// are items and a DC, even if the point is on no text: the result is then the next shown item, or
// the last item of the page. Only m_bHitInText tells a real hit from such a substitute.
BOOL CHtmlPage::HitTestChar(int x, int y, int* pItem, int* pOffset) {
    if (m_nItems == 0 || !m_pDC)
        return FALSE;
    const int nFirst = FirstItemNear(y);
    // m_curItem is overwritten for each item measured, so the caller's value is kept here and put
    // back before the return.
    const LayoutItem savedCur = m_curItem;
    SelectFont(&m_aItems[static_cast<size_t>(nFirst)], TRUE);
    m_curItem = m_aItems[static_cast<size_t>(nFirst)];
    m_bHitInText = FALSE;
    *pOffset = 0;
    BOOL bFound = FALSE;
    for (int i = nFirst; i < m_nItems && !bFound; ++i) {
        const LayoutItem item = m_aItems[static_cast<size_t>(i)];
        const BOOL bShown = item.kind == ITEM_TEXT || item.kind == ITEM_LINKTEXT || item.kind == ITEM_CHAR ||
                            item.kind == ITEM_NUMBER;
        if (y >= item.y) {
            // Bullets, rules, images and controls cannot be hit. The scan passes over them to the
            // next shown item.
            if (!bShown)
                continue;
            SelectFont(&item, FALSE);
            m_curItem = item;
            char sz[16];
            const char* p = sz;
            int n = 1;
            if (item.kind == ITEM_CHAR) {
                sz[0] = static_cast<char>(item.length);
            } else if (item.kind == ITEM_NUMBER) {
                // The number is measured as formatted text: 7 becomes two spaces, the digit and a
                // point, which are the four characters counted in n.
                std::snprintf(sz, sizeof(sz), "%3d.", item.length);
                n = 4;
            } else {
                p = GetText(item);
                n = item.length;
            }
            const CSize size = Measure(p, n);
            // The point is below this item, so a later one must match.
            if (y > item.y + size.cy)
                continue;
            if (item.x <= x && x <= item.x + size.cx) {
                int j = 0;
                if (item.kind == ITEM_TEXT || item.kind == ITEM_LINKTEXT) {
                    const bool bUtf8 = IsUtf8(reinterpret_cast<const unsigned char*>(p), n);
                    // The first character end at or past the point; offsets count from its start.
                    int nStart = 0;
                    // Each step measures the whole prefix from the start of the run. With
                    // characters 5 wide and a point 12 to the right of item.x, the ends are at 5,
                    // 10 and 15, so the loop stops at the third character with offset 2.
                    while (nStart < n) {
                        const int nEnd = CharEnd(p, n, nStart, bUtf8);
                        if (item.x + Measure(p, nEnd).cx >= x)
                            break;
                        nStart = nEnd;
                    }
                    // Keeps the offset on an existing byte if the loop ran to the end, and gives 0
                    // for an empty run.
                    j = std::min(nStart, std::max(0, n - 1));
                }
                *pItem = i;
                *pOffset = j;
                m_bHitInText = TRUE;
                bFound = TRUE;
            } else if (item.x >= x) {
                *pItem = i;
                *pOffset = 0;
                // The point is left of this item, in the margin or a gap, so the item is taken
                // from its start with m_bHitInText still FALSE.
                bFound = TRUE;
            }
        } else if (bShown) {
            *pItem = i;
            *pOffset = 0;
            // The item begins below the point. This also catches a point to the right of a line's
            // last item: the answer is offset 0 of the following shown item, which
            // GetSelectedRange can then leave out of the selection.
            bFound = TRUE;
        }
    }
    // The point is after all shown items, so the last item stands in, at its last byte if it is
    // text.
    if (!bFound) {
        *pItem = m_nItems - 1;
        const LayoutItem& last = m_aItems[static_cast<size_t>(m_nItems - 1)];
        *pOffset = IsTextRun(m_nItems - 1) ? std::max(0, last.length - 1) : 0;
    }
    m_curItem = savedCur;
    return TRUE;
}

// Turns the two selection ends into the half-open byte range [from, to) of item i. With the anchor
// at item 3 offset 2 and the end at item 5 offset 4 in single-byte text, item 3 gives 2 to its
// length, item 4 is whole, and item 5 gives 0 to 5. The outputs hold a usable range only when the
// result is TRUE.
BOOL CHtmlPage::GetSelectedRange(int i, int* pFrom, int* pTo) const {
    if (m_nSelAnchorItem < 0 || m_nSelEndItem < 0 || !IsTextRun(i))
        return FALSE;
    const int nFirst = std::min(m_nSelAnchorItem, m_nSelEndItem);
    const int nLast = std::max(m_nSelAnchorItem, m_nSelEndItem);
    if (i < nFirst || i > nLast)
        return FALSE;
    const LayoutItem& item = m_aItems[static_cast<size_t>(i)];
    const int n = item.length;
    const char* p = GetText(item);
    const bool bUtf8 = IsUtf8(reinterpret_cast<const unsigned char*>(p), n);
    // Inclusive offsets; offset 0 at the later end counts only when the point was inside a character.
    auto through = [&](int k) { return CharEnd(p, n, std::clamp(k, 0, std::max(0, n - 1)), bUtf8); };
    int nFrom = 0, nTo = 0;
    const int a = m_nSelAnchorChar, e = m_nSelEndChar;
    if (m_nSelAnchorItem == m_nSelEndItem) {
        const int nHigh = std::max(a, e);
        // Both ends fell on the item's start and the end point was outside any character, so
        // nothing is selected. With a real hit the first character is selected.
        if (nHigh == 0 && !m_bHitInText)
            return FALSE;
        nFrom = std::min(a, e);
        nTo = through(nHigh);
    } else if (i == m_nSelAnchorItem) {
        if (m_nSelAnchorItem < m_nSelEndItem) {
            nFrom = a;
            nTo = n;
        } else {
            // In a backward drag the anchor is the later end. m_bHitInText cannot be asked here,
            // since it describes the drag point, which UpdateSelection tests last; offset 0
            // therefore leaves the item out.
            if (a == 0)
                return FALSE;
            nTo = through(a);
        }
    } else if (i == m_nSelEndItem) {
        if (m_nSelAnchorItem < m_nSelEndItem) {
            // A drag that stopped beyond the end of the previous line resolves to offset 0 of this
            // item, whose first character must not be selected.
            if (e == 0 && !m_bHitInText)
                return FALSE;
            nTo = through(e);
        } else {
            nFrom = e;
            nTo = n;
        }
    } else {
        nTo = n;
    }
    nFrom = std::clamp(nFrom, 0, n);
    nTo = std::clamp(nTo, 0, n);
    *pFrom = nFrom;
    *pTo = nTo;
    return nTo > nFrom;
}

// Builds one rectangle in page coordinates for each text run with a selected part. m_pDC must be
// set, otherwise the list is left empty.
void CHtmlPage::ComputeSelectionRects(std::vector<CRect>& rects) {
    rects.clear();
    if (m_nSelAnchorItem < 0 || m_nSelEndItem < 0 || !m_pDC)
        return;
    const LayoutItem savedCur = m_curItem;
    const int nFirst = std::min(m_nSelAnchorItem, m_nSelEndItem);
    const int nLast = std::min(std::max(m_nSelAnchorItem, m_nSelEndItem), m_nItems - 1);
    BOOL bFont = FALSE;
    for (int i = nFirst; i <= nLast; ++i) {
        int nFrom = 0, nTo = 0;
        if (!GetSelectedRange(i, &nFrom, &nTo))
            continue;
        const LayoutItem item = m_aItems[static_cast<size_t>(i)];
        SelectFont(&item, !bFont);
        bFont = TRUE;
        m_curItem = item;
        const char* p = GetText(item);
        // The collapsed space after a run is not part of its bytes, so its width is added
        // separately, and only when the selection reaches the end of the run.
        const int nSpace = (item.flags & IF_SPACE_AFTER) && nTo == item.length ? Measure(" ", 1).cx : 0;
        const int cy = Measure(p, item.length).cy;
        // Both edges are measured as prefixes of the run. For bytes 1 to 3 of a run at x 100 with
        // characters 6 wide, the rectangle goes from 106 to 118.
        rects.emplace_back(item.x + Measure(p, nFrom).cx, item.y, item.x + Measure(p, nTo).cx + nSpace,
                           item.y + cy);
    }
    m_curItem = savedCur;
}

BOOL CHtmlPage::SelectionContains(POINT p) const {
    return std::any_of(m_selectionRects.begin(), m_selectionRects.end(),
                       [p](const CRect& r) { return r.PtInRect(p); });
}

// With TRUE the ends are found anew from m_ptPress and m_ptDrag; with FALSE the item and offset
// fields are taken as the caller set them. Either way the highlight rectangles are rebuilt from
// the ends.
void CHtmlPage::UpdateSelection(BOOL bFromPoints) {
    if (m_nItems == 0)
        return;
    BeginMeasure();
    CPageViewSite* pView = GetActivePageView();
    if (bFromPoints) {
        const int a = m_nSelAnchorItem, ac = m_nSelAnchorChar, e = m_nSelEndItem, ec = m_nSelEndChar;
        int ai = -1, ao = 0, ei = -1, eo = 0;
        const BOOL bAnchor = HitTestChar(m_ptPress.x, m_ptPress.y, &ai, &ao);
        // The drag point must be tested after the press point, because each test overwrites
        // m_bHitInText and GetSelectedRange reads it as belonging to the selection's end.
        const BOOL bEnd = HitTestChar(m_ptDrag.x, m_ptDrag.y, &ei, &eo);
        if (!bAnchor || !bEnd) {
            m_nSelAnchorItem = m_nSelEndItem = -1;
            m_selectionRects.clear();
            if (pView)
                pView->Invalidate(nullptr, TRUE);
            EndMeasure();
            return;
        }
        m_nSelAnchorItem = ai;
        m_nSelAnchorChar = ao;
        m_nSelEndItem = ei;
        m_nSelEndChar = eo;
        // A mouse move that leaves both ends where they were returns before anything is recomputed
        // or painted again.
        if (a == ai && ac == ao && e == ei && ec == eo) {
            EndMeasure();
            return;
        }
    }
    // What changed is painted again, background first: the old highlight and the new one.
    std::vector<CRect> old = std::move(m_selectionRects);
    ComputeSelectionRects(m_selectionRects);
    if (pView) {
        const int nScrollY = pView->GetScrollY();
        for (const std::vector<CRect>* pRects : {&old, &m_selectionRects})
            for (CRect r : *pRects) {
                // The rectangles are in page coordinates and the view wants its own: a top of 500
                // with a scroll position of 450 becomes 50.
                r.OffsetRect(0, -nScrollY);
                pView->Invalidate(&r, TRUE);
            }
    }
    EndMeasure();
}

// An item index of -1 means no selection. UpdateSelection then builds an empty list and
// invalidates the old rectangles, which removes the highlight.
void CHtmlPage::ClearSelection() {
    m_nSelAnchorItem = m_nSelEndItem = -1;
    m_nSelAnchorChar = m_nSelEndChar = -1;
    UpdateSelection(FALSE);
}

void CHtmlPage::OnLButtonDown(int x, int y) {
    ClearSelection();
    m_ptPress = m_ptDrag = CPoint(x, y);
    // State 1 is pressed but not yet dragging, 2 is dragging and 0 is idle. OnMouseMove goes from
    // 1 to 2, and GetUrlAt returns to 0.
    m_nMouseState = 1;
}

void CHtmlPage::OnMouseMove(int x, int y) {
    if (m_nMouseState == 1) {
        // Small movements still count as a click. PtInRect leaves out the right and bottom edges,
        // so offsets from -5 to 4 stay within the box.
        const CRect box(m_ptPress.x - 5, m_ptPress.y - 5, m_ptPress.x + 5, m_ptPress.y + 5);
        if (box.PtInRect(CPoint(x, y)))
            return;
        m_nMouseState = 2;
        // Capture keeps the moves coming when the mouse leaves the view during a drag; GetUrlAt
        // gives it up.
        if (!m_bCaptured) {
            if (CPageViewSite* pView = GetActivePageView())
                pView->SetCapture(TRUE);
            m_bCaptured = TRUE;
        }
    }
    // Not an else branch: the move that leaves the box also makes the first selection.
    if (m_nMouseState == 2) {
        m_ptDrag = CPoint(x, y);
        UpdateSelection(TRUE);
    }
}

// Returns the index of the link record under a page point, or -1, in which case *pItem is left
// untouched.
int CHtmlPage::FindLinkAt(POINT p, int* pItem) {
    for (int i = FirstItemNear(p.y); i < m_nItems; ++i) {
        const LayoutItem& item = m_aItems[static_cast<size_t>(i)];
        // The first line that starts below the point ends the search.
        if ((item.flags & IF_LINE_START) && item.y > p.y)
            break;
        // The link field means something else for rules and controls, so passing this range check
        // is not enough; the kind is tested below as well.
        if (item.link < 0 || item.link >= m_nLinks)
            continue;
        CRect r;
        if (item.kind == ITEM_LINKTEXT) {
            // A link that spans several runs has a record for each, so the extent here is that of
            // this run alone.
            const LinkRecord& rec = m_aLinks[static_cast<size_t>(item.link)];
            r = CRect(item.x, item.y, item.x + rec.m_cx, item.y + rec.m_cy);
        } else if (item.kind == ITEM_LINKIMAGE) {
            // For an image, length is the index of the embedded item and not a byte count.
            r = GetEmbeddedBounds(item.length);
        } else {
            continue;
        }
        if (r.PtInRect(p)) {
            if (pItem)
                *pItem = i;
            return item.link;
        }
    }
    return -1;
}

// Empty slots are skipped, so an index returned from here can be dereferenced without a null
// check. Where items overlap, the lowest index wins.
int CHtmlPage::FindEmbeddedAt(POINT p) {
    for (int i = 0; i < m_nEmbedded; ++i)
        if (m_apEmbedded[static_cast<size_t>(i)] && GetEmbeddedBounds(i).PtInRect(p))
            return i;
    return -1;
}

// The object stays owned by the page; the caller must not delete it.
CWebObject* CHtmlPage::GetImageAt(int x, int y) {
    const int i = FindEmbeddedAt(CPoint(x, y));
    return i >= 0 ? m_apEmbedded[static_cast<size_t>(i)].get() : nullptr;
}

// Ends the mouse gesture at a page point and returns the address to go to, or null when there is
// none. After a drag the result is null even over a link, so selecting text does not follow it.
std::unique_ptr<CUrl> CHtmlPage::GetUrlAt(int x, int y) {
    const CPoint p(x, y);
    if (m_nMouseState == 2) {
        // The final point is applied before the state is reset, so the selection reaches the place
        // where the drag ended.
        m_ptDrag = p;
        UpdateSelection(TRUE);
        if (m_bCaptured)
            if (CPageViewSite* pView = GetActivePageView())
                pView->SetCapture(FALSE);
        m_bCaptured = FALSE;
        m_nMouseState = 0;
        return nullptr;
    }
    m_nMouseState = 0;
    CString strHref;
    const BOOL bInLink =
        std::any_of(m_linkRects.begin(), m_linkRects.end(), [p](const CRect& r) { return r.PtInRect(p); });
    if (bInLink) {
        if (CPageViewSite* pView = GetActivePageView())
            pView->SetStatusText(CString());
        m_bLinkShown = FALSE;
        int nItem = -1;
        const int nLink = FindLinkAt(p, &nItem);
        if (nLink < 0)
            return nullptr;
        strHref = m_aLinks[static_cast<size_t>(nLink)].m_strHref;
        const LayoutItem& item = m_aItems[static_cast<size_t>(nItem)];
        if (item.kind == ITEM_LINKIMAGE && item.length >= 0 && item.length < m_nEmbedded &&
            (m_aEmbeddedInfo[static_cast<size_t>(item.length)].flags & EMBEDDED_ISMAP)) {
            // The click goes into the address relative to the image's corner: a click at 130,75 on
            // an image at 100,50 appends "?30,25".
            const CRect r = GetEmbeddedBounds(item.length);
            char sz[32];
            std::snprintf(sz, sizeof(sz), "?%d,%d", x - r.left, y - r.top);
            strHref += sz;
        }
    } else {
        const int e = FindEmbeddedAt(p);
        if (e >= 0 && (m_aEmbeddedInfo[static_cast<size_t>(e)].flags & EMBEDDED_FORM_IMAGE)) {
            const int nControl = m_aEmbeddedInfo[static_cast<size_t>(e)].control;
            if (nControl >= 0 && nControl < m_nControls)
                if (auto* pImage =
                        dynamic_cast<CFormImage*>(m_apControls[static_cast<size_t>(nControl)].get())) {
                    const CRect r = GetEmbeddedBounds(e);
                    // The click point must be set before SubmitForm runs for this control.
                    pImage->SetClickPoint(CPoint(x - r.left, y - r.top));
                    SubmitForm(pImage->GetFormIndex(), nControl);
                }
            // A form image never yields an address here; its effect is the submission itself.
            return nullptr;
        }
    }
    // Reached with an empty string when the point is on neither a link nor a form image, or when
    // the link record has no href.
    if (strHref.IsEmpty())
        return nullptr;
    return ResolveUrl(strHref);
}

// Returns the link cursor and shows the link's href as status text when the point is over a
// visible link; otherwise it returns null.
HCURSOR CHtmlPage::ShowLinkAt(int x, int y) {
    if (m_linkRects.empty())
        return nullptr;
    CPageViewSite* pView = GetActivePageView();
    if (pView) {
        pView->GetClientRect(&m_rectClient);
        m_nScrollY = pView->GetScrollY();
    }
    const CPoint p(x, y);
    // The visible part of the page in page coordinates: with a scroll position of 200 and a client
    // height of 300, y runs from 200 to 499.
    const CRect visible(0, m_nScrollY, m_rectClient.Width(), m_nScrollY + m_rectClient.Height());
    const BOOL bInLink =
        std::any_of(m_linkRects.begin(), m_linkRects.end(), [p](const CRect& r) { return r.PtInRect(p); });
    if (bInLink && visible.PtInRect(p)) {
        const int nLink = FindLinkAt(p, nullptr);
        if (nLink >= 0) {
            m_bLinkShown = TRUE;
            if (pView)
                pView->SetStatusText(m_aLinks[static_cast<size_t>(nLink)].m_strHref);
            return m_hLinkCursor;
        }
    }
    // The status text is cleared once, on leaving a link. Without the flag each later move would
    // wipe whatever else is shown there.
    if (m_bLinkShown) {
        if (pView)
            pView->SetStatusText(CString());
        m_bLinkShown = FALSE;
    }
    return nullptr;
}

// Returns the existing selection if the point is inside it; otherwise selects and returns the word
// at the point. Over an embedded item the selection is dropped and the result is empty.
CString CHtmlPage::GetTextAt(int x, int y) {
    if (m_nItems == 0)
        return CString();
    const CPoint p(x, y);
    if (HasSelection() && SelectionContains(p))
        return GetSelectedText();
    if (FindEmbeddedAt(p) >= 0) {
        ClearSelection();
        return CString();
    }
    BeginMeasure();
    int i = -1, k = 0;
    const BOOL bHit = HitTestChar(x, y, &i, &k);
    // This pair is closed before UpdateSelection below opens its own.
    EndMeasure();
    if (!bHit || !IsTextRun(i) || m_aItems[static_cast<size_t>(i)].length == 0)
        return CString();
    auto charAt = [this](int nItem, int nOffset) {
        return GetText(m_aItems[static_cast<size_t>(nItem)])[nOffset];
    };
    // The word widens from the hit character over the characters beside it up to a delimiter; an end
    // mark is taken and ends the word. A neighbouring item on the same line continues the word when no
    // collapsed space lies between them.
    auto stepLeft = [this](int& ni, int& no) {
        if (no > 0) {
            --no;
            return true;
        }
        const int pi = ni - 1;
        // The word does not cross to another line, a non-text item, a collapsed space or an empty
        // run.
        if (!IsTextRun(pi) || m_aItems[static_cast<size_t>(pi)].y != m_aItems[static_cast<size_t>(ni)].y ||
            (m_aItems[static_cast<size_t>(pi)].flags & IF_SPACE_AFTER) ||
            m_aItems[static_cast<size_t>(pi)].length == 0)
            return false;
        ni = pi;
        no = m_aItems[static_cast<size_t>(pi)].length - 1;
        return true;
    };
    auto stepRight = [this](int& ni, int& no) {
        if (no + 1 < m_aItems[static_cast<size_t>(ni)].length) {
            ++no;
            return true;
        }
        const int nx = ni + 1;
        if ((m_aItems[static_cast<size_t>(ni)].flags & IF_SPACE_AFTER) || !IsTextRun(nx) ||
            m_aItems[static_cast<size_t>(nx)].y != m_aItems[static_cast<size_t>(ni)].y ||
            m_aItems[static_cast<size_t>(nx)].length == 0)
            return false;
        ni = nx;
        no = 0;
        return true;
    };
    // The accepted start is kept apart from the probing position, so a delimiter can be looked at
    // without being taken. In "(foo)" hit on the first o, the left loop stops at the bracket with
    // so at 1 and the right loop ends at offset 3, giving "foo"; in "<foo>" both marks are
    // included.
    int si = i, so = k;
    for (int ni = si, no = so; stepLeft(ni, no);) {
        const char c = charAt(ni, no);
        if (IsDelimiter(c))
            break;
        si = ni;
        so = no;
        if (IsEndMark(c))
            break;
    }
    int ei = i, eo = k;
    for (int ni = ei, no = eo; stepRight(ni, no);) {
        const char c = charAt(ni, no);
        if (IsDelimiter(c))
            break;
        ei = ni;
        eo = no;
        if (IsEndMark(c))
            break;
    }
    m_nSelAnchorItem = si;
    m_nSelAnchorChar = so;
    m_nSelEndItem = ei;
    m_nSelEndChar = eo;
    // A word of one character at offset 0 would otherwise be dropped by GetSelectedRange when the
    // point was only near the text.
    m_bHitInText = TRUE;
    UpdateSelection(FALSE);
    return GetSelectedText();
}

void CHtmlPage::SaveImageAt(int x, int y) {
    const int i = FindEmbeddedAt(CPoint(x, y));
    if (i < 0)
        return;
    CWebObject* pObject = m_apEmbedded[static_cast<size_t>(i)].get();
    // The suggested file name comes from the address, so an image without one is not saved.
    if (!pObject->m_pUrl || !pObject->m_pUrl->GetText())
        return;
    CString strName = pObject->m_pUrl->GetText();
    const int nSlash = strName.ReverseFind('/');
    // Only the part after the last slash is suggested: "images/logo.gif" gives "logo.gif". A name
    // without a slash is kept whole.
    if (nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    // strName goes in as the suggestion and is used afterwards as the path to write.
    if (!PromptForSavePath(TRUE, strName, "Save To Disk", "", "", nullptr))
        return;
    // A negative body length is treated as 0.
    if (!WriteDownloadFile(strName, pObject->GetBody(), std::max(pObject->GetBodyLength(), 0)))
        AfxMessageBox(DOWNLOAD_WRITE_FAILED_TEXT, MB_OK);
}
