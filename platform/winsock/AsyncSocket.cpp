// CAsyncSocket over the socket table; the per-thread notification window dispatches WM_SOCKET_NOTIFY.
#include "platform/winsock/AsyncSocket.h"

#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"
#include "platform/winsock/HostResolve_p.h"
#include "platform/winsock/SocketTable_p.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// Ties socket objects to the window messages that report their events. A map under one mutex links
// an attached handle to its object and to the notification window of the thread that attached it.
// Attach fills the map and selects events, the window procedure looks the handle up and calls the
// matching virtual handler, and Detach undoes both. Most other methods build or split IPv4
// addresses and pass the call on to orvsock, turning its 0 into TRUE. Errors travel in the Winsock
// last error, so cleanup paths save and restore it.
IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace {

const char kSocketWindowClass[] = "OrvantaSocketWindow";

// The object is not owned. Detach erases the entry, and the destructor gets there through Close,
// so the entry goes before the object does.
struct CAttached {
    CAsyncSocket* pSocket;
    HWND hWnd; // the notification window of the owning thread
};

// Guards SocketMap. It is not recursive, so it must not be held while a handler runs or while
// calling a method here that locks it.
std::mutex& MapMutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

std::map<SOCKET, CAttached>& SocketMap() {
    // Allocated once and never freed, so a socket object destroyed during static teardown still
    // finds a live map.
    static std::map<SOCKET, CAttached>* s_pMap = new std::map<SOCKET, CAttached>;
    return *s_pMap;
}

LRESULT SocketWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg != WM_SOCKET_NOTIFY)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    CAsyncSocket* pSocket = nullptr;
    {
        // The lock covers only the lookup. Handlers run without it, because they may call Close,
        // Attach or FromHandle, which lock the same mutex and would deadlock.
        std::lock_guard lock(MapMutex());
        auto it = SocketMap().find(static_cast<SOCKET>(wParam));
        // A notification for a closed socket, or one attached on another thread, is dropped.
        if (it != SocketMap().end() && it->second.hWnd == hWnd)
            pSocket = it->second.pSocket;
    }
    if (!pSocket)
        return 0;
    const int nError = WSAGETSELECTERROR(lParam);
    // The handler may delete the socket: nothing touches it afterwards.
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        pSocket->OnReceive(nError);
        break;
    case FD_WRITE:
        pSocket->OnSend(nError);
        break;
    case FD_OOB:
        pSocket->OnOutOfBandData(nError);
        break;
    case FD_ACCEPT:
        pSocket->OnAccept(nError);
        break;
    case FD_CONNECT:
        pSocket->OnConnect(nError);
        break;
    case FD_CLOSE:
        pSocket->OnClose(nError);
        break;
    default:
        break;
    }
    return 0;
}

// Stays null on a thread that has never asked for its window; AfxGetSocketWindow fills it.
thread_local HWND t_hSocketWindow = nullptr;

// Null text gives INADDR_ANY, dotted text is parsed directly, and anything else is looked up,
// which blocks the calling thread. On FALSE the last error holds the lookup's code.
BOOL FillAddress(sockaddr_in& addr, UINT nPort, LPCTSTR lpszAddress) {
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    if (!lpszAddress) {
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    addr.sin_addr.s_addr = inet_addr(lpszAddress);
    if (addr.sin_addr.s_addr != INADDR_NONE)
        return TRUE;
    std::vector<uint32_t> addrs;
    if (const int nError = AfxResolveHostName(lpszAddress, addrs, nullptr); nError != 0) {
        WSASetLastError(nError);
        return FALSE;
    }
    // There is a first element here: AfxResolveHostName returns WSANO_DATA instead of 0 when it
    // finds no address.
    addr.sin_addr.s_addr = addrs.front();
    return TRUE;
}

void SplitAddress(const sockaddr_in& addr, CString& rAddress, UINT& rPort) {
    char szText[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &addr.sin_addr, szText, sizeof(szText));
    rAddress = szText;
    rPort = ntohs(addr.sin_port);
}

} // namespace

HWND AfxGetSocketWindow() {
    // The IsWindow test makes a new window when the thread's earlier one has been destroyed.
    if (t_hSocketWindow && IsWindow(t_hSocketWindow))
        return t_hSocketWindow;
    static std::once_flag s_registered;
    // The class is registered once for the process, the window made once per thread. A failed
    // registration still counts as done and is not tried again.
    std::call_once(s_registered, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = SocketWindowProc;
        wc.lpszClassName = kSocketWindowClass;
        if (!RegisterClass(&wc))
            TRACE("socket window class not registered (%u)\n", static_cast<unsigned>(::GetLastError()));
    });
    t_hSocketWindow =
        CreateWindowEx(0, kSocketWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!t_hSocketWindow)
        TRACE("socket notification window not made (%u)\n", static_cast<unsigned>(::GetLastError()));
    return t_hSocketWindow;
}

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() {
    // The derived part is already destroyed at this point, so an override of Close does not run; a
    // derived class must do its own cleanup in its own destructor.
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress) {
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    const SOCKET hSocket = orvsock::Open(nSocketType);
    if (hSocket == INVALID_SOCKET)
        return FALSE;
    // Attach has to come first, because Bind works on m_hSocket, which Attach sets.
    if (!Attach(hSocket, lEvent) || !Bind(nSocketPort, lpszSocketAddress)) {
        // Detach and Close may change the last error, so the cause is kept across them. The local
        // hSocket is closed, not m_hSocket, since Attach may have failed before storing it.
        const int nError = WSAGetLastError();
        Detach();
        orvsock::Close(hSocket);
        WSASetLastError(nError);
        return FALSE;
    }
    return TRUE;
}

// Events go to the calling thread's window, so that thread must dispatch messages. If the final
// AsyncSelect fails the object stays attached, which is why Create and Accept call Detach on
// failure.
BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent) {
    if (hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    HWND hWnd = AfxGetSocketWindow();
    if (!hWnd) {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    m_hSocket = hSocket;
    m_hNotifyWindow = hWnd;
    {
        std::lock_guard lock(MapMutex());
        // Assignment replaces an entry under the same handle, so the object attached last gets the
        // notifications.
        SocketMap()[hSocket] = CAttached{this, hWnd};
    }
    return AsyncSelect(lEvent);
}

// Hands the handle back still open; the caller must close it or attach it elsewhere. On an empty
// object it returns INVALID_SOCKET.
SOCKET CAsyncSocket::Detach() {
    const SOCKET hSocket = m_hSocket;
    if (hSocket != INVALID_SOCKET) {
        // Selecting no events ends the notifications. Messages already queued find no map entry
        // after the erase and are dropped.
        orvsock::Select(hSocket, nullptr, 0, 0);
        std::lock_guard lock(MapMutex());
        SocketMap().erase(hSocket);
    }
    m_hSocket = INVALID_SOCKET;
    m_hNotifyWindow = nullptr;
    return hSocket;
}

CAsyncSocket* CAsyncSocket::FromHandle(SOCKET hSocket) {
    std::lock_guard lock(MapMutex());
    auto it = SocketMap().find(hSocket);
    // Reads t_hSocketWindow directly, so a lookup never makes a window. On a thread without one
    // nothing matches, because Attach refuses a null window.
    if (it == SocketMap().end() || it->second.hWnd != t_hSocketWindow)
        return nullptr;
    return it->second.pSocket;
}

int CAsyncSocket::GetLastError() {
    return WSAGetLastError();
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort) {
    sockaddr_in addr{};
    int nLen = sizeof(addr);
    if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&addr), &nLen))
        return FALSE;
    SplitAddress(addr, rPeerAddress, rPeerPort);
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    return orvsock::PeerName(m_hSocket, lpSockAddr, lpSockAddrLen) == 0;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort) {
    sockaddr_in addr{};
    int nLen = sizeof(addr);
    if (!GetSockName(reinterpret_cast<SOCKADDR*>(&addr), &nLen))
        return FALSE;
    SplitAddress(addr, rSocketAddress, rSocketPort);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    return orvsock::SockName(m_hSocket, lpSockAddr, lpSockAddrLen) == 0;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel) {
    return orvsock::SetOption(m_hSocket, nLevel, nOptionName, lpOptionValue, nOptionLen) == 0;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel) {
    return orvsock::GetOption(m_hSocket, nLevel, nOptionName, lpOptionValue, lpOptionLen) == 0;
}

// The target must be an empty object. It is attached to the calling thread's window with the
// default FD_ALLEVENTS, whatever the listener itself selected.
BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    const SOCKET hNew = orvsock::Accept(m_hSocket, lpSockAddr, lpSockAddrLen);
    if (hNew == INVALID_SOCKET)
        return FALSE;
    if (!rConnectedSocket.Attach(hNew)) {
        // The connection is already accepted here, so failing means closing it, with the cause
        // kept for the caller.
        const int nError = WSAGetLastError();
        rConnectedSocket.Detach();
        orvsock::Close(hNew);
        WSASetLastError(nError);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress) {
    sockaddr_in addr;
    // Only null or dotted text gets past this test, so FillAddress never reaches its blocking
    // lookup and its result needs no check.
    if (lpszSocketAddress && inet_addr(lpszSocketAddress) == INADDR_NONE) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    FillAddress(addr, nSocketPort, lpszSocketAddress);
    return Bind(reinterpret_cast<const SOCKADDR*>(&addr), sizeof(addr));
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return orvsock::Bind(m_hSocket, lpSockAddr, nSockAddrLen) == 0;
}

void CAsyncSocket::Close() {
    if (m_hSocket == INVALID_SOCKET)
        return;
    // Detaching first takes the handle out of the map before it is closed. A second Close finds
    // INVALID_SOCKET and returns early.
    const SOCKET hSocket = Detach();
    orvsock::Close(hSocket);
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    // Refused here because FillAddress would read null as INADDR_ANY.
    if (!lpszHostAddress) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    sockaddr_in addr;
    if (!FillAddress(addr, nHostPort, lpszHostAddress))
        return FALSE;
    return Connect(reinterpret_cast<const SOCKADDR*>(&addr), sizeof(addr));
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return orvsock::Connect(m_hSocket, lpSockAddr, nSockAddrLen) == 0;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument) {
    return orvsock::IoControl(m_hSocket, lCommand, lpArgument) == 0;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
    return orvsock::Listen(m_hSocket, nConnectionBacklog) == 0;
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    return orvsock::Receive(m_hSocket, lpBuf, nBufLen, nFlags);
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                              int nFlags) {
    sockaddr_in addr{};
    int nLen = sizeof(addr);
    const int nResult = ReceiveFrom(lpBuf, nBufLen, reinterpret_cast<SOCKADDR*>(&addr), &nLen, nFlags);
    // A cut datagram still names its sender.
    if (nResult != SOCKET_ERROR || WSAGetLastError() == WSAEMSGSIZE) {
        // Kept across the address conversion, so that the caller still reads WSAEMSGSIZE after a
        // cut datagram.
        const int nError = WSAGetLastError();
        SplitAddress(addr, rSocketAddress, rSocketPort);
        WSASetLastError(nError);
    }
    return nResult;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                              int nFlags) {
    return orvsock::ReceiveFrom(m_hSocket, lpBuf, nBufLen, nFlags, lpSockAddr, lpSockAddrLen);
}

BOOL CAsyncSocket::ShutDown(int nHow) {
    return orvsock::ShutDown(m_hSocket, nHow) == 0;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    return orvsock::Send(m_hSocket, lpBuf, nBufLen, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress,
                         int nFlags) {
    if (!lpszHostAddress) {
        WSASetLastError(WSAEDESTADDRREQ);
        return SOCKET_ERROR;
    }
    sockaddr_in addr;
    if (!FillAddress(addr, nHostPort, lpszHostAddress))
        return SOCKET_ERROR;
    return SendTo(lpBuf, nBufLen, reinterpret_cast<const SOCKADDR*>(&addr), sizeof(addr), nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
                         int nFlags) {
    // Refused here because orvsock::SendTo takes a null address as a plain Send to the stored
    // peer.
    if (!lpSockAddr) {
        WSASetLastError(WSAEDESTADDRREQ);
        return SOCKET_ERROR;
    }
    return orvsock::SendTo(m_hSocket, lpBuf, nBufLen, nFlags, lpSockAddr, nSockAddrLen);
}

// The new mask replaces the old one, and 0 stops notifications. The window stored by Attach is
// used, so a call from another thread still notifies the owning one.
BOOL CAsyncSocket::AsyncSelect(long lEvent) {
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return orvsock::Select(m_hSocket, m_hNotifyWindow, WM_SOCKET_NOTIFY, lEvent) == 0;
}

// The defaults ignore their event. An override of OnReceive should call Receive, since receiving
// is what re-arms FD_READ.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
