// COleBaseSrvrItem.
#include "framework/OleBase/OleBaseSrvrItem.h"

#include "framework/OleBase/OleBaseDoc.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"

// Answers the container for an embedded document: how large it is, how it looks and whether it may
// be shown. Size and drawing both read the document's item extent, so they agree.
IMPLEMENT_DYNAMIC(COleBaseSrvrItem, COleServerItem)

COleBaseSrvrItem::COleBaseSrvrItem(COleBaseDoc* pDoc) : COleServerItem(pDoc, TRUE) {}

COleBaseDoc* COleBaseSrvrItem::GetDocument() const {
    // The constructor accepts only a COleBaseDoc, so the unchecked cast holds.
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
    // Leaving here skips the base class's show as well as the connection.
    if (!pDoc->EnsureURL())
        return;
    COleServerItem::OnShow();
    pDoc->ConnectOnFirstShow();
}

BOOL COleBaseSrvrItem::OnDraw(CDC* pDC, CSize& /*rSize*/) {
    const CSize extent = GetDocument()->GetItemExtent();
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(extent.cx, extent.cy);
    CBrush brush(::GetSysColor(COLOR_BTNFACE));
    CPen pen(PS_SOLID, 0, RGB(255, 255, 255));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->Rectangle(0, 0, extent.cx, extent.cy);
    // The old objects go back first, because a pen or brush must not be deleted while selected.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    return TRUE;
}
