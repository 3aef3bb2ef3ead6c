// CPlusPageSocket: one attribute request, its answer split into the page's four blocks.
#include "Tolvex/PlusPageSocket.h"

#include "Tolvex/GopherPlusPage.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBox.h"
#include "platform/winsock/WinSock.h"

// Runs one request through socket events: GetInfo resets the state and starts connecting,
// OnConnect sends the request, OnReceive feeds the parser and copies its texts to the page, and
// OnClose reads what remains and has the page refreshed. m_bDone tells the caller that nothing
// more is awaited, also when no connection was started or connecting failed.
CPlusPageSocket::~CPlusPageSocket() {
    m_pPage = nullptr;
    if (m_hSocket != INVALID_SOCKET)
        Close();
}

void CPlusPageSocket::GetInfo(const char* pszHost, UINT nPort, const CString& strSelector,
                              CGopherPlusPage* pPage) {
    m_pPage = pPage;
    CWinApp* pApp = AfxGetApp();
    CWnd* pMain = pApp ? pApp->m_pMainWnd : nullptr;
    if (!pMain || !pMain->m_hWnd || !pMain->IsWindowVisible()) {
        m_bDone = TRUE;
        return;
    }
    // The code -1 marks a local reset: an earlier connection is closed without reading its
    // remaining data and without setting m_bDone.
    OnClose(-1);
    m_bDone = FALSE;
    m_parser.ClearTexts();
    if (m_pPage) {
        m_pPage->m_strInfo.Empty();
        m_pPage->m_strAdmin.Empty();
        m_pPage->m_strViews.Empty();
        m_pPage->m_strAbstract.Empty();
    }
    m_strSelector = strSelector;
    // A non-blocking connect normally reports WSAEWOULDBLOCK while it is under way; its outcome
    // arrives in OnConnect.
    if (!Create(0, SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE, nullptr) ||
        (!Connect(pszHost, nPort) && GetLastError() != WSAEWOULDBLOCK)) {
        // No such host: nothing is asked, and nothing is said.
        if (m_hSocket != INVALID_SOCKET)
            Close();
        m_bDone = TRUE;
    }
}

void CPlusPageSocket::OnConnect(int nErrorCode) {
    if (nErrorCode != 0) {
        m_bDone = TRUE;
        ::MessageBox(nullptr, "Unable to connect\nCommunication Halted", "Connection Error",
                     MB_OK | MB_ICONWARNING);
        return;
    }
    // Built to the selector's length: a selector of any size gets its whole request.
    const CString strRequest = BuildRequest(m_strSelector);
    m_bRequestSent = TRUE;
    if (Send(strRequest.GetString(), strRequest.GetLength()) == SOCKET_ERROR)
        ::MessageBox(nullptr, "Failure to send data", "Data Error", MB_OK | MB_ICONWARNING);
}

int CPlusPageSocket::ReceiveAndParse() {
    char buffer[512];
    const int nCount = m_hSocket == INVALID_SOCKET ? -1 : Receive(buffer, sizeof buffer);
    if (nCount > 0) {
        m_parser.Feed(buffer, nCount);
        if (m_pPage) {
            // The parser's texts accumulate, so each piece replaces the page's copies instead of
            // being appended.
            m_pPage->m_strInfo = m_parser.m_strInfo;
            m_pPage->m_strAdmin = m_parser.m_strAdmin;
            m_pPage->m_strViews = m_parser.m_strViews;
            m_pPage->m_strAbstract = m_parser.m_strAbstract;
        }
    }
    return nCount;
}

void CPlusPageSocket::OnReceive(int /*nErrorCode*/) {
    ReceiveAndParse();
}

void CPlusPageSocket::OnClose(int nErrorCode) {
    // Data can still be buffered when the close is reported, so it is read until Receive returns 0
    // or an error.
    if (nErrorCode != -1)
        while (ReceiveAndParse() > 0) {
        }
    if (m_hSocket != INVALID_SOCKET)
        Close();
    if (m_bRequestSent && m_pPage && m_pPage->m_hWnd) {
        m_pPage->Invalidate();
        m_pPage->RefreshTexts();
    }
    m_bRequestSent = FALSE;
    if (nErrorCode != -1)
        m_bDone = TRUE;
}
