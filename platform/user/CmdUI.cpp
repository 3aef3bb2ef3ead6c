// CCmdUI: update routing and the default item state on the item's window.
#include "platform/user/CmdUI.h"

#include "platform/user/CmdTarget.h"
#include "platform/user/Wnd.h"

// Lets update handlers set the state of one command item and mirrors it on the window in m_pOther,
// if that window exists. DoUpdate offers the update first, then falls back to a default that
// depends on whether the command has a handler.
#define BM_SETCHECK 0x00F1

void CCmdUI::Enable(BOOL bOn) {
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->EnableWindow(bOn);
    // Set even without a window, so DoUpdate knows the state was decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return FALSE;
    // A TRUE left from an earlier update would suppress the fallback.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // System commands (0xF000 and up) are left alone.
    if (bDisableIfNoHndler && !m_bEnableChanged && m_nID < 0xF000) {
        AFX_CMDHANDLERINFO info{nullptr};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}
