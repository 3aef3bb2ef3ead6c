// Window state on Qt widgets: showing, enabling, focus, activation and texts.
#include "platform/user/WindowTable.h"

#include "platform/user/Window_p.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

using namespace orvwin;

// Returns whether the window was visible before the call, not whether the call worked, so FALSE is
// also the normal answer when a hidden window is shown.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "ShowWindow"))
        return FALSE;
    const BOOL bWasVisible = (GetWindowStyle(hWnd) & WS_VISIBLE) != 0;
    const bool bShow = nCmdShow != SW_HIDE;
    // WM_SHOWWINDOW goes out only on a real change and before the style or widget is touched, so a
    // handler still sees the old state.
    if (bShow != (bWasVisible != 0))
        SendMessage(hWnd, WM_SHOWWINDOW, bShow, 0);
    // The handler may have destroyed the window.
    if (!IsWindow(hWnd))
        return bWasVisible;
    // The style bit is kept even without a widget, because IsWindowVisible falls back on it then.
    pRecord->dwStyle = bShow ? pRecord->dwStyle | WS_VISIBLE : pRecord->dwStyle & ~WS_VISIBLE;
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget) {
        // Minimizing, maximizing and restoring apply to top-level widgets; a child is simply
        // shown.
        const bool bWindow = pWidget->isWindow();
        switch (nCmdShow) {
        case SW_HIDE:
            pWidget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            bWindow ? pWidget->showMinimized() : pWidget->show();
            break;
        case SW_SHOWMAXIMIZED:
            bWindow ? pWidget->showMaximized() : pWidget->show();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            bWindow ? pWidget->showNormal() : pWidget->show();
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            // Set just around show(), so that later calls activate the window as usual.
            pWidget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            pWidget->show();
            pWidget->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        default:
            pWidget->show();
            break;
        }
    }
    // Showing an owned window activates it, so it becomes its owners' last active pop-up.
    if (bShow && pRecord->hWndOwner && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
        nCmdShow != SW_SHOWMINNOACTIVE) {
        // Climbs the whole chain of owners: if A owns B and B owns this window, both A and B
        // record it. GetLastActivePopup reads the value back.
        for (PWINDOW pOwner = FindWindowRecord(pRecord->hWndOwner); pOwner;
             pOwner = FindWindowRecord(pOwner->hWndOwner))
            pOwner->hWndLastActivePopup = hWnd;
    }
    return bWasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "IsWindowVisible"))
        return FALSE;
    // Qt's isVisible() already takes hidden parents into account. Without a widget the same answer
    // comes from the styles: this window and each parent up the chain must have WS_VISIBLE.
    if (QWidget* pWidget = LiveWidget(pRecord))
        return pWidget->isVisible();
    if (!(pRecord->dwStyle & WS_VISIBLE))
        return FALSE;
    return pRecord->hWndParent ? IsWindowVisible(pRecord->hWndParent) : TRUE;
}

BOOL IsIconic(HWND hWnd) {
    if (!MayTouchWidget(FindWindowRecord(hWnd), "IsIconic"))
        return FALSE;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget && pWidget->isMinimized();
}

BOOL IsZoomed(HWND hWnd) {
    if (!MayTouchWidget(FindWindowRecord(hWnd), "IsZoomed"))
        return FALSE;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget && pWidget->isMaximized();
}

// Returns TRUE if the window was disabled before, as in Windows, so FALSE doesn't tell failure
// from a window that was enabled.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "EnableWindow"))
        return FALSE;
    const BOOL bWasDisabled = (GetWindowStyle(hWnd) & WS_DISABLED) != 0;
    pRecord->dwStyle = bEnable ? pRecord->dwStyle & ~WS_DISABLED : pRecord->dwStyle | WS_DISABLED;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        pWidget->setEnabled(bEnable != FALSE);
        // Qt disables a widget's windows with it; a window's owned windows (a modal dialog above all)
        // keep their own state, as they do in Windows.
        if (!bEnable)
            for (QObject* pObject : pWidget->children())
                if (auto* pOwned = qobject_cast<QWidget*>(pObject); pOwned && pOwned->isWindow()) {
                    // The record's own style: the widget's state is the one Qt just changed.
                    PWINDOW pOwnedRecord = FindWindowRecord(HwndFromWidget(pOwned));
                    // An owned window that was disabled in its own right stays disabled.
                    if (pOwnedRecord && !(pOwnedRecord->dwStyle & WS_DISABLED))
                        pOwned->setEnabled(true);
                }
    }
    // True only on a real change: disabled (1) and now enabled (1) match, as do enabled (0) and
    // now disabled (0). Enabling an enabled window compares 0 with 1 and sends nothing.
    if (bWasDisabled == (bEnable != FALSE))
        SendMessage(hWnd, WM_ENABLE, bEnable, 0);
    return bWasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord && !(GetWindowStyle(hWnd) & WS_DISABLED);
}

HWND GetFocus() {
    if (!OnGuiThread())
        return nullptr;
    // Qt's focus may sit on an inner widget that has no handle, so the nearest ancestor with one
    // is reported.
    for (QWidget* pWidget = QApplication::focusWidget(); pWidget; pWidget = pWidget->parentWidget())
        if (HWND hWnd = HwndFromWidget(pWidget))
            return hWnd;
    return nullptr;
}

HWND SetFocus(HWND hWnd) {
    // Read before the focus moves, since this is the value returned.
    HWND hPrevious = GetFocus();
    if (!hWnd)
        return hPrevious;
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "SetFocus"))
        return nullptr;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        // This change lasts: from then on the widget also takes the focus by Tab and by click.
        if (pWidget->focusPolicy() == Qt::NoFocus)
            pWidget->setFocusPolicy(Qt::StrongFocus);
        pWidget->setFocus(Qt::OtherFocusReason);
    }
    return hPrevious;
}

HWND GetActiveWindow() {
    if (!OnGuiThread())
        return nullptr;
    return HwndFromWidget(QApplication::activeWindow());
}

HWND SetActiveWindow(HWND hWnd) {
    if (!MayTouchWidget(FindWindowRecord(hWnd), "SetActiveWindow"))
        return nullptr;
    // Must be read before activating, or the new window could be returned as the previous one.
    HWND hPrevious = GetActiveWindow();
    if (QWidget* pWidget = WidgetFromHwnd(hWnd)) {
        // Activation belongs to top-level windows, so a child's handle raises and activates the
        // window it sits in. activateWindow() is a request to the window system, so
        // GetActiveWindow may go on giving the old window for a while.
        pWidget->window()->raise();
        pWidget->window()->activateWindow();
    }
    return hPrevious;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    SetActiveWindow(hWnd);
    // TRUE means the handle was valid, not that the window has come to the front.
    return TRUE;
}

HWND GetForegroundWindow() {
    // Qt knows just this application's active window, so a window of another program is not
    // reported here.
    return GetActiveWindow();
}

BOOL BringWindowToTop(HWND hWnd) {
    if (!MayTouchWidget(FindWindowRecord(hWnd), "BringWindowToTop"))
        return FALSE;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (!IsWindow(hWnd))
        return FALSE;
    // Changes the stacking order without activating; for a child that is its order among its
    // siblings.
    if (pWidget)
        pWidget->raise();
    return TRUE;
}

BOOL FlashWindow(HWND hWnd, BOOL bInvert) {
    if (!MayTouchWidget(FindWindowRecord(hWnd), "FlashWindow"))
        return FALSE;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    // The alert goes to the top-level window, and Qt ignores it if that window is already active.
    if (pWidget && bInvert)
        QApplication::alert(pWidget->window());
    return GetActiveWindow() == hWnd;
}

HWND GetLastActivePopup(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return hWnd;
    HWND hPopup = pRecord->hWndLastActivePopup;
    // The recorded handle may be stale, since the pop-up can have been hidden, disabled or
    // destroyed since ShowWindow stored it. These tests drop it in each case.
    if (hPopup && hPopup != hWnd && IsWindowVisible(hPopup) && IsWindowEnabled(hPopup))
        return hPopup;
    // A modal widget of Qt's own that this window owns counts as well.
    if (QWidget* pWidget = LiveWidget(pRecord); pWidget && OnGuiThread()) {
        if (QWidget* pModal = QApplication::activeModalWidget(); pModal && pModal != pWidget) {
            // Climbs from the modal widget through its parents, so a dialog opened from another
            // dialog of this window counts too.
            for (QWidget* pUp = pModal->parentWidget(); pUp; pUp = pUp->parentWidget())
                if (pUp == pWidget)
                    return AttachWidget(pModal);
        }
    }
    return hWnd;
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (!Checked(hWnd))
        return FALSE;
    // Goes through the window procedure, so a window that handles WM_SETTEXT itself decides what
    // is stored. A null text is sent as an empty one.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) != 0;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    // A null buffer or a count without room for even the terminator returns 0 before any message
    // is sent.
    if (!Checked(hWnd) || !lpString || nMaxCount <= 0)
        return 0;
    return static_cast<int>(
        SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
    if (!Checked(hWnd))
        return 0;
    // The length comes from the window's own WM_GETTEXTLENGTH handling; 0 stands for an empty text
    // as well as for a bad handle.
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}
