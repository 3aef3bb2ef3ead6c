// CComponentWizardPage: the base of the component wizard's three pages, which may refuse a wizard step.
#include "creator/ComponentWizardPage.h"

CComponentWizardPage::CComponentWizardPage(UINT nIDTemplate, UINT nIDBitmap, HINSTANCE hInstance)
    : CWizardPage(nIDBitmap, RGB(0, 128, 128), nIDTemplate, hInstance) {
    m_bShowCheckBox = FALSE;
}

BOOL CComponentWizardPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    BOOL bGoOn = TRUE;
    switch (pNMHDR->code) {
    case PSN_WIZFINISH:
        bGoOn = OnWizardFinish();
        break;
    case PSN_WIZNEXT:
        bGoOn = OnWizardNext();
        break;
    case PSN_WIZBACK:
        bGoOn = OnWizardBack();
        break;
    default:
        return CPropSheetPage::OnNotify(wParam, lParam, pResult);
    }
    if (!bGoOn) {
        SetMessageResult(-1);
        *pResult = -1;
        return TRUE;
    }
    // The property page takes no wizard step of its own, so the sheet makes its default move.
    NoteSheetWindow(pNMHDR);
    SetMessageResult(0);
    if (!CPropSheetPage::OnNotify(wParam, lParam, pResult))
        *pResult = TRUE;
    return TRUE;
}
