// CDocTemplate: ties a document class to its frame and view classes, its resources and its strings.
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/CmdTarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The parts of the document string, string resource nIDResource: "\n"-separated fields in this order.
    enum DocStringIndex {
        windowTitle,     // the main window's title of a single-document program
        docName,         // the base of the default document names
        fileNewName,     // the name in the File New list
        filterName,      // "Web Files (*.web)"
        filterExt,       // ".web"
        regFileTypeId,   // the type's registry name
        regFileTypeName, // the type's readable name
    };

    ~CDocTemplate() override;

    // The field of the document string, FALSE with an empty text when there is none.
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
    // Reads the document string; the constructor does not, since the program's resources may not be
    // registered yet. Called again by GetDocString while it has not been read.
    virtual void LoadTemplate();

    // Documents of the template. AddDocument makes the template the document's.
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;

    // A new document of the template's class, added to the template; null when it cannot be made.
    virtual CDocument* CreateNewDocument();
    // A new frame (LoadFrame with the resource id) whose client is a new view on pDoc; null on failure.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // OnInitialUpdate of the frame's views, then the frame shown when bMakeVisible.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // A new empty document (lpszPathName null) or the document read from the file; null on failure.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    // SaveModified of every document; FALSE as soon as one refuses.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

    // What the OLE registration needs: the menus and accelerators the server shows while embedded and
    // while in place (loaded from the program's resources by these ids), and the in-place frame's class.
    void SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer = 0,
                       CRuntimeClass* pOleFrameClass = nullptr, CRuntimeClass* pOleViewClass = nullptr);
    // The resources shown while another program's document is active in place in this one.
    void SetContainerInfo(UINT nIDOleInPlaceContainer);

    UINT GetResourceID() const { return m_nIDResource; }

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;   // the document's class
    CRuntimeClass* m_pFrameClass; // the frame's class
    CRuntimeClass* m_pViewClass;  // the view's class
    CString m_strDocStrings;
    BOOL m_bDocStringsLoaded = FALSE;

    UINT m_nIDServerResource = 0;
    UINT m_nIDEmbeddingResource = 0;
    UINT m_nIDContainerResource = 0;
    CRuntimeClass* m_pOleFrameClass = nullptr;
    CRuntimeClass* m_pOleViewClass = nullptr;
    // Plain handles of menus and accelerators, null where the resource does not exist. The program may
    // replace them; the template never destroys them (they live as long as the program).
    HMENU m_hMenuInPlace = nullptr;
    HACCEL m_hAccelInPlace = nullptr;
    HMENU m_hMenuEmbedding = nullptr;
    HACCEL m_hAccelEmbedding = nullptr;
    HMENU m_hMenuInPlaceServer = nullptr;
    HACCEL m_hAccelInPlaceServer = nullptr;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
};
