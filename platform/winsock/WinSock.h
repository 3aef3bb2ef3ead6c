// Windows Sockets 1.1 over BSD sockets: types, error codes, asynchronous selection and host lookup.
#pragma once

#include "platform/types/WinTypes.h"
#include "platform/winsock/SocketInit.h"
#include "platform/winsock/WinSockErrors.h"

#include <arpa/inet.h>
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
// A host entry in Winsock's layout: what gethostbyname answers and WSAAsyncGetHostByName writes into the
// caller's buffer.
typedef struct ORV_HOSTENT {
    char* h_name;       // the official name
    char** h_aliases;   // null-terminated; none are kept
    short h_addrtype;   // AF_INET
    short h_length;     // 4
    char** h_addr_list; // null-terminated, each an IN_ADDR in network order
} HOSTENT, *PHOSTENT, *LPHOSTENT;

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

// ShutDown directions.
#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

// The last socket error is the thread's last error, as in Winsock.
int WSAGetLastError();
void WSASetLastError(int iError);

// The Winsock code for an errno value of a socket call.
int AfxWinsockErrorFromErrno(int nErrno);

// The host's own name, with its terminator in at most namelen bytes. 0, or SOCKET_ERROR with the last
// error WSAEFAULT for a null buffer or one too small for the whole name.
int gethostname(char* name, int namelen);
// Looks up an IPv4 host name, or takes a dotted address, and answers its entry: the official name, no
// aliases, the addresses. A null or empty name is the host's own. The entry belongs to the calling
// thread and holds until its next call. Null, with the last error WSAHOST_NOT_FOUND, WSATRY_AGAIN,
// WSANO_RECOVERY or WSANO_DATA (a name without an IPv4 address), when the lookup fails.
HOSTENT* gethostbyname(const char* name);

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
