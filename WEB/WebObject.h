// CWebObject: one retrieval (a page or an embedded item) over HTTP/1.0 or from a local file;
// CWebObjectSite, what a retrieval needs of its document.
#pragma once

#include "WEB/HttpReplyParser.h"
#include "WEB/Url.h"
#include "WEB/WebSock.h"
#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/classlib/WeakRef.h"
#include "platform/kernel/VirtualMemory.h"

#include <memory>

class CDC;
class CFile;
class CPageElement;
class CTransferDlg;
class CWebCache;
class CWebDoc;
class CWebObject;

// The document side of a retrieval. CWebDoc implements it; tests give a stand-in with
// CWebObject::SetSiteOverride.
class CWebObjectSite {
public:
    virtual ~CWebObjectSite() = default;

    // The credentials the authorization dialog stored, and the origin ("http://host:port") that asked
    // for them; they go only to requests for that origin.
    virtual void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) = 0;
    virtual void SetCredentials(const CString& strUser, const CString& strPassword,
                                const CString& strOrigin) = 0;
    // Set by the view's Stop command, cleared when a new navigation starts.
    virtual BOOL IsStopped() = 0;
    virtual void SetPendingReleased(BOOL bReleased) = 0;
    virtual void CancelPending() = 0;
    virtual void ActivatePendingPage() = 0;
    virtual void AddDownload(CWebObject* pObject) = 0;
    // Removes the object from the download list and deletes it (deferred: the caller may be inside it).
    virtual void RemoveDownload(CWebObject* pObject) = 0;
    // Entries in the document's download list; a site without a list counts one.
    virtual int GetDownloadCount() { return 1; }
    // COleBaseDoc::SetStatus (nStateCode, strText, position 0, range 0), then UpdateStatusBar.
    virtual void ShowTransferStatus(int nStateCode, const CString& strText) = 0;
    // The document's disk cache; null: nothing is cached.
    virtual CWebCache* GetCache() { return nullptr; }
    // A new navigation, as a form's submission makes it; the site takes the URL over.
    virtual void OpenURL(std::unique_ptr<CUrl> pUrl, BOOL bPost, CString strPostBody) {
        (void)pUrl;
        (void)bPost;
        (void)strPostBody;
    }
};

// What a retrieval that outgrew "Maximum Page Size" says; %d is the bound in megabytes.
#define PAGE_TOO_LARGE_TEXT "The page is larger than %d MB. Only its beginning was read."
// The status text of a retrieval that timed out: the sockets' own text for a connect that timed out.
#define NETWORK_TIMEOUT_TEXT "The attempt to connect was timed out without establishing a connection."
// The status text of a redirect to another scheme; %s is the scheme it named.
#define REDIRECT_REFUSED_TEXT "A redirect to a \"%s\" URL was not followed."
#define ITEM_TOO_LARGE_TEXT "An image of the page is larger than %d MB. Only its beginning was read."

class CWebObject : public CWebSock {
public:
    enum { KIND_HTML = 2, KIND_GIF = 4 };
    // What the status bar shows of a retrieval; SetState takes other values too, which show nothing.
    enum TransferState {
        STATE_NONE = 0,
        STATE_CONNECTING = 1,
        STATE_CONNECTED = 2,
        STATE_DISCONNECTED = 3,
        STATE_RECEIVING = 4,
        STATE_REQUEST_SENT = 5,
        STATE_CONNECT_FAILED = 6,
        STATE_WAITING = 7,
        STATE_READING_FILE = 256,
        STATE_READING_CACHE = 257
    };
    // Where a retrieval stands with the user name and password a 401 reply asks for.
    enum AuthState {
        AUTH_NOT_ASKED = 0,
        AUTH_DIALOG_OPEN = 1, // the dialog's message loop runs: notifications of this object wait
        AUTH_ASKED = 2,       // answered with Cancel, or the answer could not be used
    };
    // Restarts after a Location line before the reply is shown as it is.
    enum { MAX_REDIRECTS = 5 };
    // The reply header must end within this many bytes, else the whole reply is the body.
    enum { MAX_HEADER = CHttpReplyParser::MAX_HEADER };
    // "Maximum Page Size" when the profile names none.
    enum { DEFAULT_PAGE_SIZE_MB = 256 };
    // "Network Timeout" in seconds when the profile names none.
    enum { DEFAULT_NETWORK_TIMEOUT = 60 };

    // A page.
    CWebObject(std::unique_ptr<CUrl> pUrl, BOOL bPost, const CString& strPostBody, BOOL bSaveToDisk);
    // An embedded item of pParent (not owned: the page outlives its items).
    CWebObject(std::unique_ptr<CUrl> pUrl, int nKind, CWebObject* pParent, int x, int y, BOOL bEraseFlag);
    ~CWebObject() override;

    void StartRetrieval(std::unique_ptr<CUrl> pUrl, int nKind);
    void Stop();
    // The object has left the document: its socket closes and its items stop, without a word to the
    // status bar.
    void EndRetrieval();
    void Reset();

    CString GetTitle();
    BOOL Draw(CDC* pDC);
    BOOL DrawBackground(CDC* pDC);
    void Redraw();
    int PlaceAt(int* px, int* py);
    int GetBounds(CRect* pRect);
    void SetPlaceholderSize(int nWidth, int nHeight);
    void SetPlaced(BOOL bPlaced);
    BOOL IsSizePending();
    void SetState(int nState, int nIgnored = 0);
    void AddExpected(LONGLONG n);
    void AddReceived(LONGLONG n);
    // Base64 of "user:password" for the "Authorization: Basic " line.
    CString EncodeCredentials();
    static CString EncodeBase64(const CString& strText);
    CWebDoc* GetWebDoc();
    CUrl* GetUrl() const { return m_pUrl.get(); }
    void SetUrl(std::unique_ptr<CUrl> pUrl);

    // Content dispatch and downloads (WEB/ContentType.cpp, WEB/Download.cpp).
    void GetContentTypeCode();
    void DispatchContentType();
    void EndDownload(BOOL bCancelled);
    void WriteBodyToFile(const CString& strPath);

    void OnData(const char* pData, int nLength) override;

    // "scheme://host:port" in lower case, the port 80 when none is given; empty without a host.
    static CString GetOrigin(const CUrl& url);
    // The request target: trailing white space dropped, blanks and control bytes percent-encoded.
    // FALSE when the text holds CR or LF, which would add lines to the request.
    static BOOL MakeRequestTarget(const char* pszText, CString& strTarget);
    // The body is whole (no receive error, the announced length reached) and may be kept: a 200 reply
    // to a GET sent without credentials.
    BOOL IsReplyComplete() const;
    BOOL IsCacheable() const;
    // The reply's header announced the body's length: the body ends there, and one that ends before it
    // is cut short.
    BOOL HasBodyLength() const;
    // Body bytes taken so far, in the buffer or, for a download, in its file.
    LONGLONG GetBodyReceived() const;
    // The reply's status is a success (2xx), or the reply had no status line.
    BOOL IsSuccessStatus() const;
    // The most a page or an embedded item may hold: the profile value "Maximum Page Size" in section
    // "Settings", in megabytes (default 256). Downloads go to a file and have no bound.
    static LONGLONG GetPageSizeLimit();
    // How long a connect or a silent server is waited for: the profile value "Network Timeout" in section
    // "Settings", in seconds (default 60), in milliseconds.
    static DWORD GetNetworkTimeout();
    // The time-out fired (WebTimeout.cpp): the retrieval ends as a connect that timed out.
    void OnTimeout();
    // The next step of a "file" URL's reading is due.
    void ContinueLocalFile();

    // The document retrievals talk to; null: the main window's active document.
    static void SetSiteOverride(CWebObjectSite* pSite);
    static CWebObjectSite* GetSite();
    // The status values shared by all web objects.
    static int s_nLastStateShown;
    static BOOL s_bAnimating;

    // The body as received so far.
    const char* GetBody() const { return m_pBuffer ? m_pBuffer.get() + m_nBodyOffset : nullptr; }
    int GetBodyLength() const { return m_nUsed - m_nBodyOffset; }

protected:
    // The connect and the request (WebRequest.cpp).
    void OnConnect(int nErrorCode) override;
    void ConnectFailed();

    // The reply (WebReply.cpp).
    void OnClose(int nErrorCode) override;
    // FALSE when the block cannot hold the data.
    BOOL AppendToBuffer(const char* pData, int nLength);
    // Makes room for the whole body once the header has announced its length.
    void ReserveForBody();
    void FreeBuffer();
    // Reacts to what the reply parser has read: the header lines, then the end of the header.
    void ParseResponseHeaders();
    void TakeReplyFields();
    // The header has ended: authorization, a redirect, or the body's dispatch.
    void OnReplyHeader();
    void TakeAsHeaderless();
    // The authorization dialog after a 401; TRUE when the retrieval was started again.
    BOOL AskForAuthorization();
    BOOL Restart(std::unique_ptr<CUrl> pNewUrl);

    // The disk cache (WebObjectCache.cpp): TRUE when the body came from it and the retrieval has ended.
    BOOL FetchFromCache();
    void StoreInCache();

    // A "file" URL (WebLocalFile.cpp): a step reads a bounded part of the file, and the next runs from
    // the message loop; StopLocalFile ends the reading, EndLocalFile ends the reply.
    void ReadLocalFile();
    void ReadLocalStep();
    void StopLocalFile();
    void EndLocalFile(BOOL bOpened);

    // Takes body bytes once the header is complete: cut at the announced length, bounded for what is
    // shown, written to the file of a download.
    void TakeBody(const char* pData, int nLength);
    // The time-out starts anew at each call; DisarmTimeout ends it.
    void ArmTimeout();
    void DisarmTimeout();
    // A Location that leads to another scheme: the retrieval ends with a status text.
    void RefuseRedirect(const CUrl& url);
    // Ends the reply here, as the server's close would: nothing more is read.
    void EndReply();
    // A page or item that outgrew the bound: what arrived is kept, nothing more is read, and the user is told.
    void EndTooLarge();

    // The download's file (Download.cpp): a temporary file near the download folder that takes the body
    // as it arrives and becomes the chosen file at the end.
    void StartDownloadFile();
    BOOL WriteDownloadData(const char* pData, int nLength);
    // Moves the finished file to strPath; FALSE when it cannot be written there.
    BOOL FinishDownloadFile(const CString& strPath);
    void DiscardDownloadFile();
    // A download that did not end as the file it asked for: the message, the failure's sound.
    void ReportFailedDownload(const CString& strText);

    // The progress (WebObject.cpp).
    void SetTransferStatus();
    void ShowDownloadProgress(int nPercent);
    void DeleteTransferDlg();

public:
    BOOL m_bHeaderComplete = FALSE;
    CString m_strLocation;
    int m_nStatusCode = 0;
    AuthState m_nAuthState = AUTH_NOT_ASKED;
    std::unique_ptr<CUrl> m_pUrl;
    CString m_strPostBody;
    BOOL m_bPost = FALSE;
    BOOL m_bFromCache = FALSE;
    std::unique_ptr<char[], CVirtualFreeDeleter> m_pBuffer; // pages of their own: bodies can be large
    int m_nCapacity = 0;
    int m_nBodyOffset = 0;
    int m_nUsed = 0;
    LONGLONG m_nContentLength = 0;
    int m_nRequestedKind = KIND_HTML;
    int m_nTypeCode = 0;
    CString m_strContentType;
    CString m_strTypeDescription;
    LONGLONG m_nExpectedBytes = 0;
    LONGLONG m_nReceivedBytes = 0;
    int m_nState = 0;
    CWebObject* m_pParent = nullptr; // not owned
    int m_x = 0, m_y = 0;
    int m_nPlaceholderWidth = 0, m_nPlaceholderHeight = 0;
    BOOL m_bEnded = FALSE;
    BOOL m_bPlaced = FALSE;
    int m_nStartCount = 0;
    BOOL m_bProxyEnabled = FALSE;
    CString m_strProxyServer;
    int m_nProxyPort = 0;
    std::unique_ptr<CTransferDlg> m_pTransferDlg;
    BOOL m_bDownloadActive = FALSE;
    BOOL m_bSaveToDisk = FALSE;
    CString m_strDownloadPath;
    BOOL m_bEraseFlag = FALSE;
    BOOL m_bActivateOnElement = FALSE;
    BOOL m_bDownloadFinished = FALSE;
    COLORREF m_crBackground = 0;
    std::unique_ptr<CPageElement> m_pElement;

    // Beyond the retrieval's own fields: the mended behaviour's bookkeeping.
    int m_nRedirects = 0;            // Location restarts since the object was made
    BOOL m_bEndSignalled = FALSE;    // OnData (null, 0) ran for this start
    BOOL m_bSentCredentials = FALSE; // the request carried an Authorization line
    BOOL m_bContentLengthCounted = FALSE;
    BOOL m_bEndPending = FALSE; // the reply ended while the authorization dialog was open
    int m_nConnectError = 0;    // the Winsock error of a failed connect or lookup
    CHttpReplyParser m_reply;   // the reply header as read so far
    size_t m_nFieldsTaken = 0;  // header lines of m_reply already acted on
    const CTransferDlg* m_pProgressShownFor = nullptr; // the dialog that m_nProgressShown went to
    int m_nProgressShown = -1;
    BOOL m_bContentLengthSeen = FALSE;      // the header held a readable Content-Length line
    BOOL m_bHeaderless = FALSE;             // the reply had no header: everything is body
    BOOL m_bTooLarge = FALSE;               // the body outgrew the page size bound and was cut there
    LONGLONG m_nPageLimit = 0;              // GetPageSizeLimit when the retrieval started
    std::unique_ptr<CFile> m_pDownloadFile; // the download's temporary file while it is written
    CString m_strDownloadTemp;
    LONGLONG m_nDownloadWritten = 0;
    BOOL m_bDownloadWriteFailed = FALSE;
    UINT_PTR m_nTimeoutTimer = 0;        // the thread timer of the time-out, 0 while none is armed
    std::unique_ptr<CFile> m_pLocalFile; // a "file" URL's file while it is read
    UINT_PTR m_nLocalStepTimer = 0;      // the thread timer of its next step
};
