// CSitePage: the "Gopher Site" page of the Properties sheets: site, port, description, selector,
// search words, URL and type of a directory or an item, read only.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class CSitePage : public CPropSheetPage {
public:
    CSitePage();

    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSite;
    CString m_strPort;
    CString m_strDescription;
    CString m_strSelector;
    CString m_strSearch;
    CString m_strUrl;
    CString m_strType;
};

// The type text of a type character on the Site page; empty for a character it does not name.
CString SitePageTypeText(char chType);
