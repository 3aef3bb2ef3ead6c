// Window shapes: SetWindowRgn and GetWindowRgn, a region as the mask of the window's widget.
#include "platform/gdi/GdiData.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QObject>
#include <QWidget>

namespace {

// The shape a window owns; a child object of the widget, so the region goes when the widget goes.
class CWindowShape : public QObject {
public:
    explicit CWindowShape(QWidget* pWidget) : QObject(pWidget) { setObjectName(kName); }
    ~CWindowShape() override { Replace(nullptr); }
    void Replace(HRGN hRgn) {
        if (m_hRgn && m_hRgn != hRgn)
            ::DeleteObject(m_hRgn);
        m_hRgn = hRgn;
    }
    HRGN m_hRgn = nullptr; // owned
    static constexpr const char* kName = "orvWindowShape";
};

CWindowShape* FindShape(QWidget* pWidget) {
    return pWidget->findChild<CWindowShape*>(CWindowShape::kName, Qt::FindDirectChildrenOnly);
}

} // namespace

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (!pWidget)
        return FALSE;
    auto pRgn = CGdiHandleTable::FindAs<CRegionData>(hRgn);
    if (hRgn && !pRgn)
        return FALSE;
    CWindowShape* pShape = FindShape(pWidget);
    if (!pShape)
        pShape = new CWindowShape(pWidget);
    pShape->Replace(hRgn);
    if (pRgn)
        pWidget->setMask(pRgn->m_region);
    else
        pWidget->clearMask();
    if (bRedraw)
        pWidget->update();
    return TRUE;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    auto pDst = CGdiHandleTable::FindAs<CRegionData>(hRgn);
    if (!pWidget || !pDst)
        return ERROR;
    CWindowShape* pShape = FindShape(pWidget);
    auto pSrc = pShape ? CGdiHandleTable::FindAs<CRegionData>(pShape->m_hRgn) : nullptr;
    if (!pSrc)
        return ERROR;
    pDst->m_region = pSrc->m_region;
    RECT rcBox;
    return GetRgnBox(hRgn, &rcBox);
}
