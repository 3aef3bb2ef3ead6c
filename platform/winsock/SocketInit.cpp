// Starting Windows Sockets over BSD sockets: nothing to load, only the version handshake and a count.
#include "platform/winsock/SocketInit.h"

#include "platform/kernel/Trace.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> g_nStartups{0};

bool FailRequested() {
    const char* pszFail = std::getenv("ORVANTA_FAIL_SOCKET_INIT");
    return pszFail != nullptr && *pszFail != '\0' && std::strcmp(pszFail, "0") != 0;
}

void CopyText(char* pszTarget, size_t nSize, const char* pszSource) {
    std::strncpy(pszTarget, pszSource, nSize - 1);
    pszTarget[nSize - 1] = '\0';
}

} // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (FailRequested()) {
        TRACE("WSAStartup fails: ORVANTA_FAIL_SOCKET_INIT is set\n");
        return WSASYSNOTREADY;
    }
    if (lpWSAData == nullptr)
        return WSAEFAULT;
    const BYTE nMajor = LOBYTE(wVersionRequested);
    const BYTE nMinor = static_cast<BYTE>(wVersionRequested >> 8);
    std::memset(lpWSAData, 0, sizeof(*lpWSAData));
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    // A request above what we offer gets the highest we offer, as Winsock does.
    lpWSAData->wVersion = (nMajor > 2 || (nMajor == 2 && nMinor > 2)) ? MAKEWORD(2, 2) : wVersionRequested;
    CopyText(lpWSAData->szDescription, sizeof(lpWSAData->szDescription), "Orvanta Sockets over BSD sockets");
    CopyText(lpWSAData->szSystemStatus, sizeof(lpWSAData->szSystemStatus), "Running");
    lpWSAData->iMaxSockets = 32767;
    lpWSAData->iMaxUdpDg = 65467;
    if (nMajor < 1 || (nMajor == 1 && nMinor < 1))
        return WSAVERNOTSUPPORTED;

    // Winsock reports a broken connection as an error; POSIX would end the process with SIGPIPE.
    static std::once_flag s_sigpipe;
    std::call_once(s_sigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    ++g_nStartups;
    return 0;
}

int WSACleanup() {
    int nCount = g_nStartups.load();
    while (nCount > 0 && !g_nStartups.compare_exchange_weak(nCount, nCount - 1)) {
    }
    if (nCount <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

BOOL AfxSocketInit(WSADATA* lpwsaData) {
    WSADATA data;
    const int nError = WSAStartup(MAKEWORD(1, 1), &data);
    if (nError != 0) {
        TRACE("AfxSocketInit: WSAStartup failed with %d\n", nError);
        return FALSE;
    }
    if (lpwsaData != nullptr)
        *lpwsaData = data;
    return TRUE;
}
