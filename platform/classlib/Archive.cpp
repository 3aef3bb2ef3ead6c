// CArchive: buffered little-endian values, strings and objects by class over a CFile.
#include "platform/classlib/Archive.h"

#include "platform/kernel/Trace.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// A reference is one 16-bit tag: the top bit marks a class and the low 15 bits hold the index.
// 0x7FFF is kept as the escape to a 32-bit tag, so short indexes end at 0x7FFE and no class tag
// can collide with 0xFFFF.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
// Keeps every index below bit 31, which the 32-bit tag needs for its class mark.
const DWORD nMaxMapCount = 0x3FFFFFFE;

// Long strings arrive in pieces, so a damaged length costs no more memory than the data that is there.
const UINT kStringChunk = 64 * 1024;

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize) : m_pFile(pFile), m_nMode(nMode) {
    // The minimum of 16 also catches a zero or negative size, which would otherwise reach resize
    // as 0 or a huge number.
    m_buf.resize(static_cast<size_t>(std::max(nBufSize, 16)));
    if (pFile)
        m_strFileName = pFile->GetFilePath();
    // Entry 0 stands for null, so the first class loaded gets index 1, as it does in WriteClass.
    m_loadArray.push_back({false, nullptr, nullptr, 0});
}

CArchive::~CArchive() {
    if (!m_pFile)
        return;
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    // An exception that left the destructor would end the program. When Close throws, m_pFile is
    // still set, so Abort does the detaching.
    try {
        Close();
    } catch (const CException& e) {
        TRACE("Warning: archive closed by its destructor failed: %s\n", e.what());
        Abort();
    }
}

// Reading the schema resets it, so a second call for the same object gets (UINT)-1.
UINT CArchive::GetObjectSchema() {
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

void CArchive::CheckLoading() {
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::CheckStoring() {
    if (!m_pFile)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

// Leaves nBytes contiguous at m_nBufCur, so the operators can index the buffer directly. With a
// 4096-byte buffer, 3 unread bytes and 4 wanted, the 3 move to the front and up to 4093 more are
// read behind them.
void CArchive::FillBuffer(UINT nBytes) {
    size_t nHave = m_nBufMax - m_nBufCur;
    if (nHave >= nBytes)
        return;
    if (nBytes > m_buf.size())
        m_buf.resize(nBytes);
    if (m_nBufCur > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_nBufCur, nHave);
        m_nBufCur = 0;
        m_nBufMax = nHave;
    }
    while (m_nBufMax < nBytes) {
        UINT nRead = m_pFile->Read(m_buf.data() + m_nBufMax, static_cast<UINT>(m_buf.size() - m_nBufMax));
        if (nRead == 0)
            AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
        m_nBufMax += nRead;
    }
}

// Uses up the buffer first, then chooses by what is still wanted. With a 4096-byte buffer holding
// 100 unread bytes, a request for 10000 copies 100 and reads the other 9900 straight into the
// caller's memory; if the file delivers less, the loop goes on with the rest.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
    CheckLoading();
    BYTE* pb = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax) {
        if (m_nBufCur == m_nBufMax) {
            // The next fill lands at the start of the buffer, so both positions must return to 0
            // first.
            m_nBufCur = m_nBufMax = 0;
            // Large reads bypass the buffer.
            if (nMax - nDone >= m_buf.size()) {
                UINT nRead = m_pFile->Read(pb + nDone, nMax - nDone);
                if (nRead == 0)
                    break;
                nDone += nRead;
                continue;
            }
            UINT nRead = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
            if (nRead == 0)
                break;
            m_nBufMax = nRead;
        }
        size_t nCopy = std::min<size_t>(nMax - nDone, m_nBufMax - m_nBufCur);
        std::memcpy(pb + nDone, m_buf.data() + m_nBufCur, nCopy);
        m_nBufCur += nCopy;
        nDone += static_cast<UINT>(nCopy);
    }
    return nDone;
}

void CArchive::ReadExact(void* lpBuf, UINT nBytes) {
    if (Read(lpBuf, nBytes) != nBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// With 96 bytes waiting in a 4096-byte buffer, a write of 9000 copies 4000 to fill it, flushes,
// and sends the remaining 5000 directly to the file.
void CArchive::Write(const void* lpBuf, UINT nMax) {
    CheckStoring();
    const BYTE* pb = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        if (m_nBufCur == m_buf.size())
            Flush();
        // The bypass needs an empty buffer: otherwise these bytes would reach the file ahead of
        // older ones still waiting.
        if (m_nBufCur == 0 && nMax >= m_buf.size()) {
            m_pFile->Write(pb, nMax);
            return;
        }
        size_t nCopy = std::min<size_t>(nMax, m_buf.size() - m_nBufCur);
        std::memcpy(m_buf.data() + m_nBufCur, pb, nCopy);
        m_nBufCur += nCopy;
        pb += nCopy;
        nMax -= static_cast<UINT>(nCopy);
    }
}

void CArchive::Flush() {
    if (!m_pFile || IsLoading())
        return;
    if (m_nBufCur > 0) {
        size_t nCount = m_nBufCur;
        // Cleared before the write, so that if the write throws, a later Flush or the destructor's
        // Close doesn't write the same bytes a second time.
        m_nBufCur = 0;
        m_pFile->Write(m_buf.data(), static_cast<UINT>(nCount));
    }
}

void CArchive::Close() {
    if (!m_pFile)
        return;
    if (IsStoring()) {
        Flush();
    } else if (m_nBufMax > m_nBufCur) {
        // Give the bytes read ahead back, so the file stands right behind what the archive consumed.
        LONG nUnread = static_cast<LONG>(m_nBufMax - m_nBufCur);
        // If the seek fails, the archive still closes, and the file stays where the last read left
        // it, past the unread bytes.
        try {
            m_pFile->Seek(-nUnread, CFile::current);
        } catch (const CFileException&) {
        }
    }
    m_nBufCur = m_nBufMax = 0;
    // From here on the Check functions throw, while Flush, Close and the destructor do nothing.
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_nBufCur = m_nBufMax = 0;
    m_pFile = nullptr;
}

CArchive& CArchive::operator<<(BYTE by) {
    Write(&by, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD w) {
    BYTE ab[2] = {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
    Write(ab, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw) {
    BYTE ab[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8), static_cast<BYTE>(dw >> 16),
                  static_cast<BYTE>(dw >> 24)};
    Write(ab, 4);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
    CheckLoading();
    FillBuffer(1);
    by = m_buf[m_nBufCur++];
    return *this;
}

CArchive& CArchive::operator>>(char& ch) {
    BYTE by;
    *this >> by;
    ch = static_cast<char>(by);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
    CheckLoading();
    FillBuffer(2);
    const BYTE* pb = m_buf.data() + m_nBufCur;
    // The bytes 34 12 give 0x1234, whatever the byte order of the machine.
    w = static_cast<WORD>(pb[0] | (pb[1] << 8));
    m_nBufCur += 2;
    return *this;
}

CArchive& CArchive::operator>>(short& n) {
    WORD w;
    *this >> w;
    n = static_cast<short>(w);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
    CheckLoading();
    FillBuffer(4);
    const BYTE* pb = m_buf.data() + m_nBufCur;
    // Each byte is widened to DWORD before the shift, because a byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    dw = static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) | (static_cast<DWORD>(pb[2]) << 16) |
         (static_cast<DWORD>(pb[3]) << 24);
    m_nBufCur += 4;
    return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
    DWORD dw;
    *this >> dw;
    l = static_cast<LONG>(dw);
    return *this;
}

// A length of 254 is the single byte FE, 255 becomes FF FF 00, and 300 becomes FF 2C 01. A length
// of 0xFFFF takes the 32-bit form because that word is itself the escape.
CArchive& operator<<(CArchive& ar, const CString& str) {
    size_t nLen = str.str().size();
    if (nLen < 0xFF) {
        ar << static_cast<BYTE>(nLen);
    } else if (nLen <= 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLen);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(nLen);
    }
    ar.Write(str.GetString(), static_cast<UINT>(nLen));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& str) {
    BYTE bLen;
    ar >> bLen;
    DWORD nLen = bLen;
    if (bLen == 0xFF) {
        WORD wLen;
        ar >> wLen;
        nLen = wLen;
        if (wLen == 0xFFFF)
            ar >> nLen;
    }
    // Checked before any text is read, so a length above INT_MAX is refused without allocating for
    // it.
    if (nLen > static_cast<DWORD>(INT_MAX))
        AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    std::string strText;
    while (strText.size() < nLen) {
        size_t nOld = strText.size();
        UINT nChunk = static_cast<UINT>(std::min<size_t>(kStringChunk, nLen - nOld));
        strText.resize(nOld + nChunk);
        ar.ReadExact(strText.data() + nOld, nChunk);
    }
    // Assigned only once all the bytes have arrived; if the data ends early, str keeps its old
    // value.
    str = CString(std::move(strText));
    return ar;
}

// Index 5 is written as 0x8005 for a class and 0x0005 for an object. Index 0x8000 no longer fits,
// so a class there becomes 0x7FFF followed by 0x80008000.
void CArchive::WriteMapTag(DWORD nIndex, bool bClass) {
    if (nIndex < wBigObjectTag) {
        *this << static_cast<WORD>(bClass ? (wClassTag | nIndex) : nIndex);
    } else {
        *this << wBigObjectTag << (bClass ? (dwBigClassTag | nIndex) : nIndex);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    CheckStoring();
    // Schema 0xFFFF marks a class that can't be serialized; it is refused before a tag is written.
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteMapTag(it->second, true);
        return;
    }
    if (m_storeMap.size() + 1 >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *this << wNewClassTag;
    pClassRef->Store(*this);
    DWORD nIndex = static_cast<DWORD>(m_storeMap.size() + 1);
    m_storeMap.emplace(pClassRef, nIndex);
}

// Objects are recognised by address alone. One that is destroyed while the archive is in use could
// lend its address to another, which would then be written as a reference to the first.
void CArchive::WriteObject(const CObject* pOb) {
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteMapTag(it->second, false);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    if (m_storeMap.size() + 1 >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // Computed after WriteClass, which may have taken an index itself. For a first object the
    // class gets 1 and the object 2; a second object of that class writes 0x8001 and gets 3.
    DWORD nIndex = static_cast<DWORD>(m_storeMap.size() + 1);
    // Entered before Serialize, so an object that leads back to itself is written as a reference
    // instead of recursing without end. ReadObject registers at the same point, which keeps the
    // indexes on both sides equal.
    m_storeMap.emplace(pOb, nIndex);
    // The class library's Serialize is not const; storing leaves the object as it is.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
    CheckLoading();
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag) {
        *this >> obTag;
    } else {
        // Moves the class mark from bit 15 to bit 31, so short and long tags are tested alike:
        // 0x8005 becomes 0x80000005, and 0x0005 stays 5.
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        // A versionable class accepts a differing schema; its Serialize can learn the stored one
        // from GetObjectSchema.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema &&
            !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        if (m_loadArray.size() >= nMaxMapCount)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        m_loadArray.push_back({true, pClassRef, nullptr, nSchema});
    } else if (!(obTag & dwBigClassTag)) {
        // An object reference (or null): the caller looks it up.
        if (pObTag)
            *pObTag = obTag;
        return nullptr;
    } else {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        // The bClass test also rejects index 0 and indexes that belong to objects.
        if (nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].bClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = m_loadArray[nClassIndex].pClass;
        nSchema = m_loadArray[nClassIndex].nSchema;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema)
        *pSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

// The caller receives a plain pointer, and later references to the same object return that same
// pointer, so it must be deleted only once. The archive keeps it in m_loadArray without owning it,
// so it has to stay alive while loading goes on.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (!pClassRef) {
        if (obTag == 0)
            return nullptr;
        // A null pObject covers class entries as well as objects whose loading failed.
        if (obTag >= m_loadArray.size() || !m_loadArray[obTag].pObject)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        // In a cycle this object may still be inside its own Serialize, so its members may not all
        // be loaded yet.
        CObject* pOb = m_loadArray[obTag].pObject;
        if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }

    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (m_loadArray.size() >= nMaxMapCount) {
        delete pOb;
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    }
    size_t nIndex = m_loadArray.size();
    m_loadArray.push_back({false, pClassRef, pOb, nSchema});
    // Serialize may read nested objects, each setting its own schema; the saved value is put back
    // for the outer object afterwards, on failure too.
    UINT nSchemaBefore = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // Nobody has the half-read object yet: it goes, and nothing may refer to it any more.
        m_loadArray[nIndex].pObject = nullptr;
        m_nObjectSchema = nSchemaBefore;
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSchemaBefore;
    return pOb;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
    ar.WriteObject(pOb);
    return ar;
}

// With no class requested, any kind of object is accepted, so the caller must check the type
// itself.
CArchive& operator>>(CArchive& ar, CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}
