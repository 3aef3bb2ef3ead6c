// COleServerDoc: a server document.
#include "platform/ole/OleServerDoc.h"

#include "platform/classlib/Exception.h"
#include "platform/docview/CreateContext.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/ole/EmbedServer_p.h"
#include "platform/ole/OleIPFrameWnd.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WindowTable.h"

#include "platform/ole/OleTemplateServer.h"
#include "platform/user/WinUser.h"
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

IMPLEMENT_DYNAMIC(COleServerDoc, COleDocument)

namespace {

// The in-place frame lives inside another program's window, which keeps the display's keyboard: a press
// in the frame takes it, as a click in a window of its own would.
class CClickActivation : public QObject {
public:
    explicit CClickActivation(QWidget* pFrame) : QObject(pFrame), m_pFrame(pFrame) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::MouseButtonPress && pObject->isWidgetType() &&
            static_cast<QWidget*>(pObject)->window() == m_pFrame)
            // Asked at every press: the frame may count itself active while the container has the keyboard.
            if (QWindow* pWindow = m_pFrame->windowHandle())
                pWindow->requestActivate();
        return false;
    }

private:
    QWidget* m_pFrame; // not owned: the filter is its child
};

} // namespace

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
    // An embedded document has no frame until it is shown in a window of its own.
    if (bShow && IsEmbedded() && !GetFirstViewPosition() && m_pDocTemplate) {
        if (CFrameWnd* pFrame = m_pDocTemplate->CreateNewFrame(this, nullptr)) {
            CWinApp* pApp = AfxGetApp();
            if (pApp && !pApp->m_pMainWnd)
                pApp->m_pMainWnd = pFrame;
            m_pDocTemplate->InitialUpdateFrame(pFrame, this, TRUE);
            return;
        }
    }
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

void COleServerDoc::OnCloseDocument() {
    if (CEmbedServer* pServer = CEmbedServer::Get())
        pServer->OnDocumentClosed(this);
    COleDocument::OnCloseDocument();
}

BOOL COleServerDoc::OnOpenEmbedding(LPCTSTR lpszFileName) {
    IStorage* pStorage = nullptr;
    if (StgOpenStorage(lpszFileName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pStorage) !=
        S_OK) {
        TRACE("embedding: %s is no compound file\n", lpszFileName);
        return FALSE;
    }
    m_bEmbedded = TRUE;
    BOOL bLoaded = TRUE;
    try {
        DeleteContents();
        LoadFromStorage(pStorage);
    } catch (CException&) {
        bLoaded = FALSE;
    }
    pStorage->Release();
    SetModifiedFlag(FALSE);
    return bLoaded;
}

BOOL COleServerDoc::SaveToMemoryStorage(LPSTORAGE lpStorage) {
    try {
        SaveToStorage(lpStorage);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL COleServerDoc::ActivateInPlace() {
    if (m_pInPlaceFrame)
        return TRUE;
    CEmbedServer* pServer = CEmbedServer::Get();
    if (!pServer || !pServer->CanInPlace() || !m_pDocTemplate || !m_pDocTemplate->m_pOleFrameClass)
        return FALSE;
    auto* pFrame = dynamic_cast<COleIPFrameWnd*>(m_pDocTemplate->m_pOleFrameClass->CreateObject());
    if (!pFrame) {
        TRACE("embedding: the in-place frame class is no in-place frame\n");
        return FALSE;
    }
    CCreateContext context;
    context.m_pCurrentDoc = this;
    context.m_pNewViewClass =
        m_pDocTemplate->m_pOleViewClass ? m_pDocTemplate->m_pOleViewClass : m_pDocTemplate->m_pViewClass;
    context.m_pNewDocTemplate = m_pDocTemplate;
    int cx = 0, cy = 0;
    pServer->GetItemSize(cx, cy);
    pFrame->m_pInPlaceDoc = this;
    m_pInPlaceFrame = pFrame;
    // A window of its own, without a parent: the container's window takes it in.
    if (!pFrame->Create(nullptr, "", WS_POPUP | WS_CLIPCHILDREN,
                        CRect(0, 0, cx > 0 ? cx : 400, cy > 0 ? cy : 300), nullptr, nullptr, 0, &context)) {
        m_pInPlaceFrame = nullptr;
        return FALSE;
    }
    if (m_pDocTemplate->m_hMenuInPlaceServer)
        ::SetMenu(pFrame->m_hWnd, m_pDocTemplate->m_hMenuInPlaceServer);
    // The template's in-place keys are the frame's while it has the focus (the table stays the template's).
    if (m_pDocTemplate->m_hAccelInPlaceServer)
        pFrame->m_hAccelTable = m_pDocTemplate->m_hAccelInPlaceServer;
    // Going up from the frame through its parents ends at the container's outermost window.
    if (HWND hWndContainer = pServer->GetContainerWindow())
        if (orvwin::PWINDOW pRecord = orvwin::FindWindowRecord(pFrame->m_hWnd))
            pRecord->hWndOwner = hWndContainer;
    if (!pFrame->OnCreateControlBars(pFrame, pFrame)) {
        pFrame->DestroyWindow();
        m_pInPlaceFrame = nullptr;
        return FALSE;
    }
    if (QWidget* pWidget = WidgetFromHwnd(pFrame->m_hWnd))
        qApp->installEventFilter(new CClickActivation(pWidget));
    CWinApp* pApp = AfxGetApp();
    if (pApp)
        pApp->m_pMainWnd = pFrame;
    pFrame->RecalcLayout();
    pFrame->InitialUpdateFrame(this, TRUE);
    return m_pInPlaceFrame != nullptr;
}

void COleServerDoc::OnSetItemRects(int cx, int cy) {
    // The container sizes the frame's window inside its own, and the frame hears of it from the display.
    // Set from here, the size would be taken for a top-level window's, with the container's window
    // around it for a decoration, and the frame would shrink and move.
    (void)cx;
    (void)cy;
}

void COleServerDoc::RequestPositionChange(LPCRECT lpPosRect) {
    CEmbedServer* pServer = CEmbedServer::Get();
    if (lpPosRect && pServer && m_pInPlaceFrame)
        pServer->SendPositionRequest(*lpPosRect);
}

uint64_t COleServerDoc::GetInPlaceWindowId() const {
    if (!m_pInPlaceFrame || !m_pInPlaceFrame->m_hWnd)
        return 0;
    QWidget* pWidget = WidgetFromHwnd(m_pInPlaceFrame->m_hWnd);
    return pWidget ? static_cast<uint64_t>(pWidget->winId()) : 0;
}

BOOL COleServerDoc::IsShownInWindow() {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView ? pView->GetParentFrame() : nullptr;
        if (pFrame && pFrame->IsWindowVisible())
            return TRUE;
    }
    return FALSE;
}
