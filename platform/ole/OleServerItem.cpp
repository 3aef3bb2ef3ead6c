// COleServerItem: the default item of a server document.
#include "platform/ole/OleServerItem.h"

#include "platform/ole/OleException.h"
#include "platform/ole/OleServerDoc.h"

// Gives a document's item its default behaviour: data and verbs are passed to the document, while
// drawing and extent report FALSE until a derived class supplies them. A show verb tries in-place
// activation first and falls back to a window.
IMPLEMENT_DYNAMIC(COleServerItem, CObject)

COleServerItem::COleServerItem(COleServerDoc* pServerDoc, BOOL bAutoDelete)
    : m_pDocument(pServerDoc), m_bAutoDelete(bAutoDelete) {}

COleServerItem::~COleServerItem() = default;

void COleServerItem::Serialize(CArchive& ar) {
    if (m_pDocument)
        m_pDocument->Serialize(ar);
}

BOOL COleServerItem::OnDraw(CDC* pDC, CSize& rSize) {
    (void)pDC;
    (void)rSize;
    return FALSE;
}

BOOL COleServerItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) {
    (void)nDrawAspect;
    (void)rSize;
    return FALSE;
}

void COleServerItem::OnDoVerb(LONG iVerb) {
    // Tested first because -2 also lies within the 0 to -5 range below; verb 1 or -6 fits neither
    // branch and throws.
    if (iVerb == -2) // OLEIVERB_OPEN
        OnOpen();
    else if (iVerb <= 0 && iVerb >= -5) // primary, show and the in-place verbs
        OnShow();
    else
        AfxThrowOleException(OLEOBJ_S_INVALIDVERB);
}

void COleServerItem::OnShow() {
    if (m_pDocument && !m_pDocument->ActivateInPlace())
        OnOpen();
}

void COleServerItem::OnOpen() {
    if (m_pDocument)
        m_pDocument->OnShowDocument(TRUE);
}
