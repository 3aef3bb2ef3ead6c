// CUnknownObjectElement: the icon of the URL's last segment's type, from the file-type cache.
#include "WEB/UnknownObjectElement.h"

#include "WEB/ElementDC.h"
#include "WEB/WebObject.h"
#include "framework/FileIcons/FileIconCache.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Icon.h"

CUnknownObjectElement::CUnknownObjectElement(CWebObject* pOwner)
    : CPageElement(pOwner), m_rect(0, 0, 31, 31) {
    m_bComplete = TRUE;
    CString strName =
        pOwner && pOwner->GetUrl() && pOwner->GetUrl()->GetText() ? pOwner->GetUrl()->GetText() : "";
    const int nSlash = strName.ReverseFind('/');
    if (nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    CFileIconCache cache;
    CString strType;
    int nIndex = -1;
    cache.GetIconIndex(strName, strType, &nIndex);
    if (nIndex >= 0)
        if (CImageList* pList = cache.GetImageList(1))
            m_hIcon = pList->ExtractIcon(nIndex);
}

CUnknownObjectElement::~CUnknownObjectElement() {
    if (m_hIcon)
        DestroyIcon(m_hIcon);
}

BOOL CUnknownObjectElement::Draw(CDC* pDC) {
    // Until the owner has been placed its coordinates mean nothing, so drawing is declined.
    if (!m_pOwner || !m_pOwner->m_bPlaced)
        return FALSE;
    CElementDC dc(pDC);
    CDC* pTarget = dc.GetDC();
    if (!pTarget)
        return FALSE;
    const int nScrollY = dc.GetScrollY();
    // Page to window coordinates: an owner at y 500 with the view scrolled by 120 is drawn at 380.
    if (m_hIcon)
        DrawIcon(pTarget->GetSafeHdc(), m_pOwner->m_x, m_pOwner->m_y - nScrollY, m_hIcon);
    return TRUE;
}

int CUnknownObjectElement::Advance(int* px, int*) {
    if (px)
        *px += m_rect.Width();
    return px ? *px : 0;
}

// Returns the right edge, 41 for an owner at x 10, or 0 without a rectangle or owner.
int CUnknownObjectElement::GetBounds(CRect* pRect) {
    if (!pRect || !m_pOwner)
        return 0;
    pRect->SetRect(m_pOwner->m_x, m_pOwner->m_y, m_pOwner->m_x + m_rect.Width(),
                   m_pOwner->m_y + m_rect.Height());
    return pRect->right;
}

BOOL CUnknownObjectElement::IsSizePending() {
    return FALSE;
}
