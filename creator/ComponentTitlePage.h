// CComponentTitlePage: the wizard's last page, the title that names the new component; Finish renames
// the new file and writes the component into it.
#pragma once

#include "creator/ComponentWizardPage.h"

class CComponentTypePage;
class CComponentUrlPage;

class CComponentTitlePage : public CComponentWizardPage {
public:
    CComponentTitlePage(const CString& strNewFile, CComponentTypePage* pTypePage,
                        CComponentUrlPage* pUrlPage);

    // Loading offers a title made from the URL text (or the type's name) while none is entered; saving
    // gives the title the type's extension and makes the target path from it.
    void DoDataExchange(CDataExchange* pDX) override;
    // Refuses an unusable title (message 59146) and a name the file cannot take; otherwise renames the
    // new file to the target path and writes the component there.
    BOOL OnWizardFinish() override;

    CComponentTypePage* m_pTypePage; // not owned
    CComponentUrlPage* m_pUrlPage;   // not owned
    CString m_strNewFile;            // the new file; its new path once Finish renamed it
    CString m_strFolder;             // the new file's folder with its trailing separator, or empty
    CString m_strTargetPath;         // the folder followed by the title
    CString m_strTitle;
};
