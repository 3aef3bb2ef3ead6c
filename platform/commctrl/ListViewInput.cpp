// The list view's label editing and its mouse and keyboard input: selection, focus and the anchor.
#include "platform/commctrl/ListView.h"

#include "platform/commctrl/ListViewWidget_p.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/KeyState.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace orvlistview {

namespace {

// Runs the label editor and turns mouse and key input into selection, focus and drag
// notifications. EditLabel places an EDIT child over the label and routes its messages through
// EditLabelProc, which calls EndEdit on Return, Escape or loss of focus. A left press is
// remembered in m_nDragItem until OnLeftDrag or OnLeftUp consumes it, and m_nAnchor is the fixed
// end of Shift ranges for mouse and keys alike. ListFromEdit accepts an editor only while the list
// still holds it in m_hEdit, so clearing that field detaches the editor from the list.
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
        // Return saves and Escape cancels. The edit control does not see either key, and its
        // window may be gone after EndEdit.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            pList->EndEdit(wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The edit control handles the loss of focus first, because EndEdit destroys its window.
        const LRESULT lResult = CallWindowProc(pfnEdit, hEdit, nMsg, wParam, lParam);
        pList->EndEdit(true);
        return lResult;
    }
    default:
        break;
    }
    return CallWindowProc(pfnEdit, hEdit, nMsg, wParam, lParam);
}

// Opens the editor for item i and returns its window, or null if the index is invalid, the window
// cannot be created, or the parent refuses or ends the edit during the notification.
HWND CListViewWidget::EditLabel(int i) {
    // There is one m_hEdit and one m_nEditItem, so an edit still open is saved before another
    // begins.
    if (m_hEdit)
        EndEdit(true);
    HWND hWnd = Hwnd();
    if (!Valid(i) || !hWnd)
        return nullptr;
    // Scrolling comes before ItemRect, whose result depends on the scroll position.
    EnsureVisible(i, FALSE);
    SetFocus(hWnd);
    QRect rc = ItemRect(i, LVIR_LABEL);
    rc.setWidth(std::max(rc.width(), StringWidth(ItemText(i, 0)) + 4 * kLabelMargin + 8));
    // In report view the editor stops at the body's right edge but keeps at least 20 pixels. A
    // label at 100 in a body whose right is 300 gets at most 200.
    if (IsReport())
        rc.setWidth(std::min(rc.width(), std::max(20, Body().right() - rc.left())));
    const CString strText = ItemText(i, 0);
    HWND hEdit = CreateWindowEx(
        0, "EDIT", strText, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc.left(), rc.top(),
        rc.width(), std::max(rc.height(), fontMetrics().height() + 4), hWnd, nullptr, nullptr, nullptr);
    if (!hEdit)
        return nullptr;
    // Must be set before the procedure is installed, since EditLabelProc finds its list by
    // comparing this field with the window.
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
    // The parent may have ended this edit or begun another while it handled the notification, and
    // then hEdit is no longer ours to use.
    if (m_hEdit != hEdit)
        return nullptr;
    // Any nonzero answer refuses the edit. The fields are cleared before the window is destroyed,
    // so a loss of focus on the way out cannot save the refused text.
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

// Closes the editor and offers its text to the parent, or a null text when bSave is false. Without
// an open editor it does nothing.
void CListViewWidget::EndEdit(bool bSave) {
    HWND hEdit = m_hEdit;
    if (!hEdit)
        return;
    const int i = m_nEditItem;
    // Cleared before anything else happens: moving the focus and destroying the window can bring
    // WM_KILLFOCUS back to EditLabelProc, which would otherwise end the same edit again.
    m_hEdit = nullptr;
    m_nEditItem = -1;
    CString strText;
    const int nLength = GetWindowTextLength(hEdit);
    GetWindowText(hEdit, strText.GetBuffer(nLength + 1), nLength + 1);
    strText.ReleaseBuffer();
    HWND hWnd = Hwnd();
    // The focus returns to the list only if the editor still has it, so a focus already moved
    // elsewhere stays there.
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
    // The parent may delete the list while it handles the notification. The pointer then turns
    // null, and until it is tested only locals are used.
    QPointer<CListViewWidget> pThis(this);
    const LRESULT lAccept = Notify(LVN_ENDLABELEDIT, &nm.hdr);
    if (bSave)
        strText.ReleaseBuffer();
    if (IsWindow(hEdit))
        DestroyWindow(hEdit);
    // The label changes only when the edit was saved, the parent answered nonzero, and both list
    // and index are still there.
    if (pThis && bSave && lAccept && Valid(i))
        SetItemText(i, 0, strText);
}

// --- Input ------------------------------------------------------------------------------------------

void CListViewWidget::SelectOnly(int i) {
    // The others are deselected first, and only those that are selected go through ChangeState. An
    // index of -1 clears the selection and leaves the focus bit alone.
    for (int j = 0; j < Count(); ++j)
        if (j != i && (m_items[static_cast<size_t>(j)].state & LVIS_SELECTED))
            ChangeState(j, 0, LVIS_SELECTED);
    if (Valid(i))
        ChangeState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Shift selects from the anchor to i, Control moves the focus alone, and a plain move selects i
// and makes it the anchor. Single-selection lists take the plain path whatever keys are held.
void CListViewWidget::MoveFocusTo(int i, bool bShift, bool bControl) {
    if (!Valid(i))
        return;
    const bool bMulti = !(Style() & LVS_SINGLESEL);
    if (bShift && bMulti && Valid(m_nAnchor)) {
        // With the anchor at 5 and i at 2, items 2 to 5 are selected and the rest deselected. The
        // anchor stays at 5, so the next Shift move measures from there again.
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
    // An open edit is saved before the hit test, because a new text can change the label rectangle
    // that the test uses.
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
        // A press on empty space clears the selection unless Control or Shift is held.
        if (!(nFlags & (MK_CONTROL | MK_SHIFT)))
            SelectOnly(-1);
        return;
    }
    // Kept for OnLeftDrag and OnLeftUp; -1 in m_nDragItem means that no press is pending.
    m_nDragItem = i;
    m_ptDragStart = pt;
    m_bSelectOnUp = false;
    if ((nFlags & MK_CONTROL) && bMulti) {
        const UINT state = m_items[static_cast<size_t>(i)].state;
        // The exclusive-or toggles selection while focus is forced on. A state of 0x3 becomes 0x1,
        // deselected but focused, and the mask leaves the other bits alone.
        ChangeState(i, (state ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nAnchor = i;
    } else if (!(nFlags & MK_SHIFT) && bMulti && (m_items[static_cast<size_t>(i)].state & LVIS_SELECTED)) {
        // The selection stays whole while the press may still become a drag of it.
        ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
        // If no drag follows, OnLeftUp reduces the selection to this item.
        m_bSelectOnUp = true;
    } else {
        MoveFocusTo(i, (nFlags & MK_SHIFT) != 0, false);
    }
}

void CListViewWidget::OnLeftDrag(POINT pt) {
    if (!Valid(m_nDragItem))
        return;
    const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    // The pointer may move half the drag size each way on both axes. With a width of 4, 2 pixels
    // sideways is still a click and 3 starts the drag.
    if (std::abs(pt.x - m_ptDragStart.x) <= cx / 2 && std::abs(pt.y - m_ptDragStart.y) <= cy / 2)
        return;
    const int i = m_nDragItem;
    // Cleared before the parent is told, so further mouse moves during its drag cannot announce
    // the same drag again.
    m_nDragItem = -1;
    m_bSelectOnUp = false;
    // What follows is the parent's drag: the button's release belongs to it, not to a click here.
    m_bLeftDown = false;
    NotifyItem(LVN_BEGINDRAG, i, 0, 0, 0, m_ptDragStart);
}

void CListViewWidget::OnLeftUp() {
    const int i = m_nDragItem;
    const bool bSelect = m_bSelectOnUp;
    m_nDragItem = -1;
    m_bSelectOnUp = false;
    if (bSelect && Valid(i)) {
        SelectOnly(i);
        m_nAnchor = i;
    }
}

void CListViewWidget::OnKeyDown(UINT nVKey) {
    const int iFocus = FocusedItem();
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const UINT nView = View();
    // Up and Down move by a whole line in the icon views: with 8 items to a line, Up from item 10
    // goes to item 2. In list view Left and Right jump a column instead.
    const int nLine = (nView == LVS_ICON || nView == LVS_SMALLICON) ? PerLine() : 1;
    const int nColumn = nView == LVS_LIST ? PerLine() : 1;
    // A report page is one row short of the visible count, so one row of the old page stays in
    // view. The step is at least 1.
    const int nPage = std::max(1, IsReport() ? CountPerPage() - 1 : nView == LVS_LIST ? PerLine() : nLine);
    // Stays -1 when a key does not move the focus. In an empty list the keys give 0 or -1, and
    // both fail the check at the end.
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
            // Control with Space toggles the item, while Space alone only ever selects it. Focus
            // and anchor stay where they are.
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
        // LVS_EDITLABELS is checked here because EditLabel does not check it.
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
