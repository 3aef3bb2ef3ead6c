// CTransferSocket: one gopher item fetched over its own connection into a file, with the "File
// Retrieval" dialog; a Gopher+ item first asks for its views and lets the user pick one.
#pragma once

#include "Tolvex/GopherReplyParser.h"
#include "Tolvex/RetrievalDlg.h"
#include "Tolvex/SelectViewDlg.h"
#include "framework/AsyncDNS/AsyncDNSSocket.h"
#include "platform/classlib/File.h"

#include <memory>

// What one transfer fetches and where it may write.
struct CTransferRequest {
    CString strHost;
    int nPort = 70;
    CString strName; // the display string with its type character, or empty
    CString strSelector;
    int nSlot = 0;
    CString strDownloadFolder;
    CString strPlus; // "+" attributes first, "0" a chosen view, empty plain
    BOOL bConfirmOverwrite = FALSE;
    BOOL bMinimize = FALSE;
    BOOL bAsText = FALSE;
    // The caller's own destination instead of a chosen file: an open file (bToFile, pFile, not owned)
    // or an open run-time file handle (bToHandle, nHandle). The caller keeps it open until the transfer
    // has finished; nothing is asked, renamed or reported as a download.
    BOOL bToFile = FALSE;
    CFile* pFile = nullptr;
    BOOL bToHandle = FALSE;
    int nHandle = -1;
};

// The file name a transfer proposes: the display string (or the selector, or the host) cleaned of
// every character that could leave the folder or that no file name holds, with the filter of its type.
// strExtensions and strDescriptions are "|"-separated, empty for no filter.
CString MakeTransferName(const CTransferRequest& request, CString& strExtensions, CString& strDescriptions);
// The path for a name in the download folder without a dialog: the name, "." and the first extension
// (no dot without one). Empty when the result would not lie directly in the folder.
CString MakeDownloadPath(const CString& strFolder, const CString& strName, const CString& strExtensions);

class CTransferSocket : public CAsyncDNSSocket, private CGopherReplySink {
public:
    CTransferSocket();
    // Aborts the transfer; a file not finished is dropped and the file it would replace is kept.
    ~CTransferSocket() override;

    // Starts the transfer: the file is chosen first (once), then the connection runs.
    void SaveTransferToDisk(const CTransferRequest& request);
    // Dispatches window messages until the transfer has finished. FALSE when the transfer object was
    // deleted meanwhile (touch nothing of it then) or the program is quitting (the quit is posted again).
    BOOL WaitUntilFinished();
    // Ends the transfer when the list is destroyed. One still running is aborted: what it received is no
    // whole file, and is neither kept nor reported as a download.
    void EndTransfer() { OnClose(m_bFinished ? 0 : -1); }

    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    // -1 aborts: the connection closes and no completion step runs.
    void OnClose(int nErrorCode) override;
    int ReceiveBlock();
    void SetStatusText(const CString& strText);

    BOOL IsFinished() const { return m_bFinished; }
    const CString& GetPath() const { return m_strPath; }
    int GetByteCount() const { return m_nByteCount; }
    BOOL HasFailed() const { return m_bFailed; }

    BOOL m_bOpen = FALSE;
    BOOL m_bFinished = FALSE;
    BOOL m_bClosing = FALSE;
    BOOL m_bAttributePhase = FALSE;
    BOOL m_bFirstCall = TRUE;
    BOOL m_bFailed = FALSE;
    CRetrievalDlg m_dlg;
    CSelectViewDlg m_viewDlg;
    CStringArray m_views;
    CString m_strView;

private:
    void OnDirectoryItem(const CString (&)[GOPHER_FIELDS]) override {}
    void OnTextLine(const CString&) override {}
    void OnView(const CString& strView) override { m_views.Add(strView); }
    void OnPhoneEnd() override {}

    // Chooses the file; FALSE when the user cancelled or no file can be written (the transfer is over).
    BOOL ChooseFile();
    // The data phase's own file, a unique temporary file beside the target.
    BOOL OpenTempFile();
    // Success: the temporary file replaces the target. Otherwise it is removed.
    BOOL CommitFile();
    void DiscardFile();
    // While it runs, the transfer holds its target, so that no other transfer of this process takes the
    // same file unasked.
    void ClaimTarget();
    void ReleaseTarget();
    void Connect();
    void CloseDialog();
    // The request writes to the caller's file or handle, not to a file of its own.
    BOOL ToCaller() const { return m_request.bToFile || m_request.bToHandle; }
    // Writes received bytes where the request says; FALSE on a write error.
    BOOL WriteData(const char* pData, int nCount);

    CTransferRequest m_request;
    CString m_strPath;     // the display name until the file is chosen, then the full path
    CString m_strTempPath; // the file written until the data is complete
    CFile m_file;
    BOOL m_bFileOpen = FALSE;
    BOOL m_bClaimed = FALSE;
    int m_nByteCount = 0;
    CGopherReplyParser m_parser; // the attribute reply
};
