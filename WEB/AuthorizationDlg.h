// CAuthorizationDlg: asks for a user name and password when a server answers 401.
#pragma once

#include "framework/HelpDialog/HelpDialog.h"

#include <functional>

class CWebObjectSite;

#define IDD_AUTHORIZATION 139
#define IDC_AUTH_USER 1020
#define IDC_AUTH_PASSWORD 1021

class CAuthorizationDlg : public CHelpDialog {
public:
    // strOrigin is the origin that asked; OK stores the credentials with it in pSite (not owned).
    CAuthorizationDlg(CWebObjectSite* pSite, const CString& strOrigin, CWnd* pParentWnd = nullptr);

    // Runs the hook instead of a window when one is set.
    INT_PTR DoModal() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // Tests answer the dialog: the hook may fill m_strUser and m_strPassword and returns IDOK or
    // IDCANCEL. An empty function restores the real dialog.
    static void SetModalHook(std::function<INT_PTR(CAuthorizationDlg&)> hook);

    CString m_strUser;
    CString m_strPassword;

private:
    void StoreCredentials();

    CWebObjectSite* m_pSite; // not owned
    CString m_strOrigin;
};
