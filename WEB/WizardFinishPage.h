// CWizardFinishPage: the Web Wizard's last page.
#pragma once

#include "framework/PropSht/WizardPage.h"

class CWizardFinishPage : public CWizardPage {
public:
    CWizardFinishPage();
};
