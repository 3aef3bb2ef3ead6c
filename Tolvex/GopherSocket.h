// CGopherSocket: the gopher client's connection for directory, text, search and phone-book requests. It
// sends the request that the current kind calls for, feeds every receive to the reply parser, shows what
// the parser reports, keeps the status bar up to date and enters the visited levels into the history.
#pragma once

#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/GopherReplyParser.h"
#include "Tolvex/SelectViewDlg.h"
#include "framework/AsyncDNS/AsyncDNSSocket.h"
#include "framework/FileIcons/FileIconCache.h"

class CTolvexDoc;

// Where the lines of a text document or a phone-book answer go: the directory view.
class CGopherTextTarget {
public:
    virtual ~CGopherTextTarget() = default;
    virtual void AddTextLine(const CString& strLine) = 0;
    virtual void ClearText() = 0;
    virtual void FocusText() = 0;
};

// The status codes of SetGopherStatus, as the status bar's animation takes them.
enum {
    GOPHER_STATUS_CONNECTING = 1,
    GOPHER_STATUS_CONNECTED = 2,
    GOPHER_STATUS_COMPLETE = 3,
    GOPHER_STATUS_RECEIVING = 4,
    GOPHER_STATUS_SENDING = 5,
    GOPHER_STATUS_ERROR = 6
};

// A reply is read in receives of this size.
enum { GOPHER_RECEIVE_SIZE = 512 };

class CGopherSocket : public CAsyncDNSSocket, private CGopherReplySink {
public:
    CGopherSocket();
    // Aborts the request.
    ~CGopherSocket() override;

    // Starts a request for the current location on the host.
    void ConnectToServer(const char* pszHost);
    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    // -1 is the abort: the connection closes and none of the completion steps runs.
    void OnClose(int nErrorCode) override;
    void SetGopherStatus(int nCode, const CString& strText);
    // One receive and its parsing: the byte count, 0 when the connection has nothing more, -1 on an
    // error (or a would-block).
    int ParseGopherReply();

    void PushHistoryLevel() { m_list.PushHistoryLevel(); }
    void SaveHistoryLevel() { m_list.SaveHistoryLevel(); }

    // The request text of the current location, as OnConnect sends it.
    CString BuildRequest() const;

    CGopherTextTarget* m_pTextView = nullptr; // not owned: the view
    CTolvexDoc* m_pDoc = nullptr;             // not owned: the document that holds this engine
    CFileIconCache m_iconCache;
    BOOL m_bOpen = FALSE;
    BOOL m_bInPlace = FALSE;
    BOOL m_bClosing = FALSE;
    CGopherListCtrl m_list;
    CSelectViewDlg m_viewDlg;
    CString m_strView;
    CString m_strConnectHost;
    CStringArray m_views;
    CGopherReplyParser m_parser;

private:
    void OnDirectoryItem(const CString (&fields)[GOPHER_FIELDS]) override;
    void OnTextLine(const CString& strLine) override;
    void OnView(const CString& strView) override { m_views.Add(strView); }
    void OnPhoneEnd() override { m_bPhoneEnded = TRUE; }

    // The request failed at its connect or send: status, abort, and the message.
    void FailRequest(const char* pszMessage);

    BOOL m_bPhoneEnded = FALSE;
    BOOL m_bAnswerComplete = FALSE; // a phone-book answer ended: the close reads nothing more
    BOOL m_bListFocused = FALSE;
    BOOL m_bTextFocused = FALSE;
};
