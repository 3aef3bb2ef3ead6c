// CNotifyPage: three check boxes and a pair of radio buttons over four "General" values.
#include "Tolvex/NotifyPage.h"

#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/DialogControls.h"

namespace {

// Carries the notification choices between the controls, the members and the user's registry
// values; a click only marks the page modified, and OnApply does the writing. This table pairs
// control IDs with help IDs and ends with a pair of zeros.
const DWORD g_notifyHelpIds[] = {1051, 53109, 1018, 53110, 1023, 53111, 1024, 53112,
                                 1052, 53115, 1022, 53113, 1027, 53114, 0,    0};

} // namespace

BEGIN_MESSAGE_MAP(CNotifyPage, CPropSheetPage)
ON_BN_CLICKED(IDC_CHECK_1018, OnButtonClicked)
ON_BN_CLICKED(IDC_CHECK_1023, OnButtonClicked)
ON_BN_CLICKED(IDC_CHECK_1024, OnButtonClicked)
ON_BN_CLICKED(IDC_RADIO_1022, OnButtonClicked)
ON_BN_CLICKED(IDC_RADIO_1027, OnButtonClicked)
END_MESSAGE_MAP()

CNotifyPage::CNotifyPage() : CPropSheetPage(IDD_NOTIFICATION) {
    m_contextHelp.m_pHelpIds = g_notifyHelpIds;
}

void CNotifyPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CHECK_1018, m_bFlashIcon);
    DDX_Check(pDX, IDC_CHECK_1023, m_bRestoreApp);
    DDX_Check(pDX, IDC_CHECK_1024, m_bPlaySound);
    // Takes the first button of the group and stores the position of the checked one, or -1 when
    // none is checked.
    DDX_Radio(pDX, IDC_RADIO_1022, m_nNotifyChoice);
}

void CNotifyPage::OnButtonClicked() {
    SetModified(TRUE);
}

void CNotifyPage::OnApply() {
    // Writes the members, not the controls, so an exchange must have run beforehand.
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("NotifyFlashIcon", m_bFlashIcon ? 1 : 0);
    general.WriteDWORD("NotifyRestoreApp", m_bRestoreApp ? 1 : 0);
    general.WriteDWORD("NotifyPlaySound", m_bPlaySound ? 1 : 0);
    // Only index 0 stores 1; both 1 and -1 (none chosen) store 0.
    general.WriteDWORD("NotifyAfterEach", m_nNotifyChoice == 0 ? 1 : 0);
    SetModified(FALSE);
}
