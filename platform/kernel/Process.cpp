// Process start with posix_spawn from a Windows command line; children are reaped by a waiting thread.
#include "platform/kernel/Process.h"

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/ErrorMap.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Checks that a host path names a program we may run; returns 0 or an errno value.
int CheckProgram(const std::string& strPath) {
    struct stat st;
    if (stat(strPath.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EACCES;
    if (access(strPath.c_str(), X_OK) != 0)
        return errno;
    return 0;
}

std::string OwnFolder() {
    char szPath[4096];
    const ssize_t n = readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    if (n <= 0)
        return std::string();
    std::string strPath(szPath, static_cast<size_t>(n));
    return strPath.substr(0, strPath.rfind('/'));
}

// A bare program name is looked for beside this program, then along $PATH, as Windows looks in the
// application's folder before the search path.
bool SearchProgram(const std::string& strName, std::string& strFound) {
    std::vector<std::string> folders;
    folders.push_back(OwnFolder());
    const char* pszPath = std::getenv("PATH");
    std::string strSearch = pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nPos = 0;
    while (nPos <= strSearch.size()) {
        size_t nEnd = strSearch.find(':', nPos);
        if (nEnd == std::string::npos)
            nEnd = strSearch.size();
        folders.push_back(nEnd > nPos ? strSearch.substr(nPos, nEnd - nPos) : std::string("."));
        nPos = nEnd + 1;
    }
    for (const std::string& strFolder : folders) {
        if (strFolder.empty())
            continue;
        const std::string strCandidate = strFolder + "/" + strName;
        if (CheckProgram(strCandidate) == 0) {
            strFound = strCandidate;
            return true;
        }
    }
    return false;
}

} // namespace

BOOL AfxCreateProcess(LPCSTR lpszCommandLine, DWORD* pdwProcessId) {
    const std::vector<std::string> args = AfxSplitCommandLine(lpszCommandLine);
    if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string strProgram;
    if (!AfxHostPath(args[0].c_str(), strProgram))
        return FALSE;
    if (strProgram.find('/') != std::string::npos) {
        if (const int nErr = CheckProgram(strProgram)) {
            AfxSetLastErrorFromErrno(nErr, strProgram.c_str());
            return FALSE;
        }
    } else if (!SearchProgram(strProgram, strProgram)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(const_cast<char*>(strProgram.c_str()));
    for (size_t i = 1; i < args.size(); ++i)
        argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);

    // The child gets default signal handling and an empty mask, whatever this process set up, and a
    // session of its own so that it outlives this program's terminal.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    sigfillset(&sigs);
    sigdelset(&sigs, SIGKILL);
    sigdelset(&sigs, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    short nFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    nFlags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, nFlags);
    pid_t pid = 0;
    const int nErr = posix_spawn(&pid, strProgram.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (nErr != 0) {
        TRACE("process start of %s failed: errno %d\n", strProgram.c_str(), nErr);
        AfxSetLastErrorFromErrno(nErr, strProgram.c_str());
        return FALSE;
    }
    // Waits for exactly this child, so that no zombie is left and no other child's status is taken.
    std::thread([pid] {
        int nStatus = 0;
        while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (pdwProcessId != nullptr)
        *pdwProcessId = static_cast<DWORD>(pid);
    return TRUE;
}

UINT WinExec(LPCSTR lpCmdLine, UINT) {
    if (AfxCreateProcess(lpCmdLine, nullptr))
        return 33;
    const DWORD dwError = GetLastError();
    // Win32 keeps failures below 32; anything else is reported as lack of resources.
    return dwError < 32 ? static_cast<UINT>(dwError) : 0;
}
