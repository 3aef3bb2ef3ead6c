// COleServerDoc: a document that an OLE container can embed; its item and the container's requests.
#pragma once

#include "platform/ole/OleDocument.h"
#include "platform/ole/OleServerItem.h"

#include <memory>

class COleServerDoc : public COleDocument {
    DECLARE_DYNAMIC(COleServerDoc)

public:
    COleServerDoc();
    // Deletes the embedded item when it is auto-delete.
    ~COleServerDoc() override;

    // TRUE while a container holds the document (the class library's embedded flag).
    BOOL IsEmbedded() const { return m_bEmbedded; }
    // In-place activation comes with embedding across processes; until then never.
    BOOL IsInPlaceActive() const { return FALSE; }

    // The item that stands for the whole document, made by OnGetEmbeddedItem at the first call.
    COleServerItem* GetEmbeddedItem();

    // Shows the frames of the document's views (bShow) or hides them.
    virtual void OnShowDocument(BOOL bShow);
    // The container's names for itself and for the object.
    virtual void OnSetHostNames(LPCTSTR lpszHost, LPCTSTR lpszHostObj);
    // Sends the document to its container; a document of its own is saved to its file. TRUE when done.
    virtual BOOL OnUpdateDocument();

protected:
    // The class id its template is connected under, so the file names its server.
    CLSID GetStorageClassID() const override;
    // The new item for the whole document.
    virtual COleServerItem* OnGetEmbeddedItem() = 0;

private:
    COleServerItem* m_pEmbeddedItem = nullptr; // owned when auto-delete
};
