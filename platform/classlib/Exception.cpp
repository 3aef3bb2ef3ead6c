// The class library's exceptions: class records, descriptions and the mapping of OS errors to causes.
#include "platform/classlib/Exception.h"

#include "platform/kernel/ErrorMap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Turns failures into exceptions thrown by value and words them for the user. Describe builds the
// text, which GetErrorMessage copies to a caller's buffer and what keeps in the object. OS
// failures enter through ThrowOsError or ThrowErrno, which choose a cause, keep the Win32 code
// beside it and finish in AfxThrowFileException. Causes index the text tables of the file and
// archive kinds, so a table and its enum must change together.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    // Cleared before the buffer is checked, so the caller gets a value even when the call returns
    // FALSE.
    if (pnHelpContext)
        *pnHelpContext = 0;
    // A size of 0 must stop here: nMaxError - 1 is unsigned and would wrap to a huge count.
    if (!lpszError || nMaxError == 0)
        return FALSE;
    CString strText = Describe();
    // With nMaxError 10, the 14 characters of "Out of memory." are cut to 9 and the terminator
    // goes to index 9.
    size_t nCopy = std::min<size_t>(static_cast<size_t>(strText.GetLength()), nMaxError - 1);
    std::memcpy(lpszError, strText.GetString(), nCopy);
    lpszError[nCopy] = '\0';
    return !strText.IsEmpty();
}

// The returned pointer refers to m_strWhat, so it holds until the next call or the end of the
// exception object. Building the text may itself throw, and a throw leaving a noexcept function
// ends the program, hence the fixed text as a fallback.
const char* CException::what() const noexcept {
    try {
        m_strWhat = Describe().str();
    } catch (...) {
        return "exception";
    }
    return m_strWhat.c_str();
}

CString CException::Describe() const {
    return "An unknown error occurred.";
}

CString CMemoryException::Describe() const {
    return "Out of memory.";
}

CString CNotSupportedException::Describe() const {
    return "An unsupported operation was attempted.";
}

CString CFileException::Describe() const {
    static const char* const s_apszCause[] = {"No error occurred",
                                              "An unspecified error occurred",
                                              "The file was not found",
                                              "The path is invalid",
                                              "Too many files are open",
                                              "Access to the file was denied",
                                              "The file is invalid",
                                              "The current folder cannot be removed",
                                              "The folder is full",
                                              "The seek failed",
                                              "A hardware I/O error occurred",
                                              "A sharing violation occurred",
                                              "A locking violation occurred",
                                              "The disk is full",
                                              "The end of the file was reached"};
    // m_cause is a public int, so it is checked before it indexes the table; 99 gives the generic
    // text. Cause 2 with C:\A.TXT gives "The file was not found: C:\A.TXT."
    CString strText = (m_cause >= 0 && m_cause <= endOfFile) ? s_apszCause[m_cause] : s_apszCause[generic];
    if (!m_strFileName.IsEmpty())
        strText += ": " + m_strFileName;
    return strText + ".";
}

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    // An existing file has no cause of its own and counts as denied access; m_lOsError still tells
    // the cases apart.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return hardIO;
    default:
        return generic;
    }
}

// The values listed here get their cause directly; the others go through their Win32 code, so both
// mappings agree on them.
int CFileException::ErrnoToException(int nErrno) {
    switch (nErrno) {
    case EISDIR:
        return accessDenied;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case EWOULDBLOCK:
        return sharingViolation;
    default:
        return OsErrorToException(static_cast<LONG>(AfxWin32ErrorFromErrno(nErrno)));
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
    // Cause none would read "No error occurred" in an exception that is being thrown, so generic
    // takes its place.
    if (lOsError == ERROR_SUCCESS)
        AfxThrowFileException(generic, lOsError, lpszFileName);
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName) {
    LONG lOsError = static_cast<LONG>(AfxWin32ErrorFromErrno(nErrno));
    // Keeps the stored code in step with the sharingViolation cause that ErrnoToException gives.
    if (nErrno == EWOULDBLOCK)
        lOsError = ERROR_SHARING_VIOLATION;
    AfxThrowFileException(ErrnoToException(nErrno), lOsError, lpszFileName);
}

CString CArchiveException::Describe() const {
    static const char* const s_apszCause[] = {"No error occurred",
                                              "An unspecified error occurred while reading or writing",
                                              "A write was attempted on an archive opened for loading",
                                              "The end of the data was reached unexpectedly",
                                              "A read was attempted on an archive opened for storing",
                                              "The data holds an invalid object reference",
                                              "The data names an unknown or unexpected class",
                                              "The data holds an unsupported version of a class"};
    // These numbers differ from the file causes: endOfFile is 3 here and 14 in CFileException, so
    // a cause must not be passed from one kind to the other.
    CString strText = (m_cause >= 0 && m_cause <= badSchema) ? s_apszCause[m_cause] : s_apszCause[generic];
    if (!m_strFileName.IsEmpty())
        strText += ": " + m_strFileName;
    return strText + ".";
}

void AfxThrowMemoryException() {
    throw CMemoryException();
}

void AfxThrowNotSupportedException() {
    throw CNotSupportedException();
}

void AfxThrowUserException() {
    throw CUserException();
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    throw CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
    throw CArchiveException(cause, lpszArchiveName);
}
