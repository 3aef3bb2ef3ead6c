// CPalette and the palette calls: a palette is its entries; true colour needs nothing realised.
#include "platform/gdi/Palette.h"

#include "platform/gdi/GdiData.h"

// Keeps logical palettes as plain lists of entries behind GDI handles and lets a device context
// remember which one is selected. CreatePalette copies the caller's entries into the handle table,
// the other calls look them up there by handle, and CPalette forwards to these functions. Drawing
// colours are not mapped through a palette here: realising one reports 0 changed entries, and the
// nearest colour is the colour itself.
HPALETTE CreatePalette(const LOGPALETTE* plpal) {
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pData = std::make_shared<CPaletteData>();
    pData->m_entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(CGdiHandleTable::Add(std::move(pData)));
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
    auto pData = CGdiHandleTable::FindAs<CPaletteData>(hpal);
    if (!pData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT nSize = static_cast<UINT>(pData->m_entries.size());
    // A null buffer asks for the number of entries; iStart and cEntries are not looked at then.
    if (!pPalEntries)
        return nSize;
    if (iStart >= nSize)
        return 0;
    // Cut to what is left after iStart: of 16 entries, a request for 10 from index 12 copies 4.
    UINT n = std::min(cEntries, nSize - iStart);
    std::copy_n(pData->m_entries.begin() + iStart, n, pPalEntries);
    return n;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
    auto pDC = CGdiHandleTable::FindAs<CDcData>(hdc);
    if (!pDC || !CGdiHandleTable::FindAs<CPaletteData>(hPal)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HPALETTE hOld = pDC->m_hPalette;
    pDC->m_hPalette = hPal;
    return hOld;
}

UINT RealizePalette(HDC hdc) {
    if (!CGdiHandleTable::FindAs<CDcData>(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    return 0;
}

COLORREF GetNearestColor(HDC, COLORREF color) {
    // Keeps the three colour bytes and clears the top one, so 0x02112233 gives 0x00112233.
    return color & 0x00FFFFFFu;
}

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) {
    return Attach(::CreatePalette(lpLogPalette));
}

int CPalette::GetEntryCount() const {
    WORD nEntries = 0;
    return GetObject(sizeof(nEntries), &nEntries) ? nEntries : 0;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
