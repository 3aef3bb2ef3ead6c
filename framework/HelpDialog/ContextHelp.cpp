// CContextHelp: context help for dialogs and property pages.
#include "framework/HelpDialog/ContextHelp.h"

#include "platform/docview/WinApp.h"
#include "platform/menu/Menu.h"
#include "platform/user/Wnd.h"

namespace {
// Every control without a topic of its own gets WinHelp's answer for such a control.
const DWORD g_noHelpIds[] = {0, 0};

LPCSTR HelpFilePath() {
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_pszHelpFilePath ? pApp->m_pszHelpFilePath : "";
}
} // namespace

void CContextHelp::Attach(CWnd* pOwner) {
    // A table that the owner set before this call is kept; only a null pointer is replaced, so
    // ShowTopic has a table to pass on.
    if (!m_pHelpIds)
        m_pHelpIds = g_noHelpIds;
    m_pOwner = pOwner;
}

void CContextHelp::ShowTopic(HWND hItem) {
    // Read before WinHelp runs, because the help window may take the activation.
    HWND hActive = GetActiveWindow();
    ::WinHelp(hItem, HelpFilePath(), HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(m_pHelpIds));
    SetActiveWindow(hActive);
}

LRESULT CContextHelp::OnHelp(const HELPINFO* pHelpInfo) {
    if (pHelpInfo)
        ShowTopic(static_cast<HWND>(pHelpInfo->hItemHandle));
    return 0;
}

LRESULT CContextHelp::OnContextMenu(HWND hWnd, LPARAM lPoint) {
    if (!m_pOwner)
        return 0;
    // The coordinates are signed: on a monitor left of the primary one the low word 0xFFF6 means
    // -10, not 65526.
    CPoint point(static_cast<SHORT>(LOWORD(lPoint)), static_cast<SHORT>(HIWORD(lPoint)));
    HWND hOwner = m_pOwner->GetSafeHwnd();
    HWND hItem = nullptr;
    CRect rcItem;
    if (hWnd != hOwner) {
        hItem = hWnd;
        GetWindowRect(hItem, &rcItem);
    } else {
        // The innermost control at the point wins: a check box inside a group box beats the box.
        for (HWND hChild = GetWindow(hOwner, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
            CRect rc;
            GetWindowRect(hChild, &rc);
            if (!rc.PtInRect(point))
                continue;
            // Only top and bottom are compared, and strictly. A check box from 30 to 50 replaces a
            // group box from 10 to 100, and the reverse order does not replace it, so the result
            // does not depend on which comes first.
            if (!hItem || (rc.top > rcItem.top && rc.bottom < rcItem.bottom)) {
                hItem = hChild;
                rcItem = rc;
            }
        }
    }
    if (!hItem)
        return 0;
    // Both coordinates are -1 when the menu was asked for by keyboard; it then opens at the middle
    // of the control.
    if (lPoint == -1 || (LOWORD(lPoint) == 0xFFFF && HIWORD(lPoint) == 0xFFFF))
        point = CPoint(rcItem.left + rcItem.Width() / 2, rcItem.top + rcItem.Height() / 2);
    // Stored before the menu opens, since the chosen command reaches hOwner as ID_WHATS_THIS
    // without naming the control, and OnWhatsThis reads it from here.
    m_hItemWnd = hItem;

    HMENU hMenu = CreatePopupMenu();
    InsertMenu(hMenu, 0, MF_BYPOSITION | MF_STRING, ID_WHATS_THIS, "&What's This?");
    TrackPopupMenu(hMenu, TPM_LEFTALIGN, point.x, point.y, 0, hOwner, nullptr);
    DestroyMenu(hMenu);
    return 0;
}

void CContextHelp::OnWhatsThis() {
    ShowTopic(m_hItemWnd);
}
