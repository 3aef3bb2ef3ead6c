/*
 * Drives a property sheet from its idle hook. Run stores the actions and installs the hook, which
 * then performs one action per idle call on the sheet and the page that is current at that moment.
 * When the actions are used up, the hook destroys the sheet and records that. The hook is shared
 * by all sheets and points to the script object, so the destructor removes it.
 */
#include "tests/support/SheetScript.h"

#include "platform/commctrl/PropSheet.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

CSheetScript::~CSheetScript() {
    AfxSetPropSheetIdleHook(nullptr);
}

void CSheetScript::Run(std::vector<ACTION> actions) {
    m_actions = std::move(actions);
    m_nNext = 0;
    m_bRanOut = false;
    AfxSetPropSheetIdleHook([this](HWND hSheet) -> BOOL {
        if (m_nNext < m_actions.size()) {
            HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            // The index moves on before the action runs, which is why Again steps back by one to
            // repeat it.
            m_actions[m_nNext++](hSheet, hPage);
            return TRUE;
        }
        m_bRanOut = true;
        DestroyWindow(hSheet);
        return FALSE;
    });
}

void CSheetScript::Again() {
    if (m_nNext > 0)
        --m_nNext;
}

CSheetScript::ACTION CSheetScript::Press(int nButton) {
    return [nButton](HWND hSheet, HWND) {
        // Posted, not sent, so the action returns before the sheet handles the button.
        PostMessage(hSheet, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
    };
}

CSheetScript::ACTION CSheetScript::Click(int nID) {
    return [nID](HWND, HWND hPage) {
        HWND hButton = GetDlgItem(hPage, nID);
        ASSERT_NE(hButton, nullptr) << nID;
        SendMessage(hButton, BM_CLICK, 0, 0);
    };
}

CSheetScript::ACTION CSheetScript::Select(int nPage) {
    return [nPage](HWND hSheet, HWND) { EXPECT_TRUE(SendMessage(hSheet, PSM_SETCURSEL, nPage, 0)); };
}

CSheetScript::ACTION CSheetScript::Type(int nID, const char* pszText) {
    // Only the pointer is kept, so the text must live until the action has run.
    return [nID, pszText](HWND, HWND hPage) { SetDlgItemText(hPage, nID, pszText); };
}
