// CPen and CreatePen.
#include "platform/gdi/Pen.h"

#include "platform/gdi/GdiData.h"

#include <algorithm>

// Makes solid pens, the one style accepted, as data behind a handle that CPen attaches to. A width
// of 0 becomes 1 pixel, and the colour keeps its low 24 bits.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID || cWidth < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HPEN>(
        CGdiHandleTable::Add(std::make_shared<CPenData>(std::max(cWidth, 1), color & 0x00FFFFFFu)));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
