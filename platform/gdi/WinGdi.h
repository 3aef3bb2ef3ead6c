// The Win32 GDI interface: bitmaps, palettes, device contexts and colours.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/types/WinTypes.h"

// GetObjectType results.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// COLORREF 0x00BBGGRR; these two mark a colour as a palette request.
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<DWORD>(static_cast<WORD>(i))))

// CopyImage.
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// Allocated with room for palNumEntries entries.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Any GDI object.
BOOL DeleteObject(HGDIOBJ hObject);
DWORD GetObjectType(HGDIOBJ hObject);
// BITMAP for a bitmap, a WORD entry count for a palette; returns the bytes written, 0 on failure.
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject);

// Bitmaps. Plane count 1 and 1 or 32 bits per pixel; the bits are rows of words (1 bit, most
// significant first) or of BGRx pixels (32 bits), top row first. A bitmap in a device context cannot be
// deleted (DeleteObject returns FALSE).
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// A true-colour bitmap (a monochrome one for a fresh memory DC, as on Windows), all black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// IMAGE_BITMAP with cx and cy 0: a new bitmap with the same pixels. The copy is cheap; it shares the
// pixels until one of the two is drawn into.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

// Palettes are kept as data: realising one on a true-colour display changes nothing.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// The number of colours changed in the system palette: always 0.
UINT RealizePalette(HDC hdc);
// True colour: the colour itself (palette flags removed).
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Device contexts. A memory DC needs no display; a fresh one holds a 1x1 monochrome bitmap.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Bitmaps and palettes; returns the object it replaced, null on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
