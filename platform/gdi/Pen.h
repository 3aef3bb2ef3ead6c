// CPen: the class library's pen object.
#pragma once

#include "platform/gdi/GdiObject.h"

// Makes its pen through CreatePen, from the constructor or later, and converts to HPEN for the GDI
// calls.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }

    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
};
