// COleBaseSrvrItem.
#include "framework/OleBase/OleBaseSrvrItem.h"

#include "framework/OleBase/OleBaseDoc.h"

IMPLEMENT_DYNAMIC(COleBaseSrvrItem, COleServerItem)

COleBaseSrvrItem::COleBaseSrvrItem(COleBaseDoc* pDoc) : COleServerItem(pDoc, TRUE) {}

COleBaseDoc* COleBaseSrvrItem::GetDocument() const {
    return static_cast<COleBaseDoc*>(m_pDocument);
}

BOOL COleBaseSrvrItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) {
    if (nDrawAspect != DVASPECT_CONTENT)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    rSize = GetDocument()->GetItemExtent();
    return TRUE;
}

void COleBaseSrvrItem::OnShow() {
    COleBaseDoc* pDoc = GetDocument();
    if (!pDoc->EnsureURL())
        return;
    COleServerItem::OnShow();
    pDoc->ConnectOnFirstShow();
}
