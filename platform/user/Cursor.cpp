// The mouse cursor position. Where the display cannot move the pointer, the last position set is kept.
#include "platform/user/WinUser.h"

#include "platform/user/Cursor_p.h"
#include "platform/user/Window_p.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <mutex>

namespace {

std::mutex g_mutex;
POINT g_pos{0, 0};
HCURSOR g_hCursor = nullptr;
// The window whose WM_SETCURSOR of a mouse move is being handled, and whether it set a cursor meanwhile
// (user-interface thread).
HWND g_hCursorWindow = nullptr;
bool g_bCursorSet = false;
const char kCursorProperty[] = "orvanta.cursor";

Qt::CursorShape ShapeOf(HCURSOR hCursor) {
    switch (reinterpret_cast<uintptr_t>(hCursor)) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    default:
        // A program's own cursor: the pointing hand is the one the programs have.
        return Qt::PointingHandCursor;
    }
}

bool DisplayMovesPointer() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

} // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    const auto nId = reinterpret_cast<uintptr_t>(lpCursorName);
    if (hInstance || ((nId < 32512 || nId > 32516) && (nId < 32642 || nId > 32645))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The id itself is the handle: the same cursor always gives the same handle.
    return reinterpret_cast<HCURSOR>(nId);
}

BOOL SetCursorPos(int X, int Y) {
    {
        std::lock_guard lock(g_mutex);
        g_pos = POINT{X, Y};
    }
    if (DisplayMovesPointer())
        QCursor::setPos(X, Y);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (DisplayMovesPointer()) {
        QPoint p = QCursor::pos();
        *lpPoint = POINT{p.x(), p.y()};
        return TRUE;
    }
    std::lock_guard lock(g_mutex);
    *lpPoint = g_pos;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR hOld = nullptr;
    {
        std::lock_guard lock(g_mutex);
        hOld = g_hCursor;
        g_hCursor = hCursor;
    }
    // The shape goes to the window that the mouse last spoke to, as the system's cursor is the one over it.
    const HWND hWnd = orvwin::LastMouseWindow();
    if (QWidget* pWidget = orvwin::ClientWidgetOf(WidgetFromHwnd(hWnd))) {
        if (hCursor)
            pWidget->setCursor(ShapeOf(hCursor));
        else
            pWidget->setCursor(Qt::BlankCursor);
        pWidget->setProperty(kCursorProperty, true);
        if (hWnd == g_hCursorWindow)
            g_bCursorSet = true;
    }
    return hOld;
}

void orvwin::BeginSetCursor(HWND hWnd) {
    g_hCursorWindow = hWnd;
    g_bCursorSet = false;
}

void orvwin::EndSetCursor() {
    const HWND hWnd = g_hCursorWindow;
    g_hCursorWindow = nullptr;
    if (g_bCursorSet || !IsWindow(hWnd))
        return;
    // Only a shape that SetCursor gave goes back to the arrow: controls keep their own.
    if (QWidget* pWidget = orvwin::ClientWidgetOf(WidgetFromHwnd(hWnd));
        pWidget && pWidget->property(kCursorProperty).toBool()) {
        pWidget->unsetCursor();
        pWidget->setProperty(kCursorProperty, QVariant());
    }
}

HCURSOR GetCursor() {
    std::lock_guard lock(g_mutex);
    return g_hCursor;
}

HWND SetCapture(HWND hWnd) {
    HWND hOld = GetCapture();
    if (QWidget* pWidget = WidgetFromHwnd(hWnd))
        pWidget->grabMouse();
    return hOld;
}

HWND GetCapture() {
    QWidget* pGrabber = QWidget::mouseGrabber();
    return pGrabber ? HwndFromWidget(pGrabber) : nullptr;
}

BOOL ReleaseCapture() {
    if (QWidget* pGrabber = QWidget::mouseGrabber())
        pGrabber->releaseMouse();
    return TRUE;
}
