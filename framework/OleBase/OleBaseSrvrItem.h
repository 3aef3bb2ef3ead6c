// COleBaseSrvrItem: the embedded item of a base document; it sizes and stores itself through the document.
#pragma once

#include "platform/ole/OleServerItem.h"

class COleBaseDoc;

class COleBaseSrvrItem : public COleServerItem {
    DECLARE_DYNAMIC(COleBaseSrvrItem)

public:
    // Made by the document when the class library asks for its item; deleted with the document.
    explicit COleBaseSrvrItem(COleBaseDoc* pDoc);

    COleBaseDoc* GetDocument() const;

    // The content aspect has the document's item extent (HIMETRIC); other aspects the class library's.
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
    // A plain placeholder: the item extent (HIMETRIC) as the window of an anisotropic mapping, filled with
    // the button face and outlined in white. TRUE.
    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    // A document without a URL is not shown (EnsureURL); a shown one connects at its first show.
    void OnShow() override;
};
