// The socket table under the class library's sockets (internal to platform/winsock): handles, readiness
// and Winsock call semantics.
#pragma once

#include "platform/kernel/HandleTable.h"
#include "platform/winsock/WinSock.h"

#include <memory>

namespace orvsock {

// Every function returns what its Winsock counterpart returns (0, a count, or SOCKET_ERROR /
// INVALID_SOCKET) and sets the last error to a Winsock code on failure.
SOCKET Open(int nType);
int Close(SOCKET s);
int Select(SOCKET s, HWND hWnd, UINT nMsg, long lEvents);
// Stream: starts the connect (WSAEWOULDBLOCK while it runs). Datagram: records the peer at once.
int Connect(SOCKET s, const SOCKADDR* pAddr, int nLen);
int Bind(SOCKET s, const SOCKADDR* pAddr, int nLen);
int Listen(SOCKET s, int nBacklog);
SOCKET Accept(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int Send(SOCKET s, const void* pBuf, int nLen, int nFlags);
int SendTo(SOCKET s, const void* pBuf, int nLen, int nFlags, const SOCKADDR* pTo, int nToLen);
int Receive(SOCKET s, void* pBuf, int nLen, int nFlags);
int ReceiveFrom(SOCKET s, void* pBuf, int nLen, int nFlags, SOCKADDR* pFrom, int* pnFromLen);
int ShutDown(SOCKET s, int nHow);
int PeerName(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int SockName(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int SetOption(SOCKET s, int nLevel, int nName, const void* pValue, int nLen);
int GetOption(SOCKET s, int nLevel, int nName, void* pValue, int* pnLen);
int IoControl(SOCKET s, long nCommand, DWORD* pArgument);

} // namespace orvsock

// The table under those calls, for the socket layer's own files: one record per socket, the lock over
// all of them, and the readiness thread that posts the notifications.
namespace orvsock {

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
    // A stream's own receive buffer, refilled by large reads, so that a small Receive is a copy, as the
    // system's buffer makes it on Winsock. Bytes nStart to nEnd wait to be received.
    std::shared_ptr<char[]> pReceiveBuffer; // shared only with copies of a record that has none yet
    int nReceiveStart = 0;
    int nReceiveEnd = 0;
};

// The size of a stream socket's receive buffer.
enum { SOCKET_RECEIVE_BUFFER = 256 * 1024 };

// Bytes that wait in the socket's own receive buffer.
inline int BufferedLocked(const CSocketRecord& rec) {
    return rec.nReceiveEnd - rec.nReceiveStart;
}

// A socket's handle is its generation: handles are never reused, so one that names a closed socket
// never names the next socket on the same descriptor.
typedef CHandleTable<CSocketRecord, SOCKET> CSocketTable;

// The sockets, and the readiness thread's wake-up beside them under the sockets' lock.
struct CTable {
    CSocketTable sockets{EHandleKind::Socket};
    int nWakeFd = -1;
    bool bThreadStarted = false;
};

// Holds the table's lock for a scope; every ...Locked function needs one.
class CTableLock {
public:
    explicit CTableLock(CTable& table) : m_lock(table.sockets) {}

private:
    CSocketTable::CLock m_lock;
};

// The one table of the process; deliberately never destroyed.
CTable& Table();
// Sets the last error and answers SOCKET_ERROR.
int Fail(int nError);
// Fail with the Winsock code of errno.
int FailErrno();
// Wakes the readiness thread, so it takes up what it waits for anew.
void WakeLocked(CTable& table);
// TRUE for the same address and port.
bool SamePeer(const sockaddr_in& a, const sockaddr_in& b);
// Posts the notification to the socket's window; a window that is gone ends the notifications.
void PostLocked(CSocketRecord& rec, SOCKET s, int nEvent, int nError);
// What the readiness thread waits for on one socket.
short InterestLocked(const CSocketRecord& rec);
// A stream connect that has finished is settled here too, so a socket without notifications can send.
void SettleConnectLocked(CSocketRecord& rec, SOCKET s);
// The record of a handle, with the table locked; null (and WSAENOTSOCK) for an unknown handle.
CSocketRecord* FindLocked(CTable& table, SOCKET s);
// A new handle for the descriptor, never given before; starts the readiness thread on first use.
// INVALID_SOCKET (and WSAENOBUFS) when that fails.
SOCKET AddLocked(CTable& table, int nFd, int nType);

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

} // namespace orvsock
