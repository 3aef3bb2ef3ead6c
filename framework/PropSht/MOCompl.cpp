// MOCompl: its dialog template and the show/hide of the bars on apply.
#include "framework/PropSht/MOCompl.h"

#include "platform/dialog/WinDialog.h"
#include "platform/kernel/Module.h"
#include "platform/suitelibs/ToolBarArray.h"

#include <iterator>

namespace {

// Check box n, hidden until the page gives it a bar.
constexpr ORV_DLGITEM Box(int n) {
    // Rows are 14 dialog units apart: box 0 starts at y 22 and box 7 at 120, so the last one ends
    // at 130, inside the group box that reaches down to 143.
    return {"BUTTON",
            "",
            static_cast<UINT>(MOCompl::IDC_FIRSTBAR + n),
            BS_AUTOCHECKBOX | WS_TABSTOP,
            0,
            16,
            static_cast<short>(22 + 14 * n),
            200,
            10};
}

const ORV_DLGITEM g_items[] = {
    {"BUTTON", "Show these bars", 0xFFFF, BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 236, 136},
    Box(0),
    Box(1),
    Box(2),
    Box(3),
    Box(4),
    Box(5),
    Box(6),
    Box(7),
};
// One entry is the group box, the rest are check boxes. Raising MAXBARS without adding a Box row
// stops the build here instead of leaving listed bars without a control.
static_assert(std::size(g_items) == 1 + MOCompl::MAXBARS);

const ORV_DLGTEMPLATE g_dialogs[] = {
    {MOCompl::IDD, WS_CHILD | WS_CAPTION, 0, 0, 0, 250, 150, "Toolbars", "MS Sans Serif", 8, g_items,
     static_cast<int>(std::size(g_items))},
};
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};

} // namespace

HINSTANCE MOCompl::GetResourceHandle() {
    // The local static makes the registration run once. The constructor calls this while building
    // its base class, so the table is registered before the page record refers to it.
    static const HINSTANCE s_hInstance = AfxRegisterResourceTable(&g_table);
    return s_hInstance;
}

MOCompl::MOCompl(CToolBarArray* pToolBars)
    : CPropSheetPage(IDD, GetResourceHandle()), m_pToolBars(pToolBars) {}

int MOCompl::GetListedCount() const {
    if (!m_pToolBars)
        return 0;
    // Eleven bars give 8 and three bars give 3, so every index below the result has a box in the
    // template.
    return m_pToolBars->GetCount() < MAXBARS ? m_pToolBars->GetCount() : MAXBARS;
}

CString MOCompl::BarLabel(LPCSTR lpszTitle) {
    CString strLabel;
    for (LPCSTR p = lpszTitle ? lpszTitle : ""; *p; ++p) {
        if (*p == '&') {
            // A single mark is dropped, and so is one at the very end, where p[1] is the
            // terminating NUL. "&File && Edit:" becomes "File & Edit".
            if (p[1] != '&')
                continue;
            ++p; // "&&" is a plain "&"
        }
        strLabel += *p;
    }
    strLabel.TrimRight();
    // The trim above lets a colon followed by blanks be found; the trim below removes blanks that
    // stood before it. "Draw : " goes through "Draw :" and "Draw " to "Draw".
    if (!strLabel.IsEmpty() && strLabel[strLabel.GetLength() - 1] == ':')
        strLabel = strLabel.Left(strLabel.GetLength() - 1);
    strLabel.TrimRight();
    return strLabel;
}

BOOL MOCompl::OnInitDialog() {
    const BOOL bResult = CPropSheetPage::OnInitDialog();
    const int nListed = GetListedCount();
    // The loop covers all the boxes, not just the listed ones, because a box without a bar has to
    // be hidden and disabled here.
    for (int i = 0; i < MAXBARS; ++i) {
        HWND hBox = ::GetDlgItem(m_hWnd, IDC_FIRSTBAR + i);
        if (!hBox)
            continue;
        // An index below nListed also means that m_pToolBars is not null, since a null array
        // counts as 0 bars.
        CToolBar* pBar = i < nListed ? m_pToolBars->GetToolBar(i) : nullptr;
        if (!pBar) {
            ::ShowWindow(hBox, SW_HIDE);
            ::EnableWindow(hBox, FALSE);
            // A missing bar leaves a gap and the later ones do not move up. Box n must stand for
            // bar n, as OnApply pairs them by index.
            continue;
        }
        CString strTitle;
        pBar->GetWindowText(strTitle);
        const CString strLabel = BarLabel(strTitle);
        ::SetWindowText(hBox, strLabel);
        ::CheckDlgButton(m_hWnd, IDC_FIRSTBAR + i, pBar->IsVisible() ? BST_CHECKED : BST_UNCHECKED);
        ::ShowWindow(hBox, SW_SHOW);
    }
    return bResult;
}

void MOCompl::OnApply() {
    const int nListed = GetListedCount();
    for (int i = 0; i < nListed; ++i) {
        CToolBar* pBar = m_pToolBars->GetToolBar(i);
        // A box that does not exist would read as unticked and hide its bar, so such a bar is
        // skipped, as is one without a window.
        if (!pBar || !pBar->GetSafeHwnd() || !::GetDlgItem(m_hWnd, IDC_FIRSTBAR + i))
            continue;
        const BOOL bShow = ::IsDlgButtonChecked(m_hWnd, IDC_FIRSTBAR + i) == BST_CHECKED;
        // A bar already in the wanted state is left alone.
        if (bShow != pBar->IsVisible())
            pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    }
}

BOOL MOCompl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    // The accepted ids run from 30601 to 30608; other commands go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED && nID >= IDC_FIRSTBAR && nID < IDC_FIRSTBAR + MAXBARS) {
        SetModified(TRUE);
        return TRUE;
    }
    return CPropSheetPage::OnCommand(wParam, lParam);
}
