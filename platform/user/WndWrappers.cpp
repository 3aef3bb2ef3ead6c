// CWnd's wrappers of the window functions: state, focus, painting, geometry, texts, relations, timers.
#include "platform/user/Wnd.h"

#include "platform/gdi/Region.h"
#include "platform/user/WindowTable.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace orvwin;

// Puts the window functions behind CWnd: most methods pass m_hWnd to the global function of the
// same name, and the leading :: is what keeps such a call from finding the member again. Handles
// that come back go through FromHandle, so callers receive CWnd objects rather than handles. The
// methods that do more work are the style changes, which edit the window's record and announce the
// result, CenterWindow, which works out a position in screen coordinates, and the text, rectangle
// and parent helpers, which combine several calls.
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

// Bits are removed before others are added, so a bit named in both arguments ends up set: 0x6 with
// 0x2 removed and 0x1 added gives 0x5.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    PWINDOW pRecord = FindWindowRecord(m_hWnd);
    if (!pRecord)
        return FALSE;
    const DWORD dwOld = GetStyle();
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    // Visibility and the disabled state are more than stored bits, so a change in them goes
    // through the functions that act on the window. SW_SHOWNA shows it without activating it.
    if ((dwNew & WS_VISIBLE) != (dwOld & WS_VISIBLE))
        ::ShowWindow(m_hWnd, (dwNew & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((dwNew & WS_DISABLED) != (dwOld & WS_DISABLED))
        ::EnableWindow(m_hWnd, !(dwNew & WS_DISABLED));
    // Stored before the message below goes out, so a WM_STYLECHANGED handler that reads the style
    // already sees the new value.
    pRecord->dwStyle = dwNew;
    if (dwOld != dwNew) {
        // Lives on the stack, which is enough because SendMessage returns only after the message
        // is handled; a handler must not keep the pointer.
        STYLESTRUCT ss{dwOld, dwNew};
        ::SendMessage(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
    }
    // FALSE means either that the window has no record or that the style was already as asked.
    return dwOld != dwNew;
}

// Unlike ModifyStyle, this only stores the bits and sends the notice; no extended bit triggers a
// further call here.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
    PWINDOW pRecord = FindWindowRecord(m_hWnd);
    if (!pRecord)
        return FALSE;
    const DWORD dwOld = pRecord->dwExStyle;
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    pRecord->dwExStyle = dwNew;
    if (dwOld != dwNew) {
        STYLESTRUCT ss{dwOld, dwNew};
        ::SendMessage(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE),
                      reinterpret_cast<LPARAM>(&ss));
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

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}
// The region may be null, so it is converted to a handle only when present.
int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags) {
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                            prgnUpdate ? static_cast<HRGN>(*prgnUpdate) : nullptr, lpRectUpdate, flags);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, bErase);
}

CWnd* CWnd::SetCapture() {
    return CWnd::FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return CWnd::FromHandle(::GetCapture());
}

// Once a region is given, the rectangle is dropped too, since a null rectangle with a null region
// means the whole client area.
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

// Treats the rectangle as two points, left/top and right/bottom. This relies on RECT holding its
// four members in that order with the same type as POINT's x and y.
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

// Turns edges into a size: left 10 and right 110 give a width of 100. The rectangle is read
// unconditionally, so it must not be null.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                 lpRect->bottom - lpRect->top, bRepaint);
}

// A null pWndInsertAfter becomes a null handle, which equals HWND_TOP; pass SWP_NOZORDER to leave
// the stacking order alone.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// A child with a parent is centred over the parent's client area, whatever pAlternateOwner says.
// Other windows use the alternate owner or their own, provided it is visible and not minimized,
// and otherwise the screen.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcArea;
    const bool bChild = (GetStyle() & WS_CHILD) != 0;
    HWND hParent = bChild ? ::GetParent(m_hWnd) : nullptr;
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    // The screen is queried only on the GUI thread; elsewhere rcScreen stays empty, which also
    // turns off the clamping below.
    QScreen* pScreen = OnGuiThread() ? QGuiApplication::primaryScreen() : nullptr;
    CRect rcScreen(0, 0, 0, 0);
    if (pScreen) {
        QRect r = pScreen->availableGeometry();
        // Adds width and height because QRect::right() is the last pixel inside, 1919 for a width
        // of 1920 from 0, while a CRect's right edge lies just outside.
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
    // Midpoint of the area less half the window: an area from 100 to 900 and a width of 300 give
    // 500 - 150 = 350.
    int x = (rcArea.left + rcArea.right) / 2 - rcWindow.Width() / 2;
    int y = (rcArea.top + rcArea.bottom) / 2 - rcWindow.Height() / 2;
    // The outer max lets the left and top edges win when the window is larger than the screen:
    // 1200 wide on 0 to 1000 gives min(x, -200), then 0.
    if (!bChild && !rcScreen.IsRectEmpty()) {
        // Keeps a top-level window on the screen.
        x = std::max<int>(rcScreen.left, std::min<int>(x, rcScreen.right - rcWindow.Width()));
        y = std::max<int>(rcScreen.top, std::min<int>(y, rcScreen.bottom - rcWindow.Height()));
    }
    // A child is positioned relative to its parent's client area, so the screen result is
    // converted back.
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

// The extra one in the copy is room for the terminating null, so "Open" has length 4 and needs 5.
// ReleaseBuffer then sets the string's length from that null; without it the CString would not
// know its new length.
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

// Climbs until ::GetParent answers null. That function also answers a top-level window's owner, so
// the climb passes from a dialog to the window owning it. A window with neither yields itself.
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
// A null pWnd answers FALSE without a lookup.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

// With a null lpfnTimer the ticks arrive as WM_TIMER; KillTimer needs the same nIDEvent to stop
// them.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}
