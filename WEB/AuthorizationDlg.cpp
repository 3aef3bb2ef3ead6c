// CAuthorizationDlg: dialog 139 "Authorization Required", which stores the answer with the asking origin.
#include "WEB/AuthorizationDlg.h"

#include "WEB/WebObject.h"

#include <iterator>
#include <utility>

namespace {

// Asks for a user name and password and, when the answer is IDOK, hands both to the site together
// with the asking origin. The texts come either from the real window, whose data exchange fills
// the two public members before OnOK stores them, or from a hook that fills the members itself.
// Any other result stores nothing.
const ORV_DLGITEM g_items[] = {
    {"BUTTON", "Authorization", 0xFFFF, BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 186, 56},
    {"STATIC", "&User:", 0xFFFF, SS_LEFT | WS_VISIBLE, 0, 15, 22, 40, 10},
    {"EDIT", "", IDC_AUTH_USER, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 60, 20, 125, 12},
    {"STATIC", "&Password:", 0xFFFF, SS_LEFT | WS_VISIBLE, 0, 15, 41, 40, 10},
    {"EDIT", "", IDC_AUTH_PASSWORD, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 60,
     39, 125, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 85, 70, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 143, 70, 50, 14},
};

// The item count follows the array, but the size does not: Cancel ends at 143 + 50 = 193 across
// and 70 + 14 = 84 down, just inside 200 by 92.
const ORV_DLGTEMPLATE g_template = {IDD_AUTHORIZATION,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    0,
                                    0,
                                    0,
                                    200,
                                    92,
                                    "Authorization Required",
                                    "MS Sans Serif",
                                    8,
                                    g_items,
                                    static_cast<int>(std::size(g_items))};

// One hook serves every dialog. As a local static it is constructed on first use, so it can be set
// even during static initialisation.
std::function<INT_PTR(CAuthorizationDlg&)>& ModalHook() {
    static std::function<INT_PTR(CAuthorizationDlg&)> hook;
    return hook;
}

} // namespace

CAuthorizationDlg::CAuthorizationDlg(CWebObjectSite* pSite, const CString& strOrigin, CWnd* pParentWnd)
    : CHelpDialog(IDD_AUTHORIZATION, pParentWnd), m_pSite(pSite), m_strOrigin(strOrigin) {
    // The program's tables may carry the layout; else our own copy of it.
    if (!FindDialogTemplate(nullptr, IDD_AUTHORIZATION))
        InitModalIndirect(&g_template, pParentWnd);
}

void CAuthorizationDlg::SetModalHook(std::function<INT_PTR(CAuthorizationDlg&)> hook) {
    ModalHook() = std::move(hook);
}

INT_PTR CAuthorizationDlg::DoModal() {
    if (ModalHook()) {
        INT_PTR nResult = ModalHook()(*this);
        // The hook path never reaches OnOK, so the credentials are stored here; the window path
        // stores them there.
        if (nResult == IDOK)
            StoreCredentials();
        return nResult;
    }
    return CHelpDialog::DoModal();
}

void CAuthorizationDlg::DoDataExchange(CDataExchange* pDX) {
    CHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AUTH_USER, m_strUser);
    DDX_Text(pDX, IDC_AUTH_PASSWORD, m_strPassword);
}

void CAuthorizationDlg::OnOK() {
    // The base call must come first: it moves the edit texts into the members that
    // StoreCredentials reads.
    CHelpDialog::OnOK();
    StoreCredentials();
}

void CAuthorizationDlg::StoreCredentials() {
    if (m_pSite)
        m_pSite->SetCredentials(m_strUser, m_strPassword, m_strOrigin);
}
