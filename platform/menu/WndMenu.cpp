// CWnd's menu bar: the menu functions of a window through the class library's CMenu.
#include "platform/menu/Menu.h"
#include "platform/user/Wnd.h"

CMenu* CWnd::GetMenu() const {
    HMENU hMenu = ::GetMenu(m_hWnd);
    return hMenu ? CMenu::FromHandle(hMenu) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu ? pMenu->GetSafeHmenu() : nullptr);
}

void CWnd::DrawMenuBar() {
    ::DrawMenuBar(m_hWnd);
}
