// CTransferDlg: the modeless progress dialog of a download to disk, and its template.
#include "WEB/TransferDlg.h"

#include "WEB/WebObject.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/commctrl/CommCtrl.h"
#include "platform/dialog/DialogControls.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/WinUser.h"

namespace {

// Shows the progress of a download in a modeless dialog built from a template in memory. The
// constructor creates the window, and OnInitDialog, which runs during that creation, attaches the
// progress bar and the animation. The owner then reports through SetRange, SetPos and SetFileName.
// Cancel and close both lead to EndOwnersDownload, after which the dialog no longer exists.
const ORV_DLGITEM kTransferItems[] = {
    {"SysAnimate32", "", IDC_TRANSFER_ANIMATE, WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY, 0, 7,
     7, 40, 30},
    {"STATIC", "", IDC_TRANSFER_FILE, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 52, 8, 148, 9},
    {"STATIC", "", IDC_TRANSFER_FOLDER, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 52, 20, 148, 9},
    {"msctls_progress32", "", IDC_TRANSFER_PROGRESS, WS_VISIBLE | WS_BORDER, 0, 7, 42, 193, 10},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 75, 58, 57, 14},
};

const ORV_DLGTEMPLATE kTransferTemplate = {
    IDD_TRANSFER,
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
    0,
    0,
    0,
    207,
    79,
    "Transfering...",
    "MS Sans Serif",
    8,
    kTransferItems,
    static_cast<int>(sizeof(kTransferItems) / sizeof(kTransferItems[0])),
};

} // namespace

const ORV_DLGTEMPLATE& GetTransferDlgTemplate() {
    return kTransferTemplate;
}

BEGIN_MESSAGE_MAP(CTransferDlg, CHelpDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CTransferDlg::CTransferDlg(CWebObject* pOwner, const CString& strCaption, const CString& strPath,
                           CWnd* pParent)
    : CHelpDialog(IDD_TRANSFER, pParent), m_pOwner(pOwner) {
    // On failure the object lives on without a window; SetRange and SetPos then just store their
    // numbers and SetFileName returns at once.
    if (!CreateIndirect(&kTransferTemplate, pParent))
        return;
    SetWindowText(strCaption);
    // With moving and sizing masked out, what remains is the null insert-after handle, HWND_TOP,
    // which raises the dialog.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetFileName(strPath);
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    if (general.ReadDWORD("MinimizeTransferDialog") != 0)
        ShowWindow(SW_MINIMIZE);
}

CTransferDlg::~CTransferDlg() {
    // The controls are child windows that go with the dialog, so the wrappers give up their
    // handles before it is destroyed.
    m_progress.Detach();
    m_animate.Detach();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTransferDlg::OnInitDialog() {
    CHelpDialog::OnInitDialog();
    if (HWND hProgress = ::GetDlgItem(m_hWnd, IDC_TRANSFER_PROGRESS))
        m_progress.Attach(hProgress);
    if (HWND hAnimate = ::GetDlgItem(m_hWnd, IDC_TRANSFER_ANIMATE)) {
        m_animate.Attach(hAnimate);
        // ACS_AUTOPLAY in the template starts the clip once it is opened, so no play message
        // follows.
        m_animate.SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDR_TRANSFER_AVI)));
    }
    return TRUE;
}

void CTransferDlg::SetRange(int nRange) {
    m_nRange = nRange;
    // PBM_SETRANGE packs both limits into 16-bit halves, so nRange must not exceed 65535.
    if (m_progress.GetSafeHwnd())
        m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, nRange));
}

void CTransferDlg::SetPos(int nPos) {
    m_nPos = nPos;
    if (m_progress.GetSafeHwnd())
        m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos), 0);
}

// A colon counts only when there is no slash of either kind: "C:\DL\a.zip" and "C:a.zip" both give
// "A.ZIP".
CString CTransferDlg::GetFileLabel(const CString& strPath) {
    const std::string& s = strPath.str();
    size_t nCut = s.find_last_of("\\/");
    if (nCut == std::string::npos)
        nCut = s.rfind(':');
    CString strName(nCut == std::string::npos ? s : s.substr(nCut + 1));
    strName.MakeUpper();
    return strName;
}

CString CTransferDlg::GetFolderLabel(const CString& strPath) {
    // The folder is the text between the last two separators; a file in a root folder has none, and
    // then the root itself ("C:", or "" for the host's root) is named.
    const std::string& s = strPath.str();
    const size_t nLast = s.find_last_of("\\/");
    if (nLast == std::string::npos)
        return CString();
    // "C:\DL\SUB\a.zip" gives "To 'SUB'". For "/a.zip" nLast is 0 and nLast - 1 would wrap round,
    // making the search find the same slash again and the file name pass for the folder.
    const size_t nBefore = nLast == 0 ? std::string::npos : s.find_last_of("\\/", nLast - 1);
    const size_t nStart = nBefore == std::string::npos ? 0 : nBefore + 1;
    return CString("To '") + CString(s.substr(nStart, nLast - nStart)) + "'";
}

void CTransferDlg::SetFileName(const CString& strPath) {
    if (!m_hWnd)
        return;
    if (strPath.IsEmpty()) {
        SetDlgItemText(IDC_TRANSFER_FILE, "");
        SetDlgItemText(IDC_TRANSFER_FOLDER, "");
        return;
    }
    SetDlgItemText(IDC_TRANSFER_FILE, GetFileLabel(strPath));
    SetDlgItemText(IDC_TRANSFER_FOLDER, GetFolderLabel(strPath));
}

void CTransferDlg::EndOwnersDownload() {
    if (!m_pOwner)
        return;
    CWebObject* pOwner = m_pOwner;
    // Cleared before the call, so a second cancel or close arriving meanwhile finds no owner and
    // returns.
    m_pOwner = nullptr;
    // The owner deletes this dialog; nothing of it may be touched afterwards.
    pOwner->EndDownload(TRUE);
}

void CTransferDlg::OnCancel() {
    // The base handling needs a living dialog, so it comes before the owner is told.
    CHelpDialog::OnCancel();
    EndOwnersDownload();
}

void CTransferDlg::OnClose() {
    CHelpDialog::OnClose();
    EndOwnersDownload();
}
