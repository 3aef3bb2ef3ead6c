// COleServerItem: what a server document shows of itself inside a container.
#pragma once

#include "platform/classlib/Object.h"
#include "platform/classlib/Point.h"
#include "platform/types/WinTypes.h"

class CArchive;
class CDC;
class COleServerDoc;

// Aspects of an item's drawing.
typedef enum tagDVASPECT {
    DVASPECT_CONTENT = 1,
    DVASPECT_THUMBNAIL = 2,
    DVASPECT_ICON = 4,
    DVASPECT_DOCPRINT = 8,
} DVASPECT;

class COleServerItem : public CObject {
    DECLARE_DYNAMIC(COleServerItem)

public:
    // pServerDoc is not owned; bAutoDelete tells the document to delete the item with itself.
    COleServerItem(COleServerDoc* pServerDoc, BOOL bAutoDelete);
    ~COleServerItem() override;

    COleServerDoc* GetDocument() const { return m_pDocument; }
    BOOL IsAutoDelete() const { return m_bAutoDelete; }

    // The item's data: the document's own archive by default.
    void Serialize(CArchive& ar) override;
    // Draws the item into the container's DC and says its size (HIMETRIC); FALSE when it draws nothing.
    virtual BOOL OnDraw(CDC* pDC, CSize& rSize);
    // The item's size in HIMETRIC for the aspect; FALSE when it has none.
    virtual BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize);
    // The container's verb: the show verbs show the item (OnShow), open opens it in a window (OnOpen).
    virtual void OnDoVerb(LONG iVerb);
    // Activates the document in place where the container can hold it, else opens it.
    virtual void OnShow();
    // Shows the document in a window of its own.
    virtual void OnOpen();

protected:
    COleServerDoc* m_pDocument; // not owned
    BOOL m_bAutoDelete;
};
