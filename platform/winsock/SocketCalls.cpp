// The socket calls over non-blocking BSD sockets, with Winsock's results and error codes.
#include "platform/winsock/SocketTable_p.h"

#include "platform/user/WinUser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/ioctl.h>
#include <unistd.h>

#ifndef FIONBIO
// Carries out the Winsock calls on non-blocking IPv4 descriptors. A call locks the shared table,
// finds the record behind the handle, works on its descriptor and reports failure as a Winsock
// code. Flags in the record hold the connection state and which events are armed; calls that
// change what has to be waited for wake the readiness thread. Stream data passes through a receive
// buffer in the record, so whatever asks how much is waiting must count both that buffer and the
// kernel's. A stream must be connected or accepted before it sends, and listening before it
// accepts.
#define FIONBIO 0x5421
#endif

using namespace orvsock;

// The global Winsock names forward to orvsock, so direct callers and CAsyncSocket work on the same
// table.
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
    // Non-blocking from the start, because later calls use the descriptor while holding the table
    // lock, and a wait there would stall other sockets. SOCK_CLOEXEC keeps it out of programs
    // started with exec.
    const int nFd = socket(AF_INET, nType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nFd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    CTable& table = Table();
    CTableLock lock(table);
    // The table owns the descriptor only once this succeeds; on failure it is still ours and has
    // to be closed.
    const SOCKET s = AddLocked(table, nFd, nType);
    if (s == INVALID_SOCKET)
        ::close(nFd);
    return s;
}

int Close(SOCKET s) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    ::close(pRec->nFd);
    // Done under the same lock as the close, so no other call finds a record whose descriptor
    // number the system has already reused. pRec must not be used after this.
    table.sockets.RemoveLocked(s);
    WakeLocked(table);
    return 0;
}

// Replaces the socket's whole selection. With lEvents 0 the window is not checked and is stored as
// null, which is how CAsyncSocket::Detach ends notifications.
int Select(SOCKET s, HWND hWnd, UINT nMsg, long lEvents) {
    CTable& table = Table();
    CTableLock lock(table);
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
    // Asking for FD_WRITE requests a fresh one, even if an earlier selection has already had its
    // own.
    pRec->bWriteWanted = (lEvents & FD_WRITE) != 0;
    // Bytes already in the socket's own buffer are not seen by the readiness thread.
    if ((lEvents & FD_READ) && BufferedLocked(*pRec) > 0) {
        // Disarmed before posting, as in ReceiveFrom, so the same bytes are not announced twice;
        // the next receive arms it again.
        pRec->bReadArmed = false;
        pRec->bReadBlocked = true;
        PostLocked(*pRec, s, FD_READ, 0);
    }
    WakeLocked(table);
    return 0;
}

// A datagram socket only stores its peer and returns 0, and may be called again to change it. A
// stream connect that starts well still ends in WSAEWOULDBLOCK, so callers must not take that code
// as a failure.
int Connect(SOCKET s, const SOCKADDR* pAddr, int nLen) {
    if (!pAddr || nLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (pAddr->sa_family != AF_INET)
        return Fail(WSAEAFNOSUPPORT);
    sockaddr_in addr;
    // Copied out by memcpy, so the caller's address needs no particular alignment.
    std::memcpy(&addr, pAddr, sizeof(addr));
    if (pRec->nType == SOCK_DGRAM) {
        // The peer is kept here rather than in the kernel, so ICMP reports never become socket errors.
        if (addr.sin_addr.s_addr == htonl(INADDR_ANY) || addr.sin_port == 0)
            return Fail(WSAEADDRNOTAVAIL);
        sockaddr_in local{};
        socklen_t nLocal = sizeof(local);
        // A local port of 0 means the socket is not bound yet. Binding it to a port of the
        // system's choice gives it an address at once, as a kernel connect would, so SockName
        // reports a port before the first send.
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
    // EINPROGRESS is the normal start of a non-blocking connect; other errors are final and leave
    // bConnecting unset.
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
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pAddr || nLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    if (pRec->nType == SOCK_STREAM) {
        const int nOn = 1; // a listener restarted by a test or the user must not wait for TIME_WAIT
        setsockopt(pRec->nFd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof(nOn));
    }
    // The size passed is that of sockaddr_in even when nLen is larger; the test above has made
    // sure that many bytes are there.
    if (bind(pRec->nFd, pAddr, sizeof(sockaddr_in)) != 0)
        return FailErrno();
    return 0;
}

int Listen(SOCKET s, int nBacklog) {
    CTable& table = Table();
    CTableLock lock(table);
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
    // Armed here so that the first waiting connection is reported without an Accept before it.
    pRec->bAcceptArmed = true;
    WakeLocked(table);
    return 0;
}

// Takes one waiting connection and gives it a record of its own. With none waiting it fails with
// the code for EAGAIN, and FD_ACCEPT is armed again all the same.
SOCKET Accept(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return INVALID_SOCKET;
    if (!pRec->bListening) {
        WSASetLastError(WSAEINVAL);
        return INVALID_SOCKET;
    }
    // Set before accept4 is tried, so that every way out from here on leaves FD_ACCEPT armed for
    // the next connection.
    pRec->bAcceptArmed = true;
    WakeLocked(table);
    sockaddr_in from{};
    socklen_t nFromLen = sizeof(from);
    // On Linux an accepted descriptor does not inherit the listener's non-blocking mode, so the
    // flags are given again.
    const int nFd =
        accept4(pRec->nFd, reinterpret_cast<sockaddr*>(&from), &nFromLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (nFd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    if (pAddr && pnLen) {
        // Copies no more than the caller has room for, but reports the full size: with *pnLen 8, 8
        // of the 16 bytes are copied and *pnLen becomes 16.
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
    // pRec is the listener, so the new record is found by its own handle. An accepted socket never
    // goes through Connect and has to be marked connected here.
    table.sockets.FindLocked(sNew)->bConnected = true;
    return sNew;
}

// May take fewer bytes than asked and returns how many; the caller sends the rest later.
int Send(SOCKET s, const void* pBuf, int nLen, int nFlags) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (nLen < 0 || (!pBuf && nLen > 0))
        return Fail(WSAEFAULT);
    ssize_t n;
    if (pRec->nType == SOCK_DGRAM) {
        if (!pRec->bHasPeer)
            return Fail(WSAENOTCONN);
        // The peer is passed on each send because Connect keeps it only in the record.
        // MSG_NOSIGNAL turns a broken connection into an error code instead of a SIGPIPE that
        // would end the process.
        n = sendto(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&pRec->peer), sizeof(pRec->peer));
    } else {
        // Called before bConnected is tested, so that any change it makes to the connect state
        // already counts for this send.
        SettleConnectLocked(*pRec, s);
        if (!pRec->bConnected)
            return Fail(pRec->bConnecting ? WSAEWOULDBLOCK : WSAENOTCONN);
        n = send(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    if (n < 0) {
        // Saved at once, since waking the readiness thread may change errno.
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
    // Returns before the lock is taken, because Send takes it itself.
    if (!pTo)
        return Send(s, pBuf, nLen, nFlags);
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    // The type is tested first, so a stream gets WSAEISCONN whatever the length; WSAEFAULT is left
    // for a datagram address that is too short.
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

// Datagrams are read straight into the caller's buffer, one per call, skipping those from senders
// other than the stored peer. Streams are served from the record's buffer, refilled from the
// kernel when it is empty. A stream result of 0 for a non-zero nLen means the peer has closed its
// side.
int ReceiveFrom(SOCKET s, void* pBuf, int nLen, int nFlags, SOCKADDR* pFrom, int* pnFromLen) {
    CTable& table = Table();
    CTableLock lock(table);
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
            // Reset on each round, because recvfrom overwrites it with the length of the sender's
            // address.
            socklen_t nFromLen = sizeof(from);
            // MSG_TRUNC makes recvfrom return the datagram's full length even when it was cut. For
            // 150 bytes into a buffer of 100, n is 150, and the test against nLen below gives
            // WSAEMSGSIZE.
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
                    // Peeking left the stranger's datagram in the queue, so it is removed here;
                    // without this the loop would peek at the same one forever. One byte is
                    // enough, since the rest of a datagram is discarded with it.
                    recv(pRec->nFd, &c, 1, MSG_DONTWAIT);
                    continue;
                }
            } else if (pRec->bHasPeer && !SamePeer(from, pRec->peer)) {
                // The read above has already taken this datagram off the queue, so going round
                // again is enough to drop it.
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
    // Bytes already in the buffer are still handed out when the socket is not marked connected.
    if (!pRec->bConnected && BufferedLocked(*pRec) == 0)
        return Fail(pRec->bConnecting ? WSAEWOULDBLOCK : WSAENOTCONN);
    int n = 0;
    if (nFlags & MSG_PEEK) {
        if (BufferedLocked(*pRec) > 0) {
            // A peek looks at the buffer or at the kernel, not both: with 10 bytes buffered and 50
            // asked for, it returns 10. nReceiveStart stays put, so the next receive sees the same
            // bytes.
            n = std::min(nLen, BufferedLocked(*pRec));
            std::memcpy(pBuf, pRec->pReceiveBuffer.get() + pRec->nReceiveStart, static_cast<size_t>(n));
        } else {
            const ssize_t nPeeked = recv(pRec->nFd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT);
            if (nPeeked < 0)
                return FailErrno();
            n = static_cast<int>(nPeeked);
        }
    } else {
        // Refilled only when empty, which keeps the byte order. If recv brings 300 bytes for a
        // receive of 100, the range is 0 to 300, then 100 to 300 after the copy, and two more
        // receives of 100 need no refill. With nLen 0 nothing is read.
        if (BufferedLocked(*pRec) == 0 && nLen > 0) {
            // One large read serves many small receives.
            if (!pRec->pReceiveBuffer)
                pRec->pReceiveBuffer = std::shared_ptr<char[]>(new char[SOCKET_RECEIVE_BUFFER]);
            const ssize_t nRead =
                recv(pRec->nFd, pRec->pReceiveBuffer.get(), SOCKET_RECEIVE_BUFFER, nFlags | MSG_DONTWAIT);
            if (nRead < 0)
                return FailErrno();
            // Set only after recv has succeeded. At the end of the stream nRead is 0, so the range
            // is empty and the call returns 0.
            pRec->nReceiveStart = 0;
            pRec->nReceiveEnd = static_cast<int>(nRead);
        }
        n = std::min(nLen, BufferedLocked(*pRec));
        if (n > 0)
            std::memcpy(pBuf, pRec->pReceiveBuffer.get() + pRec->nReceiveStart, static_cast<size_t>(n));
        pRec->nReceiveStart += n;
    }
    // A receive that leaves data behind posts the next FD_READ at once, as Winsock does, instead of
    // waiting for the readiness thread to see the same data again.
    if (n > 0 && !(nFlags & MSG_PEEK) && (pRec->lEvents & FD_READ) && pRec->bReadArmed) {
        // Our own buffer is checked first, and the kernel is asked through FIONREAD only when that
        // buffer is empty, which saves a system call.
        int nWaiting = BufferedLocked(*pRec);
        if (nWaiting > 0 || (ioctl(pRec->nFd, FIONREAD, &nWaiting) == 0 && nWaiting > 0)) {
            // One post per receive: this stays false until the next receive, so a handler that
            // reads in small pieces gets one new FD_READ for each piece while data remains.
            pRec->bReadArmed = false;
            pRec->bReadBlocked = true;
            PostLocked(*pRec, s, FD_READ, 0);
        }
    }
    if (pFrom && pnFromLen) {
        // A stream has a single sender, so the address reported is that of the connected peer.
        socklen_t nPeerLen = sizeof(from);
        getpeername(pRec->nFd, reinterpret_cast<sockaddr*>(&from), &nPeerLen);
        const int nCopy = std::min(*pnFromLen, static_cast<int>(sizeof(from)));
        if (nCopy > 0)
            std::memcpy(pFrom, &from, static_cast<size_t>(nCopy));
        *pnFromLen = sizeof(from);
    }
    return n;
}

int Receive(SOCKET s, void* pBuf, int nLen, int nFlags) {
    return ReceiveFrom(s, pBuf, nLen, nFlags, nullptr, nullptr);
}

int ShutDown(SOCKET s, int nHow) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    // This range check also guards the index into s_how below.
    if (nHow < SD_RECEIVE || nHow > SD_BOTH)
        return Fail(WSAEINVAL);
    // The peer is known only to the record, so the kernel would refuse to shut down what it sees
    // as an unconnected socket; the call succeeds without effect.
    if (pRec->nType == SOCK_DGRAM)
        return 0;
    // Indexed by nHow, so the order must follow SD_RECEIVE, SD_SEND, SD_BOTH: SD_SEND is 1 and
    // picks SHUT_WR.
    static const int s_how[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (::shutdown(pRec->nFd, s_how[nHow]) != 0)
        return FailErrno();
    return 0;
}

int PeerName(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pAddr || !pnLen || *pnLen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    // Answered from the record, since getpeername would report a datagram socket as not connected.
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

// Gives the port the system chose after a bind to port 0.
int SockName(SOCKET s, SOCKADDR* pAddr, int* pnLen) {
    CTable& table = Table();
    CTableLock lock(table);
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

// Level, name and value go to the system unchanged, so callers must use the host's constants and
// value layouts.
int SetOption(SOCKET s, int nLevel, int nName, const void* pValue, int nLen) {
    CTable& table = Table();
    CTableLock lock(table);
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
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pValue || !pnLen || *pnLen < 0)
        return Fail(WSAEFAULT);
    // Goes in as the room available and comes back as the size written, which is then stored in
    // *pnLen.
    socklen_t nLen = static_cast<socklen_t>(*pnLen);
    if (getsockopt(pRec->nFd, nLevel, nName, pValue, &nLen) != 0)
        return FailErrno();
    *pnLen = static_cast<int>(nLen);
    return 0;
}

int IoControl(SOCKET s, long nCommand, DWORD* pArgument) {
    CTable& table = Table();
    CTableLock lock(table);
    CSocketRecord* pRec = FindLocked(table, s);
    if (!pRec)
        return SOCKET_ERROR;
    if (!pArgument)
        return Fail(WSAEFAULT);
    // Bytes moved into our buffer are no longer counted by the kernel, so they are added: 200 left
    // in the buffer and 50 in the kernel give 250.
    if (nCommand == static_cast<long>(FIONREAD)) {
        int nAvail = 0;
        if (ioctl(pRec->nFd, FIONREAD, &nAvail) != 0)
            return FailErrno();
        *pArgument = static_cast<DWORD>(nAvail + BufferedLocked(*pRec));
        return 0;
    }
    // Turning non-blocking mode on succeeds without doing anything, while turning it off with 0 is
    // refused.
    if (nCommand == static_cast<long>(FIONBIO))
        return *pArgument != 0 ? 0 : Fail(WSAEINVAL); // every socket stays non-blocking
    return Fail(WSAEINVAL);
}

} // namespace orvsock
