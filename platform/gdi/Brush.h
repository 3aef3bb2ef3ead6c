// CBrush: the class library's brush object.
#pragma once

#include "platform/gdi/GdiObject.h"

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // A solid brush of the colour.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    BOOL CreateSolidBrush(COLORREF crColor);
};
