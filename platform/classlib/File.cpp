// CFile over POSIX descriptors: opening with share modes, reading, writing, seeking and file status.
#include "platform/classlib/File.h"

#include "platform/kernel/ErrorMap.h"
#include "platform/kernel/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Does binary file work on a POSIX descriptor while callers see Windows paths, Win32 codes and
// CFileException. FullHostPath turns each incoming path into its host form, and Open keeps the
// Windows form in m_strFileName for later errors and GetStatus. While m_hFile is hFileNull,
// reading, writing, seeking and the length calls throw invalidFile, whereas Flush, Close and Abort
// do nothing. Share modes are flock locks held with the open descriptor. The static calls work on
// paths alone.
IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The host path, made absolute, or FALSE when the Windows path names no host place.
BOOL FullHostPath(LPCSTR lpszFileName, std::string& strHost) {
    if (!lpszFileName || !*lpszFileName || !AfxHostPath(lpszFileName, strHost) || strHost.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The error_code form does not throw for a path it cannot resolve; the host path then stays as
    // it was. Normalising works on the text alone, so /a/b/../c becomes /a/c without a look at
    // links on disk.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(strHost, ec);
    if (!ec)
        strHost = path.lexically_normal().string();
    return TRUE;
}

// Takes the advisory lock that stands for the share mode; errno EWOULDBLOCK when another holds it.
bool LockForShareMode(int fd, UINT nOpenFlags) {
    // The mask keeps the share bits: flags 0x1012 give 0x10, shareExclusive. LOCK_NB makes a
    // conflict fail at once instead of waiting.
    switch (nOpenFlags & 0x70) {
    case CFile::shareExclusive:
    case CFile::shareDenyRead:
        return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case CFile::shareDenyWrite:
        return flock(fd, LOCK_SH | LOCK_NB) == 0;
    default:
        // Deny-none and compatibility mode hold nothing, but still fail against an exclusive holder.
        if (flock(fd, LOCK_SH | LOCK_NB) != 0)
            return false;
        // The lock was a probe; keeping it would block a later exclusive open.
        flock(fd, LOCK_UN);
        return true;
    }
}

void FillStatus(const struct stat& st, const std::string& strHost, CFileStatus& rStatus) {
    // Zeroing first also ends m_szFullName: strncpy fills at most MAX_PATH - 1 bytes, so the last
    // one stays 0.
    std::memset(&rStatus, 0, sizeof(rStatus));
    rStatus.m_ctime = st.st_ctime;
    rStatus.m_mtime = st.st_mtime;
    rStatus.m_atime = st.st_atime;
    // LONG cannot hold more, so a 3 GB file reports 0x7FFFFFFF.
    rStatus.m_size = st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(st.st_size);
    if (S_ISDIR(st.st_mode))
        rStatus.m_attribute |= CFile::directory;
    // Goes by the owner's write bit, not by whether this process may write.
    if (!(st.st_mode & S_IWUSR))
        rStatus.m_attribute |= CFile::readOnly;
    // Host dot files count as hidden: in /home/u/.rc the last slash is at 7 and the dot at 8.
    size_t nSlash = strHost.find_last_of('/');
    if (nSlash != std::string::npos && nSlash + 1 < strHost.size() && strHost[nSlash + 1] == '.')
        rStatus.m_attribute |= CFile::hidden;
    std::string strFull = AfxWindowsPath(strHost);
    std::strncpy(rStatus.m_szFullName, strFull.c_str(), MAX_PATH - 1);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull) {
    CFileException e;
    // A virtual call in a constructor stays in this class, so CFile::Open runs even for a derived
    // object. No destructor follows the throw; Open has closed its descriptor by then.
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw e;
}

CFile::~CFile() {
    // Abort rather than Close, because an exception leaving a destructor ends the program.
    if (m_hFile != hFileNull)
        Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // An earlier file is given up first, even if the new open then fails.
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName.Empty();

    std::string strHost;
    if (!FullHostPath(lpszFileName, strHost)) {
        if (pError)
            *pError = CFileException(CFileException::badPath, ERROR_PATH_NOT_FOUND, lpszFileName);
        return FALSE;
    }
    m_strFileName = AfxWindowsPath(strHost);

    int nFlags = O_CLOEXEC;
    // modeRead is 0 and cannot be tested as a flag, so it is the default.
    switch (nOpenFlags & 3) {
    case modeWrite:
        nFlags |= O_WRONLY;
        break;
    case modeReadWrite:
        nFlags |= O_RDWR;
        break;
    default:
        nFlags |= O_RDONLY;
        break;
    }
    // modeCreate alone empties an existing file; together with modeNoTruncate (0x3000) it keeps
    // the contents.
    if (nOpenFlags & modeCreate)
        nFlags |= (nOpenFlags & modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);

    // Truncation waits until the share lock is held, so a refused open leaves the file as it was.
    bool bTruncate = (nFlags & O_TRUNC) != 0;
    int fd = ::open(strHost.c_str(), nFlags & ~O_TRUNC, 0666);
    // Saved at once, since later calls may change errno. It counts when open failed; the branches
    // below set their own value.
    int nErrno = errno;
    if (fd >= 0) {
        struct stat st;
        // POSIX lets a folder be opened for reading, so it has to be turned away here.
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            nErrno = EISDIR;
        } else if (!LockForShareMode(fd, nOpenFlags)) {
            nErrno = EWOULDBLOCK;
        } else if (bTruncate && (nFlags & (O_WRONLY | O_RDWR)) && ftruncate(fd, 0) != 0) {
            nErrno = errno;
        } else {
            // The object takes the descriptor once all checks have passed; the other branches
            // reach the close below, which also drops the lock.
            m_hFile = fd;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        ::close(fd);
    }

    LONG lOsError = nErrno == EWOULDBLOCK
                        ? ERROR_SHARING_VIOLATION
                        : static_cast<LONG>(AfxWin32ErrorFromErrno(nErrno, strHost.c_str()));
    SetLastError(static_cast<DWORD>(lOsError));
    if (pError) {
        int cause =
            nErrno == EISDIR ? CFileException::accessDenied : CFileException::OsErrorToException(lOsError);
        *pError = CFileException(cause, lOsError, m_strFileName);
    }
    // Cleared after pError has taken its copy of the path.
    m_strFileName.Empty();
    return FALSE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    BYTE* pb = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    // One read may return less than asked: for 100 bytes it may give 60, and the next pass asks
    // for 40 at pb + 60. A signal before any data (EINTR) is retried, and 0 means the end of the
    // file.
    while (nDone < nCount) {
        ssize_t n = ::read(m_hFile, pb + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        if (n == 0)
            break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const BYTE* pb = static_cast<const BYTE*>(lpBuf);
    UINT nDone = 0;
    // Partial writes continue where the last one stopped. When an error throws, earlier bytes may
    // already be in the file.
    while (nDone < nCount) {
        ssize_t n = ::write(m_hFile, pb + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        nDone += static_cast<UINT>(n);
    }
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    int nWhence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(m_hFile, lOff, nWhence);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    // A larger position would not fit the LONG result, so SeekToEnd throws badSeek on a file
    // beyond 2 GB.
    if (pos > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    return static_cast<LONG>(pos);
}

DWORD CFile::GetLength() const {
    struct stat st;
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    return st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(st.st_size);
}

void CFile::SetLength(DWORD dwNewLen) {
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // The file position does not move, and bytes added by growing read as zero.
    if (ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

DWORD CFile::GetPosition() const {
    // Moving by 0 from the current place reports the position; a closed file takes the same error
    // path through -1.
    off_t pos = m_hFile == hFileNull ? -1 : ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    return pos > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(pos);
}

void CFile::Flush() {
    if (m_hFile == hFileNull)
        return;
    // EINVAL and EROFS mean that the descriptor does not support syncing, which is not treated as
    // a failure.
    if (fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close() {
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    // Cleared before closing, so a throw leaves the object closed and the destructor does not
    // close the same number again.
    m_hFile = hFileNull;
    // The descriptor is gone whatever close reports; only the report is passed on.
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Abort() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

CString CFile::GetFilePath() const {
    return m_strFileName;
}

CString CFile::GetFileName() const {
    // Asks the virtual GetFilePath, so a CMemFile has an empty name. For C:\DIR\A.TXT the
    // separator is at 6 and Mid(7) gives A.TXT.
    CString strPath = GetFilePath();
    int nSep = strPath.ReverseFind('\\');
    return nSep >= 0 ? strPath.Mid(nSep + 1) : strPath;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
    struct stat st;
    std::string strHost;
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0 || !FullHostPath(m_strFileName, strHost))
        return FALSE;
    FillStatus(st, strHost, rStatus);
    return TRUE;
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
    std::string strOld, strNew;
    if (!FullHostPath(lpszOldName, strOld))
        CFileException::ThrowOsError(ERROR_PATH_NOT_FOUND, lpszOldName);
    if (!FullHostPath(lpszNewName, strNew))
        CFileException::ThrowOsError(ERROR_PATH_NOT_FOUND, lpszNewName);
    // The flag makes the existence check and the rename one step in the kernel.
    if (renameat2(AT_FDCWD, strOld.c_str(), AT_FDCWD, strNew.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int nErrno = errno;
    if (nErrno == EINVAL || nErrno == ENOSYS) {
        // A file system without the no-replace flag: check, then rename.
        struct stat st;
        // Must come before rename, which replaces an existing target. lstat also finds a link
        // whose target is gone.
        if (::lstat(strNew.c_str(), &st) == 0)
            CFileException::ThrowOsError(ERROR_ALREADY_EXISTS, lpszOldName);
        if (::rename(strOld.c_str(), strNew.c_str()) == 0)
            return;
        nErrno = errno;
    }
    if (nErrno == EEXIST)
        CFileException::ThrowOsError(ERROR_ALREADY_EXISTS, lpszOldName);
    CFileException::ThrowOsError(static_cast<LONG>(AfxWin32ErrorFromErrno(nErrno, strOld.c_str())),
                                 lpszOldName);
}

void CFile::Remove(LPCSTR lpszFileName) {
    std::string strHost;
    if (!FullHostPath(lpszFileName, strHost))
        CFileException::ThrowOsError(ERROR_PATH_NOT_FOUND, lpszFileName);
    struct stat st;
    // lstat does not follow links, so a link to a folder is removed as a link. If it fails, unlink
    // reports the error.
    if (::lstat(strHost.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, lpszFileName);
    if (::unlink(strHost.c_str()) != 0)
        CFileException::ThrowOsError(static_cast<LONG>(AfxWin32ErrorFromErrno(errno, strHost.c_str())),
                                     lpszFileName);
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
    std::string strHost;
    struct stat st;
    // stat follows links, so a link without a target gives FALSE.
    if (!FullHostPath(lpszFileName, strHost) || ::stat(strHost.c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, strHost, rStatus);
    return TRUE;
}
