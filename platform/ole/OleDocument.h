// COleDocument: a document that can keep its archive in the "Contents" stream of a compound file.
#pragma once

#include "platform/docview/Document.h"
#include "platform/ole/Storage.h"

#include <vector>

class COleClientItem;

class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)

public:
    COleDocument();
    ~COleDocument() override;

    // With compound files on, the document's archive lives in the root storage's "Contents" stream and
    // the file is saved transacted: the old file stays until the whole new one is committed.
    void EnableCompoundFile(BOOL bEnable = TRUE);
    BOOL HasCompoundFile() const { return m_bCompoundFile; }

    // The document is modified when anything it holds reports a change. The document itself holds no
    // items here, so its own flag stands.
    virtual void UpdateModifiedFlag();

    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Deletes the document's items (other programs' objects), then the class library's.
    void DeleteContents() override;

    // The other programs' objects the document holds; it owns them. An item joins and leaves by itself.
    void AddItem(COleClientItem* pItem);
    void RemoveItem(COleClientItem* pItem);
    POSITION GetStartPosition() const;
    COleClientItem* GetNextClientItem(POSITION& pos) const;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

protected:
    // The class id written into the root storage; the null class id by default.
    virtual CLSID GetStorageClassID() const;
    // Reads and writes the archive through "Contents" of the storage; throw the class library's file
    // and archive exceptions.
    void LoadFromStorage(LPSTORAGE lpStorage);
    void SaveToStorage(LPSTORAGE lpStorage);

    BOOL m_bCompoundFile = FALSE;

private:
    void DeleteItems();

    std::vector<COleClientItem*> m_items; // owned
};
