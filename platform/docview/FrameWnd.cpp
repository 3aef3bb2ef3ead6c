// CFrameWnd: the frame window class on QMainWindow, its creation, closing, layout and command routing.
#include "platform/docview/FrameWnd.h"

#include "platform/docview/ControlBar.h"
#include "platform/docview/CreateContext.h"
#include "platform/docview/Document.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/user/QtWindow.h"

#include <QMainWindow>

#include <mutex>

namespace {

// Runs a top-level window that hosts one main pane and stands between the user, the active view,
// its document and the application. LoadFrame goes through Create, whose window creation calls
// OnCreate; there OnCreateClient builds the view and RecalcLayout stretches it over the client
// area. InitialUpdateFrame comes afterwards, as it expects the views to exist. m_pViewActive is
// the shared state behind command routing, focus, title and closing, so it must not outlive its
// window. Closing asks the document first, and the object deletes itself once its window is gone.
void RegisterFrameClass() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        AfxRegisterWidgetClass(AFX_WNDFRAMEORVIEW, [](QWidget* pParent, const CREATESTRUCT&) -> QWidget* {
            auto* pMain = new QMainWindow(pParent);
            // The central widget is the frame's client area: views and other children live in it.
            pMain->setCentralWidget(new QWidget(pMain));
            return pMain;
        });
    });
}

// Tells the "let the system choose" marker from a real rectangle. The marker must be caught before
// any width is computed: its right edge is 0 and its left edge CW_USEDEFAULT, so the subtraction
// in Create would overflow.
bool IsDefaultRect(const RECT& rect) {
    return rect.left == CFrameWnd::rectDefault.left && rect.top == CFrameWnd::rectDefault.top &&
           rect.right == CFrameWnd::rectDefault.right && rect.bottom == CFrameWnd::rectDefault.bottom;
}

// The accelerator table of a window that is a frame; null for every other window.
HACCEL FrameAccelerators(HWND hWnd) {
    // The cast yields null for a null pointer as well as for a window of another class, so one
    // test covers both.
    auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWnd));
    return pFrame != nullptr ? pFrame->m_hAccelTable : nullptr;
}

} // namespace

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

// Registers the frame class before the window is made, because creation by that name needs it. A
// class name given by the caller is kept; only a null one is replaced.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    RegisterFrameClass();
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    return TRUE;
}

// Creates the window first and attaches the menu afterwards, so OnCreate and the views made in it
// run before the menu bar exists. pContext travels as the creation parameter and comes back in
// OnCreate as lpCreateParams.
BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    m_strTitle = lpszWindowName;
    // A menu given by number is an integer packed in a pointer and must not be read as text, so it
    // leaves the name empty. That is the case for LoadFrame.
    m_strMenuName = lpszMenuName && !IS_INTRESOURCE(lpszMenuName) ? lpszMenuName : "";
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (!IsDefaultRect(rect)) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    // WS_CHILD is stripped so that the window stays top-level even when the caller passes that
    // style; the parent's handle then names an owner.
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, x, y, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext))
        return FALSE;
    // Installs the lookup from window handle to accelerator table. It reads m_hAccelTable at the
    // time of the call, so a table assigned after Create, as LoadFrame does, still takes effect.
    AfxHookFrameAccelerators(&FrameAccelerators);
    // A frame without a menu of that name simply has no menu bar.
    if (lpszMenuName != nullptr) {
        CWinApp* pApp = AfxGetApp();
        HINSTANCE hInstance = pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr);
        if (HMENU hMenu = ::LoadMenu(hInstance, lpszMenuName))
            ::SetMenu(m_hWnd, hMenu);
    }
    return TRUE;
}

// Uses one resource id for the title string, the menu and the accelerator table. A missing string
// leaves the title empty and does not stop the creation.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString strTitle;
    CWinApp* pApp = AfxGetApp();
    char szText[1024];
    if (LoadString(pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr), nIDResource,
                   szText, sizeof szText) > 0) {
        strTitle = szText;
        // Only the first part of the string is the title: "Editor\nDoc" gives "Editor".
        if (int nEnd = strTitle.Find('\n'); nEnd >= 0)
            strTitle = strTitle.Left(nEnd);
    }
    if (!Create(nullptr, strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
                pContext))
        return FALSE;
    // Remembers the menu that Create attached, so OnDestroy can destroy it even if another menu is
    // showing by then.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    m_hAccelTable = LoadAccelerators(pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr),
                                     MAKEINTRESOURCE(nIDResource));
    return TRUE;
}

// With -1 the visibility test comes first: a hidden frame is shown normally, a visible but
// minimised one is restored, and any other keeps its size and state.
void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1)
        nCmdShow = !IsWindowVisible() ? SW_SHOWNORMAL : IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    // With a command such as SW_HIDE the frame stays invisible and is not raised.
    if (IsWindowVisible())
        BringWindowToTop();
}

// Stores the base title only. The caption changes at the next OnUpdateFrameTitle.
void CFrameWnd::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
}

CString CFrameWnd::GetTitle() const {
    return m_strTitle;
}

// With title "Editor" and a document "Report" the caption becomes "Report - Editor", or just
// "Report" when the base title is empty. This needs FWS_ADDTOTITLE in the style, which is in
// LoadFrame's default style but not in Create's; without it the base title stands alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && pDoc && !pDoc->GetTitle().IsEmpty())
        SetWindowText(m_strTitle.IsEmpty() ? pDoc->GetTitle() : pDoc->GetTitle() + " - " + m_strTitle);
    else
        SetWindowText(m_strTitle);
}

// Gives null when a plain child window stands in as the active view, and GetActiveDocument then
// gives null too.
CView* CFrameWnd::GetActiveView() const {
    return dynamic_cast<CView*>(m_pViewActive);
}

// Switches in a fixed order: the old view is told while no view is active, then the new one is
// stored and told. Setting the same view again skips the notifications but still gives it the
// focus. With bNotify FALSE neither notification nor focus change happens.
void CFrameWnd::SetActiveView(CWnd* pViewNew, BOOL bNotify) {
    CView* pOld = GetActiveView();
    CView* pNew = dynamic_cast<CView*>(pViewNew);
    if (pViewNew != m_pViewActive) {
        m_pViewActive = nullptr; // no commands reach a view while it is told it loses the activation
        if (bNotify && pOld)
            pOld->OnActivateView(FALSE, pNew, pOld);
        m_pViewActive = pViewNew;
        if (bNotify && pNew)
            pNew->OnActivateView(TRUE, pNew, pOld);
    }
    if (pViewNew && bNotify && pViewNew->m_hWnd)
        pViewNew->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

// Falls back to the first pane when no view is active yet, and sets it without notification
// because it has not had its first update. The updates come before the title and before the frame
// is shown, so the window appears with its content ready.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CView* pView = GetActiveView();
    if (!pView)
        pView = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
    if (pView && !GetActiveView())
        SetActiveView(pView, FALSE);
    // Every view of this frame gets its first update, the active one included.
    if (pDoc) {
        POSITION pos = pDoc->GetFirstViewPosition();
        while (pos) {
            // GetNextView advances pos. A document may have views in several frames, so those
            // under another frame are passed over.
            CView* pDocView = pDoc->GetNextView(pos);
            if (pDocView->GetParentFrame() == this)
                pDocView->OnInitialUpdate();
        }
    } else if (pView) {
        pView->OnInitialUpdate();
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        ActivateFrame();
        if (pView && pView->m_hWnd)
            SetActiveView(pView, TRUE);
    }
}

// Without a first pane there is nothing to place. OnCreate calls this once the client is built,
// and OnSize repeats it for later sizes.
void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        CRect rc;
        GetClientRect(&rc);
        pPane->MoveWindow(&rc, TRUE);
    }
}

// Stops at the first target that handles the command. It tests m_pViewActive itself and not
// GetActiveView, so that a plain child window standing in for a view also receives commands.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A missing context or view class is no error: the frame is created without a pane. Only a failed
// view creation stops the frame.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass && !CreateView(pContext, AFX_IDW_PANE_FIRST))
        return FALSE;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass ||
        !pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd))) {
        TRACE("Cannot create a view without a window class\n");
        return nullptr;
    }
    // The cast is valid only because the check above has established that the class derives from
    // CWnd.
    auto* pView = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
    if (!pView) {
        TRACE("Cannot create a view of class %s\n", pContext->m_pNewViewClass->m_lpszClassName);
        return nullptr;
    }
    // A view that fails in OnCreate has deleted itself (PostNcDestroy); one whose window never came to
    // be has not.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext)) {
        TRACE("Failed to create the view window\n");
        return nullptr;
    }
    return pView;
}

// The frame must therefore come from new, and no member may be used once the window's destruction
// has led here.
void CFrameWnd::PostNcDestroy() {
    delete this;
}

// Clears the active view without notification, so a view being destroyed gets no OnActivateView
// call and no focus is moved.
void CFrameWnd::OnDescendantDestroyed(CWnd* pWnd) {
    if (GetActiveView() == pWnd)
        SetActiveView(nullptr, FALSE);
}

// Returning -1 makes the window creation fail, which Create reports as FALSE.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!OnCreateClient(lpCreateStruct, static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams))) {
        TRACE("Failed to create client pane of the frame\n");
        return -1;
    }
    RecalcLayout();
    return 0;
}

void CFrameWnd::OnClose() {
    // The document can refuse here, before anything has been closed.
    CDocument* pDocument = GetActiveDocument();
    if (pDocument && !pDocument->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        if (!pDocument && !pApp->SaveAllModified())
            return;
        // Closing the documents destroys their frames, this one among them.
        pApp->CloseAllDocuments(FALSE);
        // Asks the application and not this object, because the frame may have been deleted along
        // with its document. A null main window means just that, and no member may be touched.
        if (!pApp->m_pMainWnd)
            return;
        // The earlier pointer may refer to a document that has just been closed, so it is fetched
        // again.
        pDocument = GetActiveDocument();
    }
    if (pDocument)
        pDocument->PreCloseFrame(this);
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The frame's own menu goes with the window, as Win32 destroys a window's menu; a menu that another
    // owner lent it (a shared menu) stays that owner's.
    const HMENU hShown = ::GetMenu(m_hWnd);
    // If LoadFrame loaded menu A and a shared menu B is showing, A is destroyed and B is merely
    // detached. With no remembered menu, the one showing counts as the frame's own.
    const HMENU hOwn = m_hMenuDefault ? m_hMenuDefault : hShown;
    if (hShown)
        ::SetMenu(m_hWnd, nullptr);
    if (hOwn)
        ::DestroyMenu(hOwn);
    m_hMenuDefault = nullptr;
    CWnd::OnDestroy();
}

// A minimised frame has no useful client area, so the pane keeps its last size.
void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// Passes the focus on to the active view, so that typing reaches it when the frame itself is
// activated.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // The application's idle pass reaches the main window's descendants itself; any other frame passes
    // the update on to its bars.
    CWinApp* pApp = AfxGetApp();
    // A child frame counts as reached too, since it is a descendant of another window. Sending
    // again would update its bars twice.
    const bool bReachedByApp = pApp && (pApp->m_pMainWnd == this || (GetStyle() & WS_CHILD));
    if (!bReachedByApp && m_hWnd)
        SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
    return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    if (!bSysMenu && pPopupMenu)
        AfxUpdateMenuCmdUI(this, pPopupMenu, m_bAutoMenuEnable);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    AfxEnableFrameDocking(this, dwDockStyle);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    AfxDockControlBar(this, pBar, nDockBarID, lpRect);
}

CWnd* CFrameWnd::GetMessageBar() {
    return m_hWnd ? GetDlgItem(AFX_IDW_STATUS_BAR) : nullptr;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    if (CWnd* pBar = GetMessageBar())
        pBar->SetWindowText(lpszText ? lpszText : "");
}

// Shows the first line of the string: "Opens a file\nOpen" gives "Opens a file". An id of 0 or
// without a string clears the bar.
void CFrameWnd::SetMessageText(UINT nID) {
    CString strPrompt;
    char szText[1024];
    CWinApp* pApp = AfxGetApp();
    HINSTANCE hInstance = pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr);
    if (nID != 0 && LoadString(hInstance, nID, szText, sizeof szText) > 0) {
        strPrompt = szText;
        if (int nEnd = strPrompt.Find('\n'); nEnd >= 0)
            strPrompt = strPrompt.Left(nEnd);
    }
    SetMessageText(strPrompt);
}
