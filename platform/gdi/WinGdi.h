// The Win32 GDI interface: bitmaps, palettes, device contexts, colours, fonts and text.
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

// Pen styles and raster operations.
#define PS_SOLID 0
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u

// System colours (GetSysColor, GetSysColorBrush); COLOR_3D* are the same colours by their later names.
#define COLOR_BACKGROUND 1
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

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

// Device-independent bitmaps: a header, then the colour table for 8 bits or fewer.
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define CBM_INIT 0x04

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: the rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed; // 0: all 1 << biBitCount entries
    DWORD biClrImportant;
};

// Allocated with room for the colour table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Any GDI object.
BOOL DeleteObject(HGDIOBJ hObject);
DWORD GetObjectType(HGDIOBJ hObject);
// BITMAP for a bitmap, a WORD entry count for a palette, LOGFONT for a font; returns the bytes written,
// 0 on failure.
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
// A bitmap resource by id (MAKEINTRESOURCE) of a module, null for the program's: the PNG image
// ":/bitmaps/<id>.png" among the program's Qt resources, as a true-colour bitmap. Null when none exists.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName);

// A true-colour bitmap of the header's size; with CBM_INIT the bits are set as SetDIBits sets them.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage);
// Sets cLines rows of the bitmap from DIB rows of 1, 8, 24 or 32 bits (BI_RGB, DIB_RGB_COLORS), rows
// padded to 4 bytes. uStartScan counts from the DIB's first row in memory: the top one for a top-down
// DIB, the bottom one otherwise. Returns the rows set, 0 on failure.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT uStartScan, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);
// A monochrome bitmap's rows, as CreateBitmap takes them; returns the bytes used, 0 on failure.
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);

// System colours, from the desktop's palette; 0 for an index that names none.
COLORREF GetSysColor(int nIndex);
// A brush of a system colour that belongs to the system: deleting it does nothing.
HBRUSH GetSysColorBrush(int nIndex);
HBRUSH CreateSolidBrush(COLORREF color);
// PS_SOLID only; widths 0 and 1 are one-pixel pens.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);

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
// Bitmaps (memory DCs only), pens and brushes; returns the object it replaced, null on failure. A fresh
// DC draws with a black one-pixel pen and a white brush. A pen or brush deleted while selected stays
// usable by that DC until it is replaced.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);

// Drawing. Rectangles exclude their right and bottom edges; a line excludes its last point.
// FillRect takes a brush or a system colour index + 1 in its place.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
// Outlined with the selected pen and filled with the selected brush.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// The ellipse inscribed in the rectangle (right and bottom outside), filled with the selected brush
// and outlined with the selected pen.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The polygon through the points, closed, filled with the selected brush and outlined with the selected
// pen; its outline covers the points themselves.
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
// SRCCOPY, SRCAND and SRCPAINT. The source is a memory DC, or a painter DC that paints an image. A
// monochrome source takes the destination's colours: 0 its text colour, 1 its background colour.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);

// Fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_TT_ALWAYS 0x20
#define DEFAULT_QUALITY 0
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct LOGFONT {
    LONG lfHeight; // < 0: character height in pixels; > 0: cell height; 0: the default size
    LONG lfWidth;  // average character width; 0: the face's own
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; // 0 is FW_NORMAL; above 900 is the heaviest
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

// Faces map to installed ones: "MS Sans Serif" and "Arial" to Liberation Sans, "Courier New" to
// Liberation Mono, "Times New Roman" to Liberation Serif. GetObject of a font fills a LOGFONT. Every DC
// starts with the default GUI font, "MS Sans Serif" 8 point.
HFONT CreateFontIndirect(const LOGFONT* lplf);

// Text. Strings are bytes (UTF-8 where valid, else Windows-1252); a count of -1 means up to the NUL.
#define TRANSPARENT 1
#define OPAQUE 2
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength; // in average character widths
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn; // out: the characters processed
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

// OPAQUE (the default) fills behind the text with the background colour.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// (x, y) is the top left of the text.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c);
// ETO_OPAQUE fills lprect with the background colour, ETO_CLIPPED clips to it; lpDx is not used.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                const INT* lpDx);
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
// Returns the height of the text (from lprc->top to its bottom with DT_VCENTER or DT_BOTTOM), 0 on
// failure. DT_VCENTER and DT_BOTTOM need DT_SINGLELINE. DT_MODIFYSTRING writes the shortened line (at
// most the text's length + 4 bytes with its NUL) into lpchText, only when DT_END_ELLIPSIS cut it.
int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
int DrawTextEx(HDC hdc, LPSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp);
// A dotted frame drawn by inverting pixels: drawing it twice leaves the pixels as they were.
BOOL DrawFocusRect(HDC hdc, const RECT* lprc);

// Mapping modes: the window (origin and extent, in logical units) maps onto the viewport (origin and
// extent, in device pixels). MM_TEXT is one unit a pixel, y downwards; the metric and English modes are
// fixed units at the device's resolution with y upwards; MM_ISOTROPIC keeps both axes at one scale (the
// viewport extent shrinks to fit), MM_ANISOTROPIC scales each axis as its extents say. Every drawing
// call, BitBlt's source, GetPixel/SetPixel and the point conversions follow the mapping; a pen of width
// 0 or 1 stays one pixel wide at any scale. Text scales with the rest, but with y upwards its glyphs
// come out mirrored: text is drawn in MM_TEXT only (printing and the views use nothing else).
#ifndef MM_TEXT
#define MM_TEXT 1
#endif
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
// Returns the previous mode; 0 for an unknown mode (the DC keeps its own). Choosing a fixed mode sets
// its extents; MM_ISOTROPIC starts from MM_LOMETRIC's, MM_ANISOTROPIC keeps the extents it finds.
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC (elsewhere the call is ignored and succeeds);
// a zero extent fails.
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);
// Points between the two spaces, rounded to the nearest unit.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);

// Device capabilities. A display or memory DC answers for the screen (LOGPIXELSX/Y its logical
// resolution, as fonts use it); a printer DC for its printer's page at the printer's resolution.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// TECHNOLOGY results.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// 0 for an index not listed here or an invalid DC.
int GetDeviceCaps(HDC hdc, int index);

// Printing on a printer DC (one that the print dialog made). StartDoc opens the job, with lpszOutput a
// file (Windows or host path) that receives the job as PDF; each page is drawn between StartPage and
// EndPage; EndDoc ends the job and AbortDoc drops it. All return SP_ERROR (-1) on failure, StartDoc the
// job's id (above 0) on success, the others a value above 0.
#define SP_ERROR (-1)
struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
typedef DOCINFO* LPDOCINFO;
int StartDoc(HDC hdc, const DOCINFO* lpdi);
int EndDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int AbortDoc(HDC hdc);

// Font families. Without a family name the callback gets one call per installed face, and per Windows
// face that a metric-compatible stand-in serves ("Arial", "Courier New", "Times New Roman"); with a name,
// one call for that face when it exists. The LOGFONT is the first member of an ENUMLOGFONT and the
// TEXTMETRIC of a NEWTEXTMETRIC, as the system passes them. A callback result of 0 ends the enumeration;
// the last result is returned.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    char elfFullName[64];
    char elfStyle[32];
};
struct NEWTEXTMETRIC {
    TEXTMETRIC tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
typedef int (*FONTENUMPROC)(const LOGFONT* lpelf, const TEXTMETRIC* lpntm, DWORD FontType, LPARAM lParam);
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam);
