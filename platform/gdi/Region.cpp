// Regions as QRegion data behind GDI handles.
#include "platform/gdi/Region.h"

#include "platform/gdi/GdiData.h"

#include <QObject>
#include <QRegion>

namespace {

// Implements GDI regions as QRegion values stored in the handle table. The create functions turn
// edges into a QRegion and return a new handle; the others look handles up through FindRegion and
// read the value or replace it in place, so a handle stays the same while its shape changes. An
// unknown handle ends a call with ERROR or FALSE. CRgn attaches the handles that the create
// functions return and forwards its other methods with its own handle.
std::shared_ptr<CRegionData> FindRegion(HRGN hRgn) {
    return CGdiHandleTable::FindAs<CRegionData>(hRgn);
}

HRGN NewRegion(QRegion region) {
    return static_cast<HRGN>(CGdiHandleTable::Add(std::make_shared<CRegionData>(std::move(region))));
}

// The right and bottom edges stay outside: x from 10 to 30 gives a width of 20, covering pixels 10
// to 29.
QRect RectFromEdges(int x1, int y1, int x2, int y2) {
    // GDI tolerates swapped edges.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// The kind follows from the number of rectangles in the QRegion, so an ellipse that needs several
// is COMPLEXREGION.
int KindOf(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    return NewRegion(QRegion(RectFromEdges(x1, y1, x2, y2)));
}

HRGN CreateRectRgnIndirect(LPCRECT lprc) {
    return lprc ? CreateRectRgn(lprc->left, lprc->top, lprc->right, lprc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    const QRect rect = RectFromEdges(x1, y1, x2, y2);
    return NewRegion(rect.isEmpty() ? QRegion() : QRegion(rect, QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(LPCRECT lprc) {
    return lprc ? CreateEllipticRgn(lprc->left, lprc->top, lprc->right, lprc->bottom) : nullptr;
}

// The destination must already be a region, as its value is replaced and no handle is made. An
// unknown mode returns ERROR and leaves it as it was.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto pDst = FindRegion(hrgnDst);
    auto pSrc1 = FindRegion(hrgnSrc1);
    if (!pDst || !pSrc1)
        return ERROR;
    // Handled before hrgnSrc2 is looked up, because a copy may pass a null second source.
    if (iMode == RGN_COPY) {
        pDst->m_region = pSrc1->m_region;
        return KindOf(pDst->m_region);
    }
    auto pSrc2 = FindRegion(hrgnSrc2);
    if (!pSrc2)
        return ERROR;
    // Copies first: the destination may be one of the sources.
    const QRegion a = pSrc1->m_region;
    const QRegion b = pSrc2->m_region;
    switch (iMode) {
    case RGN_AND:
        pDst->m_region = a.intersected(b);
        break;
    case RGN_OR:
        pDst->m_region = a.united(b);
        break;
    case RGN_XOR:
        pDst->m_region = a.xored(b);
        break;
    case RGN_DIFF:
        pDst->m_region = a.subtracted(b);
        break;
    default:
        return ERROR;
    }
    return KindOf(pDst->m_region);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto pRgn = FindRegion(hrgn);
    if (!pRgn)
        return FALSE;
    pRgn->m_region = QRegion(RectFromEdges(left, top, right, bottom));
    return TRUE;
}

BOOL RectInRegion(HRGN hrgn, LPCRECT lprc) {
    auto pRgn = FindRegion(hrgn);
    if (!pRgn || !lprc)
        return FALSE;
    // Sharing an edge is not enough: a region over x 0 to 10 does not meet a rectangle that starts
    // at x 10.
    return pRgn->m_region.intersects(RectFromEdges(lprc->left, lprc->top, lprc->right, lprc->bottom));
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
    auto pRgn = FindRegion(hrgn);
    return pRgn && pRgn->m_region.contains(QPoint(x, y));
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto p1 = FindRegion(hrgn1);
    auto p2 = FindRegion(hrgn2);
    return p1 && p2 && p1->m_region == p2->m_region;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto pRgn = FindRegion(hrgn);
    if (!pRgn || !lprc)
        return ERROR;
    const QRect box = pRgn->m_region.boundingRect();
    // The right and bottom edges come from width and height, since QRect::right() is the last
    // column inside: left 10 and width 20 give 30, where right() is 29.
    if (box.isEmpty())
        *lprc = RECT{0, 0, 0, 0};
    else
        *lprc = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    return KindOf(pRgn->m_region);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) {
    return Attach(::CreateRectRgnIndirect(lpRect));
}
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) {
    return Attach(::CreateEllipticRgnIndirect(lpRect));
}
// This object must already hold a region, which receives the result. A null pRgn2 is fine with
// RGN_COPY.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr,
                        pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    ::SetRectRgn(*this, x1, y1, x2, y2);
}
void CRgn::SetRectRgn(LPCRECT lpRect) {
    if (lpRect)
        ::SetRectRgn(*this, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
BOOL CRgn::RectInRegion(LPCRECT lpRect) const {
    return ::RectInRegion(*this, lpRect);
}
BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
    // A null pointer is stopped here, before it would be dereferenced for its handle.
    return pRgn && ::EqualRgn(*this, *pRgn);
}
int CRgn::GetRgnBox(LPRECT lpRect) const {
    return ::GetRgnBox(*this, lpRect);
}
