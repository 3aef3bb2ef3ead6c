// CWnd: the class library's face of a platform window, with its window procedure and message handlers.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/user/CmdTarget.h"
#include "platform/user/WinUser.h"

class CDC;
class CMenu;
class CRgn;
struct CCreateContext;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    // Destroys the window when it still exists.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to the window. FromHandle gives a window without one a wrapper object that the
    // platform owns and deletes with the window; FromHandlePermanent answers null then.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Attaches and routes the window's messages through this object's message map.
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    // Creation. The window gets this object's procedure before WM_CREATE, so OnCreate runs here; -1 from
    // OnCreate destroys the window and returns FALSE (PostNcDestroy has then run).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the last message (WM_NCDESTROY), when m_hWnd is already null. Frames delete themselves.
    virtual void PostNcDestroy();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    // The procedure: OnWndMsg, then DefWindowProc for what the map left.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();
    // The message that the innermost window procedure of a CWnd on this thread is handling; null when
    // none is. Its time and point are 0.
    static const MSG* GetCurrentMessage();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // A message that the parent reflects to the control it concerns (WM_DRAWITEM); TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pLResult);

    // State.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    void BringWindowToTop();
    BOOL FlashWindow(BOOL bInvert);
    CWnd* GetLastActivePopup() const;

    // Painting. GetDC's object lives until ReleaseDC (platform/user/WindowDC.h), which returns 1.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    void UpdateWindow();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    // A region redraws the whole window.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // ScrollWindow and ScrollWindowEx (WinUser.h) of the window.
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
    int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                       LPRECT lpRectUpdate, UINT flags);

    // Geometry.
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Centres over the owner (or pAlternateOwner), a child over its parent, else on the screen.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);

    // Text.
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;

    // Relations.
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    BOOL IsChild(const CWnd* pWnd) const;

    // The window's menu bar (platform/menu/Menu.h). GetMenu answers null when it has none; SetMenu hands
    // the previous menu back to the caller, and null removes the bar.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();

    // Mouse capture (ReleaseCapture is the global function).
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Timers on this window; WM_TIMER reaches OnTimer through the message map.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Handlers. Each one's default is the window's default handling of its message.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    // The procedure the window's class had before this object took its messages.
    WNDPROC m_pfnSuper = nullptr;

protected:
    friend LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    friend void AfxWindowDestroyed(HWND hWnd, CWnd* pWnd);

    // A window below this one is gone after its last message; pWnd was its face. Called on each
    // ancestor, innermost first; a frame lets go of it as its active view.
    virtual void OnDescendantDestroyed(CWnd* pWnd);

    DECLARE_MESSAGE_MAP()
};

// The procedure of every window that a CWnd created or subclassed: hands the message to WindowProc.
// Nothing a handler throws leaves it: a class-library exception is reported as the class library
// reports it (CException::ReportError, through the message box; a CUserException was reported by whoever
// threw it), anything else is traced; the message then returns -1 for WM_CREATE (the window is not made)
// and 0 otherwise, and the message being handled is again the one before it.
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// A window class with these class styles, cursor, background and icon (each may be null), registered on
// first use; the same arguments give the same name, which stays valid for the process.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);

// Thunks for the window-message entries.
namespace msgmap {

CWnd* WndFromParam(WPARAM wParam);

template <class T, auto pmf> BOOL WmVoid(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void()>(p)->*pmf)();
    c.lResult = 0;
    return TRUE;
}
template <class T, auto pmf> BOOL WmCreate(CCmdTarget* p, CMsgCall& c) {
    c.lResult = (Target<T, pmf, int(LPCREATESTRUCT)>(p)->*pmf)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmSize(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT, int, int)>(p)->*pmf)(static_cast<UINT>(c.wParam),
                                                    static_cast<SHORT>(LOWORD(c.lParam)),
                                                    static_cast<SHORT>(HIWORD(c.lParam)));
    return TRUE;
}
template <class T, auto pmf> BOOL WmMove(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(int, int)>(p)->*pmf)(static_cast<SHORT>(LOWORD(c.lParam)),
                                              static_cast<SHORT>(HIWORD(c.lParam)));
    return TRUE;
}
template <class T, auto pmf> BOOL WmTimer(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT_PTR)>(p)->*pmf)(static_cast<UINT_PTR>(c.wParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmFocus(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(CWnd*)>(p)->*pmf)(WndFromParam(c.wParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmShowWindow(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(BOOL, UINT)>(p)->*pmf)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmActivate(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT, CWnd*, BOOL)>(p)->*pmf)(
        LOWORD(c.wParam), WndFromParam(static_cast<WPARAM>(c.lParam)), HIWORD(c.wParam) != 0);
    return TRUE;
}
template <class T, auto pmf> BOOL WmEnable(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(BOOL)>(p)->*pmf)(static_cast<BOOL>(c.wParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmSetCursor(CCmdTarget* p, CMsgCall& c) {
    c.lResult = (Target<T, pmf, BOOL(CWnd*, UINT, UINT)>(p)->*pmf)(WndFromParam(c.wParam), LOWORD(c.lParam),
                                                                   HIWORD(c.lParam));
    return TRUE;
}
template <class T, auto pmf> BOOL WmContextMenu(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(CWnd*, CPoint)>(p)->*pmf)(
        WndFromParam(c.wParam),
        CPoint(static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam))));
    return TRUE;
}
template <class T, auto pmf> BOOL WmMouse(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT, CPoint)>(p)->*pmf)(
        static_cast<UINT>(c.wParam),
        CPoint(static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam))));
    return TRUE;
}
template <class T, auto pmf> BOOL WmKey(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(UINT, UINT, UINT)>(p)->*pmf)(static_cast<UINT>(c.wParam), LOWORD(c.lParam),
                                                      HIWORD(c.lParam));
    return TRUE;
}

} // namespace msgmap

#define ORV_WM_ENTRY(message, thunk, memberFxn)                                                              \
    {message, 0, 0, 0, nullptr, &msgmap::thunk<ThisClass, &ThisClass::memberFxn>},

#define ON_WM_CREATE() ORV_WM_ENTRY(WM_CREATE, WmCreate, OnCreate)
#define ON_WM_DESTROY() ORV_WM_ENTRY(WM_DESTROY, WmVoid, OnDestroy)
#define ON_WM_NCDESTROY() ORV_WM_ENTRY(WM_NCDESTROY, WmVoid, OnNcDestroy)
#define ON_WM_CLOSE() ORV_WM_ENTRY(WM_CLOSE, WmVoid, OnClose)
#define ON_WM_SIZE() ORV_WM_ENTRY(WM_SIZE, WmSize, OnSize)
#define ON_WM_MOVE() ORV_WM_ENTRY(WM_MOVE, WmMove, OnMove)
#define ON_WM_TIMER() ORV_WM_ENTRY(WM_TIMER, WmTimer, OnTimer)
#define ON_WM_PAINT() ORV_WM_ENTRY(WM_PAINT, WmVoid, OnPaint)
#define ON_WM_SETFOCUS() ORV_WM_ENTRY(WM_SETFOCUS, WmFocus, OnSetFocus)
#define ON_WM_KILLFOCUS() ORV_WM_ENTRY(WM_KILLFOCUS, WmFocus, OnKillFocus)
#define ON_WM_SHOWWINDOW() ORV_WM_ENTRY(WM_SHOWWINDOW, WmShowWindow, OnShowWindow)
#define ON_WM_ACTIVATE() ORV_WM_ENTRY(WM_ACTIVATE, WmActivate, OnActivate)
#define ON_WM_ENABLE() ORV_WM_ENTRY(WM_ENABLE, WmEnable, OnEnable)
#define ON_WM_SETCURSOR() ORV_WM_ENTRY(WM_SETCURSOR, WmSetCursor, OnSetCursor)
#define ON_WM_CONTEXTMENU() ORV_WM_ENTRY(WM_CONTEXTMENU, WmContextMenu, OnContextMenu)
#define ON_WM_MOUSEMOVE() ORV_WM_ENTRY(WM_MOUSEMOVE, WmMouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ORV_WM_ENTRY(WM_LBUTTONDOWN, WmMouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() ORV_WM_ENTRY(WM_LBUTTONUP, WmMouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ORV_WM_ENTRY(WM_LBUTTONDBLCLK, WmMouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ORV_WM_ENTRY(WM_RBUTTONDOWN, WmMouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() ORV_WM_ENTRY(WM_RBUTTONUP, WmMouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ORV_WM_ENTRY(WM_RBUTTONDBLCLK, WmMouse, OnRButtonDblClk)
#define ON_WM_KEYDOWN() ORV_WM_ENTRY(WM_KEYDOWN, WmKey, OnKeyDown)
#define ON_WM_KEYUP() ORV_WM_ENTRY(WM_KEYUP, WmKey, OnKeyUp)
#define ON_WM_CHAR() ORV_WM_ENTRY(WM_CHAR, WmKey, OnChar)
