// CComponentWizardPage: the base of the component wizard's three pages, which may refuse a wizard step.
#pragma once

#include "framework/PropSht/WizardPage.h"

class CComponentWizardPage : public CWizardPage {
public:
    // The page's template and bitmap come from hInstance; the picture area is filled with teal around
    // the bitmap, and the pages show no "Don't show this wizard again" box.
    CComponentWizardPage(UINT nIDTemplate, UINT nIDBitmap, HINSTANCE hInstance);

    // Back, Next and Finish go to the page's own hooks; a hook that returns FALSE refuses the step (-1).
    // Everything else is the property page's.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
