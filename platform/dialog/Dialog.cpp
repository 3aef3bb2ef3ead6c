// CDialog and the data exchange functions: dialogs of the class library over the platform's dialog manager.
#include "platform/dialog/Dialog.h"

#include "platform/dialog/DialogManager.h"
#include "platform/kernel/Trace.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Runs dialogs built from templates, modal or modeless, and moves values between their controls
// and variables. DialogProc calls OnInitDialog, which loads the controls through
// UpdateData(FALSE); OnOK stores them through UpdateData(TRUE) and ends the dialog only on
// success. Both directions run the same DoDataExchange override, whose DDX and DDV calls share one
// CDataExchange. It remembers the last control prepared, so a DDV check must directly follow the
// DDX call for its control. A failed check shows a message, restores the focus and throws, which
// UpdateData turns into FALSE.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pLResult) {
    // Only WM_DRAWITEM is taken here, and its lParam must point to a DRAWITEMSTRUCT. The result
    // TRUE reports the item as drawn, even when DrawItem is not overridden and does nothing.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pLResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pLResult)
        *pLResult = TRUE;
    return TRUE;
}
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Without a parent given, the application's main window stands in; the result is null when there
// is none either.
HWND ParentHandle(CWnd* pParentWnd) {
    if (pParentWnd)
        return pParentWnd->GetSafeHwnd();
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->GetSafeHwnd() : nullptr;
}

// The dialog that data exchange tells about a failure: the box is owned by it.
void Complain(CDataExchange* pDX, LPCSTR lpszText) {
    HWND hOwner = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetSafeHwnd() : nullptr;
    MessageBox(hOwner, lpszText, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
}

// Edit controls get their text selected when they get the focus this way.
bool WidgetIsEdit(HWND hWnd) {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, "EDIT", &wc))
        return false;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A plain edit is known by its window procedure. One attached to a class library object has a
    // different procedure, so the one it replaced, kept in m_pfnSuper, is compared too.
    return GetWindowProc(hWnd) == wc.lpfnWndProc || (pWnd && pWnd->m_pfnSuper == wc.lpfnWndProc);
}

CString ControlText(HWND hCtl) {
    CString str;
    const int nLen = GetWindowTextLength(hCtl);
    // The buffer and the count both include the terminating zero. ReleaseBuffer then takes the
    // length from that zero, so a text shorter than announced comes out right.
    GetWindowText(hCtl, str.GetBuffer(nLen + 1), nLen + 1);
    str.ReleaseBuffer();
    return str;
}

// Parses a whole number with optional blanks around it; FALSE for anything else or out of range.
bool ParseNumber(const CString& str, bool bSigned, long long nMin, long long nMax, long long& nValue) {
    const char* p = str;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The minus sign is refused before parsing because strtoull accepts "-1" and wraps it to a
    // huge positive value.
    if (!*p || (!bSigned && *p == '-'))
        return false;
    char* pEnd = nullptr;
    // strtoll and strtoull set errno on overflow but do not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    // An unsigned value too large for long long turns negative in the cast and then falls below
    // nMin, which is 0 for the unsigned caller.
    long long n = bSigned ? std::strtoll(p, &pEnd, 10) : static_cast<long long>(std::strtoull(p, &pEnd, 10));
    if (pEnd == p || errno == ERANGE)
        return false;
    while (*pEnd == ' ' || *pEnd == '\t')
        ++pEnd;
    // The whole text must be used up: " 42 " gives 42, while "12a" stops at the letter and fails.
    // nValue is written only on success.
    if (*pEnd || n < nMin || n > nMax)
        return false;
    nValue = n;
    return true;
}

void TextNumber(CDataExchange* pDX, int nIDC, bool bSigned, long long nMin, long long nMax, long long& nValue,
                LPCSTR lpszPrompt) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // A failure does not come back from here: Fail throws after the message was shown, so
        // nValue and the caller's variable keep their old values.
        if (!ParseNumber(ControlText(hCtl), bSigned, nMin, nMax, nValue)) {
            Complain(pDX, lpszPrompt);
            pDX->Fail();
        }
    } else {
        CString str;
        str.Format("%lld", nValue);
        SetWindowText(hCtl, str);
    }
}

} // namespace

// --- CDataExchange ----------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hCtl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC) : nullptr;
    if (!hCtl) {
        TRACE("Error: no data exchange control with id %d\n", nIDC);
        // This throws, so callers may use the returned handle without a check.
        AfxThrowNotSupportedException();
    }
    // Fail and DDV_MaxChars act on the control remembered here.
    m_hWndLastControl = hCtl;
    m_bEditLastControl = FALSE;
    return hCtl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hCtl = PrepareCtrl(nIDC);
    // This must come after PrepareCtrl, which resets the flag. It lets Fail select the text and
    // DDV_MaxChars set a limit.
    m_bEditLastControl = TRUE;
    return hCtl;
}

// Throws in both directions and never returns normally; when validating, it first moves the focus
// to the control at fault, if that window still exists.
void CDataExchange::Fail() {
    if (!m_bSaveAndValidate) {
        TRACE("Warning: CDataExchange::Fail called when not validating\n");
    } else if (m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// --- DDX / DDV --------------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(hCtl);
    else
        SetWindowText(hCtl, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    long long n = value;
    // The number travels as a long long so that one routine serves the three integer types; the
    // limits passed here make the cast back lossless.
    TextNumber(pDX, nIDC, true, INT_MIN, INT_MAX, n, "Please enter an integer.");
    value = static_cast<int>(n);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    long long n = value;
    TextNumber(pDX, nIDC, true, LONG_MIN, LONG_MAX, n, "Please enter an integer.");
    value = static_cast<long>(n);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    long long n = value;
    // A minimum of 0 lets zero through, whatever the prompt says.
    TextNumber(pDX, nIDC, false, 0, UINT_MAX, n, "Please enter a positive integer.");
    value = static_cast<UINT>(n);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(hCtl, BM_GETCHECK, 0, 0));
    } else {
        // The three states are 0 unchecked, 1 checked and 2 indeterminate. Another value is reset
        // to 0 in the caller's variable as well as in the box.
        if (value < 0 || value > 2) {
            TRACE("Warning: dialog data check box value (%d) out of range\n", value);
            value = 0;
        }
        ::SendMessage(hCtl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND hFirst = pDX->PrepareCtrl(nIDC);
    if (!(GetWindowStyle(hFirst) & WS_GROUP))
        TRACE("Warning: the first radio button of a DDX_Radio group has no WS_GROUP\n");
    // Stays -1 when no button of the group is checked. In the other direction -1 matches no
    // button, so the whole group is cleared.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int nButton = 0;
    for (HWND h = hFirst; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The group runs from the first button to the next sibling with WS_GROUP, so the result
        // depends on sibling order.
        if (h != hFirst && (GetWindowStyle(h) & WS_GROUP))
            break;
        const UINT nType = GetWindowStyle(h) & BS_TYPEMASK;
        // Other controls inside the group are passed over without being counted. With radio,
        // static, radio, the second radio button has index 1.
        if (nType != BS_RADIOBUTTON && nType != BS_AUTORADIOBUTTON)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = nButton;
        } else {
            ::SendMessage(h, BM_SETCHECK, nButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++nButton;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    // No selection is -1 in both directions: CB_GETCURSEL answers CB_ERR, and CB_SETCURSEL with -1
    // clears the box.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hCtl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(hCtl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hCtl, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(hCtl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(hCtl);
        return;
    }
    // The start index -1 searches from the top, and letter case does not count. A match is
    // selected, so the box shows the item's own spelling; without one the value is set as window
    // text.
    LRESULT nFound = ::SendMessage(hCtl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.GetString()));
    if (nFound != CB_ERR)
        ::SendMessage(hCtl, CB_SETCURSEL, static_cast<WPARAM>(nFound), 0);
    else
        SetWindowText(hCtl, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs this many times, but a control is attached only once. It happens in either
    // direction, normally at the first UpdateData(FALSE), and the object can be used only after
    // that.
    if (rControl.GetSafeHwnd())
        return;
    HWND hCtl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hCtl)) {
        TRACE("Error: DDX_Control could not subclass control %d\n", nIDC);
        AfxThrowNotSupportedException();
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        // A text of exactly nChars passes. When loading, nothing is checked; the limit is given to
        // the edit instead, so the user cannot type past it.
        if (value.GetLength() > nChars) {
            CString strPrompt;
            strPrompt.Format("Please enter no more than %d characters.", nChars);
            Complain(pDX, strPrompt);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Both bounds are allowed values. Nothing is checked when loading, so a variable out of range
    // is still shown.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString strPrompt;
        strPrompt.Format("Please enter an integer between %d and %d.", minVal, maxVal);
        Complain(pDX, strPrompt);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString strPrompt;
        strPrompt.Format("Please enter an integer between %u and %u.", minVal, maxVal);
        Complain(pDX, strPrompt);
        pDX->Fail();
    }
}

// --- CDialog ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd, HINSTANCE hTemplateInstance)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate),
      m_hTemplateInstance(hTemplateInstance), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd, HINSTANCE hTemplateInstance)
    : m_hTemplateInstance(hTemplateInstance), m_pParentWnd(pParentWnd) {
    // A name is copied and the pointer aimed at the copy, so the caller's string may go away
    // before the dialog opens. A numeric id is only packed into a pointer and must not be read as
    // text.
    if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
}

CDialog::~CDialog() {
    // A modeless dialog still open goes with its object.
    if (m_hWnd)
        DestroyWindow();
}

const ORV_DLGTEMPLATE* CDialog::FindTemplate() const {
    // A template given directly, by CreateIndirect or InitModalIndirect, wins over the name.
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    return AfxFindDialogTemplate(m_hTemplateInstance, m_lpszTemplateName);
}

BOOL CDialog::CreateFromTemplate(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd) {
    // One object stands for one window at a time, so a second creation while it is open fails and
    // leaves the first alone.
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pTemplate) {
        TRACE("CDialog: dialog template not found\n");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // A null parent keeps the one given to the constructor; if that is null too, ParentHandle
    // falls back to the main window.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    HWND hDlg = AfxCreateDialogIndirect(m_hTemplateInstance, pTemplate, ParentHandle(m_pParentWnd),
                                        &DialogProc, 0, this, false);
    return hDlg != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
    // The help id follows a numeric template id only while it is still 0, so one set earlier is
    // kept.
    if (IS_INTRESOURCE(m_lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(m_lpszTemplateName));
    // Needed before FindTemplate, which would otherwise return the template of an earlier
    // CreateIndirect and ignore the name.
    m_lpDialogTemplate = nullptr;
    return CreateFromTemplate(FindTemplate(), pParentWnd);
}

BOOL CDialog::CreateIndirect(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd) {
    m_lpDialogTemplate = pTemplate;
    return CreateFromTemplate(pTemplate, pParentWnd);
}

BOOL CDialog::InitModalIndirect(const ORV_DLGTEMPLATE* pTemplate, CWnd* pParentWnd) {
    // Only the pointer is kept, so the template must stay valid until DoModal has used it.
    m_lpDialogTemplate = pTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return pTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    const ORV_DLGTEMPLATE* pTemplate = FindTemplate();
    // -1 is the failure result, for a missing template, a dialog already open or a failed
    // creation.
    if (!pTemplate || m_hWnd) {
        TRACE("CDialog::DoModal: no dialog template, or the dialog is open already\n");
        return -1;
    }
    // The owner is worked out once, and the same handle goes to creation and to the modal loop.
    HWND hOwner = AfxDialogOwner(ParentHandle(m_pParentWnd));
    m_bModal = TRUE;
    m_nModalResult = -1;
    HWND hDlg = AfxCreateDialogIndirect(m_hTemplateInstance, pTemplate, hOwner, &DialogProc, 0, this, true);
    if (!hDlg) {
        m_bModal = FALSE;
        return -1;
    }
    // Does not return until the modal run is over; its result is what the caller gets, not
    // m_nModalResult.
    INT_PTR nResult = AfxRunModalDialog(hDlg, hOwner);
    m_bModal = FALSE;
    // The window is gone; the object stays with its caller.
    return nResult;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // Values exchanged before the failing one have already been stored, so FALSE does not mean
        // that the variables are unchanged. Other exceptions pass through to the caller.
        DoDataExchange(&dx);
    } catch (CUserException&) {
        return FALSE;
    } catch (CNotSupportedException&) {
        // A missing control: a mistake in the dialog's code, already traced.
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    // Variables must have their starting values before the dialog opens. An override that skips
    // this base method gets neither its values loaded nor its DDX_Control objects attached here.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // When validation fails the dialog stays open, with the focus already on the control at fault.
    if (!UpdateData(TRUE)) {
        TRACE("UpdateData failed during dialog termination\n");
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

INT_PTR CDialog::DialogProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    // Other messages are answered FALSE, meaning not handled here; the commands for OK and Cancel
    // come through the message map.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The object must already be attached to the handle when WM_INITDIALOG arrives. If no CDialog
    // is found, TRUE leaves the first focus to the dialog manager.
    auto* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl || !pWndCtrl->GetSafeHwnd())
        return;
    ::SetFocus(pWndCtrl->GetSafeHwnd());
    // The text is selected after the focus moves, so typing replaces it, as when tabbing into an
    // edit.
    if (WidgetIsEdit(pWndCtrl->GetSafeHwnd()))
        ::SendMessage(pWndCtrl->GetSafeHwnd(), EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() const {
    // The step starts from whatever has the focus now; FALSE asks for the next tab stop, TRUE in
    // PrevDlgCtrl for the previous one.
    if (HWND h = GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE))
        ::SetFocus(h);
}

void CDialog::PrevDlgCtrl() const {
    if (HWND h = GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE))
        ::SetFocus(h);
}

void CDialog::SetDefID(UINT nID) {
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    ::MapDialogRect(m_hWnd, lpRect);
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    ::SetDlgItemText(m_hWnd, nID, lpszString);
}

int CDialog::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount));
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    rString.Empty();
    HWND hCtl = ::GetDlgItem(m_hWnd, nID);
    if (!hCtl)
        return 0;
    rString = ControlText(hCtl);
    return rString.GetLength();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    // A result of 0 can be a real zero or a text that is no number; lpTrans tells the two apart.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}
