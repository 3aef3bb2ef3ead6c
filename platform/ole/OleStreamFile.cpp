// COleStreamFile: CFile reads, writes and seeks passed to a storage stream, its failures as file exceptions.
#include "platform/ole/OleStreamFile.h"

#include <algorithm>

// Lets CFile users work on a storage stream by forwarding calls to one owned stream reference and
// turning failed results into exceptions. A stream comes in through the constructor, Attach,
// OpenStream or CreateStream; the last three first drop the one held before. Reads, writes, seeks
// and size queries pass CheckOpen, so using the object without a stream throws instead of
// following a null pointer. Opening reports failure by its return value, and Abort is the common
// release path of Close and the destructor.
IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(LPSTREAM lpStream) : m_lpStream(lpStream) {}

COleStreamFile::~COleStreamFile() {
    Abort();
}

void COleStreamFile::Attach(LPSTREAM lpStream) {
    Abort();
    m_lpStream = lpStream;
}

LPSTREAM COleStreamFile::Detach() {
    // The reference passes to the caller without a Release; clearing the member keeps the
    // destructor from releasing it a second time.
    LPSTREAM lpStream = m_lpStream;
    m_lpStream = nullptr;
    m_strStreamName.Empty();
    return lpStream;
}

// Many results share one cause, but the exceptions built from it carry the HRESULT as well, so the
// exact failure is not lost.
int COleStreamFile::ResultToCause(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return CFileException::none;
    case STG_E_FILENOTFOUND:
        return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
    case STG_E_INVALIDNAME:
        return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES:
        return CFileException::tooManyOpenFiles;
    case STG_E_ACCESSDENIED:
    case STG_E_FILEALREADYEXISTS:
        return CFileException::accessDenied;
    case STG_E_INVALIDHANDLE:
    case STG_E_DOCFILECORRUPT:
        return CFileException::invalidFile;
    case STG_E_SEEKERROR:
    case STG_E_INVALIDFUNCTION:
        return CFileException::badSeek;
    case STG_E_WRITEFAULT:
    case STG_E_READFAULT:
        return CFileException::hardIO;
    case STG_E_SHAREVIOLATION:
        return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION:
        return CFileException::lockViolation;
    case STG_E_MEDIUMFULL:
        return CFileException::diskFull;
    default:
        return CFileException::generic;
    }
}

void COleStreamFile::ThrowResult(HRESULT hr, LPCSTR lpszName) {
    // Lack of memory has an exception class of its own, so it is sorted out before ResultToCause,
    // which would make it generic.
    if (hr == STG_E_INSUFFICIENTMEMORY || hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    AfxThrowFileException(ResultToCause(hr), hr, lpszName);
}

BOOL COleStreamFile::OpenStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                CFileException* pError) {
    // The old stream is given up even when the open then fails, which leaves the object empty.
    Abort();
    LPSTREAM lpStream = nullptr;
    // STGM_CREATE is masked out because opening must not ask for a new element; a null storage
    // becomes an error result and takes the same failure path.
    HRESULT hr = lpStorage
                     ? lpStorage->OpenStream(lpszStreamName, nullptr, nOpenFlags & ~STGM_CREATE, 0, &lpStream)
                     : STG_E_INVALIDPOINTER;
    if (FAILED(hr)) {
        if (pError)
            *pError = CFileException(ResultToCause(hr), hr, lpszStreamName);
        return FALSE;
    }
    m_lpStream = lpStream;
    m_strStreamName = lpszStreamName;
    return TRUE;
}

BOOL COleStreamFile::CreateStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                  CFileException* pError) {
    Abort();
    LPSTREAM lpStream = nullptr;
    HRESULT hr = lpStorage ? lpStorage->CreateStream(lpszStreamName, nOpenFlags, 0, 0, &lpStream)
                           : STG_E_INVALIDPOINTER;
    if (FAILED(hr)) {
        if (pError)
            *pError = CFileException(ResultToCause(hr), hr, lpszStreamName);
        return FALSE;
    }
    m_lpStream = lpStream;
    m_strStreamName = lpszStreamName;
    return TRUE;
}

BOOL COleStreamFile::Open(LPCSTR, UINT, CFileException* pError) {
    if (pError)
        *pError = CFileException(CFileException::generic, ERROR_NOT_SUPPORTED);
    return FALSE;
}

void COleStreamFile::CheckOpen() const {
    if (!m_lpStream)
        AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strStreamName);
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount) {
    CheckOpen();
    ULONG nRead = 0;
    HRESULT hr = m_lpStream->Read(lpBuf, nCount, &nRead);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
    // A short count, down to 0 at the end of the stream, is a normal result and not an exception.
    return std::min<UINT>(nRead, nCount);
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount) {
    CheckOpen();
    ULONG nWritten = 0;
    HRESULT hr = m_lpStream->Write(lpBuf, nCount, &nWritten);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
    // Write returns no count, so a short write that the stream calls a success must throw here: 60
    // of 100 bytes stored gives diskFull.
    if (nWritten < nCount)
        AfxThrowFileException(CFileException::diskFull, STG_E_MEDIUMFULL, m_strStreamName);
}

LONG COleStreamFile::Seek(LONG lOff, UINT nFrom) {
    CheckOpen();
    LARGE_INTEGER li;
    li.QuadPart = lOff;
    ULARGE_INTEGER liNew;
    liNew.QuadPart = 0;
    // An nFrom that is neither current nor end counts from the start.
    DWORD dwOrigin = nFrom == current ? STREAM_SEEK_CUR : nFrom == end ? STREAM_SEEK_END : STREAM_SEEK_SET;
    HRESULT hr = m_lpStream->Seek(li, dwOrigin, &liNew);
    if (FAILED(hr))
        AfxThrowFileException(CFileException::badSeek, hr, m_strStreamName);
    // The position must fit the signed return type: 0x7FFFFFFF is returned, 0x80000000 throws.
    if (liNew.QuadPart > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::badSeek, STG_E_SEEKERROR, m_strStreamName);
    return static_cast<LONG>(liNew.QuadPart);
}

DWORD COleStreamFile::GetLength() const {
    CheckOpen();
    STATSTG stat;
    // Without the name, Stat allocates nothing that would have to be freed here.
    HRESULT hr = m_lpStream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
    return stat.cbSize.QuadPart > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(stat.cbSize.QuadPart);
}

void COleStreamFile::SetLength(DWORD dwNewLen) {
    CheckOpen();
    ULARGE_INTEGER li;
    li.QuadPart = dwNewLen;
    HRESULT hr = m_lpStream->SetSize(li);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
}

DWORD COleStreamFile::GetPosition() const {
    CheckOpen();
    LARGE_INTEGER li;
    li.QuadPart = 0;
    ULARGE_INTEGER liNew;
    liNew.QuadPart = 0;
    // Moving by 0 from the current place changes nothing and reports the position.
    HRESULT hr = m_lpStream->Seek(li, STREAM_SEEK_CUR, &liNew);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
    return liNew.QuadPart > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(liNew.QuadPart);
}

void COleStreamFile::Flush() {
    // Having no stream is no error here, unlike in Read and Write.
    if (!m_lpStream)
        return;
    HRESULT hr = m_lpStream->Commit(STGC_DEFAULT);
    if (FAILED(hr))
        ThrowResult(hr, m_strStreamName);
}

void COleStreamFile::Close() {
    Abort();
}

void COleStreamFile::Abort() {
    if (m_lpStream) {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
    m_strStreamName.Empty();
}
