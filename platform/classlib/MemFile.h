// CMemFile: a CFile held in memory, growable and owned, or over a caller's fixed block.
#pragma once

#include "platform/classlib/File.h"

#include <vector>

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    // An empty file in memory of its own, which grows as it is written.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // A file over the caller's block, which must outlive it: its length is nBufferSize, and writes may
    // not go past the block's end (a CMemoryException). The block is borrowed, never freed here.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetLength() const override;
    void SetLength(DWORD dwNewLen) override;
    DWORD GetPosition() const override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    CString GetFilePath() const override { return CString(); }

    // A memory file is opened by construction.
    BOOL Open(LPCSTR, UINT, CFileException* pError = nullptr) override;

    // The file's bytes (GetLength of them); valid until the next write.
    const BYTE* GetData() const { return m_pBuffer ? m_pBuffer : m_data.data(); }

private:
    void GrowTo(size_t nNewSize);

    std::vector<BYTE> m_data; // own bytes when no block was given
    BYTE* m_pBuffer;          // the caller's block, borrowed
    size_t m_nBufferSize;
    size_t m_nFileSize;
    size_t m_nPosition;
    UINT m_nGrowBytes;
};
