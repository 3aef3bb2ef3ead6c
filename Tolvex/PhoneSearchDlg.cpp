// CPhoneSearchDlg: a value typed is stored for the field selected at that moment.
#include "Tolvex/PhoneSearchDlg.h"

#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"

// Gathers a general string and one value per field, then joins them into a single query on OK. One
// edit box serves all the fields: each change in it is filed in m_values under the name selected
// in the list. These names are both the list entries and the query's keywords, and their positions
// index m_values.
const char* const g_csoFieldNames[CSO_FIELD_COUNT] = {
    "address",      "alias",      "birthday", "centre",  "department", "email",          "fax",
    "home_address", "home_phone", "hours",    "name",    "nickname",   "office_address", "office_location",
    "office_phone", "other",      "phone",    "project", "proxy",      "revisions",      "text",
    "title",        "type"};

BEGIN_MESSAGE_MAP(CPhoneSearchDlg, CGopherDialog)
ON_EN_CHANGE(IDC_EDIT_1001, OnValueChanged)
END_MESSAGE_MAP()

CPhoneSearchDlg::CPhoneSearchDlg() : CGopherDialog(IDD_PHONE_SEARCH, nullptr) {}

CString CPhoneSearchDlg::ComposeQuery(const CString& strGeneral, const CString (&values)[CSO_FIELD_COUNT]) {
    CString strQuery = strGeneral;
    // With "smith" as the general string, "ann" for name (10) and "12" for phone (16), the result
    // is "smith name=ann phone=12".
    for (int i = 0; i < CSO_FIELD_COUNT; ++i)
        if (!values[i].IsEmpty())
            strQuery += CString(" ") + g_csoFieldNames[i] + "=" + values[i];
    return strQuery;
}

INT_PTR CPhoneSearchDlg::DoModal() {
    // After OK m_strGeneral holds the whole composed query, so a second run without this would
    // start from it.
    m_strGeneral.Empty();
    m_strValue.Empty();
    for (CString& strValue : m_values)
        strValue.Empty();
    return CGopherDialog::DoModal();
}

BOOL CPhoneSearchDlg::OnInitDialog() {
    CGopherDialog::OnInitDialog();
    for (const char* pszName : g_csoFieldNames)
        ::SendDlgItemMessage(m_hWnd, IDC_LIST_1010, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pszName));
    ::SendDlgItemMessage(m_hWnd, IDC_LIST_1010, CB_SETCURSEL, 0, 0);
    Exchange(FALSE);
    return TRUE;
}

void CPhoneSearchDlg::DoDataExchange(CDataExchange* pDX) {
    CGopherDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strGeneral);
    DDX_CBString(pDX, IDC_LIST_1010, m_strField);
    DDX_Text(pDX, IDC_EDIT_1001, m_strValue);
}

void CPhoneSearchDlg::OnValueChanged() {
    if (IsExchanging())
        return;
    Exchange(TRUE);
    // Name and value come from the same exchange. Clearing the box stores an empty value, which
    // takes the field out of the query.
    for (int i = 0; i < CSO_FIELD_COUNT; ++i)
        if (m_strField == g_csoFieldNames[i])
            m_values[i] = m_strValue;
    Exchange(FALSE);
}

void CPhoneSearchDlg::OnOK() {
    m_bAccepted = TRUE;
    Exchange(TRUE);
    m_strGeneral = ComposeQuery(m_strGeneral, m_values);
    Exchange(FALSE);
    EndDialog(IDOK);
}

void CPhoneSearchDlg::OnCancel() {
    m_bAccepted = FALSE;
    EndDialog(IDCANCEL);
}
