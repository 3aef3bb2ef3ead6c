// CPlusPageSocket: the connection that asks a Gopher+ server for one item's attributes and fills the
// item's "Gopher+" page with the blocks of the answer while the Properties sheet is open.
#pragma once

#include "Tolvex/PlusBlockParser.h"
#include "platform/winsock/AsyncSocket.h"

class CGopherPlusPage;

class CPlusPageSocket : public CAsyncSocket {
public:
    CPlusPageSocket() = default;
    ~CPlusPageSocket() override;

    // Asks for the item's attributes; the page's texts are emptied first. Nothing happens while the main
    // window is hidden, and a host that cannot be looked up makes no request and no message.
    void GetInfo(const char* pszHost, UINT nPort, const CString& strSelector, CGopherPlusPage* pPage);
    // The request line: the selector, TAB, "!" and CR LF, however long the selector.
    static CString BuildRequest(const CString& strSelector) { return strSelector + "\t!\r\n"; }

    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    BOOL IsRequestSent() const { return m_bRequestSent; }
    BOOL IsDone() const { return m_bDone; }

private:
    int ReceiveAndParse();

    CString m_strSelector;
    BOOL m_bRequestSent = FALSE;
    BOOL m_bDone = FALSE;
    CPlusBlockParser m_parser;
    CGopherPlusPage* m_pPage = nullptr; // not owned: the page belongs to the sheet
};
