// Host lookups through getaddrinfo, and the Winsock codes of its results.
#include "platform/winsock/HostResolve_p.h"

#include "platform/winsock/WinSockErrors.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>

// Looks a host up with getaddrinfo and turns the outcome into a Winsock code. The IPv4 hint and
// the stream hint keep the result list to one socket type, and a linear search drops repeats while
// keeping the order. The list is copied into addrs before it is freed. Success with no usable
// address becomes WSANO_DATA, so 0 means addrs has at least one element.
int AfxResolveHostName(const std::string& strHost, std::vector<uint32_t>& addrs, std::string* pstrName) {
    addrs.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = pstrName ? AI_CANONNAME : 0;
    addrinfo* pResult = nullptr;
    int nError = AfxWinsockErrorFromAddrInfo(getaddrinfo(strHost.c_str(), nullptr, &hints, &pResult));
    if (pstrName)
        *pstrName = strHost;
    if (nError == 0) {
        if (pstrName && pResult && pResult->ai_canonname)
            *pstrName = pResult->ai_canonname;
        for (const addrinfo* p = pResult; p; p = p->ai_next) {
            if (p->ai_family != AF_INET || !p->ai_addr)
                continue;
            uint32_t nAddr;
            std::memcpy(&nAddr, &reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr, sizeof(nAddr));
            bool bSeen = false;
            for (uint32_t n : addrs)
                bSeen = bSeen || n == nAddr;
            if (!bSeen)
                addrs.push_back(nAddr);
        }
        if (addrs.empty())
            nError = WSANO_DATA;
    }
    if (pResult)
        freeaddrinfo(pResult);
    return nError;
}

// Codes without a case of their own, such as EAI_FAMILY, end as WSANO_RECOVERY.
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
    // The real cause is in errno here, so this must run straight after getaddrinfo, before another
    // call changes it.
    case EAI_SYSTEM:
        return AfxWinsockErrorFromErrno(errno);
    default:
        return WSANO_RECOVERY;
    }
}
