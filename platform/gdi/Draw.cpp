// The GDI drawing calls: rectangles, lines and bit-block transfers on memory DCs and painter DCs.
#include "platform/gdi/GdiData.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Monochrome bitmaps keep GDI's rule: light colours become white, the rest black.
void StoreMono(const QImage& colour, QImage& mono) {
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            mono.setPixel(x, y, qGray(colour.pixel(x, y)) >= 128 ? 1 : 0);
}

// Runs fn with a painter on the DC's surface: the painter DC's own (its state restored afterwards),
// or one opened on the memory DC's bitmap for the call; either maps logical units as the DC says.
BOOL WithPainter(HDC hdc, const std::function<void(QPainter&, CDcData&)>& fn) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    const QTransform mapping = AfxLogicalToDevice(*pDC);
    if (pDC->m_pPainter) {
        QPainter& painter = *pDC->m_pPainter;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setTransform(mapping, true);
        fn(painter, *pDC);
        painter.restore();
        return TRUE;
    }
    auto pBitmap = LookupBitmap(pDC->m_hBitmap);
    if (!pBitmap)
        return FALSE;
    QImage& image = pBitmap->m_image;
    if (image.depth() == 1) {
        QImage colour = image.convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&colour);
            painter.setTransform(mapping, true);
            fn(painter, *pDC);
        }
        StoreMono(colour, image);
        pDC->NoteDrawn();
        return TRUE;
    }
    {
        QPainter painter(&image);
        painter.setTransform(mapping, true);
        fn(painter, *pDC);
    }
    pDC->NoteDrawn();
    return TRUE;
}

void FillColour(QPainter& painter, int left, int top, int right, int bottom, COLORREF cr) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), ColorFromColorRef(cr & 0x00FFFFFFu));
}

// The points of a one-pixel line from (x0, y0) towards (x1, y1), the last one left out as GDI does.
std::vector<QPoint> LinePoints(int x0, int y0, int x1, int y1) {
    std::vector<QPoint> points;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        points.emplace_back(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return points;
}

bool IsThinPen(const CDcData& dc) {
    return !dc.m_pPen || dc.m_pPen->m_nWidth <= 1;
}

// A thin pen is one pixel wide whatever the mapping scales: its pixels are worked out on the device.
// Maps the points to device pixels and leaves the painter drawing in them, when the mapping scales.
template <size_t N> void ToDevicePixels(QPainter& painter, std::array<QPoint*, N> points) {
    const QTransform transform = painter.transform();
    if (transform.type() <= QTransform::TxTranslate)
        return;
    for (QPoint* pPoint : points)
        *pPoint = transform.map(QPointF(*pPoint)).toPoint();
    painter.resetTransform();
}

QColor PenColour(const CDcData& dc) {
    return ColorFromColorRef(dc.m_pPen ? dc.m_pPen->m_crColor & 0x00FFFFFFu : RGB(0, 0, 0));
}

void DrawLine(QPainter& painter, const CDcData& dc, int x0, int y0, int x1, int y1) {
    if (IsThinPen(dc)) {
        QPoint from(x0, y0), to(x1, y1);
        const QTransform kept = painter.transform();
        ToDevicePixels<2>(painter, {&from, &to});
        painter.setPen(QPen(PenColour(dc), 0));
        for (const QPoint& p : LinePoints(from.x(), from.y(), to.x(), to.y()))
            painter.drawPoint(p);
        painter.setTransform(kept);
        return;
    }
    painter.setPen(QPen(PenColour(dc), dc.m_pPen->m_nWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(x0, y0, x1, y1);
}

// The pixels of the source rectangle, or a null image when the source cannot be read.
QImage SourcePixels(HDC hdcSrc, int x, int y, int cx, int cy, const CDcData& dest) {
    auto pSrc = LookupDC(hdcSrc);
    if (!pSrc)
        return QImage();
    // The source rectangle in the source's own mapping; a destination that maps it larger stretches it.
    const QRect rect = AfxLogicalToDevice(*pSrc).mapRect(QRect(x, y, cx, cy));
    QImage source;
    if (pSrc->m_pPainter) {
        QPaintDevice* pDevice = pSrc->m_pPainter->device();
        if (!pDevice || pDevice->devType() != QInternal::Image)
            return QImage();
        source = static_cast<QImage*>(pDevice)->copy(rect);
    } else {
        auto pBitmap = LookupBitmap(pSrc->m_hBitmap);
        if (!pBitmap)
            return QImage();
        source = pBitmap->m_image.copy(rect);
    }
    if (source.depth() == 1) {
        // A monochrome source takes the destination's colours: 0 the text colour, 1 the background.
        source.setColorTable({ColorFromColorRef(dest.m_crText).rgb(), ColorFromColorRef(dest.m_crBk).rgb()});
    }
    return source.convertToFormat(QImage::Format_RGB32);
}

} // namespace

BOOL AfxWithDCPainter(HDC hdc, const std::function<void(QPainter&, CDcData&)>& fn) {
    return WithPainter(hdc, fn);
}

BOOL FillRectColour(HDC hdc, const RECT* lprc, COLORREF color) {
    if (!lprc)
        return FALSE;
    return WithPainter(hdc, [&](QPainter& painter, CDcData&) {
        FillColour(painter, lprc->left, lprc->top, lprc->right, lprc->bottom, color);
    });
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    COLORREF color;
    const auto nValue = reinterpret_cast<uintptr_t>(hbr);
    if (nValue > 0 && nValue <= COLOR_INFOBK + 1) {
        color = GetSysColor(static_cast<int>(nValue) - 1);
    } else if (auto pBrush = CGdiHandleTable::FindAs<CBrushData>(hbr)) {
        color = pBrush->m_crColor;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return FillRectColour(hdc, lprc, color);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto pDC = LookupDC(hdc);
    if (!pDC)
        return FALSE;
    if (lppt)
        *lppt = pDC->m_ptCurrent;
    pDC->m_ptCurrent = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    const BOOL bDrawn = WithPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        DrawLine(painter, dc, dc.m_ptCurrent.x, dc.m_ptCurrent.y, x, y);
        dc.m_ptCurrent = POINT{x, y};
    });
    return bDrawn;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return WithPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        if (right == left || bottom == top)
            return;
        const COLORREF crBrush = dc.m_pBrush ? dc.m_pBrush->m_crColor : RGB(255, 255, 255);
        if (IsThinPen(dc)) {
            QPoint topLeft(left, top), bottomRight(right, bottom);
            ToDevicePixels<2>(painter, {&topLeft, &bottomRight});
            // A mapping with y upwards turns the rectangle over.
            left = std::min(topLeft.x(), bottomRight.x());
            right = std::max(topLeft.x(), bottomRight.x());
            top = std::min(topLeft.y(), bottomRight.y());
            bottom = std::max(topLeft.y(), bottomRight.y());
            if (right == left || bottom == top)
                return;
            FillColour(painter, left + 1, top + 1, right - 1, bottom - 1, crBrush);
            const QColor pen = PenColour(dc);
            painter.fillRect(QRect(left, top, right - left, 1), pen);
            painter.fillRect(QRect(left, bottom - 1, right - left, 1), pen);
            painter.fillRect(QRect(left, top, 1, bottom - top), pen);
            painter.fillRect(QRect(right - 1, top, 1, bottom - top), pen);
            return;
        }
        // A wide pen is centred on the outline, as a PS_SOLID pen is.
        FillColour(painter, left, top, right, bottom, crBrush);
        painter.setPen(QPen(PenColour(dc), dc.m_pPen->m_nWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return WithPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        if (right - left < 1 || bottom - top < 1)
            return;
        const COLORREF crBrush = dc.m_pBrush ? dc.m_pBrush->m_crColor : RGB(255, 255, 255);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(ColorFromColorRef(crBrush & 0x00FFFFFFu));
        painter.setPen(QPen(PenColour(dc), IsThinPen(dc) ? 0 : dc.m_pPen->m_nWidth));
        // The outline runs on the pixels just inside the rectangle, as GDI's does.
        painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    });
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (!apt || cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithPainter(hdc, [&](QPainter& painter, CDcData& dc) {
        QPolygon polygon;
        for (int i = 0; i < cpt; ++i)
            polygon << QPoint(apt[i].x, apt[i].y);
        const COLORREF crBrush = dc.m_pBrush ? dc.m_pBrush->m_crColor : RGB(255, 255, 255);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorFromColorRef(crBrush & 0x00FFFFFFu));
        painter.drawPolygon(polygon);
        // The outline pixel by pixel, so that each point is drawn as GDI draws it.
        for (int i = 0; i < cpt; ++i) {
            const POINT& a = apt[i];
            const POINT& b = apt[(i + 1) % cpt];
            DrawLine(painter, dc, a.x, a.y, b.x, b.y);
        }
    });
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    auto pDest = LookupDC(hdc);
    if (!pDest)
        return FALSE;
    if ((rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT) || cx <= 0 || cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read before drawing, so a DC that copies within itself sees the old pixels.
    const QImage source = SourcePixels(hdcSrc, x1, y1, cx, cy, *pDest);
    if (source.isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return WithPainter(hdc, [&](QPainter& painter, CDcData&) {
        painter.setCompositionMode(rop == SRCAND     ? QPainter::RasterOp_SourceAndDestination
                                   : rop == SRCPAINT ? QPainter::RasterOp_SourceOrDestination
                                                     : QPainter::CompositionMode_Source);
        painter.drawImage(QRect(x, y, cx, cy), source);
    });
}
