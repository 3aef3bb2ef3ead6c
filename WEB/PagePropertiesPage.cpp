// CPagePropertiesPage: the Page Properties page.
#include "WEB/PagePropertiesPage.h"

#include "WEB/res/WebResources.h"
#include "platform/dialog/WinDialog.h"

// Keeps its own copies of the three texts and writes them to the controls once, when the page is
// initialised, so a member changed after that no longer shows.
CPagePropertiesPage::CPagePropertiesPage(const CString& strTitle, const CString& strURL,
                                         const CString& strType)
    : CPropSheetPage(IDD_PAGE_PROPERTIES), m_strTitle(strTitle), m_strURL(strURL), m_strType(strType) {}

CPagePropertiesPage::~CPagePropertiesPage() = default;

BOOL CPagePropertiesPage::OnInitDialog() {
    CPropSheetPage::OnInitDialog();
    ::SetDlgItemText(m_hWnd, IDC_PROPERTIES_URL, m_strURL);
    ::SetDlgItemText(m_hWnd, IDC_PROPERTIES_TITLE, m_strTitle);
    ::SetDlgItemText(m_hWnd, IDC_PROPERTIES_TYPE, m_strType);
    return TRUE;
}
