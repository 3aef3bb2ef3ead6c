// Regions: the Win32 region functions over QRegion and the class library's CRgn.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/WinGdi.h"

#define OBJ_REGION 8

// Region kinds that the region functions return.
#ifndef ERROR
#define ERROR 0
#endif
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// CombineRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Rectangles and ellipses take the right and bottom edges as outside, as GDI does.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(LPCRECT lprc);
// The ellipse inscribed in the rectangle.
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateEllipticRgnIndirect(LPCRECT lprc);
// hrgnDst = hrgnSrc1 <mode> hrgnSrc2 (hrgnSrc2 unused for RGN_COPY); the kind of the result, or ERROR.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// TRUE when some part of the rectangle lies in the region.
BOOL RectInRegion(HRGN hrgn, LPCRECT lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
// The bounding rectangle; the kind of the region, or ERROR.
int GetRgnBox(HRGN hrgn, LPRECT lprc);

class CRgn : public CGdiObject {
public:
    CRgn() = default;

    operator HRGN() const { return static_cast<HRGN>(m_hObject); }

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect);
    BOOL RectInRegion(LPCRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL EqualRgn(const CRgn* pRgn) const;
    int GetRgnBox(LPRECT lpRect) const;
};
