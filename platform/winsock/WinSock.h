// Windows Sockets 1.1 over BSD sockets: types, error codes, asynchronous selection and host lookup.
#pragma once

#include "platform/types/WinTypes.h"
#include "platform/winsock/SocketInit.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// A socket handle carries the descriptor in its low 32 bits and a generation number above it, so a
// handle of a closed socket never names the next socket that gets the same descriptor.
typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<UINT_PTR>(0)))

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr* PSOCKADDR;
typedef struct sockaddr* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in* PSOCKADDR_IN;
typedef struct sockaddr_in* LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR;
// The host entry that WSAAsyncGetHostByName writes into the caller's buffer.
typedef struct hostent HOSTENT;
typedef struct hostent* PHOSTENT;
typedef struct hostent* LPHOSTENT;

// The buffer size that always holds a host entry.
#define MAXGETHOSTSTRUCT 1024

// Asynchronous selection events.
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define FD_ALLEVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

// The reply layouts: event or buffer length in the low word, error in the high word.
#define WSAMAKEASYNCREPLY(buflen, error) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(buflen, error))))
#define WSAMAKESELECTREPLY(event, error) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(event, error))))
#define WSAGETASYNCBUFLEN(lParam) LOWORD(lParam)
#define WSAGETASYNCERROR(lParam) HIWORD(lParam)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// Error codes (SocketInit.h has the start-up's).
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// ShutDown directions.
#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// The last socket error is the thread's last error, as in Winsock.
int WSAGetLastError();
void WSASetLastError(int iError);

// The Winsock code for an errno value of a socket call, and for a getaddrinfo result.
int AfxWinsockErrorFromErrno(int nErrno);
int AfxWinsockErrorFromAddrInfo(int nResult);

// Closes a socket made by the class library's sockets; its queued notifications are dropped.
int closesocket(SOCKET s);

// Asks for the events in lEvent to be posted to hWnd as wMsg (wParam = the socket, lParam =
// WSAMAKESELECTREPLY(event, error)); 0 stops them. FD_READ and FD_ACCEPT are posted once and re-armed
// by the next receive or accept, FD_WRITE once when the socket is writable (and again after a send that
// would block), FD_CONNECT once with the connect's result, FD_CLOSE once after the peer's close when
// every byte has been read. A datagram socket counts only datagrams from its connected peer, when it
// has one. Every notification is posted, never delivered from inside a call. Out-of-band data is not
// carried, so FD_OOB never comes.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);

// Looks up an IPv4 host name on a helper thread and posts wMsg to hWnd with wParam = the returned task
// handle and lParam = WSAMAKEASYNCREPLY(size of the entry, error). The entry is written into buf
// (at most buflen bytes; WSAENOBUFS when it does not fit) only when the request was not cancelled.
// Returns 0 with the last error set when the request cannot start.
HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen);
// Cancels a lookup at once: nothing more is written or posted for it. SOCKET_ERROR with WSAEINVAL for
// a task that is unknown or already answered.
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle);
