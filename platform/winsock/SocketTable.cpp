// The socket table: one record per socket, and the readiness thread that polls every socket and posts
// its notifications. The calls are in SocketCalls.cpp.
#include "platform/winsock/SocketTable_p.h"

#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"

#include <cerrno>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvsock {

// Turns descriptor readiness into window messages. AddLocked registers a descriptor and starts one
// detached thread, which loops: under the lock it collects what InterestLocked wants, polls with
// the lock released, then locks again and looks each ready handle up afresh. Posting FD_READ,
// FD_WRITE or FD_ACCEPT clears a flag in the record, so a state that lasts is not announced again
// on every poll. Code that changes a socket's interest has to call WakeLocked, or the thread keeps
// waiting on the old set.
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

// Adds 1 to the eventfd counter, so several wakes before the thread reads it merge into one.
// Before the first AddLocked there is no descriptor and no thread to wake.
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
    // The event goes in the low word and the error in the high word: FD_CONNECT (0x10) with
    // WSAECONNREFUSED (10061, 0x274D) gives 0x274D0010.
    if (!PostMessage(rec.hWnd, rec.nMsg, static_cast<WPARAM>(s), WSAMAKESELECTREPLY(nEvent, nError))) {
        TRACE("socket %d: its notification window is gone, notifications stop\n", rec.nFd);
        rec.hWnd = nullptr;
        rec.lEvents = 0;
    }
}

short InterestLocked(const CSocketRecord& rec) {
    if (!rec.hWnd || rec.lEvents == 0)
        return 0;
    short nEvents = 0;
    // Watched even when FD_CONNECT was not asked for, because the thread must still learn the
    // result to set bConnected.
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
        // FD_CLOSE needs POLLIN even while FD_READ is disarmed, since the peer's close shows up
        // only as a readable socket.
        if (((rec.lEvents & FD_READ) && rec.bReadArmed) || (rec.lEvents & FD_CLOSE))
            nEvents |= POLLIN;
    }
    return nEvents;
}

namespace {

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
        // An empty datagram gives 0 and counts as readable; only a negative result is an error.
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                recv(rec.nFd, &c, 1, MSG_DONTWAIT); // a pending error report: take it away
            return;
        }
        // Left in the queue, a foreign datagram would keep the socket readable and hide the peer's
        // datagrams behind it. Receiving one byte removes it whole, as the rest of a datagram is
        // discarded.
        if (rec.bHasPeer && !SamePeer(from, rec.peer)) {
            recv(rec.nFd, &c, 1, MSG_DONTWAIT); // a stranger's datagram
            return;
        }
        rec.bReadArmed = false;
        PostLocked(rec, s, FD_READ, 0);
        return;
    }
    ssize_t n = BufferedLocked(rec) > 0 ? 1 : recv(rec.nFd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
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
    // A result of 0 is the peer's orderly close and is posted with error 0; a reset carries its
    // Winsock code.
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
    // Cleared first for both outcomes, so the thread and SettleConnectLocked cannot settle, and
    // announce, the same connect twice.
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
            CTableLock lock(table);
            fds.push_back({table.nWakeFd, POLLIN, 0});
            handles.push_back(INVALID_SOCKET);
            table.sockets.ForEachLocked([&](SOCKET s, const CSocketRecord& rec) {
                const short nEvents = InterestLocked(rec);
                if (nEvents != 0) {
                    fds.push_back({rec.nFd, nEvents, 0});
                    handles.push_back(s);
                }
            });
        }
        // Waits without the lock, so socket calls can go on meanwhile. The timeout is infinite: a
        // changed interest is noticed only through the wake descriptor at index 0.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno != EINTR)
                TRACE("socket readiness: poll failed (errno %d)\n", errno);
            continue;
        }
        // Reading resets the counter; otherwise each later poll would return at once. A wake that
        // comes after this read ends the next poll, so no change is lost.
        if (fds[0].revents & POLLIN) {
            uint64_t nCount = 0;
            ssize_t nRead = read(table.nWakeFd, &nCount, sizeof(nCount));
            (void)nRead;
        }
        CTableLock lock(table);
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            // A socket closed meanwhile is gone from the table, even when its descriptor was reused.
            CSocketRecord* pRec = table.sockets.FindLocked(handles[i]);
            if (!pRec)
                continue;
            CSocketRecord& rec = *pRec;
            if (fds[i].revents & POLLNVAL) {
                // The descriptor was closed behind the table's back: stop watching it.
                rec.hWnd = nullptr;
                rec.lEvents = 0;
                continue;
            }
            // Computed anew because a call may have changed the record during the poll; events
            // that are no longer wanted are ignored.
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

} // namespace

// Covers sockets without a window or events, which InterestLocked keeps out of the thread's poll
// set. The zero timeout makes this a check that never waits.
void SettleConnectLocked(CSocketRecord& rec, SOCKET s) {
    if (!rec.bConnecting)
        return;
    pollfd pfd{rec.nFd, POLLOUT, 0};
    if (poll(&pfd, 1, 0) == 1)
        HandleConnectDoneLocked(rec, s);
}

CSocketRecord* FindLocked(CTable& table, SOCKET s) {
    CSocketRecord* pRec = table.sockets.FindLocked(s);
    if (!pRec)
        WSASetLastError(WSAENOTSOCK);
    return pRec;
}

// On failure the descriptor is not closed here, so it stays the caller's.
SOCKET AddLocked(CTable& table, int nFd, int nType) {
    if (!table.bThreadStarted) {
        table.nWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (table.nWakeFd < 0) {
            WSASetLastError(WSAENOBUFS);
            return INVALID_SOCKET;
        }
        // Started under the caller's lock, so the thread's first pass waits until that lock is
        // released.
        std::thread(ReadinessThread).detach();
        table.bThreadStarted = true;
    }
    CSocketRecord rec;
    rec.nFd = nFd;
    rec.nType = nType;
    const SOCKET s = table.sockets.AddLocked(rec);
    if (s == 0) {
        WSASetLastError(WSAENOBUFS); // the kind's range is used up
        return INVALID_SOCKET;
    }
    return s;
}

} // namespace orvsock
