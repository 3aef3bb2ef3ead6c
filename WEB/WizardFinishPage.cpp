// CWizardFinishPage: the Web Wizard's last page.
#include "WEB/WizardFinishPage.h"

#include "WEB/res/WebResources.h"

CWizardFinishPage::CWizardFinishPage() : CWizardPage(IDB_WEB_WIZARD, RGB(0, 128, 128), IDD_WIZARD_FINISH) {}
