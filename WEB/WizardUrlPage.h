// CWizardUrlPage: the Web Wizard's first page: a list of sites, or a URL typed in.
#pragma once

#include "framework/PropSht/WizardPage.h"

class CWizardUrlPage : public CWizardPage {
public:
    // The page constructed last becomes the wizard's URL page.
    CWizardUrlPage();
    ~CWizardUrlPage() override;

    // The URL page of the wizard running now; null when none exists.
    static CWizardUrlPage* GetWizardUrlPage();

    void DoDataExchange(CDataExchange* pDX) override;
    // The edit is read-only until the user chooses to type a URL.
    BOOL OnInitDialog() override;
    // "Yes" with an empty URL stays here with a message; "Yes" jumps to the finish page, "No" goes on to
    // the topics.
    BOOL OnWizardNext() override;
    // Shows the text (empty for null) in the edit, which stays as writable as it was.
    void SetURL(const char* pszURL);

    CString m_strURL;
    int m_nChoice = 0; // 0 the list of sites, 1 a URL typed in

protected:
    afx_msg void OnListSites();
    afx_msg void OnTypeURL();

    DECLARE_MESSAGE_MAP()
};
