// The menu handle table (internal to platform/menu): the menus and their items, the windows' menu bars,
// and the lookups that the menu functions, the menus on screen and CMenu share.
#pragma once

#include "platform/classlib/String.h"
#include "platform/kernel/HandleTable.h"
#include "platform/menu/Menu.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvmenu {

// What GetMenuItemID and GetMenuState answer for an item that is not there.
constexpr UINT kNotFound = static_cast<UINT>(-1);

struct CItem {
    UINT nFlags = 0;
    UINT nID = 0;
    CString strText;
    HMENU hSubMenu = nullptr; // owned through the table when MF_POPUP
    ULONG_PTR dwItemData = 0;
    bool bDefault = false;
};

struct CMenuData {
    bool bPopup = false;
    std::vector<CItem> items;
    CMenu* pPermanent = nullptr;       // not owned: the CMenu attached to the handle
    std::unique_ptr<CMenu> pTemporary; // the FromHandle wrapper
};

typedef CHandleTable<std::unique_ptr<CMenuData>, HMENU, std::recursive_mutex> CMenuTable;

// The menus, and the windows' menu bars beside them under the menus' lock (CMenuTable::CLock).
struct CMenuState {
    CMenuTable m_menus{EHandleKind::Menu};
    std::unordered_map<HWND, HMENU> m_bars;
    std::unordered_set<HWND> m_watched;
    ORV_TRACKPOPUPHOOK m_trackHook;
};

// The process's one menu table.
CMenuState& State();
// The menu's data, or null for an invalid handle; with the table locked.
CMenuData* Find(CMenuState& state, HMENU hMenu);
// As Find, with ERROR_INVALID_MENU_HANDLE for an invalid handle.
CMenuData* FindOrFail(CMenuState& state, HMENU hMenu);

struct CLocation {
    CMenuData* pMenu = nullptr;
    HMENU hMenu = nullptr;
    size_t nIndex = 0;
};

// Depth first, as Win32 looks for a command; nDepth guards against menus that contain themselves.
bool FindCommand(CMenuState& state, HMENU hMenu, UINT nID, CLocation& loc, int nDepth);
// Removes the menu and its pop-ups from the table and from the menu bars; with the table locked.
bool DestroyLocked(CMenuState& state, HMENU hMenu, int nDepth);

} // namespace orvmenu
