// CFrameWnd: the frame window class on QMainWindow, its creation, closing, layout and command routing.
#include "platform/user/FrameWnd.h"

#include "platform/classlib/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/user/QtWindow.h"

#include <QMainWindow>

#include <mutex>

namespace {

// Runs a frame window on a QMainWindow whose central widget holds the children. LoadFrame goes
// through Create to CreateEx, PreCreateWindow fills in the window class, and OnCreate builds the
// client and lays it out; later size changes repeat the layout. Commands and focus go to
// m_pViewActive first. The object deletes itself in PostNcDestroy, so it must be allocated with
// new.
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

bool IsDefaultRect(const RECT& rect) {
    return rect.left == CFrameWnd::rectDefault.left && rect.top == CFrameWnd::rectDefault.top &&
           rect.right == CFrameWnd::rectDefault.right && rect.bottom == CFrameWnd::rectDefault.bottom;
}

} // namespace

// Right and bottom are 0 here, so this is a marker to compare against and not a usable rectangle.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    RegisterFrameClass();
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    m_strTitle = lpszWindowName;
    // A resource id packed into the pointer is not readable text, so only a real string is kept.
    m_strMenuName = lpszMenuName && !IS_INTRESOURCE(lpszMenuName) ? lpszMenuName : "";
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // Subtracting the edges of rectDefault would give no meaningful size, so CW_USEDEFAULT stays
    // in all four values. A rect of 10, 20, 310, 220 gives x 10, y 20, cx 300, cy 200.
    if (!IsDefaultRect(rect)) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    // WS_CHILD is masked out even when a parent is given.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, x, y, cx, cy,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString strTitle;
    CWinApp* pApp = AfxGetApp();
    char szText[1024];
    // Without a string for this id the title stays empty and the frame is still created.
    if (LoadString(pApp ? pApp->m_hInstance : nullptr, nIDResource, szText, sizeof szText) > 0) {
        strTitle = szText;
        // Only the part before the first newline is the title: "Editor\nText" gives "Editor".
        if (int nEnd = strTitle.Find('\n'); nEnd >= 0)
            strTitle = strTitle.Left(nEnd);
    }
    return Create(nullptr, strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
                  pContext);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // -1 picks the command from the current state: a hidden frame is shown normally, a minimized
    // one restored, another just shown.
    if (nCmdShow == -1)
        nCmdShow = !IsWindowVisible() ? SW_SHOWNORMAL : IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    if (IsWindowVisible())
        BringWindowToTop();
}

void CFrameWnd::SetTitle(LPCTSTR lpszTitle) {
    // Only stored; the window shows it once OnUpdateFrameTitle runs.
    m_strTitle = lpszTitle;
}

CString CFrameWnd::GetTitle() const {
    return m_strTitle;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL) {
    SetWindowText(m_strTitle);
}

void CFrameWnd::SetActiveView(CWnd* pViewNew, BOOL bNotify) {
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify && pViewNew->m_hWnd)
        pViewNew->SetFocus();
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    // Only the child with this id is resized, to the whole client area; without one, nothing
    // moves.
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        CRect rc;
        GetClientRect(&rc);
        pPane->MoveWindow(&rc, TRUE);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view, then the frame, then the application; the first to return TRUE ends the route.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    return TRUE;
}

void CFrameWnd::PostNcDestroy() {
    // No member may be touched after this.
    delete this;
}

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
    // Documents get their say here once the document classes exist.
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client size, so the pane keeps its last one.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    // Without a view window the frame handles the focus itself.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    return 0;
}
