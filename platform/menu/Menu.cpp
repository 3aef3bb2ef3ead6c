// Menus: the handle table, item editing by command and position, templates, pop-up tracking on QMenu,
// the menu bar of frames on QMenuBar and the CCmdUI updates of menu items.
#include "platform/menu/Menu.h"

#include "platform/kernel/Trace.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/CmdTarget.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The state bits an item keeps; the rest of a call's flags say how to find or place it.
constexpr UINT kItemFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK;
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

struct CMenuState {
    std::recursive_mutex m_mutex;
    std::unordered_map<HMENU, std::unique_ptr<CMenuData>> m_menus;
    uintptr_t m_nNext = 0x20000;
    std::unordered_map<HWND, HMENU> m_bars;
    std::unordered_set<HWND> m_watched;
    ORV_TRACKPOPUPHOOK m_trackHook;
};

CMenuState& State() {
    static CMenuState s_state;
    return s_state;
}

CMenuData* Find(CMenuState& state, HMENU hMenu) {
    auto it = state.m_menus.find(hMenu);
    return it != state.m_menus.end() ? it->second.get() : nullptr;
}

CMenuData* FindOrFail(CMenuState& state, HMENU hMenu) {
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return pData;
}

struct CLocation {
    CMenuData* pMenu = nullptr;
    HMENU hMenu = nullptr;
    size_t nIndex = 0;
};

// Depth first, as Win32 looks for a command; nDepth guards against menus that contain themselves.
bool FindCommand(CMenuState& state, HMENU hMenu, UINT nID, CLocation& loc, int nDepth) {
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
    item.nFlags = uFlags & kItemFlags;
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
    std::lock_guard lock(state.m_mutex);
    HMENU hMenu = reinterpret_cast<HMENU>(state.m_nNext);
    state.m_nNext += 4;
    auto pData = std::make_unique<CMenuData>();
    pData->bPopup = bPopup;
    state.m_menus.emplace(hMenu, std::move(pData));
    return hMenu;
}

bool DestroyLocked(CMenuState& state, HMENU hMenu, int nDepth) {
    auto it = state.m_menus.find(hMenu);
    if (it == state.m_menus.end() || nDepth > 32)
        return false;
    std::unique_ptr<CMenuData> pData = std::move(it->second);
    state.m_menus.erase(it);
    if (pData->pPermanent != nullptr)
        pData->pPermanent->m_hMenu = nullptr;
    for (auto bar = state.m_bars.begin(); bar != state.m_bars.end();)
        bar = bar->second == hMenu ? state.m_bars.erase(bar) : std::next(bar);
    for (const CItem& item : pData->items)
        if (item.nFlags & MF_POPUP)
            DestroyLocked(state, item.hSubMenu, nDepth + 1);
    return true;
}

UINT StateOf(const CItem& item) {
    return item.nFlags | (item.bDefault ? MF_DEFAULT : 0);
}

// The items of a menu as they are now, so that Qt is built without the table's lock.
std::vector<CItem> Snapshot(HMENU hMenu) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = Find(state, hMenu);
    return pData != nullptr ? pData->items : std::vector<CItem>();
}

void SendCommand(HWND hWnd, UINT nID) {
    if (IsWindow(hWnd))
        ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void InitPopup(HWND hWndOwner, HMENU hMenu, UINT nIndex) {
    if (IsWindow(hWndOwner))
        ::SendMessage(hWndOwner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu),
                      MAKELPARAM(nIndex, FALSE));
}

QAction* AddItem(QWidget* pWidget, const CItem& item, HWND hWndOwner, bool bSendCommands) {
    auto* pAction = new QAction(AfxToQString(item.strText), pWidget);
    pAction->setData(item.nID);
    pAction->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
    if (item.nFlags & MF_CHECKED) {
        pAction->setCheckable(true);
        pAction->setChecked(true);
    }
    if (item.bDefault) {
        QFont font = pAction->font();
        font.setBold(true);
        pAction->setFont(font);
    }
    // Qt's own check toggling is not the menu's state: the next opening rebuilds from the handle.
    if (bSendCommands) {
        const UINT nID = item.nID;
        QObject::connect(pAction, &QAction::triggered, pAction,
                         [hWndOwner, nID] { SendCommand(hWndOwner, nID); });
    }
    pWidget->addAction(pAction);
    return pAction;
}

void FillQMenu(QMenu* pQMenu, HMENU hMenu, HWND hWndOwner, bool bSendCommands);

QMenu* AddPopup(QWidget* pParent, const CItem& item, HWND hWndOwner, bool bSendCommands, UINT nIndex) {
    auto* pSub = new QMenu(AfxToQString(item.strText), pParent);
    pSub->menuAction()->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
    const HMENU hSub = item.hSubMenu;
    // Its items are built each time it opens, after the owner has updated them.
    QObject::connect(pSub, &QMenu::aboutToShow, pSub, [pSub, hSub, hWndOwner, bSendCommands, nIndex] {
        InitPopup(hWndOwner, hSub, nIndex);
        FillQMenu(pSub, hSub, hWndOwner, bSendCommands);
    });
    pParent->addAction(pSub->menuAction());
    return pSub;
}

void FillQMenu(QMenu* pQMenu, HMENU hMenu, HWND hWndOwner, bool bSendCommands) {
    pQMenu->clear();
    for (QMenu* pChild : pQMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete pChild;
    const std::vector<CItem> items = Snapshot(hMenu);
    for (UINT i = 0; i < items.size(); ++i) {
        const CItem& item = items[i];
        if (item.nFlags & MF_SEPARATOR)
            pQMenu->addSeparator();
        else if (item.nFlags & MF_POPUP)
            AddPopup(pQMenu, item, hWndOwner, bSendCommands, i);
        else
            AddItem(pQMenu, item, hWndOwner, bSendCommands);
    }
}

// The id when it names an enabled command item of the menu, else 0.
UINT ChosenCommand(HMENU hMenu, UINT nID) {
    if (nID == 0)
        return 0;
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!FindCommand(state, hMenu, nID, loc, 0))
        return 0;
    return (loc.pMenu->items[loc.nIndex].nFlags & (MF_GRAYED | MF_DISABLED)) ? 0 : nID;
}

void WatchWindow(HWND hWnd) {
    CMenuState& state = State();
    {
        std::lock_guard lock(state.m_mutex);
        if (!state.m_watched.insert(hWnd).second)
            return;
    }
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (pWidget == nullptr)
        return;
    // The window's menu goes with the window, unless the handle already names a new window.
    QObject::connect(pWidget, &QObject::destroyed, [hWnd] {
        CMenuState& s = State();
        std::lock_guard lock(s.m_mutex);
        s.m_watched.erase(hWnd);
        if (IsWindow(hWnd))
            return;
        auto it = s.m_bars.find(hWnd);
        if (it != s.m_bars.end()) {
            HMENU hMenu = it->second;
            s.m_bars.erase(it);
            DestroyLocked(s, hMenu, 0);
        }
    });
}

// The CCmdUI of one menu item, addressed by position so that equal ids in one menu stay apart.
class CMenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int nCheck) override {
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override {
        const UINT nState = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
        if (nState == kNotFound)
            return;
        ::ModifyMenu(m_pMenu->m_hMenu, m_nIndex,
                     MF_BYPOSITION | MF_STRING |
                         (nState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK)),
                     m_nID, lpszText);
    }
};

} // namespace

CMenu* AfxMenuWrapper(HMENU hMenu) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = Find(state, hMenu);
    if (pData == nullptr)
        return nullptr;
    if (pData->pPermanent != nullptr)
        return pData->pPermanent;
    if (!pData->pTemporary) {
        pData->pTemporary = std::make_unique<CMenu>();
        pData->pTemporary->m_hMenu = hMenu;
        pData->pTemporary->m_bTemporary = TRUE;
    }
    return pData->pTemporary.get();
}

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU hMenu) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    if (!DestroyLocked(state, hMenu, 0)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    return Find(state, hMenu) != nullptr;
}

HMENU LoadMenuIndirect(const ORV_MENUITEM* pItems, int nItems) {
    if (pItems == nullptr && nItems > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU hTop = CreateMenu();
    std::vector<HMENU> open{hTop};
    for (int i = 0; i < nItems; ++i) {
        const ORV_MENUITEM& entry = pItems[i];
        if (entry.nFlags == MF_END) {
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        if (entry.nFlags & MF_POPUP) {
            HMENU hSub = CreatePopupMenu();
            AppendMenu(open.back(), entry.nFlags & ~MF_END, reinterpret_cast<UINT_PTR>(hSub), entry.pszText);
            open.push_back(hSub);
        } else {
            AppendMenu(open.back(), entry.nFlags & ~MF_END, entry.nID, entry.pszText);
        }
    }
    return hTop;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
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
    return InsertMenu(hMenu, kNotFound, (uFlags & ~MF_BYCOMMAND) | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = FindOrFail(state, hMenu);
    if (pData == nullptr)
        return FALSE;
    CLocation loc{pData, hMenu, pData->items.size()};
    if (uFlags & MF_BYPOSITION) {
        if (uPosition < pData->items.size())
            loc.nIndex = uPosition;
    } else if (!FindCommand(state, hMenu, uPosition, loc, 0)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    CItem item;
    if (!MakeItem(state, loc.hMenu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    loc.pMenu->items.insert(loc.pMenu->items.begin() + static_cast<std::ptrdiff_t>(loc.nIndex), item);
    return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!Locate(state, hMenu, uPosition, uFlags, loc))
        return FALSE;
    CItem item;
    if (!MakeItem(state, loc.hMenu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    CItem& old = loc.pMenu->items[loc.nIndex];
    item.bDefault = old.bDefault;
    item.dwItemData = old.dwItemData;
    const HMENU hOldSub = (old.nFlags & MF_POPUP) ? old.hSubMenu : nullptr;
    old = item;
    // A pop-up that the item no longer opens is gone, as Win32 frees it.
    if (hOldSub != nullptr && hOldSub != item.hSubMenu)
        DestroyLocked(state, hOldSub, 0);
    return TRUE;
}

namespace {

BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool bDestroyPopup) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!Locate(state, hMenu, uPosition, uFlags, loc))
        return FALSE;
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
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (nPos < 0 || !Locate(state, hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, loc))
        return nullptr;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    return (item.nFlags & MF_POPUP) ? item.hSubMenu : nullptr;
}

int GetMenuItemCount(HMENU hMenu) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = FindOrFail(state, hMenu);
    return pData != nullptr ? static_cast<int>(pData->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (nPos < 0 || !Locate(state, hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, loc))
        return kNotFound;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    if (item.nFlags & MF_POPUP)
        return kNotFound;
    return (item.nFlags & MF_SEPARATOR) ? 0 : item.nID;
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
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
    const int nCopy = std::min(nLength, nMaxCount - 1);
    std::memcpy(lpString, static_cast<LPCSTR>(strText), static_cast<size_t>(nCopy));
    lpString[nCopy] = '\0';
    return nCopy;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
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

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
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
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!Locate(state, hMenu, uIDCheckItem, uCheck, loc))
        return kNotFound;
    CItem& item = loc.pMenu->items[loc.nIndex];
    const UINT nPrevious = item.nFlags & MF_CHECKED;
    item.nFlags = (item.nFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return nPrevious;
}

namespace {

// Makes the located item the default of its menu, or just clears the menu's default.
void SetDefaultLocked(CMenuData* pMenu, size_t nIndex, bool bDefault) {
    for (size_t i = 0; i < pMenu->items.size(); ++i)
        pMenu->items[i].bDefault = bDefault && i == nIndex;
}

} // namespace

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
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
    SetDefaultLocked(loc.pMenu, loc.nIndex, true);
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = FindOrFail(state, hMenu);
    for (int nDepth = 0; pData != nullptr && nDepth < 32; ++nDepth) {
        size_t i = 0;
        while (i < pData->items.size() && !pData->items[i].bDefault)
            ++i;
        if (i == pData->items.size())
            return kNotFound;
        const CItem& item = pData->items[i];
        if ((item.nFlags & (MF_GRAYED | MF_DISABLED)) && !(gmdiFlags & GMDI_USEDISABLED))
            return kNotFound;
        if ((item.nFlags & MF_POPUP) && (gmdiFlags & GMDI_GOINTOPOPUPS)) {
            CMenuData* pSub = Find(state, item.hSubMenu);
            if (pSub != nullptr) {
                pData = pSub;
                continue;
            }
        }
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
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!Locate(state, hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, loc))
        return FALSE;
    const CItem& item = loc.pMenu->items[loc.nIndex];
    if (lpmii->fMask & (MIIM_STATE | MIIM_TYPE | MIIM_FTYPE)) {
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
    std::lock_guard lock(state.m_mutex);
    CLocation loc;
    if (!Locate(state, hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, loc))
        return FALSE;
    if ((lpmii->fMask & MIIM_SUBMENU) && lpmii->hSubMenu != nullptr &&
        (Find(state, lpmii->hSubMenu) == nullptr || Contains(state, lpmii->hSubMenu, loc.hMenu, 0))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    CItem& item = loc.pMenu->items[loc.nIndex];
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
        item.nFlags = lpmii->hSubMenu != nullptr ? (item.nFlags | MF_POPUP) : (item.nFlags & ~MF_POPUP);
    }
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

void AfxSetTrackPopupMenuHook(ORV_TRACKPOPUPHOOK hook) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    state.m_trackHook = std::move(hook);
}

namespace {

// The text of the menu's first item that has one, without its key text: what the unattended log names.
CString FirstItemText(HMENU hMenu) {
    const int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
        char szText[256] = "";
        if (GetMenuString(hMenu, static_cast<UINT>(i), szText, sizeof(szText), MF_BYPOSITION) <= 0)
            continue;
        CString strText(szText);
        const int nTab = strText.Find('\t');
        return nTab >= 0 ? strText.Left(nTab) : strText;
    }
    return CString();
}

} // namespace

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, LPCRECT) {
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(uFlags & TPM_NONOTIFY))
        InitPopup(hWnd, hMenu, 0);
    ORV_TRACKPOPUPHOOK hook;
    {
        CMenuState& state = State();
        std::lock_guard lock(state.m_mutex);
        hook = state.m_trackHook;
    }
    // An unattended run notes the menu by its first item and chooses nothing, unless a test's hook answers.
    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended && !AppendMessageBoxLog("PopupMenu", FirstItemText(hMenu)))
        TRACE("TrackPopupMenu: cannot append to the unattended log\n");
    UINT nChosen = 0;
    if (hook) {
        nChosen = ChosenCommand(hMenu, hook(hMenu));
    } else if (!bUnattended) {
        QMenu menu(WidgetFromHwnd(hWnd));
        FillQMenu(&menu, hMenu, (uFlags & TPM_NONOTIFY) ? nullptr : hWnd, false);
        QPoint pos(x, y);
        const QSize size = menu.sizeHint();
        if (uFlags & TPM_RIGHTALIGN)
            pos.rx() -= size.width();
        else if (uFlags & TPM_CENTERALIGN)
            pos.rx() -= size.width() / 2;
        if (uFlags & TPM_BOTTOMALIGN)
            pos.ry() -= size.height();
        else if (uFlags & TPM_VCENTERALIGN)
            pos.ry() -= size.height() / 2;
        if (QAction* pAction = menu.exec(pos); pAction != nullptr && !pAction->menu())
            nChosen = ChosenCommand(hMenu, pAction->data().toUInt());
    }
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(nChosen);
    if (nChosen != 0)
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(nChosen, 0), 0);
    return TRUE;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        CMenuState& state = State();
        std::lock_guard lock(state.m_mutex);
        if (hMenu != nullptr && Find(state, hMenu) == nullptr) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (hMenu != nullptr)
            state.m_bars[hWnd] = hMenu;
        else
            state.m_bars.erase(hWnd);
    }
    WatchWindow(hWnd);
    return DrawMenuBar(hWnd);
}

HMENU GetMenu(HWND hWnd) {
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    auto it = state.m_bars.find(hWnd);
    return it != state.m_bars.end() ? it->second : nullptr;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(hWnd));
    if (pMain == nullptr)
        return TRUE;
    const HMENU hMenu = GetMenu(hWnd);
    if (hMenu == nullptr) {
        pMain->setMenuBar(nullptr);
        return TRUE;
    }
    // A new bar each time: the old one may be running the command that changed the menu, so Qt deletes
    // it later.
    auto* pBar = new QMenuBar(pMain);
    pBar->setNativeMenuBar(false);
    const std::vector<CItem> items = Snapshot(hMenu);
    for (UINT i = 0; i < items.size(); ++i) {
        const CItem& item = items[i];
        if (item.nFlags & MF_SEPARATOR)
            pBar->addSeparator();
        else if (item.nFlags & MF_POPUP)
            AddPopup(pBar, item, hWnd, true, i);
        else
            AddItem(pBar, item, hWnd, true);
    }
    pMain->setMenuBar(pBar);
    return TRUE;
}

void AfxUpdateMenuCmdUI(CCmdTarget* pTarget, CMenu* pMenu, BOOL bDisableIfNoHndler) {
    if (pTarget == nullptr || pMenu == nullptr || !IsMenu(pMenu->m_hMenu))
        return;
    CMenuCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == kNotFound)
            continue;
        state.m_pSubMenu = nullptr;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        if (!IsMenu(pMenu->m_hMenu))
            return; // a handler destroyed the menu
        // A handler may have removed or added items: go on after the item just updated.
        const UINT nCount = pMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax) {
            // Back by the removed items (to -1 at most, so the step lands on item 0), past this same item.
            int nNext =
                std::max(-1, static_cast<int>(state.m_nIndex) - static_cast<int>(state.m_nIndexMax - nCount));
            while (nNext >= 0 && nNext < static_cast<int>(nCount) &&
                   pMenu->GetMenuItemID(nNext) == state.m_nID)
                ++nNext;
            state.m_nIndex = static_cast<UINT>(nNext);
        }
        state.m_nIndexMax = nCount;
    }
}

// CMenu

CMenu::~CMenu() {
    if (!m_bTemporary && m_hMenu != nullptr)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    return AfxMenuWrapper(hMenu);
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (m_hMenu != nullptr || hMenu == nullptr)
        return FALSE;
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
    CMenuData* pData = FindOrFail(state, hMenu);
    if (pData == nullptr)
        return FALSE;
    m_hMenu = hMenu;
    if (!m_bTemporary)
        pData->pPermanent = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    CMenuState& state = State();
    std::lock_guard lock(state.m_mutex);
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
    if (!Attach(hMenu)) {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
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
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr,
                            lpRect);
}
