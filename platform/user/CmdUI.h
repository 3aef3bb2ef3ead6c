// CCmdUI: the state of one menu item or tool-bar button that update handlers set.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CCmdTarget;
class CWnd;
class CMenu;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    // Each defaults to the item's window (m_pOther) when there is one; menus and bars derive their own.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    // Called by an update handler that wants the next target in the route to decide as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Offers the update to pTarget's route; with bDisableIfNoHndler, an item that no handler updates is
    // enabled only when some target handles its command. Returns TRUE when an update handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;    // not owned
    CMenu* m_pSubMenu = nullptr; // not owned
    CWnd* m_pOther = nullptr;    // not owned: the bar or window that shows the item
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};
