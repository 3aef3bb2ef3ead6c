// CFile: the class library's binary file over a host file descriptor, with Windows-form paths.
#pragma once

#include "platform/classlib/Exception.h"
#include "platform/classlib/Object.h"
#include "platform/classlib/String.h"

#include <ctime>

// What GetStatus reports. Times are the host's seconds since 1970.
struct CFileStatus {
    time_t m_ctime;
    time_t m_mtime;
    time_t m_atime;
    LONG m_size;
    BYTE m_attribute;
    BYTE _m_padding;
    char m_szFullName[MAX_PATH]; // Windows form
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000, // no line-end translation on this system
        typeBinary = 0x8000
    };
    enum Attribute {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    enum { hFileNull = -1 };

    CFile();
    // Opens at once; throws CFileException on failure.
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);
    // Closes a file that is still open, without reporting errors (call Close to see them).
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file (Windows-form or host path). The share modes are kept with advisory locks among
    // the processes that use this class: exclusive and deny-read hold the file alone, deny-write shares
    // it with readers, deny-none only fails against a holder that has it alone. FALSE on failure, with
    // pError (when given) filled in and GetLastError set.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; fewer only at the end of the file. Throws on an I/O error.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes every byte or throws (diskFull, accessDenied, hardIO...).
    virtual void Write(const void* lpBuf, UINT nCount);
    // Returns the new position; a position before the start throws badSeek.
    virtual LONG Seek(LONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD dwNewLen);
    virtual DWORD GetPosition() const;
    // Writes the file's data through to the disk.
    virtual void Flush();
    // Closes; throws when the system reports a failure on close.
    virtual void Close();
    // Closes and ignores every failure.
    virtual void Abort();

    // The full path in Windows form, and its last component.
    virtual CString GetFilePath() const;
    CString GetFileName() const;
    BOOL GetStatus(CFileStatus& rStatus) const;

    // Renames without replacing an existing file; throws on failure.
    static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
    // Deletes a file (never a folder); throws on failure.
    static void Remove(LPCSTR lpszFileName);
    // FALSE when nothing is there.
    static BOOL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);

    int m_hFile;

protected:
    CString m_strFileName; // full path, Windows form
};
