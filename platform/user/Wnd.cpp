// CWnd: attaching objects to windows, the window procedure through the message map, and the wrappers.
#include "platform/user/Wnd.h"

#include "platform/dialog/WinDialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/user/WindowTable.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

using namespace orvwin;

void AfxHookWindowCreate(CWnd* pWnd, bool* pbTaken);
void AfxUnhookWindowCreate();

namespace {

// The message each AfxWndProc call on this thread is handling, for Default().
thread_local std::vector<MSG> t_current;

// Only asks whether a command is enabled; a menu or accelerator command that is not is dropped.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    BOOL m_bEnabled = TRUE;
};

void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd* pWnd = CWnd::FromHandlePermanent(hChild))
                pWnd->SendMessage(message, wParam, lParam);
        } else {
            ::SendMessage(hChild, message, wParam, lParam);
        }
        if (bDeep && IsWindow(hChild))
            SendToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

} // namespace

CWnd* msgmap::WndFromParam(WPARAM wParam) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    CWnd* pWnd = pRecord ? pRecord->pWnd : nullptr;
    if (!pWnd)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    t_current.push_back(MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
    // The object may be gone when WindowProc returns (a frame deletes itself after its last message).
    LRESULT lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    t_current.pop_back();
    return lResult;
}

void AfxWindowDestroyed(HWND hWnd, CWnd* pWnd) {
    if (pWnd->m_hWnd != hWnd)
        return;
    // A frame must not route commands to a view that is gone.
    for (HWND hUp = GetParent(hWnd); hUp; hUp = GetParent(hUp))
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hUp)))
            if (pFrame->GetActiveView() == pWnd)
                pFrame->SetActiveView(nullptr, FALSE);
    // The end of the main window ends the message loop.
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == pWnd) {
        pApp->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    pWnd->m_hWnd = nullptr;
    pWnd->PostNcDestroy();
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        PWINDOW pRecord = FindWindowRecord(m_hWnd);
        if (pRecord && pRecord->pWnd == this) {
            TRACE("CWnd destroyed while its window exists; destroying the window\n");
            ::DestroyWindow(m_hWnd);
        }
    }
    if (m_hWnd) {
        if (PWINDOW pRecord = FindWindowRecord(m_hWnd); pRecord && pRecord->pWnd == this)
            pRecord->pWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord ? pRecord->pWnd : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return nullptr;
    if (pRecord->pWnd)
        return pRecord->pWnd;
    if (!pRecord->pWrapper) {
        pRecord->pWrapper = std::make_unique<CWnd>();
        pRecord->pWrapper->m_hWnd = hWnd;
    }
    return pRecord->pWrapper.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
    PWINDOW pRecord = FindWindowRecord(hWndNew);
    if (!pRecord || m_hWnd || (pRecord->pWnd && pRecord->pWnd != this)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    pRecord->pWnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (PWINDOW pRecord = FindWindowRecord(hWnd); pRecord && pRecord->pWnd == this)
        pRecord->pWnd = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC pfnOld = SetWindowProc(hWnd, &AfxWndProc);
    if (pfnOld != &AfxWndProc)
        m_pfnSuper = pfnOld;
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper)
        SetWindowProc(m_hWnd, m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    bool bTaken = false;
    AfxHookWindowCreate(this, &bTaken);
    HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // When the window never took this object (no such class), nothing called PostNcDestroy yet; when it
    // did, its destruction already has, and this object may be gone.
    AfxUnhookWindowCreate();
    if (!hWnd) {
        TRACE("CWnd::CreateEx failed (error %u)\n", static_cast<unsigned>(GetLastError()));
        if (!bTaken)
            PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = "AfxWnd";
    return TRUE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        lResult = 1;
    } else if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
    } else {
        const CMessageMapEntry* pEntry = FindMessageEntry(GetMessageMap(), message);
        if (!pEntry && message == WM_DRAWITEM && lParam) {
            // Unhandled by the parent: the owner-drawn control draws itself.
            auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            CWnd* pChild = FromHandlePermanent(pDraw->hwndItem);
            if (!pChild || pChild == this || !pChild->OnChildNotify(message, wParam, lParam, &lResult))
                return FALSE;
            if (pResult)
                *pResult = lResult;
            return TRUE;
        }
        if (!pEntry)
            return FALSE;
        CMsgCall call;
        call.nMessage = message;
        call.wParam = wParam;
        call.lParam = lParam;
        if (!pEntry->pfnThunk(this, call))
            return FALSE;
        lResult = call.lResult;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper && m_pfnSuper != &AfxWndProc)
        return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (t_current.empty())
        return 0;
    const MSG msg = t_current.back();
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0) {
        // A menu or accelerator command runs only while its update handlers leave it enabled.
        if (nID == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled) {
            TRACE("Not executing disabled command %u\n", nID);
            return TRUE;
        }
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    AFX_NOTIFY notify{pResult, pNMHDR};
    const UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
DWORD CWnd::GetStyle() const {
    return GetWindowStyle(m_hWnd);
}
DWORD CWnd::GetExStyle() const {
    return GetWindowExStyle(m_hWnd);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    PWINDOW pRecord = FindWindowRecord(m_hWnd);
    if (!pRecord)
        return FALSE;
    const DWORD dwOld = GetStyle();
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if ((dwNew & WS_VISIBLE) != (dwOld & WS_VISIBLE))
        ::ShowWindow(m_hWnd, (dwNew & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((dwNew & WS_DISABLED) != (dwOld & WS_DISABLED))
        ::EnableWindow(m_hWnd, !(dwNew & WS_DISABLED));
    pRecord->dwStyle = dwNew;
    if (dwOld != dwNew) {
        STYLESTRUCT ss{dwOld, dwNew};
        ::SendMessage(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
    }
    return dwOld != dwNew;
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}
BOOL CWnd::FlashWindow(BOOL bInvert) {
    return ::FlashWindow(m_hWnd, bInvert);
}
CWnd* CWnd::GetLastActivePopup() const {
    return FromHandle(::GetLastActivePopup(m_hWnd));
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    // Any region stands for the whole window: never less than what was asked.
    return ::RedrawWindow(m_hWnd, prgnUpdate ? nullptr : lpRectUpdate, nullptr, flags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                 lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcArea;
    const bool bChild = (GetStyle() & WS_CHILD) != 0;
    HWND hParent = bChild ? ::GetParent(m_hWnd) : nullptr;
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    QScreen* pScreen = OnGuiThread() ? QGuiApplication::primaryScreen() : nullptr;
    CRect rcScreen(0, 0, 0, 0);
    if (pScreen) {
        QRect r = pScreen->availableGeometry();
        rcScreen = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    if (bChild && hParent) {
        ::GetClientRect(hParent, &rcArea);
        ::ClientToScreen(hParent, reinterpret_cast<LPPOINT>(&rcArea.left));
        ::ClientToScreen(hParent, reinterpret_cast<LPPOINT>(&rcArea.right));
    } else if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
        ::GetWindowRect(hCenter, &rcArea);
    } else {
        rcArea = rcScreen;
    }
    int x = (rcArea.left + rcArea.right) / 2 - rcWindow.Width() / 2;
    int y = (rcArea.top + rcArea.bottom) / 2 - rcWindow.Height() / 2;
    if (!bChild && !rcScreen.IsRectEmpty()) {
        // Keeps a top-level window on the screen.
        x = std::max<int>(rcScreen.left, std::min<int>(x, rcScreen.right - rcWindow.Width()));
        y = std::max<int>(rcScreen.top, std::min<int>(y, rcScreen.bottom - rcWindow.Height()));
    }
    if (bChild && hParent) {
        POINT p{x, y};
        ::ScreenToClient(hParent, &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    const int nLength = ::GetWindowTextLength(m_hWnd);
    char* pBuffer = rString.GetBuffer(nLength);
    ::GetWindowText(m_hWnd, pBuffer, nLength + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLength(m_hWnd);
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND hTop = m_hWnd;
    while (HWND hUp = ::GetParent(hTop))
        hTop = hUp;
    return FromHandle(hTop);
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}
CWnd* CWnd::GetNextWindow(UINT nFlag) const {
    return FromHandle(::GetWindow(m_hWnd, nFlag));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

CMenu* CWnd::GetMenu() const {
    HMENU hMenu = ::GetMenu(m_hWnd);
    return hMenu ? CMenu::FromHandle(hMenu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu ? pMenu->GetSafeHmenu() : nullptr);
}

void CWnd::DrawMenuBar() {
    ::DrawMenuBar(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
