// CWebTransfersPage: the Transfers page of the Web Options sheet.
#include "WEB/WebTransfersPage.h"

#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/folder/FolderBrowser.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"

// Lets the user edit the download settings, which are held in members between the registry and the
// controls. The constructor loads them, DoDataExchange moves them to and from the controls, and
// OnApply writes them back. A change in a control only marks the page modified. OnApply stores the
// members as they stand, so an exchange from the controls has to come before it.
BEGIN_MESSAGE_MAP(CWebTransfersPage, CPropSheetPage)
ON_EN_CHANGE(IDC_DOWNLOAD_PATH, OnChanged)
ON_COMMAND_RANGE(IDC_CONFIRM_OVERWRITE, IDC_SHOW_HISTORY, OnOptionClicked)
ON_BN_CLICKED(IDC_CONFIRM_FILENAME, OnChanged)
ON_BN_CLICKED(IDC_DOWNLOAD_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CWebTransfersPage::CWebTransfersPage() : CPropSheetPage(IDD_TRANSFERS_PAGE) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    m_strDownloadPath = general.ReadString(CString("DownloadPath"));
    m_bAutoLaunch = general.ReadDWORD("AutoLaunchDownload") != 0;
    m_bShowHistory = general.ReadDWORD("DisplayTransferHistory") != 0;
    m_bMinimizeDialog = general.ReadDWORD("MinimizeTransferDialog") != 0;
    m_bConfirmOverwrite = general.ReadDWORD("ConfirmFileOverwrite") != 0;
    m_bViewImages = general.ReadDWORD("ViewIncrementalImages") != 0;
    CWinApp* pApp = AfxGetApp();
    // This setting lives in the application's profile, not under the general key, and is on when
    // nothing is stored or there is no application object.
    m_bConfirmFilename = pApp ? pApp->GetProfileInt("Settings", "Confirm Filename", 1) != 0 : TRUE;
}

CWebTransfersPage::~CWebTransfersPage() = default;

// One list serves both directions: pDX tells whether the controls are filled or read.
void CWebTransfersPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DOWNLOAD_PATH, m_strDownloadPath);
    DDX_Check(pDX, IDC_AUTO_LAUNCH, m_bAutoLaunch);
    DDX_Check(pDX, IDC_SHOW_HISTORY, m_bShowHistory);
    DDX_Check(pDX, IDC_MINIMIZE_DIALOG, m_bMinimizeDialog);
    DDX_Check(pDX, IDC_CONFIRM_OVERWRITE, m_bConfirmOverwrite);
    DDX_Check(pDX, IDC_VIEW_IMAGES, m_bViewImages);
    DDX_Check(pDX, IDC_CONFIRM_FILENAME, m_bConfirmFilename);
}

void CWebTransfersPage::OnChanged() {
    SetModified(TRUE);
}

void CWebTransfersPage::OnOptionClicked(UINT) {
    SetModified(TRUE);
}

// The chosen folder goes to the member and straight to its control. A full exchange towards the
// controls would overwrite ticks the members do not hold yet. Cancelling leaves both as they were.
void CWebTransfersPage::OnBrowse() {
    CFolderBrowser browser(AfxGetMainWnd(), CString(), CString(), 9);
    if (browser.DoModal() != IDOK)
        return;
    m_strDownloadPath = browser.GetPath();
    ::SetDlgItemText(m_hWnd, IDC_DOWNLOAD_PATH, m_strDownloadPath);
    SetModified(TRUE);
}

// The value names must match those the constructor reads, or a setting would be lost at the next
// opening.
void CWebTransfersPage::OnApply() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("ConfirmFileOverwrite", m_bConfirmOverwrite ? 1 : 0);
    general.WriteDWORD("ViewIncrementalImages", m_bViewImages ? 1 : 0);
    general.WriteDWORD("AutoLaunchDownload", m_bAutoLaunch ? 1 : 0);
    general.WriteDWORD("DisplayTransferHistory", m_bShowHistory ? 1 : 0);
    general.WriteDWORD("MinimizeTransferDialog", m_bMinimizeDialog ? 1 : 0);
    general.WriteString("DownloadPath", m_strDownloadPath);
    // Without an application object this one setting is not stored, though the others are.
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt("Settings", "Confirm Filename", m_bConfirmFilename ? 1 : 0);
    SetModified(FALSE);
}
