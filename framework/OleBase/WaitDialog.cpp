// CWaitDialog.
#include "framework/OleBase/WaitDialog.h"

#include "framework/OleBase/SuiteModule.h"
#include "platform/user/AppState.h"

CWaitDialog::CWaitDialog(const CString& strTitle)
    : CDialog(IDD_SUITE_WAIT, AfxGetMainWnd(), g_hResourceModule), m_strTitle(strTitle) {
    if (g_hResourceModule && Create(IDD_SUITE_WAIT, AfxGetMainWnd()))
        UpdateWindow(); // painted before the save holds the thread
}

CWaitDialog::~CWaitDialog() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWaitDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    char szFormat[80] = "";
    GetDlgItemText(IDC_SUITE_WAIT_TEXT, szFormat, sizeof szFormat);
    SetDlgItemText(IDC_SUITE_WAIT_TEXT, FormatText(szFormat, m_strTitle));
    CenterWindow();
    return TRUE;
}

CString CWaitDialog::FormatText(const CString& strFormat, const CString& strTitle) {
    CString strText;
    bool bInserted = false;
    for (int i = 0; i < strFormat.GetLength(); ++i) {
        const char ch = strFormat[i];
        if (ch == '%' && i + 1 < strFormat.GetLength()) {
            const char chNext = strFormat[i + 1];
            if (chNext == '%') {
                strText += '%';
                ++i;
                continue;
            }
            if (chNext == 's' && !bInserted) {
                strText += strTitle;
                bInserted = true;
                ++i;
                continue;
            }
        }
        strText += ch;
    }
    return strText;
}
