// CDialog: the class library's dialog from a template, modal or modeless, with its data exchange (DDX/DDV).
#pragma once

#include "platform/classlib/Exception.h"
#include "platform/classlib/String.h"
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/Wnd.h"

class CDialog;

// One run of data exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    // The control nIDC of the dialog, remembered as the one to give the focus on failure. A missing
    // control is a programming error: it is traced and the exchange fails.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus back on the last prepared control (selecting an edit's text) and throws
    // CUserException.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate; // TRUE: controls to members (and validate); FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Texts of edit controls. A number that does not parse tells the user and fails the exchange.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
// Check box state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button in the group that starts at nIDC (-1 when none is checked).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a combo or list box (-1 for none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// The text of a combo box: on load an exact list entry is selected, otherwise the edit part gets it.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Binds a control object to the control nIDC, once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// On save, a longer text tells the user and fails; on load, limits the edit control.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    // The template comes from hTemplateInstance's tables, or from the program's own tables
    // (GetModuleHandle(nullptr)) when it is null.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr, HINSTANCE hTemplateInstance = nullptr);
    // A name is MAKEINTRESOURCE(id) or "#id".
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr,
                     HINSTANCE hTemplateInstance = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    // Modeless. FALSE when the template is missing or the window could not be made.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd = nullptr);
    // A modal dialog from a template in memory instead of by id.
    BOOL InitModalIndirect(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd = nullptr);

    // Modal: the owner is the parent given, else the application's main window. Returns the value given
    // to EndDialog (IDOK from OnOK, IDCANCEL from OnCancel), or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();

    // Ends a modal dialog with nResult; a modeless one is only hidden.
    void EndDialog(int nResult);

    // Runs DoDataExchange; FALSE when validation failed (the user has been told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // The class library's initialisation: loads the controls from the members. TRUE lets the system
    // set the focus.
    virtual BOOL OnInitDialog();
    // IDOK: validate and save, then end with IDOK. IDCANCEL: end with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    // Control helpers on this dialog.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The template and the module it comes from; the help id of the dialog.
    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    HINSTANCE m_hTemplateInstance = nullptr;
    CWnd* m_pParentWnd = nullptr; // not owned
    const ORV_DLGTEMPLATE* m_lpDialogTemplate = nullptr;

protected:
    // The dialog procedure of every CDialog: WM_INITDIALOG runs OnInitDialog.
    static INT_PTR DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
    const ORV_DLGTEMPLATE* FindTemplate() const;
    BOOL CreateFromTemplate(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd);

    CString m_strTemplateName; // keeps a template name given as text
    int m_nModalResult = -1;
    BOOL m_bModal = FALSE;

    DECLARE_MESSAGE_MAP()
};
