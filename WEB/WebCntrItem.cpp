// CWebCntrItem.
#include "WEB/WebCntrItem.h"

#include "WEB/WebDoc.h"
#include "platform/docview/View.h"

// Ties an embedded object to its web document: it reports the area the object may cover and tells
// the document when the object closes.
IMPLEMENT_DYNAMIC(CWebCntrItem, COleClientItem)

CWebCntrItem::CWebCntrItem(CWebDoc* pContainer) : COleClientItem(pContainer) {}

CWebCntrItem::~CWebCntrItem() = default;

// The cast holds because the constructor accepts only a CWebDoc as container.
CWebDoc* CWebCntrItem::GetDocument() const {
    return static_cast<CWebDoc*>(COleClientItem::GetDocument());
}

void CWebCntrItem::OnGetItemPosition(CRect& rPosition) {
    // Stays empty when no view or window is active.
    rPosition.SetRectEmpty();
    if (CView* pView = GetActiveView(); pView && pView->GetSafeHwnd())
        pView->GetClientRect(&rPosition);
}

void CWebCntrItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) {
    COleClientItem::OnChange(nCode, dwParam);
    if (nCode == OLE_CLOSED)
        if (CWebDoc* pDoc = GetDocument())
            pDoc->OnInPlaceItemClosed(this);
}
