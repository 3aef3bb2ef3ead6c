// InvalidateRgn: the part of a window's client area that a region covers is painted again.
#include "platform/gdi/GdiData.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QThread>
#include <QWidget>

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!hRgn)
        return InvalidateRect(hWnd, nullptr, bErase);
    auto pRegion = CGdiHandleTable::FindAs<CRegionData>(hRgn);
    if (!pRegion) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Off the user-interface thread the region's bounds are invalidated as a rectangle, which InvalidateRect
    // carries over to that thread.
    QWidget* pClient = ClientWidgetFromHwnd(hWnd);
    if (!pClient || QThread::currentThread() != pClient->thread()) {
        const QRect r = pRegion->m_region.boundingRect();
        const RECT rc{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return r.isEmpty() ? TRUE : InvalidateRect(hWnd, &rc, bErase);
    }
    pClient->update(pRegion->m_region);
    return TRUE;
}
