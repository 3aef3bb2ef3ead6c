// CWebObject: the time-out of a network retrieval. A connect that does not complete, or a server that
// sends nothing more for "Network Timeout" seconds, ends the retrieval as a timed-out connect.
#include "WEB/WebObject.h"

#include "WEB/PageElement.h"
#include "platform/docview/WinApp.h"
#include "platform/user/WinUser.h"

#include <map>

namespace {

// The armed timers: thread timers carry no pointer, so their ids find their objects. The user-interface
// thread alone arms and fires them.
std::map<UINT_PTR, CWebObject*>& Timeouts() {
    static std::map<UINT_PTR, CWebObject*> timeouts;
    return timeouts;
}

void TimeoutProc(HWND, UINT, UINT_PTR nID, DWORD) {
    const auto it = Timeouts().find(nID);
    if (it != Timeouts().end())
        it->second->OnTimeout();
}

} // namespace

DWORD CWebObject::GetNetworkTimeout() {
    CWinApp* pApp = AfxGetApp();
    const int nSeconds =
        pApp ? static_cast<int>(pApp->GetProfileInt("Settings", "Network Timeout", DEFAULT_NETWORK_TIMEOUT))
             : DEFAULT_NETWORK_TIMEOUT;
    return static_cast<DWORD>(nSeconds > 0 ? nSeconds : DEFAULT_NETWORK_TIMEOUT) * 1000;
}

void CWebObject::ArmTimeout() {
    // Setting the same timer again starts its interval anew: each arrival gives the server its time again.
    const UINT_PTR nID = SetTimer(nullptr, m_nTimeoutTimer, GetNetworkTimeout(), TimeoutProc);
    if (nID == 0)
        return;
    m_nTimeoutTimer = nID;
    Timeouts()[nID] = this;
}

void CWebObject::DisarmTimeout() {
    if (m_nTimeoutTimer == 0)
        return;
    KillTimer(nullptr, m_nTimeoutTimer);
    Timeouts().erase(m_nTimeoutTimer);
    m_nTimeoutTimer = 0;
}

void CWebObject::OnTimeout() {
    if (m_bClosed || m_bEndSignalled || m_hSocket == INVALID_SOCKET) {
        DisarmTimeout();
        return;
    }
    // The authorization dialog waits for the user, not for the server.
    if (m_nAuthState == AUTH_DIALOG_OPEN)
        return;
    DisarmTimeout();
    // The document outlives the object, which the end of its retrieval may delete.
    CWebObjectSite* pSite = GetSite();
    m_nConnectError = WSAETIMEDOUT;
    if (!m_bHeaderComplete && !m_bDownloadActive) {
        // Nothing of the reply has been shown: the retrieval fails as a connect that timed out.
        Close();
        m_bEnded = TRUE;
        ConnectFailed();
    } else {
        // What arrived stays, and is complete as far as it goes; a download of it is a failed transfer.
        Close();
        m_bClosed = TRUE;
        m_bReceiveError = TRUE;
        OnData(nullptr, 0);
    }
    if (pSite)
        pSite->ShowTransferStatus(STATE_CONNECT_FAILED, NETWORK_TIMEOUT_TEXT);
}
