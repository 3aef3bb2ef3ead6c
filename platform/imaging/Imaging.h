// The imaging library: JPEG files read through the caller's file callbacks and handed back in bands of
// decoded rows, which the caller paints into a device context.
#pragma once

#include "platform/gdi/WinGdi.h"

// The file callbacks: every read of the library goes through them. The handle is what open returned.
typedef INT_PTR (*IMGOPENPROC)(LPCSTR pszName);
typedef int (*IMGREADPROC)(INT_PTR hFile, void* pBuffer, int nBytes);
typedef int (*IMGCLOSEPROC)(INT_PTR hFile);
typedef long (*IMGSEEKPROC)(INT_PTR hFile, long nOffset, int nOrigin);
typedef int (*IMGWRITEPROC)(INT_PTR hFile, const void* pBuffer, int nBytes);

#define IMG_SUCCESS 1
#define IMG_FAILURE 0

// ImgLoadFile flags.
#define IMG_LOAD_BANDS 1    // hand the image over in bands
#define IMG_LOAD_ALLOCATE 2 // the library holds the band's rows itself
#define IMG_LOAD_DITHER 4   // for screens of 16 colours or fewer

// ImgSetOption.
#define IMG_OPTION_PAINT_DIRECT 1

struct IMGFILEINFO {
    int nWidth;
    int nHeight;
    int nBitsPerPixel; // 8 for grey images, 24 for colour
    int bProgressive;
    char szName[64];
};

// The library's bitmap: the rows of the band being handed over, 32 bits a pixel (blue, green, red, 255).
struct IMGBITMAP {
    int nWidth;
    int nHeight;
    int nBitsPerPixel;
    HPALETTE hPalette; // null: true colour
    BYTE* pBandRows;   // the library's
    int nBandStride;
    int nBandFirst; // the image row of the band's first row
    int nBandRows;
};

// Called with each band of decoded rows; 0 stops the load.
typedef int (*IMGBANDPROC)(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState);

// The callbacks every later call reads through, for the calling thread.
void ImgSetFileIO(IMGOPENPROC pfnOpen, IMGREADPROC pfnRead, IMGCLOSEPROC pfnClose, IMGSEEKPROC pfnSeek,
                  IMGWRITEPROC pfnWrite);
void ImgInitFileInfo(IMGFILEINFO* pInfo);
// IMG_SUCCESS when the file is an image the library reads; fills the size and depth.
int ImgFileInfo(LPCSTR pszName, IMGFILEINFO* pInfo);
void ImgInitBitmap(IMGBITMAP* pBitmap, int nWidth, int nHeight, int nBitsPerPixel);
// Decodes the file, handing each band to pfnBand. IMG_SUCCESS when the whole image decoded (a file that
// ends early is finished as grey rows and still succeeds); IMG_FAILURE when the file is no image or the
// callback stopped the load.
int ImgLoadFile(LPCSTR pszName, IMGBITMAP* pBitmap, int nBitsPerPixel, int b16Bit, int nFlags,
                IMGBANDPROC pfnBand, void* pState);
// Returns the option's previous value.
int ImgSetOption(int nOption, int nValue);
// Paints nRows rows of the band from image row nFirstRow into hdc's bitmap at row nDestRow, at the
// left of prcDest and clipped to prcClip.
int ImgPaintRows(HDC hdc, const IMGBITMAP* pBitmap, int nSrcX, int nSrcY, const RECT* prcDest,
                 const RECT* prcClip, DWORD dwRop, int nFirstRow, int nDestRow, int nRows);
