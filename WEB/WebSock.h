// CWebSock: the web browser's connection, reading 1024 bytes at a time into a data sink.
#pragma once

#include "framework/AsyncDNS/AsyncDNSSocket.h"

class CWebSock : public CAsyncDNSSocket {
public:
    CWebSock();
    ~CWebSock() override;

    // Only forwards to the lookup socket.
    BOOL Connect(LPCTSTR lpszHost, UINT nPort) override;

    // The data sink: each block as it arrives, then (null, 0) once at the end of the data.
    virtual void OnData(const char* pData, int nLength) = 0;

    BOOL IsClosed() const { return m_bClosed; }

protected:
    // One Receive of at most 1024 bytes; 0 bytes or an error end the data.
    void OnReceive(int nErrorCode) override;
    // An orderly close after the end was already seen is not an error and shows nothing.
    void OnClose(int nErrorCode) override;

    enum { RECEIVE_AREA = 1024 };
    char m_receiveArea[RECEIVE_AREA];
    BOOL m_bClosed = FALSE;       // the connection has ended, or the object was stopped
    BOOL m_bReceiveError = FALSE; // the reply ended with a socket error
};
