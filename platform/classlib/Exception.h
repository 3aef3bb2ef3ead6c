// The class library's exceptions: memory, not supported, file and archive, and the AfxThrow helpers.
//
// They are ordinary C++ exceptions, thrown by value and caught by reference:
//     try { ... } catch (CFileException& e) { TRACE("%d\n", e.m_cause); }
// Nothing is allocated for them and nothing needs deleting; every one derives from CException (and
// from std::exception, so a last-resort handler at the event loop sees them too).
#pragma once

#include "platform/classlib/Object.h"
#include "platform/classlib/String.h"

#include <exception>
#include <string>

class CException : public CObject, public std::exception {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;

    // A text that describes the failure, cut to nMaxError - 1 characters; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Tells the user: a message box (AfxMessageBox, of type nType) with the failure's text, or with the
    // class library's text nMessageID when the failure has none (an unexpected-error text for 0).
    // Returns the box's answer. Defined with the message boxes (platform/user/ExceptionReport.cpp).
    virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0) const;
    const char* what() const noexcept override;

protected:
    // The description in full; each kind gives its own.
    virtual CString Describe() const;

private:
    mutable std::string m_strWhat;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
protected:
    CString Describe() const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
protected:
    CString Describe() const override;
};

// Thrown after the user was told what is wrong (CDataExchange::Fail); whoever catches it tells no more.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

    // The cause for a Win32 error code (GetLastError) or for an errno value.
    static int OsErrorToException(LONG lOsError);
    static int ErrnoToException(int nErrno);
    // Throw a file exception for a Win32 error code or an errno value (m_lOsError gets the Win32 code).
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);
    [[noreturn]] static void ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError; // the Win32 error code, -1 when none
    CString m_strFileName;

protected:
    CString Describe() const override;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7
    };

    explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName) {}

    int m_cause;
    CString m_strFileName;

protected:
    CString Describe() const override;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);
