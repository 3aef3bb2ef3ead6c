// CWizardSheet: a property sheet in wizard form that knows its first and last pages.
#include "framework/PropSht/WizardSheet.h"

#include "framework/PropSht/WizardPage.h"

CWizardSheet::CWizardSheet(CWnd* pParentWnd) : CPropSheet(0, pParentWnd, 0) {
    m_psh.dwFlags = PSH_WIZARD | PSH_NOAPPLYNOW;
}

BOOL CWizardSheet::AddPage(CWizardPage* pPage) {
    if (!pPage)
        return FALSE;
    // Only a page the sheet took counts as first or last, so a refused 21st page cannot take Finish
    // away from the page that is really shown last.
    const BOOL bFirst = m_pLastPage == nullptr;
    if (!CPropSheet::AddPage(pPage))
        return FALSE;
    if (bFirst)
        pPage->m_bFirstPage = TRUE;
    m_pLastPage = pPage;
    return TRUE;
}

INT_PTR CWizardSheet::DoModal() {
    if (m_pLastPage)
        m_pLastPage->m_bLastPage = TRUE;
    return CPropSheet::DoModal();
}
