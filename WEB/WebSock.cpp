// CWebSock: reads the reply in blocks of 1024 bytes and signals its end once.
#include "WEB/WebSock.h"

#include "platform/user/MessageBox.h"

CWebSock::CWebSock() = default;

CWebSock::~CWebSock() = default;

BOOL CWebSock::Connect(LPCTSTR lpszHost, UINT nPort) {
    return CAsyncDNSSocket::Connect(lpszHost, nPort);
}

void CWebSock::OnReceive(int nErrorCode) {
    if (nErrorCode != 0)
        return;
    int n = Receive(m_receiveArea, RECEIVE_AREA);
    if (n > 0) {
        OnData(m_receiveArea, n);
    } else if (n == 0) {
        m_bClosed = TRUE;
        OnData(nullptr, 0);
    } else if (GetLastError() != WSAEWOULDBLOCK) {
        m_bReceiveError = TRUE;
        OnData(nullptr, 0);
    }
}

void CWebSock::OnClose(int nErrorCode) {
    // An orderly close after a zero-byte read is the ordinary end; only a failed one is worth a word.
    if (m_bClosed && nErrorCode != 0)
        MessageBox(nullptr, "Unexpected close", "error", MB_OK);
    if (nErrorCode != 0)
        m_bReceiveError = TRUE;
    m_bClosed = TRUE;
    CAsyncDNSSocket::OnClose(nErrorCode);
}
