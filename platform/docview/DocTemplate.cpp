// CDocTemplate: the document strings, the creation of documents, frames and views, and the OLE resources.
#include "platform/docview/DocTemplate.h"

#include "platform/docview/CreateContext.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"

#include <vector>

namespace {

// The program's resources: its own module unless the application names another.
HINSTANCE ResourceInstance() {
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr);
}

} // namespace

// A template links its documents through their m_pDocTemplate pointer and builds objects from the
// runtime classes it was given. The list of documents belongs to derived classes, which supply
// GetFirstDocPosition and GetNextDoc; the save and close loops here rely on them.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
    // LoadString cuts a string that does not fit, so at most 4095 characters and the terminator
    // arrive here. It returns 0 when the resource does not exist.
    std::vector<char> buffer(4096);
    int nLength =
        LoadString(ResourceInstance(), m_nIDResource, buffer.data(), static_cast<int>(buffer.size()));
    m_strDocStrings = nLength > 0 ? CString(buffer.data()) : CString();
    // A missing or empty string leaves the flag FALSE, so each later GetDocString tries the load
    // again.
    m_bDocStringsLoaded = nLength > 0;
}

// Skips one newline per field before the wanted one, then copies up to the next newline or the
// end. With "Main\nSheet\n\nSheets", docName starts at 5 and ends at 10, giving "Sheet";
// fileNewName is present but empty, so it returns TRUE with an empty text; filterExt runs out of
// newlines and returns FALSE.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
    if (!m_bDocStringsLoaded)
        const_cast<CDocTemplate*>(this)->LoadTemplate();
    rString.Empty();
    int nStart = 0;
    for (int i = 0; i < index; ++i) {
        int nEnd = m_strDocStrings.Find('\n', nStart);
        if (nEnd < 0)
            return FALSE;
        nStart = nEnd + 1;
    }
    // A start equal to the length is still a field, the empty one after a final newline. A wholly
    // empty string has no fields, not even the first.
    if (nStart > m_strDocStrings.GetLength() || (nStart == 0 && m_strDocStrings.IsEmpty()))
        return FALSE;
    int nEnd = m_strDocStrings.Find('\n', nStart);
    rString = nEnd < 0 ? m_strDocStrings.Mid(nStart) : m_strDocStrings.Mid(nStart, nEnd - nStart);
    return TRUE;
}

// Sets only the back pointer; a derived template that keeps a list has to extend this.
void CDocTemplate::AddDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    // A document that has since been given to another template keeps that newer link.
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) {
        TRACE("The document template has no document class\n");
        return nullptr;
    }
    CObject* pObject = m_pDocClass->CreateObject();
    auto* pDoc = dynamic_cast<CDocument*>(pObject);
    if (!pDoc) {
        TRACE("Cannot create a document of class %s\n", m_pDocClass->m_lpszClassName);
        // The object exists but is of the wrong class, or is null; delete accepts both.
        delete pObject;
        return nullptr;
    }
    // The virtual call lets a derived template enter the document in its own list as well.
    AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    // The context is a local, so the frame and its views may use it only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass) {
        TRACE("The document template has no frame class\n");
        return nullptr;
    }
    CObject* pObject = m_pFrameClass->CreateObject();
    auto* pFrame = dynamic_cast<CFrameWnd*>(pObject);
    if (!pFrame) {
        TRACE("Cannot create a frame of class %s\n", m_pFrameClass->m_lpszClassName);
        delete pObject;
        return nullptr;
    }
    // A frame whose window failed has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        TRACE("Failed to create the document's frame\n");
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    POSITION pos = GetFirstDocPosition();
    // GetNextDoc moves the position on before the document is asked. Documents saved before one
    // refuses stay saved.
    while (pos)
        if (CDocument* pDoc = GetNextDoc(pos); pDoc && !pDoc->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Closing deletes the documents, so the list is taken first.
    std::vector<CDocument*> docs;
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (CDocument* pDoc = GetNextDoc(pos))
            docs.push_back(pDoc);
    // CDocument::OnCloseDocument does not ask about unsaved changes, so a caller who wants the
    // question runs SaveAllModified first.
    for (CDocument* pDoc : docs)
        pDoc->OnCloseDocument();
}

void CDocTemplate::SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer,
                                 CRuntimeClass* pOleFrameClass, CRuntimeClass* pOleViewClass) {
    m_nIDEmbeddingResource = nIDOleEmbedding;
    m_nIDServerResource = nIDOleInPlaceServer;
    m_pOleFrameClass = pOleFrameClass;
    m_pOleViewClass = pOleViewClass;
    HINSTANCE hInstance = ResourceInstance();
    // One id names both the menu and the accelerator table. An id of 0 skips the load and leaves
    // the handles as they were.
    if (nIDOleEmbedding) {
        m_hMenuEmbedding = LoadMenu(hInstance, MAKEINTRESOURCE(nIDOleEmbedding));
        m_hAccelEmbedding = LoadAccelerators(hInstance, MAKEINTRESOURCE(nIDOleEmbedding));
    }
    if (nIDOleInPlaceServer) {
        m_hMenuInPlaceServer = LoadMenu(hInstance, MAKEINTRESOURCE(nIDOleInPlaceServer));
        m_hAccelInPlaceServer = LoadAccelerators(hInstance, MAKEINTRESOURCE(nIDOleInPlaceServer));
    }
}

void CDocTemplate::SetContainerInfo(UINT nIDOleInPlaceContainer) {
    m_nIDContainerResource = nIDOleInPlaceContainer;
    HINSTANCE hInstance = ResourceInstance();
    m_hMenuInPlace = LoadMenu(hInstance, MAKEINTRESOURCE(nIDOleInPlaceContainer));
    m_hAccelInPlace = LoadAccelerators(hInstance, MAKEINTRESOURCE(nIDOleInPlaceContainer));
}
