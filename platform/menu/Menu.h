// Menus: HMENU with the Win32 menu functions, the CMenu wrapper, pop-up tracking and the frame's menu bar.
#pragma once

#include "platform/classlib/String.h"
#include "platform/kernel/Module.h"
#include "platform/user/CmdTarget.h"
#include "platform/user/WinUser.h"

#include <functional>

// Item flags. MF_END closes a pop-up in a menu template (ORV_MENUITEM).
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_DEFAULT 0x00001000L
#define MF_END 0x00000080L

// MENUITEMINFO masks, types and states.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_FTYPE 0x00000100
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_DEFAULT MF_DEFAULT

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// GetMenuDefaultItem flags.
#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
};
typedef MENUITEMINFO* LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;

// Handles. A pop-up attached to an item belongs to its parent menu and goes with it (DestroyMenu,
// DeleteMenu, ModifyMenu); RemoveMenu hands it back to the caller.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// A new menu built from template nID of the module (MAKEINTRESOURCE(nID)); null when there is none.
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU LoadMenuIndirect(const ORV_MENUITEM* pItems, int nItems);

// Items. MF_BYCOMMAND finds the first item with the id, searching pop-ups too; MF_BYPOSITION counts from
// 0 in the menu itself. With MF_POPUP, uIDNewItem is the pop-up's HMENU.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Inserts before the item; by position, -1 or a position past the end appends.
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// -1 for an invalid menu.
int GetMenuItemCount(HMENU hMenu);
// The item's id; -1 (0xFFFFFFFF) for a pop-up or no item, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// Copies the text (at most nMaxCount - 1 characters); with a null buffer returns the text's length.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag);
// The item's MF_* state flags; -1 (0xFFFFFFFF) when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Both return the previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, MF_CHECKED/MF_UNCHECKED), or -1
// (0xFFFFFFFF) when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// uItem -1 leaves the menu without a default item.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
BOOL GetMenuItemInfo(HMENU hMenu, UINT uItem, BOOL fByPosition, LPMENUITEMINFO lpmii);
BOOL SetMenuItemInfo(HMENU hMenu, UINT uItem, BOOL fByPosition, LPCMENUITEMINFO lpmii);

// Shows the pop-up at x, y (screen) for hWnd, which first gets WM_INITMENUPOPUP. With TPM_RETURNCMD the
// chosen id is returned (0 for none) and nothing is sent; otherwise the choice is posted to hWnd as
// WM_COMMAND and the result is TRUE when the menu was shown. In an unattended run (AfxIsUnattendedRun)
// the menu is logged by its first item and, unless a hook answers, nothing is chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, LPCRECT prcRect);

// For tests: while a hook is set, TrackPopupMenu shows nothing and picks what the hook returns (0 for
// none) after WM_INITMENUPOPUP; an id that names no enabled item of the menu counts as none. The hook
// answers every call until another one or null replaces it.
typedef std::function<UINT(HMENU hMenu)> ORV_TRACKPOPUPHOOK;
void AfxSetTrackPopupMenuHook(ORV_TRACKPOPUPHOOK hook);

// The window's menu bar. A frame (a QMainWindow) shows it as its menu bar; choosing an item sends
// WM_COMMAND to the window, and opening a pop-up first sends WM_INITMENUPOPUP. The window owns the menu
// and destroys it with itself; SetMenu hands the previous menu back to the caller.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);
// Shows the menu bar's current items.
BOOL DrawMenuBar(HWND hWnd);
// Opens the pop-up of the window's menu bar whose title carries the letter or digit, and it takes the
// keyboard, as Alt and the letter typed in the window do. FALSE when no title has it.
BOOL AfxOpenMenuBarTitle(HWND hWnd, char chMnemonic);

class CMenu {
public:
    CMenu() = default;
    // Destroys the menu it holds, as the class library does.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The object attached to the handle, else a wrapper that the platform owns and deletes with the menu;
    // null for an invalid handle.
    static CMenu* FromHandle(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCSTR lpszResourceName);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, class CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    BOOL m_bTemporary = FALSE; // a FromHandle wrapper: the menu is not this object's to destroy
    friend CMenu* AfxMenuWrapper(HMENU hMenu);
};

// Runs the update handlers of every item of pMenu through pTarget's command route, so that their
// Enable, SetCheck and SetText show in the menu; with bDisableIfNoHndler an item whose command no target
// handles is grayed. Pop-up items and separators are left alone.
void AfxUpdateMenuCmdUI(CCmdTarget* pTarget, CMenu* pMenu, BOOL bDisableIfNoHndler);

// The message-map entry for WM_INITMENUPOPUP: void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex,
// BOOL bSysMenu).
namespace msgmap {
template <class T, auto pmf> BOOL WmInitMenuPopup(CCmdTarget* p, CMsgCall& c) {
    (Target<T, pmf, void(CMenu*, UINT, BOOL)>(p)->*pmf)(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)),
                                                        LOWORD(c.lParam), HIWORD(c.lParam) != 0);
    c.lResult = 0;
    return TRUE;
}
} // namespace msgmap

#define ON_WM_INITMENUPOPUP()                                                                                \
    {WM_INITMENUPOPUP, 0, 0, 0, nullptr, &msgmap::WmInitMenuPopup<ThisClass, &ThisClass::OnInitMenuPopup>},
