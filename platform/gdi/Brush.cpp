// CBrush and CreateSolidBrush.
#include "platform/gdi/Brush.h"

#include "platform/gdi/GdiData.h"

// Makes solid brushes as handle-table entries, keeping the colour's low 24 bits; CBrush attaches
// the resulting handle.
HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(CGdiHandleTable::Add(std::make_shared<CBrushData>(color & 0x00FFFFFFu)));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return Attach(::CreateSolidBrush(crColor));
}
