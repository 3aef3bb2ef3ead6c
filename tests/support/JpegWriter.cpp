// MakeJpeg, TestPicture and DecodeJpegDirectly over libjpeg-turbo's memory source and destination.
#include "tests/support/JpegWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// Compresses into a buffer that libjpeg-turbo allocates, then copies that into the returned
// string. pixels must hold nWidth * nHeight pixels without row padding; the size is not checked
// here. The standard error manager exits the process on a fatal libjpeg error, so there is no
// failure result.
std::string MakeJpeg(int nWidth, int nHeight, const std::vector<uint8_t>& pixels, bool bGrey,
                     bool bProgressive, int nQuality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    jpeg_mem_dest(&cinfo, &pOut, &nOut);
    cinfo.image_width = static_cast<JDIMENSION>(nWidth);
    cinfo.image_height = static_cast<JDIMENSION>(nHeight);
    // jpeg_set_defaults derives its settings from in_color_space and resets the others, so the
    // input format is set before it, and quality and progression after it.
    cinfo.input_components = bGrey ? 1 : 3;
    cinfo.in_color_space = bGrey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, nQuality, TRUE);
    if (bProgressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const int nStride = nWidth * (bGrey ? 1 : 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.next_scanline) * nStride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string file(reinterpret_cast<const char*>(pOut), nOut);
    // jpeg_mem_dest was given a null buffer, so the library allocated pOut with malloc and the
    // caller has to free it.
    free(pOut);
    return file;
}

std::vector<uint8_t> TestPicture(int nWidth, int nHeight, bool bGrey) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            // Red grows from left to right and green from top to bottom: with nWidth 3 the reds
            // are 0, 127 and 255. The max keeps a side of one pixel from dividing by zero.
            const uint8_t r = static_cast<uint8_t>((x * 255) / std::max(1, nWidth - 1));
            const uint8_t g = static_cast<uint8_t>((y * 255) / std::max(1, nHeight - 1));
            // Squares of 8 by 8 pixels alternate: (0,0) gives 30, (8,0) gives 220 and (8,8) gives
            // 30 again.
            const uint8_t b = static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 220 : 30);
            if (bGrey) {
                pixels.push_back(static_cast<uint8_t>((r + g + b) / 3));
            } else {
                pixels.push_back(r);
                pixels.push_back(g);
                pixels.push_back(b);
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> DecodeJpegDirectly(const std::string& file, int* pnWidth, int* pnHeight) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header sets a default output format, so this choice must come after it and before
    // jpeg_start_decompress.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const int nStride = static_cast<int>(cinfo.output_width) * 4;
    std::vector<uint8_t> rows(static_cast<size_t>(nStride) * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.data() + static_cast<size_t>(cinfo.output_scanline) * nStride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    *pnWidth = static_cast<int>(cinfo.output_width);
    *pnHeight = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rows;
}
