// CSingleDocTemplate: a template with at most one document at a time, which a new or opened file reuses.
#pragma once

#include "platform/docview/DocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)

public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    // Deletes a document left without views; one that still has views is only detached.
    ~CSingleDocTemplate() override;

    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    // The first call creates the document, its frame and view; later calls ask the document to save its
    // changes and reuse it. Returns the document, or null when it could not be made or read (an
    // existing document then stays as it was, or empty when reading had already emptied it).
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // "Untitled", or the document string's base name.
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CDocument* m_pOnlyDoc = nullptr; // not owned: the document deletes itself when closed
};
