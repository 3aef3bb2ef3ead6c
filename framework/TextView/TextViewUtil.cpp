// The text-view unit's shared functions.
#include "framework/TextView/TextViewUtil.h"

#include "platform/gdi/DC.h"
#include "platform/menu/Menu.h"
#include "platform/user/CmdTarget.h"

#include <cstring>

CHeapText DuplicateString(const char* pszText) {
    return pszText ? DuplicateString(pszText, static_cast<int>(std::strlen(pszText))) : CHeapText();
}

// A length of 0 still gives a one-byte block holding just the terminator, so an empty text stays
// distinct from the null returned for bad input or failed allocation. Exactly nLength bytes are
// read from pszText, which needs no terminator.
CHeapText DuplicateString(const char* pszText, int nLength) {
    if (!pszText || nLength < 0)
        return CHeapText();
    auto* p = static_cast<char*>(std::malloc(static_cast<size_t>(nLength) + 1));
    if (!p)
        return CHeapText();
    std::memcpy(p, pszText, static_cast<size_t>(nLength));
    p[nLength] = '\0';
    return CHeapText(p);
}

BOOL SetMenuItemDefault(CMenu* pMenu, UINT nID, UINT nState) {
    if (!pMenu)
        return FALSE;
    MENUITEMINFO mii{};
    mii.cbSize = 44;
    mii.fMask = MIIM_STATE;
    mii.fState = nState | MFS_DEFAULT;
    return ::SetMenuItemInfo(pMenu->GetSafeHmenu(), nID, FALSE, &mii);
}

int FontHeightFromPoints(int nPoints) {
    CDC dc;
    // Without a screen DC, 96 pixels per inch are assumed. Integer division drops the fraction: 10
    // points at 96 give -960 / 72 = -13.
    if (!dc.CreateCompatibleDC(nullptr))
        return -nPoints * 96 / 72;
    return -(nPoints * dc.GetDeviceCaps(LOGPIXELSY)) / 72;
}

CWaitCursorHolder::CWaitCursorHolder(CCmdTarget* pTarget) : m_pTarget(pTarget) {
    // A null target makes the holder do nothing at either end.
    if (m_pTarget)
        m_pTarget->BeginWaitCursor();
}

CWaitCursorHolder::~CWaitCursorHolder() {
    if (m_pTarget)
        m_pTarget->EndWaitCursor();
}
