// CGopherSocket: one request at a time, from the connect to the close.
#include "Tolvex/GopherSocket.h"

#include "Tolvex/TolvexDoc.h"
#include "platform/classlib/WeakRef.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Trace.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/winsock/WinSock.h"

namespace {

// Drives one gopher request at a time over an asynchronous socket: ConnectToServer opens it,
// OnConnect sends the text of BuildRequest, OnReceive hands each piece to the parser, and OnClose
// reads the rest and finishes the level. The parser answers through the sink methods, which fill
// the list, the text view or m_views. The list's m_strPlus steers the Gopher+ steps: "+" asks for
// an item's views, "0" fetches it in the chosen view, and an empty mark is a plain request. A "+"
// request is therefore followed by a second connection, started at the end of OnClose.
BOOL MainWindowVisible() {
    CWnd* pMain = AfxGetMainWnd();
    return pMain && pMain->m_hWnd && pMain->IsWindowVisible();
}

} // namespace

CGopherSocket::CGopherSocket() {
    m_list.m_pIconCache = &m_iconCache;
}

// m_bClosing is set before the abort so that the status calls inside OnClose no longer reach the
// document.
CGopherSocket::~CGopherSocket() {
    m_bClosing = TRUE;
    OnClose(-1);
}

void CGopherSocket::SetGopherStatus(int nCode, const CString& strText) {
    if (m_bClosing || !m_pDoc)
        return;
    if (m_pDoc->IsInPlaceActive())
        return;
    m_pDoc->SetStatus(m_bInPlace ? -1 : nCode, 0, strText, -1, -1);
}

// The list must already hold the port, kind, selector and Gopher+ mark of the new location; only
// the host is passed in. Without a visible main window nothing happens, not even a history entry.
void CGopherSocket::ConnectToServer(const char* pszHost) {
    if (!MainWindowVisible())
        return;
    // A "+" request adds no level, because the request that OnClose starts after it carries "0" or
    // an empty mark and pushes the level itself. One visited item thus gives one level.
    if (m_list.m_strPlus != "+")
        PushHistoryLevel();
    if (m_bOpen) {
        OnClose(-1);
        m_bOpen = FALSE;
    }
    SetGopherStatus(GOPHER_STATUS_CONNECTING, "Connecting");
    m_bOpen = TRUE;
    m_strConnectHost = pszHost ? pszHost : "";
    if (m_hSocket != INVALID_SOCKET)
        CAsyncDNSSocket::Close();
    Create(0, SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE, nullptr);
    // A port outside 1 to 65535 is refused: a connect to it fails as any other connect would.
    if (m_list.m_nPort < 1 || m_list.m_nPort > 65535) {
        OnConnect(WSAEADDRNOTAVAIL);
        return;
    }
    // The receive buffer keeps the system's size: a buffer of one byte, which the system raises to its
    // smallest, shrinks the window of the connection until a listing of a few hundred kilobytes takes
    // half a minute on loopback. The reply is still read in receives of GOPHER_RECEIVE_SIZE.
    CAsyncDNSSocket::Connect(m_strConnectHost, static_cast<UINT>(m_list.m_nPort));
}

// The message box comes last because it runs a message loop, in which a new request may start; by
// then the socket is closed and no member is touched afterwards.
void CGopherSocket::FailRequest(const char* pszMessage) {
    SetGopherStatus(GOPHER_STATUS_ERROR, "Connection Error");
    m_bOpen = FALSE;
    OnClose(-1);
    // The abort showed "Connection complete".
    SetGopherStatus(GOPHER_STATUS_ERROR, "Connection Error");
    m_bOpen = FALSE;
    CWnd* pMain = AfxGetMainWnd();
    ::MessageBox(pMain ? pMain->m_hWnd : nullptr, pszMessage, "Connection Error", MB_OK | MB_ICONEXCLAMATION);
}

// Search and phone-book kinds are tested first, so the Gopher+ mark does not change their request.
// For a text item with selector "/a", the mark "+" gives "/a", TAB, "!", while "0" with the view
// "text/plain" gives "/a", TAB, "+text/plain".
CString CGopherSocket::BuildRequest() const {
    if (m_list.m_nKind == GOPHER_KIND_SEARCH)
        return m_list.m_strSelector + "\t" + m_list.GetSearchText() + "\r\n";
    if (m_list.m_nKind == GOPHER_KIND_PHONE)
        return "ph " + m_list.GetPhoneQuery() + "\r\n";
    if (m_list.m_strPlus == "+")
        return m_list.m_strSelector + "\t!\r\n";
    if (m_list.m_strPlus == "0")
        return m_list.m_strSelector + "\t+" + m_strView + "\r\n";
    return m_list.m_strSelector + "\r\n";
}

void CGopherSocket::OnConnect(int nErrorCode) {
    if (m_bClosing)
        return;
    if (nErrorCode != 0) {
        FailRequest("Unable to connect\nCommunication Halted");
        return;
    }
    SetGopherStatus(GOPHER_STATUS_CONNECTED, "Connected");
    // Built before the mark is emptied below; afterwards a "0" request would come out as the bare
    // selector.
    const CString strRequest = BuildRequest();
    const BOOL bAttributes = m_list.m_strPlus == "+";
    const BOOL bView = m_list.m_strPlus == "0";
    if (bAttributes) {
        m_strView.Empty();
        m_views.RemoveAll();
    } else if (bView) {
        // With the mark gone, OnClose treats this reply as the item itself: it saves the level and
        // starts no further request.
        m_list.m_strPlus.Empty();
    }
    m_parser.Reset(m_list.m_nKind, bAttributes, bView);
    m_bOpen = TRUE;
    m_bPhoneEnded = FALSE;
    m_bAnswerComplete = FALSE;
    m_bListFocused = FALSE;
    m_bTextFocused = FALSE;
    m_list.m_strActions.Empty();
    // The previous kind counts too, so that old text also goes when a directory follows a
    // document.
    if (m_pTextView && (m_list.m_nPrevKind == GOPHER_KIND_TEXT || m_list.m_nPrevKind == GOPHER_KIND_PHONE ||
                        m_list.m_nKind == GOPHER_KIND_TEXT || m_list.m_nKind == GOPHER_KIND_PHONE))
        m_pTextView->ClearText();
    m_list.ClearListing();
    m_iconCache.ResetToBase();

    SetGopherStatus(GOPHER_STATUS_SENDING, "Sending Data");
    if (Send(strRequest.GetString(), strRequest.GetLength()) == SOCKET_ERROR)
        FailRequest("Unable to send data\nCommunication Halted");
}

void CGopherSocket::OnReceive(int /*nErrorCode*/) {
    if (m_bClosing)
        return;
    SetGopherStatus(GOPHER_STATUS_RECEIVING, "Receiving Data");
    ParseGopherReply();
    // OnPhoneEnd only sets the flag, so the connection is closed here, after the parser has
    // returned from Feed, and not in the middle of its work.
    if (m_bPhoneEnded && m_bOpen) {
        // The answer is complete; a CSO server keeps the connection for the next query unless told.
        m_bPhoneEnded = FALSE;
        static const char kQuit[] = "quit\r\n";
        Send(kQuit, sizeof kQuit - 1);
        // What the server says to the quit belongs to no answer: nothing more is read.
        m_bAnswerComplete = TRUE;
        OnClose(0);
    }
}

int CGopherSocket::ParseGopherReply() {
    if (m_bClosing || m_hSocket == INVALID_SOCKET)
        return 0;
    char buffer[GOPHER_RECEIVE_SIZE];
    const int nCount = Receive(buffer, sizeof buffer);
    if (nCount > 0)
        m_parser.Feed(buffer, nCount, *this);
    return nCount;
}

void CGopherSocket::OnDirectoryItem(const CString (&fields)[GOPHER_FIELDS]) {
    // The focus moves once for each reply, at its first item, so later items do not take it back
    // from wherever the user has put it.
    if (!m_bListFocused && m_list.m_hWnd) {
        m_list.SetFocus();
        m_bListFocused = TRUE;
    }
    m_list.AddListingItem(fields);
}

void CGopherSocket::OnTextLine(const CString& strLine) {
    if (!m_pTextView)
        return;
    m_pTextView->AddTextLine(strLine);
    if (!m_bTextFocused) {
        m_pTextView->FocusText();
        m_bTextFocused = TRUE;
    }
}

void CGopherSocket::OnClose(int nErrorCode) {
    if (nErrorCode != -1 && !m_bAnswerComplete) {
        // Received bytes can still be waiting when the close is reported, so they are read until a
        // receive gives 0 or an error; only then may Finish treat an open line as the last one.
        for (int nCount = ParseGopherReply(); nCount > 0; nCount = ParseGopherReply()) {
        }
        // What the server left unfinished is shown as far as it came.
        m_parser.Finish(*this);
    }
    // Remembered because m_bOpen is cleared before the follow-up request, which sets it again. It
    // also keeps a second close of the same request from repeating the completion steps.
    const BOOL bWasOpen = m_bOpen;
    if (nErrorCode != -1 && nErrorCode != 0)
        SetGopherStatus(GOPHER_STATUS_ERROR, "Connection Error");
    else
        SetGopherStatus(GOPHER_STATUS_COMPLETE, "Connection complete");
    if (m_hSocket != INVALID_SOCKET)
        CAsyncDNSSocket::Close();
    // A completed reply is kept for its level, wherever the forward levels stand.
    if (bWasOpen && m_list.m_strPlus.IsEmpty() && nErrorCode != -1)
        SaveHistoryLevel();
    if (m_list.m_nItemCount == 0 && nErrorCode != -1 && m_list.m_nKind != GOPHER_KIND_TEXT && bWasOpen &&
        m_list.m_strPlus != "+") {
        m_list.InsertItem(0, "This directory is empty", 5);
        m_list.SetItemText(0, 1, "Error");
        m_list.m_strActions += static_cast<char>(GOPHER_ACTION_NONE);
        const char* const empty[GOPHER_FIELDS] = {"3This directory is empty", "", "(null)", "", ""};
        for (int i = 0; i < GOPHER_FIELDS; ++i)
            m_list.m_columns[i].Add(empty[i]);
    }
    m_bOpen = FALSE;
    if (bWasOpen && nErrorCode != -1 && m_list.m_strPlus != "+")
        TRACE("gopher: the reply for \"%s\" is complete: %d items\n", m_list.m_strSelector.GetString(),
              m_list.m_nItemCount);
    if (m_bClosing || nErrorCode == -1 || !bWasOpen)
        return;
    if (m_list.m_strPlus == "+") {
        if (m_views.GetSize() >= 2 && m_list.m_nKind != GOPHER_KIND_DIRECTORY &&
            m_list.m_nKind != GOPHER_KIND_SEARCH) {
            m_viewDlg.SetViews(m_views);
            m_list.m_strPlus = "0";
            // The dialog's message loop can destroy this socket, so no member may be touched after
            // DoModal until the weak reference has been checked.
            CWeakRef<CGopherSocket> self(this);
            m_viewDlg.DoModal();
            if (!self || m_bClosing)
                return;
            if (m_viewDlg.m_nChosen >= 0 && m_viewDlg.m_nChosen < m_views.GetSize()) {
                // The request wants only the part before the colon: " text/plain: <10k>" loses its
                // leading blank and becomes "text/plain".
                CString strView = m_views[m_viewDlg.m_nChosen];
                if (!strView.IsEmpty() && strView[0] == ' ')
                    strView = strView.Mid(1);
                const int nColon = strView.Find(':');
                m_strView = nColon < 0 ? strView : strView.Left(nColon);
            } else {
                m_list.m_strPlus.Empty();
            }
        } else {
            m_list.m_strPlus.Empty();
            m_strView.Empty();
        }
        // A copy, since ConnectToServer assigns m_strConnectHost from the pointer it gets, which
        // must not point into that same string.
        const CString strHost = m_strConnectHost;
        ConnectToServer(strHost);
    }
}
