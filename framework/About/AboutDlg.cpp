// CAboutDlg: texts from the build, the memory and the active document; the icon; the hidden animation.
#include "framework/About/AboutDlg.h"

#include "framework/About/LocaleInfo.h"
#include "framework/About/ModifierState.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Icon.h"
#include "platform/kernel/MemoryStatus.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Prepares the About box's texts in the constructor, and data exchange then puts them into the
// dialog's controls. OnInitDialog adds the icon and a hidden animation window. A double click with
// Shift, Ctrl and Alt held shows and plays the animation, and its stop notification hides it
// again; m_bStarting links those two handlers. The build line is made from the date and time
// strings the caller passes in.
constexpr UINT IDD_ABOUT = 129;
constexpr int IDC_ABOUT_TITLE = 10;
constexpr int IDC_ABOUT_VERSION = 11;
constexpr int IDC_ABOUT_BUILD = 12;
constexpr int IDC_ABOUT_NOTICE = 13;
constexpr int IDC_ABOUT_ANIMATION = 103;
constexpr int IDC_ABOUT_MEMORY = 104;
constexpr int IDC_ABOUT_FREE = 105;

const char kNotice[] = "Orvanta internet suite. Copyright (c) 1995 Brelmont.";
const char kVersion[] = "Version 1.0  (Beta-1 Release)";
// Three letters per month without separators, so month i, counted from 0, starts at offset 3 * i.
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// 1-12; a name not among the months is January. Only whole names count, so "anF" is no month.
int MonthNumber(const CString& strName) {
    // "Mar" matches at i = 2, offset 6, and gives 3. The length test sends an empty or cut-off
    // name to the fallback.
    for (int i = 0; i < 12 && strName.GetLength() == 3; ++i)
        if (std::strncmp(kMonths + 3 * i, strName, 3) == 0)
            return i + 1;
    return 1;
}

CString ActiveDocumentTitle() {
    CWinApp* pApp = AfxGetApp();
    // The cast also gives null when the main window is no frame window; a missing link anywhere in
    // this chain leaves the title empty.
    auto* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->m_pMainWnd) : nullptr;
    CDocument* pDoc = pFrame ? pFrame->GetActiveDocument() : nullptr;
    CDocTemplate* pTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
    CString strTitle;
    if (pTemplate)
        pTemplate->GetDocString(strTitle, CDocTemplate::windowTitle);
    return strTitle;
}

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_LBUTTONDBLCLK()
ON_CONTROL(ACN_STOP, IDC_ABOUT_ANIMATION, OnAnimationStop)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(UINT nIconID, UINT nAnimationID, LPCTSTR lpszTime, LPCTSTR lpszDate)
    : CDialog(IDD_ABOUT, nullptr, g_hResourceModule), m_nIconID(nIconID), m_nAnimationID(nAnimationID) {
    // The icon comes from the running program's own module, while the dialog template comes from
    // g_hResourceModule.
    m_hIcon = ::LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(nIconID));
    m_strNotice = kNotice;
    m_strVersion = kVersion;
    m_strTitle = ActiveDocumentTitle();

    CLocaleInfo locale;
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    // FormatNumber takes a LONG, so the figure is capped at 0x7FFFFFFF below rather than turning
    // negative.
    const SIZE_T nKilobytes = status.dwTotalPhys / 1024;
    m_strMemory.Format(
        "%s KB", locale.FormatNumber(nKilobytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(nKilobytes))
                     .GetString());
    // dwMemoryLoad is the percentage in use: a load of 40 is shown as "60% Free".
    m_strFree.Format("%s%% Free",
                     locale.FormatNumber(100 - static_cast<LONG>(status.dwMemoryLoad)).GetString());
    m_strBuild = FormatBuildLine(lpszTime, lpszDate);
}

// For "Mar 15 1995" the sum is 15 + 31 + 28 - 24 = 50.
long CAboutDlg::GetBuildNumber(LPCTSTR lpszDate) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const CString strDate(lpszDate ? lpszDate : "");
    const int nMonth = MonthNumber(strDate.Left(3));
    // A one-digit day is padded with a blank, which atoi skips: "Jan  5 1995" gives 5.
    long nBuild = std::atoi(strDate.Mid(4, 2));
    for (int i = 0; i < nMonth - 1; ++i)
        nBuild += kDays[i];
    nBuild -= 24;
    // Builds in the first days of January would come out negative.
    return nBuild < 0 ? 0 : nBuild;
}

CString CAboutDlg::FormatBuildLine(LPCTSTR lpszTime, LPCTSTR lpszDate) {
    const CString strDate(lpszDate ? lpszDate : "");
    const CString strTime(lpszTime ? lpszTime : "");
    struct tm day {};
    // struct tm counts years from 1900 and months from 0, so "Mar 15 1995" becomes 95, 2 and 15.
    day.tm_year = std::atoi(strDate.Mid(7, 4)) - 1900;
    day.tm_mon = MonthNumber(strDate.Left(3)) - 1;
    day.tm_mday = std::atoi(strDate.Mid(4, 2));
    // Lets mktime work out for itself whether daylight saving time applies on that day.
    day.tm_isdst = -1;
    CLocaleInfo locale;
    CString strLine;
    // mktime reads the day as local time, so FormatDate must split it as local time too (FALSE),
    // or the date could shift by a day. A time of "14:05:00" contributes only its hour, as in
    // "Build 50.14".
    strLine.Format("Build %lu.%s (%s)", static_cast<unsigned long>(GetBuildNumber(lpszDate)),
                   strTime.Left(2).GetString(), locale.FormatDate(mktime(&day), FALSE).GetString());
    return strLine;
}

INT_PTR CAboutDlg::DoModal() {
    if (!m_hTemplateInstance)
        return -1;
    return CDialog::DoModal();
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    // Created without WS_VISIBLE, so it stays unseen until the double click shows it.
    m_wndAnimate.Create(WS_CHILD | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY,
                        CRect(40, 15, 40 + 150, 15 + 85), this, IDC_ABOUT_ANIMATION);
    m_wndIcon.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, CRect(6, 12, 6 + 18, 12 + 20), this, 0xFFFF);
    m_wndIcon.SetIcon(m_hIcon);
    CString strCaption;
    strCaption.Format("About %s", m_strTitle.GetString());
    SetWindowText(strCaption);
    return TRUE;
}

// The strings were fixed in the constructor; the exchange recomputes nothing, so the memory
// figures are those of that moment.
void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_ABOUT_BUILD, m_strBuild);
    DDX_Text(pDX, IDC_ABOUT_NOTICE, m_strNotice);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_ABOUT_MEMORY, m_strMemory);
    DDX_Text(pDX, IDC_ABOUT_FREE, m_strFree);
}

void CAboutDlg::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (IsModifierState(TRUE, TRUE, TRUE) && m_nAnimationID != 0 && m_wndAnimate.GetSafeHwnd()) {
        // The auto-play of the open and the restart for one pass each report a stop that is no end.
        m_bStarting = TRUE;
        m_wndAnimate.ShowWindow(SW_RESTORE);
        m_wndAnimate.Open(m_nAnimationID);
        // Plays from the first frame to the last, which 0xFFFF stands for, once.
        m_wndAnimate.Play(0, 0xFFFF, 1);
        m_bStarting = FALSE;
    }
    CDialog::OnLButtonDblClk(nFlags, point);
}

void CAboutDlg::OnAnimationStop() {
    // Hiding the window on a stop reported during the start would make the pass that follows
    // invisible.
    if (!m_bStarting)
        m_wndAnimate.ShowWindow(SW_HIDE);
}
