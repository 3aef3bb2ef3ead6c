// The resolver behind WSAAsyncGetHostByName, which a test replaces to decide when a lookup answers.
#pragma once

#include "platform/winsock/WinSock.h"

#include <functional>
#include <string>
#include <vector>

// Looks strHost up on the lookup's own thread: 0 with the official name and the IPv4 addresses, else
// the Winsock error.
typedef std::function<int(const std::string& strHost, std::string& strName, std::vector<in_addr>& addrs)>
    ORV_HOSTRESOLVER;

// Replaces the system's resolver for the lookups started from now on; null restores it. A lookup keeps
// the resolver it started with.
void AfxSetHostResolver(ORV_HOSTRESOLVER resolver);
