// CMenu: the class library's face of a menu handle, the temporary faces that FromHandle makes, and CWnd's
// menu bar through it.
#include "platform/menu/Menu.h"

#include "platform/menu/Menu_p.h"
#include "platform/user/Wnd.h"

#include <memory>

using namespace orvmenu;

// Each menu handle has one CMenu to answer with: the attached object when there is one, else a
// wrapper made at the first request and kept in the table entry. Repeated calls therefore give the
// same pointer, and the lock spans lookup and creation so that two callers cannot make two
// wrappers. An unknown handle gives null.
CMenu* AfxMenuWrapper(HMENU hMenu) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr)
        return nullptr;
    if (pData->pPermanent != nullptr)
        return pData->pPermanent;
    if (!pData->pTemporary) {
        pData->pTemporary = std::make_unique<CMenu>();
        pData->pTemporary->m_hMenu = hMenu;
        // The table entry owns this wrapper, so its destructor must not destroy the menu in turn;
        // this flag is what the destructor tests.
        pData->pTemporary->m_bTemporary = TRUE;
    }
    return pData->pTemporary.get();
}

// An attached object owns its menu. Call Detach first when the menu is to outlive the object.
CMenu::~CMenu() {
    if (!m_bTemporary && m_hMenu != nullptr)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    return AfxMenuWrapper(hMenu);
}

// An object that already holds a handle refuses a second one and keeps the first. On failure
// nothing has changed.
BOOL CMenu::Attach(HMENU hMenu) {
    if (m_hMenu != nullptr || hMenu == nullptr)
        return FALSE;
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CMenuData* pData = FindOrFail(state, hMenu);
    if (pData == nullptr)
        return FALSE;
    m_hMenu = hMenu;
    // Only a permanent object is entered here, since the table does not own what pPermanent points
    // to.
    if (!m_bTemporary)
        pData->pPermanent = this;
    return TRUE;
}

// Hands the menu to the caller: with m_hMenu cleared, the destructor leaves it alone.
HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    // The handle may be null or no longer in the table, and a temporary wrapper is not the
    // attached object; in those cases the entry stays as it is.
    if (CMenuData* pData = Find(state, hMenu); pData != nullptr && pData->pPermanent == this)
        pData->pPermanent = nullptr;
    return hMenu;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    return LoadMenu(MAKEINTRESOURCE(nIDResource));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
    HMENU hMenu = ::LoadMenu(GetModuleHandle(nullptr), lpszResourceName);
    if (hMenu == nullptr)
        return FALSE;
    // The loaded menu has no owner until Attach takes it, so a refusal must destroy it. A second
    // LoadMenu on the same object ends here and returns FALSE, with the first menu still attached.
    if (!Attach(hMenu)) {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    // Detaching first leaves the object empty and ready for another Attach, and the table without
    // a pointer to it while the menu goes.
    HMENU hMenu = Detach();
    return hMenu != nullptr && ::DestroyMenu(hMenu);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
// The caller does not delete the result: it is the attached object or the wrapper that the table
// keeps.
CMenu* CMenu::GetSubMenu(int nPos) const {
    HMENU hSub = ::GetSubMenu(m_hMenu, nPos);
    return hSub != nullptr ? FromHandle(hSub) : nullptr;
}
UINT CMenu::GetMenuItemCount() const {
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int nPos) const {
    return ::GetMenuItemID(m_hMenu, nPos);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call has no buffer and only measures. For "Open" it gives 4, so the buffer has 5
    // bytes, the last for the terminator.
    const int nLength = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<char> buffer(static_cast<size_t>(nLength) + 1, '\0');
    const int nCopied = ::GetMenuString(m_hMenu, nIDItem, buffer.data(), nLength + 1, nFlags);
    rString = buffer.data();
    return nCopied;
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) {
    return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
}
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) {
    // The free function takes fByPos before the flags, the reverse of this method's order.
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}
// With TPM_RETURNCMD the result is the chosen command's id, or 0 for none, rather than success. A
// null pWnd fails, because the free function requires a window.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr,
                            lpRect);
}

CMenu* CWnd::GetMenu() const {
    HMENU hMenu = ::GetMenu(m_hWnd);
    return hMenu ? CMenu::FromHandle(hMenu) : nullptr;
}

// Null takes the bar off the window. The CMenu keeps its handle, so detach it if it goes before
// the window does.
BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu ? pMenu->GetSafeHmenu() : nullptr);
}

void CWnd::DrawMenuBar() {
    ::DrawMenuBar(m_hWnd);
}
