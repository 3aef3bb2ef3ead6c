// A window's backing image: its client area kept as an image that worker threads may draw into.
//
// A window that image decoder threads draw into (the web view) opts in with AfxEnableBackingStore and
// names the paint mutex that guards the image. From then on the image is the window's picture:
// - WM_PAINT draws into the image. The platform takes the paint mutex, lets BeginPaint (CPaintDC) give a
//   DC on the image clipped to what was invalidated, sends WM_PAINT, and shows the image on the screen,
//   all before it lets the mutex go. The view's OnDraw therefore paints into the same image that the
//   workers draw into, and the two never meet half-way.
// - GetDC/ReleaseDC of the window, from any thread, give a DC on the image (on the user-interface thread
//   during WM_PAINT: the paint's own DC). Whoever draws through it holds the paint mutex while drawing;
//   the platform cannot take it for them. What is drawn appears on the screen shortly, without a WM_PAINT.
// - InvalidateRect, from any thread, has the rectangle drawn again by WM_PAINT on the window's thread.
// - ScrollWindow and ScrollWindowEx move the image under the paint mutex; the uncovered area gets a
//   WM_PAINT.
// - A resize, seen on the user-interface thread, gives the image the new client size under the paint
//   mutex and has all of it drawn again; GetClientRect on other threads reads the size kept then.
// A holder of the paint mutex takes no other lock that a painting thread may hold while it waits for the
// mutex (element locks come after it), and never waits for the user-interface thread: no SendMessage to
// it, no wait for an event or a thread that it ends. The mutex is a kernel mutex (CreateMutex), which
// its owner may take again, so a view that holds it may scroll.
#pragma once

#include "platform/types/WinTypes.h"

// Gives the window a backing image guarded by hPaintMutex (not owned: it must outlive the window). On the
// user-interface thread only, for a window whose widget is its client area (a view, not a frame). FALSE
// with ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_PARAMETER otherwise; TRUE again for a window that
// has one.
BOOL AfxEnableBackingStore(HWND hWnd, HANDLE hPaintMutex);
