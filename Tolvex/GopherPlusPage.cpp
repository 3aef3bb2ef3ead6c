// CGopherPlusPage: the texts go into the page whenever it paints, loses the focus or is clicked.
#include "Tolvex/GopherPlusPage.h"

#include "Tolvex/res/TolvexResources.h"
#include "platform/dialog/Dialog.h"

namespace {

const DWORD g_plusHelpIds[] = {1051,  53145, 1052,  53146, 1053,  53147, 1054,  53148, 1000,
                               53145, 1001,  53146, 1002,  53147, 1011,  53148, 0,     0};

} // namespace

BEGIN_MESSAGE_MAP(CGopherPlusPage, CPropSheetPage)
ON_WM_PAINT()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CGopherPlusPage::CGopherPlusPage() : CPropSheetPage(IDD_GOPHER_PLUS) {
    m_contextHelp.m_pHelpIds = g_plusHelpIds;
}

void CGopherPlusPage::DoDataExchange(CDataExchange* pDX) {
    CPropSheetPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_1000, m_strInfo);
    DDX_Text(pDX, IDC_EDIT_1001, m_strAdmin);
    DDX_Text(pDX, IDC_EDIT_1002, m_strViews);
    DDX_Text(pDX, IDC_EDIT_1011, m_strAbstract);
}

BOOL CGopherPlusPage::OnInitDialog() {
    CPropSheetPage::OnInitDialog();
    return TRUE;
}

void CGopherPlusPage::RefreshTexts() {
    // Writing the edits may paint them: the texts go in once per call.
    static BOOL s_bRefreshing = FALSE;
    if (!m_hWnd || s_bRefreshing)
        return;
    s_bRefreshing = TRUE;
    UpdateData(FALSE);
    s_bRefreshing = FALSE;
}

void CGopherPlusPage::OnPaint() {
    CPropSheetPage::OnPaint();
    RefreshTexts();
}

void CGopherPlusPage::OnKillFocus(CWnd* pNewWnd) {
    CPropSheetPage::OnKillFocus(pNewWnd);
    RefreshTexts();
}

void CGopherPlusPage::OnLButtonUp(UINT nFlags, CPoint point) {
    CPropSheetPage::OnLButtonUp(nFlags, point);
    RefreshTexts();
}
