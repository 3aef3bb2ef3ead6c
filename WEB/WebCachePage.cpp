// CWebCachePage: its dialog template, the settings it reads and writes, and Clear Now.
#include "WEB/WebCachePage.h"

#include "WEB/WebCache.h"
#include "platform/commctrl/CommCtrl.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBox.h"

#include <iterator>

namespace {

// Lays out the options page from static tables, fills its controls from the application's profile
// and writes the choices back. The constructor reads the "Settings" entries into the members
// before a window exists; OnInitDialog then sets up the controls. Radio and day values travel by
// data exchange, while the size slider updates its member as it moves. OnApply saves the four
// members and then has the cache read its settings again, so the order of those two steps matters.
// Clear Now acts on the cache at once, without waiting for OnApply.
const ORV_DLGITEM g_items[] = {
    {"BUTTON", "Caching", 0xFFFF, BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 110, 62},
    {"BUTTON", "&None", CWebCachePage::IDC_MODE_NONE, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
     0, 14, 20, 96, 10},
    {"BUTTON", "&Text", CWebCachePage::IDC_MODE_TEXT, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 14, 34, 96, 10},
    {"BUTTON", "Text and &Images", CWebCachePage::IDC_MODE_ALL, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 14, 48,
     96, 10},
    {"BUTTON", "Clearing", 0xFFFF, BS_GROUPBOX | WS_GROUP | WS_VISIBLE, 0, 124, 7, 119, 62},
    {"BUTTON", "Ne&ver", CWebCachePage::IDC_EXPIRY_NEVER,
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 131, 20, 100, 10},
    {"BUTTON", "After", CWebCachePage::IDC_EXPIRY_AFTER, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 131, 34, 32, 10},
    {"BUTTON", "After &Every Session", CWebCachePage::IDC_EXPIRY_SESSION, BS_AUTORADIOBUTTON | WS_VISIBLE, 0,
     131, 48, 100, 10},
    {"EDIT", "", CWebCachePage::IDC_DAYS, ES_NUMBER | WS_BORDER | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 165,
     32, 30, 12},
    {UPDOWN_CLASS, "", CWebCachePage::IDC_DAYS_SPIN, UDS_SETBUDDYINT | UDS_ARROWKEYS | WS_VISIBLE, 0, 195, 32,
     9, 12},
    {"STATIC", "Days", 0xFFFF, WS_VISIBLE, 0, 207, 34, 30, 10},
    {"BUTTON", "Maximum Cache &Size (percentage of drive space)", 0xFFFF, BS_GROUPBOX | WS_VISIBLE, 0, 7, 74,
     236, 40},
    {TRACKBAR_CLASS, "", CWebCachePage::IDC_SIZE, TBS_AUTOTICKS | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 14,
     88, 186, 18},
    {"STATIC", "", CWebCachePage::IDC_SIZE_LABEL, WS_VISIBLE, 0, 206, 92, 30, 10},
    {"BUTTON", "&Clear Now", CWebCachePage::IDC_CLEAR_NOW, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
     0, 7, 122, 60, 14},
};

// The item count is computed from g_items, so a control added there needs no change here.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {CWebCachePage::IDD, WS_CHILD | WS_CAPTION, 0, 0, 0, 250, 145, "Cache", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
// The final 1 is the number of entries in g_dialogs and has to grow with that array.
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

// Yields 0 when there is no application object or no such entry, which means no caching
// (MODE_NONE) and no expiry (EXPIRY_NEVER) for the two choices.
int Setting(LPCTSTR pszEntry) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, 0)) : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CWebCachePage, CPropSheetPage)
ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
END_MESSAGE_MAP()

HINSTANCE CWebCachePage::GetResourceHandle() {
    // A function-local static registers the table on the first call only; later pages get the same
    // handle.
    static const HINSTANCE s_hInstance = AfxRegisterResourceTable(&g_table);
    return s_hInstance;
}

CWebCachePage::CWebCachePage(CWebCache* pCache)
    : CPropSheetPage(IDD, GetResourceHandle()), m_nDays(Setting("Cache Expiry Time")),
      m_nMode(Setting("Cache Mode")), m_nExpiry(Setting("Cache Expiry")), m_nSize(Setting("Cache Size")),
      m_pCache(pCache) {}

// DDX_Radio counts buttons from the one named, in template order, up to the next WS_GROUP control.
// The index is stored directly as the setting, so the buttons must keep the order of CWebCache's
// enums: choosing "Text and Images", the third button, gives 2, which is MODE_ALL.
void CWebCachePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    DDX_Radio(pDX, IDC_MODE_NONE, m_nMode);
    DDX_Radio(pDX, IDC_EXPIRY_NEVER, m_nExpiry);
}

BOOL CWebCachePage::OnInitDialog() {
    const BOOL bResult = CPropSheetPage::OnInitDialog();
    // The base call has already run the data exchange, so the day controls can follow the expiry
    // choice: usable for "After" (1), disabled for 0 and 2.
    EnableDays(m_nExpiry == CWebCache::EXPIRY_DAYS);
    // The slider runs from 0 to 100, so its position is the percentage itself, with a tick every 5
    // steps.
    HWND hSize = ::GetDlgItem(m_hWnd, IDC_SIZE);
    ::SendMessage(hSize, TBM_SETRANGE, FALSE, MAKELONG(0, 100));
    ::SendMessage(hSize, TBM_SETTIC, 0, 50);
    ::SendMessage(hSize, TBM_SETTICFREQ, 5, 0);
    ::SendMessage(hSize, TBM_SETPOS, TRUE, m_nSize);
    UpdateSizeLabel();
    // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, the
    // reverse of the slider's range message, so this allows 0 to 9999 days.
    HWND hSpin = ::GetDlgItem(m_hWnd, IDC_DAYS_SPIN);
    ::SendMessage(hSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDC_DAYS)), 0);
    ::SendMessage(hSpin, UDM_SETRANGE, 0, MAKELONG(9999, 0));
    // Comes last, so that filling the controls does not leave the page marked as changed.
    SetModified(FALSE);
    return bResult;
}

void CWebCachePage::UpdateSizeLabel() {
    CString strLabel;
    // The doubled percent sign prints one: a size of 25 shows as "25%".
    strLabel.Format("%d%%", m_nSize);
    ::SetDlgItemText(m_hWnd, IDC_SIZE_LABEL, strLabel);
}

void CWebCachePage::EnableDays(BOOL bEnable) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DAYS), bEnable);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DAYS_SPIN), bEnable);
}

// A trackbar reports its movement to its parent as WM_HSCROLL with its own window handle in
// lParam; scroll messages from another source are ignored.
LRESULT CWebCachePage::OnHScrollMessage(WPARAM, LPARAM lParam) {
    HWND hSize = ::GetDlgItem(m_hWnd, IDC_SIZE);
    if (reinterpret_cast<HWND>(lParam) != hSize)
        return 0;
    SetModified(TRUE);
    // The position goes straight into the member, because DoDataExchange does not cover the slider
    // and OnApply saves m_nSize as it stands.
    m_nSize = static_cast<int>(::SendMessage(hSize, TBM_GETPOS, 0, 0));
    UpdateSizeLabel();
    return 0;
}

BOOL CWebCachePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Other notifications, such as edits in the day box, go to the base class.
    if (HIWORD(wParam) != BN_CLICKED)
        return CPropSheetPage::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_MODE_NONE:
    case IDC_MODE_TEXT:
    case IDC_MODE_ALL:
        SetModified(TRUE);
        return TRUE;
    case IDC_EXPIRY_NEVER:
    case IDC_EXPIRY_SESSION:
        // A day count has a meaning only for "After", so the other two choices lock the box and
        // its arrows.
        EnableDays(FALSE);
        SetModified(TRUE);
        return TRUE;
    case IDC_EXPIRY_AFTER:
        EnableDays(TRUE);
        SetModified(TRUE);
        return TRUE;
    case IDC_CLEAR_NOW:
        OnClearNow();
        return TRUE;
    default:
        return CPropSheetPage::OnCommand(wParam, lParam);
    }
}

void CWebCachePage::OnClearNow() {
    if (AfxMessageBox("This will permanently clear all items currently in the cache.  Continue?",
                      MB_YESNO | MB_ICONQUESTION) == IDYES &&
        m_pCache)
        m_pCache->ClearNow();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CLEAR_NOW), FALSE);
}

// The radio and day members hold what the last data exchange gave them; nothing here reads the
// controls.
void CWebCachePage::OnApply() {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->WriteProfileInt("Settings", "Cache Mode", m_nMode);
        pApp->WriteProfileInt("Settings", "Cache Size", m_nSize);
        pApp->WriteProfileInt("Settings", "Cache Expiry Time", m_nDays);
        pApp->WriteProfileInt("Settings", "Cache Expiry", m_nExpiry);
    }
    // Must follow the writes above, since the cache takes its new values from the stored settings.
    if (m_pCache)
        m_pCache->ReadSettings();
    SetModified(FALSE);
}
