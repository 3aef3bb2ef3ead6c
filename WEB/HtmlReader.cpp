// CHtmlPage's reader: the character loop over the received bytes, white space, entities, attributes
// and the recognition of tags through the tag table.
//
// The reader stops, rather than guess, wherever the bytes not yet received could change what it makes
// (a tag without its '>', an entity or a run of white space that reaches the end of the data, an end
// word of literal text cut short): text arriving in any split gives the same page as text arriving
// at once. Once all data is in, the rules hold as they are.
#include "WEB/HtmlPage.h"

#include "WEB/HtmlTables_p.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

int LowerAscii(char c) {
    const int n = static_cast<unsigned char>(c);
    return n >= 'A' && n <= 'Z' ? n + ('a' - 'A') : n;
}

// ASCII case folding: tag and attribute names are compared the way the reader always has, whatever the
// locale (std::tolower follows the locale Qt sets).
int CompareNoCase(const char* a, const char* b, size_t n) {
    // Stops at the first difference or at a NUL common to both, so a terminated string is not read
    // past its end. The received bytes are compared with an explicit n instead of relying on a
    // NUL.
    for (size_t i = 0; i < n; ++i) {
        const int ca = LowerAscii(a[i]);
        const int cb = LowerAscii(b[i]);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

int CompareNoCase(const char* a, const char* b) {
    return CompareNoCase(a, b, static_cast<size_t>(-1));
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// A byte that the reader's loop only passes over: no white space, control byte, entity or tag.
bool IsWordByte(char c) {
    return static_cast<unsigned char>(c) > ' ' && c != '&' && c != '<';
}

} // namespace

// Opens an empty run at the pen and at m_pCur, with the style, kind and link that tags have left
// in m_nextItem. Callers move the pen and m_pCur first; a run opened before that would start at a
// place already passed.
void CHtmlPage::StartRun() {
    m_nextItem.y = m_nPenY;
    m_nextItem.x = m_nPenX;
    m_nextItem.offset = Offset(m_pCur);
    m_curItem = m_nextItem;
    m_curItem.length = 0;
}

void CHtmlPage::CollapseWhiteSpace() {
    while (m_pCur < m_pEnd && IsWhite(*m_pCur))
        ++m_pCur;
    // The whole stretch counts as one space, and as none at the left margin or before an italic
    // run. The flag goes on the last stored item, which is why callers add the current run before
    // they come here.
    if (m_nPenX != m_nLeftMargin && !(m_nextItem.flags & IF_ITALIC)) {
        m_nPenX += SpaceWidth();
        if (m_nItems > 0)
            m_aItems[static_cast<size_t>(m_nItems - 1)].flags |= IF_SPACE_AFTER;
    }
    StartRun();
}

// Each round looks at one byte and either lets it join the run in m_curItem or closes that run. A
// stop through m_bStopParse leaves m_pCur on the byte that could not be decided, so the next call
// takes up there. An image waiting for its size ends the loop too, but behind its tag.
void CHtmlPage::ParseAndLayout() {
    SelectFont(&m_curItem, TRUE);
    m_bStopParse = FALSE;
    while (m_pCur < m_pEnd && !(m_nPageFlags & PF_WAIT_SIZE) && !m_bStopParse) {
        const char c = *m_pCur;
        const BOOL bCollapse = (m_nPageFlags & PF_HTML) && !(m_nPageFlags & PF_PREFORMATTED);
        // What follows decides how white space at the end of the data is laid out: wait for it.
        auto reachesEnd = [this](BOOL bLineEnds) { return SkipWhite(m_pCur, bLineEnds) >= m_pEnd; };
        switch (c) {
        case '\t':
        case '\n':
        case '\r':
            // Where white space is kept, a tab is complete in itself, but line ends wait: a '\r'
            // at the end of the data may be the first half of a "\r\n", which has to count as one
            // line.
            if (!m_bAllData && (bCollapse ? reachesEnd(FALSE) : c != '\t' && reachesEnd(TRUE))) {
                m_bStopParse = TRUE;
                break;
            }
            FlushWord();
            if (m_curItem.length != 0)
                AddItem();
            if (bCollapse) {
                CollapseWhiteSpace();
            } else if (c == '\t') {
                // Tab stops lie every 8 spaces from the left margin. With a space of 5, w is 40;
                // at margin 12 and pen 62, nInto is 10 and the pen moves 30 to 92, which is 80
                // from the margin. On a stop it moves a full 40. A pen left of the margin gives a
                // negative remainder, which is brought into range first; a zero w would divide by
                // zero.
                const int w = 8 * SpaceWidth();
                if (w > 0) {
                    const int nInto = (m_nPenX - m_nLeftMargin) % w;
                    m_nPenX += w - (nInto < 0 ? nInto + w : nInto);
                }
                ++m_pCur;
                StartRun();
            } else {
                // A "\r\n" pair counts once, as does a lone '\r' or '\n', so "\r\n\n" moves the
                // pen down two lines.
                int nCount = 0;
                while (m_pCur < m_pEnd && IsLineEnd(*m_pCur)) {
                    if (*m_pCur == '\r' && m_pCur + 1 < m_pEnd && m_pCur[1] == '\n')
                        ++m_pCur;
                    ++m_pCur;
                    ++nCount;
                }
                m_nPenX = m_nLeftMargin;
                m_nPenY += nCount * m_sizeM.cy;
                FinishLine();
                StartRun();
            }
            break;
        case ' ':
            if (bCollapse && !m_bAllData && reachesEnd(FALSE)) {
                m_bStopParse = TRUE;
                break;
            }
            FlushWord();
            ++m_pCur;
            if (!bCollapse || m_pCur >= m_pEnd)
                break;
            // A single space between words stays in the run, so "one two" can be one item. Before
            // another space or a line end, or with an empty run, the run is closed and the whole
            // stretch collapses.
            if (*m_pCur != ' ' && !IsLineEnd(*m_pCur) && m_curItem.length != 0)
                break;
            if (m_curItem.length != 0)
                AddItem();
            CollapseWhiteSpace();
            break;
        case '&':
            if (m_nPageFlags & PF_HTML) {
                const char* p = m_pCur + 1;
                // With HTML_MAX_ENTITY_NAME bytes or fewer behind the '&' the name may still be
                // growing, and a number whose digits reach the end may gain more: "&#6" could
                // become "&#65;". Both wait until all data is in.
                BOOL bUndecided = p >= m_pEnd || m_pEnd - p <= HTML_MAX_ENTITY_NAME;
                if (!bUndecided && *p == '#') {
                    ++p;
                    while (p < m_pEnd && std::isdigit(static_cast<unsigned char>(*p)))
                        ++p;
                    bUndecided = p >= m_pEnd;
                }
                if (!m_bAllData && bUndecided) {
                    m_bStopParse = TRUE;
                    break;
                }
                const char* pPos = m_pCur;
                const char ch = DecodeEntity(&pPos);
                // The decoded character does not stand in the buffer as such, so it cannot join a
                // run, which is an offset and a length; the run before it is closed first. With
                // pPos null the '&' is passed over as text.
                if (pPos) {
                    FlushWord();
                    if (m_curItem.length != 0)
                        AddItem();
                    m_curItem = m_nextItem;
                    m_pCur = pPos;
                    AddChar(ch);
                    break;
                }
            }
            ++m_pCur;
            break;
        case '<': {
            if (m_bPlainText) {
                ++m_pCur;
                break;
            }
            // A tag that no data can complete stops the page where it stands, at no cost per arrival.
            const char* pLt = m_pCur;
            if (m_bTagFinal && Offset(pLt) == m_nIncompleteTag) {
                m_bStopParse = TRUE;
                break;
            }
            // A tag read again after more data arrived finds the text before it laid out already.
            if (Offset(pLt) != m_nIncompleteTag) {
                FlushWord();
                if (m_curItem.length != 0)
                    AddItem();
            }
            m_nIncompleteTag = -1;
            m_bTagFinal = FALSE;
            m_nTagOffset = Offset(pLt);
            ++m_pCur;
            const int nResult = ProcessTag();
            if (nResult == TAG_INCOMPLETE) {
                // Everything stays as it was before the tag, so that the next call reads the tag again
                // from there, as if the data had arrived at once.
                m_pCur = pLt;
                m_nIncompleteTag = Offset(pLt);
                m_bStopParse = TRUE;
            } else if (nResult == TAG_LITERAL) {
                // The '<' begins the next run of text.
                m_pCur = pLt;
                // StartRun takes the offset from m_pCur, which therefore has to be on the '<'
                // here. Stepping past it afterwards keeps the loop from trying the same '<' as a
                // tag again and again.
                StartRun();
                m_pCur = pLt + 1;
            } else {
                m_curItem = m_nextItem;
            }
            break;
        }
        default:
            if (static_cast<unsigned char>(c) < 32) {
                FlushWord();
                if (m_curItem.length != 0)
                    AddItem();
                ++m_pCur;
                StartRun();
                break;
            }
            // The bytes of a word only join the run: no need to come round the loop for each.
            ++m_pCur;
            while (m_pCur < m_pEnd && IsWordByte(*m_pCur))
                ++m_pCur;
            break;
        }
    }
}

// *ppPos has to point at the '&'; it moves behind the entity, or becomes null when there is none.
// Callers must test the pointer and not the character, since "&#38;" gives '&' as well. The
// closing ';' is optional.
char CHtmlPage::DecodeEntity(const char** ppPos) const {
    const char* p = *ppPos;
    if (!p || p >= m_pEnd || *p != '&') {
        *ppPos = nullptr;
        return '&';
    }
    ++p;
    if (p >= m_pEnd) {
        *ppPos = nullptr;
        return '&';
    }
    if (*p == '#') {
        ++p;
        unsigned int nValue = 0;
        while (p < m_pEnd && std::isdigit(static_cast<unsigned char>(*p))) {
            nValue = nValue * 10 + static_cast<unsigned int>(*p - '0');
            ++p;
        }
        if (p >= m_pEnd) {
            *ppPos = nullptr;
            return '&';
        }
        if (*p == ';')
            ++p;
        *ppPos = p;
        // Codes below 32 become a space, and of larger ones only the low byte is kept: "&#321;"
        // gives 321 - 256 = 65, an 'A'.
        return nValue < 32 ? ' ' : static_cast<char>(nValue & 0xFF);
    }
    if (!std::isalnum(static_cast<unsigned char>(*p))) {
        *ppPos = nullptr;
        return '&';
    }
    size_t n = 0;
    const CHtmlEntityEntry* pEntry = FindHtmlEntity(p, static_cast<size_t>(m_pEnd - p), &n);
    if (!pEntry) {
        *ppPos = nullptr;
        return '&';
    }
    p += n;
    if (p < m_pEnd && *p == ';')
        ++p;
    *ppPos = p;
    return static_cast<char>(pEntry->nCode);
}

// pSrc has to lie in the page's bytes, because DecodeEntity looks as far as m_pEnd and not just n
// bytes; n may so drop below zero, which the loop takes as the end. At most nSize - 1 bytes go out
// before the NUL and the rest is cut off; control bytes become spaces.
char* CHtmlPage::CopyText(char* pBuf, int nSize, const char* pSrc, int n) const {
    int nOut = 0;
    while (n > 0 && nOut < nSize - 1) {
        if (*pSrc == '&') {
            const char* pPos = pSrc;
            const char ch = DecodeEntity(&pPos);
            if (pPos) {
                pBuf[nOut++] = ch;
                n -= static_cast<int>(pPos - pSrc);
                pSrc = pPos;
                continue;
            }
            pBuf[nOut++] = '&';
        } else {
            pBuf[nOut++] = static_cast<unsigned char>(*pSrc) < 32 ? ' ' : *pSrc;
        }
        ++pSrc;
        --n;
    }
    pBuf[std::max(0, std::min(nOut, nSize - 1))] = '\0';
    return pBuf;
}

// Puts one name and value into the two buffers and moves m_pCur on to the next attribute or the
// '>'. Both buffers are emptied first, so an attribute without '=', such as ISMAP, has an empty
// value. At the '>' the name is empty and the result FALSE, but running out of data gives FALSE
// too, so callers check AtTagEnd after their loop.
BOOL CHtmlPage::ReadAttribute() {
    m_szAttrName[0] = '\0';
    m_szAttrValue[0] = '\0';
    if (!SkipSpace())
        return FALSE;
    const char* pName = m_pCur;
    while (m_pCur < m_pEnd && !IsWhite(*m_pCur) && *m_pCur != '=' && *m_pCur != '>')
        ++m_pCur;
    const size_t nName = static_cast<size_t>(m_pCur - pName);
    BOOL bResult = FALSE;
    // 38 bytes and the NUL fit the 40 byte buffer. An empty or longer name gives FALSE, which ends
    // the caller's loop.
    if (nName >= 1 && nName <= 38) {
        std::memcpy(m_szAttrName, pName, nName);
        m_szAttrName[nName] = '\0';
        bResult = TRUE;
    }
    if (!SkipSpace())
        return FALSE;
    if (*m_pCur != '=')
        return bResult;
    ++m_pCur;
    if (!SkipSpace())
        return FALSE;
    char chQuote = 0;
    if (*m_pCur == '"' || *m_pCur == '\'')
        chQuote = *m_pCur++;
    const char* pValue = m_pCur;
    const char* p = pValue;
    // A '>' ends a quoted value as well, so a missing closing quote does not draw the text behind
    // the tag into the value: after HREF= the bytes "a.htm> give a.htm.
    if (chQuote)
        while (p < m_pEnd && *p != chQuote && *p != '>')
            ++p;
    else
        while (p < m_pEnd && !IsWhite(*p) && *p != '>')
            ++p;
    if (p < m_pEnd) {
        CopyText(m_szAttrValue, sizeof(m_szAttrValue), pValue, static_cast<int>(p - pValue));
        if (chQuote && *p == chQuote)
            ++p;
        m_pCur = p;
    } else {
        m_pCur = pValue;
    }
    if (!SkipSpace())
        return FALSE;
    return bResult;
}

BOOL CHtmlPage::AttributeIs(const char* pszName) const {
    return CompareNoCase(m_szAttrName, pszName) == 0;
}

BOOL CHtmlPage::ValueIs(const char* pszValue) const {
    return CompareNoCase(m_szAttrValue, pszValue) == 0;
}

int CHtmlPage::ValueAsInt() const {
    // The leading integer, its sign included, as the C library reads it; out of range gives the limit.
    const long n = std::strtol(m_szAttrValue, nullptr, 10);
    // long may be wider than int, so the limits keep the cast in range. "50%" reads as 50, and a
    // value that does not start with a number as 0.
    return static_cast<int>(std::clamp<long>(n, -1000000000L, 1000000000L));
}

BOOL CHtmlPage::AtTagEnd() const {
    return m_pCur < m_pEnd && *m_pCur == '>';
}

int CHtmlPage::ProcessTag() {
    const char* pStart = m_pCur;
    auto incomplete = [this, pStart] {
        m_pCur = pStart - 1;
        return TAG_INCOMPLETE;
    };
    if (m_pCur >= m_pEnd)
        return incomplete();
    // With PF_HTML off only the word in m_pszLiteralEnd can begin a tag: inside XMP that is
    // "/XMP", and a B tag is shown as text. One byte more than the word has to be there, so that
    // the check further down can see where the name ends.
    if (!(m_nPageFlags & PF_HTML)) {
        const size_t n = std::strlen(m_pszLiteralEnd);
        if (m_pCur + n < m_pEnd) {
            if (CompareNoCase(m_pCur, m_pszLiteralEnd, n) != 0) {
                m_pCur = pStart;
                return TAG_LITERAL;
            }
        } else if (!m_bAllData) {
            return incomplete();
        }
    }
    BOOL bEnd = FALSE;
    if (*m_pCur == '/') {
        bEnd = TRUE;
        ++m_pCur;
    }
    if (m_pCur >= m_pEnd)
        return incomplete();
    const int c = std::toupper(static_cast<unsigned char>(*m_pCur));
    if (c != '!' && !(c >= 'A' && c <= 'Z')) {
        m_pCur = pStart;
        return TAG_LITERAL;
    }
    // Waiting for the '>' before an action runs keeps the action from changing the pen or the
    // style for a tag that has not fully arrived and will be read again.
    if (!FindChar(m_pCur, '>'))
        return incomplete();

    size_t nName = 0;
    // A name not in the table leaves nResult at TAG_CONSUMED and bSkip set, so an unknown tag is
    // skipped up to its '>' and shows nothing.
    const CHtmlTagEntry* pEntry = FindHtmlTag(m_pCur, static_cast<size_t>(m_pEnd - m_pCur), &nName);
    int nResult = TAG_CONSUMED;
    BOOL bSkip = TRUE;
    if (pEntry) {
        m_pCur += nName;
        // A match that is only the beginning of a longer word runs no action. TAGID_BANG and
        // TAGID_COMMENT are let through because their text may follow without a space, as in
        // "!--note".
        const BOOL bNameEnds = m_pCur < m_pEnd && (IsWhite(*m_pCur) || *m_pCur == '>');
        if (bNameEnds || pEntry->nId == TAGID_BANG || pEntry->nId == TAGID_COMMENT)
            nResult = RunTagAction(pEntry->nId, bEnd, bSkip);
        // The tag's '>' is in, and the attributes end there: only a tag that reads its text on past the
        // '>' can be completed by more data.
        const int nId = pEntry->nId;
        m_bTagFinal = nResult == TAG_INCOMPLETE && nId != TAGID_TITLE && nId != TAGID_COMMENT &&
                      nId != TAGID_TEXTAREA && nId != TAGID_OPTION;
    }
    if (nResult == TAG_CONSUMED || nResult == 0) {
        // OnOption gets bSkip by reference and can clear it to have reading go on exactly where it
        // left m_pCur; a search for the next '>' from there could pass over text.
        if (bSkip) {
            const char* pGt = FindChar(m_pCur, '>');
            m_pCur = pGt ? pGt + 1 : m_pEnd;
        }
        m_nextItem.offset = Offset(m_pCur);
        m_nextItem.x = m_nPenX;
        m_nextItem.y = m_nPenY;
        SelectFont(&m_nextItem, FALSE);
    } else if (nResult == TAG_INCOMPLETE) {
        m_pCur = pStart - 1;
    }
    return nResult;
}

// An end tag comes here with bEnd set, but not each action looks at it: a closing BR breaks the
// line just as an opening one does.
int CHtmlPage::RunTagAction(int nId, BOOL bEnd, BOOL& bSkip) {
    switch (nId) {
    case TAGID_I:
    case TAGID_EM:
    case TAGID_CITE:
    case TAGID_VAR:
        CountItalic(bEnd);
        return TAG_CONSUMED;
    case TAGID_B:
    case TAGID_STRONG:
        CountBold(bEnd);
        return TAG_CONSUMED;
    case TAGID_TT:
    case TAGID_CODE:
    case TAGID_KBD:
        CountFixed(bEnd);
        return TAG_CONSUMED;
    case TAGID_U:
        CountUnderline(bEnd);
        return TAG_CONSUMED;
    case TAGID_ADDRESS:
        ParagraphBreakOnce();
        CountItalic(bEnd);
        return TAG_CONSUMED;
    case TAGID_BLOCKQUOTE:
        CountItalic(bEnd);
        NewLine();
        return TAG_CONSUMED;
    case TAGID_BR:
        LineBreak();
        return TAG_CONSUMED;
    case TAGID_P:
        return OnParagraph();
    case TAGID_CENTER:
        NewLine();
        if (!bEnd) {
            m_nCenterAlign = m_nLineAlign = ALIGN_CENTER;
        } else {
            m_nCenterAlign = ALIGN_LEFT;
            m_nLineAlign = m_nParaAlign;
        }
        return TAG_CONSUMED;
    case TAGID_H1:
    case TAGID_H2:
    case TAGID_H3:
    case TAGID_H4:
    case TAGID_H5:
    case TAGID_H6:
        return OnHeading(nId, bEnd);
    case TAGID_HR:
        return OnRule();
    // PRE leaves PF_HTML as it is, so tags and entities inside it still work; XMP and LISTING
    // below turn that flag off as well and leave their own end word as the way out.
    case TAGID_PRE:
        ParagraphBreakOnce();
        CountFixed(bEnd);
        if (bEnd)
            m_nPageFlags &= ~PF_PREFORMATTED;
        else
            m_nPageFlags |= PF_PREFORMATTED;
        return TAG_CONSUMED;
    case TAGID_XMP:
    case TAGID_LISTING:
        ParagraphBreakOnce();
        CountFixed(bEnd);
        if (bEnd) {
            m_nPageFlags &= ~PF_PREFORMATTED;
            m_nPageFlags |= PF_HTML;
        } else {
            m_nPageFlags |= PF_PREFORMATTED;
            m_nPageFlags &= ~PF_HTML;
        }
        m_pszLiteralEnd = nId == TAGID_XMP ? "/XMP" : "/LISTING";
        return TAG_CONSUMED;
    case TAGID_PLAINTEXT:
        if (bEnd)
            m_nPageFlags |= PF_HTML;
        else
            m_nPageFlags &= ~PF_HTML;
        m_pszLiteralEnd = "/PLAINTEXT";
        return TAG_CONSUMED;
    case TAGID_HTML:
        // After the closing HTML tag the rest is literal text, until a further opening HTML tag
        // matches m_pszLiteralEnd and turns PF_HTML on again.
        if (bEnd)
            m_nPageFlags &= ~PF_HTML;
        else
            m_nPageFlags |= PF_HTML;
        m_pszLiteralEnd = "HTML";
        return TAG_CONSUMED;
    case TAGID_UL:
    case TAGID_OL:
    case TAGID_MENU:
    case TAGID_DIR:
        if (bEnd)
            CloseList();
        else
            OpenList(nId);
        return TAG_CONSUMED;
    case TAGID_LI:
        OnListItem(bEnd);
        return TAG_CONSUMED;
    case TAGID_DL:
        ParagraphBreakOnce();
        if (bEnd)
            m_nLeftMargin = m_nMargin;
        m_nPenX = m_nLeftMargin;
        return TAG_CONSUMED;
    case TAGID_DT:
    case TAGID_DD:
        // DT starts at the margin and DD three times m_sizeM.cx further in: with a margin of 12
        // and a cx of 10, at 42. NewLine comes before the margin changes, and the pen then has to
        // be moved to the new margin.
        if (!bEnd) {
            NewLine();
            m_nLeftMargin = nId == TAGID_DT ? m_nMargin : m_nMargin + 3 * m_sizeM.cx;
            m_nPenX = m_nLeftMargin;
        }
        return TAG_CONSUMED;
    case TAGID_TABLE:
    case TAGID_TR:
    case TAGID_TD:
        ParagraphBreakOnce();
        return TAG_CONSUMED;
    case TAGID_FONT:
        if (!bEnd)
            return OnFont();
        m_nFontScale = m_nBaseFontScale;
        m_nBaseFontScale = 3;
        SetFontScale(m_nFontScale);
        return TAG_CONSUMED;
    case TAGID_BASEFONT:
        if (!bEnd)
            return OnBaseFont();
        m_nBaseFontScale = m_nFontScale = 3;
        m_nextItem.size = 10;
        return TAG_CONSUMED;
    case TAGID_TITLE:
        return OnTitle();
    case TAGID_COMMENT:
        return bEnd ? TAG_CONSUMED : OnComment();
    case TAGID_BASE:
        return OnBase();
    case TAGID_BODY:
        return OnBody();
    case TAGID_A:
        if (!bEnd)
            return OnAnchor();
        m_nextItem.kind = ITEM_TEXT;
        m_nextItem.link = 0;
        return TAG_CONSUMED;
    case TAGID_IMG:
        return bEnd ? TAG_CONSUMED : OnImage();
    case TAGID_FORM:
        return OnForm(bEnd);
    case TAGID_INPUT:
        // Outside a form the tag is read over and makes no control; in the same way an OPTION
        // needs a current SELECT in m_pCurSelect.
        return !bEnd && (m_nPageFlags & PF_IN_FORM) ? OnInput() : TAG_CONSUMED;
    case TAGID_TEXTAREA:
        return !bEnd && (m_nPageFlags & PF_IN_FORM) ? OnTextArea() : TAG_CONSUMED;
    case TAGID_SELECT:
        return (m_nPageFlags & PF_IN_FORM) ? OnSelect(bEnd) : TAG_CONSUMED;
    case TAGID_OPTION:
        return m_pCurSelect ? OnOption(bSkip) : TAG_CONSUMED;
    case TAGID_ISINDEX:
        return OnIsIndex();
    default:
        // HEAD, LINK, META, NEXTID, SAMP and '!' do nothing.
        return TAG_CONSUMED;
    }
}
