// Winsock-style sockets over non-blocking BSD sockets; one readiness thread posts their notifications.
#include "platform/winsock/SocketTable_p.h"

#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef FIONBIO
#define FIONBIO 0x5421
#endif

namespace {

struct CSocketRecord {
    int nFd = -1;
    int nType = SOCK_STREAM;
    HWND hWnd = nullptr;
    UINT nMsg = 0;
    long lEvents = 0;
    bool bReadArmed = true;    // FD_READ may be posted
    bool bReadBlocked = false; // unread data waits: nothing to watch until the next receive
    bool bAcceptArmed = true;
    bool bWriteWanted = false; // an FD_WRITE is due once the socket is writable
    bool bConnecting = false;
    bool bConnected = false;
    bool bListening = false;
    bool bCloseDone = false; // the peer's close (or a reset) was seen; the stream is finished
    bool bHasPeer = false;   // datagram socket: the peer that Connect recorded
    sockaddr_in peer{};
};

struct CTable {
    std::mutex mutex;
    std::map<SOCKET, CSocketRecord> sockets;
    UINT_PTR nGeneration = 0;
    int nWakeFd = -1;
    bool bThreadStarted = false;
};

CTable& Table() {
    static CTable* s_pTable = new CTable; // the readiness thread may outlive every static object
    return *s_pTable;
}

int Fail(int nError) {
    WSASetLastError(nError);
    return SOCKET_ERROR;
}

int FailErrno() {
    return Fail(AfxWinsockErrorFromErrno(errno));
}

void WakeLocked(CTable& table) {
    if (table.nWakeFd >= 0) {
        const uint64_t nOne = 1;
        ssize_t nWritten = write(table.nWakeFd, &nOne, sizeof(nOne));
        (void)nWritten;
    }
}

bool SamePeer(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void PostLocked(CSocketRecord& rec, SOCKET s, int nEvent, int nError) {
    if (!rec.hWnd)
        return;
    if (!PostMessage(rec.hWnd, rec.nMsg, static_cast<WPARAM>(s), WSAMAKESELECTREPLY(nEvent, nError))) {
        TRACE("socket %d: its notification window is gone, notifications stop\n", rec.nFd);
        rec.hWnd = nullptr;
        rec.lEvents = 0;
    }
}

// What the readiness thread waits for on one socket.
short InterestLocked(const CSocketRecord& rec) {
    if (!rec.hWnd || rec.lEvents == 0)
        return 0;
    short nEvents = 0;
    if (rec.bConnecting)
        return POLLOUT;
    const bool bDatagram = rec.nType == SOCK_DGRAM;
    if (rec.bWriteWanted && (rec.lEvents & FD_WRITE) && (bDatagram || rec.bConnected) && !rec.bCloseDone)
        nEvents |= POLLOUT;
    if (rec.bListening) {
        if ((rec.lEvents & FD_ACCEPT) && rec.bAcceptArmed)
            nEvents |= POLLIN;
    } else if (bDatagram) {
        if ((rec.lEvents & FD_READ) && rec.bReadArmed)
            nEvents |= POLLIN;
    } else if (rec.bConnected && !rec.bCloseDone && !rec.bReadBlocked) {
        if (((rec.lEvents & FD_READ) && rec.bReadArmed) || (rec.lEvents & FD_CLOSE))
            nEvents |= POLLIN;
    }
    return nEvents;
}

void HandleReadableLocked(CSocketRecord& rec, SOCKET s) {
    if (rec.bListening) {
        rec.bAcceptArmed = false;
        PostLocked(rec, s, FD_ACCEPT, 0);
        return;
    }
    char c;
    if (rec.nType == SOCK_DGRAM) {
        sockaddr_in from{};
        socklen_t nFromLen = sizeof(from);
        ssize_t n =
            recvfrom(rec.nFd, &c, 1, MSG_PEEK | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &nFromLen);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                recv(rec.nFd, &c, 1, MSG_DONTWAIT); // a pending error report: take it away
            return;
        }
        if (rec.bHasPeer && !SamePeer(from, rec.peer)) {
            recv(rec.nFd, &c, 1, MSG_DONTWAIT); // a stranger's datagram
            return;
        }
        rec.bReadArmed = false;
        PostLocked(rec, s, FD_READ, 0);
        return;
    }
    ssize_t n = recv(rec.nFd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        // Data first; the close, if any, is seen once the data has been read.
        rec.bReadBlocked = true;
        if ((rec.lEvents & FD_READ) && rec.bReadArmed) {
            rec.bReadArmed = false;
            PostLocked(rec, s, FD_READ, 0);
        }
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    const int nError = n == 0 ? 0 : AfxWinsockErrorFromErrno(errno);
    rec.bCloseDone = true;
    if (rec.lEvents & FD_CLOSE)
        PostLocked(rec, s, FD_CLOSE, nError);
}

void HandleConnectDoneLocked(CSocketRecord& rec, SOCKET s) {
    int nSoError = 0;
    socklen_t nLen = sizeof(nSoError);
    if (getsockopt(rec.nFd, SOL_SOCKET, SO_ERROR, &nSoError, &nLen) != 0)
        nSoError = errno;
    rec.bConnecting = false;
    if (nSoError == 0) {
        rec.bConnected = true;
        rec.bWriteWanted = true; // a connected socket is writable: Winsock says so once
    } else {
        rec.bCloseDone = true;
    }
    if (rec.lEvents & FD_CONNECT)
        PostLocked(rec, s, FD_CONNECT, nSoError == 0 ? 0 : AfxWinsockErrorFromErrno(nSoError));
}

void ReadinessThread() {
    CTable& table = Table();
    std::vector<pollfd> fds;
    std::vector<SOCKET> handles;
    for (;;) {
        fds.clear();
        handles.clear();
        {
            std::lock_guard lock(table.mutex);
            fds.push_back({table.nWakeFd, POLLIN, 0});
            handles.push_back(INVALID_SOCKET);
            for (auto& [s, rec] : table.sockets) {
                const short nEvents = InterestLocked(rec);
                if (nEvents != 0) {
                    fds.push_back({rec.nFd, nEvents, 0});
                    handles.push_back(s);
                }
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno != EINTR)
                TRACE("socket readiness: poll failed (errno %d)\n", errno);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t nCount = 0;
            ssize_t nRead = read(table.nWakeFd, &nCount, sizeof(nCount));
            (void)nRead;
        }
        std::lock_guard lock(table.mutex);
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            // A socket closed meanwhile is gone from the table, even when its descriptor was reused.
            auto it = table.sockets.find(handles[i]);
            if (it == table.sockets.end())
                continue;
            CSocketRecord& rec = it->second;
            if (fds[i].revents & POLLNVAL) {
                // The descriptor was closed behind the table's back: stop watching it.
                rec.hWnd = nullptr;
                rec.lEvents = 0;
                continue;
            }
            const short nNow = InterestLocked(rec);
            if (rec.bConnecting) {
                HandleConnectDoneLocked(rec, handles[i]);
                continue;
            }
            if ((nNow & POLLOUT) && (fds[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
                rec.bWriteWanted = false;
                PostLocked(rec, handles[i], FD_WRITE, 0);
            }
            if ((nNow & POLLIN) && (fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLRDHUP)))
                HandleReadableLocked(rec, handles[i]);
        }
    }
}

// A stream connect that has finished is settled here too, so a socket without notifications can send.
void SettleConnectLocked(CSocketRecord& rec, SOCKET s) {
    if (!rec.bConnecting)
        return;
    pollfd pfd{rec.nFd, POLLOUT, 0};
    if (poll(&pfd, 1, 0) == 1)
        HandleConnectDoneLocked(rec, s);
}

// The record of a handle, with the table locked; null (and WSAENOTSOCK) for an unknown handle.
CSocketRecord* FindLocked(CTable& table, SOCKET s) {
    auto it = table.sockets.find(s);
    if (it == table.sockets.end()) {
        WSASetLastError(WSAENOTSOCK);
        return nullptr;
    }
    return &it->second;
}

SOCKET AddLocked(CTable& table, int nFd, int nType) {
    if (!table.bThreadStarted) {
        table.nWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (table.nWakeFd < 0) {
            WSASetLastError(WSAENOBUFS);
            return INVALID_SOCKET;
        }
        std::thread(ReadinessThread).detach();
        table.bThreadStarted = true;
    }
    const SOCKET s = (++table.nGeneration << 32) | static_cast<uint32_t>(nFd);
    CSocketRecord& rec = table.sockets[s];
    rec.nFd = nFd;
    rec.nType = nType;
    return s;
}

// Wakes the readiness thread at the end of a scope when the socket's interest set changed in it.
class CInterestGuard {
public:
    CInterestGuard(CTable& table, const CSocketRecord& rec)
        : m_table(table), m_rec(rec), m_nBefore(InterestLocked(rec)) {}
    ~CInterestGuard() {
        if (InterestLocked(m_rec) != m_nBefore)
            WakeLocked(m_table);
    }
    CInterestGuard(const CInterestGuard&) = delete;
    CInterestGuard& operator=(const CInterestGuard&) = delete;

private:
    CTable& m_table;
    const CSocketRecord& m_rec;
    const short m_nBefore;
};

} // namespace

int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int iError) {
    SetLastError(static_cast<DWORD>(iError));
}

int AfxWinsockErrorFromErrno(int nErrno) {
    switch (nErrno) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

int AfxWinsockErrorFromAddrInfo(int nResult) {
    switch (nResult) {
    case 0:
        return 0;
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
#endif
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_SYSTEM:
        return AfxWinsockErrorFromErrno(errno);
    default:
        return WSANO_RECOVERY;
    }
}

int closesocket(SOCKET s) {
    return orvsock::Close(s);
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    return orvsock::Select(s, hWnd, wMsg, lEvent);
}

namespace orvsock {

SOCKET Open(int nType) {
    if (nType != SOCK_STREAM && nType != SOCK_DGRAM) {
        WSASetLastError(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    const int nFd = socket(AF_INET, nType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nFd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    const SOCKET s = AddLocked(table, nFd, nType);
    if (s == INVALID_SOCKET)
        ::close(nFd);
    return s;
}

int Close(SOCKET s) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    ::close(pRec->nFd);
    table.sockets.erase(s);
    WakeLocked(table);
    return 0;
}

int Select(SOCKET s, HWND hWnd, UINT nMsg, long lEvents) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (lEvents != 0 && !IsWindow(hWnd))
        return Fail(WSAEINVAL);
    pRec->hWnd = lEvents != 0 ? hWnd : nullptr;
    pRec->nMsg = nMsg;
    pRec->lEvents = lEvents;
    // A new selection re-arms every event, as in Winsock.
    pRec->bReadArmed = true;
    pRec->bReadBlocked = false;
    pRec->bAcceptArmed = true;
    pRec->bWriteWanted = (lEvents & FD_WRITE) != 0;
    WakeLocked(table);
    return 0;
}

int Connect(SOCKET s, const SOCKADDR* pAddr, int nLen) {
    if (!pAddr || nLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (pAddr->sa_family != AF_INET)
        return Fail(WSAEAFNOSUPPORT);
    sockaddr_in addr;
    std::memcpy(&addr, pAddr, sizeof(addr));
    if (pRec->nType == SOCK_DGRAM) {
        // The peer is kept here rather than in the kernel, so ICMP reports never become socket errors.
        if (addr.sin_addr.s_addr == htonl(INADDR_ANY) || addr.sin_port == 0)
            return Fail(WSAEADDRNOTAVAIL);
        sockaddr_in local{};
        socklen_t nLocal = sizeof(local);
        if (getsockname(pRec->nFd, reinterpret_cast<sockaddr*>(&local), &nLocal) == 0 &&
            local.sin_port == 0) {
            local = sockaddr_in{};
            local.sin_family = AF_INET;
            if (bind(pRec->nFd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
                return FailErrno();
        }
        pRec->peer = addr;
        pRec->bHasPeer = true;
        return 0;
    }
    if (pRec->bConnecting)
        return Fail(WSAEALREADY);
    if (pRec->bConnected)
        return Fail(WSAEISCONN);
    if (pRec->bListening)
        return Fail(WSAEINVAL);
    if (::connect(pRec->nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 &&
        errno != EINPROGRESS)
        return FailErrno();
    // Even a connect that is done at once reports through FD_CONNECT, as a non-blocking Winsock one does.
    pRec->bConnecting = true;
    WakeLocked(table);
    return Fail(WSAEWOULDBLOCK);
}

int Bind(SOCKET s, const SOCKADDR* pAddr, int nLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pAddr || nLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (pRec->nType == SOCK_STREAM) {
        const int nOn = 1; // a listener restarted by a test or the user must not wait for TIME_WAIT
        setsockopt(pRec->nFd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof(nOn));
    }
    if (bind(pRec->nFd, pAddr, sizeof(sockaddr_in)) != 0)
        return FailErrno();
    return 0;
}

int Listen(SOCKET s, int nBacklog) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (pRec->nType != SOCK_STREAM)
        return Fail(WSAEOPNOTSUPP);
    if (pRec->bConnected || pRec->bConnecting)
        return Fail(WSAEISCONN);
    if (::listen(pRec->nFd, nBacklog) != 0)
        return FailErrno();
    pRec->bListening = true;
    pRec->bAcceptArmed = true;
    WakeLocked(table);
    return 0;
}

SOCKET Accept(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return INVALID_SOCKET;
    if (!pRec->bListening) {
        WSASetLastError(WSAEINVAL);
        return INVALID_SOCKET;
    }
    pRec->bAcceptArmed = true;
    WakeLocked(table);
    sockaddr_in from{};
    socklen_t nFromLen = sizeof(from);
    const int nFd =
        accept4(pRec->nFd, reinterpret_cast<sockaddr*>(&from), &nFromLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nFd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    if (pAddr && pnLen) {
        const int nCopy = std::min(*pnLen, static_cast<int>(sizeof(from)));
        if (nCopy > 0)
            std::memcpy(pAddr, &from, static_cast<size_t>(nCopy));
        *pnLen = sizeof(from);
    }
    const SOCKET sNew = AddLocked(table, nFd, SOCK_STREAM);
    if (sNew == INVALID_SOCKET) {
        ::close(nFd);
        return INVALID_SOCKET;
    }
    table.sockets[sNew].bConnected = true;
    return sNew;
}

int Send(SOCKET s, const void* pBuf, int nLen, int nFlags) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (nLen < 0 || (!pBuf && nLen > 0))
        return Fail(WSAEFAULT);
    ssize_t n;
    if (pRec->nType == SOCK_DGRAM) {
        if (!pRec->bHasPeer)
            return Fail(WSAENOTCONN);
        n = sendto(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&pRec->peer), sizeof(pRec->peer));
    } else {
        SettleConnectLocked(*pRec, s);
        if (!pRec->bConnected)
            return Fail(pRec->bConnecting ? WSAEWOULDBLOCK : WSAENOTCONN);
        n = send(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    if (n < 0) {
        const int nErrno = errno;
        if (nErrno == EAGAIN || nErrno == EWOULDBLOCK) {
            pRec->bWriteWanted = true; // Winsock says FD_WRITE again once the send can go on
            WakeLocked(table);
        }
        return Fail(AfxWinsockErrorFromErrno(nErrno));
    }
    return static_cast<int>(n);
}

int SendTo(SOCKET s, const void* pBuf, int nLen, int nFlags, const SOCKADDR* pTo, int nToLen) {
    if (!pTo)
        return Send(s, pBuf, nLen, nFlags);
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (pRec->nType != SOCK_DGRAM || nToLen < static_cast<int>(sizeof(sockaddr_in)))
        return pRec->nType != SOCK_DGRAM ? Fail(WSAEISCONN) : Fail(WSAEFAULT);
    if (nLen < 0 || (!pBuf && nLen > 0))
        return Fail(WSAEFAULT);
    const ssize_t n = sendto(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_NOSIGNAL,
                             pTo, sizeof(sockaddr_in));
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pRec->bWriteWanted = true;
            WakeLocked(table);
        }
        return FailErrno();
    }
    return static_cast<int>(n);
}

int ReceiveFrom(SOCKET s, void* pBuf, int nLen, int nFlags, SOCKADDR* pFrom, int* pnFromLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (nLen < 0 || (!pBuf && nLen > 0))
        return Fail(WSAEFAULT);
    // Receiving re-arms FD_READ, whether or not anything was there. The readiness thread is woken only
    // when what it waits for has changed by the time the receive returns: a receive that leaves data
    // behind posts the next FD_READ itself, and waking the thread for nothing would cost a thread
    // switch per receive.
    CInterestGuard interest(table, *pRec);
    pRec->bReadArmed = true;
    pRec->bReadBlocked = false;
    sockaddr_in from{};
    if (pRec->nType == SOCK_DGRAM) {
        for (;;) {
            socklen_t nFromLen = sizeof(from);
            const ssize_t n =
                recvfrom(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_TRUNC,
                         reinterpret_cast<sockaddr*>(&from), &nFromLen);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return Fail(WSAEWOULDBLOCK);
                if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)
                    continue; // an ICMP report is no datagram
                return FailErrno();
            }
            if (nFlags & MSG_PEEK) {
                if (pRec->bHasPeer && !SamePeer(from, pRec->peer)) {
                    char c;
                    recv(pRec->nFd, &c, 1, MSG_DONTWAIT);
                    continue;
                }
            } else if (pRec->bHasPeer && !SamePeer(from, pRec->peer)) {
                continue;
            }
            if (pFrom && pnFromLen) {
                const int nCopy = std::min(*pnFromLen, static_cast<int>(sizeof(from)));
                if (nCopy > 0)
                    std::memcpy(pFrom, &from, static_cast<size_t>(nCopy));
                *pnFromLen = sizeof(from);
            }
            if (n > nLen)
                return Fail(WSAEMSGSIZE); // the buffer holds the datagram's first nLen bytes
            return static_cast<int>(n);
        }
    }
    SettleConnectLocked(*pRec, s);
    if (!pRec->bConnected)
        return Fail(pRec->bConnecting ? WSAEWOULDBLOCK : WSAENOTCONN);
    const ssize_t n = recv(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT);
    if (n < 0)
        return FailErrno();
    // A receive that leaves data behind posts the next FD_READ at once, as Winsock does, instead of
    // waiting for the readiness thread to see the same data again.
    if (n > 0 && !(nFlags & MSG_PEEK) && (pRec->lEvents & FD_READ) && pRec->bReadArmed) {
        int nWaiting = 0;
        if (ioctl(pRec->nFd, FIONREAD, &nWaiting) == 0 && nWaiting > 0) {
            pRec->bReadArmed = false;
            pRec->bReadBlocked = true;
            PostLocked(*pRec, s, FD_READ, 0);
        }
    }
    if (pFrom && pnFromLen) {
        socklen_t nPeerLen = sizeof(from);
        getpeername(pRec->nFd, reinterpret_cast<sockaddr*>(&from), &nPeerLen);
        const int nCopy = std::min(*pnFromLen, static_cast<int>(sizeof(from)));
        if (nCopy > 0)
            std::memcpy(pFrom, &from, static_cast<size_t>(nCopy));
        *pnFromLen = sizeof(from);
    }
    return static_cast<int>(n);
}

int Receive(SOCKET s, void* pBuf, int nLen, int nFlags) {
    return ReceiveFrom(s, pBuf, nLen, nFlags, nullptr, nullptr);
}

int ShutDown(SOCKET s, int nHow) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (nHow < SD_RECEIVE || nHow > SD_BOTH)
        return Fail(WSAEINVAL);
    if (pRec->nType == SOCK_DGRAM)
        return 0;
    static const int s_how[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (::shutdown(pRec->nFd, s_how[nHow]) != 0)
        return FailErrno();
    return 0;
}

int PeerName(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pAddr || !pnLen || *pnLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (pRec->nType == SOCK_DGRAM) {
        if (!pRec->bHasPeer)
            return Fail(WSAENOTCONN);
        std::memcpy(pAddr, &pRec->peer, sizeof(pRec->peer));
        *pnLen = sizeof(pRec->peer);
        return 0;
    }
    socklen_t nLen = static_cast<socklen_t>(*pnLen);
    if (getpeername(pRec->nFd, pAddr, &nLen) != 0)
        return FailErrno();
    *pnLen = static_cast<int>(nLen);
    return 0;
}

int SockName(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pAddr || !pnLen || *pnLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    socklen_t nLen = static_cast<socklen_t>(*pnLen);
    if (getsockname(pRec->nFd, pAddr, &nLen) != 0)
        return FailErrno();
    *pnLen = static_cast<int>(nLen);
    return 0;
}

int SetOption(SOCKET s, int nLevel, int nName, const void* pValue, int nLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (nLen < 0 || (!pValue && nLen > 0))
        return Fail(WSAEFAULT);
    if (setsockopt(pRec->nFd, nLevel, nName, pValue, static_cast<socklen_t>(nLen)) != 0)
        return FailErrno();
    return 0;
}

int GetOption(SOCKET s, int nLevel, int nName, void* pValue, int* pnLen) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pValue || !pnLen || *pnLen < 0)
        return Fail(WSAEFAULT);
    socklen_t nLen = static_cast<socklen_t>(*pnLen);
    if (getsockopt(pRec->nFd, nLevel, nName, pValue, &nLen) != 0)
        return FailErrno();
    *pnLen = static_cast<int>(nLen);
    return 0;
}

int IoControl(SOCKET s, long nCommand, DWORD* pArgument) {
    CTable& table = Table();
    std::lock_guard lock(table.mutex);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pArgument)
        return Fail(WSAEFAULT);
    if (nCommand == static_cast<long>(FIONREAD)) {
        int nAvail = 0;
        if (ioctl(pRec->nFd, FIONREAD, &nAvail) != 0)
            return FailErrno();
        *pArgument = static_cast<DWORD>(nAvail);
        return 0;
    }
    if (nCommand == static_cast<long>(FIONBIO))
        return *pArgument != 0 ? 0 : Fail(WSAEINVAL); // every socket stays non-blocking
    return Fail(WSAEINVAL);
}

} // namespace orvsock
