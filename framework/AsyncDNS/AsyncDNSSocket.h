// CAsyncDNSSocket: an asynchronous socket whose Connect takes a host name and never blocks on the lookup.
#pragma once

#include "framework/OleBase/SyncEvent.h"
#include "platform/classlib/String.h"
#include "platform/winsock/AsyncSocket.h"

// The lookup thread's private messages.
#define WM_LOOKUP_DONE 1690
#define WM_LOOKUP_CANCEL 1691

class CAsyncDNSSocket : public CAsyncSocket {
public:
    CAsyncDNSSocket();
    ~CAsyncDNSSocket() override;

    // Cancels a running lookup (waiting until its thread has let go of the socket), then closes.
    void Close() override;

    // Records whether the socket is a datagram socket and keeps the error of a failed create, which
    // every later Connect reports. A stream socket needs FD_CONNECT among lEvent.
    virtual BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALLEVENTS,
                        LPCTSTR lpszSocketAddress = nullptr);
    // Always TRUE: the outcome, success or failure, arrives as OnConnect on the calling thread. A
    // dotted address connects at once; a name is looked up by a thread of its own first.
    virtual BOOL Connect(LPCTSTR lpszHost, UINT nPort);

protected:
    // Stops a running lookup; returns when its thread no longer touches this socket.
    void CancelLookup();
    // The base connect; TRUE when it succeeded or is under way (WSAEWOULDBLOCK).
    BOOL ConnectToAddress(const SOCKADDR* pAddress, int nLength);
    // Posts a socket notification for this socket to the owning thread's notification window.
    void PostConnectResult(int nEvent, int nError);
    static DWORD LookupThreadProc(LPVOID pSocket);

    CString m_strHost;
    SOCKADDR_IN m_addr{};
    CSyncEvent m_evIdle;
    CSyncEvent m_evReady;
    HWND m_hLookupWnd = nullptr;
    HWND m_hNotifyWnd = nullptr;
    BOOL m_bDatagram = FALSE;
    int m_nPendingError = 0;
};
