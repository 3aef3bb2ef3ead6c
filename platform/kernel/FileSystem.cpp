// Win32 file and folder functions over POSIX, with Windows-form paths converted at the boundary.
#include "platform/kernel/FileSystem.h"

#include "platform/kernel/ErrorMap.h"
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Path.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Converts a caller's path; on failure GetLastError already holds the reason.
bool ToHost(LPCSTR lpszPath, std::string& strHost) {
    // A null path is a bad argument, while an empty one is a path that leads nowhere, so the two
    // get different codes.
    if (lpszPath == nullptr || *lpszPath == '\0') {
        SetLastError(lpszPath == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return false;
    }
    return AfxHostPath(lpszPath, strHost) != FALSE;
}

// Gives FALSE so that a caller can report and return in one statement. Passing the path lets
// ENOENT be split into a missing file and a missing folder.
BOOL Fail(int nErrno, const std::string& strHost) {
    AfxSetLastErrorFromErrno(nErrno, strHost.c_str());
    return FALSE;
}

// Copies a result string the Win32 way: the length without terminator when it fits, else the size
// needed with the terminator and nothing written.
DWORD CopyOut(const std::string& str, DWORD nBufferLength, LPSTR lpBuffer) {
    // The comparison is "<=" because the terminator needs a place too: a 4-character string with a
    // 4-byte buffer returns 5 and writes nothing, and with 5 bytes it is copied and returns 4.
    if (lpBuffer == nullptr || nBufferLength <= str.size())
        return static_cast<DWORD>(str.size() + 1);
    std::memcpy(lpBuffer, str.c_str(), str.size() + 1);
    return static_cast<DWORD>(str.size());
}

// Follows symbolic links, unlike the lstat calls below, so a dangling link counts as missing here.
// On failure errno is left for the caller to map.
bool StatHost(const std::string& strHost, struct stat& st) {
    return stat(strHost.c_str(), &st) == 0;
}

// Copies the contents of a regular file into a fresh file beside the target, then renames it into
// place; bNoReplace keeps an existing target. Returns 0 or an errno value.
int CopyRegularFile(const std::string& strFrom, const std::string& strTo, bool bNoReplace) {
    const int fdIn = open(strFrom.c_str(), O_RDONLY | O_CLOEXEC);
    if (fdIn < 0)
        return errno;
    struct stat st;
    if (fstat(fdIn, &st) != 0) {
        const int nErr = errno;
        close(fdIn);
        return nErr;
    }
    // Opening a folder read-only succeeds, so folders are turned away here, before a temporary
    // file is made.
    if (S_ISDIR(st.st_mode)) {
        close(fdIn);
        return EISDIR;
    }
    // The temporary file lies in the target's own folder, so the final link or rename stays within
    // one file system, and a half-written copy never appears under the target's name.
    std::string strTemp = strTo + ".XXXXXX";
    // mkostemp overwrites the X characters in place, so it needs a writable, terminated buffer;
    // the real name is read back afterwards.
    std::vector<char> temp(strTemp.begin(), strTemp.end());
    temp.push_back('\0');
    const int fdOut = mkostemp(temp.data(), O_CLOEXEC);
    if (fdOut < 0) {
        const int nErr = errno;
        close(fdIn);
        return nErr == ENOENT ? ENOENT : nErr;
    }
    strTemp = temp.data();
    int nErr = 0;
    char buf[65536];
    for (;;) {
        const ssize_t nRead = read(fdIn, buf, sizeof buf);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            nErr = errno;
            break;
        }
        if (nRead == 0)
            break;
        // write may take fewer bytes than offered. If 40000 of 65536 are accepted, the next round
        // offers the remaining 26 thousand or so from buf + 40000. EINTR repeats the round without
        // moving nDone.
        for (ssize_t nDone = 0; nDone < nRead && nErr == 0;) {
            const ssize_t nWritten = write(fdOut, buf + nDone, static_cast<size_t>(nRead - nDone));
            if (nWritten < 0) {
                if (errno != EINTR)
                    nErr = errno;
                continue;
            }
            nDone += nWritten;
        }
        if (nErr != 0)
            break;
    }
    // mkostemp creates the file with mode 0600, so the source's permission bits are set
    // explicitly; fchmod is not subject to the umask.
    fchmod(fdOut, st.st_mode & 07777);
    // close can report a write error that was held back, so it counts as a failed copy, unless an
    // earlier error already gives the reason.
    if (close(fdOut) != 0 && nErr == 0)
        nErr = errno;
    close(fdIn);
    // The target's name is touched only once the copy is complete, so a failed read or write
    // leaves an existing target as it was.
    if (nErr == 0) {
        if (bNoReplace) {
            // link fails when the target appeared meanwhile, so an existing file is never replaced.
            if (link(strTemp.c_str(), strTo.c_str()) != 0)
                nErr = errno;
        } else if (rename(strTemp.c_str(), strTo.c_str()) != 0) {
            nErr = errno;
        }
    }
    // After link this removes the second name of the new file, and after an error the partial
    // copy. After a successful rename the name is already gone and the call has no effect.
    unlink(strTemp.c_str());
    return nErr;
}

// Case-insensitive match of "*" and "?" against a whole name.
bool MatchWildcard(const char* pszPattern, const char* pszName) {
    // Only the latest "*" and the name position it was tried at are remembered. That is enough,
    // since a later star can absorb whatever an earlier one could have taken.
    const char* pStar = nullptr;
    const char* pStarName = nullptr;
    while (*pszName != '\0') {
        if (*pszPattern == '*') {
            pStar = pszPattern++;
            pStarName = pszName;
        } else if (*pszPattern == '?' || std::tolower(static_cast<unsigned char>(*pszPattern)) ==
                                             std::tolower(static_cast<unsigned char>(*pszName))) {
            ++pszPattern;
            ++pszName;
        } else if (pStar != nullptr) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With "*.txt" and "a.b.txt", the first "." matches but "t" fails on "b", so the star
            // grows until it covers "a.b".
            pszPattern = pStar + 1;
            pszName = ++pStarName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a"; other leftover pattern text means the
    // name was too short.
    while (*pszPattern == '*')
        ++pszPattern;
    return *pszPattern == '\0';
}

// 100-nanosecond intervals since 1601-01-01, the FILETIME epoch.
FILETIME ToFileTime(const struct timespec& ts) {
    // 11644473600 is the number of seconds from 1601 to 1970, so a tv_sec of 0 gives
    // 116444736000000000. For a time shortly before 1970 the unsigned sum wraps back to the right
    // value.
    const ULONGLONG nTicks = (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                             static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(nTicks & 0xFFFFFFFF), static_cast<DWORD>(nTicks >> 32)};
}

// The read-only bit comes from the owner's write permission alone, not from what the calling user
// may do. FILE_ATTRIBUTE_NORMAL is returned only when no other bit is set; a folder with mode 0555
// gets the directory and read-only bits.
DWORD AttributesOf(const struct stat& st) {
    DWORD dw = 0;
    if (S_ISDIR(st.st_mode))
        dw |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        dw |= FILE_ATTRIBUTE_DEVICE;
    if ((st.st_mode & S_IWUSR) == 0)
        dw |= FILE_ATTRIBUTE_READONLY;
    return dw == 0 ? FILE_ATTRIBUTE_NORMAL : dw;
}

// One open search: the matching names are read at FindFirstFile and handed out one by one.
struct CFindState {
    // Kept with the search because each name is looked up again in this folder when it is handed
    // out.
    std::string m_strFolder;
    std::vector<std::string> m_names;
    // Index of the name the next FindNextFile returns; the search has ended when it reaches
    // m_names.size().
    size_t m_nNext = 0;
};

// Each entry owns its search through the pointer, so the names live until the entry is removed and
// dropped.
typedef CHandleTable<std::unique_ptr<CFindState>> CFindTable;

// Left alive at exit: a search may still be closed while static objects are destroyed.
CFindTable& FindStates() {
    static auto* s_pTable = new CFindTable(EHandleKind::FileFind);
    return *s_pTable;
}

void FillFindData(const std::string& strFolder, const std::string& strName, LPWIN32_FIND_DATA pData) {
    // Clearing first leaves the sizes 0 for folders, and both times and sizes 0 when stat fails.
    std::memset(pData, 0, sizeof *pData);
    // A name longer than cFileName is cut to fit and still terminated.
    std::snprintf(pData->cFileName, sizeof pData->cFileName, "%s", strName.c_str());
    struct stat st;
    // The details are read when the entry is handed out, not when the folder was listed. A file
    // deleted in between is still returned, with the values of the else branch.
    if (stat((strFolder + "/" + strName).c_str(), &st) == 0) {
        pData->dwFileAttributes = AttributesOf(st);
        pData->ftCreationTime = ToFileTime(st.st_ctim);
        pData->ftLastAccessTime = ToFileTime(st.st_atim);
        pData->ftLastWriteTime = ToFileTime(st.st_mtim);
        if (!S_ISDIR(st.st_mode)) {
            const ULONGLONG nSize = static_cast<ULONGLONG>(st.st_size);
            pData->nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
            pData->nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFF);
        }
    } else {
        pData->dwFileAttributes = FILE_ATTRIBUTE_NORMAL; // a dangling link: listed, as the folder holds it
    }
}

// Resolves "." and ".." in an absolute host path without touching the file system.
std::string NormalizeAbsolute(const std::string& strPath) {
    // The parts act as a stack: "/home/ann/../bob/./x" pushes home and ann, drops ann, then pushes
    // bob and x, giving "/home/bob/x".
    std::vector<std::string> parts;
    size_t nPos = 0;
    // Setting nPos one past each separator ends the loop after the last part. The empty parts made
    // by leading, doubled or trailing slashes are skipped below.
    while (nPos <= strPath.size()) {
        size_t nEnd = strPath.find('/', nPos);
        if (nEnd == std::string::npos)
            nEnd = strPath.size();
        const std::string strPart = strPath.substr(nPos, nEnd - nPos);
        // At the root ".." has nothing to drop, so "/../a" becomes "/a". Links are not resolved,
        // so ".." after a link leads to the folder written before it.
        if (strPart == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!strPart.empty() && strPart != ".") {
            parts.push_back(strPart);
        }
        nPos = nEnd + 1;
    }
    std::string strResult;
    for (const std::string& strPart : parts)
        strResult += "/" + strPart;
    if (strResult.empty())
        strResult = "/";
    // A trailing separator names the same folder and is kept, as Win32 keeps it.
    if (strResult.size() > 1 && !strPath.empty() && strPath.back() == '/')
        strResult += '/';
    return strResult;
}

bool CurrentFolder(std::string& strFolder) {
    std::vector<char> buf(512);
    // ERANGE means only that the buffer is too small, so it grows from 512 to 1024 and on. Other
    // errors, such as a current folder that was deleted, end the loop.
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) {
            AfxSetLastErrorFromErrno(errno);
            return false;
        }
        buf.resize(buf.size() * 2);
    }
    strFolder = buf.data();
    return true;
}

BOOL MoveHost(const std::string& strFrom, const std::string& strTo, bool bReplace, bool bCopyAllowed) {
    struct stat stFrom;
    // lstat looks at a link itself, since rename moves the link and not what it points to.
    if (lstat(strFrom.c_str(), &stFrom) != 0)
        return Fail(errno, strFrom);
    struct stat stTo;
    // With lstat even a dangling link counts as an existing target, so it is not silently replaced
    // when bReplace is false.
    const bool bTargetExists = lstat(strTo.c_str(), &stTo) == 0;
    if (bTargetExists) {
        // Equal device and inode numbers mean that both paths lead to the same file. Such a target
        // passes both checks here and is left to the rename call.
        const bool bSame = stFrom.st_dev == stTo.st_dev && stFrom.st_ino == stTo.st_ino;
        if (!bReplace && !bSame) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A folder is not replaced even when bReplace is set; the replace option reaches only
        // files and links.
        if (S_ISDIR(stTo.st_mode) && !bSame) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    int nErr = 0;
    if (!bReplace) {
        // RENAME_NOREPLACE joins the existence test and the rename in one step, so a target
        // created after the lstat above is not overwritten.
        if (renameat2(AT_FDCWD, strFrom.c_str(), AT_FDCWD, strTo.c_str(), RENAME_NOREPLACE) != 0) {
            nErr = errno;
            if (nErr == EINVAL || nErr == ENOSYS) {
                // A file system without no-replace renames: the check above has to do.
                nErr = rename(strFrom.c_str(), strTo.c_str()) == 0 ? 0 : errno;
            }
        }
    } else {
        nErr = rename(strFrom.c_str(), strTo.c_str()) == 0 ? 0 : errno;
    }
    if (nErr == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // rename cannot cross file systems and fails with EXDEV. Only a regular file is then copied; a
    // folder or link falls through and reports ERROR_NOT_SAME_DEVICE.
    if (nErr == EXDEV && bCopyAllowed && S_ISREG(stFrom.st_mode)) {
        nErr = CopyRegularFile(strFrom, strTo, !bReplace);
        if (nErr == 0) {
            // The source is removed only after the full copy stands under the new name, so a
            // failed copy leaves it in place.
            unlink(strFrom.c_str());
            return TRUE;
        }
        if (nErr == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    // The source was found above, so ENOENT most likely concerns the target's folder. Passing
    // strTo lets the mapping test that folder and answer ERROR_PATH_NOT_FOUND.
    if (nErr != 0)
        return Fail(nErr, nErr == ENOENT ? strTo : strFrom);
    return TRUE;
}

} // namespace

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    std::string strHost;
    if (!ToHost(lpPathName, strHost))
        return FALSE;
    // For mkdir ENOENT means that a parent folder is missing. Passing ENOTDIR instead maps
    // straight to ERROR_PATH_NOT_FOUND. The mode 0777 is narrowed by the process's umask.
    if (mkdir(strHost.c_str(), 0777) != 0)
        return Fail(errno == ENOENT ? ENOTDIR : errno, strHost);
    return TRUE;
}

BOOL RemoveDirectory(LPCSTR lpPathName) {
    std::string strHost;
    if (!ToHost(lpPathName, strHost))
        return FALSE;
    if (rmdir(strHost.c_str()) != 0) {
        // Saved at once, because the StatHost call below may overwrite errno.
        const int nErr = errno;
        struct stat st;
        // ENOTDIR can also mean that a parent in the path is a file. Only when the name itself
        // exists and is no folder is the code ERROR_DIRECTORY; otherwise it becomes
        // ERROR_PATH_NOT_FOUND.
        if (nErr == ENOTDIR && StatHost(strHost, st) && !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        // POSIX lets rmdir report a folder that is not empty as EEXIST, which would otherwise map
        // to ERROR_ALREADY_EXISTS.
        return Fail(nErr == EEXIST ? ENOTEMPTY : nErr, strHost);
    }
    return TRUE;
}

DWORD GetFileAttributes(LPCSTR lpFileName) {
    std::string strHost;
    if (!ToHost(lpFileName, strHost))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (!StatHost(strHost, st)) {
        // Only the last error matters here; the FALSE from Fail is dropped because this function
        // signals failure with INVALID_FILE_ATTRIBUTES.
        Fail(errno, strHost);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL DeleteFile(LPCSTR lpFileName) {
    std::string strHost;
    if (!ToHost(lpFileName, strHost))
        return FALSE;
    struct stat st;
    // lstat means that a link to a folder is deleted as a link, while a real folder is refused. If
    // lstat fails, unlink below runs into the reason and reports it.
    if (lstat(strHost.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(strHost.c_str()) != 0)
        return Fail(errno, strHost);
    return TRUE;
}

BOOL GetBinaryType(LPCSTR lpApplicationName, LPDWORD lpBinaryType) {
    std::string strHost;
    if (!ToHost(lpApplicationName, strHost))
        return FALSE;
    struct stat st;
    if (!StatHost(strHost, st))
        return Fail(errno, strHost);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD dwType = SCS_POSIX_BINARY;
    // One execute bit, whoever it is for, settles the type without reading the file, so scripts
    // count as well. Only files without such a bit are judged by their first bytes.
    if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO.
        const int fd = open(strHost.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return Fail(errno, strHost);
        unsigned char achHead[4] = {};
        const ssize_t nRead = read(fd, achHead, sizeof achHead);
        close(fd);
        // nRead is tested before the bytes, so an empty or short file, or a failed read, ends in
        // ERROR_BAD_EXE_FORMAT.
        if (nRead == 4 && achHead[0] == 0x7f && achHead[1] == 'E' && achHead[2] == 'L' && achHead[3] == 'F') {
            dwType = SCS_POSIX_BINARY;
        } else if (nRead >= 2 && achHead[0] == 'M' && achHead[1] == 'Z') {
            dwType = SCS_DOS_BINARY;
        } else {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return FALSE;
        }
    }
    if (lpBinaryType)
        *lpBinaryType = dwType;
    return TRUE;
}

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    std::string strFrom, strTo;
    if (!ToHost(lpExistingFileName, strFrom) || !ToHost(lpNewFileName, strTo))
        return FALSE;
    // The fixed arguments mean that an existing target is not replaced and that a file may be
    // copied to another file system.
    return MoveHost(strFrom, strTo, false, true);
}

BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    std::string strFrom, strTo;
    if (!ToHost(lpExistingFileName, strFrom) || !ToHost(lpNewFileName, strTo))
        return FALSE;
    // Only these two flags are looked at; other bits in dwFlags change nothing.
    return MoveHost(strFrom, strTo, (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0,
                    (dwFlags & MOVEFILE_COPY_ALLOWED) != 0);
}

BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    std::string strFrom, strTo;
    if (!ToHost(lpExistingFileName, strFrom) || !ToHost(lpNewFileName, strTo))
        return FALSE;
    struct stat stFrom, stTo;
    // Links are followed on both sides, so copying a link copies the contents of the file it leads
    // to.
    if (!StatHost(strFrom, stFrom))
        return Fail(errno, strFrom);
    if (S_ISDIR(stFrom.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (StatHost(strTo, stTo)) {
        if (bFailIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(stTo.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A file copied onto itself is busy, as Win32 reports it.
        if (stTo.st_dev == stFrom.st_dev && stTo.st_ino == stFrom.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    // The flag is passed on because a target may appear after the check above; the link step then
    // fails with EEXIST instead of replacing it.
    const int nErr = CopyRegularFile(strFrom, strTo, bFailIfExists != FALSE);
    // Handled apart from Fail, which would map EEXIST to ERROR_ALREADY_EXISTS; this way a late
    // collision gives the same code as the early check.
    if (nErr == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    if (nErr != 0)
        return Fail(nErr, strTo);
    return TRUE;
}

BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
    // A null or empty root asks about the file system that holds the current folder.
    std::string strHost = ".";
    if (lpRootPathName && *lpRootPathName && !AfxHostPath(lpRootPathName, strHost)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statvfs st;
    if (statvfs(strHost.c_str(), &st) != 0) {
        SetLastError(AfxWin32ErrorFromErrno(errno, strHost.c_str()));
        return FALSE;
    }
    // Counts beyond 32 bits are capped instead of cut: 0x100000000 blocks give 0xFFFFFFFF, where a
    // plain cast would give 0.
    auto clamp = [](unsigned long long n) { return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(n); };
    // With one sector per cluster the block size alone is the cluster size, so the usual product
    // still gives bytes: 1 * 4096 * 1000 free clusters is 4096000.
    if (lpSectorsPerCluster)
        *lpSectorsPerCluster = 1;
    if (lpBytesPerSector)
        *lpBytesPerSector = clamp(st.f_frsize ? st.f_frsize : st.f_bsize);
    // f_bavail counts the blocks open to unprivileged users, leaving out those the file system
    // reserves.
    if (lpNumberOfFreeClusters)
        *lpNumberOfFreeClusters = clamp(st.f_bavail);
    if (lpTotalNumberOfClusters)
        *lpTotalNumberOfClusters = clamp(st.f_blocks);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
    const char* pszTmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would shift with the current folder.
    std::string strHost = (pszTmp != nullptr && pszTmp[0] == '/') ? pszTmp : "/tmp";
    std::string strPath = AfxWindowsPath(strHost);
    if (strPath.empty() || strPath.back() != '\\')
        strPath += '\\';
    return CopyOut(strPath, nBufferLength, lpBuffer);
}

UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    if (lpPathName == nullptr || lpTempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string strFolder = lpPathName;
    if (strFolder.empty())
        strFolder = ".";
    // A folder given in host form is converted first, so that the finished name does not mix the
    // two forms.
    if (strFolder[0] == '/')
        strFolder = AfxWindowsPath(strFolder);
    if (strFolder.back() != '\\' && strFolder.back() != '/')
        strFolder += '\\';
    const std::string strPrefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);

    // The number is four hexadecimal digits: prefix "abcd" is cut to "abc", and with number 31 the
    // name is "abc001F.tmp". The mask keeps it at four digits, which fit szNumber.
    auto formName = [&](UINT nNumber) {
        char szNumber[8];
        std::snprintf(szNumber, sizeof szNumber, "%04X", nNumber & 0xFFFF);
        return strFolder + strPrefix + szNumber + ".tmp";
    };
    auto copyName = [&](const std::string& strName) {
        // A length of MAX_PATH is already too long because of the terminator. The caller's buffer
        // must hold MAX_PATH characters, as no size is passed in.
        if (strName.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(lpTempFileName, strName.c_str(), strName.size() + 1);
        return true;
    };

    if (uUnique != 0) {
        // Only the low 16 bits go into the name, so 0x10000 becomes 0 and is raised to 1, because
        // a return of 0 means failure. In this branch no file is created or looked for.
        uUnique &= 0xFFFF;
        if (uUnique == 0)
            uUnique = 1;
        return copyName(formName(uUnique)) ? uUnique : 0;
    }

    std::string strHostFolder;
    if (!AfxHostPath(strFolder.c_str(), strHostFolder))
        return 0;
    struct stat st;
    if (!StatHost(strHostFolder, st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start at a number that differs between processes, then walk the 65535 names once.
    const UINT nStart = static_cast<UINT>((static_cast<ULONGLONG>(getpid()) * 2654435761ULL +
                                           static_cast<ULONGLONG>(std::time(nullptr))) %
                                          0xFFFF) +
                        1;
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Keeps the number within 1 to 65535: from a start of 65535 the first round gives 65535,
        // the second (65534 + 1) % 65535 + 1 = 1.
        const UINT nNumber = (nStart - 1 + i) % 0xFFFF + 1;
        const std::string strName = formName(nNumber);
        if (strName.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        const std::string strHost = AfxHostPath(strName.c_str());
        // O_EXCL tests for the name and takes it in one step, so two processes cannot get the same
        // file. The empty file stays behind to hold the name.
        const int fd = open(strHost.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            copyName(strName);
            return nNumber;
        }
        // Only a taken name is worth another number; an error such as a folder without write
        // permission would come back for the other names too.
        if (errno != EEXIST) {
            Fail(errno, strHost);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    std::string strHost;
    if (!ToHost(lpFileName, strHost))
        return 0;
    if (strHost[0] != '/') {
        std::string strCurrent;
        if (!CurrentFolder(strCurrent))
            return 0;
        strHost = strCurrent + "/" + strHost;
    }
    const std::string strPath = AfxWindowsPath(NormalizeAbsolute(strHost));
    const DWORD nResult = CopyOut(strPath, nBufferLength, lpBuffer);
    if (lpFilePart != nullptr) {
        *lpFilePart = nullptr;
        // CopyOut returns the bare length only when it has written the text, and one more when it
        // has not, so this test also proves that lpBuffer holds the path. A path ending in a
        // separator has no file part and leaves null.
        if (nResult == strPath.size() && strPath.back() != '\\')
            *lpFilePart = lpBuffer + strPath.rfind('\\') + 1;
    }
    return nResult;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string strCurrent;
    if (!CurrentFolder(strCurrent))
        return 0;
    return CopyOut(AfxWindowsPath(strCurrent), nBufferLength, lpBuffer);
}

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
    std::string strHost;
    if (lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!ToHost(lpFileName, strHost))
        return INVALID_HANDLE_VALUE;
    // Only the last part of the path is treated as a pattern; wildcards in the folder part are
    // taken literally. "/x*" searches "/" for "x*", and "x*" searches the current folder.
    const size_t nSlash = strHost.rfind('/');
    std::string strFolder =
        nSlash == std::string::npos ? "." : (nSlash == 0 ? "/" : strHost.substr(0, nSlash));
    std::string strPattern = nSlash == std::string::npos ? strHost : strHost.substr(nSlash + 1);
    if (strPattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // By Windows custom "*.*" means every name, but the matcher would insist on a dot and pass
    // over "README".
    if (strPattern == "*.*")
        strPattern = "*";

    auto pState = std::make_unique<CFindState>();
    pState->m_strFolder = strFolder;
    DIR* pDir = opendir(strFolder.c_str());
    if (pDir == nullptr) {
        const int nErr = errno;
        // The general mapping would turn ENOENT into ERROR_FILE_NOT_FOUND, but here it is the
        // folder that is missing, not a match within it.
        SetLastError(nErr == ENOENT || nErr == ENOTDIR ? ERROR_PATH_NOT_FOUND : AfxWin32ErrorFromErrno(nErr));
        return INVALID_HANDLE_VALUE;
    }
    // The matching names are collected now, in the order readdir gives them and with "." and ".."
    // if they match, so files added later do not join a running search.
    while (const dirent* pEntry = readdir(pDir))
        if (MatchWildcard(strPattern.c_str(), pEntry->d_name))
            pState->m_names.emplace_back(pEntry->d_name);
    closedir(pDir);
    if (pState->m_names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The first result must be filled in before the state is moved into the table, as pState can
    // no longer be used after that.
    FillFindData(pState->m_strFolder, pState->m_names[0], lpFindFileData);
    pState->m_nNext = 1;
    HANDLE hFind = FindStates().Add(std::move(pState));
    if (!hFind) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
        return INVALID_HANDLE_VALUE;
    }
    return hFind;
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
    CFindTable& table = FindStates();
    // Held until return, because ppState points into the table and a FindClose on another thread
    // could otherwise remove the search while it is in use.
    CFindTable::CLock lock(table);
    std::unique_ptr<CFindState>* ppState = table.FindLocked(hFindFile);
    if (ppState == nullptr || lpFindFileData == nullptr) {
        SetLastError(ppState == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CFindState* pState = ppState->get();
    // The end of the list does not close the search: the handle stays valid and gives this error
    // again until FindClose.
    if (pState->m_nNext >= pState->m_names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillFindData(pState->m_strFolder, pState->m_names[pState->m_nNext++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    // The search's names go outside the lock.
    if (!FindStates().Remove(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL AfxGetFileCreationTime(LPCSTR lpFileName, time_t* pTime) {
    std::string strHost;
    if (!pTime || !ToHost(lpFileName, strHost))
        return FALSE;
    struct statx stx {};
    // The modification time is requested along with the birth time, to stand in when stx_mask
    // shows that no birth time was supplied.
    if (::statx(AT_FDCWD, strHost.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0)
        return Fail(errno, strHost);
    // Many file systems keep no birth time, and some report it as zero.
    const bool bBirth = (stx.stx_mask & STATX_BTIME) && stx.stx_btime.tv_sec > 0;
    *pTime = bBirth ? static_cast<time_t>(stx.stx_btime.tv_sec) : static_cast<time_t>(stx.stx_mtime.tv_sec);
    return TRUE;
}

BOOL AfxCreateTempFolder(LPCSTR lpPathName, LPCSTR lpPrefixString, LPSTR lpFolderName) {
    if (lpFolderName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string strHost;
    if (!ToHost(lpPathName, strHost))
        return FALSE;
    if (strHost.back() != '/')
        strHost += '/';
    strHost += std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    strHost += "XXXXXX";
    std::vector<char> name(strHost.begin(), strHost.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (!mkdtemp(name.data()))
        return Fail(errno == ENOENT ? ENOTDIR : errno, strHost);
    // The name is read from the buffer mkdtemp filled in; strHost still ends in the X characters.
    const std::string strFolder = AfxWindowsPath(name.data());
    if (strFolder.size() >= MAX_PATH) {
        // The new folder is removed again when its name does not fit, since the caller would never
        // learn the name and could not delete it.
        rmdir(name.data());
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpFolderName, strFolder.c_str(), strFolder.size() + 1);
    return TRUE;
}
