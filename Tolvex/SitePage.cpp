// CSitePage: data exchange only.
#include "Tolvex/SitePage.h"

#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/Dialog.h"

namespace {

// Moves the strings of a property page to and from its edit controls and turns a gopher type
// character into display text. The table pairs each control ID with its help topic ID, and the
// pair of zeros marks its end, so new pairs go before it. The constructor hands the table to the
// page's context help.
const DWORD g_siteHelpIds[] = {1051, 53129, 1052, 53130, 1053, 53131, 1054, 53131, 1000, 53130, 1001, 53131,
                               1055, 53132, 1056, 53133, 1057, 53133, 1058, 53134, 1059, 53135, 1002, 53133,
                               1031, 53133, 1011, 53134, 1012, 53135, 1060, 53144, 1030, 53144, 0,    0};

} // namespace

CString SitePageTypeText(char chType) {
    switch (chType) {
    case '0':
        return "Text File";
    case '1':
        return "Directory";
    case '5':
        return "Binary File";
    case '7':
        return "Search Query";
    default:
        // Types without a text here, such as '9' or 'g', give an empty string.
        return CString();
    }
}

CSitePage::CSitePage() : CPropSheetPage(IDD_GOPHER_SITE) {
    m_contextHelp.m_pHelpIds = g_siteHelpIds;
}

void CSitePage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strSite);
    DDX_Text(pDX, IDC_EDIT_1001, m_strPort);
    DDX_Text(pDX, IDC_EDIT_1002, m_strDescription);
    DDX_Text(pDX, IDC_EDIT_1011, m_strSelector);
    DDX_Text(pDX, IDC_EDIT_1012, m_strSearch);
    DDX_Text(pDX, IDC_EDIT_1030, m_strUrl);
    DDX_Text(pDX, IDC_EDIT_1031, m_strType);
}
