// CAsyncSocket: the class library's asynchronous socket, notified through a hidden window per thread.
#pragma once

#include "platform/classlib/Object.h"
#include "platform/classlib/String.h"
#include "platform/winsock/WinSock.h"

class CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)

public:
    CAsyncSocket();
    ~CAsyncSocket() override;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_hSocket = INVALID_SOCKET;
    operator SOCKET() const { return m_hSocket; }

    // Makes the socket, asks for lEvent through the calling thread's notification window and binds it
    // to the port (0: any) and the dotted address (null: any).
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALLEVENTS,
                LPCTSTR lpszSocketAddress = nullptr);
    BOOL Attach(SOCKET hSocket, long lEvent = FD_ALLEVENTS);
    SOCKET Detach();
    // The object that the calling thread has for a handle, or null.
    static CAsyncSocket* FromHandle(SOCKET hSocket);
    static int GetLastError();

    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
    BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
    BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel = SOL_SOCKET);

    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr,
                        int* lpSockAddrLen = nullptr);
    BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = nullptr);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    virtual void Close();
    // A dotted address or a host name (looked up at once, blocking); FALSE with WSAEWOULDBLOCK while a
    // stream connect runs, its outcome then comes as OnConnect.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL IOCtl(long lCommand, DWORD* lpArgument);
    BOOL Listen(int nConnectionBacklog = 5);
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags = 0);
    BOOL ShutDown(int nHow = SD_SEND);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress = nullptr,
               int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags = 0);
    BOOL AsyncSelect(long lEvent = FD_ALLEVENTS);

    // Notifications, on the thread that created or attached the socket.
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    HWND m_hNotifyWindow = nullptr; // the window the socket is attached through
};

// The calling thread's socket notification window (made on first use): WM_SOCKET_NOTIFY posted to it
// with wParam = a socket handle and lParam = WSAMAKESELECTREPLY(event, error) runs the notification
// of the object attached for that handle, whoever posted it. Null when it cannot be made.
HWND AfxGetSocketWindow();
