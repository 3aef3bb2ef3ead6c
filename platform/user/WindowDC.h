// A window's DC outside BeginPaint: GetDC/ReleaseDC, and CWnd's GetDC/ReleaseDC.
//
// Qt lets a widget be painted only from its own paint event, by one painter at a time. A control that
// paints itself (the list view) opens that painter in its paint event and keeps a CWindowPainterScope
// while it runs; a GetDC of that window meanwhile gives a DC over the same painter (its state saved on
// GetDC and restored on ReleaseDC), so an owner that draws items through the window's own DC draws on
// screen. At any other time GetDC gives a DC over a scratch image of the client size: what is drawn
// there is not shown, as on a window without an update region, and nothing fails. A window with a
// backing image (platform/user/BackingStore.h) is the exception: there GetDC, from any thread, draws
// into the image, which is shown. GetDC and ReleaseDC may be called from any thread.
#pragma once

#include "platform/gdi/DC.h"
#include "platform/gdi/WinGdi.h"

class CWnd;
class QPainter;

HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

// While it lives, GetDC(hWnd) draws with pPainter (which must outlive the scope).
class CWindowPainterScope {
public:
    CWindowPainterScope(HWND hWnd, QPainter* pPainter);
    ~CWindowPainterScope();
    CWindowPainterScope(const CWindowPainterScope&) = delete;
    CWindowPainterScope& operator=(const CWindowPainterScope&) = delete;

private:
    HWND m_hWnd;
    QPainter* m_pPrevious;
};
