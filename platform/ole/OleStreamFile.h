// COleStreamFile: a CFile over a structured-storage stream, so that an archive can read or write it.
#pragma once

#include "platform/classlib/File.h"
#include "platform/ole/Storage.h"

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    // Takes over the caller's reference to the stream, when one is given.
    explicit COleStreamFile(LPSTREAM lpStream = nullptr);
    // Releases the stream.
    ~COleStreamFile() override;

    // Takes over the caller's reference; Detach hands it back.
    void Attach(LPSTREAM lpStream);
    LPSTREAM Detach();
    LPSTREAM GetStream() const { return m_lpStream; }

    // Opens or creates a stream of the storage. The CFile mode and share flags (and modeCreate) are the
    // storage's own. FALSE on failure, with pError (when given) filled in; m_lOsError is the HRESULT.
    BOOL OpenStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName,
                    DWORD nOpenFlags = modeReadWrite | shareExclusive, CFileException* pError = nullptr);
    BOOL CreateStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName,
                      DWORD nOpenFlags = modeReadWrite | shareExclusive | modeCreate,
                      CFileException* pError = nullptr);

    // Throws the file exception that stands for a storage result.
    [[noreturn]] static void ThrowResult(HRESULT hr, LPCSTR lpszName = nullptr);
    static int ResultToCause(HRESULT hr);

    BOOL Open(LPCSTR, UINT, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetLength() const override;
    void SetLength(DWORD dwNewLen) override;
    DWORD GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CString GetFilePath() const override { return m_strStreamName; }

private:
    void CheckOpen() const;

    LPSTREAM m_lpStream;
    CString m_strStreamName;
};
