// CGopherDialog: the base of the gopher client's modal dialogs: context help, an accepted flag of their
// own, change notifications ignored while the dialog writes its own members into the controls, and a
// hook through which tests answer the dialog.
#pragma once

#include "framework/HelpDialog/HelpDialog.h"

#include <functional>

class CGopherDialog : public CHelpDialog {
public:
    CGopherDialog(UINT nIDTemplate, CWnd* pParentWnd);

    // The hook's answer when one is set (tests), else the dialog's own run.
    INT_PTR DoModal() override;
    // The base's initialisation, whose exchange into the controls runs no change handler.
    BOOL OnInitDialog() override;
    // Exchanges data with the controls; the controls' change notifications meanwhile run no handler.
    BOOL Exchange(BOOL bSaveAndValidate);
    BOOL IsExchanging() const { return m_bExchanging; }

    // Tests answer every gopher dialog through this function, which gets the dialog (its members set as
    // for the run) and returns IDOK or IDCANCEL after doing what the dialog's OK or Cancel would. An
    // empty function restores the real dialogs.
    static void SetModalHook(std::function<INT_PTR(CGopherDialog&)> hook);

    BOOL m_bAccepted = TRUE;

private:
    BOOL m_bExchanging = FALSE;
};
