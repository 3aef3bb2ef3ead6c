// CSelectViewDlg: OK or a double click takes the selected entry; nothing selected does nothing.
#include "Tolvex/SelectViewDlg.h"

#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"

// Fills a list box with an item's views and records which position the user takes. SetViews has to
// run before the dialog opens, because OnInitDialog only copies the stored array into the list
// box. The OK button, the mapped button and a double click all meet in OnChoose, and the result is
// left in m_nChosen.
BEGIN_MESSAGE_MAP(CSelectViewDlg, CGopherDialog)
ON_BN_CLICKED(IDC_BUTTON_1017, OnChoose)
ON_LBN_DBLCLK(IDC_VIEW_LIST, OnChoose)
END_MESSAGE_MAP()

CSelectViewDlg::CSelectViewDlg() : CGopherDialog(IDD_SELECT_VIEW, nullptr) {}

void CSelectViewDlg::SetViews(const CStringArray& views) {
    m_viewArray.RemoveAll();
    // Views A, B, C are stored as C, B, A; OnInitDialog walks down from the count and adds A, B, C
    // again.
    for (int i = views.GetSize() - 1; i >= 0; --i)
        m_viewArray.Add(views[i]);
    m_nViews = views.GetSize();
    m_nChosen = -1;
}

BOOL CSelectViewDlg::OnInitDialog() {
    CGopherDialog::OnInitDialog();
    ::SendDlgItemMessage(m_hWnd, IDC_VIEW_LIST, LB_RESETCONTENT, 0, 0);
    // A count larger than the array fails the second test at once, so the list stays empty instead
    // of reading past the end.
    for (int i = m_nViews - 1; i >= 0 && i < m_viewArray.GetSize(); --i)
        ::SendDlgItemMessage(m_hWnd, IDC_VIEW_LIST, LB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(static_cast<const char*>(m_viewArray[i])));
    ::SendDlgItemMessage(m_hWnd, IDC_VIEW_LIST, LB_SETCURSEL, 0, 0);
    return TRUE;
}

void CSelectViewDlg::OnChoose() {
    const int nSel = static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_VIEW_LIST, LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL gives LB_ERR, -1, when nothing is selected; the dialog then stays open.
    if (nSel < 0)
        return;
    m_nChosen = nSel;
    EndDialog(IDOK);
}

void CSelectViewDlg::OnOK() {
    OnChoose();
}

void CSelectViewDlg::OnCancel() {
    m_nChosen = -1;
    EndDialog(IDCANCEL);
}
