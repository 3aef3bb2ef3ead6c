// Host lookups: gethostname and gethostbyname, and WSAAsyncGetHostByName with WSACancelAsyncRequest on
// helper threads that can be abandoned.
#include "platform/winsock/WinSock.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"
#include "platform/winsock/HostResolve_p.h"
#include "platform/winsock/HostResolver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

struct CLookupTask {
    HWND hWnd = nullptr;
    UINT nMsg = 0;
    char* pBuf = nullptr; // the caller's, touched only under the lock and only when not cancelled
    int nBufLen = 0;
};

typedef CHandleTable<CLookupTask, HANDLE> CLookupTasks;

// The lookups that run and are not cancelled, and the resolver beside them under their lock.
struct CLookupTable {
    CLookupTasks tasks{EHandleKind::HostLookup};
    ORV_HOSTRESOLVER resolver; // a test's own; empty: the system's
};

CLookupTable& Lookups() {
    static CLookupTable* s_pTable = new CLookupTable; // abandoned helpers may outlive static objects
    return *s_pTable;
}

// Writes the host entry into the caller's buffer; its size, or -1 when it does not fit. The buffer may
// have any alignment, so everything goes in by memcpy.
int WriteHostEntry(char* pBuf, int nBufLen, const std::string& strName, const std::vector<uint32_t>& addrs) {
    const size_t nPtr = sizeof(char*);
    const size_t nHeader = (sizeof(HOSTENT) + nPtr - 1) / nPtr * nPtr;
    const size_t nAliases = nHeader;          // one null pointer
    const size_t nAddrList = nAliases + nPtr; // addrs.size() pointers and a null one
    const size_t nAddrs = nAddrList + (addrs.size() + 1) * nPtr;
    const size_t nNameAt = nAddrs + addrs.size() * sizeof(in_addr);
    const size_t nTotal = nNameAt + strName.size() + 1;
    if (nBufLen < 0 || nTotal > static_cast<size_t>(nBufLen))
        return -1;
    std::memset(pBuf, 0, nTotal);
    HOSTENT entry{};
    entry.h_name = pBuf + nNameAt;
    entry.h_aliases = reinterpret_cast<char**>(pBuf + nAliases);
    entry.h_addrtype = AF_INET;
    entry.h_length = sizeof(in_addr);
    entry.h_addr_list = reinterpret_cast<char**>(pBuf + nAddrList);
    std::memcpy(pBuf, &entry, sizeof(entry));
    for (size_t i = 0; i < addrs.size(); ++i) {
        char* pAddr = pBuf + nAddrs + i * sizeof(in_addr);
        std::memcpy(pAddr, &addrs[i], sizeof(uint32_t));
        std::memcpy(pBuf + nAddrList + i * nPtr, &pAddr, nPtr);
    }
    std::memcpy(pBuf + nNameAt, strName.c_str(), strName.size() + 1);
    return static_cast<int>(nTotal);
}

// The system's resolver: each IPv4 address once, in the resolver's order, with the official name.
int SystemResolve(const std::string& strHost, std::string& strName, std::vector<in_addr>& addrs) {
    std::vector<uint32_t> found;
    const int nError = AfxResolveHostName(strHost, found, &strName);
    for (uint32_t nAddr : found) {
        in_addr addr;
        std::memcpy(&addr, &nAddr, sizeof(addr));
        addrs.push_back(addr);
    }
    return nError;
}

// The lookup's thread: resolves, then answers unless the request was cancelled meanwhile.
void Resolve(HANDLE hTask, std::string strHost, ORV_HOSTRESOLVER resolve) {
    std::string strName = strHost;
    std::vector<in_addr> found;
    int nError = resolve(strHost, strName, found);
    if (nError == 0 && found.empty())
        nError = WSANO_DATA;
    std::vector<uint32_t> addrs;
    for (const in_addr& addr : found) {
        uint32_t nAddr;
        std::memcpy(&nAddr, &addr, sizeof(nAddr));
        addrs.push_back(nAddr);
    }

    CLookupTable& table = Lookups();
    CLookupTasks::CLock lock(table.tasks);
    CLookupTask task;
    if (!table.tasks.RemoveLocked(hTask, &task))
        return; // cancelled: the caller's buffer may be gone
    int nSize = 0;
    if (nError == 0) {
        nSize = WriteHostEntry(task.pBuf, task.nBufLen, strName, addrs);
        if (nSize < 0) {
            nError = WSAENOBUFS;
            nSize = 0;
        }
    }
    if (!PostMessage(task.hWnd, task.nMsg, reinterpret_cast<WPARAM>(hTask), WSAMAKEASYNCREPLY(nSize, nError)))
        TRACE("host lookup of %s: the window for its answer is gone\n", strHost.c_str());
}

} // namespace

HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen) {
    if (!name || !buf || buflen <= 0) {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    if (!IsWindow(hWnd)) {
        WSASetLastError(WSAEINVAL);
        return nullptr;
    }
    CLookupTable& table = Lookups();
    CLookupTasks::CLock lock(table.tasks);
    const HANDLE hTask = table.tasks.AddLocked(CLookupTask{hWnd, wMsg, buf, buflen});
    if (!hTask) {
        WSASetLastError(WSAENOBUFS); // the kind's range is used up
        return nullptr;
    }
    try {
        // Detached: a cancelled lookup is left to finish on its own, since getaddrinfo cannot be stopped.
        ORV_HOSTRESOLVER resolve = table.resolver ? table.resolver : ORV_HOSTRESOLVER(SystemResolve);
        std::thread(Resolve, hTask, std::string(name), std::move(resolve)).detach();
    } catch (const std::system_error&) {
        table.tasks.RemoveLocked(hTask);
        WSASetLastError(WSAENOBUFS);
        return nullptr;
    }
    return hTask;
}

int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle) {
    CLookupTable& table = Lookups();
    CLookupTasks::CLock lock(table.tasks);
    if (!table.tasks.RemoveLocked(hAsyncTaskHandle)) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return 0;
}

int gethostname(char* name, int namelen) {
    char szHost[256] = "";
    if (!name || ::gethostname(szHost, sizeof(szHost) - 1) != 0 ||
        std::strlen(szHost) + 1 > static_cast<size_t>(std::max(namelen, 0))) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    std::memcpy(name, szHost, std::strlen(szHost) + 1);
    return 0;
}

HOSTENT* gethostbyname(const char* name) {
    std::string strHost = name ? name : "";
    if (strHost.empty()) {
        char szHost[256] = "";
        if (gethostname(szHost, static_cast<int>(sizeof(szHost))) != 0)
            return nullptr;
        strHost = szHost;
    }
    std::string strName;
    std::vector<uint32_t> addrs;
    if (const int nError = AfxResolveHostName(strHost, addrs, &strName); nError != 0) {
        WSASetLastError(nError);
        return nullptr;
    }
    // Each thread has its own entry, as Winsock keeps one per thread.
    thread_local std::vector<char> t_entry;
    t_entry.resize(MAXGETHOSTSTRUCT);
    int nSize = WriteHostEntry(t_entry.data(), static_cast<int>(t_entry.size()), strName, addrs);
    while (nSize < 0 && t_entry.size() < (1u << 20)) {
        t_entry.resize(t_entry.size() * 2);
        nSize = WriteHostEntry(t_entry.data(), static_cast<int>(t_entry.size()), strName, addrs);
    }
    if (nSize < 0) {
        WSASetLastError(WSANO_RECOVERY);
        return nullptr;
    }
    return reinterpret_cast<HOSTENT*>(t_entry.data());
}

void AfxSetHostResolver(ORV_HOSTRESOLVER resolver) {
    CLookupTable& table = Lookups();
    CLookupTasks::CLock lock(table.tasks);
    table.resolver = std::move(resolver);
}
