// What the window functions share (internal to platform/user): window records checked for the caller,
// their live widgets, client areas and texts.
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/WindowTable.h"

#include <QRect>

#include <functional>

class QWidget;

namespace orvwin {

// The rectangle at x, y of size cx by cy, a negative size taken as none.
QRect ToQRect(int x, int y, int cx, int cy);
// The main window's layout is brought up to date before its central widget is measured, even while hidden.
QWidget* ClientWidgetOf(QWidget* pWidget);
// The window's record; null, with ERROR_INVALID_WINDOW_HANDLE, for an invalid handle.
PWINDOW Checked(HWND hWnd);
// The record's widget while it exists; null for a worker thread's window and after the widget went.
QWidget* LiveWidget(const PWINDOW& pRecord);
// Runs fn on the user-interface thread after what is queued there now; from any thread.
void PostToUiThread(std::function<void()> fn);
// Texts go to a widget's "text" property where it has one (labels, buttons, edits), else its title.
void ApplyText(const PWINDOW& pRecord);
// The window's text as ApplyText placed it.
CString ReadText(const PWINDOW& pRecord);
// The widths of the vertical and the horizontal scroll bar that the window shows (0 for none).
void ScrollBarInsets(QWidget* pClient, int& cx, int& cy);
// The window that the last mouse message from the display went to (user-interface thread).
HWND LastMouseWindow();
void NoteMouseWindow(HWND hWnd);

} // namespace orvwin
