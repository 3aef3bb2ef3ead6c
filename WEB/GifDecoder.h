// CGifDecoder: the first image of a GIF file, decoded to 8-bit rows (and a 1-bit mask) as its bytes arrive.
#pragma once

#include "WEB/ImageSource.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGifDecoder {
public:
    // Larger sides, or more pixels in all, are refused as not an image: the rows must fit in memory.
    static constexpr int MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 26;

    // What the decoder tells its user while it works; every call comes from the decoding thread.
    class CSink {
    public:
        virtual ~CSink() = default;
        // The size and colours are known and the rows exist, filled; SetUseMask may be called here.
        // FALSE ends the decode at once.
        virtual BOOL OnImageSize(CGifDecoder& decoder) = 0;
        // Every repaint period of rows: rows nTop to nBottom (outside) changed since the last call.
        virtual void OnRows(int nTop, int nBottom) {
            (void)nTop;
            (void)nBottom;
        }
        // An interlaced image finished a pass before the last; its row copies may cover transparent pixels.
        virtual void OnPassEnd() {}
        // Asked at every row end.
        virtual BOOL IsStopRequested() { return FALSE; }
    };

    enum Result {
        GIF_NOT_IMAGE, // not a GIF, or one whose image cannot be shown: nothing to draw
        GIF_COMPLETE,  // the end code came, or every row was written
        GIF_PARTIAL,   // the data ended, or a stop came, before the image was whole
    };

    // nMaxPixels: the most pixels the caller will hold for one image.
    CGifDecoder(CImageSource& source, CSink* pSink, int64_t nMaxPixels = MAX_PIXELS);
    ~CGifDecoder();
    CGifDecoder(const CGifDecoder&) = delete;
    CGifDecoder& operator=(const CGifDecoder&) = delete;

    // Reads the header, the extensions before the first image and that image's pixels.
    Result Decode();

    // A pixel that is not the transparent index clears its bit in the mask; call from OnImageSize.
    void SetUseMask(BOOL bUseMask) { m_bUseMask = bUseMask; }
    BOOL IsUsingMask() const { return m_bUseMask; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    BOOL IsInterlaced() const { return m_bInterlaced; }
    int GetRepaintPeriod() const { return m_nRepaintPeriod; }
    // -1 when the image has no transparent colour.
    int GetTransparent() const { return m_nTransparent; }
    // The colours of the image's table (its own, else the file's), blue, green, red, 0 each.
    const BYTE* GetColors() const { return m_abColors; }
    int GetColorCount() const { return m_nColors; }
    // Rows top-down of GetStride bytes (the width rounded up to 4), one colour index a pixel.
    const BYTE* GetPixels() const { return m_pixels.data(); }
    int GetStride() const { return m_nStride; }
    // Rows top-down of GetMaskStride bytes (the width rounded up to 16 bits), the leftmost pixel in the
    // most significant bit; 1 is transparent. Empty without the mask.
    const BYTE* GetMask() const { return m_mask.data(); }
    int GetMaskStride() const { return m_nMaskStride; }

private:
    bool Refill();
    bool ReadByte(BYTE& b);
    bool ReadBytes(BYTE* pDst, int n);
    bool SkipSubBlocks(BYTE* pFirst, int* pnFirst);
    bool ReadColorTable(int nEntries);
    Result ReadHeaderAndDescriptor();
    Result DecodePixels();
    // Tops the code bits up to the current code size; false when the codes ended.
    bool FillBits();
    // Writes n pixels from pSrc; false once the image is finished.
    bool PutRun(const BYTE* pSrc, int n);
    void MarkOpaque(int x, const BYTE* pSrc, int n);
    // Ends the current row; false once the image is finished or a stop came.
    bool EndRow();
    void StartRow();

    CImageSource& m_source;
    CSink* m_pSink; // not owned, may be null
    int64_t m_nMaxPixels;

    // The run of bytes being read, and the position of its start in the stream.
    const BYTE* m_pSpan = nullptr;
    const BYTE* m_p = nullptr;
    const BYTE* m_pEnd = nullptr;
    int m_nSpanPos = 0;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    int m_nMaskStride = 0;
    BOOL m_bInterlaced = FALSE;
    BOOL m_bUseMask = FALSE;
    int m_nRepaintPeriod = 8;
    int m_nTransparent = -1;
    int m_nColors = 0;
    BYTE m_abColors[256 * 4] = {};
    std::vector<BYTE> m_pixels;
    std::vector<BYTE> m_mask;

    // Where the next pixel goes.
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nPass = 0;
    BYTE* m_pRow = nullptr;
    BOOL m_bFinished = FALSE;
    BOOL m_bStopped = FALSE;
    int m_nRowsDone = 0;
    int m_nDirtyTop = 0;
    int m_nDirtyBottom = 0;

    // The code stream: bits not yet used, and the bytes left in the current sub-block.
    uint64_t m_nBitBuf = 0;
    int m_nCodeSize = 0;
    int m_nBits = 0;
    int m_nBlockLeft = 0;
    BOOL m_bCodesEnded = FALSE;

    // The string table: each code's last byte, the code it extends, and its length.
    struct CTables {
        uint16_t anPrefix[4096];
        BYTE abSuffix[4096];
        uint16_t anLength[4096];
        BYTE abString[4097];
    };
    std::unique_ptr<CTables> m_pTables;
};
