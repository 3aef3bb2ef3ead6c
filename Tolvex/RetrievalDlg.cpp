// CRetrievalDlg: Cancel ends the dialog first, then aborts the transfer that owns it.
#include "Tolvex/RetrievalDlg.h"

#include "Tolvex/TransferSocket.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/DialogControls.h"

// Shows the progress of one transfer in a modeless window that the transfer's socket creates
// through CreateFor and controls. Closing the window does not delete the object, so most methods
// test m_hWnd first.
CRetrievalDlg::CRetrievalDlg() : CHelpDialog(IDD_FILE_RETRIEVAL, nullptr) {}

CRetrievalDlg::~CRetrievalDlg() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRetrievalDlg::CreateFor(CTransferSocket* pOwner, const CString& strCaption) {
    m_pOwner = pOwner;
    m_bCancelled = FALSE;
    if (!Create(IDD_FILE_RETRIEVAL, nullptr))
        return FALSE;
    SetWindowText(strCaption);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CRetrievalDlg::DoDataExchange(CDataExchange* pDX) {
    CHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANIMATION, m_animate);
}

BOOL CRetrievalDlg::OnInitDialog() {
    CHelpDialog::OnInitDialog();
    m_animate.Open(IDR_RETRIEVAL_AVI);
    return TRUE;
}

void CRetrievalDlg::PlayAnimation() {
    // Plays from the first frame to the last (0xFFFF) and repeats (-1) until stopped.
    if (m_hWnd)
        m_animate.Play(0, 0xFFFF, static_cast<UINT>(-1));
}

void CRetrievalDlg::StopAnimation() {
    if (m_hWnd && m_animate.m_hWnd) {
        m_animate.Stop();
        m_animate.Close();
    }
}

void CRetrievalDlg::OnCancel() {
    // Set before OnClose(-1) runs, so the owner already finds it set. A second cancel finds no
    // window and does not call the owner again.
    m_bCancelled = TRUE;
    if (m_hWnd) {
        DestroyWindow();
        if (m_pOwner)
            m_pOwner->OnClose(-1);
    }
}
