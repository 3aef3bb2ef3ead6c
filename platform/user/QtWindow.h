// The bridge between platform windows and Qt widgets, for platform code only.
#pragma once

#include "platform/user/WinUser.h"

#include <functional>

class QWidget;

// Makes the widget of a window class. pParent is the parent's client widget for a child, the owner's
// widget for an owned top-level window, else null.
typedef std::function<QWidget*(QWidget* pParent, const CREATESTRUCT& cs)> WIDGETFACTORY;

// Gives a window class its kind of widget (a control, a frame). pfnWndProc is the class procedure,
// DefWindowProc when null. Registering a name again replaces the kind.
BOOL AfxRegisterWidgetClass(LPCSTR lpszClassName, WIDGETFACTORY factory, WNDPROC pfnWndProc = nullptr);

// The widget of a window; null for a hidden window of a worker thread and for an invalid handle.
QWidget* WidgetFromHwnd(HWND hWnd);
// The widget that holds the window's children and defines its client area: the central widget of a
// main window, else the window's own widget.
QWidget* ClientWidgetFromHwnd(HWND hWnd);
// The window that a widget is; null for a widget that is none.
HWND HwndFromWidget(const QWidget* pWidget);
// Gives a widget made elsewhere (a dialog of Qt, a message box) a window handle, so that the window
// functions and GetLastActivePopup see it; returns the existing handle when it has one. The window is
// destroyed when the widget is.
HWND AttachWidget(QWidget* pWidget);
