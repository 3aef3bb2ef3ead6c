// CComponentTitlePage: the wizard's last page, the title that names the new component; Finish renames
// the new file and writes the component into it.
#include "creator/ComponentTitlePage.h"

#include "creator/ComponentFile.h"
#include "creator/ComponentTitle.h"
#include "creator/ComponentTypePage.h"
#include "creator/ComponentUrlPage.h"
#include "creator/NewComponentFile.h"
#include "creator/res/CreatorResources.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBox.h"

namespace {

// A message of the program's table with the path put in.
void ShowPathMessage(UINT nID, const CString& strPath) {
    char szFormat[256] = "";
    LoadString(AfxGetCreatorResources(), nID, szFormat, sizeof szFormat);
    CString strText;
    // The message must hold exactly one %s, which takes the path.
    strText.Format(szFormat, strPath.GetString());
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// m_strTargetPath is initialized from m_strFolder, which works because the class declares the
// folder first; keep that order.
CComponentTitlePage::CComponentTitlePage(const CString& strNewFile, CComponentTypePage* pTypePage,
                                         CComponentUrlPage* pUrlPage)
    : CComponentWizardPage(IDD_ORV_TITLE_PAGE, IDB_ORV_TITLE_PAGE, AfxGetCreatorResources()),
      m_pTypePage(pTypePage), m_pUrlPage(pUrlPage), m_strNewFile(strNewFile),
      m_strFolder(CComponentTitle::FolderOf(strNewFile)), m_strTargetPath(m_strFolder) {}

void CComponentTitlePage::DoDataExchange(CDataExchange* pDX) {
    CComponentWizardPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate && m_strTitle.IsEmpty())
        m_strTitle =
            CComponentTitle::DefaultTitle(m_pUrlPage->m_strText, m_pTypePage->GetType().m_strTypeName);
    DDX_Text(pDX, IDC_ORV_TEXT, m_strTitle);
    if (pDX->m_bSaveAndValidate) {
        // If the extension were ".abc", "Notes" would become "Notes.abc" and stay so on the next
        // save. An empty title becomes ".abc" alone, which IsUsable refuses for its leading dot.
        m_strTitle = CComponentTitle::WithExtension(m_strTitle, m_pTypePage->GetType().m_strExtension);
        m_strTargetPath = m_strFolder + m_strTitle;
    }
}

BOOL CComponentTitlePage::OnWizardFinish() {
    // UpdateData runs DoDataExchange in its saving direction, so the title and target path used
    // below are current.
    if (!UpdateData(TRUE) || !CComponentTitle::IsUsable(m_strTitle)) {
        AfxMessageBox(IDS_ORV_NEED_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CNewComponentFile file(m_strNewFile);
    // Each refusal returns FALSE, which keeps the wizard open for another title; m_strNewFile
    // still names the old path then.
    switch (file.RenameTo(m_strFolder, m_strTitle)) {
    case CNewComponentFile::renamed:
        break;
    case CNewComponentFile::badName:
        AfxMessageBox(IDS_ORV_BAD_FILE_NAME, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    case CNewComponentFile::targetExists:
        ShowPathMessage(IDS_ORV_TARGET_EXISTS, m_strTargetPath);
        return FALSE;
    case CNewComponentFile::notNewFile:
    case CNewComponentFile::renameFailed:
        ShowPathMessage(IDS_ORV_RENAME_FAILED, m_strTargetPath);
        return FALSE;
    }
    // Taken over only after the rename succeeded, so the member follows the file.
    m_strNewFile = file.GetPath();
    // A component that cannot be written leaves the renamed file empty; the wizard still finishes.
    CComponentFile::Write(m_strTargetPath, m_pUrlPage->m_strText);
    return CComponentWizardPage::OnWizardFinish();
}
