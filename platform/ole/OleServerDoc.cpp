// COleServerDoc: a server document.
#include "platform/ole/OleServerDoc.h"

#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/ole/OleTemplateServer.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNAMIC(COleServerDoc, COleDocument)

COleServerDoc::COleServerDoc() = default;

COleServerDoc::~COleServerDoc() {
    if (m_pEmbeddedItem && m_pEmbeddedItem->IsAutoDelete())
        delete m_pEmbeddedItem;
}

COleServerItem* COleServerDoc::GetEmbeddedItem() {
    if (!m_pEmbeddedItem)
        m_pEmbeddedItem = OnGetEmbeddedItem();
    return m_pEmbeddedItem;
}

void COleServerDoc::OnShowDocument(BOOL bShow) {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView ? pView->GetParentFrame() : nullptr;
        if (!pFrame)
            continue;
        if (bShow)
            pFrame->ActivateFrame();
        else
            pFrame->ShowWindow(SW_HIDE);
    }
}

void COleServerDoc::OnSetHostNames(LPCTSTR lpszHost, LPCTSTR lpszHostObj) {
    (void)lpszHost;
    (void)lpszHostObj;
}

BOOL COleServerDoc::OnUpdateDocument() {
    UpdateModifiedFlag();
    if (!IsModified())
        return TRUE;
    if (!IsEmbedded())
        return DoFileSave();
    // No link to a container exists yet to take the document; the change stays pending.
    return FALSE;
}

CLSID COleServerDoc::GetStorageClassID() const {
    CLSID clsid = CLSID_NULL;
    if (!COleTemplateServer::FindClassID(m_pDocTemplate, clsid))
        return COleDocument::GetStorageClassID();
    return clsid;
}
