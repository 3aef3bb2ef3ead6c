// CWebCntrItem: another program's document embedded in the browser's document and shown in place over
// the web view.
#pragma once

#include "platform/ole/OleClientItem.h"

class CWebDoc;

class CWebCntrItem : public COleClientItem {
    DECLARE_DYNAMIC(CWebCntrItem)

public:
    // Joins the document's items, which own it.
    explicit CWebCntrItem(CWebDoc* pContainer);
    ~CWebCntrItem() override;

    CWebDoc* GetDocument() const;

    // The whole client area of the item's view: the other program covers the view.
    void OnGetItemPosition(CRect& rPosition) override;
    // The other program ended the object by itself: the document forgets the item.
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
};
