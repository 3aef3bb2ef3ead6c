// CHtmlPage: construction, the drawing cycle that drives reading, and the layout primitives (runs,
// word wrap, lines, alignment, baselines, images, breaks, fonts, links).
#include "WEB/HtmlPage.h"

#include "WEB/FormElement.h"
#include "WEB/PageViewSite.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "platform/gdi/DC.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

CWebObject* MakeWebObject(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x, int y,
                          BOOL bEraseFlag) {
    return new CWebObject(std::move(pUrl), nKind, pParent, x, y, bEraseFlag);
}

// Holds the default until SetEmbeddedFactory replaces it. Passing null there puts MakeWebObject
// back, so the pointer is never null and NewEmbeddedObject can call through it unchecked.
CHtmlPage::EmbeddedFactory g_pEmbeddedFactory = MakeWebObject;

} // namespace

void CHtmlPage::SetEmbeddedFactory(EmbeddedFactory pFactory) {
    g_pEmbeddedFactory = pFactory ? pFactory : MakeWebObject;
}

CWebObject* CHtmlPage::NewEmbeddedObject(std::unique_ptr<CUrl> pUrl, CWebObject* pParent, int x, int y,
                                         BOOL bEraseFlag) {
    return g_pEmbeddedFactory(std::move(pUrl), 4, pParent, x, y, bEraseFlag);
}

// ResetLayout must run before ResetRun, because the first run takes its offset and position from
// the read pointer and pen that ResetLayout sets. The URL's fragment is kept here until Draw has
// laid out the whole document and can scroll to it.
CHtmlPage::CHtmlPage(CWebObject* pOwner, int bPlainText)
    : CPageElement(pOwner), m_bPlainText(bPlainText != 0) {
    if (m_pOwner && m_pOwner->m_pUrl.get() && m_pOwner->m_pUrl->GetFragment()) {
        m_bJumpToFragment = TRUE;
        m_strFragment = m_pOwner->m_pUrl->GetFragment();
    }
    m_hLinkCursor = ::LoadCursor(nullptr, IDC_UPARROW);
    ResetLayout();
    ResetRun();
    ReadDisplaySettings();
}

CHtmlPage::~CHtmlPage() = default;

const char* CHtmlPage::Buffer() const {
    return m_pOwner ? m_pOwner->m_pBuffer.get() : nullptr;
}

// Items, memos and the parse position are stored as offsets from the start of the owner's buffer
// and turned back into pointers on use, so they do not depend on where the buffer lies.
int CHtmlPage::Offset(const char* p) const {
    return static_cast<int>(p - Buffer());
}

const char* CHtmlPage::GetText(const LayoutItem& item) const {
    return Buffer() + item.offset;
}

// Without a device context, as is the case outside Draw, every extent is zero. A negative length
// is measured as zero characters.
CSize CHtmlPage::Measure(const char* p, int n) const {
    if (!m_pDC)
        return CSize(0, 0);
    return m_pDC->GetTextExtent(p, std::max(0, n));
}

namespace {

// Subtracting one first lets a single comparison reject both ends: 0x00 wraps to 0xFF and 0x80
// becomes 0x7F, which both fail, while 0x01 to 0x7F become 0x00 to 0x7E and pass. An empty piece
// counts as plain.
bool IsPlain(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i] - 1) >= 0x7F)
            return false;
    return true;
}

} // namespace

// Text is measured as the sum of its characters' advances, but bytes beyond ASCII are read as UTF-8 or
// Windows-1252 by the whole text they stand in: a run is measured in pieces only where either piece is
// plain ASCII, and whole otherwise.
CHtmlPage::CRunExtent CHtmlPage::RunExtent(const char* p, int n) const {
    n = std::max(0, n);
    // A run that grows word by word is not measured again from its start. If 5 characters are kept
    // and 11 are asked for at the same offset in the same font, just the 6 new ones are measured
    // and their width is added to the kept one.
    if (m_pFont && m_pKeptFont == m_pFont && m_nKeptOffset == Offset(p) && m_nKeptLength <= n) {
        const BOOL bTailPlain = IsPlain(p + m_nKeptLength, n - m_nKeptLength);
        if (m_bKeptPlain || bTailPlain) {
            const int cx = m_nKeptLength < n ? Measure(p + m_nKeptLength, n - m_nKeptLength).cx : 0;
            return CRunExtent{CSize(m_sizeKept.cx + cx, m_sizeKept.cy), m_bKeptPlain && bTailPlain};
        }
    }
    return CRunExtent{Measure(p, n), IsPlain(p, n)};
}

// Replaces the single kept measurement. FlushWord calls it after each word, so the next RunExtent
// from the same start has just the tail left to measure.
void CHtmlPage::KeepRunExtent(const char* p, int n, const CRunExtent& extent) {
    m_pKeptFont = m_pFont;
    m_nKeptOffset = Offset(p);
    m_nKeptLength = std::max(0, n);
    m_sizeKept = extent.size;
    m_bKeptPlain = extent.bPlain;
}

int CHtmlPage::SpaceWidth() const {
    return m_pFont ? m_nSpaceWidth : Measure(" ", 1).cx;
}

// Lays out the new bytes on the view's own device context. With a null DC, Draw does not paint but
// invalidates the view, and the paint that follows shows the result.
void CHtmlPage::OnDataArrived() {
    Draw(nullptr);
}

// Sets the flag and nothing more. The last word, the closing paragraph break and the fragment jump
// are handled by the next Draw that reads to the end of the buffer.
void CHtmlPage::OnDataComplete() {
    m_bAllData = TRUE;
}

CString CHtmlPage::GetTitle() {
    if (!m_strTitle.IsEmpty())
        return m_strTitle;
    return m_pOwner && m_pOwner->m_pUrl.get() && m_pOwner->m_pUrl->GetText()
               ? CString(m_pOwner->m_pUrl->GetText())
               : CString();
}

void CHtmlPage::ScrollToAnchor(LPCTSTR pszAnchor) {
    const int i = FindAnchor(pszAnchor);
    if (i < 0)
        return;
    if (CPageViewSite* pView = GetActivePageView())
        pView->ScrollToY(m_aLinks[static_cast<size_t>(i)].m_y);
}

// Dropping PF_WAIT_SIZE as well keeps later Draw calls from holding back the reading for an image
// whose size may no longer arrive.
void CHtmlPage::Stop() {
    for (int i = 0; i < m_nEmbedded; ++i)
        if (CWebObject* p = m_apEmbedded[static_cast<size_t>(i)].get())
            p->Stop();
    if (m_pBackground)
        m_pBackground->Stop();
    m_bComplete = TRUE;
    m_nPageFlags &= ~PF_WAIT_SIZE;
}

BOOL CHtmlPage::IsRetrievingEmbedded() const {
    for (int i = 0; i < m_nEmbedded; ++i)
        if (const CWebObject* p = m_apEmbedded[static_cast<size_t>(i)].get())
            if (p->m_hSocket != INVALID_SOCKET)
                return TRUE;
    return FALSE;
}

// One cycle takes up a waiting image, reads and lays out the bytes not yet parsed, then paints or
// invalidates. A call made while another is running returns 0 and does nothing. Every other call
// returns 1, even when there is no device context or owner to work with.
BOOL CHtmlPage::Draw(CDC* pDC) {
    if (m_bBusy)
        return 0;
    m_bBusy = 1;
    m_pView = GetActivePageView();
    m_pDC = pDC;
    const BOOL bOwnDC = !pDC && m_pView;
    if (bOwnDC)
        m_pDC = m_pView->GetDC();
    if (!m_pDC || !m_pOwner) {
        m_pDC = nullptr;
        m_bBusy = 0;
        return 1;
    }
    m_nScrollY = m_pView ? m_pView->GetScrollY() : 0;
    // Buffer end and scroll position are read afresh in each cycle, since data may have arrived in
    // between. The font is cleared too, because none of the page's fonts has been selected into
    // this device context yet.
    m_pEnd = Buffer() ? Buffer() + m_pOwner->m_nUsed : nullptr;
    m_pFont = nullptr;
    m_hOldFont = nullptr;

    // With no embedded objects there is nothing to wait for, and the index m_nEmbedded - 1 used
    // below would be negative.
    if (m_nEmbedded == 0)
        m_nPageFlags &= ~PF_WAIT_SIZE;
    if (m_nPageFlags & PF_WAIT_SIZE) {
        CWebObject* pLast = m_apEmbedded[static_cast<size_t>(m_nEmbedded - 1)].get();
        // The last embedded object held up the layout until its size was known. Now it can be
        // placed where reading stopped. The font is forced first, because PlaceImage needs the
        // ascent and line height, and this device context does not have the font selected.
        if (!pLast || !pLast->IsSizePending()) {
            m_nPageFlags &= ~PF_WAIT_SIZE;
            SelectFont(&m_curItem, TRUE);
            PlaceImage(m_nEmbedded - 1);
            ++m_nNextEmbedded;
        } else {
            // The size is still unknown, so this cycle paints what is already laid out. The flag
            // is taken back at the end of Draw, so the next call tries again.
            m_bPaintOnly = 1;
        }
    }

    if (!m_bPaintOnly) {
        // A relayout reads the buffer again from the body offset. Setting m_nItems to 0 keeps the
        // item array's storage, and AddItem overwrites the old entries.
        if (m_bRelayout) {
            if (m_pView)
                m_pView->GetClientRect(&m_rectClient);
            m_nItems = 0;
            ResetLayout();
            ResetRun();
            m_bRelayout = 0;
            if (m_pView)
                m_pView->Invalidate(nullptr, TRUE);
        } else {
            // Reading goes on from the offset where the previous cycle stopped.
            m_pCur = Buffer() + m_nParseOffset;
        }
        ParseAndLayout();
        if (m_bAllData && m_pCur >= m_pEnd)
            FinishData();
        m_nParseOffset = Offset(m_pCur);
        // This mark does not go back when a relayout starts over, unlike m_nParseOffset.
        m_nReadUpTo = std::max(m_nReadUpTo, m_nParseOffset);
        UpdateScrollSizes();
        if (m_bAllData && m_pCur >= m_pEnd) {
            // The document is fully laid out. A line start beyond the last item makes FinishLine
            // leave the items alone, later calls just paint, and m_bRelayout ensures that once
            // m_bPaintOnly is cleared, layout begins from the top.
            m_nLineStart = m_nItems + 1;
            m_bPaintOnly = 1;
            m_bRelayout = 1;
            // The jump waits for the end of the data, when all anchors have their positions, and
            // is done once, so later relayouts do not pull the view back. If several records share
            // the name, the last one decides the position.
            if (m_bJumpToFragment) {
                for (int i = 0; i < m_nLinks; ++i)
                    if (m_aLinks[static_cast<size_t>(i)].m_strName.CompareNoCase(m_strFragment) == 0 &&
                        m_pView)
                        m_pView->ScrollToY(m_aLinks[static_cast<size_t>(i)].m_y);
                m_bJumpToFragment = FALSE;
            }
            m_bComplete = 1;
        }
        for (int i = 0; i < m_nControls; ++i)
            if (CFormElement* p = m_apControls[static_cast<size_t>(i)].get())
                p->Show(TRUE);
    }
    // Outside a paint the view only learns what to paint again; its paint draws it.
    if (pDC)
        PaintItems();
    else if (m_pView)
        m_pView->Invalidate(nullptr, FALSE);

    // The font that was selected before the cycle goes back before the device context is released,
    // since the page's own fonts stay alive in m_aFonts for later cycles.
    if (m_hOldFont)
        ::SelectObject(m_pDC->GetSafeHdc(), m_hOldFont);
    m_hOldFont = nullptr;
    m_pFont = nullptr;
    if (bOwnDC)
        m_pView->ReleaseDC(m_pDC);
    m_pDC = nullptr;
    if (m_nPageFlags & PF_WAIT_SIZE)
        m_bPaintOnly = 0;
    m_bBusy = 0;
    return 1;
}

// Text between the start of the current run and the read pointer has not been added yet. FlushWord
// may put an earlier part on the previous line but leaves the last piece in m_curItem, so AddItem
// must follow. The paragraph break then closes the line, which aligns it.
void CHtmlPage::FinishData() {
    if (m_curItem.offset != Offset(m_pCur)) {
        FlushWord();
        if (m_curItem.length != 0)
            AddItem();
    }
    ParagraphBreak();
}

void CHtmlPage::UpdateScrollSizes() {
    const int nClientHeight = m_rectClient.Height();
    // The height is kept at least one above the client height, and that value also marks a page
    // that fits. With a client height of 400, content of 250 gives 401 and no scroll bar, while
    // content of 900 gives 900 and a scroll bar.
    int nHeight = std::max(m_nPenY, m_nLineBottom);
    if (nHeight <= nClientHeight)
        nHeight = nClientHeight + 1;
    m_sizeDoc = CSize(0, nHeight);
    if (!m_pView)
        return;
    m_pView->SetScrollSizes(m_sizeDoc, CSize(0, nClientHeight), CSize(0, m_sizeM.cy));
    m_pView->EnableVerticalScrollBar(nHeight != nClientHeight + 1);
}

// Puts the pen, margins, nesting depths and read position back to the start of the body. The
// counters m_nNextEmbedded and m_nNextControl restart at 0, while the objects already made and
// their totals stay.
void CHtmlPage::ResetLayout() {
    const int nBody = m_pOwner ? m_pOwner->m_nBodyOffset : 0;
    m_pCur = Buffer() ? Buffer() + nBody : nullptr;
    m_nParseOffset = nBody;
    m_nLeftMargin = m_nMargin;
    m_nForms = 0;
    m_nPageFlags &= ~(PF_IN_FORM | PF_PREFORMATTED);
    if (m_bPlainText)
        m_nPageFlags &= ~PF_HTML;
    else
        m_nPageFlags |= PF_HTML;
    m_nListDepth = 0;
    m_nListOverflow = 0;
    m_nPenX = m_nLeftMargin;
    m_nPenY = 4;
    m_nLineTop = m_nLineBottom = m_nBaseline = 4;
    m_sizeDoc = CSize(0, 0);
    m_bParaBreak = FALSE;
    m_nBoldDepth = m_nItalicDepth = m_nUnderlineDepth = 0;
    m_nFixedDepth = m_bPlainText ? 1 : 0;
    m_nLinks = 0;
    m_nNextControl = 0;
    m_nNextEmbedded = 0;
    m_pCurSelect = nullptr;
    m_nParaAlign = m_nCenterAlign = m_nLineAlign = ALIGN_LEFT;
    // Minus one means that no line has been started. FinishLine changes it to 0 once there are
    // items.
    m_nLineStart = -1;
    m_nLastWidth = 0;
    m_nFontScale = m_nBaseFontScale = 3;
    m_anLineStarts.clear();
    // No real offset equals -1, so RunExtent cannot reuse a measurement from before the reset.
    m_nKeptOffset = -1;
    m_nIncompleteTag = -1;
    m_bTagFinal = FALSE;
    ForgetScans();
}

// m_curItem is the run being built and m_nextItem the pattern for the one after it. Both begin
// alike, at the read pointer and the pen.
void CHtmlPage::ResetRun() {
    m_nextItem = LayoutItem();
    m_nextItem.kind = ITEM_TEXT;
    m_nextItem.offset = m_pCur ? Offset(m_pCur) : 0;
    m_nextItem.x = m_nPenX;
    m_nextItem.y = m_nPenY;
    m_nextItem.flags = (m_nPageFlags & PF_HTML) ? 0 : IF_FIXED;
    m_nextItem.size = 10;
    m_curItem = m_nextItem;
}

// The meaning of length depends on the kind: a count of characters for text, the character code
// for ITEM_CHAR, the index of the embedded object for images, and the number itself for
// ITEM_NUMBER. Controls are found through link instead.
int CHtmlPage::ItemWidth(const LayoutItem& item) const {
    switch (item.kind) {
    case ITEM_TEXT:
    case ITEM_LINKTEXT:
        return RunExtent(Buffer() + item.offset, item.length).size.cx;
    case ITEM_BULLET:
        return 6;
    case ITEM_CHAR: {
        const char ch = static_cast<char>(item.length);
        return Measure(&ch, 1).cx;
    }
    case ITEM_LINKIMAGE:
    case ITEM_IMAGE:
        return GetEmbeddedBounds(item.length).Width();
    case ITEM_NUMBER: {
        char sz[16];
        // The number is padded to three places, so 7 becomes "  7." and 12 becomes " 12.", and
        // both take the same four characters.
        std::snprintf(sz, sizeof(sz), "%3d.", item.length);
        return Measure(sz, 4).cx;
    }
    case ITEM_CONTROL: {
        RECT r{0, 0, 0, 0};
        if (item.link >= 0 && item.link < m_nControls && m_apControls[static_cast<size_t>(item.link)])
            m_apControls[static_cast<size_t>(item.link)]->GetRect(&r);
        return r.right - r.left;
    }
    default:
        return m_rectClient.Width();
    }
}

// Appends m_curItem and returns its index. Link runs get their record's size filled in here, and a
// link continued from the previous item gets a new record, so that each piece has its own position
// and size.
int CHtmlPage::AddItem() {
    const BOOL bLinkKind = m_curItem.kind == ITEM_LINKTEXT || m_curItem.kind == ITEM_LINKIMAGE;
    if (m_curItem.length != 0 && bLinkKind && m_nLinks > 0) {
        const CSize extent = m_curItem.kind == ITEM_LINKTEXT
                                 ? RunExtent(Buffer() + m_curItem.offset, m_curItem.length).size
                                 : CSize(0, 0);
        if (m_nItems > 0) {
            const LayoutItem& prev = m_aItems[static_cast<size_t>(m_nItems - 1)];
            if ((prev.kind == ITEM_LINKTEXT || prev.kind == ITEM_LINKIMAGE) && prev.link == m_curItem.link) {
                if (m_nLinks < HTML_MAX_LINKS && m_curItem.link >= 0 && m_curItem.link < m_nLinks) {
                    // The run continues a link an earlier run used: a record of its own.
                    const LinkRecord src = m_aLinks[static_cast<size_t>(m_curItem.link)];
                    AddLink(src);
                    // The next item takes the new index too, so that text following in the same
                    // link refers to the newest record.
                    m_curItem.link = m_nextItem.link = m_nLinks - 1;
                } else {
                    // No room for another record: the rest of the link is plain text.
                    m_curItem.kind = m_curItem.kind == ITEM_LINKTEXT ? ITEM_TEXT : ITEM_IMAGE;
                    m_nextItem.kind = ITEM_TEXT;
                    m_curItem.link = m_nextItem.link = 0;
                }
            }
        }
        if (m_curItem.kind == ITEM_LINKTEXT && m_curItem.link >= 0 && m_curItem.link < m_nLinks) {
            LinkRecord& rec = m_aLinks[static_cast<size_t>(m_curItem.link)];
            rec.m_cx = extent.cx;
            rec.m_cy = extent.cy;
        }
    }
    // After a relayout m_nItems is smaller than the array, so old entries are reused before the
    // array grows.
    if (static_cast<size_t>(m_nItems) < m_aItems.size())
        m_aItems[static_cast<size_t>(m_nItems)] = m_curItem;
    else
        m_aItems.push_back(m_curItem);
    // FinishLine needs the width of the line's last item to work out how much of the line is used.
    m_nLastWidth = ItemWidth(m_curItem);
    return m_nItems++;
}

// Closes the items from m_nLineStart on: shifts them for alignment, sets them on the common
// baseline and starts the next line at the pen. Callers move m_nPenY first. m_nBaseline must still
// be that of the old line until the loop is done. With no new items, just the pen and line state
// change.
void CHtmlPage::FinishLine() {
    m_nPenY = std::max(m_nPenY, m_nLineBottom);
    m_nLineBottom = m_nLineTop = m_nPenY;
    m_bParaBreak = FALSE;
    if (m_nLineStart >= 0 && m_nLineStart < m_nItems)
        m_aItems[static_cast<size_t>(m_nLineStart)].flags |= IF_LINE_START;
    if (m_nLineStart == -1 && m_nItems > 0)
        m_nLineStart = 0;
    if (m_nLineStart >= 0 && m_nLineStart < m_nItems) {
        m_anLineStarts.push_back(m_nLineStart);
        int nShift = 0;
        if (m_nLineAlign == ALIGN_CENTER || m_nLineAlign == ALIGN_RIGHT) {
            // With a client width of 600 and a left margin of 10, 580 is available. A line using
            // 200 moves by 190 when centred and by 380 when right aligned. A line wider than the
            // space is not moved to the left.
            const int nAvailable = m_rectClient.Width() - 2 * m_nLeftMargin;
            const int nUsed = m_aItems[static_cast<size_t>(m_nItems - 1)].x + m_nLastWidth -
                              m_aItems[static_cast<size_t>(m_nLineStart)].x;
            nShift = m_nLineAlign == ALIGN_CENTER ? (nAvailable - nUsed) / 2 : nAvailable - nUsed;
            nShift = std::max(nShift, 0);
        }
        for (int i = m_nLineStart; i < m_nItems; ++i) {
            LayoutItem& item = m_aItems[static_cast<size_t>(i)];
            item.x += nShift;
            switch (item.kind) {
            case ITEM_TEXT:
            case ITEM_LINKTEXT:
            case ITEM_CHAR:
            case ITEM_NUMBER:
                // Fonts of different sizes meet on the baseline: at baseline 40, an ascent of 12
                // gives a top of 28 and an ascent of 20 gives a top of 20.
                item.y = m_nBaseline - item.ascent;
                break;
            case ITEM_BULLET:
                // The top lies 3 above the middle of the ascent: baseline 40 and ascent 12 give
                // 31.
                item.y = m_nBaseline - item.ascent / 2 - 3;
                break;
            case ITEM_LINKIMAGE:
            case ITEM_IMAGE:
                if (item.length >= 0 && item.length < m_nEmbedded)
                    if (CWebObject* p = m_apEmbedded[static_cast<size_t>(item.length)].get()) {
                        // PlaceImage has already positioned the object, so it is moved again just
                        // when alignment shifts the line.
                        if (nShift) {
                            int x = item.x, y = item.y;
                            p->PlaceAt(&x, &y);
                        }
                        p->SetPlaced(TRUE);
                    }
                break;
            case ITEM_CONTROL:
                if (item.link >= 0 && item.link < m_nControls)
                    if (CFormElement* p = m_apControls[static_cast<size_t>(item.link)].get()) {
                        RECT r{0, 0, 0, 0};
                        p->GetRect(&r);
                        // A control's bottom edge goes 2 below the baseline: with a height of 20
                        // and baseline 40, it runs from 22 to 42.
                        int x = item.x, y = m_nBaseline - (r.bottom - r.top) + 2;
                        p->MoveTo(&x, &y);
                    }
                break;
            default:
                break;
            }
        }
    }
    m_nLineStart = m_nItems;
    m_nBaseline = m_nPenY + m_curItem.ascent;
    m_nLineBottom = std::max(m_nLineBottom, m_nBaseline);
}

// Extends the current run up to the read pointer, or wraps. Until then m_curItem.length covers the
// words that fitted, and m_nextItem.offset marks where the new word begins.
void CHtmlPage::FlushWord() {
    const char* pStart = Buffer() + m_curItem.offset;
    const CRunExtent extent = RunExtent(pStart, static_cast<int>(m_pCur - pStart));
    const CSize size = extent.size;
    // With a client width of 400 and a margin of 10, the limit is 390. A run at x 10 that was 370
    // wide fitted. If the next word makes it 385, it would end at 395, so the run is added with
    // its earlier length and the word opens a new line.
    if (m_curItem.x + size.cx > m_rectClient.Width() - m_nMargin) {
        if (m_curItem.kind != ITEM_TEXT && m_curItem.kind != ITEM_LINKTEXT)
            m_curItem.kind = ITEM_TEXT;
        AddItem();
        const char* pWord = Buffer() + m_nextItem.offset;
        // The space that separated the words is dropped at the wrap, so the new line begins flush
        // with the margin.
        if (pWord < m_pCur && *pWord == ' ')
            ++pWord;
        const CRunExtent wordExtent = RunExtent(pWord, static_cast<int>(m_pCur - pWord));
        const CSize word = wordExtent.size;
        m_nextItem.x = m_nLeftMargin;
        // The pen is moved before FinishLine, which takes m_nPenY as the top of the new line.
        // FinishLine may push it further down, so the item's y is read afterwards.
        m_nPenX = m_nLeftMargin + word.cx;
        m_nPenY += word.cy;
        FinishLine();
        m_nextItem.y = m_nPenY;
        m_nextItem.offset = Offset(pWord);
        m_curItem = m_nextItem;
        m_curItem.length = static_cast<int>(m_pCur - pWord);
        m_nextItem.offset = Offset(m_pCur);
        KeepRunExtent(pWord, m_curItem.length, wordExtent);
        return;
    }
    m_nextItem.offset = Offset(m_pCur);
    m_nextItem.x = m_nPenX = m_curItem.x + size.cx;
    if (m_nPenY + size.cy > m_nLineBottom) {
        m_nLineBottom = m_nPenY + size.cy;
        // The baseline lies above the bottom by the part of the line height below the ascent. Pen
        // 100, height 16 and ascent 13 give a bottom of 116 and a baseline of 113.
        m_nBaseline = m_nLineBottom - (m_sizeM.cy - m_curItem.ascent);
    }
    if (m_nPenY + m_curItem.ascent > m_nBaseline)
        m_nBaseline = m_nPenY + m_curItem.ascent;
    m_curItem.length = static_cast<int>(m_pCur - pStart);
    KeepRunExtent(pStart, m_curItem.length, extent);
    if (m_curItem.kind != ITEM_TEXT && m_curItem.kind != ITEM_LINKTEXT)
        m_curItem.kind = ITEM_TEXT;
}

// Adds one character as an item of its own, stored by code and not by buffer position. It
// overwrites m_curItem, so a pending run must have been added before the call.
void CHtmlPage::AddChar(char ch) {
    const CSize size = Measure(&ch, 1);
    if (m_nPenX + size.cx > m_rectClient.Width() - m_nLeftMargin) {
        m_nPenX = m_nLeftMargin;
        m_nPenY += size.cy;
        FinishLine();
    }
    m_curItem.kind = ITEM_CHAR;
    m_curItem.x = m_nPenX;
    m_curItem.y = m_nPenY;
    // The unsigned cast keeps codes above 127 positive. ItemWidth casts back to char before
    // measuring.
    m_curItem.length = static_cast<unsigned char>(ch);
    AddItem();
    m_nPenX += size.cx;
    m_nextItem.x = m_nPenX;
    m_nextItem.y = m_nPenY;
    m_nextItem.length = 0;
    // The following run starts at the read pointer, so the caller must have moved it past the
    // source of this character.
    m_nextItem.offset = Offset(m_pCur);
    m_curItem = m_nextItem;
    if (m_nPenY + size.cy > m_nLineBottom) {
        m_nLineBottom = m_nPenY + size.cy;
        m_nBaseline = m_nLineBottom - (m_sizeM.cy - m_curItem.ascent);
    }
    if (m_nPenY + m_curItem.ascent > m_nBaseline)
        m_nBaseline = m_nPenY + m_curItem.ascent;
}

CRect CHtmlPage::GetEmbeddedBounds(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nEmbedded || !m_apEmbedded[static_cast<size_t>(nIndex)])
        return CRect(0, 0, 0, 0);
    CWebObject* p = m_apEmbedded[static_cast<size_t>(nIndex)].get();
    // An element that says nothing about its size (a failed image) stands as an empty rectangle.
    CRect r(p->m_x, p->m_y, p->m_x, p->m_y);
    p->GetBounds(&r);
    return r;
}

void CHtmlPage::PlaceImage(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nEmbedded)
        return;
    CWebObject* pObject = m_apEmbedded[static_cast<size_t>(nIndex)].get();
    if (!pObject)
        return;
    // PlaceAt receives the pen position by pointer, and the x it leaves there becomes the new pen.
    // The lambda can be run again when the image has to move to the next line.
    auto place = [&] {
        m_curItem.x = m_nPenX;
        m_curItem.y = m_nPenY;
        int x = m_nPenX, y = m_nPenY;
        pObject->PlaceAt(&x, &y);
        m_nPenX = x;
        return GetEmbeddedBounds(nIndex);
    };
    // An earlier image on this line may have lowered the pen for its text, so placing starts from
    // the line's top again.
    m_nPenY = m_nLineTop;
    CRect r = place();
    // An image that overruns the right edge is tried once more on a new line. If it is still too
    // wide, it stays there.
    if (r.right > m_rectClient.right) {
        NewLine();
        r = place();
    }
    m_nLineBottom = std::max<int>(m_nLineBottom, r.bottom);
    m_curItem.length = nIndex;
    if (m_curItem.kind == ITEM_LINKTEXT && m_nLinks > 0) {
        m_curItem.kind = ITEM_LINKIMAGE;
        m_curItem.link = m_nLinks - 1;
    } else {
        m_curItem.kind = ITEM_IMAGE;
    }
    AddItem();
    const int nAscent = m_curItem.ascent;
    const int nAlign = m_aEmbeddedInfo[static_cast<size_t>(nIndex)].align;
    // Sets the height of the text that follows. For an image from 100 to 180, line height 16 and
    // ascent 13, value 2 centres the text at pen 132, value 3 puts its baseline on the image's
    // bottom with pen 167, and other values use the line's top.
    if (nAlign == 2)
        m_nPenY = (r.top + r.bottom - m_sizeM.cy) / 2;
    else if (nAlign == 3)
        m_nPenY = r.bottom - nAscent;
    else
        m_nPenY = m_nLineTop;
    // A low image could pull the text above the line: from 100 to 110, centring gives 97, which is
    // raised to 100.
    m_nPenY = std::max(m_nPenY, m_nLineTop);
    m_nBaseline = m_nPenY + nAscent;
    m_nLineBottom = std::max(m_nLineBottom, m_nBaseline);
    m_curItem.x = m_nPenX;
    m_curItem.y = m_nPenY;
}

// Advances by the height of the font last selected. FinishLine goes further down if something
// taller, such as an image, stands on the line.
void CHtmlPage::LineBreak() {
    m_nPenX = m_nLeftMargin;
    m_nPenY += m_sizeM.cy;
    FinishLine();
}

// Does nothing when the pen is already at the left margin, so repeated calls do not add empty
// lines.
void CHtmlPage::NewLine() {
    if (m_nPenX != m_nLeftMargin)
        LineBreak();
}

void CHtmlPage::ParagraphBreak() {
    FinishLine();
    if (m_nPenX != m_nLeftMargin)
        m_nPenY += m_sizeM.cy;
    m_nPenY += m_nParaSpace;
    m_nPenX = m_nLeftMargin;
    FinishLine();
    // Set after the last FinishLine, because FinishLine clears it.
    m_bParaBreak = TRUE;
}

// Keeps adjacent breaks from adding their space twice. Directly after a paragraph break it does
// nothing, and if the pen has since left the margin, it just ends the line.
void CHtmlPage::ParagraphBreakOnce() {
    if (!m_bParaBreak) {
        ParagraphBreak();
        return;
    }
    if (m_nPenX != m_nLeftMargin) {
        m_nPenY += m_sizeM.cy;
        m_nPenX = m_nLeftMargin;
        m_bParaBreak = FALSE;
        FinishLine();
    }
}

// The early return compares the item with m_curItem, which must therefore describe the font that
// is selected now. Where that does not hold, the caller passes bForce. The text colour is set in
// either case, as it depends on the kind and not on the font.
void CHtmlPage::SelectFont(const LayoutItem* pItem, BOOL bForce) {
    if (!m_pDC)
        return;
    m_pDC->SetTextColor(pItem->kind == ITEM_LINKTEXT ? m_crLink : m_crText);
    const int nStyle = IF_ITALIC | IF_BOLD | IF_FIXED | IF_UNDERLINE;
    if (!bForce && m_pFont && (pItem->flags & nStyle) == (m_curItem.flags & nStyle) &&
        pItem->size == m_curItem.size)
        return;
    CreateFont(pItem);
}

void CHtmlPage::CreateFont(const LayoutItem* pItem) {
    const int nStyle = IF_ITALIC | IF_BOLD | IF_FIXED | IF_UNDERLINE;
    // Style bits and size form one key, with the size from bit 8 up: size 10 without styles gives
    // 2560. Each combination is created once and then found in m_aFonts.
    const int nKey = (pItem->flags & nStyle) | (pItem->size << 8);
    auto it =
        std::find_if(m_aFonts.begin(), m_aFonts.end(), [nKey](const CPageFont& f) { return f.nKey == nKey; });
    if (it != m_aFonts.end()) {
        HGDIOBJ hOld = ::SelectObject(m_pDC->GetSafeHdc(), it->pFont->m_hObject);
        // Just the first font displaced in a cycle is remembered, since that is the one Draw has
        // to put back.
        if (!m_hOldFont)
            m_hOldFont = hOld;
        m_pFont = it->pFont.get();
        m_sizeM = it->sizeM;
        m_nSpaceWidth = it->nSpace;
        // Both the current and the next run take the ascent, which FinishLine later uses to set
        // them on the baseline.
        m_nextItem.ascent = m_curItem.ascent = it->nAscent;
        return;
    }
    auto pFont = std::make_unique<CFont>();
    LOGFONT lf{};
    // The item size counts in tenths of m_nFontSize: with a font size of 16, size 10 gives -16 and
    // size 15 gives -24. A negative height asks GDI for the character height without internal
    // leading.
    lf.lfHeight = -static_cast<LONG>(static_cast<double>(pItem->size) * m_nFontSize / 10.0);
    lf.lfWeight = (pItem->flags & IF_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (pItem->flags & IF_ITALIC) ? 1 : 0;
    lf.lfUnderline = (pItem->flags & IF_UNDERLINE) ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_TT_ALWAYS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = (pItem->flags & IF_FIXED) ? FIXED_PITCH : DEFAULT_PITCH;
    const CString& strFace = (pItem->flags & IF_FIXED) ? m_strFixedFace : m_strNormalFace;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long
    // name is cut but still terminated.
    std::strncpy(lf.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);
    pFont->CreateFontIndirect(&lf);
    HGDIOBJ hOld = ::SelectObject(m_pDC->GetSafeHdc(), pFont->m_hObject);
    if (!m_hOldFont)
        m_hOldFont = hOld;
    // The metrics are those of the font selected in the device context, so they have to be read
    // after SelectObject.
    TEXTMETRIC tm{};
    m_pDC->GetTextMetrics(&tm);
    CPageFont font{nKey, std::move(pFont), m_pDC->GetTextExtent("M", 1), static_cast<int>(tm.tmAscent),
                   m_pDC->GetTextExtent(" ", 1).cx};
    m_pFont = font.pFont.get();
    m_sizeM = font.sizeM;
    m_nSpaceWidth = font.nSpace;
    m_nextItem.ascent = m_curItem.ascent = font.nAscent;
    // Moving the entry does not move the CFont it owns, so m_pFont and m_pKeptFont stay valid when
    // the array grows.
    m_aFonts.push_back(std::move(font));
}

// Copies the target and name, and takes the height from the present pen. The size is filled in by
// AddItem when the text run is added. When the table is full nothing is added, so m_nLinks - 1
// still refers to an older record.
void CHtmlPage::AddLink(const LinkRecord& src) {
    if (m_nLinks >= HTML_MAX_LINKS)
        return;
    LinkRecord rec;
    rec.m_strHref = src.m_strHref;
    rec.m_strName = src.m_strName;
    rec.m_y = m_nPenY;
    if (static_cast<size_t>(m_nLinks) < m_aLinks.size())
        m_aLinks[static_cast<size_t>(m_nLinks)] = rec;
    else
        m_aLinks.push_back(rec);
    ++m_nLinks;
}

// Names are compared without regard to case, and the first match wins. Minus one means that there
// is none.
int CHtmlPage::FindAnchor(const char* pszName) const {
    if (!pszName)
        return -1;
    for (int i = 0; i < m_nLinks; ++i)
        if (m_aLinks[static_cast<size_t>(i)].m_strName.CompareNoCase(pszName) == 0)
            return i;
    return -1;
}

// Search texts are matched by address, not by content, so the text at a given address must stay
// the same until ForgetScans.
CHtmlPage::CScanMemo* CHtmlPage::FindScanMemo(const CScanMemo& key) const {
    if (!m_bScanMemos)
        return nullptr;
    for (CScanMemo& memo : m_aScanMemo)
        if (memo.nFrom == key.nFrom && memo.nKind == key.nKind && memo.pszText == key.pszText &&
            memo.ch == key.ch)
            return &memo;
    return nullptr;
}

void CHtmlPage::KeepScan(CScanMemo* pMemo, CScanMemo key, int nClear, int nFound) const {
    // Short scans cost less than keeping them would.
    if (!pMemo && std::max(nClear, nFound) - key.nFrom < SCAN_MEMO_MIN)
        return;
    if (!pMemo) {
        // The entries are filled in turn, so a new scan replaces the oldest one once all are in
        // use.
        pMemo = &m_aScanMemo[m_nNextScanMemo];
        m_nNextScanMemo = (m_nNextScanMemo + 1) % SCAN_MEMOS;
        m_bScanMemos = TRUE;
    }
    key.nClear = nClear;
    key.nFound = nFound;
    *pMemo = key;
}

void CHtmlPage::ForgetScans() {
    for (CScanMemo& memo : m_aScanMemo)
        memo = CScanMemo();
    m_nNextScanMemo = 0;
    m_bScanMemos = FALSE;
}

// A search that fails because the data ends is not repeated from the start. If the bytes from 100
// to 5000 held no match and the data has grown to 6000, the next call from 100 starts at 5000.
const char* CHtmlPage::FindChar(const char* pFrom, char ch) const {
    if (!pFrom || pFrom >= m_pEnd)
        return nullptr;
    const int nFrom = Offset(pFrom), nEnd = Offset(m_pEnd);
    const CScanMemo key{nFrom, SCAN_CHAR, nullptr, ch};
    CScanMemo* pMemo = FindScanMemo(key);
    if (pMemo && pMemo->nFound >= 0 && pMemo->nFound < nEnd)
        return Buffer() + pMemo->nFound;
    const char* pScan = pMemo ? Buffer() + std::clamp(pMemo->nClear, nFrom, nEnd) : pFrom;
    const char* p = static_cast<const char*>(std::memchr(pScan, ch, static_cast<size_t>(m_pEnd - pScan)));
    KeepScan(pMemo, key, p ? Offset(p) : nEnd, p ? Offset(p) : -1);
    return p;
}

const char* CHtmlPage::FindText(const char* pFrom, const char* pszText) const {
    const size_t n = std::strlen(pszText);
    if (!pFrom || n == 0)
        return nullptr;
    const int nFrom = Offset(pFrom), nEnd = Offset(m_pEnd);
    const CScanMemo key{nFrom, SCAN_TEXT, pszText, 0};
    CScanMemo* pMemo = FindScanMemo(key);
    if (pMemo && pMemo->nFound >= 0 && pMemo->nFound + static_cast<int>(n) < nEnd)
        return Buffer() + pMemo->nFound;
    const char* pScan = pMemo ? Buffer() + std::max(pMemo->nClear, nFrom) : pFrom;
    // The strict comparison requires at least one byte after the text, so a match that ends
    // exactly at the end of the data is not reported until more arrives.
    for (const char* p = pScan; p + n < m_pEnd; ++p) {
        // The first character is compared exactly and the rest without regard to case, so the text
        // should begin with a character that has no case, such as '<'.
        p = static_cast<const char*>(std::memchr(p, pszText[0], static_cast<size_t>(m_pEnd - n - p)));
        if (!p)
            break;
        size_t i = 1;
        while (i < n && std::toupper(static_cast<unsigned char>(p[i])) ==
                            std::toupper(static_cast<unsigned char>(pszText[i])))
            ++i;
        if (i == n) {
            KeepScan(pMemo, key, Offset(p), Offset(p));
            return p;
        }
    }
    // Every place where the text could begin and end before the end of the data was tried.
    KeepScan(pMemo, key, std::max(nFrom, nEnd - static_cast<int>(n)), -1);
    return nullptr;
}

// Returns the first position that is not white without moving m_pCur, unlike SkipSpace. With
// bLineEnds it stops at spaces and tabs too.
const char* CHtmlPage::SkipWhite(const char* pFrom, BOOL bLineEnds) const {
    const int nFrom = Offset(pFrom), nEnd = Offset(m_pEnd);
    const CScanMemo key{nFrom, bLineEnds ? SCAN_LINE_ENDS : SCAN_WHITE};
    CScanMemo* pMemo = FindScanMemo(key);
    const char* p = pMemo ? Buffer() + std::clamp(pMemo->nClear, nFrom, nEnd) : pFrom;
    if (bLineEnds)
        while (p < m_pEnd && (*p == '\r' || *p == '\n'))
            ++p;
    else
        while (p < m_pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    KeepScan(pMemo, key, Offset(p), -1);
    return p;
}

// Returns FALSE when the data ends before a character that is not white.
BOOL CHtmlPage::SkipSpace() {
    while (m_pCur < m_pEnd && (*m_pCur == ' ' || *m_pCur == '\t' || *m_pCur == '\r' || *m_pCur == '\n'))
        ++m_pCur;
    return m_pCur < m_pEnd;
}

// Reads up to the first character that is not a hexadecimal digit. Null or a text without digits
// gives 0, and the digits keep their order, so "#FF8000" gives 0xFF8000.
int CHtmlPage::ParseHexColor(const char* s) {
    if (!s)
        return 0;
    if (*s == '#')
        ++s;
    // Digits beyond the sixth push the first ones out, as they would in the 32-bit register.
    unsigned int n = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*s)); ++s) {
        const int c = std::tolower(static_cast<unsigned char>(*s));
        n = n * 16 + static_cast<unsigned int>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return static_cast<int>(n);
}
