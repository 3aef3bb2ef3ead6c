// CWizardSheet: the wizard form of the property sheet, which marks its first and last pages.
#pragma once

#include "framework/PropSht/PropSheet.h"

class CWizardPage;

class CWizardSheet : public CPropSheet {
public:
    // No caption, start page 0, wizard buttons and no Apply button.
    explicit CWizardSheet(CWnd* pParentWnd = nullptr);

    // The first page added becomes the first page; every page becomes the last one added.
    BOOL AddPage(CWizardPage* pPage);
    // Marks the last page added, then runs the sheet: 1 for Finish, 0 for Cancel.
    INT_PTR DoModal();

    CWizardPage* m_pLastPage = nullptr; // not owned
    // -1 after a Back, 0 after an ordinary Next, the jumping page's template id after a jump.
    int m_nPrevPage = 0;
};
