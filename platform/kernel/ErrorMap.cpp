// errno to Win32 error code mapping.
#include "platform/kernel/ErrorMap.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

DWORD AfxWin32ErrorFromErrno(int nErrno) {
    switch (nErrno) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    // An errno value without a case still maps to a failure code, never to ERROR_SUCCESS.
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD AfxWin32ErrorFromErrno(int nErrno, const char* lpszHostPath) {
    // A path is looked at only for ENOENT; the other values map the same with or without one.
    if (nErrno == ENOENT && lpszHostPath != nullptr) {
        std::string strFolder(lpszHostPath);
        // Trailing slashes go first, or "/a/b/" would be cut to "/a/b", the missing item itself,
        // instead of its folder "/a".
        while (strFolder.size() > 1 && strFolder.back() == '/')
            strFolder.pop_back();
        const size_t nSlash = strFolder.rfind('/');
        // A name without a slash lies in the current folder, so it skips the folder test and keeps
        // ERROR_FILE_NOT_FOUND.
        if (nSlash != std::string::npos) {
            // A slash at position 0 is kept: "/x" leaves "/", where erasing from 0 would leave an
            // empty path that stat rejects.
            strFolder.erase(nSlash == 0 ? 1 : nSlash);
            struct stat st;
            if (stat(strFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
        }
    }
    return AfxWin32ErrorFromErrno(nErrno);
}

DWORD AfxSetLastErrorFromErrno(int nErrno) {
    const DWORD dw = AfxWin32ErrorFromErrno(nErrno);
    SetLastError(dw);
    return dw;
}

DWORD AfxSetLastErrorFromErrno(int nErrno, const char* lpszHostPath) {
    const DWORD dw = AfxWin32ErrorFromErrno(nErrno, lpszHostPath);
    SetLastError(dw);
    return dw;
}
