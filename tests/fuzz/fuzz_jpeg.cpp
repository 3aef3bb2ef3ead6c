// Fuzz target for the imaging library: the header query and the load in bands on any bytes, read
// through the file callbacks in runs the input's first byte picks, painted into a bitmap of the size
// the header gave; no crash, no read or write outside the file, the bands or the bitmap.
#include "platform/imaging/Imaging.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const uint8_t* g_pData = nullptr;
long g_nSize = 0;
long g_nPos = 0;
int g_nRun = 1;

INT_PTR Open(LPCSTR) {
    g_nPos = 0;
    return 1;
}

int Read(INT_PTR, void* pBuffer, int n) {
    const int nTake = static_cast<int>(std::min<long>({static_cast<long>(n), g_nSize - g_nPos, g_nRun}));
    if (nTake <= 0)
        return 0;
    std::memcpy(pBuffer, g_pData + g_nPos, static_cast<size_t>(nTake));
    g_nPos += nTake;
    return nTake;
}

int Close(INT_PTR) {
    return 1;
}

long Seek(INT_PTR, long nOffset, int nOrigin) {
    g_nPos = std::clamp<long>(nOrigin == 0 ? nOffset : nOrigin == 1 ? g_nPos + nOffset : 0, 0, g_nSize);
    return g_nPos;
}

int Write(INT_PTR, const void*, int) {
    return 0;
}

int OnBand(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState) {
    const RECT rc = {0, 0, pBitmap->nWidth, pBitmap->nHeight};
    ImgPaintRows(static_cast<HDC>(pState), pBitmap, 0, 0, &rc, &rc, SRCCOPY, nFirstRow, nFirstRow, nRows);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 20)
        return 0;
    g_nRun = 1 + pData[0] * 37;
    g_pData = pData + 1;
    g_nSize = static_cast<long>(nSize - 1);
    ImgSetFileIO(Open, Read, Close, Seek, Write);
    IMGFILEINFO info;
    ImgInitFileInfo(&info);
    if (ImgFileInfo("1", &info) != IMG_SUCCESS)
        return 0;
    // Keep the runs short: a large image of few bytes decodes to grey quickly, but not instantly.
    if (int64_t(info.nWidth) * info.nHeight > 4 << 20)
        return 0;
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateBitmap(info.nWidth, info.nHeight, 1, 32, nullptr);
    SelectObject(hdc, hBitmap);
    IMGBITMAP bitmap;
    ImgInitBitmap(&bitmap, info.nWidth, info.nHeight, info.nBitsPerPixel);
    ImgLoadFile("1", &bitmap, info.nBitsPerPixel, 0, IMG_LOAD_BANDS, OnBand, hdc);
    DeleteDC(hdc);
    DeleteObject(hBitmap);
    return 0;
}
