// CComponentUrlPage: the wizard's second page, the URL or host name the component points at.
#pragma once

#include "creator/ComponentWizardPage.h"

class CComponentTypePage;

class CComponentUrlPage : public CComponentWizardPage {
public:
    CComponentUrlPage(const CString& strNewFile, CComponentTypePage* pTypePage);

    void DoDataExchange(CDataExchange* pDX) override;
    // Refuses an empty text with message 59145.
    BOOL OnWizardNext() override;

    CComponentTypePage* m_pTypePage; // not owned
    CString m_strNewFile;
    CString m_strText;
};
