// Window geometry on Qt widgets: window and client rectangles, coordinates, moving and sizing, and
// invalidation and repainting.
#include "platform/user/WindowTable.h"

#include "platform/user/BackingStore_p.h"
#include "platform/user/Window_p.h"

#include "platform/gdi/GdiData.h"
#include "platform/gdi/Region.h"
#include "platform/kernel/UiThread.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>

using namespace orvwin;

namespace {

// A RECT's right and bottom lie one past the last pixel, while the two-point QRect constructor
// takes the last pixel itself, hence the minus one. RECT{0, 0, 10, 5} becomes a QRect 10 wide and
// 5 high, and a RECT whose left equals its right gives width 0, which Qt treats as empty.
QRect FromRect(const RECT& rc) {
    return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
}

// Adds width and height to the origin because QRect::right() and bottom() are one less than a RECT
// needs: origin (2, 3) with size 10 x 5 gives {2, 3, 12, 8}. An empty rectangle loses its position
// and becomes all zeros.
RECT ToRect(const QRect& r) {
    return r.isEmpty() ? RECT{0, 0, 0, 0}
                       : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Moves the child windows (those that meet pArea, or all of them) by dx, dy.
void MoveChildren(const PWINDOW& pRecord, int dx, int dy, const QRect* pArea) {
    // Walks a copy of the list: SetWindowPos sends WM_MOVE, and a handler may create or destroy
    // child windows meanwhile.
    for (HWND hChild : std::vector<HWND>(pRecord->children)) {
        QWidget* pChild = WidgetFromHwnd(hChild);
        // The area is compared with where the child stands before the move, in the parent's
        // coordinates.
        if (!pChild || (pArea && !pChild->geometry().intersects(*pArea)))
            continue;
        const QPoint pos = pChild->pos() + QPoint(dx, dy);
        // Goes through SetWindowPos and not QWidget::move, so that lastPos is kept up to date and
        // the child gets its WM_MOVE.
        SetWindowPos(hChild, nullptr, pos.x(), pos.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

// Width goes into the low 32 bits and height into the high 32, stored in one step, so a worker in
// KeptClientSize can't see the width of one size with the height of another. Negative values are
// kept as 0.
void orvwin::NoteClientSize(const PWINDOW& pRecord, CSize size) {
    const uint64_t nPacked = static_cast<uint32_t>(std::max<LONG>(0, size.cx)) |
                             (static_cast<uint64_t>(static_cast<uint32_t>(std::max<LONG>(0, size.cy))) << 32);
    pRecord->nKeptClientSize.store(nPacked);
    ResizeBackingStore(pRecord->hWnd, size);
}

CSize orvwin::KeptClientSize(const CWindowRecord& record) {
    const uint64_t nPacked = record.nKeptClientSize.load();
    return CSize(static_cast<LONG>(nPacked & 0xFFFFFFFFu), static_cast<LONG>(nPacked >> 32));
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpRect || !MayTouchWidget(pRecord, "GetWindowRect"))
        return FALSE;
    *lpRect = RECT{0, 0, 0, 0};
    // A top-level window is measured with its frame. A child's own geometry is relative to its
    // parent, so its origin is mapped to the screen first. With no live widget the result is an
    // empty rectangle and still TRUE.
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        QRect r = pWidget->isWindow() ? pWidget->frameGeometry()
                                      : QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
        *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpRect)
        return FALSE;
    if (pRecord->bHasWidget && !AfxIsUIThread()) {
        // Workers (image decoders) read what the user-interface thread saw, never the widget.
        const CSize size = KeptClientSize(*pRecord);
        *lpRect = RECT{0, 0, size.cx, size.cy};
        return TRUE;
    }
    *lpRect = RECT{0, 0, 0, 0};
    // The client area leaves out the scroll bars: a widget 200 wide with cxBar 16 reports 184, and
    // a widget smaller than its bars reports 0, not a negative size.
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        int cxBar = 0, cyBar = 0;
        ScrollBarInsets(pClient, cxBar, cyBar);
        *lpRect = RECT{0, 0, std::max(0, pClient->width() - cxBar), std::max(0, pClient->height() - cyBar)};
    }
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpPoint || !MayTouchWidget(pRecord, "ClientToScreen"))
        return FALSE;
    // With no client widget the point stays as it was and the call still succeeds.
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        QPoint p = pClient->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpPoint || !MayTouchWidget(pRecord, "ScreenToClient"))
        return FALSE;
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        QPoint p = pClient->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// Changes the widget first, then sends WM_SIZE and WM_MOVE where the values really changed, and
// shows or hides last. The messages are sent, not posted, so handlers run before this returns and
// may even destroy the window.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "SetWindowPos"))
        return FALSE;
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget) {
        // Top-level coordinates include the frame, as in Windows.
        QSize frameExtra =
            pWidget->isWindow() ? pWidget->frameGeometry().size() - pWidget->size() : QSize(0, 0);
        if (!(uFlags & SWP_NOMOVE))
            pWidget->move(X, Y);
        // QWidget::resize takes the size without the frame, so the frame is taken off: cx 800 with
        // a frame adding 16 resizes to 784.
        if (!(uFlags & SWP_NOSIZE))
            pWidget->resize(std::max(0, cx - frameExtra.width()), std::max(0, cy - frameExtra.height()));
        // HWND_TOP is the null handle, so a caller passing nullptr without SWP_NOZORDER raises the
        // window. HWND_TOPMOST raises it once and doesn't keep it on top.
        if (!(uFlags & SWP_NOZORDER)) {
            if (hWndInsertAfter == HWND_BOTTOM)
                pWidget->lower();
            else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST)
                pWidget->raise();
            else if (QWidget* pAfter = WidgetFromHwnd(hWndInsertAfter))
                pWidget->stackUnder(pAfter);
        }
    }
    // Windows reports a size change at once, also for hidden windows; Qt may report it later, and the
    // event hook then drops the repeat.
    if (!(uFlags & SWP_NOSIZE)) {
        RECT rc{};
        GetClientRect(hWnd, &rc);
        // lastSize and the kept size are updated before WM_SIZE goes out. A handler that calls
        // SetWindowPos again with the same size then finds no change, which stops the recursion,
        // and workers already read the new size.
        if (pRecord->lastSize != CSize(rc.right, rc.bottom)) {
            pRecord->lastSize = CSize(rc.right, rc.bottom);
            NoteClientSize(pRecord, pRecord->lastSize);
            SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        }
    }
    // The WM_SIZE handler may have destroyed the window, so pWidget is used only after IsWindow
    // confirms the handle.
    if (!(uFlags & SWP_NOMOVE) && pWidget && IsWindow(hWnd)) {
        // For a top-level window, geometry() leaves out the frame, so WM_MOVE carries the client
        // area's origin, unlike the X and Y passed in. A child reports its position in its parent.
        QPoint pos = pWidget->isWindow() ? pWidget->geometry().topLeft() : pWidget->pos();
        if (pRecord->lastPos != CPoint(pos.x(), pos.y())) {
            pRecord->lastPos = CPoint(pos.x(), pos.y());
            SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
        }
    }
    // The handle is tested again before each step, since WM_MOVE or the showing itself may end the
    // window.
    if (IsWindow(hWnd) && (uFlags & SWP_SHOWWINDOW))
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (IsWindow(hWnd) && (uFlags & SWP_HIDEWINDOW))
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    if (bRepaint)
        InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL) {
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    // A window without a widget has nothing to repaint, which counts as success.
    if (!pRecord->bHasWidget)
        return TRUE;
    const QRect r = lpRect ? FromRect(*lpRect) : QRect();
    InvalidateBackingStore(hWnd, lpRect ? &r : nullptr);
    // Invalidation may come from any thread (decoder threads); the widget is only touched on its own.
    if (!AfxIsUIThread()) {
        const bool bWhole = lpRect == nullptr;
        // The lambda runs later, so it holds copies and looks the widget up by handle again: the
        // window may be gone by then, and lpRect may no longer be valid. bWhole is carried along
        // because r is empty when the whole window was meant.
        PostToUiThread([hWnd, r, bWhole] {
            if (QWidget* pClient = ClientWidgetFromHwnd(hWnd))
                bWhole ? pClient->update() : pClient->update(r);
        });
        return TRUE;
    }
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd))
        lpRect ? pClient->update(r) : pClient->update();
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT) {
    return Checked(hWnd) != nullptr;
}

BOOL UpdateWindow(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "UpdateWindow"))
        return FALSE;
    // A hidden window, or a call off the GUI thread, paints nothing and still returns TRUE.
    if (QWidget* pWidget = LiveWidget(pRecord); pWidget && OnGuiThread() && pWidget->isVisible()) {
        // Paints what is pending now, as WM_PAINT would arrive before UpdateWindow returns.
        QCoreApplication::sendPostedEvents(pWidget->window(), QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(pWidget->window()->windowHandle(), QEvent::UpdateRequest);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    // Another thread can only invalidate; painting at once is the window thread's.
    QWidget* pClient = pRecord->bHasWidget && !AfxIsUIThread() ? nullptr : ClientWidgetFromHwnd(hWnd);
    // On this path a region widens to the whole window by passing null, and RDW_UPDATENOW has no
    // effect.
    if (!pClient)
        return flags & RDW_INVALIDATE ? InvalidateRect(hWnd, hrgnUpdate ? nullptr : lprcUpdate, TRUE) : TRUE;
    // A region redraws the whole window: it is never less than what was asked.
    QRect r = lprcUpdate && !hrgnUpdate ? FromRect(*lprcUpdate) : pClient->rect();
    if (flags & RDW_INVALIDATE)
        InvalidateBackingStore(hWnd, &r);
    // With RDW_INVALIDATE a visible window repaints r before this returns. RDW_UPDATENOW without
    // it only flushes paints already pending.
    if (flags & RDW_UPDATENOW) {
        if ((flags & RDW_INVALIDATE) && pClient->isVisible())
            pClient->repaint(r);
        else
            UpdateWindow(hWnd);
    } else if (flags & RDW_INVALIDATE) {
        pClient->update(r);
    }
    return TRUE;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, LPCRECT prcScroll, LPCRECT prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "ScrollWindowEx"))
        return ERROR;
    std::shared_ptr<CRegionData> pUpdate;
    // The region handle is checked before anything moves, so a bad one leaves the window
    // unscrolled.
    if (hrgnUpdate && !(pUpdate = CGdiHandleTable::FindAs<CRegionData>(hrgnUpdate))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    QWidget* pClient = ClientWidgetFromHwnd(hWnd);
    RECT rcClient{};
    GetClientRect(hWnd, &rcClient);
    // Without a client widget every rectangle below is empty, so nothing scrolls and the result is
    // NULLREGION.
    const QRect client = pClient ? FromRect(rcClient) : QRect();
    const QRect scroll = prcScroll ? FromRect(*prcScroll) & client : client;
    const QRect clip = prcClip ? FromRect(*prcClip) & client : client;
    // The pixels left behind: the scrolled part inside the clip that no moved pixel covers.
    const QRect source = scroll & clip;
    // For a 100 x 100 client scrolled by dy -10, the moved pixels cover rows 0 to 89 and rows 90
    // to 99 are uncovered: one rectangle, reported as {0, 90, 100, 100}. Scrolling both ways at
    // once leaves an L shape, which is a COMPLEXREGION.
    const QRegion uncovered = QRegion(source) - QRegion(scroll.translated(dx, dy) & clip);
    // The widget's own pixels are moved only when ScrollBackingStore returns false, so the same
    // scroll isn't applied twice.
    if (pClient && (dx != 0 || dy != 0) &&
        !ScrollBackingStore(hWnd, dx, dy, scroll, clip, uncovered, (flags & SW_INVALIDATE) != 0)) {
        // Qt paints the uncovered area again by itself.
        pClient->scroll(dx, dy, source);
    }
    // With a scroll rectangle only the children touching it move; without one, all of them do.
    if ((flags & SW_SCROLLCHILDREN) && (dx != 0 || dy != 0))
        MoveChildren(pRecord, dx, dy, prcScroll ? &scroll : nullptr);
    if (pUpdate)
        pUpdate->m_region = uncovered;
    if (prcUpdate)
        *prcUpdate = ToRect(uncovered.boundingRect());
    if (uncovered.isEmpty())
        return NULLREGION;
    return uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hWnd, int dx, int dy, LPCRECT lpRect, LPCRECT lpClipRect) {
    // Children travel along only when the whole client area scrolls, as in Windows.
    const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
    // NULLREGION differs from ERROR, so a scroll that uncovers nothing still succeeds.
    return ScrollWindowEx(hWnd, dx, dy, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR;
}
