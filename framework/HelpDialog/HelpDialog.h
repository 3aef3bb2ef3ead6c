// CHelpDialog: the dialog base of the suite's modal dialogs, with context help.
#pragma once

#include "framework/HelpDialog/ContextHelp.h"
#include "platform/dialog/Dialog.h"

class CHelpDialog : public CDialog {
public:
    CHelpDialog(UINT nIDTemplate, CWnd* pParentWnd);
    CHelpDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd);

    // Attaches the context help and gives the window the title-bar question mark; TRUE always.
    BOOL OnInitDialog() override;

protected:
    afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnContextMenuMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnWhatsThis();

    DECLARE_MESSAGE_MAP()

public:
    CContextHelp m_contextHelp;
};
