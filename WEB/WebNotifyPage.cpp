// CWebNotifyPage: the Notification page of the Web Options sheet.
#include "WEB/WebNotifyPage.h"

#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/dialog/Dialog.h"

// Lets the user choose how finished transfers are announced and keeps the choice in the registry.
// The constructor reads four values under HKEY_CURRENT_USER and DoDataExchange carries them to and
// from the controls. OnApply writes the members, not the controls, so a saving exchange has to
// come before it.
BEGIN_MESSAGE_MAP(CWebNotifyPage, CPropSheetPage)
ON_COMMAND_RANGE(IDC_NOTIFY_FLASH, IDC_NOTIFY_ALL, OnChanged)
END_MESSAGE_MAP()

CWebNotifyPage::CWebNotifyPage() : CPropSheetPage(IDD_NOTIFY_PAGE) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // The stored flag runs opposite to the radio index: nonzero selects button 0, while 0 or a
    // missing value selects button 1. OnApply must invert it the same way.
    m_nGroupNotify = general.ReadDWORD("NotifyAfterEach") != 0 ? 0 : 1;
    m_bNotifyFlash = general.ReadDWORD("NotifyFlashIcon") != 0;
    m_bNotifySound = general.ReadDWORD("NotifyPlaySound") != 0;
    m_bNotifyRestore = general.ReadDWORD("NotifyRestoreApp") != 0;
}

CWebNotifyPage::~CWebNotifyPage() = default;

void CWebNotifyPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_NOTIFY_EACH, m_nGroupNotify);
    DDX_Check(pDX, IDC_NOTIFY_FLASH, m_bNotifyFlash);
    DDX_Check(pDX, IDC_NOTIFY_SOUND, m_bNotifySound);
    DDX_Check(pDX, IDC_NOTIFY_RESTORE, m_bNotifyRestore);
}

void CWebNotifyPage::OnChanged(UINT) {
    SetModified(TRUE);
}

void CWebNotifyPage::OnApply() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("NotifyAfterEach", m_nGroupNotify == 0 ? 1 : 0);
    general.WriteDWORD("NotifyFlashIcon", m_bNotifyFlash ? 1 : 0);
    general.WriteDWORD("NotifyPlaySound", m_bNotifySound ? 1 : 0);
    general.WriteDWORD("NotifyRestoreApp", m_bNotifyRestore ? 1 : 0);
    SetModified(FALSE);
}
