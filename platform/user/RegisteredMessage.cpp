// RegisterWindowMessage: one table of names per user, shared by every process through a locked file.
#include "platform/user/RuntimeFolder.h"
#include "platform/user/WinUser.h"

#include "platform/classlib/String.h"
#include "platform/kernel/Trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

// The environment is read anew on each call, so a changed variable takes effect at once. An empty
// variable counts as unset and the next choice is tried.
std::string AfxGetRuntimeFolder() {
    std::string folder;
    if (const char* psz = std::getenv("ORVANTA_RUNTIME_DIR"); psz && *psz)
        folder = psz;
    else if (const char* pszXdg = std::getenv("XDG_RUNTIME_DIR"); pszXdg && *pszXdg)
        folder = std::string(pszXdg) + "/orvanta";
    else
        folder = "/tmp/orvanta-" + std::to_string(getuid());
    std::error_code ec;
    // The error_code forms keep file system failures from throwing. Whether it worked is judged by
    // the directory test below, as creating a folder that already exists also returns false.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return std::string();
    // Applied to an existing folder too, so its rights do not depend on who made it or on the
    // umask.
    chmod(folder.c_str(), 0700);
    return folder;
}

namespace {

// The ids are the line numbers of the names in the file, from 0xC000; names are never removed, so a
// process may keep what it learnt.
std::mutex g_mutex;
// Names already looked up, compared without regard to case. It spares the file access on later
// calls; g_mutex guards it and g_strKnownFolder.
std::map<CString, UINT, CStringNoCaseLess> g_known;
// The folder whose table g_known reflects. Ids from one folder's table mean nothing in another's.
std::string g_strKnownFolder;

// Holds the table open under an exclusive lock for the life of the object, so that reading,
// searching and appending form one step for all processes.
class CLockedFile {
public:
    explicit CLockedFile(const std::string& path)
        : m_fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // Waits until other holders release the lock. If locking fails the file is closed, so Fd()
        // below zero covers both kinds of failure.
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~CLockedFile() {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            close(m_fd);
        }
    }
    CLockedFile(const CLockedFile&) = delete;
    CLockedFile& operator=(const CLockedFile&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Rewinds first, and on success leaves the file position at the end, where the caller may write
// its missing line end.
bool ReadAll(int fd, std::string& data) {
    data.clear();
    if (lseek(fd, 0, SEEK_SET) < 0)
        return false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        data.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& data) {
    size_t nDone = 0;
    while (nDone < data.size()) {
        ssize_t n = write(fd, data.data() + nDone, data.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as failure, or the loop could run forever.
        if (n <= 0)
            return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

UINT RegisterWindowMessage(LPCSTR lpString) {
    // A name with a line end would break the table's lines.
    if (!lpString || !*lpString ||
        std::string_view(lpString).find_first_of("\r\n") != std::string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string folder = AfxGetRuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::lock_guard guard(g_mutex);
    if (g_strKnownFolder != folder) {
        g_known.clear();
        g_strKnownFolder = folder;
    }
    // Served from memory when possible, which is sound because a name keeps its line for good.
    if (auto it = g_known.find(CString(lpString)); it != g_known.end())
        return it->second;

    CLockedFile file(folder + "/messages");
    if (file.Fd() < 0) {
        TRACE("RegisterWindowMessage: cannot open the message table in %s\n", folder.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::string data;
    if (!ReadAll(file.Fd(), data)) {
        SetLastError(ERROR_READ_FAULT);
        return 0;
    }
    UINT nID = ORV_FIRST_REGISTERED_MESSAGE;
    size_t nStart = 0;
    // A last line without its line end was cut short by a failed write; it is ended and counted.
    if (!data.empty() && data.back() != '\n') {
        if (!WriteAll(file.Fd(), "\n")) {
            SetLastError(ERROR_WRITE_FAULT);
            return 0;
        }
        // The copy in memory must match the file. Without the line end, find would return npos,
        // nEnd + 1 would wrap to 0 and the loop would start over without end.
        data += '\n';
    }
    while (nStart < data.size()) {
        size_t nEnd = data.find('\n', nStart);
        CString name(data.substr(nStart, nEnd - nStart));
        // Names passed on the way are learnt too. With lines "Alpha" and "Beta", looking for Beta
        // stores Alpha with the first id and returns the first id plus 1. A repeated name keeps
        // its earlier id.
        g_known.emplace(name, nID);
        if (name.CompareNoCase(lpString) == 0)
            return nID;
        nStart = nEnd + 1;
        ++nID;
    }
    // Here nID is the id of the line about to be added. The check comes before the append, so a
    // full table does not grow.
    if (nID > ORV_LAST_REGISTERED_MESSAGE) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (lseek(file.Fd(), 0, SEEK_END) < 0 || !WriteAll(file.Fd(), std::string(lpString) + "\n")) {
        SetLastError(ERROR_WRITE_FAULT);
        return 0;
    }
    // Remembered only after the write succeeded, so this process does not keep an id that others
    // cannot find.
    g_known.emplace(CString(lpString), nID);
    return nID;
}
