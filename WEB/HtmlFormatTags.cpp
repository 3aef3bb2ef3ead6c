// CHtmlPage's formatting tags: styles, paragraphs and headings with their alignment, rules, lists,
// font sizes, the title and comments.
#include "WEB/HtmlPage.h"

#include "WEB/WebDoc.h"
#include "WEB/WebObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A style depth goes up at a start tag and down at an end tag, never below 0; its flag is set while
// it is above 0.
void Count(int& nDepth, int& nFlags, int nFlag, BOOL bEnd) {
    // Two nested start tags and one end tag leave a depth of 1, so the flag stays set until the
    // second end tag; a stray end tag leaves 0 at 0.
    nDepth = bEnd ? std::max(0, nDepth - 1) : nDepth + 1;
    if (nDepth > 0)
        nFlags |= nFlag;
    else
        nFlags &= ~nFlag;
}

} // namespace

// The four style counters change the flags of m_nextItem, so the item being built in m_curItem
// keeps the style it began with.
void CHtmlPage::CountItalic(BOOL bEnd) {
    Count(m_nItalicDepth, m_nextItem.flags, IF_ITALIC, bEnd);
}

// Headings count here as well, so a bold tag closed inside a heading does not end the heading's
// own bold.
void CHtmlPage::CountBold(BOOL bEnd) {
    Count(m_nBoldDepth, m_nextItem.flags, IF_BOLD, bEnd);
}

void CHtmlPage::CountFixed(BOOL bEnd) {
    Count(m_nFixedDepth, m_nextItem.flags, IF_FIXED, bEnd);
}

void CHtmlPage::CountUnderline(BOOL bEnd) {
    Count(m_nUnderlineDepth, m_nextItem.flags, IF_UNDERLINE, bEnd);
}

void CHtmlPage::SetFontScale(int nScale) {
    m_nFontScale = nScale;
    // Scale 3 is the normal size of 10, and the division drops the remainder: 1 gives 3, 4 gives
    // 13 and 7 gives 23.
    m_nextItem.size = static_cast<BYTE>(10 * nScale / 3);
}

void CHtmlPage::ChooseLineAlign() {
    // A paragraph's own alignment wins unless it is left, which counts as not given: a left
    // paragraph inside a centred block is centred, a right one stays right.
    m_nLineAlign = m_nParaAlign == ALIGN_LEFT && m_nCenterAlign != ALIGN_LEFT ? m_nCenterAlign : m_nParaAlign;
}

int CHtmlPage::OnParagraph() {
    // Alignment does not carry over from the paragraph before; without ALIGN it is left.
    m_nParaAlign = ALIGN_LEFT;
    while (ReadAttribute()) {
        if (!AttributeIs("ALIGN") || !m_szAttrValue[0])
            continue;
        if (ValueIs("left") || ValueIs("justify"))
            m_nParaAlign = ALIGN_LEFT;
        else if (ValueIs("right"))
            m_nParaAlign = ALIGN_RIGHT;
        else if (ValueIs("center"))
            m_nParaAlign = ALIGN_CENTER;
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    ParagraphBreak();
    // A paragraph ends the list that a list item outside any list had opened.
    CloseImplicitList();
    ChooseLineAlign();
    return TAG_CONSUMED;
}

int CHtmlPage::OnHeading(int nId, BOOL bEnd) {
    if (bEnd) {
        ParagraphBreakOnce();
        // The end tag does not bring back what held before the heading: alignment returns to that
        // of the enclosing block, and the size to 10 at scale 3.
        m_nLineAlign = m_nCenterAlign;
        m_nextItem.size = 10;
        m_nFontScale = 3;
        CountBold(TRUE);
        return TAG_CONSUMED;
    }
    int nAlign = ALIGN_LEFT;
    while (ReadAttribute()) {
        if (!AttributeIs("ALIGN") || !m_szAttrValue[0])
            continue;
        if (ValueIs("left"))
            nAlign = ALIGN_LEFT;
        else if (ValueIs("right"))
            nAlign = ALIGN_RIGHT;
        else if (ValueIs("center"))
            nAlign = ALIGN_CENTER;
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    m_nParaAlign = nAlign;
    ChooseLineAlign();
    ParagraphBreakOnce();
    // Bold is counted only once the tag is known to be whole. Counting on each reading of a
    // cut-off tag would leave a depth that one end tag could not undo.
    CountBold(FALSE);
    // Indexed by the heading's level less one, so nId must be one of six consecutive ids from
    // TAGID_H1. The sizes are listed apart from the scales because they do not all follow
    // SetFontScale: scale 5 would give 16, where the second level uses 15.
    static const BYTE sizes[] = {20, 15, 13, 13, 10, 10};
    static const int scales[] = {6, 5, 4, 4, 3, 3};
    m_nextItem.size = sizes[nId - TAGID_H1];
    m_nFontScale = scales[nId - TAGID_H1];
    return TAG_CONSUMED;
}

int CHtmlPage::OnRule() {
    int nAlign = ALIGN_CENTER;
    int nSize = 0;
    BOOL bShaded = TRUE;
    const int nClient = m_rectClient.Width();
    int nWidth = nClient - 2 * m_nMargin;
    while (ReadAttribute()) {
        if (AttributeIs("align")) {
            if (ValueIs("left"))
                nAlign = ALIGN_LEFT;
            else if (ValueIs("right"))
                nAlign = ALIGN_RIGHT;
            else if (ValueIs("center"))
                nAlign = ALIGN_CENTER;
        } else if (AttributeIs("size") && m_szAttrValue[0]) {
            // A rule is never thinner than nothing, nor taller than a page could hold.
            nSize = std::clamp(ValueAsInt(), 0, 65535);
        } else if (AttributeIs("width") && m_szAttrValue[0]) {
            const size_t n = std::strlen(m_szAttrValue);
            // The value is not empty here, so there is a last character to look at. The '%' is cut
            // off in the buffer before the number is read.
            if (m_szAttrValue[n - 1] == '%') {
                m_szAttrValue[n - 1] = '\0';
                // A percentage is taken of the width between the margins: with a client width of
                // 620 and a margin of 10, "50%" gives 300. The product is made in 64 bits so that
                // a huge number does not overflow it.
                nWidth =
                    static_cast<int>(static_cast<long long>(ValueAsInt()) * (nClient - 2 * m_nMargin) / 100);
            } else {
                nWidth = ValueAsInt();
            }
        } else if (AttributeIs("noshade")) {
            bShaded = FALSE;
        }
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    // A tag that must be read again changes nothing before it is read whole.
    ParagraphBreak();
    // In that same example, a rule 300 wide starts at 10 on the left, at 310 on the right and at
    // 160 in the centre.
    if (nAlign == ALIGN_LEFT)
        m_curItem.x = m_nMargin;
    else if (nAlign == ALIGN_RIGHT)
        m_curItem.x = nClient - m_nMargin - nWidth;
    else
        m_curItem.x = (nClient - nWidth) / 2;
    m_curItem.y = m_nPenY;
    m_curItem.length = nWidth;
    m_curItem.link = nSize;
    // For a rule, this bit tells PaintItems to draw shaded edges. It is set on m_curItem, while
    // the style of coming text is kept in m_nextItem.
    if (bShaded)
        m_curItem.flags |= IF_FIXED;
    else
        m_curItem.flags &= ~IF_FIXED;
    m_curItem.kind = ITEM_RULE;
    AddItem();
    // The pen goes below the rule before the second break, so the space that follows is counted
    // from its lower edge.
    m_nPenY += nSize;
    ParagraphBreak();
    CloseImplicitList();
    return TAG_CONSUMED;
}

void CHtmlPage::OpenList(int nKind) {
    // Only the outermost list is set off as a paragraph; a nested one just starts a new line.
    if (m_nListDepth == 0)
        ParagraphBreakOnce();
    else
        NewLine();
    // The stack holds 32 levels; a deeper list only breaks the line, and its end tag closes nothing.
    const int d = m_nListDepth;
    if (d >= HTML_MAX_LISTS) {
        ++m_nListOverflow;
        return;
    }
    m_aListKind[d] = nKind;
    m_aListCount[d] = 0;
    // Room for the marker: two M widths for a number, or one M width plus the bullet's 6.
    // OnListItem steps back by the same amount, so the two must change together. A bulleted list
    // at level 1 with margin 10 and an M width of 12 is indented by 48, and its bullet stands at
    // 30.
    const int nExtra = nKind == TAGID_OL ? 2 * m_sizeM.cx : m_sizeM.cx + 6;
    m_aListIndent[d] = 20 * d + m_nMargin + nExtra;
    m_nListDepth = d + 1;
    m_nLeftMargin = m_aListIndent[d];
    m_nPenX = m_nLeftMargin;
}

void CHtmlPage::CloseList() {
    // The levels beyond the stack are the innermost, so their end tags come first and are counted
    // off before a real level is closed.
    if (m_nListOverflow > 0) {
        --m_nListOverflow;
        NewLine();
        return;
    }
    if (m_nListDepth > 0)
        --m_nListDepth;
    if (m_nListDepth == 0)
        ParagraphBreakOnce();
    else
        NewLine();
    // The margin goes back to that of the list around this one, or to the page's when none is
    // left.
    m_nLeftMargin = m_nListDepth > 0 ? m_aListIndent[m_nListDepth - 1] : m_nMargin;
    m_nPenX = m_nLeftMargin;
}

void CHtmlPage::OnListItem(BOOL bEnd) {
    // A list item outside any list opens a list of its own at level 0, marked LIST_IMPLICIT; an
    // end tag there does nothing.
    if (m_nListDepth == 0) {
        if (bEnd)
            return;
        ParagraphBreakOnce();
        m_aListKind[0] = LIST_IMPLICIT;
        m_aListCount[0] = 0;
        m_aListIndent[0] = m_sizeM.cx + m_nMargin + 6;
        m_nListDepth = 1;
        m_nLeftMargin = m_aListIndent[0];
        m_nPenX = m_nLeftMargin;
    }
    const int d = m_nListDepth - 1;
    NewLine();
    m_nLeftMargin = m_aListIndent[d];
    m_nPenX = m_nLeftMargin;
    if (bEnd)
        return;
    if (m_aListKind[d] == TAGID_OL) {
        // The count starts at 0 and goes up first, so the first item is numbered 1.
        ++m_aListCount[d];
        m_curItem.x = m_nPenX - 2 * m_sizeM.cx;
        m_curItem.y = m_nPenY;
        m_curItem.length = m_aListCount[d];
        m_curItem.kind = ITEM_NUMBER;
        m_curItem.link = 0;
    } else {
        m_curItem.link = 0;
        m_curItem.x = m_nPenX - 6 - m_sizeM.cx;
        // Centres the bullet, which is 6 high, on the height of an M: with a height of 16 it
        // covers 5 to 11 below the line's top.
        m_curItem.y = m_nPenY + m_sizeM.cy / 2 - 3;
        m_curItem.length = 0;
        m_curItem.kind = ITEM_BULLET;
    }
    AddItem();
}

// Ends only a list opened by a stray list item. Lists opened by their own tag stay open across
// paragraphs and rules until their end tag.
void CHtmlPage::CloseImplicitList() {
    if (m_nListDepth == 0 || m_aListKind[m_nListDepth - 1] != LIST_IMPLICIT)
        return;
    --m_nListDepth;
    ParagraphBreakOnce();
    m_nLeftMargin = m_nListDepth > 0 ? m_aListIndent[m_nListDepth - 1] : m_nMargin;
    m_nPenX = m_nLeftMargin;
}

int CHtmlPage::OnFont() {
    BOOL bGiven = FALSE, bRelative = FALSE;
    int n = 0;
    while (ReadAttribute()) {
        if (!AttributeIs("SIZE") || !m_szAttrValue[0])
            continue;
        bGiven = TRUE;
        // A sign anywhere in the value makes it relative to the present scale: at scale 3, "+2"
        // and "5" both give 5, and "+9" is held to 7.
        bRelative = std::strchr(m_szAttrValue, '+') || std::strchr(m_szAttrValue, '-');
        n = ValueAsInt();
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (!bGiven)
        return TAG_CONSUMED;
    // The scale in force is kept before it changes; a FONT without SIZE has returned above and
    // leaves both scales alone.
    m_nBaseFontScale = m_nFontScale;
    // The sum is made in 64 bits, so an extreme number in the tag cannot overflow before it is
    // clamped.
    const long long nScale = bRelative ? static_cast<long long>(m_nFontScale) + n : n;
    SetFontScale(static_cast<int>(std::clamp<long long>(nScale, 1, 7)));
    return TAG_CONSUMED;
}

int CHtmlPage::OnBaseFont() {
    // Without a SIZE the base goes to 3, the normal scale.
    int n = 3;
    while (ReadAttribute())
        if (AttributeIs("SIZE") && m_szAttrValue[0])
            n = ValueAsInt();
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    n = std::clamp(n, 1, 7);
    m_nBaseFontScale = n;
    SetFontScale(n);
    return TAG_CONSUMED;
}

int CHtmlPage::OnTitle() {
    const char* pGt = FindChar(m_pCur, '>');
    if (!pGt)
        return TAG_INCOMPLETE;
    const char* pStart = pGt + 1;
    while (pStart < m_pEnd && (*pStart == ' ' || *pStart == '\t' || *pStart == '\r' || *pStart == '\n'))
        ++pStart;
    // The end tag is passed over with the title: it must have arrived whole too.
    const char* pClose = FindText(pStart, "</TITLE");
    if (!pClose || (!m_bAllData && !FindChar(pClose, '>')))
        return TAG_INCOMPLETE;
    char buf[HTML_MAX_TITLE + 1];
    // A title longer than HTML_MAX_TITLE is cut to fit the buffer; trailing blanks are trimmed
    // after the copy.
    CopyText(buf, sizeof(buf), pStart, static_cast<int>(pClose - pStart));
    size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == ' ' || buf[n - 1] == '\t'))
        buf[--n] = '\0';
    m_strTitle = buf;
    if (m_pOwner)
        if (CWebDoc* pDoc = m_pOwner->GetWebDoc())
            pDoc->UpdateHistoryTitle();
    m_pCur = pClose;
    return TAG_CONSUMED;
}

int CHtmlPage::OnComment() {
    // Looks for the whole "-->", so a '>' inside the comment does not end it.
    const char* pEnd = FindText(m_pCur, "-->");
    if (!pEnd)
        return TAG_INCOMPLETE;
    m_pCur = pEnd;
    return TAG_CONSUMED;
}
