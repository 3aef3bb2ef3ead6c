// The imaging library over libjpeg-turbo: a source that reads through the file callbacks, the header
// query, the load in bands, and the painting of a band into a bitmap.
#include "platform/imaging/Imaging.h"

#include "platform/gdi/GdiData.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

// Larger images are refused: their rows (and a progressive file's coefficients) must fit in memory.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
// Reads ask for this much: a satisfied read is also when the caller shows the rows decoded so far.
constexpr int kReadSize = 4096;
// The least number of rows in a band; ImgLoadFile takes more if the decoder recommends a larger
// buffer.
constexpr int kBandRows = 16;

struct CFileIO {
    IMGOPENPROC pfnOpen = nullptr;
    IMGREADPROC pfnRead = nullptr;
    IMGCLOSEPROC pfnClose = nullptr;
    IMGSEEKPROC pfnSeek = nullptr;
    IMGWRITEPROC pfnWrite = nullptr;
};

// Each thread that decodes installs its own callbacks.
thread_local CFileIO t_io;
thread_local int t_nPaintDirect = 0;

// pub must stay the first member: libjpeg knows only the jpeg_source_mgr, and the callbacks cast
// that pointer back to CSource to reach the handle and buffers.
struct CSource {
    jpeg_source_mgr pub;
    INT_PTR hFile;
    JOCTET abBuffer[kReadSize];
    JOCTET abEnd[2];
};

// pub comes first here too, because ErrorExit casts cinfo->err back to CError to find the jump
// buffer.
struct CError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Nothing to prepare: ReadHeader leaves the buffer empty, so the decoder's first read calls
// FillInputBuffer.
void InitSource(j_decompress_ptr) {}

// Called when the buffer has run dry. It always returns TRUE, so the decoder never suspends:
// either there are new bytes or the two-byte end marker. A missing read callback, an error and the
// end of the file are all treated alike.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* pSrc = reinterpret_cast<CSource*>(cinfo->src);
    const int n = t_io.pfnRead ? t_io.pfnRead(pSrc->hFile, pSrc->abBuffer, kReadSize) : 0;
    if (n <= 0) {
        // The file ended early: an end marker lets the decoder finish the image as far as it can.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        pSrc->abEnd[0] = 0xFF;
        pSrc->abEnd[1] = JPEG_EOI;
        pSrc->pub.next_input_byte = pSrc->abEnd;
        pSrc->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    pSrc->pub.next_input_byte = pSrc->abBuffer;
    // The count is capped at the buffer's size, in case the callback reports more than it was
    // asked for.
    pSrc->pub.bytes_in_buffer = static_cast<size_t>(std::min(n, kReadSize));
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long nBytes) {
    auto* pSrc = reinterpret_cast<CSource*>(cinfo->src);
    if (nBytes <= 0)
        return;
    if (static_cast<size_t>(nBytes) <= pSrc->pub.bytes_in_buffer) {
        pSrc->pub.next_input_byte += nBytes;
        pSrc->pub.bytes_in_buffer -= static_cast<size_t>(nBytes);
        return;
    }
    // The file position is already past the buffered bytes, so only the rest is sought. With 100
    // bytes left and 1000 to skip, the seek is 900 forward from the current position, and the
    // emptied buffer makes the next read start there.
    const long nBeyond = nBytes - static_cast<long>(pSrc->pub.bytes_in_buffer);
    pSrc->pub.bytes_in_buffer = 0;
    if (t_io.pfnSeek)
        t_io.pfnSeek(pSrc->hFile, nBeyond, SEEK_CUR);
}

void TermSource(j_decompress_ptr) {}

// libjpeg requires that error_exit does not return. The jump lands at the setjmp of ImgFileInfo or
// ImgLoadFile and runs no destructors on the way, so what needs release is kept in CDecode for
// Close.
void ErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<CError*>(cinfo->err)->jump, 1);
}

// Replaces the default, which would print the library's messages to stderr.
void OutputMessage(j_common_ptr) {}

// What one decode keeps; plain data, since the decode may leave by longjmp.
struct CDecode {
    jpeg_decompress_struct cinfo;
    CError err;
    CSource src;
    bool bCreated;
    bool bOpen;
    BYTE* pBand;
};

// Sets the flags before anything can fail, so that Close knows what there is to undo. A handle of
// 0 means the open failed. The error handler is set here because creating the decompressor can
// already report an error.
bool Open(CDecode& d, LPCSTR pszName) {
    d.bCreated = false;
    d.bOpen = false;
    d.pBand = nullptr;
    if (!t_io.pfnOpen || !t_io.pfnRead)
        return false;
    d.src.hFile = t_io.pfnOpen(pszName);
    if (!d.src.hFile)
        return false;
    d.bOpen = true;
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = ErrorExit;
    d.err.pub.output_message = OutputMessage;
    return true;
}

// Called after the setjmp: makes the decompressor and reads the header.
bool ReadHeader(CDecode& d) {
    jpeg_create_decompress(&d.cinfo);
    // Set only after creation succeeded; if that jumped out, Close must not destroy the
    // decompressor.
    d.bCreated = true;
    d.src.pub.init_source = InitSource;
    d.src.pub.fill_input_buffer = FillInputBuffer;
    d.src.pub.skip_input_data = SkipInputData;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = TermSource;
    d.src.pub.bytes_in_buffer = 0;
    d.src.pub.next_input_byte = nullptr;
    // Must follow jpeg_create_decompress, which clears the structure apart from its error handler.
    d.cinfo.src = &d.src.pub;
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // The product is taken in 64 bits, as two 32-bit sides could overflow. 8192 by 8192 is exactly
    // 1 << 26 pixels and still passes.
    return d.cinfo.image_width > 0 && d.cinfo.image_height > 0 &&
           int64_t(d.cinfo.image_width) * d.cinfo.image_height <= kMaxPixels;
}

// Works after any stage of a decode, releasing only what the flags and the band pointer show to
// exist. It resets them, so a second call releases nothing.
void Close(CDecode& d) {
    if (d.bCreated)
        jpeg_destroy_decompress(&d.cinfo);
    d.bCreated = false;
    delete[] d.pBand;
    d.pBand = nullptr;
    if (d.bOpen && t_io.pfnClose)
        t_io.pfnClose(d.src.hFile);
    d.bOpen = false;
}

// Adobe's inverted CMYK into blue, green, red, opaque, in place.
void CmykRowToBgra(BYTE* pRow, int nWidth) {
    for (int x = 0; x < nWidth; ++x, pRow += 4) {
        // All four values are read before the pixel is overwritten. Inverted means 255 is no ink,
        // so each colour is its ink value scaled by k: c 255, m 128, y 0, k 255 gives red 255,
        // green 128, blue 0.
        const int c = pRow[0], m = pRow[1], y = pRow[2], k = pRow[3];
        pRow[0] = static_cast<BYTE>(y * k / 255);
        pRow[1] = static_cast<BYTE>(m * k / 255);
        pRow[2] = static_cast<BYTE>(c * k / 255);
        pRow[3] = 0xFF;
    }
}

} // namespace

// The callbacks are looked up at each use, not stored with a decode, so they must not be exchanged
// on this thread while a load is running: its handle would go to the new ones.
void ImgSetFileIO(IMGOPENPROC pfnOpen, IMGREADPROC pfnRead, IMGCLOSEPROC pfnClose, IMGSEEKPROC pfnSeek,
                  IMGWRITEPROC pfnWrite) {
    t_io.pfnOpen = pfnOpen;
    t_io.pfnRead = pfnRead;
    t_io.pfnClose = pfnClose;
    t_io.pfnSeek = pfnSeek;
    t_io.pfnWrite = pfnWrite;
}

void ImgInitFileInfo(IMGFILEINFO* pInfo) {
    if (pInfo)
        std::memset(pInfo, 0, sizeof(*pInfo));
}

int ImgFileInfo(LPCSTR pszName, IMGFILEINFO* pInfo) {
    if (!pInfo)
        return IMG_FAILURE;
    // On the heap: what changes after the setjmp must not live in the frame's registers.
    const std::unique_ptr<CDecode> pDecode = std::make_unique<CDecode>();
    CDecode& d = *pDecode;
    if (!Open(d, pszName))
        return IMG_FAILURE;
    // Zero on the direct call, nonzero when ErrorExit jumps back here. It must come before
    // ReadHeader, whose libjpeg calls can fail.
    if (setjmp(d.err.jump)) {
        Close(d);
        return IMG_FAILURE;
    }
    if (!ReadHeader(d)) {
        Close(d);
        return IMG_FAILURE;
    }
    pInfo->nWidth = static_cast<int>(d.cinfo.image_width);
    pInfo->nHeight = static_cast<int>(d.cinfo.image_height);
    // Only a single component counts as grey; CMYK with its four components is reported as 24 too.
    pInfo->nBitsPerPixel = d.cinfo.num_components == 1 ? 8 : 24;
    pInfo->bProgressive = d.cinfo.progressive_mode ? 1 : 0;
    Close(d);
    return IMG_SUCCESS;
}

void ImgInitBitmap(IMGBITMAP* pBitmap, int nWidth, int nHeight, int nBitsPerPixel) {
    if (!pBitmap)
        return;
    // Clears pBandRows as well, so ImgPaintRows refuses the bitmap until a load has handed it a
    // band.
    std::memset(pBitmap, 0, sizeof(*pBitmap));
    pBitmap->nWidth = nWidth;
    pBitmap->nHeight = nHeight;
    pBitmap->nBitsPerPixel = nBitsPerPixel;
}

int ImgLoadFile(LPCSTR pszName, IMGBITMAP* pBitmap, int, int, int, IMGBANDPROC pfnBand, void* pState) {
    if (!pBitmap || !pfnBand)
        return IMG_FAILURE;
    const std::unique_ptr<CDecode> pDecode = std::make_unique<CDecode>();
    CDecode& d = *pDecode;
    // Volatile: read after a longjmp.
    volatile int nResult = IMG_FAILURE;
    if (!Open(d, pszName))
        return IMG_FAILURE;
    if (setjmp(d.err.jump)) {
        // A broken file: the bands handed over so far stay painted.
        Close(d);
        return nResult;
    }
    if (!ReadHeader(d)) {
        Close(d);
        return IMG_FAILURE;
    }
    const bool bCmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK to RGB, so such files come out as CMYK, YCCK included, and
    // CmykRowToBgra finishes the work. Both formats take four bytes a pixel, so one stride serves
    // both.
    d.cinfo.out_color_space = bCmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // For a file with several scans, such as a progressive one, this reads all of the input before
    // the first row comes out.
    jpeg_start_decompress(&d.cinfo);
    const int nWidth = static_cast<int>(d.cinfo.output_width);
    const int nHeight = static_cast<int>(d.cinfo.output_height);
    const int nStride = nWidth * 4;
    const int nBand = std::max(kBandRows, static_cast<int>(d.cinfo.rec_outbuf_height));
    d.pBand = new BYTE[static_cast<size_t>(nStride) * static_cast<size_t>(nBand)];
    pBitmap->nWidth = nWidth;
    pBitmap->nHeight = nHeight;
    pBitmap->hPalette = nullptr;
    pBitmap->pBandRows = d.pBand;
    pBitmap->nBandStride = nStride;
    JSAMPROW apRows[64];
    bool bStopped = false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int nFirst = static_cast<int>(d.cinfo.output_scanline);
        int nRows = 0;
        // jpeg_read_scanlines may return fewer rows than asked, so the band is filled in rounds,
        // with the row pointers set up again from nRows. An image of 40 rows with bands of 16
        // gives rows 0 to 15, 16 to 31 and a last band of 8.
        while (nRows < nBand && d.cinfo.output_scanline < d.cinfo.output_height) {
            const int nWant = std::min(nBand - nRows, 64);
            for (int i = 0; i < nWant; ++i)
                apRows[i] = d.pBand + static_cast<size_t>(nRows + i) * nStride;
            nRows += static_cast<int>(jpeg_read_scanlines(&d.cinfo, apRows, static_cast<JDIMENSION>(nWant)));
        }
        if (bCmyk)
            for (int i = 0; i < nRows; ++i)
                CmykRowToBgra(d.pBand + static_cast<size_t>(i) * nStride, nWidth);
        pBitmap->nBandFirst = nFirst;
        pBitmap->nBandRows = nRows;
        if (!pfnBand(pBitmap, nFirst, nRows, pState)) {
            bStopped = true;
            break;
        }
    }
    if (bStopped) {
        // Finishing with rows still unread is an error in libjpeg, so a stopped load is aborted
        // instead and nResult stays IMG_FAILURE.
        jpeg_abort_decompress(&d.cinfo);
    } else {
        // Set before the finish: every row has been handed over by now, so an error in what is
        // left of the file still returns success.
        nResult = IMG_SUCCESS;
        jpeg_finish_decompress(&d.cinfo);
    }
    pBitmap->pBandRows = nullptr;
    Close(d);
    return nResult;
}

// The setting belongs to the calling thread. The old value lets a caller restore it afterwards; an
// unknown option changes nothing and gives 0.
int ImgSetOption(int nOption, int nValue) {
    if (nOption != IMG_OPTION_PAINT_DIRECT)
        return 0;
    const int nOld = t_nPaintDirect;
    t_nPaintDirect = nValue;
    return nOld;
}

int ImgPaintRows(HDC hdc, const IMGBITMAP* pBitmap, int nSrcX, int, const RECT* prcDest, const RECT* prcClip,
                 DWORD dwRop, int nFirstRow, int nDestRow, int nRows) {
    auto pDC = LookupDC(hdc);
    if (!pDC || !pBitmap || !pBitmap->pBandRows || dwRop != SRCCOPY)
        return IMG_FAILURE;
    auto pTarget = LookupBitmap(pDC->m_hBitmap);
    if (!pTarget)
        return IMG_FAILURE;
    QImage& image = pTarget->m_image;
    // The rows are copied byte for byte, so the target must have the same four-byte pixels; for
    // the same reason only SRCCOPY is accepted above.
    if (image.format() != QImage::Format_RGB32)
        return IMG_FAILURE;
    // Only rows of the band in hand can be painted.
    const int nBandEnd = pBitmap->nBandFirst + pBitmap->nBandRows;
    nFirstRow = std::max(nFirstRow, pBitmap->nBandFirst);
    nRows = std::min(nRows, nBandEnd - nFirstRow);
    const int xDest = prcDest ? prcDest->left : 0;
    // The columns to paint are where the image, the target and the clip overlap. With xDest 10, a
    // source 100 wide, nSrcX 0, a clip from 25 to 80 and a target 640 wide, they run from 25 up to
    // 80.
    int xFrom = std::max({0, xDest, prcClip ? static_cast<int>(prcClip->left) : 0});
    int xTo = std::min({image.width(), xDest + pBitmap->nWidth - nSrcX,
                        prcClip ? static_cast<int>(prcClip->right) : image.width()});
    const int yTop = prcClip ? static_cast<int>(prcClip->top) : 0;
    const int yBottom =
        std::min(image.height(), prcClip ? static_cast<int>(prcClip->bottom) : image.height());
    // Nothing visible counts as success, not as a failure to paint.
    if (xTo <= xFrom)
        return IMG_SUCCESS;
    for (int i = 0; i < nRows; ++i) {
        const int y = nDestRow + i;
        if (y < yTop || y >= yBottom)
            continue;
        // Image rows become band rows here: with a band starting at 16, nFirstRow 20 and i 3, the
        // source is band row 7.
        const BYTE* pSrc = pBitmap->pBandRows + static_cast<size_t>(nFirstRow - pBitmap->nBandFirst + i) *
                                                    static_cast<size_t>(pBitmap->nBandStride);
        // The source column moves with the clipping on the left: with xFrom 25, xDest 10 and nSrcX
        // 0 the copy starts at source pixel 15, and up to xTo 80 it takes 55 pixels, or 220 bytes.
        std::memcpy(image.scanLine(y) + xFrom * 4, pSrc + (nSrcX + xFrom - xDest) * 4,
                    static_cast<size_t>(xTo - xFrom) * 4);
    }
    pDC->NoteDrawn();
    return IMG_SUCCESS;
}
