// Host lookups through the system's resolver (internal to platform/winsock). Apart from WinSock.h, whose
// gethostbyname would clash with the system's own declaration of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The IPv4 addresses of a host name or dotted address, in network order, in the resolver's order and
// without repeats; with pstrName also its official name (the name itself when the resolver gives none).
// 0, or the Winsock error of the lookup: WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA
// (no IPv4 address), WSAENOBUFS, or the code of a system error.
int AfxResolveHostName(const std::string& strHost, std::vector<uint32_t>& addrs, std::string* pstrName);

// The Winsock code for a getaddrinfo result.
int AfxWinsockErrorFromAddrInfo(int nResult);
// The Winsock code for an errno value (SocketErrors.cpp).
int AfxWinsockErrorFromErrno(int nErrno);
