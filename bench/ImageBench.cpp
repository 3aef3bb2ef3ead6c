// imagebench: decodes GIF files with the browser's decoder and with giflib in the same run, and a large
// JPEG through the imaging library (bands painted into a bitmap, as the page's loader does) and through
// libjpeg-turbo directly; prints megapixels per second for each (the best of a few rounds) and checks
// that both decoders of a GIF give the same pixels.
#include "WEB/GifDecoder.h"
#include "WEB/ImageSource.h"
#include "platform/gdi/GdiData.h"
#include "platform/imaging/Imaging.h"
#include "tests/support/JpegWriter.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

using Clock = std::chrono::steady_clock;

namespace {

const int ROUNDS = 5;

// Runs fn ROUNDS times and keeps the shortest time, since other load on the machine can only
// lengthen a round. The start value of 1e30 lets the first round replace it. What fn allocates and
// frees is timed too.
template <class F> double BestSeconds(F fn) {
    double dBest = 1e30;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = Clock::now();
        fn();
        dBest = std::min(dBest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return dBest;
}

// A file that can't be opened comes back as an empty string, with no error reported here.
std::string ReadFile(const char* pszPath) {
    std::ifstream in(pszPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Our decoder: the rows, without padding.
std::vector<uint8_t> DecodeOurs(const std::string& file, int* pnWidth, int* pnHeight) {
    CMemoryImageSource source(file.data(), static_cast<int>(file.size()));
    CGifDecoder decoder(source, nullptr);
    // An empty result is the sign of failure that main tests for; the width and height are then
    // left as they were.
    if (decoder.Decode() != CGifDecoder::GIF_COMPLETE)
        return {};
    *pnWidth = decoder.GetWidth();
    *pnHeight = decoder.GetHeight();
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(*pnWidth) * *pnHeight);
    // The decoder's rows lie a stride apart, which may exceed the width, while giflib's raster is
    // packed. Copying just the width of each makes the two vectors comparable: with width 5 and
    // stride 8, row 2 is bytes 16 to 20.
    for (int y = 0; y < *pnHeight; ++y)
        rows.insert(rows.end(), decoder.GetPixels() + y * decoder.GetStride(),
                    decoder.GetPixels() + y * decoder.GetStride() + *pnWidth);
    return rows;
}

// Borrows the file's bytes and holds the read position between calls of ReadGif, so both it and
// the string must outlive the open GIF.
struct CMemoryGif {
    const std::string* pFile;
    size_t nPos;
};

int ReadGif(GifFileType* pGif, GifByteType* pBuffer, int n) {
    auto* pMem = static_cast<CMemoryGif*>(pGif->UserData);
    // Near the end this gives fewer bytes than asked: with 10 left and n = 255 it gives 10, then
    // 0. As nPos never passes the size, the unsigned subtraction can't wrap.
    const size_t nTake = std::min(static_cast<size_t>(n), pMem->pFile->size() - pMem->nPos);
    std::memcpy(pBuffer, pMem->pFile->data() + pMem->nPos, nTake);
    pMem->nPos += nTake;
    return static_cast<int>(nTake);
}

// giflib's whole-file reader, the first image's rows.
std::vector<uint8_t> DecodeGiflib(const std::string& file) {
    CMemoryGif mem{&file, 0};
    int nError = 0;
    GifFileType* pGif = DGifOpen(&mem, ReadGif, &nError);
    if (!pGif)
        return {};
    std::vector<uint8_t> rows;
    if (DGifSlurp(pGif) == GIF_OK && pGif->ImageCount > 0) {
        const SavedImage& image = pGif->SavedImages[0];
        // The raster belongs to giflib and goes with DGifCloseFile, so the rows are copied out
        // first. Each pixel is one byte, a palette index.
        rows.assign(image.RasterBits,
                    image.RasterBits + static_cast<size_t>(image.ImageDesc.Width) * image.ImageDesc.Height);
    }
    DGifCloseFile(pGif, &nError);
    return rows;
}

// The imaging library's callbacks over a file in memory.
const std::string* g_pJpeg = nullptr;
// One position serves all the callbacks, whatever handle they get, so only one reading of the file
// can be under way at a time.
long g_nJpegPos = 0;

// Ignores the name and rewinds, so each opening reads the JPEG from its first byte.
INT_PTR OpenJpeg(LPCSTR) {
    g_nJpegPos = 0;
    return 1;
}
int ReadJpeg(INT_PTR, void* pBuffer, int n) {
    const long nTake = std::min<long>(n, static_cast<long>(g_pJpeg->size()) - g_nJpegPos);
    if (nTake <= 0)
        return 0;
    std::memcpy(pBuffer, g_pJpeg->data() + g_nJpegPos, static_cast<size_t>(nTake));
    g_nJpegPos += nTake;
    return static_cast<int>(nTake);
}
int CloseJpeg(INT_PTR) {
    return 1;
}
long SeekJpeg(INT_PTR, long nOffset, int nOrigin) {
    // The clamp keeps the position within the file, on which ReadJpeg's count relies: in 1000
    // bytes, a move of 200 from 900 stops at 1000.
    g_nJpegPos = std::clamp<long>(nOrigin == 0   ? nOffset
                                  : nOrigin == 1 ? g_nJpegPos + nOffset
                                                 : 0,
                                  0, static_cast<long>(g_pJpeg->size()));
    return g_nJpegPos;
}
int WriteJpeg(INT_PTR, const void*, int) {
    return 0;
}
// pState is the device context that main hands to ImgLoadFile. Both rectangles span the whole
// picture, so nothing is scaled, and the row arguments limit the painting to the band just
// decoded.
int PaintBand(IMGBITMAP* pBitmap, int nFirstRow, int nRows, void* pState) {
    const RECT rc = {0, 0, pBitmap->nWidth, pBitmap->nHeight};
    ImgPaintRows(static_cast<HDC>(pState), pBitmap, 0, 0, &rc, &rc, SRCCOPY, nFirstRow, nFirstRow, nRows);
    return 1;
}

// A photograph-like picture: smooth colour fields with grain.
std::string MakeBigJpeg(int nWidth, int nHeight) {
    std::vector<uint8_t> pixels(static_cast<size_t>(nWidth) * nHeight * 3);
    // The fixed seed gives the same picture in every run, so that figures can be compared between
    // runs.
    std::mt19937 rng(7);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * nWidth + x) * 3;
            // One grain value goes to all three channels. Each sum stays within a byte: at most
            // 199 + 23 = 222 for the first two, and 99 + 100 + 23 = 222 for the third.
            const int nGrain = static_cast<int>(rng() % 24);
            p[0] = static_cast<uint8_t>((x * 200 / nWidth) + nGrain);
            p[1] = static_cast<uint8_t>((y * 200 / nHeight) + nGrain);
            p[2] = static_cast<uint8_t>(((x + y) * 100 / (nWidth + nHeight)) + 100 + nGrain);
        }
    return MakeJpeg(nWidth, nHeight, pixels, false, false, 90);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.gif... [--jpeg FILE.jpg]\n", argv[0]);
        return 2;
    }
    // Must come before the application object, which loads its platform plugin as it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string strJpegPath;
    int nFailures = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--jpeg" && i + 1 < argc) {
            strJpegPath = argv[++i];
            continue;
        }
        const std::string file = ReadFile(argv[i]);
        int nWidth = 0, nHeight = 0;
        const std::vector<uint8_t> ours = DecodeOurs(file, &nWidth, &nHeight);
        const std::vector<uint8_t> theirs = DecodeGiflib(file);
        // Two failed decodes would compare equal as empty vectors, hence the separate test for
        // empty. A file that fails is not timed, but the ones after it still are.
        if (ours.empty() || ours != theirs) {
            std::printf("%s: the decoders disagree (%zu and %zu pixels)\n", argv[i], ours.size(),
                        theirs.size());
            ++nFailures;
            continue;
        }
        const double dOurs = BestSeconds([&] { DecodeOurs(file, &nWidth, &nHeight); });
        const double dTheirs = BestSeconds([&] { DecodeGiflib(file); });
        const double dMegapixels = static_cast<double>(nWidth) * nHeight / 1e6;
        // The ratio is giflib's time over ours, so above 1 ours is faster: 0.010 s against 0.005 s
        // prints 2.00, and 0.5 megapixels in 0.005 s is 100 MP/s.
        std::printf("%-28s %dx%d  web %7.1f MP/s   giflib %7.1f MP/s   ratio %.2f\n", argv[i], nWidth,
                    nHeight, dMegapixels / dOurs, dMegapixels / dTheirs, dTheirs / dOurs);
    }

    const std::string jpeg = strJpegPath.empty() ? MakeBigJpeg(4000, 3000) : ReadFile(strJpegPath.c_str());
    // Set before the first imaging call, because the callbacks read the file through this pointer.
    g_pJpeg = &jpeg;
    ImgSetFileIO(OpenJpeg, ReadJpeg, CloseJpeg, SeekJpeg, WriteJpeg);
    IMGFILEINFO info;
    ImgInitFileInfo(&info);
    if (ImgFileInfo("1", &info) != IMG_SUCCESS) {
        std::printf("jpeg: not readable\n");
        return 1;
    }
    // Each round makes its bitmap, as the loader does, and libjpeg-turbo's its buffer.
    const double dOurs = BestSeconds([&] {
        HDC hdc = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateBitmap(info.nWidth, info.nHeight, 1, 32, nullptr);
        HGDIOBJ hOld = SelectObject(hdc, hBitmap);
        IMGBITMAP bitmap;
        ImgInitBitmap(&bitmap, info.nWidth, info.nHeight, 24);
        ImgLoadFile("1", &bitmap, 24, 0, IMG_LOAD_BANDS | IMG_LOAD_ALLOCATE, PaintBand, hdc);
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        DeleteObject(hBitmap);
    });
    const double dTheirs = BestSeconds([&] {
        int nWidth = 0, nHeight = 0;
        DecodeJpegDirectly(jpeg, &nWidth, &nHeight);
    });
    const double dMegapixels = static_cast<double>(info.nWidth) * info.nHeight / 1e6;
    std::printf("%-28s %dx%d  web %7.1f MP/s   libjpeg-turbo %7.1f MP/s   ratio %.2f\n",
                strJpegPath.empty() ? "generated jpeg" : strJpegPath.c_str(), info.nWidth, info.nHeight,
                dMegapixels / dOurs, dMegapixels / dTheirs, dTheirs / dOurs);
    // A GIF that failed makes the exit code 1 even when the JPEG was timed.
    return nFailures ? 1 : 0;
}
