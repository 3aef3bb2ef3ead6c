// COleServerDoc: a document that an OLE container can embed; its item and the container's requests.
#pragma once

#include "platform/ole/OleDocument.h"
#include "platform/ole/OleServerItem.h"

#include <cstdint>
#include <memory>

class COleIPFrameWnd;

class COleServerDoc : public COleDocument {
    DECLARE_DYNAMIC(COleServerDoc)

public:
    COleServerDoc();
    // Deletes the embedded item when it is auto-delete.
    ~COleServerDoc() override;

    // TRUE while a container holds the document (the class library's embedded flag).
    BOOL IsEmbedded() const { return m_bEmbedded; }
    // TRUE while the document's in-place frame is shown inside its container.
    BOOL IsInPlaceActive() const { return m_pInPlaceFrame != nullptr; }
    COleIPFrameWnd* GetInPlaceFrame() const { return m_pInPlaceFrame; }

    // The item that stands for the whole document, made by OnGetEmbeddedItem at the first call.
    COleServerItem* GetEmbeddedItem();

    // Shows the frames of the document's views (bShow) or hides them.
    virtual void OnShowDocument(BOOL bShow);
    // The container's names for itself and for the object.
    virtual void OnSetHostNames(LPCTSTR lpszHost, LPCTSTR lpszHostObj);
    // Sends the document to its container; a document of its own is saved to its file. TRUE when done.
    virtual BOOL OnUpdateDocument();
    // Tells a container that the document closed, then the class library's close.
    void OnCloseDocument() override;

    // The container's requests (the embedding link calls them).
    // Reads the object's file as an embedded document: its storage's "Contents". FALSE on failure.
    virtual BOOL OnOpenEmbedding(LPCTSTR lpszFileName);
    // Creates the in-place frame of the template's in-place class around a new view, sized as the
    // container asks, shows it and makes it the program's main window. FALSE when it cannot.
    virtual BOOL ActivateInPlace();
    // The container gave the object another size in pixels.
    virtual void OnSetItemRects(int cx, int cy);
    // Asks the container to give the in-place object the place lpPosRect, relative to the in-place
    // window's place now (its top left at 0, 0); the container answers with new item rectangles.
    void RequestPositionChange(LPCRECT lpPosRect);
    // The native window id of the in-place frame, 0 without one.
    uint64_t GetInPlaceWindowId() const;
    // TRUE when a frame of the document shows it in a window of its own.
    BOOL IsShownInWindow();
    // Writes the document's archive into the storage as a save would. FALSE on failure.
    BOOL SaveToMemoryStorage(LPSTORAGE lpStorage);

protected:
    // The class id its template is connected under, so the file names its server.
    CLSID GetStorageClassID() const override;
    // The new item for the whole document.
    virtual COleServerItem* OnGetEmbeddedItem() = 0;

private:
    COleServerItem* m_pEmbeddedItem = nullptr; // owned when auto-delete
    COleIPFrameWnd* m_pInPlaceFrame = nullptr; // not owned: the frame deletes itself with its window
    friend class COleIPFrameWnd;
};
