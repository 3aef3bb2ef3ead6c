// Menus on screen: pop-up tracking on QMenu, the menu bars of frames on QMenuBar, and the CCmdUI updates
// of menu items before they show.
#include "platform/menu/Menu.h"

#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/menu/MenuBarMnemonics_p.h"
#include "platform/menu/Menu_p.h"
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
#include <vector>

using namespace orvmenu;

namespace {

// The items of a menu as they are now, so that Qt is built without the table's lock.
std::vector<CItem> Snapshot(HMENU hMenu) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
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
    CMenuTable::CLock lock(state.m_menus);
    CLocation loc;
    if (!FindCommand(state, hMenu, nID, loc, 0))
        return 0;
    return (loc.pMenu->items[loc.nIndex].nFlags & (MF_GRAYED | MF_DISABLED)) ? 0 : nID;
}

void WatchWindow(HWND hWnd) {
    CMenuState& state = State();
    {
        CMenuTable::CLock lock(state.m_menus);
        if (!state.m_watched.insert(hWnd).second)
            return;
    }
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (pWidget == nullptr)
        return;
    // The window's menu goes with the window, unless the handle already names a new window.
    QObject::connect(pWidget, &QObject::destroyed, [hWnd] {
        CMenuState& s = State();
        CMenuTable::CLock lock(s.m_menus);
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

void AfxSetTrackPopupMenuHook(ORV_TRACKPOPUPHOOK hook) {
    CMenuState& state = State();
    CMenuTable::CLock lock(state.m_menus);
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
    if (!AfxAssertUIThread("TrackPopupMenu"))
        return FALSE;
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
        CMenuTable::CLock lock(state.m_menus);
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
    if (!AfxAssertUIThread("SetMenu"))
        return FALSE;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        CMenuState& state = State();
        CMenuTable::CLock lock(state.m_menus);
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
    CMenuTable::CLock lock(state.m_menus);
    auto it = state.m_bars.find(hWnd);
    return it != state.m_bars.end() ? it->second : nullptr;
}

BOOL DrawMenuBar(HWND hWnd) {
    if (!AfxAssertUIThread("DrawMenuBar"))
        return FALSE;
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
    WatchMenuBarMnemonics(pBar);
    pMain->setMenuBar(pBar);
    return TRUE;
}

BOOL AfxOpenMenuBarTitle(HWND hWnd, char chMnemonic) {
    if (!AfxAssertUIThread("AfxOpenMenuBarTitle") || !IsWindow(hWnd))
        return FALSE;
    auto* pMain = qobject_cast<QMainWindow*>(WidgetFromHwnd(hWnd));
    auto* pBar = pMain ? qobject_cast<QMenuBar*>(pMain->menuWidget()) : nullptr;
    if (!pBar || !pBar->isVisible())
        return FALSE;
    return OpenMenuBarTitle(pBar, QChar::fromLatin1(chMnemonic)) ? TRUE : FALSE;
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
