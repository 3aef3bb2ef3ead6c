// CHtmlPage's tags that make links and objects: BASE, BODY, A and IMG, and the embedded items they
// start.
//
// Images are made on the first pass over the text only; a later pass (after a resize) finds each
// tag's object again by the offset of the tag that made it, so that a tag which made nothing never
// takes the object of the next one.
#include "WEB/HtmlPage.h"

#include "WEB/PageViewSite.h"
#include "WEB/Url.h"
#include "WEB/WebCache.h"
#include "WEB/WebObject.h"

#include <algorithm>

namespace {

// n holds red in its highest of three bytes while a COLORREF keeps red in the lowest, so the
// channels are taken apart: 0xFF8000 becomes RGB(255, 128, 0).
COLORREF ColourFromHex(int n) {
    return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
}

} // namespace

// The page's own base URL takes precedence over the owner's; with neither, the text has to stand
// as a URL alone. Null means that the text gave no valid URL, and callers then make no object.
std::unique_ptr<CUrl> CHtmlPage::ResolveUrl(const char* pszText) const {
    const CUrl* pBase = m_pBaseUrl ? m_pBaseUrl.get() : (m_pOwner ? m_pOwner->m_pUrl.get() : nullptr);
    auto pUrl = std::make_unique<CUrl>(pBase, pszText);
    if (!pUrl->IsValid())
        return nullptr;
    return pUrl;
}

// The search starts at the next item due in this pass and gives up at the first larger offset,
// which relies on m_anEmbeddedTag ascending. With offsets 100, 250 and 400 and the next index 1, a
// tag at 300 passes 250, meets 400 and gets -1.
int CHtmlPage::FindEmbeddedByTag(int nTagOffset) const {
    for (int i = m_nNextEmbedded; i < m_nEmbedded; ++i) {
        const int nTag = m_anEmbeddedTag[static_cast<size_t>(i)];
        if (nTag == nTagOffset)
            return i;
        if (nTag > nTagOffset)
            break;
    }
    return -1;
}

int CHtmlPage::FindControlByTag(int nTagOffset) const {
    for (int i = m_nNextControl; i < m_nControls; ++i) {
        const int nTag = m_anControlTag[static_cast<size_t>(i)];
        if (nTag == nTagOffset)
            return i;
        if (nTag > nTagOffset)
            break;
    }
    return -1;
}

// m_pCur stops on the '>' and not behind it, because ProcessTag still looks for a '>' from there;
// one step further and it would swallow the text up to the end of the next tag.
int CHtmlPage::SkipToTagEnd() {
    const char* pGt = FindChar(m_pCur, '>');
    if (!pGt)
        return TAG_INCOMPLETE;
    m_pCur = pGt;
    return TAG_CONSUMED;
}

int CHtmlPage::OnBase() {
    if (m_pBaseUrl)
        return TAG_CONSUMED;
    CString strHref;
    while (ReadAttribute())
        if (AttributeIs("HREF") && m_szAttrValue[0] && strHref.IsEmpty())
            strHref = m_szAttrValue;
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (strHref.IsEmpty())
        return TAG_CONSUMED;
    // An invalid URL leaves m_pBaseUrl null, so a later BASE can still set it; the first valid one
    // stays.
    auto pUrl = std::make_unique<CUrl>(strHref.GetString());
    if (pUrl->IsValid())
        m_pBaseUrl = std::move(pUrl);
    return TAG_CONSUMED;
}

int CHtmlPage::OnBody() {
    CString strBackground;
    while (ReadAttribute()) {
        if (!m_szAttrValue[0])
            continue;
        if (AttributeIs("BACKGROUND")) {
            if (!m_pBackground)
                strBackground = m_szAttrValue;
        } else if (AttributeIs("TEXT")) {
            m_crText = ColourFromHex(ParseHexColor(m_szAttrValue));
            m_bTextColorSet = TRUE;
        } else if (AttributeIs("LINK")) {
            m_crLink = ColourFromHex(ParseHexColor(m_szAttrValue));
            m_bLinkColorSet = TRUE;
        } else if (AttributeIs("BGCOLOR") && !m_bBgColorSet) {
            // The flag lets only the first BGCOLOR through, so a repeated one neither changes the
            // owner's colour nor invalidates the view again. TEXT and LINK have no such guard:
            // their last value wins.
            m_bBgColorSet = TRUE;
            if (m_pOwner)
                m_pOwner->m_crBackground = ColourFromHex(ParseHexColor(m_szAttrValue));
            if (CPageViewSite* pView = GetActivePageView())
                pView->Invalidate(nullptr, TRUE);
        }
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (!strBackground.IsEmpty() && !m_pBackground) {
        if (std::unique_ptr<CUrl> pUrl = ResolveUrl(strBackground)) {
            m_pBackground.reset(NewEmbeddedObject(std::move(pUrl), m_pOwner, m_nPenX, m_nPenY, TRUE));
            if (m_pBackground)
                m_pBackground->SetPlaced(FALSE);
        }
    }
    return TAG_CONSUMED;
}

int CHtmlPage::OnAnchor() {
    m_linkPending = LinkRecord();
    while (ReadAttribute()) {
        if (!m_szAttrValue[0])
            continue;
        if (AttributeIs("HREF") && m_linkPending.m_strHref.IsEmpty())
            m_linkPending.m_strHref = m_szAttrValue;
        else if (AttributeIs("NAME") && m_linkPending.m_strName.IsEmpty())
            m_linkPending.m_strName = m_szAttrValue;
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (m_linkPending.m_strHref.IsEmpty() && m_linkPending.m_strName.IsEmpty())
        return 0;
    // With the link table full, the text of further links is laid out as plain text.
    if (!m_linkPending.m_strHref.IsEmpty() && m_nLinks < HTML_MAX_LINKS) {
        // Only an HREF turns the text that follows into link text, until the closing tag sets
        // m_nextItem back; with a NAME alone the text stays as it was. The index is read before
        // AddLink runs, while m_nLinks does not yet count this link.
        m_nextItem.kind = ITEM_LINKTEXT;
        m_nextItem.link = m_nLinks;
    }
    AddLink(m_linkPending);
    return TAG_CONSUMED;
}

// The object, its info and its tag offset go into three vectors under one index, and m_nEmbedded
// has to grow with them. A null from the factory is stored too, so that the index fits all three;
// callers have to test the pointer.
int CHtmlPage::MakeEmbedded(std::unique_ptr<CUrl> pUrl, int nAlign, int nFlags, int nControl,
                            int nTagOffset) {
    m_nPenY = m_nLineTop;
    const int nIndex = m_nEmbedded;
    m_apEmbedded.emplace_back(NewEmbeddedObject(std::move(pUrl), m_pOwner, m_nPenX, m_nPenY, FALSE));
    EmbeddedInfo info;
    info.align = static_cast<BYTE>(nAlign);
    info.flags = nFlags;
    info.control = nControl;
    m_aEmbeddedInfo.push_back(info);
    m_anEmbeddedTag.push_back(nTagOffset);
    ++m_nEmbedded;
    if (CWebObject* p = m_apEmbedded.back().get())
        p->SetPlaced(FALSE);
    return nIndex;
}

int CHtmlPage::OnImage() {
    // True on a later pass, or while objects already made are still to be placed. A match is
    // placed again without reading the attributes or making a new object, and m_nNextEmbedded
    // moves past it so that the following search starts behind it.
    if (m_nNextEmbedded < m_nEmbedded || m_nTagOffset < m_nReadUpTo) {
        const int k = FindEmbeddedByTag(m_nTagOffset);
        if (k >= 0) {
            m_nNextEmbedded = k + 1;
            if (m_apEmbedded[static_cast<size_t>(k)])
                PlaceImage(k);
            return SkipToTagEnd();
        }
        // Read before and made nothing then: it makes nothing now.
        if (m_nTagOffset < m_nReadUpTo)
            return SkipToTagEnd();
    }
    CString strSrc;
    BOOL bIsMap = FALSE;
    int nWidth = 0, nHeight = 0, nAlign = 3;
    while (ReadAttribute()) {
        if (AttributeIs("SRC")) {
            if (m_szAttrValue[0] && strSrc.IsEmpty())
                strSrc = m_szAttrValue;
        } else if (AttributeIs("ISMAP")) {
            bIsMap = TRUE;
        } else if (AttributeIs("WIDTH")) {
            // A negative size becomes 0, which counts as not given further down.
            nWidth = std::clamp(ValueAsInt(), 0, 65535);
        } else if (AttributeIs("HEIGHT")) {
            nHeight = std::clamp(ValueAsInt(), 0, 65535);
        } else if (AttributeIs("ALIGN")) {
            if (ValueIs("TOP"))
                nAlign = 1;
            else if (ValueIs("TEXTTOP"))
                nAlign = 4;
            else if (ValueIs("MIDDLE"))
                nAlign = 2;
            else if (ValueIs("ABSMIDDLE"))
                nAlign = 5;
            else if (ValueIs("BOTTOM") || ValueIs("BASELINE"))
                nAlign = 3;
            else if (ValueIs("ABSBOTTOM"))
                nAlign = 6;
        }
    }
    if (strSrc.IsEmpty())
        return 0;
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (m_nEmbedded >= HTML_MAX_EMBEDDED)
        return 0;
    std::unique_ptr<CUrl> pUrl = ResolveUrl(strSrc);
    if (!pUrl)
        return 0;
    const int nIndex = MakeEmbedded(std::move(pUrl), nAlign, bIsMap ? EMBEDDED_ISMAP : 0, 0, m_nTagOffset);
    CWebObject* pObject = m_apEmbedded[static_cast<size_t>(nIndex)].get();
    // With both sizes given, or nothing to wait for, the image is placed at once. With WIDTH=100
    // alone and the object's size still pending, PF_WAIT_SIZE ends ParseAndLayout's loop after
    // this tag, and m_nNextEmbedded stays on the image because it has no place yet.
    if ((nWidth && nHeight) || !pObject || !pObject->IsSizePending()) {
        if (pObject)
            pObject->SetPlaceholderSize(nWidth, nHeight);
        PlaceImage(nIndex);
        m_nPageFlags &= ~PF_WAIT_SIZE;
        m_nNextEmbedded = nIndex + 1;
    } else {
        m_nPageFlags |= PF_WAIT_SIZE;
        m_nNextEmbedded = nIndex;
    }
    return TAG_CONSUMED;
}

// Drops the cache entries under the URLs of the embedded items and the background; the objects
// themselves stay. Null objects and those without a URL are passed over.
void CHtmlPage::UncacheEmbedded() {
    CWebObjectSite* pSite = CWebObject::GetSite();
    CWebCache* pCache = pSite ? pSite->GetCache() : nullptr;
    if (!pCache)
        return;
    for (const auto& pObject : m_apEmbedded)
        if (pObject && pObject->GetUrl())
            pCache->Remove(*pObject->GetUrl());
    if (m_pBackground && m_pBackground->GetUrl())
        pCache->Remove(*m_pBackground->GetUrl());
}
