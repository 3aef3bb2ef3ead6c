// CMemFile: reading, writing and seeking in a block of memory.
#include "platform/classlib/MemFile.h"

#include <algorithm>
#include <cstring>

// Keeps a file's contents in memory, in m_data, which it owns and grows, or in a caller's fixed
// block while m_pBuffer is set. Write and SetLength call GrowTo for room before they touch bytes.
// m_nFileSize is the logical length and may be smaller than the room held. m_hFile stays
// hFileNull, so the base destructor has nothing to close.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_pBuffer(nullptr), m_nBufferSize(0), m_nFileSize(0), m_nPosition(0),
      m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize)
    : m_pBuffer(lpBuffer), m_nBufferSize(lpBuffer ? nBufferSize : 0), m_nFileSize(m_nBufferSize),
      m_nPosition(0), m_nGrowBytes(0) {}

BOOL CMemFile::Open(LPCSTR, UINT, CFileException* pError) {
    if (pError)
        *pError = CFileException(CFileException::generic, ERROR_NOT_SUPPORTED);
    return FALSE;
}

// Makes room without changing m_nFileSize; a caller's block cannot grow.
void CMemFile::GrowTo(size_t nNewSize) {
    if (m_pBuffer) {
        if (nNewSize > m_nBufferSize)
            AfxThrowMemoryException();
        return;
    }
    if (nNewSize > 0xFFFFFFFFu)
        AfxThrowMemoryException();
    if (nNewSize > m_data.size()) {
        // Rounds up to whole steps: 1025 bytes in steps of 1024 give 2048. With 4096 held and 4097
        // needed, half again (6144) beats the rounded 5120.
        size_t nRounded = (nNewSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
        // Grow by half again at least, so a file written in small pieces is copied rarely.
        m_data.resize(std::max(nRounded, m_data.size() + m_data.size() / 2));
    }
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    // Seek may go past the end; without this test the unsigned subtraction below would wrap.
    if (m_nPosition >= m_nFileSize)
        return 0;
    size_t nRead = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, GetData() + m_nPosition, nRead);
    m_nPosition += nRead;
    return static_cast<UINT>(nRead);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0)
        return;
    size_t nEnd = m_nPosition + nCount;
    GrowTo(nEnd);
    // Fetched after GrowTo, because resizing may move the bytes.
    BYTE* pData = m_pBuffer ? m_pBuffer : m_data.data();
    // Writing at 15 in a file of 10 bytes clears bytes 10 to 14, which may hold old data from
    // before a cut.
    if (m_nPosition > m_nFileSize)
        std::memset(pData + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(pData + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
    if (nEnd > m_nFileSize)
        m_nFileSize = nEnd;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
    long long nBase = nFrom == current ? static_cast<long long>(m_nPosition)
                      : nFrom == end   ? static_cast<long long>(m_nFileSize)
                                       : 0;
    // Summed in 64 bits, so a large offset cannot overflow before the range check.
    long long nNew = nBase + lOff;
    if (nNew < 0 || nNew > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER);
    m_nPosition = static_cast<size_t>(nNew);
    return static_cast<LONG>(nNew);
}

DWORD CMemFile::GetLength() const {
    return static_cast<DWORD>(m_nFileSize);
}

void CMemFile::SetLength(DWORD dwNewLen) {
    if (dwNewLen > m_nFileSize) {
        GrowTo(dwNewLen);
        BYTE* pData = m_pBuffer ? m_pBuffer : m_data.data();
        std::memset(pData + m_nFileSize, 0, dwNewLen - m_nFileSize);
    }
    m_nFileSize = dwNewLen;
    // Unlike CFile, a cut pulls the position back to the new end.
    if (m_nPosition > m_nFileSize)
        m_nPosition = m_nFileSize;
}

DWORD CMemFile::GetPosition() const {
    return static_cast<DWORD>(m_nPosition);
}

// Discards the contents; a caller's block is let go, not freed.
void CMemFile::Close() {
    m_nPosition = 0;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_pBuffer = nullptr;
    m_data.clear();
}

void CMemFile::Abort() {
    Close();
}
