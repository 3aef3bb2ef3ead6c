// COleServerItem: the default item of a server document.
#include "platform/ole/OleServerItem.h"

#include "platform/ole/OleServerDoc.h"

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
