// CNewPageDlg: the New Page dialog.
#include "WEB/NewPageDlg.h"

#include "WEB/res/WebResources.h"
#include "platform/docview/WinApp.h"

// Offers the addresses kept in the application's profile in a combo box and tells the caller by
// DoModal's result how the dialog was left. The Wizard button ends it with the button's own ID,
// which keeps that choice apart from OK and Cancel.
BEGIN_MESSAGE_MAP(CNewPageDlg, CHelpDialog)
ON_BN_CLICKED(IDC_NEW_PAGE_WIZARD, OnWizard)
END_MESSAGE_MAP()

CNewPageDlg::CNewPageDlg(CWnd* pParent) : CHelpDialog(IDD_NEW_PAGE, pParent) {}

INT_PTR CNewPageDlg::DoModal() {
    return CHelpDialog::DoModal();
}

void CNewPageDlg::DoDataExchange(CDataExchange* pDX) {
    CHelpDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_NEW_PAGE_URL, m_strURL);
}

BOOL CNewPageDlg::OnInitDialog() {
    CHelpDialog::OnInitDialog();
    CWnd* pWnd = GetDlgItem(IDC_NEW_PAGE_URL);
    CWinApp* pApp = AfxGetApp();
    if (!pWnd || !pApp)
        return TRUE;
    CComboBox combo;
    combo.Attach(pWnd->m_hWnd);
    for (int i = 0;; ++i) {
        CString strName;
        strName.Format("HistoryList%d", i);
        CString strEntry = pApp->GetProfileString("History List", strName, "");
        // A missing entry reads as "" and ends the list, so the numbering must have no gaps: with
        // HistoryList0 and HistoryList2 stored, just the first is offered.
        if (strEntry.IsEmpty())
            break;
        combo.AddString(strEntry);
    }
    combo.SetCurSel(0);
    combo.SetEditSel(-1, 0);
    // The local object borrowed the dialog's control; its destructor must not find the handle
    // still attached.
    combo.Detach();
    return TRUE;
}

void CNewPageDlg::OnWizard() {
    EndDialog(IDC_NEW_PAGE_WIZARD);
}
