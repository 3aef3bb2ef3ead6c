// Starting Windows Sockets: WSAStartup, WSACleanup and the class library's AfxSocketInit.
#pragma once

#include "platform/types/WinTypes.h"

#ifndef MAKEWORD
#define MAKEWORD(a, b)                                                                                       \
    (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
#endif

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// What WSAStartup reports about the implementation.
struct WSADATA {
    WORD wVersion;     // the version the caller will use
    WORD wHighVersion; // the highest version supported
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

#define SOCKET_ERROR (-1)

// The start-up's error codes (the socket layer defines the rest beside them).
#ifndef WSAEFAULT
#define WSAEFAULT 10014
#endif
#ifndef WSASYSNOTREADY
#define WSASYSNOTREADY 10091
#endif
#ifndef WSAVERNOTSUPPORTED
#define WSAVERNOTSUPPORTED 10092
#endif
#ifndef WSANOTINITIALISED
#define WSANOTINITIALISED 10093
#endif

// Versions 1.1 to 2.2 are offered; an older request gives WSAVERNOTSUPPORTED. Returns 0 or the error
// code (it does not set the last error). Each successful call needs one WSACleanup. The first one also
// makes writes to a closed connection fail with an error instead of ending the process. The environment
// variable ORVANTA_FAIL_SOCKET_INIT (set and not "0") makes it fail with WSASYSNOTREADY.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
// 0, or SOCKET_ERROR with the last error WSANOTINITIALISED when there was no matching WSAStartup.
int WSACleanup();

// The class library's start: version 1.1, the data copied to lpwsaData when given. TRUE on success.
BOOL AfxSocketInit(WSADATA* lpwsaData = nullptr);
