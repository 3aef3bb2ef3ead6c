// CTransfersPage: the path with its folder browser and six check boxes.
#include "Tolvex/TransfersPage.h"

#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/folder/FolderBrowser.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/DialogControls.h"
#include "platform/docview/WinApp.h"

namespace {

// Pairs of control ID and help topic, closed by 0, 0. The path's frame (1051), its edit box and
// the Browse button share topic 53116. The Options frame carries kNoHelp in the template and has
// no pair here.
const DWORD g_transfersHelpIds[] = {1051, 53116, 1000, 53116, 1017, 53116, 1018, 53117, 1023, 53118,
                                    1024, 53119, 1025, 53120, 1026, 53121, 1050, 53122, 0,    0};

// Only file-system folders, and their file-system ancestors.
const UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;

} // namespace

BEGIN_MESSAGE_MAP(CTransfersPage, CPropSheetPage)
ON_EN_CHANGE(IDC_EDIT_1000, OnChanged)
ON_BN_CLICKED(IDC_BUTTON_1017, OnBrowse)
ON_BN_CLICKED(IDC_CHECK_1018, OnChanged)
ON_BN_CLICKED(IDC_CHECK_1023, OnChanged)
ON_BN_CLICKED(IDC_CHECK_1024, OnChanged)
ON_BN_CLICKED(IDC_CHECK_1025, OnChanged)
ON_BN_CLICKED(IDC_CHECK_1026, OnChanged)
ON_BN_CLICKED(IDC_CHECK_1050, OnChanged)
END_MESSAGE_MAP()

CTransfersPage::CTransfersPage() : CPropSheetPage(IDD_TRANSFERS) {
    m_contextHelp.m_pHelpIds = g_transfersHelpIds;
}

// The exchange runs both ways: members to controls when the page is filled, controls to members
// when it is saved. OnApply reads only the members, so a saving exchange has to come before it.
void CTransfersPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strDownloadPath);
    DDX_Check(pDX, IDC_CHECK_1018, m_bConfirmOverwrite);
    DDX_Check(pDX, IDC_CHECK_1023, m_bViewImages);
    DDX_Check(pDX, IDC_CHECK_1024, m_bLaunchDownloads);
    DDX_Check(pDX, IDC_CHECK_1025, m_bShowHistory);
    DDX_Check(pDX, IDC_CHECK_1026, m_bMinimizeDialog);
    DDX_Check(pDX, IDC_CHECK_1050, m_bConfirmFileName);
}

void CTransfersPage::OnChanged() {
    SetModified(TRUE);
}

void CTransfersPage::OnBrowse() {
    CFolderBrowser browser(this, CString(), CString(), kBrowseFlags);
    // A chosen path goes into the edit box alone; m_strDownloadPath takes it at the next saving
    // exchange. Cancel leaves the text and the modified mark as they were.
    if (browser.DoModal() != IDOK)
        return;
    ::SetDlgItemText(m_hWnd, IDC_EDIT_1000, browser.GetPath());
    SetModified(TRUE);
}

void CTransfersPage::OnApply() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteString("DownloadPath", m_strDownloadPath);
    general.WriteDWORD("ConfirmFileOverwrite", m_bConfirmOverwrite ? 1 : 0);
    general.WriteDWORD("ViewIncrementalImages", m_bViewImages ? 1 : 0);
    general.WriteDWORD("AutoLaunchDownload", m_bLaunchDownloads ? 1 : 0);
    general.WriteDWORD("DisplayTransferHistory", m_bShowHistory ? 1 : 0);
    general.WriteDWORD("MinimizeTransferDialog", m_bMinimizeDialog ? 1 : 0);
    // This value lives in the program's own profile, where CTransferSocket::ChooseFile reads it: 1
    // asks for a file name, 0 tries the download folder first. That test is for exactly 1, so any
    // nonzero BOOL becomes 1 here.
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt("Settings", "ConfirmFileSave", m_bConfirmFileName ? 1 : 0);
    SetModified(FALSE);
}
