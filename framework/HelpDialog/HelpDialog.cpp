// CHelpDialog: the dialog base of the suite's modal dialogs, with context help.
#include "framework/HelpDialog/HelpDialog.h"

// Both help messages and the menu command pass through to m_contextHelp, which keeps the chosen
// control between the menu and its command.
BEGIN_MESSAGE_MAP(CHelpDialog, CDialog)
ON_MESSAGE(WM_HELP, OnHelp)
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenuMessage)
ON_COMMAND(ID_WHATS_THIS, OnWhatsThis)
END_MESSAGE_MAP()

CHelpDialog::CHelpDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CHelpDialog::CHelpDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : CDialog(lpszTemplateName, pParentWnd) {}

BOOL CHelpDialog::OnInitDialog() {
    // Attached before the base initialisation, so the help object already has its owner and a
    // table if a message arrives meanwhile.
    m_contextHelp.Attach(this);
    SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(GetExStyle() | WS_EX_CONTEXTHELP));
    CDialog::OnInitDialog();
    // TRUE lets the dialog manager set the initial focus.
    return TRUE;
}

LRESULT CHelpDialog::OnHelp(WPARAM, LPARAM lParam) {
    return m_contextHelp.OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
}

LRESULT CHelpDialog::OnContextMenuMessage(WPARAM wParam, LPARAM lParam) {
    return m_contextHelp.OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
}

void CHelpDialog::OnWhatsThis() {
    m_contextHelp.OnWhatsThis();
}
