// The run-time library's low-level file handles: host descriptors opened close-on-exec.
#include "platform/kernel/LowIo.h"

#include "platform/kernel/Path.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Maps the run-time library's file calls onto POSIX descriptors: the handle that _open returns is
// the host descriptor itself, which the other functions pass straight on. Failures are reported as
// -1 with errno set, and calls interrupted by a signal are repeated, except for closing.
int _open(const char* pszPath, int nFlags, int nMode) {
    std::string strHost;
    if (!pszPath || !AfxHostPath(pszPath, strHost) || strHost.empty()) {
        errno = ENOENT;
        return -1;
    }
    int nHost = O_CLOEXEC;
    switch (nFlags & (_O_WRONLY | _O_RDWR)) {
    case _O_WRONLY:
        nHost |= O_WRONLY;
        break;
    case _O_RDWR:
        nHost |= O_RDWR;
        break;
    // Neither write bit set means read-only.
    default:
        nHost |= O_RDONLY;
        break;
    }
    if (nFlags & _O_APPEND)
        nHost |= O_APPEND;
    if (nFlags & _O_CREAT)
        nHost |= O_CREAT;
    if (nFlags & _O_TRUNC)
        nHost |= O_TRUNC;
    if (nFlags & _O_EXCL)
        nHost |= O_EXCL;
    // A file made without write permission is read-only; the rest of the permissions follow the umask.
    const mode_t mode = (nMode & _S_IWRITE) ? 0666 : 0444;
    int fd;
    do
        fd = open(strHost.c_str(), nHost, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int _read(int nHandle, void* pBuffer, unsigned int nCount) {
    // May return fewer bytes than asked for; 0 means end of file.
    ssize_t n;
    do
        n = read(nHandle, pBuffer, nCount);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int _write(int nHandle, const void* pBuffer, unsigned int nCount) {
    const char* p = static_cast<const char*>(pBuffer);
    unsigned int nDone = 0;
    // The host may take only part of the data, so the loop goes on from nDone. A failure returns
    // -1 even when earlier bytes were already written.
    while (nDone < nCount) {
        const ssize_t n = write(nHandle, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        nDone += static_cast<unsigned int>(n);
    }
    return static_cast<int>(nDone);
}

int _close(int nHandle) {
    // Not repeated on EINTR: Linux has released the descriptor by then, and another thread may
    // already have been given the same number.
    return close(nHandle);
}
