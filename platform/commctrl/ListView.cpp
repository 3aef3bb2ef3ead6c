// The list view "SysListView32": its window procedure, label editing and mouse and keyboard input. The
// widget that holds the items and paints them is in ListViewWidget.cpp.
//
// The class procedure is the control's default handling: mouse, key and focus messages reach a
// subclass's message map first and do their work here only when it passes them on.
#include "platform/commctrl/ListView.h"

#include "platform/commctrl/ListViewWidget_p.h"
#include "platform/dialog/DialogManager.h"
#include "platform/dialog/WinDialog.h"
#include "platform/menu/Accel.h"
#include "platform/user/KeyState.h"

#include <QPointer>

#include <algorithm>

namespace orvlistview {

// --- Label editing ----------------------------------------------------------------------------------

namespace {

CListViewWidget* ListFromEdit(HWND hEdit) {
    HWND hList = GetParent(hEdit);
    auto* pList = hList ? dynamic_cast<CListViewWidget*>(WidgetFromHwnd(hList)) : nullptr;
    return pList && pList->m_hEdit == hEdit ? pList : nullptr;
}

} // namespace

LRESULT EditLabelProc(HWND hEdit, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CListViewWidget* pList = ListFromEdit(hEdit);
    if (!pList)
        return DefWindowProc(hEdit, nMsg, wParam, lParam);
    const WNDPROC pfnEdit = pList->m_pfnEditProc;
    switch (nMsg) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            pList->EndEdit(wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        const LRESULT lResult = CallWindowProc(pfnEdit, hEdit, nMsg, wParam, lParam);
        pList->EndEdit(true);
        return lResult;
    }
    default:
        break;
    }
    return CallWindowProc(pfnEdit, hEdit, nMsg, wParam, lParam);
}

HWND CListViewWidget::EditLabel(int i) {
    if (m_hEdit)
        EndEdit(true);
    HWND hWnd = Hwnd();
    if (!Valid(i) || !hWnd)
        return nullptr;
    EnsureVisible(i, FALSE);
    SetFocus(hWnd);
    QRect rc = ItemRect(i, LVIR_LABEL);
    rc.setWidth(std::max(rc.width(), StringWidth(ItemText(i, 0)) + 4 * kLabelMargin + 8));
    if (IsReport())
        rc.setWidth(std::min(rc.width(), std::max(20, Body().right() - rc.left())));
    const CString strText = ItemText(i, 0);
    HWND hEdit = CreateWindowEx(
        0, "EDIT", strText, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc.left(), rc.top(),
        rc.width(), std::max(rc.height(), fontMetrics().height() + 4), hWnd, nullptr, nullptr, nullptr);
    if (!hEdit)
        return nullptr;
    m_hEdit = hEdit;
    m_nEditItem = i;
    m_pfnEditProc = SetWindowProc(hEdit, &EditLabelProc);
    // The parent sees the editor already in place and may refuse it.
    NMLVDISPINFO nm{};
    nm.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    nm.item.iItem = i;
    CString strCopy = strText;
    nm.item.pszText = strCopy.GetBuffer(strCopy.GetLength() + 1);
    nm.item.cchTextMax = strCopy.GetLength() + 1;
    nm.item.lParam = m_items[static_cast<size_t>(i)].lParam;
    nm.item.state = m_items[static_cast<size_t>(i)].state;
    nm.item.stateMask = 0xFFFFFFFFu;
    const LRESULT lRefused = Notify(LVN_BEGINLABELEDIT, &nm.hdr);
    strCopy.ReleaseBuffer();
    if (m_hEdit != hEdit)
        return nullptr;
    if (lRefused) {
        m_hEdit = nullptr;
        m_nEditItem = -1;
        DestroyWindow(hEdit);
        return nullptr;
    }
    SendMessage(hEdit, EM_SETSEL, 0, -1);
    SetFocus(hEdit);
    return hEdit;
}

void CListViewWidget::EndEdit(bool bSave) {
    HWND hEdit = m_hEdit;
    if (!hEdit)
        return;
    const int i = m_nEditItem;
    m_hEdit = nullptr;
    m_nEditItem = -1;
    CString strText;
    const int nLength = GetWindowTextLength(hEdit);
    GetWindowText(hEdit, strText.GetBuffer(nLength + 1), nLength + 1);
    strText.ReleaseBuffer();
    HWND hWnd = Hwnd();
    if (GetFocus() == hEdit && hWnd)
        SetFocus(hWnd);
    NMLVDISPINFO nm{};
    nm.item.mask = LVIF_TEXT | LVIF_PARAM;
    nm.item.iItem = i;
    nm.item.lParam = Valid(i) ? m_items[static_cast<size_t>(i)].lParam : 0;
    if (bSave) {
        nm.item.pszText = strText.GetBuffer(strText.GetLength() + 1);
        nm.item.cchTextMax = strText.GetLength() + 1;
    }
    QPointer<CListViewWidget> pThis(this);
    const LRESULT lAccept = Notify(LVN_ENDLABELEDIT, &nm.hdr);
    if (bSave)
        strText.ReleaseBuffer();
    if (IsWindow(hEdit))
        DestroyWindow(hEdit);
    if (pThis && bSave && lAccept && Valid(i))
        SetItemText(i, 0, strText);
}

// --- Input ------------------------------------------------------------------------------------------

void CListViewWidget::SelectOnly(int i) {
    for (int j = 0; j < Count(); ++j)
        if (j != i && (m_items[static_cast<size_t>(j)].state & LVIS_SELECTED))
            ChangeState(j, 0, LVIS_SELECTED);
    if (Valid(i))
        ChangeState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CListViewWidget::MoveFocusTo(int i, bool bShift, bool bControl) {
    if (!Valid(i))
        return;
    const bool bMulti = !(Style() & LVS_SINGLESEL);
    if (bShift && bMulti && Valid(m_nAnchor)) {
        const int nLow = std::min(m_nAnchor, i), nHigh = std::max(m_nAnchor, i);
        for (int j = 0; j < Count(); ++j)
            ChangeState(j, (j >= nLow && j <= nHigh) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (bControl && bMulti) {
        ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(i);
        m_nAnchor = i;
    }
    EnsureVisible(i, FALSE);
}

void CListViewWidget::OnButtonDown(UINT nFlags, POINT pt, bool bRight) {
    HWND hWnd = Hwnd();
    if (m_hEdit)
        EndEdit(true);
    if (hWnd && GetFocus() != hWnd)
        SetFocus(hWnd);
    LVHITTESTINFO info{};
    info.pt = pt;
    const int i = HitTest(&info);
    const bool bMulti = !(Style() & LVS_SINGLESEL);
    if (bRight) {
        // A right click keeps a selection it lands in.
        if (Valid(i) && !(m_items[static_cast<size_t>(i)].state & LVIS_SELECTED)) {
            SelectOnly(i);
            m_nAnchor = i;
        } else if (Valid(i)) {
            ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
        }
        return;
    }
    if (!Valid(i)) {
        if (!(nFlags & (MK_CONTROL | MK_SHIFT)))
            SelectOnly(-1);
        return;
    }
    if ((nFlags & MK_CONTROL) && bMulti) {
        const UINT state = m_items[static_cast<size_t>(i)].state;
        ChangeState(i, (state ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nAnchor = i;
    } else {
        MoveFocusTo(i, (nFlags & MK_SHIFT) != 0, false);
    }
}

void CListViewWidget::OnKeyDown(UINT nVKey) {
    const int iFocus = FocusedItem();
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const UINT nView = View();
    const int nLine = (nView == LVS_ICON || nView == LVS_SMALLICON) ? PerLine() : 1;
    const int nColumn = nView == LVS_LIST ? PerLine() : 1;
    const int nPage = std::max(1, IsReport() ? CountPerPage() - 1 : nView == LVS_LIST ? PerLine() : nLine);
    int iNew = -1;
    switch (nVKey) {
    case VK_UP:
        iNew = iFocus < 0 ? 0 : std::max(0, iFocus - nLine);
        break;
    case VK_DOWN:
        iNew = iFocus < 0 ? 0 : std::min(Count() - 1, iFocus + nLine);
        break;
    case VK_LEFT:
        if (!IsReport())
            iNew = iFocus < 0 ? 0 : std::max(0, iFocus - nColumn);
        else
            Scroll(-8, 0);
        break;
    case VK_RIGHT:
        if (!IsReport())
            iNew = iFocus < 0 ? 0 : std::min(Count() - 1, iFocus + nColumn);
        else
            Scroll(8, 0);
        break;
    case VK_HOME:
        iNew = 0;
        break;
    case VK_END:
        iNew = Count() - 1;
        break;
    case VK_PRIOR:
        iNew = iFocus < 0 ? 0 : std::max(0, iFocus - nPage);
        break;
    case VK_NEXT:
        iNew = iFocus < 0 ? 0 : std::min(Count() - 1, iFocus + nPage);
        break;
    case VK_SPACE:
        if (Valid(iFocus)) {
            if (bControl && !(Style() & LVS_SINGLESEL))
                ChangeState(iFocus, m_items[static_cast<size_t>(iFocus)].state ^ LVIS_SELECTED,
                            LVIS_SELECTED);
            else
                ChangeState(iFocus, LVIS_SELECTED, LVIS_SELECTED);
        }
        return;
    case VK_RETURN: {
        NMHDR nm{};
        Notify(NM_RETURN, &nm);
        return;
    }
    case VK_F2:
        if ((Style() & LVS_EDITLABELS) && Valid(iFocus))
            EditLabel(iFocus);
        return;
    default:
        return;
    }
    if (Valid(iNew))
        MoveFocusTo(iNew, bShift, bControl);
}

} // namespace orvlistview

namespace {

using namespace orvlistview;

// --- The procedure ----------------------------------------------------------------------------------

QWidget* MakeListView(QWidget* pParent, const CREATESTRUCT& cs) {
    auto* pList = new CListViewWidget(pParent);
    pList->m_dwStyle = static_cast<DWORD>(cs.style);
    if ((cs.style & WS_CHILD) && !(cs.style & WS_VISIBLE))
        pList->hide();
    return pList;
}

bool IsNavigationKey(WPARAM wParam) {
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
    for (HWND hUp = hWnd; (GetWindowStyle(hUp) & WS_CHILD) && (hUp = GetParent(hUp)) != nullptr;) {
        SetLastError(0);
        GetWindowLongPtr(hUp, DWLP_USER);
        if (GetLastError() == 0)
            return true;
    }
    return false;
}

POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

LRESULT ListViewProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pList = dynamic_cast<CListViewWidget*>(WidgetFromHwnd(hWnd));
    if (!pList)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    QPointer<CListViewWidget> pGuard(pList);
    pList->SyncStyle();
    const bool bMouse = nMsg == WM_MOUSEMOVE || (nMsg >= WM_LBUTTONDOWN && nMsg <= WM_MBUTTONUP);
    if (bMouse && !IsWindowEnabled(hWnd))
        return 0;
    const int iParam = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (nMsg) {
    case LVM_GETITEMCOUNT:
        return pList->Count();
    case LVM_INSERTCOLUMN:
        return pList->InsertColumn(iParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        return pList->DeleteColumn(iParam);
    case LVM_GETCOLUMN:
        return pList->GetColumn(iParam, reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN:
        return pList->SetColumn(iParam, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        if (pList->View() == LVS_LIST)
            return pList->CellWidth();
        return iParam >= 0 && iParam < static_cast<int>(pList->m_columns.size())
                   ? pList->m_columns[static_cast<size_t>(iParam)].cx
                   : 0;
    case LVM_SETCOLUMNWIDTH:
        return pList->SetColumnWidth(iParam, static_cast<SHORT>(LOWORD(lParam)));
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
        return pItem ? pList->SetItemState(iParam, pItem->state, pItem->stateMask) : FALSE;
    }
    case LVM_GETNEXTITEM:
        return pList->GetNextItem(iParam, LOWORD(lParam));
    case LVM_HITTEST: {
        auto* pInfo = reinterpret_cast<LVHITTESTINFO*>(lParam);
        return pInfo ? pList->HitTest(pInfo) : -1;
    }
    case LVM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect || !pList->Valid(iParam) || pRect->left < LVIR_BOUNDS || pRect->left > LVIR_SELECTBOUNDS)
            return FALSE;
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
        for (int i = std::max(0, iParam); i <= static_cast<int>(lParam) && i < pList->Count(); ++i)
            pList->InvalidateItem(i);
        return TRUE;
    case LVM_UPDATE:
        pList->Layout();
        pList->update();
        return TRUE;
    case LVM_GETTOPINDEX:
        return pList->TopIndex();
    case LVM_GETCOUNTPERPAGE:
        return pList->CountPerPage();
    case LVM_SETIMAGELIST: {
        if (wParam > LVSIL_STATE)
            return 0;
        HIMAGELIST hOld = pList->m_himl[wParam];
        pList->m_himl[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        pList->Layout();
        pList->update();
        return reinterpret_cast<LRESULT>(hOld);
    }
    case LVM_GETIMAGELIST:
        return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(pList->m_himl[wParam]) : 0;
    case LVM_EDITLABEL:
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
    case LVM_GETBKCOLOR:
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
    case WM_LBUTTONDOWN:
        pList->m_bLeftDown = true;
        pList->OnButtonDown(static_cast<UINT>(wParam), PointOf(lParam), false);
        return 0;
    case WM_LBUTTONUP:
        if (pList->m_bLeftDown) {
            pList->m_bLeftDown = false;
            LVHITTESTINFO info{};
            info.pt = PointOf(lParam);
            pList->HitTest(&info);
            pList->NotifyItem(NM_CLICK, info.iItem, 0, 0, 0, PointOf(lParam));
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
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
        if (HWND hParent = GetParent(hWnd))
            SendMessage(hParent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_KEYDOWN: {
        // In a dialog, Enter, Esc and Tab are the dialog's keys and never reach the list.
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB) && InDialog(hWnd))
            return DefWindowProc(hWnd, nMsg, wParam, lParam);
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        pList->Notify(LVN_KEYDOWN, &nm.hdr);
        if (!pGuard || !IsWindow(hWnd))
            return 0;
        if (!IsNavigationKey(wParam))
            return DefWindowProc(hWnd, nMsg, wParam, lParam);
        pList->OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    }
    case WM_SETFOCUS: {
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
    case WM_DESTROY:
        // The editor goes with the list, unheard; the owner still frees what the items hold.
        pList->m_hEdit = nullptr;
        pList->m_nEditItem = -1;
        if (pList->Count() > 0)
            pList->DeleteAllItems();
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    case WM_NCDESTROY:
        if (pList->m_hEdit) {
            // The editor goes with its parent; nobody hears of the edit's end.
            pList->m_hEdit = nullptr;
            pList->m_nEditItem = -1;
        }
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

void AfxRegisterListViewClass() {
    AfxRegisterWidgetClass(WC_LISTVIEW, &MakeListView, &ListViewProc);
}
