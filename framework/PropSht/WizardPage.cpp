// CWizardPage: wizard moves and jumps, the button states and the "Don't show this wizard again" box.
#include "framework/PropSht/WizardPage.h"

#include "framework/PropSht/WizardSheet.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/user/PaintDC.h"

namespace {

// The panel and the check box are laid out in dialog units of this font. A page template in
// another font would be scaled differently and no longer line up with them.
const char* const WIZARD_FACE = "MS Sans Serif";
const WORD WIZARD_POINTS = 8;

} // namespace

BEGIN_MESSAGE_MAP(CWizardPage, CPropSheetPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CWizardPage::CWizardPage(UINT nIDBitmap, COLORREF bkColour, UINT nIDTemplate, HINSTANCE hInstance)
    : CPropSheetPage(nIDTemplate, hInstance), m_bkColour(bkColour), m_nTemplateID(nIDTemplate) {
    const SIZE base = AfxGetDialogBaseUnits(WIZARD_FACE, WIZARD_POINTS);
    m_nBaseX = static_cast<int>(base.cx);
    m_nBaseY = static_cast<int>(base.cy);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height; adding half the divisor rounds to the nearest pixel. With a base of 6 by 13 the
    // panel is 482 / 4 = 120 wide and 1824 / 8 = 228 high.
    m_nPanelWidth = (m_nBaseX * 80 + 2) / 4;
    m_nPanelHeight = (m_nBaseY * 140 + 4) / 8;
    m_hBitmap = ::LoadBitmap(hInstance ? hInstance : GetModuleHandle(nullptr), MAKEINTRESOURCE(nIDBitmap));
}

CWizardPage::~CWizardPage() {
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    // The control is a child of the page window and is destroyed with it, so the member only lets
    // go of the handle.
    if (m_checkDontShow.m_hWnd)
        m_checkDontShow.Detach();
}

CWizardSheet* CWizardPage::GetWizardSheet() const {
    // Only a wizard sheet has the move state; a wizard page in an ordinary sheet has none.
    if (!m_pSheet || !(m_pSheet->m_psh.dwFlags & PSH_WIZARD))
        return nullptr;
    // The cast relies on the flag alone, so PSH_WIZARD may be set only on sheets that really are
    // CWizardSheet objects.
    return static_cast<CWizardSheet*>(m_pSheet);
}

BOOL CWizardPage::OnInitDialog() {
    CPropSheetPage::OnInitDialog();
    // The flag has to be set before the page window is created; setting it later adds no box.
    if (m_bShowCheckBox) {
        // The box starts 12 units to the right of the 80-unit panel and ends level with its bottom
        // at 140. With a base of 6 by 13 that is 138, 205, 414, 228 in pixels.
        const RECT rc{(92 * m_nBaseX + 2) / 4, (126 * m_nBaseY + 4) / 8, (276 * m_nBaseX + 2) / 4,
                      (140 * m_nBaseY + 4) / 8};
        m_checkDontShow.Create("Don't show this wizard again",
                               WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, rc, this,
                               IDC_WIZARD_DONTSHOW);
    }
    return TRUE;
}

void CWizardPage::SaveWizardSetting() {
    CWinApp* pApp = AfxGetApp();
    if (!m_bShowCheckBox || !m_checkDontShow.m_hWnd || !pApp)
        return;
    const BOOL bTicked = m_checkDontShow.GetCheck() == BST_CHECKED;
    // The entry says whether the wizard is to be shown, so a tick writes 0 and a cleared box
    // writes 1.
    pApp->WriteProfileInt(WIZARD_SECTION, WIZARD_ENTRY, bTicked ? 0 : 1);
}

BOOL CWizardPage::OnKillActive() {
    // Saving on every departure is what carries the tick to the next page, whose OnSetActive reads
    // it back from the profile.
    SaveWizardSetting();
    return TRUE;
}

BOOL CWizardPage::OnQueryCancel() {
    SaveWizardSetting();
    return TRUE;
}

BOOL CWizardPage::OnSetActive() {
    CWizardSheet* pSheet = GetWizardSheet();
    // PSN_WIZNEXT leaves 0 for a plain move or the template id of the page that jumped;
    // PSN_WIZBACK leaves -1. If page 101 jumps here, Back returns to 101. Arriving by Back keeps
    // the target this page stored earlier, which would otherwise be lost.
    if (pSheet && pSheet->m_nPrevPage != -1)
        m_nBackPage = static_cast<UINT>(pSheet->m_nPrevPage);
    CWinApp* pApp = AfxGetApp();
    if (m_bShowCheckBox && m_checkDontShow.m_hWnd && pApp) {
        // Both ways, so a box cleared on a later page is cleared here too when the user comes back.
        const BOOL bTicked = pApp->GetProfileInt(WIZARD_SECTION, WIZARD_ENTRY, 1) == 0;
        // A missing entry reads as 1, so the box starts cleared.
        m_checkDontShow.SetCheck(bTicked ? BST_CHECKED : BST_UNCHECKED);
    }
    DWORD dwButtons;
    if (m_bFirstPage && m_bLastPage)
        dwButtons = PSWIZB_FINISH;
    else if (m_bFirstPage)
        dwButtons = PSWIZB_NEXT;
    else if (m_bLastPage)
        dwButtons = PSWIZB_BACK | PSWIZB_FINISH;
    else
        dwButtons = PSWIZB_BACK | PSWIZB_NEXT;
    // Posted, not sent, so that the sheet sets the buttons after it has finished switching pages.
    if (m_pSheet && IsWindow(m_pSheet->m_hSheet))
        ::PostMessage(m_pSheet->m_hSheet, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwButtons));
    return TRUE;
}

void CWizardPage::OnPaint() {
    // Created before the early return because its construction validates the window; without it
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    BITMAP bm{};
    if (!m_hBitmap || !::GetObject(m_hBitmap, sizeof(bm), &bm))
        return;
    // The background is filled only when the picture is too small to cover the inside of the
    // frame.
    if (bm.bmWidth < m_nPanelWidth - 2 || bm.bmHeight < m_nPanelHeight - 2) {
        CBrush brush(m_bkColour);
        const CRect rc(1, 1, m_nPanelWidth - 2, m_nPanelHeight - 2);
        dc.FillRect(&rc, &brush);
    }
    CDC memDC;
    if (memDC.CreateCompatibleDC(&dc)) {
        HGDIOBJ hOld = memDC.SelectObject(m_hBitmap);
        // The picture is centred: one 100 pixels wide in a panel of 120 starts at 10. A larger one
        // gets a negative origin.
        dc.BitBlt((m_nPanelWidth - bm.bmWidth) / 2, (m_nPanelHeight - bm.bmHeight) / 2, bm.bmWidth,
                  bm.bmHeight, &memDC, 0, 0, SRCCOPY);
        // m_hBitmap must not stay selected in a device context, or the destructor could not delete
        // it.
        memDC.SelectObject(hOld);
    }
    // Sunken: light from the bottom right, shadow at the top left.
    const int nRight = m_nPanelWidth - 1;
    const int nBottom = m_nPanelHeight - 1;
    CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* pOldPen = dc.SelectObject(&highlight);
    dc.MoveTo(0, nBottom);
    dc.LineTo(nRight, nBottom);
    // LineTo leaves out its end point, so going on to row -1 colours the corner at row 0. The
    // shadow then starts above the bottom left corner and stops short of the right edge, so both
    // of those corners stay light.
    dc.LineTo(nRight, -1);
    dc.SelectObject(&shadow);
    dc.MoveTo(0, nBottom - 1);
    dc.LineTo(0, 0);
    dc.LineTo(nRight, 0);
    // The two pens are destroyed before dc, so neither may still be selected in it.
    dc.SelectObject(pOldPen);
}

// An override returns FALSE to stay on the page, or calls SetNextPage and returns TRUE to jump.
BOOL CWizardPage::OnWizardNext() {
    return TRUE;
}

BOOL CWizardPage::OnWizardBack() {
    return TRUE;
}

BOOL CWizardPage::OnWizardFinish() {
    return TRUE;
}

BOOL CWizardPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    NoteSheetWindow(pNMHDR);
    CWizardSheet* pSheet = GetWizardSheet();
    HWND hSheet = m_pSheet ? m_pSheet->m_hSheet : nullptr;
    switch (pNMHDR->code) {
    case PSN_WIZNEXT: {
        // The exchange comes first so that OnWizardNext sees current members.
        const BOOL bExchanged = UpdateData(TRUE);
        if (pSheet)
            pSheet->m_nPrevPage = 0;
        // Cleared on every Next, so a jump chosen on an earlier visit is not repeated unless
        // OnWizardNext asks for it again.
        m_nNextPage = 0;
        // Values that do not validate keep the user on the page (the user has been told).
        if (!bExchanged) {
            SetMessageResult(-1);
            break;
        }
        const BOOL bGo = OnWizardNext();
        // The message is sent, so the target's OnSetActive runs inside the call and needs
        // m_nPrevPage set beforehand. The -1 afterwards keeps the sheet from also making its
        // ordinary move to the following page.
        if (bGo && m_nNextPage) {
            if (pSheet)
                pSheet->m_nPrevPage = static_cast<int>(m_nTemplateID);
            ::SendMessage(hSheet, PSM_SETCURSELID, 0, static_cast<LPARAM>(m_nNextPage));
            SetMessageResult(-1);
        } else {
            SetMessageResult(bGo ? 0 : -1);
        }
        break;
    }
    case PSN_WIZBACK: {
        // The result is not checked: values that do not validate do not hold the user back here,
        // unlike on Next.
        UpdateData(TRUE);
        if (pSheet)
            pSheet->m_nPrevPage = -1;
        const BOOL bGo = OnWizardBack();
        // With no stored target the answer 0 lets the sheet go to the page before in its own
        // order.
        if (bGo && m_nBackPage) {
            ::SendMessage(hSheet, PSM_SETCURSELID, 0, static_cast<LPARAM>(m_nBackPage));
            SetMessageResult(-1);
        } else {
            SetMessageResult(bGo ? 0 : -1);
        }
        break;
    }
    case PSN_WIZFINISH: {
        SaveWizardSetting();
        const BOOL bExchanged = UpdateData(TRUE);
        // OnWizardFinish runs only after a successful exchange, and either one failing keeps the
        // wizard open. The check box setting has been saved by then in both cases.
        SetMessageResult(bExchanged && OnWizardFinish() ? 0 : -1);
        break;
    }
    default:
        // Activation, leaving and cancelling take this way to the base class, which calls the
        // hooks overridden above.
        return CPropSheetPage::OnNotify(wParam, lParam, pResult);
    }
    *pResult = TRUE;
    return TRUE;
}
