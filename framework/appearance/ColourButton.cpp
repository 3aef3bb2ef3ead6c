// CColourButton::DrawItem: the button's face, edges, swatch, focus frame, arrow and divider.
#include "framework/appearance/ColourButton.h"

#include "platform/gdi/DC.h"

namespace {

// A one-pixel line from (x0, y0) to (x1, y1), the last point left out, in the colour.
void Line(CDC& dc, int x0, int y0, int x1, int y1, COLORREF cr) {
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = dc.SelectObject(&pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    dc.SelectObject(pOld);
}

// The rectangle's four edges, inside it, in the colour.
void Frame(CDC& dc, const CRect& rc, COLORREF cr) {
    Line(dc, rc.left, rc.top, rc.right - 1, rc.top, cr);
    Line(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom - 1, cr);
    Line(dc, rc.right - 1, rc.bottom - 1, rc.left, rc.bottom - 1, cr);
    Line(dc, rc.left, rc.bottom - 1, rc.left, rc.top, cr);
}

} // namespace

void CColourButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct)
        return;
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    const CRect rc(lpDrawItemStruct->rcItem);
    const UINT nState = lpDrawItemStruct->itemState;
    const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    const COLORREF crHighlight = GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF crShadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF crDarkShadow = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF crText = GetSysColor(COLOR_BTNTEXT);
    const int r = rc.right, b = rc.bottom;

    // The raised face: highlight all round, dark shadow along the bottom and right inside it.
    dc.FillSolidRect(&rc, crFace);
    Frame(dc, rc, crHighlight);
    Line(dc, 0, b - 1, r - 1, b - 1, crDarkShadow);
    Line(dc, r - 1, 0, r - 1, b, crDarkShadow);

    const auto Arrow = [&](COLORREF cr) {
        CPen pen(PS_SOLID, 1, cr);
        CBrush brush(cr);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        const POINT points[3] = {{r - 11, rc.top + 7}, {r - 7, rc.top + 7}, {r - 9, b - 9}};
        dc.Polygon(points, 3);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    };
    const auto Divider = [&](int nOffset) {
        Line(dc, r - 17 + nOffset, 4 + nOffset, r - 17 + nOffset, b - 4 + nOffset, crShadow);
        Line(dc, r - 16 + nOffset, 4 + nOffset, r - 16 + nOffset, b - 4 + nOffset, crHighlight);
    };

    if (nState & ODS_DISABLED) {
        Arrow(crShadow);
        Divider(0);
        dc.Detach();
        return;
    }
    int nOffset = 0;
    if (nState & ODS_SELECTED) {
        // Pressed: the edges swap, and what is on the face moves a pixel right and down.
        Line(dc, 0, 0, r, 0, crDarkShadow);
        Line(dc, 0, 0, 0, b, crDarkShadow);
        Line(dc, 0, b - 1, r, b - 1, crHighlight);
        Line(dc, r - 1, 0, r - 1, b, crHighlight);
        nOffset = 1;
    }
    if (nState & ODS_FOCUS)
        Frame(dc, CRect(3 + nOffset, 3 + nOffset, r - 4 + nOffset, b - 4 + nOffset), crText);
    const CRect rcSwatch(5 + nOffset, 5 + nOffset, r - 20 + nOffset, b - 5 + nOffset);
    dc.FillSolidRect(&rcSwatch, m_crColour & 0x00FFFFFFu);
    Frame(dc, rcSwatch, crText);
    Arrow(RGB(0, 0, 0));
    Divider(nOffset);
    dc.Detach();
}
