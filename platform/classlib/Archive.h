// CArchive: the class library's binary archive over a CFile, in its byte format.
//
// Integers are little-endian. A string is its length, then its bytes without a terminator: lengths up to
// 254 as one byte; up to 0xFFFE as 0xFF and a 16-bit length; longer as 0xFF 0xFF 0xFF and a 32-bit length.
// Objects go by class: a new class is the tag 0xFFFF, the schema, the name's length and the name; a class
// seen before is 0x8000 | its index; an object seen before is its index; null is 0. Classes and objects
// share one index sequence that starts at 1.
#pragma once

#include "platform/classlib/Exception.h"
#include "platform/classlib/File.h"
#include "platform/classlib/Object.h"
#include "platform/classlib/String.h"

#include <unordered_map>
#include <vector>

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // The file is borrowed and must outlive the archive. nBufSize is the size of the archive's buffer.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096);
    // Closes an archive that is still open: a storing archive is flushed, but a failure can only be
    // traced here, so callers that need to know call Close.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const { return m_nBufCur == m_nBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded, once; (UINT)-1 after that and while storing.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns fewer than nMax only at the end of the data.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Storing: writes the buffer to the file. Loading: nothing.
    void Flush();
    // Flushes a storing archive and detaches from the file; a loading archive gives its unread bytes back
    // to the file's position. The file stays open.
    void Close();
    // Detaches without writing anything; never throws.
    void Abort();

    // Objects by class. ReadObject with a class throws badClass when the data holds another kind.
    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // Reads a class tag. For a class, returns it with its schema; for an object reference, returns null
    // and the reference in *pObTag.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void WriteClass(const CRuntimeClass* pClassRef);
    // WriteClass or ReadClass, as the archive's direction says.
    void SerializeClass(const CRuntimeClass* pClassRef);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(char ch) { return operator<<(static_cast<BYTE>(ch)); }
    CArchive& operator<<(WORD w);
    CArchive& operator<<(short n) { return operator<<(static_cast<WORD>(n)); }
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(LONG l) { return operator<<(static_cast<DWORD>(l)); }

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(short& n);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(LONG& l);

    friend CArchive& operator<<(CArchive& ar, const CString& str);
    friend CArchive& operator>>(CArchive& ar, CString& str);
    friend CArchive& operator<<(CArchive& ar, const CObject* pOb);
    friend CArchive& operator>>(CArchive& ar, CObject*& pOb);
    friend CArchive& operator>>(CArchive& ar, const CObject*& pOb);

    CDocument* m_pDocument = nullptr; // not owned
    CString m_strFileName;

private:
    // Makes at least nBytes unread bytes available in the buffer, or throws endOfFile.
    void FillBuffer(UINT nBytes);
    void CheckLoading();
    void CheckStoring();
    void ReadExact(void* lpBuf, UINT nBytes);
    void WriteMapTag(DWORD nIndex, bool bClass);

    // One loaded class or object, by index.
    struct CLoadEntry {
        bool bClass;
        CRuntimeClass* pClass;
        CObject* pObject;
        UINT nSchema;
    };

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    size_t m_nBufCur = 0;
    size_t m_nBufMax = 0;
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    std::unordered_map<const void*, DWORD> m_storeMap; // classes and objects written, by address
    std::vector<CLoadEntry> m_loadArray;               // index 0 is null
};
