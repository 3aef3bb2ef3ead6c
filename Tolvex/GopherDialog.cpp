// CGopherDialog: the exchange guard and the test hook.
#include "Tolvex/GopherDialog.h"

namespace {

// Runs the gopher client's modal dialogs, or hands them to a test hook instead, and raises a flag
// around each data exchange so that a dialog's own writes can be told from the user's.
std::function<INT_PTR(CGopherDialog&)>& ModalHook() {
    static std::function<INT_PTR(CGopherDialog&)> hook;
    return hook;
}

} // namespace

CGopherDialog::CGopherDialog(UINT nIDTemplate, CWnd* pParentWnd) : CHelpDialog(nIDTemplate, pParentWnd) {}

INT_PTR CGopherDialog::DoModal() {
    if (ModalHook())
        return ModalHook()(*this);
    return CHelpDialog::DoModal();
}

BOOL CGopherDialog::OnInitDialog() {
    const BOOL bWas = m_bExchanging;
    m_bExchanging = TRUE;
    const BOOL bResult = CHelpDialog::OnInitDialog();
    m_bExchanging = bWas;
    return bResult;
}

BOOL CGopherDialog::Exchange(BOOL bSaveAndValidate) {
    // The old value is put back rather than FALSE, so a nested exchange leaves the outer one
    // marked.
    const BOOL bWas = m_bExchanging;
    m_bExchanging = TRUE;
    const BOOL bResult = UpdateData(bSaveAndValidate);
    m_bExchanging = bWas;
    return bResult;
}

void CGopherDialog::SetModalHook(std::function<INT_PTR(CGopherDialog&)> hook) {
    ModalHook() = std::move(hook);
}
