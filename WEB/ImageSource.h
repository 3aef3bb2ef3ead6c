// CImageSource: the bytes of an image as a decoder pulls them, while they may still be arriving.
#pragma once

#include "platform/types/WinTypes.h"

class CImageSource {
public:
    virtual ~CImageSource() = default;
    // The bytes from nPos on that have arrived, as one run (waiting, on a decoder thread, until at least
    // one has): *ppData points at them and stays valid until the source goes. 0 when no more will come:
    // the data ended or the reader was asked to stop.
    virtual int Fetch(int nPos, const BYTE** ppData) = 0;
};

// All the bytes at once: a file in memory.
class CMemoryImageSource : public CImageSource {
public:
    CMemoryImageSource(const void* pData, int nSize)
        : m_pData(static_cast<const BYTE*>(pData)), m_nSize(nSize) {}
    int Fetch(int nPos, const BYTE** ppData) override {
        if (nPos < 0 || nPos >= m_nSize)
            return 0;
        *ppData = m_pData + nPos;
        return m_nSize - nPos;
    }

private:
    const BYTE* m_pData; // not owned
    int m_nSize;
};
