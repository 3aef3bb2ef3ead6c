// The socket table under the class library's sockets: handles, readiness and Winsock call semantics.
#pragma once

#include "platform/winsock/WinSock.h"

namespace orvsock {

// Every function returns what its Winsock counterpart returns (0, a count, or SOCKET_ERROR /
// INVALID_SOCKET) and sets the last error to a Winsock code on failure.
SOCKET Open(int nType);
int Close(SOCKET s);
int Select(SOCKET s, HWND hWnd, UINT nMsg, long lEvents);
// Stream: starts the connect (WSAEWOULDBLOCK while it runs). Datagram: records the peer at once.
int Connect(SOCKET s, const SOCKADDR* pAddr, int nLen);
int Bind(SOCKET s, const SOCKADDR* pAddr, int nLen);
int Listen(SOCKET s, int nBacklog);
SOCKET Accept(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int Send(SOCKET s, const void* pBuf, int nLen, int nFlags);
int SendTo(SOCKET s, const void* pBuf, int nLen, int nFlags, const SOCKADDR* pTo, int nToLen);
int Receive(SOCKET s, void* pBuf, int nLen, int nFlags);
int ReceiveFrom(SOCKET s, void* pBuf, int nLen, int nFlags, SOCKADDR* pFrom, int* pnFromLen);
int ShutDown(SOCKET s, int nHow);
int PeerName(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int SockName(SOCKET s, SOCKADDR* pAddr, int* pnLen);
int SetOption(SOCKET s, int nLevel, int nName, const void* pValue, int nLen);
int GetOption(SOCKET s, int nLevel, int nName, void* pValue, int* pnLen);
int IoControl(SOCKET s, long nCommand, DWORD* pArgument);

} // namespace orvsock
