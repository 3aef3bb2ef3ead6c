// CPagePropertiesPage: page 142 "Page Properties": the URL, type and title of a page, link or image.
#pragma once

#include "framework/PropSht/PropSheetPage.h"
#include "platform/classlib/String.h"

class CPagePropertiesPage : public CPropSheetPage {
public:
    CPagePropertiesPage(const CString& strTitle, const CString& strURL, const CString& strType);
    ~CPagePropertiesPage() override;

    // Shows the three texts; nothing is read back.
    BOOL OnInitDialog() override;

    CString m_strTitle;
    CString m_strURL;
    CString m_strType;
};
