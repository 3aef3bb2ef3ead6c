// CPaintDC and BeginPaint/EndPaint over a painter that opens on the window's widget in its paint event.
#include "platform/user/PaintDC.h"

#include "platform/gdi/GdiData.h"
#include "platform/user/BackingStore_p.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WindowTable.h"
#include "platform/user/Wnd.h"

#include <QWidget>

#include <algorithm>

namespace {

// The widget of the window whose paint event is running: the client widget, else the window's own.
QWidget* PaintingWidget(HWND hWnd) {
    for (QWidget* pWidget : {ClientWidgetFromHwnd(hWnd), WidgetFromHwnd(hWnd)})
        if (pWidget && pWidget->testAttribute(Qt::WA_WState_InPaintEvent))
            return pWidget;
    return nullptr;
}

} // namespace

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!orvwin::MayTouchWidget(orvwin::FindWindowRecord(hWnd), "BeginPaint"))
        return nullptr;
    QWidget* pClient = ClientWidgetFromHwnd(hWnd);
    if (!lpPaint || !pClient) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto pDC = std::make_shared<CDcData>();
    QRect rectBacking;
    if (QPainter* pBacking = orvwin::BackingStorePaintPainter(hWnd, &rectBacking)) {
        // A window with a backing image paints into the image, clipped to what was invalidated.
        pDC->m_pPainter = pBacking;
        SelectDefaultObjects(*pDC);
        *lpPaint = PAINTSTRUCT{};
        lpPaint->hdc = static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
        lpPaint->fErase = TRUE;
        lpPaint->rcPaint =
            RECT{rectBacking.left(), rectBacking.top(), rectBacking.left() + rectBacking.width(),
                 rectBacking.top() + rectBacking.height()};
        return lpPaint->hdc;
    }
    if (QWidget* pWidget = PaintingWidget(hWnd)) {
        pDC->m_pOwnedPainter = std::make_unique<QPainter>(pWidget);
        if (!pDC->m_pOwnedPainter->isActive())
            pDC->m_pOwnedPainter.reset();
    }
    if (!pDC->m_pOwnedPainter) {
        pDC->m_scratch =
            QImage(std::max(1, pClient->width()), std::max(1, pClient->height()), QImage::Format_RGB32);
        pDC->m_scratch.fill(Qt::white);
        pDC->m_pOwnedPainter = std::make_unique<QPainter>(&pDC->m_scratch);
    }
    pDC->m_pPainter = pDC->m_pOwnedPainter.get();
    SelectDefaultObjects(*pDC);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = static_cast<HDC>(CGdiHandleTable::Add(std::move(pDC)));
    GetClientRect(hWnd, &lpPaint->rcPaint);
    // The background is erased first, as the window's WM_ERASEBKGND decides; fErase tells whether it
    // still needs it.
    const HDC hdc = lpPaint->hdc;
    lpPaint->fErase = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return lpPaint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    // Removing the handle drops the DC's data, and with it the painter.
    return DeleteDC(lpPaint->hdc);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        Detach();
    }
}
