// CPropSheetPage: a property-sheet page with overridable notification hooks.
#pragma once

#include "framework/HelpDialog/ContextHelp.h"
#include "platform/commctrl/PropSheet.h"
#include "platform/user/Wnd.h"

class CDataExchange;
class CPropSheet;

class CPropSheetPage : public CWnd {
public:
    // hInstance null: the template comes from the program's own module.
    explicit CPropSheetPage(UINT nIDTemplate, HINSTANCE hInstance = nullptr);
    // Lets go of the page window without destroying it (the sheet owns it).
    ~CPropSheetPage() override;

    // Hooks, called from the sheet's notifications. Their defaults accept.
    virtual BOOL OnInitDialog();
    virtual void OnApply();
    virtual void OnReset();
    virtual void OnHelp();
    virtual BOOL OnKillActive();
    virtual BOOL OnSetActive();
    virtual BOOL OnQueryCancel();
    // Makes the system page from m_psp; null when the system refuses.
    virtual HPROPSHEETPAGE CreatePage();

    // Data exchange between the members and the controls; the default exchanges nothing.
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE: controls to members; FALSE: members to controls. FALSE when the exchange failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Tells the running sheet that this page has (or no longer has) changes to apply.
    void SetModified(BOOL bChanged = TRUE);
    // Tells the running sheet that changes cannot be cancelled any more.
    void CancelToClose();

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The dialog procedure of every page.
    static INT_PTR PropSheetPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

    CContextHelp m_contextHelp;
    PROPSHEETPAGE m_psp;
    CPropSheet* m_pSheet = nullptr; // not owned; the sheet the page was added to

protected:
    // Records the sender of a notification as the sheet's window while none is known.
    void NoteSheetWindow(const NMHDR* pNMHDR);
    // Stores the result the sheet reads for the notification being handled.
    void SetMessageResult(LRESULT lResult);

    // Context help: F1, the context menu and its "&What's This?" command.
    afx_msg LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnContextMenuMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnWhatsThis();

    DECLARE_MESSAGE_MAP()
};
