// CComponentUrlPage: the wizard's second page, the URL or host name the component points at.
#include "creator/ComponentUrlPage.h"

#include "creator/res/CreatorResources.h"
#include "platform/dialog/Dialog.h"
#include "platform/user/MessageBox.h"

// Carries the edit control's text into m_strText and lets the wizard go on only when that text is
// not empty.
CComponentUrlPage::CComponentUrlPage(const CString& strNewFile, CComponentTypePage* pTypePage)
    : CComponentWizardPage(IDD_ORV_URL_PAGE, IDB_ORV_URL_PAGE, AfxGetCreatorResources()),
      m_pTypePage(pTypePage), m_strNewFile(strNewFile) {}

void CComponentUrlPage::DoDataExchange(CDataExchange* pDX) {
    CComponentWizardPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ORV_TEXT, m_strText);
}

BOOL CComponentUrlPage::OnWizardNext() {
    // The exchange has to run before the test below, because m_strText holds the text of the last
    // exchange, not what was typed since.
    if (!UpdateData(TRUE))
        return FALSE;
    if (m_strText.IsEmpty()) {
        AfxMessageBox(IDS_ORV_NEED_URL, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return CComponentWizardPage::OnWizardNext();
}
