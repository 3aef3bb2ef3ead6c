// Menus: the handle table, and item editing by command and position and from templates. The menus on
// screen are in MenuDisplay.cpp, the class library's CMenu in MenuWrapper.cpp.
#include "platform/menu/Menu.h"

#include "platform/menu/Menu_p.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace orvmenu;

// Keeps menus in a handle table and lets callers build, edit and query them by HMENU. Public calls
// that touch the table fetch one shared state object, built on first use, and hold the table's
// lock while they work. They turn a command id or position into a location (menu, handle, index),
// then read or change the item there. The helpers that take the state as a parameter do no
// locking, so the lock must already be held. Pop-ups are menus in the same table, linked from
// items by handle, so searching and destroying recurse through them.
CMenuState& orvmenu::State() {
    static CMenuState s_state;
    return s_state;
}

// The table keeps ownership of the returned data. Use the pointer only under the lock, and not
// after the menu is removed. An unknown handle gives null and, unlike FindOrFail, sets no error
// here.
CMenuData* orvmenu::Find(CMenuState& state, HMENU hMenu) {
    std::unique_ptr<CMenuData>* ppData = state.m_menus.FindLocked(hMenu);
    return ppData != nullptr ? ppData->get() : nullptr;
}

// For handles that come straight from a caller, who then learns through GetLastError that the menu
// was the problem rather than the item.
CMenuData* orvmenu::FindOrFail(CMenuState& state, HMENU hMenu) {
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return pData;
}

// Searches depth first in item order, so a match inside a pop-up at position 0 wins over an equal
// id at position 1. A pop-up item itself never matches, since it is known by its handle and not by
// an id. loc is written only on success and may name a nested menu instead of hMenu. The depth
// limit ends the recursion should menus be linked in a loop.
bool orvmenu::FindCommand(CMenuState& state, HMENU hMenu, UINT nID, CLocation& loc, int nDepth) {
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr || nDepth > 32)
        return false;
    for (size_t i = 0; i < pData->items.size(); ++i) {
        const CItem& item = pData->items[i];
        if (item.nFlags & MF_POPUP) {
            if (FindCommand(state, item.hSubMenu, nID, loc, nDepth + 1))
                return true;
        } else if (!(item.nFlags & MF_SEPARATOR) && item.nID == nID) {
            loc = {pData, hMenu, i};
            return true;
        }
    }
    return false;
}

// Takes the menu out of the table first and its pop-ups after, so a handle met again further down
// is no longer found and the recursion stops there. pData keeps the items alive for the final loop
// and frees them on return.
bool orvmenu::DestroyLocked(CMenuState& state, HMENU hMenu, int nDepth) {
    std::unique_ptr<CMenuData> pData;
    if (nDepth > 32 || !state.m_menus.RemoveLocked(hMenu, &pData))
        return false;
    // The attached object outlives the menu, so its handle is cleared to keep it from naming a
    // menu that is gone.
    if (pData->pPermanent != nullptr)
        pData->pPermanent->m_hMenu = nullptr;
    // Drops each bar entry that shows this menu. erase returns the following entry, which is why
    // the loop has no step of its own.
    for (auto bar = state.m_bars.begin(); bar != state.m_bars.end();)
        bar = bar->second == hMenu ? state.m_bars.erase(bar) : std::next(bar);
    for (const CItem& item : pData->items)
        if (item.nFlags & MF_POPUP)
            DestroyLocked(state, item.hSubMenu, nDepth + 1);
    return true;
}

namespace {

// The state bits an item keeps; the rest of a call's flags say how to find or place it.
constexpr UINT kItemFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK;

// Without MF_BYPOSITION the item is taken as a command id, as MF_BYCOMMAND is 0 and cannot be
// tested for. A position counts in hMenu alone, while an id may be found in a nested pop-up, so
// callers must edit loc.pMenu and not the menu they passed in. The last error tells a bad handle
// from a missing item.
bool Locate(CMenuState& state, HMENU hMenu, UINT uItem, UINT uFlags, CLocation& loc) {
    CMenuData* pData = FindOrFail(state, hMenu);
    if (pData == nullptr)
        return false;
    if (uFlags & MF_BYPOSITION) {
        if (uItem >= pData->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        loc = {pData, hMenu, uItem};
        return true;
    }
    if (!FindCommand(state, hMenu, uItem, loc, 0)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    return true;
}

// True also when the two handles are equal, which is how a menu is kept from becoming its own
// pop-up.
bool Contains(CMenuState& state, HMENU hMenu, HMENU hWanted, int nDepth) {
    if (hMenu == hWanted)
        return true;
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr || nDepth > 32)
        return false;
    for (const CItem& item : pData->items)
        if ((item.nFlags & MF_POPUP) && Contains(state, item.hSubMenu, hWanted, nDepth + 1))
            return true;
    return false;
}

// The item a call describes; a pop-up must be a valid menu that does not contain hParent.
bool MakeItem(CMenuState& state, HMENU hParent, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem,
              CItem& item) {
    // Placement bits such as MF_BYPOSITION are dropped here, so they never show up in an item's
    // state.
    item.nFlags = uFlags & kItemFlags;
    // A separator takes neither text, id nor pop-up from the call. MF_POPUP has to go too, or
    // later searches would follow a handle that was never set.
    if (uFlags & MF_SEPARATOR) {
        item.nFlags &= ~MF_POPUP;
        return true;
    }
    item.strText = lpNewItem != nullptr ? lpNewItem : "";
    if (uFlags & MF_POPUP) {
        item.hSubMenu = reinterpret_cast<HMENU>(uIDNewItem);
        if (Find(state, item.hSubMenu) == nullptr) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        // Attaching a menu that already holds hParent would close a loop: if A opens B, then B may
        // not be given A as a pop-up.
        if (Contains(state, item.hSubMenu, hParent, 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        return true;
    }
    item.nID = static_cast<UINT>(uIDNewItem);
    return true;
}

HMENU NewMenu(bool bPopup) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    auto pData = std::make_unique<CMenuData>();
    pData->bPopup = bPopup;
    HMENU hMenu = state.m_menus.AddLocked(std::move(pData));
    if (hMenu == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return hMenu;
}

// The default mark is held apart from nFlags, so it is merged in only when the state is reported.
UINT StateOf(const CItem& item) {
    return item.nFlags | (item.bDefault ? MF_DEFAULT : 0);
}

} // namespace

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU hMenu) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    if (!DestroyLocked(state, hMenu, 0)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Uses Find because a handle that is no menu is a normal answer here, not an error to record.
BOOL IsMenu(HMENU hMenu) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    return Find(state, hMenu) != nullptr;
}

// Builds the menu from a flat list, with a stack of the menus still open; entries go to the one on
// top. For File (pop-up), Open, MF_END, Help the stack runs top; top, File; top, File; top; top,
// so Open lands in File and Help beside it. No lock is taken here, as each call below takes its
// own.
HMENU LoadMenuIndirect(const ORV_MENUITEM* pItems, int nItems) {
    if (pItems == nullptr && nItems > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU hTop = CreateMenu();
    std::vector<HMENU> open{hTop};
    for (int i = 0; i < nItems; ++i) {
        const ORV_MENUITEM& entry = pItems[i];
        // Only an entry whose flags are exactly MF_END closes a pop-up. One too many is ignored,
        // so the top menu always stays on the stack.
        if (entry.nFlags == MF_END) {
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        if (entry.nFlags & MF_POPUP) {
            HMENU hSub = CreatePopupMenu();
            // The pop-up is attached while still empty. Its items can follow later because the
            // parent stores just the handle.
            AppendMenu(open.back(), entry.nFlags & ~MF_END, reinterpret_cast<UINT_PTR>(hSub), entry.pszText);
            open.push_back(hSub);
        } else {
            AppendMenu(open.back(), entry.nFlags & ~MF_END, entry.nID, entry.pszText);
        }
    }
    return hTop;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
    // Null needs its own test: as a number it is 0, which IS_INTRESOURCE accepts.
    if (lpMenuName == nullptr || !IS_INTRESOURCE(lpMenuName)) {
        // Menus are known by number only.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const ORV_MENUTEMPLATE* pTemplate =
        FindMenuTemplate(hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(lpMenuName)));
    if (pTemplate == nullptr)
        return nullptr;
    return LoadMenuIndirect(pTemplate->pItems, pTemplate->nItems);
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    // kNotFound lies past the end of the items, and InsertMenu turns such a position into an
    // append. MF_BYPOSITION is forced so that it is not looked up as a command id.
    return InsertMenu(hMenu, kNotFound, (uFlags & ~MF_BYCOMMAND) | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CMenuData* pData = FindOrFail(state, hMenu);
    if (pData == nullptr)
        return FALSE;
    // Starts out as "append to hMenu". A valid position changes only the index, while a command id
    // replaces the whole location, perhaps with one in a nested pop-up.
    CLocation loc{pData, hMenu, pData->items.size()};
    if (uFlags & MF_BYPOSITION) {
        if (uPosition < pData->items.size())
            loc.nIndex = uPosition;
    } else if (!FindCommand(state, hMenu, uPosition, loc, 0)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    CItem item;
    // Checked against loc.hMenu, the menu that really receives the item, which by command need not
    // be hMenu.
    if (!MakeItem(state, loc.hMenu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    loc.pMenu->items.insert(loc.pMenu->items.begin() + static_cast<std::ptrdiff_t>(loc.nIndex), item);
    return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uPosition, uFlags, loc))
        return FALSE;
    CItem item;
    if (!MakeItem(state, loc.hMenu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    CItem& old = loc.pMenu->items[loc.nIndex];
    // The default mark and the item data are not part of the call's arguments, so they are carried
    // over from the old item.
    item.bDefault = old.bDefault;
    item.dwItemData = old.dwItemData;
    // Read before the item is overwritten, as the old handle is needed afterwards. Passing the
    // same pop-up again keeps it alive.
    const HMENU hOldSub = (old.nFlags & MF_POPUP) ? old.hSubMenu : nullptr;
    old = item;
    // A pop-up that the item no longer opens is gone, as Win32 frees it.
    if (hOldSub != nullptr && hOldSub != item.hSubMenu)
        DestroyLocked(state, hOldSub, 0);
    return TRUE;
}

namespace {

// Shared by DeleteMenu and RemoveMenu, which differ only in what happens to a pop-up: destroyed
// with all it opens, or left valid in the table for the caller.
BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool bDestroyPopup) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uPosition, uFlags, loc))
        return FALSE;
    // A copy, not a reference, because the erase below would leave a reference pointing at another
    // item or past the end.
    const CItem item = loc.pMenu->items[loc.nIndex];
    loc.pMenu->items.erase(loc.pMenu->items.begin() + static_cast<std::ptrdiff_t>(loc.nIndex));
    if (bDestroyPopup && (item.nFlags & MF_POPUP))
        DestroyLocked(state, item.hSubMenu, 0);
    return TRUE;
}

} // namespace

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, false);
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    // A negative position is turned away before the cast to unsigned and sets no error here.
    if (nPos < 0 || !Locate(state, hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, loc))
        return nullptr;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    return (item.nFlags & MF_POPUP) ? item.hSubMenu : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CMenuData* pData = FindOrFail(state, hMenu);
    return pData != nullptr ? static_cast<int>(pData->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (nPos < 0 || !Locate(state, hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, loc))
        return kNotFound;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    if (item.nFlags & MF_POPUP)
        return kNotFound;
    // Separators report 0 whatever their nID holds, since SetMenuItemInfo can write an id into
    // one.
    return (item.nFlags & MF_SEPARATOR) ? 0 : item.nID;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    // Emptied before the lookup, so the caller has a valid string even when the item is not found.
    if (lpString != nullptr && nMaxCount > 0)
        lpString[0] = '\0';
    if (!Locate(state, hMenu, uIDItem, uFlag, loc))
        return 0;
    const CString& strText = loc.pMenu->items[loc.nIndex].strText;
    const int nLength = strText.GetLength();
    if (lpString == nullptr)
        return nLength;
    if (nMaxCount <= 0)
        return 0;
    // Leaves room for the terminator: "Open" with nMaxCount 3 gives "Op" and returns 2.
    const int nCopy = std::min(nLength, nMaxCount - 1);
    std::memcpy(lpString, static_cast<LPCSTR>(strText), static_cast<size_t>(nCopy));
    lpString[nCopy] = '\0';
    return nCopy;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uId, uFlags, loc))
        return kNotFound;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    UINT nState = StateOf(item);
    // A pop-up also tells its item count in the high byte.
    if (item.nFlags & MF_POPUP)
        if (CMenuData* pSub = Find(state, item.hSubMenu))
            nState |= static_cast<UINT>(std::min<size_t>(pSub->items.size(), 0xFF)) << 8;
    return nState;
}

// uEnable both says how to find the item and carries its new state. MF_ENABLED is 0, so enabling
// simply means that neither bit is set again after the clearing.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uIDEnableItem, uEnable, loc))
        return -1;
    CItem& item = loc.pMenu->items[loc.nIndex];
    const UINT nPrevious = item.nFlags & (MF_GRAYED | MF_DISABLED);
    item.nFlags = (item.nFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(nPrevious);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uIDCheckItem, uCheck, loc))
        return kNotFound;
    CItem& item = loc.pMenu->items[loc.nIndex];
    const UINT nPrevious = item.nFlags & MF_CHECKED;
    // Only the check bit is replaced; the item's other flags stay as they are.
    item.nFlags = (item.nFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return nPrevious;
}

namespace {

// Makes the located item the default of its menu, or just clears the menu's default.
void SetDefaultLocked(CMenuData* pMenu, size_t nIndex, bool bDefault) {
    // Visits every item, so setting one default clears any earlier one. With bDefault false the
    // index does not matter.
    for (size_t i = 0; i < pMenu->items.size(); ++i)
        pMenu->items[i].bDefault = bDefault && i == nIndex;
}

} // namespace

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    // Handled before Locate, which would take the value for an item to look up.
    if (uItem == kNotFound) {
        CMenuData* pData = FindOrFail(state, hMenu);
        if (pData == nullptr)
            return FALSE;
        SetDefaultLocked(pData, 0, false);
        return TRUE;
    }
    CLocation loc;
    if (!Locate(state, hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, loc))
        return FALSE;
    // When the id is found in a pop-up, the default is set in that pop-up and hMenu's own default
    // is left alone.
    SetDefaultLocked(loc.pMenu, loc.nIndex, true);
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CMenuData* pData = FindOrFail(state, hMenu);
    // Each round looks at one menu and moves into the default item's pop-up if GMDI_GOINTOPOPUPS
    // asks for it. The limit ends the walk if menus are linked in a loop.
    for (int nDepth = 0; pData != nullptr && nDepth < 32; ++nDepth) {
        size_t i = 0;
        while (i < pData->items.size() && !pData->items[i].bDefault)
            ++i;
        if (i == pData->items.size())
            return kNotFound;
        const CItem& item = pData->items[i];
        // Applies at each level, so a grayed pop-up item also stops the way down unless
        // GMDI_USEDISABLED is given.
        if ((item.nFlags & (MF_GRAYED | MF_DISABLED)) && !(gmdiFlags & GMDI_USEDISABLED))
            return kNotFound;
        if ((item.nFlags & MF_POPUP) && (gmdiFlags & GMDI_GOINTOPOPUPS)) {
            CMenuData* pSub = Find(state, item.hSubMenu);
            if (pSub != nullptr) {
                pData = pSub;
                continue;
            }
        }
        // The position counts in the innermost menu reached, not in hMenu. By command, a pop-up
        // item has no id to give.
        return fByPos ? static_cast<UINT>(i) : ((item.nFlags & MF_POPUP) ? kNotFound : item.nID);
    }
    return kNotFound;
}

BOOL GetMenuItemInfo(HMENU hMenu, UINT uItem, BOOL fByPosition, LPMENUITEMINFO lpmii) {
    if (lpmii == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, loc))
        return FALSE;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    if (lpmii->fMask & (MIIM_STATE | MIIM_TYPE | MIIM_FTYPE)) {
        // MFS_GRAYED covers both the grayed and the disabled bit, so an item with either one
        // reports both.
        lpmii->fState = (item.nFlags & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0) |
                        (item.nFlags & MF_CHECKED) | (item.bDefault ? MFS_DEFAULT : 0);
        lpmii->fType = item.nFlags & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK);
    }
    if (lpmii->fMask & MIIM_ID)
        lpmii->wID = item.nID;
    if (lpmii->fMask & MIIM_SUBMENU)
        lpmii->hSubMenu = (item.nFlags & MF_POPUP) ? item.hSubMenu : nullptr;
    if (lpmii->fMask & MIIM_DATA)
        lpmii->dwItemData = item.dwItemData;
    if (lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) {
        const UINT nLength = static_cast<UINT>(item.strText.GetLength());
        // With no buffer, cch returns the full length, so a caller can ask first and then allocate
        // cch + 1. Otherwise it returns the count copied: "Options" with cch 5 gives "Opti" and
        // cch 4.
        if (lpmii->dwTypeData == nullptr || lpmii->cch == 0) {
            lpmii->cch = nLength;
        } else {
            const UINT nCopy = std::min(nLength, lpmii->cch - 1);
            std::memcpy(lpmii->dwTypeData, static_cast<LPCSTR>(item.strText), nCopy);
            lpmii->dwTypeData[nCopy] = '\0';
            lpmii->cch = nCopy;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU hMenu, UINT uItem, BOOL fByPosition, LPCMENUITEMINFO lpmii) {
    if (lpmii == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!Locate(state, hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, loc))
        return FALSE;
    // Tested before any field is written, so a refused pop-up leaves the item unchanged.
    if ((lpmii->fMask & MIIM_SUBMENU) && lpmii->hSubMenu != nullptr &&
        (Find(state, lpmii->hSubMenu) == nullptr || Contains(state, lpmii->hSubMenu, loc.hMenu, 0))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    CItem& item = loc.pMenu->items[loc.nIndex];
    // The type goes first because the text step below tests the new MF_SEPARATOR bit: an item
    // turned into a separator by this call keeps its old text.
    if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) {
        item.nFlags = (item.nFlags & ~(MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK)) |
                      (lpmii->fType & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK));
    }
    if (lpmii->fMask & (MIIM_TYPE | MIIM_STRING))
        if (!(item.nFlags & MF_SEPARATOR))
            item.strText = lpmii->dwTypeData != nullptr ? lpmii->dwTypeData : "";
    if (lpmii->fMask & MIIM_ID)
        item.nID = lpmii->wID;
    if (lpmii->fMask & MIIM_DATA)
        item.dwItemData = lpmii->dwItemData;
    if (lpmii->fMask & MIIM_SUBMENU) {
        // A pop-up that the item no longer opens stays the caller's, as with Win32.
        item.hSubMenu = lpmii->hSubMenu;
        // MF_POPUP must follow the handle, as the other functions trust hSubMenu only when that
        // flag is set.
        item.nFlags = lpmii->hSubMenu != nullptr ? (item.nFlags | MF_POPUP) : (item.nFlags & ~MF_POPUP);
    }
    // The three state bits are replaced as a group, so a bit absent from fState is cleared. Either
    // bit of MFS_GRAYED is stored as MF_GRAYED alone. Setting the default takes it from the menu's
    // other items, while leaving it out clears it on this item only.
    if (lpmii->fMask & MIIM_STATE) {
        item.nFlags = (item.nFlags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
                      ((lpmii->fState & MFS_GRAYED) ? MF_GRAYED : 0) | (lpmii->fState & MF_CHECKED);
        if (lpmii->fState & MFS_DEFAULT)
            SetDefaultLocked(loc.pMenu, loc.nIndex, true);
        else
            item.bDefault = false;
    }
    return TRUE;
}
