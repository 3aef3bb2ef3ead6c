// COleBaseFrame: the in-place frame of the internet programs.
#include "framework/OleBase/OleBaseFrame.h"

#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/ControlBar.h"
#include "platform/docview/CreateContext.h"
#include "platform/docview/View.h"
#include "platform/kernel/Trace.h"
#include "platform/suitelibs/ToolBar.h"

// Runs one in-place session of an embedded document. The bars are built in the container's frame,
// the document's own views are hidden and the document is connected when the client area is made;
// destruction disconnects it, destroys the bars and shows the views again. m_pServerDoc, taken
// from the create context, carries this through the later handlers; it stays null without a
// COleBaseDoc, and the document steps are then skipped.
IMPLEMENT_DYNCREATE(COleBaseFrame, COleIPFrameWnd)

BEGIN_MESSAGE_MAP(COleBaseFrame, COleIPFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

COleBaseApp* BaseApp() {
    return dynamic_cast<COleBaseApp*>(AfxGetApp());
}

// Shows or hides the document's own views (those outside this frame).
void ShowDocumentViews(COleBaseDoc* pDoc, CFrameWnd* pFrame, int nCmdShow) {
    if (!pDoc || pDoc->m_bViewsShownInPlace)
        return;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* pView = pDoc->GetNextView(pos);
        // The document's list may also hold the view inside this frame; the parent test keeps that
        // one untouched.
        if (pView && pView->GetSafeHwnd() && pView->GetParentFrame() != pFrame)
            pView->ShowWindow(nCmdShow);
    }
}

} // namespace

COleBaseFrame::COleBaseFrame() = default;

COleBaseFrame::~COleBaseFrame() = default;

int COleBaseFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (COleIPFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndResizeBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_RESIZE_BAR)) {
        TRACE("Failed to create resize bar\n");
        return -1;
    }
    m_dropTarget.Register(this);
    return 0;
}

int COleBaseFrame::AddToolBar(CFrameWnd* pContainerFrame, const UINT* pButtons, int nButtons,
                              const char* pszTitle, UINT nDockBarID, LPCRECT pRect) {
    const int nIndex = m_toolBars.AddToolBar(pszTitle, pButtons, nButtons);
    if (nIndex == -1) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    CToolBar* pBar = m_toolBars.GetToolBar(nIndex);
    // Without a container frame the bar stays in m_toolBars undocked, and its index is still
    // returned.
    if (pBar && pContainerFrame) {
        pBar->EnableDocking(CBRS_ALIGN_ANY);
        AfxDockControlBar(pContainerFrame, pBar, nDockBarID, pRect);
    }
    return nIndex;
}

BOOL COleBaseFrame::OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* /*pWndDoc*/) {
    AfxEnableFrameDocking(pWndFrame, CBRS_ALIGN_ANY);
    COleBaseApp* pApp = BaseApp();
    UINT nBitmapID = 0;
    const UINT* pButtons = nullptr;
    int nButtons = 0;
    if (pApp)
        pApp->GetToolBarInfo(nBitmapID, pButtons, nButtons);
    if (!m_toolBars.Create(pWndFrame, nBitmapID, pButtons, nButtons, this)) {
        TRACE("Failed to create toolbars\n");
        return FALSE;
    }
    if (pApp) {
        // The application must know this frame and its bars before any are filled in:
        // CreateDefaultToolBars takes no arguments, and AddToolBar is reached through the
        // application.
        pApp->SetFrameBars(this, pWndFrame, &m_toolBars, nullptr);
        if (!m_toolBars.Load())
            pApp->CreateDefaultToolBars();
        pApp->OnToolBarsLoaded();
    }
    // A document in place has no file of its own to make, open, save or close.
    for (int i = 0; i < m_toolBars.GetCount(); ++i) {
        CToolBar* pBar = m_toolBars.GetToolBar(i);
        if (!pBar)
            continue;
        for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE}) {
            // Looked up afresh for each command, since deleting a button moves the ones behind it;
            // a negative index means the bar lacks the command.
            const int nButton = pBar->CommandToIndex(nID);
            if (nButton >= 0)
                pBar->DeleteButton(nButton);
        }
    }
    return TRUE;
}

BOOL COleBaseFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    m_pServerDoc = pContext ? dynamic_cast<COleBaseDoc*>(pContext->m_pCurrentDoc) : nullptr;
    // Hides the ordinary views before the base class makes the in-place one; connecting waits
    // until after that call.
    ShowDocumentViews(m_pServerDoc, this, SW_HIDE);
    const BOOL bCreated = COleIPFrameWnd::OnCreateClient(lpcs, pContext);
    if (m_pServerDoc)
        m_pServerDoc->ConnectOnFirstShow();
    return bCreated;
}

void COleBaseFrame::PostNcDestroy() {
    // Must precede the base call, which may delete this frame and m_pServerDoc with it.
    ShowDocumentViews(m_pServerDoc, this, SW_SHOW);
    COleIPFrameWnd::PostNcDestroy();
}

void COleBaseFrame::OnClose() {
    // Saved before the base class closes the frame, and only while visible, so a hidden frame does
    // not overwrite the stored layout.
    if (IsWindowVisible())
        m_toolBars.Save();
    COleIPFrameWnd::OnClose();
}

void COleBaseFrame::OnDestroy() {
    if (m_pServerDoc)
        m_pServerDoc->DisconnectIfConnected();
    COleIPFrameWnd::OnDestroy();
    m_toolBars.Destroy();
}
