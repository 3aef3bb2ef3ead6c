// The list view "SysListView32": its window procedure, by message group. Label editing and mouse and
// keyboard input are in ListViewInput.cpp; the widget that holds the items and paints them is in
// ListViewWidget.cpp.
//
// The class procedure is the control's default handling: mouse, key and focus messages reach a
// subclass's message map first and do their work here only when it passes them on.
#include "platform/commctrl/ListView.h"

#include "platform/commctrl/ListViewWidget_p.h"
#include "platform/dialog/WinDialog.h"

#include <QPointer>

#include <algorithm>

namespace {

using namespace orvlistview;

// --- The procedure ----------------------------------------------------------------------------------

QWidget* MakeListView(QWidget* pParent, const CREATESTRUCT& cs) {
    auto* pList = new CListViewWidget(pParent);
    // Stored at creation, so the widget knows its view style before the first message reaches
    // ListViewProc.
    pList->m_dwStyle = static_cast<DWORD>(cs.style);
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so a
    // child created without WS_VISIBLE needs this call to stay hidden.
    if ((cs.style & WS_CHILD) && !(cs.style & WS_VISIBLE))
        pList->hide();
    return pList;
}

bool IsNavigationKey(WPARAM wParam) {
    // Decides which keys OnListViewKeysAndFocus hands to OnKeyDown; the others, letters for
    // example, go to DefWindowProc after the parent has been notified.
    switch (wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_SPACE:
    case VK_RETURN:
    case VK_F2:
        return true;
    default:
        return false;
    }
}

// Whether a dialog holds the window: only dialogs answer for their dialog data.
bool InDialog(HWND hWnd) {
    // Starts at the window but tests only its ancestors: each step moves to the parent first, and
    // the walk ends after the first window that is not a child. A dialog nested in another window
    // is found too.
    for (HWND hUp = hWnd; (GetWindowStyle(hUp) & WS_CHILD) && (hUp = GetParent(hUp)) != nullptr;) {
        // A dialog's data may itself be 0, so the return value proves nothing. The last error is
        // cleared first, and if it is still 0 after the read, the window has that slot.
        SetLastError(0);
        GetWindowLongPtr(hUp, DWLP_USER);
        if (GetLastError() == 0)
            return true;
    }
    return false;
}

POINT PointOf(LPARAM lParam) {
    // The halves are signed: a captured mouse left of or above the window gives negative
    // coordinates. 0x0005FFFE becomes x -2, y 5; without the casts x would be 65534.
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

// The columns.
LRESULT OnListViewColumns(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                          int iParam) {
    switch (nMsg) {
    case LVM_INSERTCOLUMN:
        return pList->InsertColumn(iParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        return pList->DeleteColumn(iParam);
    case LVM_GETCOLUMN:
        return pList->GetColumn(iParam, reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN:
        return pList->SetColumn(iParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        // The list view has cells of one width instead of columns, so the index is not looked at
        // there. In the other views an index out of range gives 0.
        if (pList->View() == LVS_LIST)
            return pList->CellWidth();
        return iParam >= 0 && iParam < static_cast<int>(pList->m_columns.size())
                   ? pList->m_columns[static_cast<size_t>(iParam)].cx
                   : 0;
    case LVM_SETCOLUMNWIDTH:
        // The cast to SHORT restores the sign, so that special widths such as -1 do not turn into
        // 65535.
        return pList->SetColumnWidth(iParam, static_cast<SHORT>(LOWORD(lParam)));
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The items: their count, insertion and deletion, texts, states and the search for the next one.
LRESULT OnListViewItems(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                        int iParam) {
    switch (nMsg) {
    case LVM_GETITEMCOUNT:
        return pList->Count();
    case LVM_INSERTITEM:
        return pList->InsertItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
        return pList->DeleteItem(iParam);
    case LVM_DELETEALLITEMS:
        return pList->DeleteAllItems();
    case LVM_GETITEM:
        return pList->GetItem(reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM:
        return pList->SetItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMTEXT:
        // The row comes from wParam, not from the record's iItem, and is checked here; an invalid
        // one gives length 0, which CListCtrl::GetItemText turns into an empty string.
        return pList->Valid(iParam) ? pList->GetItemText(iParam, reinterpret_cast<LVITEM*>(lParam)) : 0;
    case LVM_SETITEMTEXT: {
        auto* pItem = reinterpret_cast<const LVITEM*>(lParam);
        return pItem ? pList->SetItemText(iParam, pItem->iSubItem, pItem->pszText) : FALSE;
    }
    case LVM_GETITEMSTATE:
        return pList->Valid(iParam) ? static_cast<LRESULT>(pList->m_items[static_cast<size_t>(iParam)].state &
                                                           static_cast<UINT>(lParam))
                                    : 0;
    case LVM_SETITEMSTATE: {
        auto* pItem = reinterpret_cast<const LVITEM*>(lParam);
        // The index is passed on without a Valid check because -1 is a legal value here and stands
        // for every item.
        return pItem ? pList->SetItemState(iParam, pItem->state, pItem->stateMask) : FALSE;
    }
    case LVM_GETNEXTITEM:
        return pList->GetNextItem(iParam, LOWORD(lParam));
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Places and sizes: hit tests, item rectangles, scrolling and redrawing.
LRESULT OnListViewGeometry(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                           int iParam) {
    switch (nMsg) {
    case LVM_HITTEST: {
        auto* pInfo = reinterpret_cast<LVHITTESTINFO*>(lParam);
        return pInfo ? pList->HitTest(pInfo) : -1;
    }
    case LVM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        // On entry left holds the code of the wanted part. It is checked against the known range
        // before ItemRect sees it, and a refused call leaves the rectangle as it was.
        if (!pRect || !pList->Valid(iParam) || pRect->left < LVIR_BOUNDS || pRect->left > LVIR_SELECTBOUNDS)
            return FALSE;
        // Right and bottom are built from width and height because QRect::right() is the last
        // pixel inside, while a RECT ends one past it: left 10 and width 50 must give 60, not 59.
        const QRect rc = pList->ItemRect(iParam, pRect->left);
        *pRect = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        return TRUE;
    }
    case LVM_GETITEMPOSITION: {
        auto* pPoint = reinterpret_cast<POINT*>(lParam);
        if (!pPoint || !pList->Valid(iParam))
            return FALSE;
        const QRect rc = pList->ItemRect(iParam, LVIR_BOUNDS);
        *pPoint = POINT{rc.left(), rc.top()};
        return TRUE;
    }
    case LVM_GETSTRINGWIDTH:
        return pList->StringWidth(reinterpret_cast<LPCSTR>(lParam));
    case LVM_ENSUREVISIBLE:
        return pList->EnsureVisible(iParam, static_cast<BOOL>(lParam));
    case LVM_SCROLL:
        pList->Scroll(iParam, static_cast<int>(lParam));
        return TRUE;
    case LVM_REDRAWITEMS:
        // The last index is included and both ends are clamped: -3 to 100 in a list of 5 items
        // invalidates 0 to 4.
        for (int i = std::max(0, iParam); i <= static_cast<int>(lParam) && i < pList->Count(); ++i)
            pList->InvalidateItem(i);
        return TRUE;
    case LVM_UPDATE:
        // Lays out and repaints the whole list; the item index in the message is not used.
        pList->Layout();
        pList->update();
        return TRUE;
    case LVM_GETTOPINDEX:
        return pList->TopIndex();
    case LVM_GETCOUNTPERPAGE:
        return pList->CountPerPage();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The image lists and the label editor.
LRESULT OnListViewImagesAndLabels(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                                  int iParam) {
    switch (nMsg) {
    case LVM_SETIMAGELIST: {
        // wParam is unsigned, so this one comparison also refuses negative kinds before they can
        // index m_himl.
        if (wParam > LVSIL_STATE)
            return 0;
        // The list stores the bare handle and hands back the old one without destroying it, so
        // both stay the business of whoever created them. A new list may change the size of the
        // items, hence the layout before the repaint.
        HIMAGELIST hOld = pList->m_himl[wParam];
        pList->m_himl[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        pList->Layout();
        pList->update();
        return reinterpret_cast<LRESULT>(hOld);
    }
    case LVM_GETIMAGELIST:
        return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(pList->m_himl[wParam]) : 0;
    case LVM_EDITLABEL:
        // Index -1 opens no editor but ends a running edit, in the same way as
        // LVM_CANCELEDITLABEL.
        if (iParam == -1) {
            pList->EndEdit(false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(pList->EditLabel(iParam));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(pList->m_hEdit);
    case LVM_CANCELEDITLABEL:
        pList->EndEdit(false);
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The colours of the background and the text.
LRESULT OnListViewColours(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList) {
    switch (nMsg) {
    case LVM_GETBKCOLOR:
        // CLR_DEFAULT is resolved when asked, not when set, so the answer follows a change of the
        // system colours. The text colour and the text background work alike.
        return pList->m_crBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : pList->m_crBk;
    case LVM_SETBKCOLOR:
        pList->m_crBk = static_cast<COLORREF>(lParam);
        pList->update();
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return pList->m_crText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : pList->m_crText;
    case LVM_SETTEXTCOLOR:
        pList->m_crText = static_cast<COLORREF>(lParam);
        pList->update();
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return pList->m_crTextBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : pList->m_crTextBk;
    case LVM_SETTEXTBKCOLOR:
        pList->m_crTextBk = static_cast<COLORREF>(lParam);
        pList->update();
        return TRUE;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Mouse input: clicks and double clicks of both buttons become notifications, a right click a
// context menu, a move with the left button down a drag.
LRESULT OnListViewMouse(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                        const QPointer<CListViewWidget>& pGuard) {
    switch (nMsg) {
    case WM_LBUTTONDOWN:
        // Marks a press that began in this list; WM_MOUSEMOVE and WM_LBUTTONUP rely on it. It is
        // set before the call so that the widget is not touched afterwards.
        pList->m_bLeftDown = true;
        pList->OnButtonDown(static_cast<UINT>(wParam), PointOf(lParam), false);
        return 0;
    case WM_MOUSEMOVE:
        // Both conditions are needed: the flag rules out a press that began in another window, and
        // MK_LBUTTON rules out a release that the list never saw.
        if (pList->m_bLeftDown && (wParam & MK_LBUTTON))
            pList->OnLeftDrag(PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        pList->OnLeftUp();
        // Tested after OnLeftUp, since the widget may be gone by then and the flag may have been
        // cleared. Without the flag no NM_CLICK is sent.
        if (pGuard && pList->m_bLeftDown) {
            pList->m_bLeftDown = false;
            LVHITTESTINFO info{};
            info.pt = PointOf(lParam);
            pList->HitTest(&info);
            pList->NotifyItem(NM_CLICK, info.iItem, 0, 0, 0, PointOf(lParam));
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        // A double click arrives as down, up, double click, up. Clearing the flag keeps the second
        // release from sending another NM_CLICK after NM_DBLCLK.
        pList->m_bLeftDown = false;
        LVHITTESTINFO info{};
        info.pt = PointOf(lParam);
        pList->HitTest(&info);
        pList->NotifyItem(NM_DBLCLK, info.iItem, 0, 0, 0, PointOf(lParam));
        return 0;
    }
    case WM_RBUTTONDOWN:
        pList->OnButtonDown(static_cast<UINT>(wParam), PointOf(lParam), true);
        return 0;
    case WM_RBUTTONUP: {
        LVHITTESTINFO info{};
        info.pt = PointOf(lParam);
        pList->HitTest(&info);
        // A parent that handles the click itself takes no context menu.
        if (!pList->NotifyItem(NM_RCLICK, info.iItem, 0, 0, 0, PointOf(lParam)) && pGuard && IsWindow(hWnd)) {
            // The mouse message carries client coordinates and WM_CONTEXTMENU screen coordinates,
            // so the point is converted before it is sent to the parent.
            POINT pt = PointOf(lParam);
            ClientToScreen(hWnd, &pt);
            if (HWND hParent = GetParent(hWnd))
                SendMessage(hParent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(pt.x, pt.y));
        }
        return 0;
    }
    case WM_RBUTTONDBLCLK: {
        NMHDR nm{};
        pList->Notify(NM_RDBLCLK, &nm);
        return 0;
    }
    case WM_CONTEXTMENU:
        // Passed up unchanged, so wParam still tells the parent which window was clicked.
        if (HWND hParent = GetParent(hWnd))
            SendMessage(hParent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Keys and focus.
LRESULT OnListViewKeysAndFocus(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, CListViewWidget* pList,
                               const QPointer<CListViewWidget>& pGuard) {
    switch (nMsg) {
    case WM_KEYDOWN: {
        // In a dialog, Enter, Esc and Tab are the dialog's keys and never reach the list.
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB) && InDialog(hWnd))
            return DefWindowProc(hWnd, nMsg, wParam, lParam);
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        // The header is the first member of NMLVKEYDOWN, so the parent can cast the pointer back
        // and read wVKey.
        pList->Notify(LVN_KEYDOWN, &nm.hdr);
        // The parent's handler may have destroyed the list, for instance by closing its window on
        // a key. Neither pList nor hWnd may be used before this check.
        if (!pGuard || !IsWindow(hWnd))
            return 0;
        if (!IsNavigationKey(wParam))
            return DefWindowProc(hWnd, nMsg, wParam, lParam);
        pList->OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    }
    case WM_SETFOCUS: {
        // The repaint is requested before the notification, because the handler may destroy the
        // list.
        pList->update();
        NMHDR nm{};
        pList->Notify(NM_SETFOCUS, &nm);
        return 0;
    }
    case WM_KILLFOCUS: {
        pList->update();
        NMHDR nm{};
        pList->Notify(NM_KILLFOCUS, &nm);
        return 0;
    }
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
LRESULT ListViewProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Without a list widget behind the handle there is no state to work on, and the message gets
    // default handling.
    auto* pList = dynamic_cast<CListViewWidget*>(WidgetFromHwnd(hWnd));
    if (!pList)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    // Becomes null when the widget is deleted. It goes to the mouse and key handlers, which use
    // the list again after notifying the parent.
    QPointer<CListViewWidget> pGuard(pList);
    pList->SyncStyle();
    // The range runs over down, up and double click of the left and right buttons and down and up
    // of the middle one. A disabled list swallows these and mouse moves; WM_CONTEXTMENU is outside
    // the range and still gets through.
    const bool bMouse = nMsg == WM_MOUSEMOVE || (nMsg >= WM_LBUTTONDOWN && nMsg <= WM_MBUTTONUP);
    if (bMouse && !IsWindowEnabled(hWnd))
        return 0;
    // Brings back the sign of an index sent as WPARAM, so that -1 arrives as -1. Kinds of image
    // lists and key codes are read from wParam itself.
    const int iParam = static_cast<int>(static_cast<INT_PTR>(wParam));
    // A message must be listed both here and in its group's handler: left out here, it never
    // reaches the handler; left out there, it falls through to DefWindowProc.
    switch (nMsg) {
    case WM_DESTROY:
        // The editor goes with the list, unheard; the owner still frees what the items hold.
        pList->m_hEdit = nullptr;
        pList->m_nEditItem = -1;
        // The editor fields are cleared before this call, so the deletion finds no edit in
        // progress. An empty list skips it.
        if (pList->Count() > 0)
            pList->DeleteAllItems();
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    case WM_NCDESTROY:
        // Normally cleared by WM_DESTROY already; still set if a subclass kept that message to
        // itself or an edit began after it.
        if (pList->m_hEdit) {
            // The editor goes with its parent; nobody hears of the edit's end.
            pList->m_hEdit = nullptr;
            pList->m_nEditItem = -1;
        }
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    case LVM_INSERTCOLUMN:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH:
        return OnListViewColumns(hWnd, nMsg, wParam, lParam, pList, iParam);
    case LVM_GETITEMCOUNT:
    case LVM_INSERTITEM:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_GETITEM:
    case LVM_SETITEM:
    case LVM_GETITEMTEXT:
    case LVM_SETITEMTEXT:
    case LVM_GETITEMSTATE:
    case LVM_SETITEMSTATE:
    case LVM_GETNEXTITEM:
        return OnListViewItems(hWnd, nMsg, wParam, lParam, pList, iParam);
    case LVM_HITTEST:
    case LVM_GETITEMRECT:
    case LVM_GETITEMPOSITION:
    case LVM_GETSTRINGWIDTH:
    case LVM_ENSUREVISIBLE:
    case LVM_SCROLL:
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
        return OnListViewGeometry(hWnd, nMsg, wParam, lParam, pList, iParam);
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST:
    case LVM_EDITLABEL:
    case LVM_GETEDITCONTROL:
    case LVM_CANCELEDITLABEL:
        return OnListViewImagesAndLabels(hWnd, nMsg, wParam, lParam, pList, iParam);
    case LVM_GETBKCOLOR:
    case LVM_SETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_SETTEXTBKCOLOR:
        return OnListViewColours(hWnd, nMsg, wParam, lParam, pList);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_CONTEXTMENU:
        return OnListViewMouse(hWnd, nMsg, wParam, lParam, pList, pGuard);
    case WM_KEYDOWN:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnListViewKeysAndFocus(hWnd, nMsg, wParam, lParam, pList, pGuard);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
} // namespace

void AfxRegisterListViewClass() {
    // Ties the class name used by CListCtrl::Create and CreateEx to the function that makes the
    // widget and the procedure that serves it, so it must run before the first list is created.
    AfxRegisterWidgetClass(WC_LISTVIEW, &MakeListView, &ListViewProc);
}
