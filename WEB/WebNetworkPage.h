// CWebNetworkPage: page 144 "Network": the page opened at start and the HTTP proxy.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class COleBaseDoc;

class CWebNetworkPage : public CPropSheetPage {
public:
    // Reads "Settings"; pDoc answers "Current Page" (null: the main window's active document).
    explicit CWebNetworkPage(COleBaseDoc* pDoc = nullptr);
    ~CWebNetworkPage() override;

    // Refuses, naming the field, a proxy turned on without a host or with a port outside 1 to 65535, and
    // a starting URL that does not parse when the URL is the starting page.
    void DoDataExchange(CDataExchange* pDX) override;
    // The check box takes "Proxy Enabled"; the edits not in use are read-only.
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnApply() override;

    CString m_strProxyServer;
    UINT m_nProxyPort = 0;
    int m_nStartingMethod = 2; // 0 the maker's page, 1 the last page visited, 2 a blank page, 3 the URL
    CString m_strStartingURL;

protected:
    void UpdateControls();
    // The port typed, refused unless it is a number up to 65535.
    void ExchangePort(CDataExchange* pDX);
    [[noreturn]] void RefusePort(CDataExchange* pDX);

    afx_msg void OnUseProxy();
    afx_msg void OnStartingMethod(UINT nID);
    afx_msg void OnChanged();
    afx_msg void OnCurrentPage();

    COleBaseDoc* m_pDoc; // not owned

    DECLARE_MESSAGE_MAP()
};
