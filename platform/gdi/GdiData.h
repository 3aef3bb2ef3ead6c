// What GDI handles name inside the platform: the handle table and the bitmap, palette, font and DC data.
#pragma once

#include "platform/gdi/Region.h"
#include "platform/gdi/WinGdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <QTransform>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The data behind one GDI handle.
class CGdiData {
public:
    virtual ~CGdiData() = default;
    virtual DWORD GetObjectType() const = 0;
};

class CBitmapData : public CGdiData {
public:
    explicit CBitmapData(QImage image) : m_image(std::move(image)) {}
    DWORD GetObjectType() const override { return OBJ_BITMAP; }
    QImage m_image;
    HDC m_hSelectedInto = nullptr; // the DC that holds it, if any
    bool m_bStock = false;         // never deleted
};

class CPaletteData : public CGdiData {
public:
    DWORD GetObjectType() const override { return OBJ_PAL; }
    std::vector<PALETTEENTRY> m_entries;
};

class CPenData : public CGdiData {
public:
    CPenData(int nWidth, COLORREF cr) : m_nWidth(nWidth), m_crColor(cr) {}
    DWORD GetObjectType() const override { return OBJ_PEN; }
    int m_nWidth;
    COLORREF m_crColor;
    bool m_bStock = false; // never deleted
};

class CBrushData : public CGdiData {
public:
    explicit CBrushData(COLORREF cr) : m_crColor(cr) {}
    DWORD GetObjectType() const override { return OBJ_BRUSH; }
    COLORREF m_crColor;
    bool m_bStock = false; // never deleted
};

class CRegionData : public CGdiData {
public:
    explicit CRegionData(QRegion region) : m_region(std::move(region)) {}
    DWORD GetObjectType() const override { return OBJ_REGION; }
    QRegion m_region;
};

// The face, metrics and advance widths that text on a DC uses for one font (platform/gdi/Text.cpp).
class CGdiTextCache;

class CFontData : public CGdiData {
public:
    explicit CFontData(const LOGFONT& lf) : m_logFont(lf) {}
    DWORD GetObjectType() const override { return OBJ_FONT; }
    LOGFONT m_logFont;
    bool m_bStock = false; // never deleted
    // Made at the first text call with the font; the LOGFONT never changes after creation.
    std::mutex m_cacheMutex;
    std::shared_ptr<CGdiTextCache> m_pTextCache;
};

// A memory DC draws into its selected bitmap; a painter DC draws with a QPainter that its creator
// owns (a widget's paint event, a printer); a window surface DC (a window's backing image,
// platform/user/BackingStore.h) draws into m_hBitmap like a memory DC but is a window's DC: the bitmap
// is not selected into it and cannot be replaced.
class CDcData : public CGdiData {
public:
    DWORD GetObjectType() const override { return m_pPainter || m_bWindowSurface ? OBJ_DC : OBJ_MEMDC; }
    // Runs after a call drew into the DC's bitmap (the window surface shows what was drawn).
    void NoteDrawn() {
        if (m_fnDrawn)
            m_fnDrawn();
    }
    QPainter* m_pPainter = nullptr; // not owned
    HBITMAP m_hBitmap = nullptr;    // selected bitmap of a memory DC
    HPALETTE m_hPalette = nullptr;
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBk = RGB(255, 255, 255);
    // The selected pen and brush; the DC keeps their data, so deleting the handle early is harmless.
    HPEN m_hPen = nullptr;
    std::shared_ptr<CPenData> m_pPen;
    HBRUSH m_hBrush = nullptr;
    std::shared_ptr<CBrushData> m_pBrush;
    POINT m_ptCurrent{0, 0};
    // The selected font, kept alive as pens are.
    HFONT m_hFont = nullptr;
    std::shared_ptr<CFontData> m_pFont;
    int m_nBkMode = OPAQUE;
    // The mapping: the window (logical origin and extent) onto the viewport (device origin and extent).
    int m_nMapMode = MM_TEXT;
    POINT m_ptWindowOrg{0, 0};
    SIZE m_sizeWindowExt{1, 1};
    POINT m_ptViewportOrg{0, 0};
    SIZE m_sizeViewportExt{1, 1};
    // A printer DC's printer, and the job's state; declared before the painter, which ends first.
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bDocStarted = false;
    int m_nPagesStarted = 0;
    // A paint DC (BeginPaint) owns its painter; outside a paint event it paints a throw-away image.
    // The image is declared first, so the painter ends before it goes.
    QImage m_scratch;
    std::unique_ptr<QPainter> m_pOwnedPainter;
    bool m_bWindowSurface = false;
    std::function<void()> m_fnDrawn;
};

// The GDI handle table. Thread-safe; a handle stays valid until DeleteObject or DeleteDC.
class CGdiHandleTable {
public:
    static HGDIOBJ Add(std::shared_ptr<CGdiData> pData);
    static std::shared_ptr<CGdiData> Find(HGDIOBJ h);
    static std::shared_ptr<CGdiData> Remove(HGDIOBJ h);
    template <class T> static std::shared_ptr<T> FindAs(HGDIOBJ h) {
        return std::dynamic_pointer_cast<T>(Find(h));
    }
};

// For the window layer: a DC over a painter that the caller keeps alive until DeleteDC.
HDC CreatePainterDC(QPainter* pPainter);
// For the print dialog: a printer DC that owns its printer; it draws once StartDoc has opened the job.
HDC AfxCreatePrinterDC(std::unique_ptr<QPrinter> pPrinter);
// The printer of a printer DC, or null.
QPrinter* AfxPrinterOfDC(HDC hdc);
// The screen's logical resolution, which sizes point fonts (96 without a display).
int AfxScreenLogPixels();
// The image of a bitmap handle, or null. Other platform units draw into it directly.
std::shared_ptr<CBitmapData> LookupBitmap(HBITMAP hBitmap);
// The data of a DC handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<CDcData> LookupDC(HDC hdc);
// A fresh DC's pen and brush.
void SelectDefaultObjects(CDcData& dc);
// The system's default GUI font, selected into every new DC.
HFONT AfxDefaultGuiFont();
// The face a dialog template's font name stands for, and the font itself at the point size.
QFont AfxDialogFont(LPCSTR lpszFace, WORD wPointSize);
// The installed face and size a LOGFONT stands for; needs a GUI application.
QFont AfxFontFromLogFont(const LOGFONT& lf);
// Runs fn with a painter on the DC's surface (its state restored afterwards); FALSE for an invalid DC
// or one without a surface.
BOOL AfxWithDCPainter(HDC hdc, const std::function<void(QPainter&, CDcData&)>& fn);
// Fills [left, right) x [top, bottom) of the DC with a colour; FALSE for an invalid DC.
BOOL FillRectColour(HDC hdc, const RECT* lprc, COLORREF color);
// The DC's mapping from logical points to device pixels (platform/gdi/DeviceCaps.cpp).
QTransform AfxLogicalToDevice(const CDcData& dc);
// COLORREF and QColor.
QColor ColorFromColorRef(COLORREF cr);
COLORREF ColorRefFromRgb(QRgb rgb);
