// CNewPageDlg: dialog 135 "New Page", which asks for a URL and offers the history list and the wizard.
#pragma once

#include "framework/HelpDialog/HelpDialog.h"

class CNewPageDlg : public CHelpDialog {
public:
    explicit CNewPageDlg(CWnd* pParent = nullptr);

    // IDOK with m_strURL, IDCANCEL, or IDC_NEW_PAGE_WIZARD when the Wizard button was pressed.
    INT_PTR DoModal() override;

    CString m_strURL;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The combo box lists "History List" from "HistoryList0" up to the first empty entry, the first
    // selected and its text not selected.
    BOOL OnInitDialog() override;
    afx_msg void OnWizard();

    DECLARE_MESSAGE_MAP()
};
