// CWizardUrlPage: the Web Wizard's first page.
#include "WEB/WizardUrlPage.h"

#include "WEB/res/WebResources.h"
#include "platform/dialog/Dialog.h"
#include "platform/user/MessageBox.h"

namespace {

// Runs the wizard step that asks whether to list sites or type an address. The exchange moves the
// radio choice and the text between the controls and two members, the click handlers make the edit
// read-only or writable, and leaving the page picks the next one from those members. The pointer
// below lets other code find the page and hand it an address.
CWizardUrlPage* g_pWizardUrlPage = nullptr;

} // namespace

BEGIN_MESSAGE_MAP(CWizardUrlPage, CWizardPage)
ON_BN_CLICKED(IDC_WIZARD_LIST_SITES, OnListSites)
ON_BN_CLICKED(IDC_WIZARD_TYPE_URL, OnTypeURL)
END_MESSAGE_MAP()

CWizardUrlPage::CWizardUrlPage() : CWizardPage(IDB_WEB_WIZARD, RGB(0, 128, 128), IDD_WIZARD_URL) {
    g_pWizardUrlPage = this;
}

CWizardUrlPage::~CWizardUrlPage() {
    // A page built later may have taken the pointer over, and destroying the older one must not
    // clear it.
    if (g_pWizardUrlPage == this)
        g_pWizardUrlPage = nullptr;
}

CWizardUrlPage* CWizardUrlPage::GetWizardUrlPage() {
    return g_pWizardUrlPage;
}

void CWizardUrlPage::DoDataExchange(CDataExchange* pDX) {
    CWizardPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WIZARD_URL, m_strURL);
    // The index follows the order of the radio group in the dialog, not the ids: 1070 comes first
    // and gives 0, 1069 gives 1.
    DDX_Radio(pDX, IDC_WIZARD_LIST_SITES, m_nChoice);
}

BOOL CWizardUrlPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    ::SendDlgItemMessage(m_hWnd, IDC_WIZARD_URL, EM_SETREADONLY, m_nChoice != 1, 0);
    return TRUE;
}

void CWizardUrlPage::OnListSites() {
    ::SendDlgItemMessage(m_hWnd, IDC_WIZARD_URL, EM_SETREADONLY, TRUE, 0);
}

void CWizardUrlPage::OnTypeURL() {
    ::SendDlgItemMessage(m_hWnd, IDC_WIZARD_URL, EM_SETREADONLY, FALSE, 0);
}

BOOL CWizardUrlPage::OnWizardNext() {
    // Tests the members, not the controls, so a saving exchange must have run first.
    if (m_nChoice == 1) {
        if (m_strURL.IsEmpty()) {
            AfxMessageBox("The URL is invalid.  Please enter a valid one.", MB_OK);
            return FALSE;
        }
        SetNextPage(IDD_WIZARD_FINISH);
    } else {
        SetNextPage(IDD_WIZARD_TOPIC);
    }
    return TRUE;
}

void CWizardUrlPage::SetURL(const char* pszURL) {
    m_strURL = pszURL ? pszURL : "";
    if (!m_hWnd)
        return;
    // The edit takes the text while writable, then is read-only again, as the choice of a topic implies.
    ::SendDlgItemMessage(m_hWnd, IDC_WIZARD_URL, EM_SETREADONLY, FALSE, 0);
    ::SetDlgItemText(m_hWnd, IDC_WIZARD_URL, m_strURL);
    ::SendDlgItemMessage(m_hWnd, IDC_WIZARD_URL, EM_SETREADONLY, TRUE, 0);
}
