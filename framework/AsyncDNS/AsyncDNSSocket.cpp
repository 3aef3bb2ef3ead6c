// CAsyncDNSSocket: host lookups on a worker thread, every outcome delivered as OnConnect.
#include "framework/AsyncDNS/AsyncDNSSocket.h"

#include "platform/kernel/Thread.h"
#include "platform/kernel/Trace.h"
#include "platform/user/WinUser.h"

#include <cstring>
#include <mutex>

namespace {

const char kLookupWindowClass[] = "OrvantaLookupWindow";

LRESULT LookupWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

HWND CreateLookupWindow() {
    static std::once_flag s_registered;
    std::call_once(s_registered, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = LookupWindowProc;
        wc.lpszClassName = kLookupWindowClass;
        RegisterClass(&wc);
    });
    return CreateWindowEx(0, kLookupWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

CAsyncDNSSocket::CAsyncDNSSocket() : m_evIdle(FALSE, TRUE), m_evReady(FALSE, TRUE) {
    m_evIdle.SetEvent();
}

CAsyncDNSSocket::~CAsyncDNSSocket() {
    CancelLookup();
}

void CAsyncDNSSocket::Close() {
    CancelLookup();
    CAsyncSocket::Close();
}

BOOL CAsyncDNSSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress) {
    m_bDatagram = nSocketType == SOCK_DGRAM;
    const BOOL bResult = CAsyncSocket::Create(nSocketPort, nSocketType, lEvent, lpszSocketAddress);
    // A socket made again after a failed create must not keep reporting the old failure.
    m_nPendingError = bResult ? 0 : WSAGetLastError();
    return bResult;
}

BOOL CAsyncDNSSocket::Connect(LPCTSTR lpszHost, UINT nPort) {
    if (m_nPendingError != 0) {
        OnConnect(m_nPendingError);
        return TRUE;
    }
    // A second Connect while a lookup runs would leave two threads on this object and let Close return
    // while one of them still uses it: the earlier lookup is cancelled first.
    CancelLookup();
    m_hNotifyWnd = AfxGetSocketWindow();

    std::memset(&m_addr, 0, sizeof(m_addr));
    m_addr.sin_family = AF_INET;
    m_addr.sin_addr.s_addr = lpszHost ? inet_addr(lpszHost) : INADDR_NONE;
    m_addr.sin_port = htons(static_cast<uint16_t>(nPort));
    m_strHost = lpszHost ? lpszHost : "";

    if (m_addr.sin_addr.s_addr == INADDR_NONE) {
        m_evIdle.ResetEvent();
        m_evReady.ResetEvent();
        HANDLE hThread = CreateThread(nullptr, 0, LookupThreadProc, this, 0, nullptr);
        if (!hThread) {
            // Without its thread no lookup runs: the socket goes back to idle and the failure comes
            // the way every lookup failure comes.
            TRACE("CAsyncDNSSocket: lookup thread for %s not started\n", m_strHost.GetString());
            m_evIdle.SetEvent();
            PostConnectResult(FD_CONNECT, WSAENOBUFS);
            return TRUE;
        }
        CloseHandle(hThread);
        return TRUE;
    }

    if (!ConnectToAddress(reinterpret_cast<const SOCKADDR*>(&m_addr), sizeof(m_addr)))
        OnConnect(WSAGetLastError());
    else if (m_bDatagram)
        OnConnect(0);
    return TRUE;
}

void CAsyncDNSSocket::CancelLookup() {
    if (m_evIdle.Lock(0))
        return;
    m_evReady.Lock(INFINITE);
    if (m_hLookupWnd)
        PostMessage(m_hLookupWnd, WM_LOOKUP_CANCEL, 0, 0);
    m_evIdle.Lock(INFINITE);
}

BOOL CAsyncDNSSocket::ConnectToAddress(const SOCKADDR* pAddress, int nLength) {
    if (CAsyncSocket::Connect(pAddress, nLength))
        return TRUE;
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

void CAsyncDNSSocket::PostConnectResult(int nEvent, int nError) {
    if (!m_hNotifyWnd || !PostMessage(m_hNotifyWnd, WM_SOCKET_NOTIFY, static_cast<WPARAM>(m_hSocket),
                                      WSAMAKESELECTREPLY(nEvent, nError)))
        TRACE("CAsyncDNSSocket: connect result %d for %s not delivered\n", nError, m_strHost.GetString());
}

DWORD CAsyncDNSSocket::LookupThreadProc(LPVOID pParam) {
    CAsyncDNSSocket* pSocket = static_cast<CAsyncDNSSocket*>(pParam);
    HWND hWnd = CreateLookupWindow();
    pSocket->m_hLookupWnd = hWnd;
    pSocket->m_evReady.SetEvent();
    if (!hWnd) {
        pSocket->PostConnectResult(FD_CONNECT, WSAENOBUFS);
        pSocket->m_evIdle.SetEvent();
        return 0;
    }

    // The host entry lands here only while the request stands, so a cancelled lookup leaves it alone.
    alignas(HOSTENT) char buffer[MAXGETHOSTSTRUCT];
    HANDLE hTask =
        WSAAsyncGetHostByName(hWnd, WM_LOOKUP_DONE, pSocket->m_strHost.GetString(), buffer, sizeof(buffer));
    if (!hTask) {
        pSocket->PostConnectResult(FD_CONNECT, WSAGetLastError());
    } else {
        MSG msg;
        for (;;) {
            const BOOL bResult = GetMessage(&msg, hWnd, 0, 0);
            if (bResult == 0 || bResult == -1) {
                // The queue or the window went away: the lookup ends with nothing to say.
                WSACancelAsyncRequest(hTask);
                break;
            }
            if (msg.message == WM_LOOKUP_DONE) {
                if (reinterpret_cast<HANDLE>(msg.wParam) != hTask)
                    continue;
                const int nError = WSAGETASYNCERROR(msg.lParam);
                if (nError != 0) {
                    pSocket->PostConnectResult(FD_CONNECT, nError);
                    break;
                }
                const HOSTENT* pEntry = reinterpret_cast<const HOSTENT*>(buffer);
                if (!pEntry->h_addr_list || !pEntry->h_addr_list[0]) {
                    pSocket->PostConnectResult(FD_CONNECT, WSANO_DATA);
                    break;
                }
                std::memcpy(&pSocket->m_addr.sin_addr, pEntry->h_addr_list[0],
                            sizeof(pSocket->m_addr.sin_addr));
                if (!pSocket->ConnectToAddress(reinterpret_cast<const SOCKADDR*>(&pSocket->m_addr),
                                               sizeof(pSocket->m_addr)))
                    pSocket->PostConnectResult(FD_CONNECT, WSAGetLastError());
                else if (pSocket->m_bDatagram)
                    pSocket->PostConnectResult(FD_CONNECT, 0);
                break;
            }
            if (msg.message == WM_LOOKUP_CANCEL) {
                WSACancelAsyncRequest(hTask);
                break;
            }
        }
    }
    // The owner may go on (and delete the socket) once idle is set: nothing here touches it after that.
    pSocket->m_evIdle.SetEvent();
    DestroyWindow(hWnd);
    return 0;
}
