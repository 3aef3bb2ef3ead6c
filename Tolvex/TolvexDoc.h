// CTolvexDoc: the gopher client's document: one gopher location with the engine that fetches it and the
// listing the engine fills; saved as a ".gop" directory file.
#pragma once

#include "Tolvex/GopherSocket.h"
#include "framework/OleBase/OleBaseDoc.h"

class CTolvexView;

class CTolvexDoc : public COleBaseDoc {
    DECLARE_DYNCREATE(CTolvexDoc)

public:
    CTolvexDoc();
    // Deletes the temporary files the document made, then the engine aborts its request.
    ~CTolvexDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;

    void OnReconnect() override;
    void OnDisconnect() override;
    BOOL PromptForURL(CWnd* pParent) override;
    BOOL HasURL() override;
    void GetDocumentTitle(CString& strTitle) override;
    void GetDocumentURL(CString& strURL) override;
    void GetDocumentHost(CString& strHost) override;

    // Applies a gopher URL to the location (the port as text only).
    void ParseGopherUrl(const CString& strUrl);
    // A URL of the command line: an invalid type or port is refused with its message, a file is
    // transferred, anything else opened.
    void OpenCommandLineUrl(const CString& strUrl);
    // Fetches the location as a new document.
    void OpenLocation();
    // The location's kind -1, 3 or any other: the message, the transfer, or the connection.
    void StartLocation();

    CTolvexView* GetGopherView();
    CGopherListCtrl& List() { return m_socket.m_list; }

    CGopherSocket m_socket;
    CStringArray m_tempFiles;

protected:
    afx_msg void OnNewDirectory();
    afx_msg void OnFileClose();

    DECLARE_MESSAGE_MAP()
};

// The messages a location can be refused with.
void ShowIncorrectType();
void ShowIncorrectPort();
