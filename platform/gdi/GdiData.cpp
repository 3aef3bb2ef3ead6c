// The GDI handle table, the calls common to every GDI object, and colour conversions.
#include "platform/gdi/GdiData.h"

#include "platform/kernel/HandleTable.h"

namespace {

typedef CHandleTable<std::shared_ptr<CGdiData>, HGDIOBJ> CGdiTable;

// Left alive at exit: worker threads may still delete bitmaps while statics are destroyed.
CGdiTable& Table() {
    static auto* s_pTable = new CGdiTable(EHandleKind::GdiObject);
    return *s_pTable;
}

} // namespace

HGDIOBJ CGdiHandleTable::Add(std::shared_ptr<CGdiData> pData) {
    if (!pData)
        return nullptr;
    HGDIOBJ h = Table().Add(std::move(pData));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return h;
}

std::shared_ptr<CGdiData> CGdiHandleTable::Find(HGDIOBJ h) {
    return Table().Find(h);
}

std::shared_ptr<CGdiData> CGdiHandleTable::Remove(HGDIOBJ h) {
    return Table().Remove(h);
}

std::shared_ptr<CBitmapData> LookupBitmap(HBITMAP hBitmap) {
    return CGdiHandleTable::FindAs<CBitmapData>(hBitmap);
}

QColor ColorFromColorRef(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

COLORREF ColorRefFromRgb(QRgb rgb) {
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

BOOL DeleteObject(HGDIOBJ hObject) {
    std::shared_ptr<CGdiData> pData = CGdiHandleTable::Find(hObject);
    if (!pData || dynamic_cast<CDcData*>(pData.get())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (auto* pBitmap = dynamic_cast<CBitmapData*>(pData.get())) {
        if (pBitmap->m_bStock)
            return TRUE;
        // A bitmap that a DC still draws into stays, as on Windows.
        if (pBitmap->m_hSelectedInto) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // The system's pens and brushes stay; a DC that holds a pen or brush keeps its data alive.
    if (auto* pPen = dynamic_cast<CPenData*>(pData.get()); pPen && pPen->m_bStock)
        return TRUE;
    if (auto* pBrush = dynamic_cast<CBrushData*>(pData.get()); pBrush && pBrush->m_bStock)
        return TRUE;
    if (auto* pFont = dynamic_cast<CFontData*>(pData.get()); pFont && pFont->m_bStock)
        return TRUE;
    CGdiHandleTable::Remove(hObject);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ hObject) {
    std::shared_ptr<CGdiData> pData = CGdiHandleTable::Find(hObject);
    if (!pData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return pData->GetObjectType();
}

int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject) {
    std::shared_ptr<CGdiData> pData = CGdiHandleTable::Find(hObject);
    if (auto* pBitmap = dynamic_cast<CBitmapData*>(pData.get())) {
        if (!lpvObject)
            return sizeof(BITMAP);
        if (cbBuffer < static_cast<int>(sizeof(BITMAP)))
            return 0;
        const QImage& image = pBitmap->m_image;
        BITMAP bm{};
        bm.bmWidth = image.width();
        bm.bmHeight = image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(image.depth());
        // Rows of whole words, as Windows reports them.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        *static_cast<BITMAP*>(lpvObject) = bm;
        return sizeof(BITMAP);
    }
    if (auto* pPalette = dynamic_cast<CPaletteData*>(pData.get())) {
        if (!lpvObject)
            return sizeof(WORD);
        if (cbBuffer < static_cast<int>(sizeof(WORD)))
            return 0;
        *static_cast<WORD*>(lpvObject) = static_cast<WORD>(pPalette->m_entries.size());
        return sizeof(WORD);
    }
    if (auto* pFont = dynamic_cast<CFontData*>(pData.get())) {
        if (!lpvObject)
            return sizeof(LOGFONT);
        if (cbBuffer < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        *static_cast<LOGFONT*>(lpvObject) = pFont->m_logFont;
        return sizeof(LOGFONT);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
