// CGifDecoder: header, extensions, colour tables, the LZW code stream, interlacing and the mask.
#include "WEB/GifDecoder.h"

#include "WEB/FixedPalette.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every
// 2nd from 1. A finished row of the first three passes is copied into the rows below it that later
// passes will write, so the picture fills in coarse to fine.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};
constexpr int kPassCopies[4] = {7, 3, 1, 0};

} // namespace

CGifDecoder::CGifDecoder(CImageSource& source, CSink* pSink, int64_t nMaxPixels)
    : m_source(source), m_pSink(pSink), m_nMaxPixels(std::min(nMaxPixels, MAX_PIXELS)) {}

CGifDecoder::~CGifDecoder() = default;

bool CGifDecoder::Refill() {
    const int nPos = m_nSpanPos + static_cast<int>(m_pEnd - m_pSpan);
    const BYTE* pData = nullptr;
    const int n = m_source.Fetch(nPos, &pData);
    if (n <= 0 || !pData)
        return false;
    m_pSpan = m_p = pData;
    m_pEnd = pData + n;
    m_nSpanPos = nPos;
    return true;
}

bool CGifDecoder::ReadByte(BYTE& b) {
    if (m_p == m_pEnd && !Refill())
        return false;
    b = *m_p++;
    return true;
}

bool CGifDecoder::ReadBytes(BYTE* pDst, int n) {
    while (n > 0) {
        if (m_p == m_pEnd && !Refill())
            return false;
        const int nTake = std::min(n, static_cast<int>(m_pEnd - m_p));
        if (pDst) {
            std::memcpy(pDst, m_p, static_cast<size_t>(nTake));
            pDst += nTake;
        }
        m_p += nTake;
        n -= nTake;
    }
    return true;
}

bool CGifDecoder::SkipSubBlocks(BYTE* pFirst, int* pnFirst) {
    bool bFirst = true;
    for (;;) {
        BYTE nLength = 0;
        if (!ReadByte(nLength))
            return false;
        if (nLength == 0)
            return true;
        if (bFirst && pFirst) {
            *pnFirst = nLength;
            if (!ReadBytes(pFirst, nLength))
                return false;
        } else if (!ReadBytes(nullptr, nLength)) {
            return false;
        }
        bFirst = false;
    }
}

bool CGifDecoder::ReadColorTable(int nEntries) {
    BYTE abRgb[256 * 3];
    if (!ReadBytes(abRgb, nEntries * 3))
        return false;
    for (int i = 0; i < nEntries; ++i) {
        m_abColors[i * 4] = abRgb[i * 3 + 2];
        m_abColors[i * 4 + 1] = abRgb[i * 3 + 1];
        m_abColors[i * 4 + 2] = abRgb[i * 3];
        m_abColors[i * 4 + 3] = 0;
    }
    m_nColors = nEntries;
    return true;
}

CGifDecoder::Result CGifDecoder::ReadHeaderAndDescriptor() {
    BYTE abHeader[13];
    if (!ReadBytes(abHeader, 6))
        return GIF_PARTIAL;
    // The version is not looked at: files that say 87a use 89a's blocks often enough.
    if (std::memcmp(abHeader, "GIF", 3) != 0)
        return GIF_NOT_IMAGE;
    if (!ReadBytes(abHeader + 6, 7))
        return GIF_PARTIAL;
    const BYTE nScreenFlags = abHeader[10];
    if (nScreenFlags & 0x80) {
        if (!ReadColorTable(2 << (nScreenFlags & 7)))
            return GIF_PARTIAL;
    }

    m_nTransparent = -1;
    BYTE nByte = 0;
    for (;;) {
        if (!ReadByte(nByte))
            return GIF_PARTIAL;
        if (nByte != 0x21)
            break;
        BYTE nLabel = 0;
        if (!ReadByte(nLabel))
            return GIF_PARTIAL;
        BYTE abFirst[255];
        int nFirst = 0;
        if (!SkipSubBlocks(abFirst, &nFirst))
            return GIF_PARTIAL;
        // A graphic control block before the image: its transparency flag and index.
        if (nLabel == 0xF9 && nFirst >= 4)
            m_nTransparent = (abFirst[0] & 1) ? abFirst[3] : -1;
    }

    // Whatever byte came is taken as the image separator.
    BYTE abDescriptor[9];
    if (!ReadBytes(abDescriptor, 9))
        return GIF_PARTIAL;
    m_nWidth = abDescriptor[4] | (abDescriptor[5] << 8);
    m_nHeight = abDescriptor[6] | (abDescriptor[7] << 8);
    const BYTE nFlags = abDescriptor[8];
    m_bInterlaced = (nFlags & 0x40) != 0;
    m_nRepaintPeriod = std::max(m_nHeight / 60, 8);
    if (nFlags & 0x80) {
        // The image's own colours replace the file's for this image.
        if (!ReadColorTable(2 << (nFlags & 7)))
            return GIF_PARTIAL;
    }
    if (m_nColors == 0) {
        // Without any table the image is shown in the browser's palette.
        for (int i = 0; i < 256; ++i) {
            m_abColors[i * 4] = g_fixedPalette[static_cast<size_t>(i) * 3 + 2];
            m_abColors[i * 4 + 1] = g_fixedPalette[static_cast<size_t>(i) * 3 + 1];
            m_abColors[i * 4 + 2] = g_fixedPalette[static_cast<size_t>(i) * 3];
            m_abColors[i * 4 + 3] = 0;
        }
        m_nColors = 256;
    }
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > MAX_SIDE || m_nHeight > MAX_SIDE ||
        int64_t(m_nWidth) * m_nHeight > m_nMaxPixels)
        return GIF_NOT_IMAGE;
    return GIF_COMPLETE;
}

CGifDecoder::Result CGifDecoder::Decode() {
    Result nResult = ReadHeaderAndDescriptor();
    if (nResult != GIF_COMPLETE)
        return nResult;
    BYTE nMinCodeSize = 0;
    if (!ReadByte(nMinCodeSize))
        return GIF_PARTIAL;
    if (nMinCodeSize < 2 || nMinCodeSize > 9)
        return GIF_NOT_IMAGE;

    m_nStride = (m_nWidth + 3) & ~3;
    m_nMaskStride = ((m_nWidth + 15) & ~15) / 8;
    try {
        m_pixels.assign(static_cast<size_t>(m_nStride) * static_cast<size_t>(m_nHeight),
                        static_cast<BYTE>(m_nTransparent >= 0 ? m_nTransparent : 0));
        m_pTables = std::make_unique<CTables>();
    } catch (const std::bad_alloc&) {
        return GIF_NOT_IMAGE;
    }
    if (m_pSink && !m_pSink->OnImageSize(*this))
        return GIF_PARTIAL;
    if (m_bUseMask) {
        try {
            m_mask.assign(static_cast<size_t>(m_nMaskStride) * static_cast<size_t>(m_nHeight), 0xFF);
        } catch (const std::bad_alloc&) {
            m_bUseMask = FALSE;
        }
    }

    m_nPass = 0;
    m_nRow = 0;
    m_nDirtyTop = 0;
    m_nDirtyBottom = 0;
    StartRow();

    const int nClear = 1 << nMinCodeSize;
    const int nEnd = nClear + 1;
    const int nFirstFree = nClear + 2;
    CTables& t = *m_pTables;
    for (int i = 0; i < nClear; ++i) {
        t.abSuffix[i] = static_cast<BYTE>(i);
        t.anPrefix[i] = 0;
        t.anLength[i] = 1;
    }
    m_nCodeSize = nMinCodeSize + 1;
    int nLimit = 1 << m_nCodeSize;
    int nNext = nFirstFree;
    int nPrev = -1;
    BYTE nFirstChar = 0;
    bool bComplete = false;

    // The code reader's state stays in registers here; it goes back to the members only to be refilled.
    uint64_t nBitBuf = 0;
    int nBits = 0;
    for (;;) {
        int nCode = 0;
        if (nBits < m_nCodeSize) {
            m_nBitBuf = nBitBuf;
            m_nBits = nBits;
            const bool bFilled = FillBits();
            nBitBuf = m_nBitBuf;
            nBits = m_nBits;
            if (!bFilled)
                break;
        }
        nCode = static_cast<int>(nBitBuf & ((uint64_t(1) << m_nCodeSize) - 1));
        nBitBuf >>= m_nCodeSize;
        nBits -= m_nCodeSize;
        if (nCode == nEnd) {
            bComplete = !m_bCodesEnded;
            break;
        }
        if (nCode == nClear) {
            m_nCodeSize = nMinCodeSize + 1;
            nLimit = 1 << m_nCodeSize;
            nNext = nFirstFree;
            nPrev = -1;
            continue;
        }
        if (nPrev < 0) {
            // The first code after a clear (or at the start) stands for itself; one past the table means 0.
            if (nCode >= nNext)
                nCode = 0;
            nPrev = nCode;
            nFirstChar = static_cast<BYTE>(nCode);
            const BYTE b = nFirstChar;
            if (!PutRun(&b, 1))
                break;
            continue;
        }

        // The string of the code (or, for a code not yet in the table, that of the previous code and
        // its first byte), written back to front.
        const bool bNew = nCode >= nNext;
        const int nBase = bNew ? nPrev : nCode;
        const int nLength = t.anLength[nBase] + (bNew ? 1 : 0);
        BYTE* pOut = t.abString;
        const bool bDirect = m_nCol + nLength <= m_nWidth && !m_bFinished;
        if (bDirect)
            pOut = m_pRow + m_nCol;
        int nPos = nLength - 1;
        if (bNew)
            pOut[nPos--] = nFirstChar;
        int c = nBase;
        while (c >= nFirstFree) {
            pOut[nPos--] = t.abSuffix[c];
            c = t.anPrefix[c];
        }
        pOut[nPos] = static_cast<BYTE>(c);
        nFirstChar = static_cast<BYTE>(c);

        // The new entry extends the previous string by this one's first byte. A code past the table (not
        // only the one about to be added) stands for that entry.
        const int nPrevCode = nPrev;
        nPrev = bNew ? nBase : nCode;
        if (nNext < nLimit) {
            t.anPrefix[nNext] = static_cast<uint16_t>(nPrevCode);
            t.abSuffix[nNext] = nFirstChar;
            t.anLength[nNext] = static_cast<uint16_t>(t.anLength[nPrevCode] + 1);
            if (bNew)
                nPrev = nNext;
            ++nNext;
            if (nNext == nLimit && m_nCodeSize < 12) {
                ++m_nCodeSize;
                nLimit <<= 1;
            }
        }

        if (bDirect) {
            if (m_bUseMask)
                MarkOpaque(m_nCol, pOut, nLength);
            m_nCol += nLength;
            if (m_nCol == m_nWidth && !EndRow())
                break;
        } else if (!PutRun(pOut, nLength)) {
            break;
        }
    }
    m_pTables.reset();
    if (m_bStopped)
        return GIF_PARTIAL;
    return m_bFinished || bComplete ? GIF_COMPLETE : GIF_PARTIAL;
}

bool CGifDecoder::FillBits() {
    while (m_nBits < m_nCodeSize) {
        if (m_nBlockLeft == 0) {
            BYTE nLength = 0;
            if (!ReadByte(nLength))
                return false;
            if (nLength == 0) {
                // The image's data ended without its end code.
                m_bCodesEnded = TRUE;
                return false;
            }
            m_nBlockLeft = nLength;
        }
        if (m_p == m_pEnd && !Refill())
            return false;
        // Take as many bytes of the sub-block as have arrived and fit: eight at a time where they can be.
        int nTake = std::min(m_nBlockLeft, static_cast<int>(m_pEnd - m_p));
        nTake = std::min(nTake, (64 - m_nBits) / 8);
        if (m_pEnd - m_p >= 8) {
            uint64_t nWord;
            std::memcpy(&nWord, m_p, 8);
            if (nTake < 8)
                nWord &= (uint64_t(1) << (nTake * 8)) - 1;
            m_nBitBuf |= nWord << m_nBits;
            m_nBits += nTake * 8;
            m_p += nTake;
        } else {
            for (int i = 0; i < nTake; ++i) {
                m_nBitBuf |= uint64_t(*m_p++) << m_nBits;
                m_nBits += 8;
            }
        }
        m_nBlockLeft -= nTake;
    }
    return true;
}

void CGifDecoder::MarkOpaque(int x, const BYTE* pSrc, int n) {
    BYTE* pMaskRow = m_mask.data() + static_cast<size_t>(m_nRow) * static_cast<size_t>(m_nMaskStride);
    for (int i = 0; i < n; ++i, ++x) {
        if (pSrc[i] != m_nTransparent)
            pMaskRow[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
}

bool CGifDecoder::PutRun(const BYTE* pSrc, int n) {
    while (n > 0) {
        // Pixels past the last row have nowhere to go.
        if (m_bFinished)
            return false;
        const int nTake = std::min(n, m_nWidth - m_nCol);
        std::memcpy(m_pRow + m_nCol, pSrc, static_cast<size_t>(nTake));
        if (m_bUseMask)
            MarkOpaque(m_nCol, pSrc, nTake);
        m_nCol += nTake;
        pSrc += nTake;
        n -= nTake;
        if (m_nCol == m_nWidth && !EndRow())
            return false;
    }
    return true;
}

void CGifDecoder::StartRow() {
    m_nCol = 0;
    m_pRow = m_pixels.data() + static_cast<size_t>(m_nRow) * static_cast<size_t>(m_nStride);
    // Row copies of an earlier pass may have made this row's pixels opaque.
    if (m_bUseMask && m_bInterlaced)
        std::memset(m_mask.data() + static_cast<size_t>(m_nRow) * static_cast<size_t>(m_nMaskStride), 0xFF,
                    static_cast<size_t>(m_nMaskStride));
}

bool CGifDecoder::EndRow() {
    int nLast = m_nRow;
    if (m_bInterlaced) {
        nLast = std::min(m_nRow + kPassCopies[m_nPass], m_nHeight - 1);
        for (int y = m_nRow + 1; y <= nLast; ++y) {
            std::memcpy(m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_nStride), m_pRow,
                        static_cast<size_t>(m_nStride));
            if (m_bUseMask)
                std::memcpy(m_mask.data() + static_cast<size_t>(y) * static_cast<size_t>(m_nMaskStride),
                            m_mask.data() + static_cast<size_t>(m_nRow) * static_cast<size_t>(m_nMaskStride),
                            static_cast<size_t>(m_nMaskStride));
        }
    }
    if (m_nDirtyTop == m_nDirtyBottom) {
        m_nDirtyTop = m_nRow;
        m_nDirtyBottom = nLast + 1;
    } else {
        m_nDirtyTop = std::min(m_nDirtyTop, m_nRow);
        m_nDirtyBottom = std::max(m_nDirtyBottom, nLast + 1);
    }

    if (m_pSink && m_pSink->IsStopRequested()) {
        m_bStopped = TRUE;
        return false;
    }
    ++m_nRowsDone;
    if (m_nRowsDone % m_nRepaintPeriod == 0 && m_pSink) {
        m_pSink->OnRows(m_nDirtyTop, m_nDirtyBottom);
        m_nDirtyTop = m_nDirtyBottom = 0;
    }

    if (!m_bInterlaced) {
        if (++m_nRow >= m_nHeight) {
            m_bFinished = TRUE;
            return false;
        }
    } else {
        m_nRow += kPassStep[m_nPass];
        while (m_nRow >= m_nHeight) {
            if (++m_nPass == 4) {
                m_bFinished = TRUE;
                return false;
            }
            m_nRow = kPassStart[m_nPass];
            if (m_pSink)
                m_pSink->OnPassEnd();
        }
    }
    StartRow();
    return true;
}
