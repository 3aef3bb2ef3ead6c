// Device-independent bitmaps into bitmaps: CreateDIBitmap, SetDIBits, SetBitmapBits.
#include "platform/gdi/GdiData.h"

#include <cstring>

namespace {

// DIB rows are padded to whole 32-bit words: 10 pixels of 24 bits need 30 bytes and take 32.
int DibStride(int nWidth, int nBits) {
    return ((nWidth * nBits + 31) / 32) * 4;
}

// One DIB row into one 32-bit row of the image.
void ConvertRow(const BYTE* pSrc, int nBits, const QRgb* pColors, int nColors, QRgb* pDst, int nWidth) {
    // DIB pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored and
    // qRgb makes the result opaque. Depths not listed leave the row unchanged.
    switch (nBits) {
    case 32:
        for (int x = 0; x < nWidth; ++x, pSrc += 4)
            pDst[x] = qRgb(pSrc[2], pSrc[1], pSrc[0]);
        break;
    case 24:
        for (int x = 0; x < nWidth; ++x, pSrc += 3)
            pDst[x] = qRgb(pSrc[2], pSrc[1], pSrc[0]);
        break;
    case 8:
        for (int x = 0; x < nWidth; ++x) {
            // An index past the colour table gives black instead of reading an unset entry.
            const int i = pSrc[x];
            pDst[x] = i < nColors ? pColors[i] : qRgb(0, 0, 0);
        }
        break;
    case 1:
        for (int x = 0; x < nWidth; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            const int i = (pSrc[x >> 3] >> (7 - (x & 7))) & 1;
            pDst[x] = i < nColors ? pColors[i] : qRgb(0, 0, 0);
        }
        break;
    default:
        break;
    }
}

} // namespace

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
    if (!pbmih || pbmih->biWidth <= 0 || pbmih->biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative height marks a top-down DIB; the bitmap itself takes the absolute value.
    const LONG nHeight = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP hBitmap = CreateBitmap(pbmih->biWidth, nHeight, 1, 32, nullptr);
    // The size comes from pbmih, but the layout of the bits comes from pbmi. Without CBM_INIT the
    // bitmap stays as CreateBitmap made it.
    if (hBitmap && (flInit & CBM_INIT) && pjBits && pbmi)
        SetDIBits(nullptr, hBitmap, 0, static_cast<UINT>(nHeight), pjBits, pbmi, iUsage);
    return hBitmap;
}

int SetDIBits(HDC, HBITMAP hbm, UINT uStartScan, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse) {
    auto pBitmap = LookupBitmap(hbm);
    if (!pBitmap || !lpBits || !lpbmi || ColorUse != DIB_RGB_COLORS) {
        SetLastError(pBitmap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    const int nBits = h.biBitCount;
    if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        (nBits != 1 && nBits != 8 && nBits != 24 && nBits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool bTopDown = h.biHeight < 0;
    const int nHeight = bTopDown ? -h.biHeight : h.biHeight;
    QImage& image = pBitmap->m_image;
    // ConvertRow writes 32-bit pixels, so other formats, monochrome included, are converted first,
    // and the bitmap keeps the new format.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QRgb aColors[256];
    int nColors = 0;
    if (nBits <= 8) {
        // A count of 0 means a full table, 256 entries for 8 bits. The cap keeps larger counts
        // within aColors.
        nColors = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << nBits)) : 1 << nBits;
        for (int i = 0; i < nColors; ++i) {
            const RGBQUAD& q = lpbmi->bmiColors[i];
            aColors[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
    // The stride follows the DIB's own width, while the pixels written are clipped to the narrower
    // of DIB and image.
    const int nStride = DibStride(static_cast<int>(h.biWidth), nBits);
    const int nWidth = std::min(static_cast<int>(h.biWidth), image.width());
    const auto* pSrc = static_cast<const BYTE*>(lpBits);
    int nSet = 0;
    // lpBits starts at row uStartScan, so the source offset uses i and the destination uses the
    // DIB row.
    for (UINT i = 0; i < cLines; ++i) {
        const int nDibRow = static_cast<int>(uStartScan + i);
        if (nDibRow >= nHeight)
            break;
        // Bottom-up DIBs store the last row first: with height 100, row 0 goes to y = 99.
        const int y = bTopDown ? nDibRow : nHeight - 1 - nDibRow;
        if (y < image.height())
            ConvertRow(pSrc + static_cast<size_t>(i) * nStride, nBits, aColors, nColors,
                       reinterpret_cast<QRgb*>(image.scanLine(y)), nWidth);
        // Rows that fall below the image are skipped but still counted.
        ++nSet;
    }
    return nSet;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
    auto pBitmap = LookupBitmap(hbm);
    if (!pBitmap || !pvBits) {
        SetLastError(pBitmap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    QImage& image = pBitmap->m_image;
    const auto* pSrc = static_cast<const BYTE*>(pvBits);
    if (image.depth() == 1) {
        // Rows of 16-bit words, most significant bit first, as Qt's Mono format keeps them.
        const int nRow = ((image.width() + 15) / 16) * 2;
        // Only the bytes that hold pixels are copied: a width of 20 takes 4 bytes in the source
        // and copies 3.
        const int nCopy = (image.width() + 7) / 8;
        LONG nUsed = 0;
        // Stops before a row that cb does not cover completely; the result is the number of bytes
        // used.
        for (int y = 0; y < image.height() && nUsed + nRow <= static_cast<LONG>(cb); ++y) {
            std::memcpy(image.scanLine(y), pSrc + nUsed, static_cast<size_t>(nCopy));
            nUsed += nRow;
        }
        return nUsed;
    }
    // Other depths are read as 4 bytes per pixel in blue, green, red order, the fourth ignored.
    const int nRow = image.width() * 4;
    LONG nUsed = 0;
    for (int y = 0; y < image.height() && nUsed + nRow <= static_cast<LONG>(cb); ++y) {
        auto* pDst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pDst[x] = qRgb(pSrc[nUsed + x * 4 + 2], pSrc[nUsed + x * 4 + 1], pSrc[nUsed + x * 4]);
        nUsed += nRow;
    }
    return nUsed;
}
