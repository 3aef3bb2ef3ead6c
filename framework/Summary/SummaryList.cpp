// CSummaryList: row operations on the owner-drawn report list.
#include "framework/Summary/SummaryList.h"

#include "platform/menu/Accel.h"

// Adds whole-row operations to a list-view control: inserting, reading, searching, changing
// states, editing labels and deleting. The rows live in the control itself, so a row number holds
// only until the next insertion or deletion. StartEditOnKey leads through InsertAndEdit to
// EditItemLabel, and the finished text is meant for EndEditItem, which keeps or drops the row.
// Deletions made here end in SelectRowAt, so that focus and selection land on a remaining row. The
// one mapped message turns a keyboard request for the context menu into a right-button release for
// the parent.
BEGIN_MESSAGE_MAP(CSummaryList, CODList)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace {

// The owner-drawn report is chosen by LVS_OWNERDRAWFIXED alone.
DWORD OwnerDrawnStyle(DWORD dwStyle) {
    // LVS_OWNERDRAWFIXED | LVS_REPORT leaves here as LVS_OWNERDRAWFIXED alone; a style without the
    // owner-draw bit keeps its view type.
    return (dwStyle & LVS_OWNERDRAWFIXED) ? (dwStyle & ~static_cast<DWORD>(LVS_TYPEMASK)) : dwStyle;
}

// Keys that type a character into a label editor.
bool KeyYieldsCharacter(UINT nKey) {
    // The virtual-key codes of digits and letters equal the ASCII codes of '0' to '9' and 'A' to
    // 'Z', so nKey compares directly with the literals. Only the key counts; Shift or Ctrl held
    // down does not change the answer.
    return (nKey >= '0' && nKey <= '9') || (nKey >= 'A' && nKey <= 'Z') || nKey == VK_SPACE ||
           (nKey >= 0x60 && nKey <= 0x6F && nKey != 0x6C) || (nKey >= 0xBA && nKey <= 0xC0) ||
           (nKey >= 0xDB && nKey <= 0xDF) || nKey == 0xE2;
}

} // namespace

BOOL CSummaryList::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          CImageList* pSmallImages, CImageList* pLargeImages, CImageList* pStateImages) {
    return CODList::Create(OwnerDrawnStyle(dwStyle), rect, pParentWnd, nID, pSmallImages, pLargeImages,
                           pStateImages, FALSE);
}

BOOL CSummaryList::CreateInDialog(UINT nID, DWORD dwStyle, CWnd* pDialog, CImageList* pSmallImages,
                                  CImageList* pLargeImages, CImageList* pStateImages) {
    return CODList::CreateInDialog(nID, OwnerDrawnStyle(dwStyle), pDialog, pSmallImages, pLargeImages,
                                   pStateImages);
}

int CSummaryList::AddColumn(int nCol, LPCTSTR lpszText, int nWidth, int nFormat) {
    // The scroll bar's width is set aside even while no bar shows, so one that appears later does
    // not cover the column: a client width of 300 and a bar of 17 give 283.
    if (nWidth == -1) {
        CRect rc;
        GetClientRect(&rc);
        nWidth = rc.Width() - GetSystemMetrics(SM_CXVSCROLL);
    }
    LV_COLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<LPSTR>(lpszText);
    column.iSubItem = nCol;
    return InsertColumn(nCol, &column);
}

int CSummaryList::InsertRow(int nItem, int nImage, DWORD_PTR dwData, std::initializer_list<LPCTSTR> texts) {
    if (nItem == -1)
        nItem = GetItemCount();
    auto it = texts.begin();
    LV_ITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nItem;
    item.iImage = nImage;
    item.lParam = static_cast<LPARAM>(dwData);
    // A list view inserts a row through its column 0 only, so the first text goes in with the row.
    // An empty list or a null first text gives an empty label and no further texts.
    item.pszText = const_cast<LPSTR>(it != texts.end() && *it ? *it : "");
    const int nRow = CListCtrl::InsertItem(&item);
    if (nRow < 0 || it == texts.end() || !*it)
        return nRow;
    // The other columns are filled through nRow, the place the control reports, since a sorting
    // list may not use the one asked for. With {"a", "b", nullptr, "c"} columns 0 and 1 are set
    // and "c" is never reached.
    int nCol = 1;
    for (++it; it != texts.end() && *it; ++it)
        CListCtrl::SetItemText(nRow, nCol++, *it);
    return nRow;
}

int CSummaryList::InsertItem(int nItem, LPCTSTR lpszText) {
    return CListCtrl::InsertItem(LVIF_TEXT, nItem == -1 ? GetItemCount() : nItem, lpszText, 0, 0, 0, 0);
}

int CSummaryList::InsertItem(int nItem, DWORD_PTR dwData, LPCTSTR lpszText) {
    return CListCtrl::InsertItem(LVIF_TEXT | LVIF_PARAM, nItem == -1 ? GetItemCount() : nItem, lpszText, 0, 0,
                                 0, static_cast<LPARAM>(dwData));
}

int CSummaryList::InsertItem(int nItem, DWORD_PTR dwData, UINT nState, LPCTSTR lpszText) {
    // nState is passed as value and mask alike, so the bits it names are switched on and no others
    // are touched.
    return CListCtrl::InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_STATE, nItem == -1 ? GetItemCount() : nItem,
                                 lpszText, nState, nState, 0, static_cast<LPARAM>(dwData));
}

int CSummaryList::InsertEmptyItem(int nItem) {
    return InsertItem(nItem, "");
}

DWORD_PTR CSummaryList::GetItemData(int nItem) const {
    LV_ITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A result of 0 can also be the row's real data; GetItemTextAndData tells the two apart by its
    // return value.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

int CSummaryList::GetItemImage(int nItem) const {
    LV_ITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    return GetItem(&item) ? item.iImage : -1;
}

CString CSummaryList::GetItemText(int nItem, int nCol) const {
    char szText[1024] = {};
    LV_ITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nCol;
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    if (!GetItem(&item))
        return CString();
    // The control may point pszText at its own storage instead of filling szText, so the text is
    // read through the structure and not from the buffer.
    return CString(item.pszText ? item.pszText : "");
}

BOOL CSummaryList::GetItemTextAndData(int nItem, CString& strText, DWORD_PTR& dwData) const {
    DWORD_PTR dw = 0;
    UINT nState = 0;
    // GetItemInfo assigns its outputs only after the row was read, so on FALSE both of the
    // caller's variables keep their values.
    if (!GetItemInfo(nItem, dw, nState, strText))
        return FALSE;
    dwData = dw;
    return TRUE;
}

BOOL CSummaryList::GetItemImageAndData(int nItem, int& nImage, DWORD_PTR& dwData) const {
    LV_ITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nItem;
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    dwData = static_cast<DWORD_PTR>(item.lParam);
    return TRUE;
}

BOOL CSummaryList::GetItemInfo(int nItem, DWORD_PTR& dwData, UINT& nState, CString& strText) const {
    char szText[1024] = {};
    LV_ITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = nItem;
    // A mask of all ones asks for the complete state; bits left out of the mask would not be
    // reported.
    item.stateMask = static_cast<UINT>(-1);
    item.pszText = szText;
    item.cchTextMax = sizeof szText;
    if (!GetItem(&item))
        return FALSE;
    dwData = static_cast<DWORD_PTR>(item.lParam);
    nState = item.state;
    strText = item.pszText ? item.pszText : "";
    return TRUE;
}

BOOL CSummaryList::SetItemText(int nItem, int nCol, LPCTSTR lpszText) {
    return CListCtrl::SetItemText(nItem, nCol, lpszText);
}

BOOL CSummaryList::SetItemData(int nItem, DWORD_PTR dwData) {
    return CListCtrl::SetItemData(nItem, dwData);
}

BOOL CSummaryList::SetItemImage(int nItem, int nImage) {
    return CListCtrl::SetItem(nItem, 0, LVIF_IMAGE, nullptr, nImage, 0, 0, 0);
}

// Compares the stored values themselves. Where they are pointers, equal contents at another
// address do not match.
int CSummaryList::FindItemByData(DWORD_PTR dwData) const {
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
        if (GetItemData(i) == dwData)
            return i;
    return -1;
}

int CSummaryList::GetNextSelected(int nAfter) const {
    return GetNextItem(nAfter, LVNI_SELECTED);
}

int CSummaryList::GetNextFocused(int nAfter) const {
    return GetNextItem(nAfter, LVNI_FOCUSED);
}

void CSummaryList::SetStateOnAll(UINT nState) {
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
        SetItemStateBits(i, nState);
}

void CSummaryList::ClearStateOnAll(UINT nBits) {
    static const UINT s_anStates[] = {LVIS_FOCUSED, LVIS_SELECTED, LVIS_CUT, LVIS_DROPHILITED};
    static const int s_anNext[] = {LVNI_FOCUSED, LVNI_SELECTED, LVNI_CUT, LVNI_DROPHILITED};
    for (int k = 0; k < 4; ++k) {
        if (!(nBits & s_anStates[k]))
            continue;
        // Clearing a state moves no rows, so the search can go on from i. Only rows that hold the
        // state are visited, and bits of nBits outside the four in the table are ignored.
        for (int i = GetNextItem(-1, s_anNext[k]); i != -1; i = GetNextItem(i, s_anNext[k]))
            ClearItemStateBits(i, s_anStates[k]);
    }
}

void CSummaryList::ToggleAllSelections() {
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
        ToggleSelection(i);
}

CEdit* CSummaryList::EditItemLabel(int nItem) {
    ClearStateOnAll(LVIS_FOCUSED | LVIS_SELECTED);
    SetItemStateBits(nItem, LVIS_FOCUSED | LVIS_SELECTED);
    // A list view must have the keyboard focus before it can open a label editor, so this comes
    // before EditLabel.
    SetFocus();
    return EditLabel(nItem);
}

CEdit* CSummaryList::InsertAndEdit(int nItem) {
    // Editing goes by the returned row because nItem may be -1: with five rows present, the new
    // one is row 5.
    const int nRow = InsertEmptyItem(nItem);
    return nRow < 0 ? nullptr : EditItemLabel(nRow);
}

void CSummaryList::StartEditOnKey(UINT nKey, int nItem) {
    if (!KeyYieldsCharacter(nKey) || IsEditingLabel())
        return;
    // The key was pressed before the editor existed, so it is passed on. Posting takes it through
    // the message loop, where the key press is translated into a character; sending it would skip
    // that step.
    if (CEdit* pEdit = InsertAndEdit(nItem))
        pEdit->PostMessage(WM_KEYDOWN, nKey, 1);
}

BOOL CSummaryList::IsEditingLabel() const {
    return GetEditControl() != nullptr;
}

void CSummaryList::SelectRowAt(int nItem) {
    const int nCount = GetItemCount();
    if (nCount == 0)
        return;
    // After row 4 of five is deleted, four rows remain and nItem 4 falls back to row 3.
    SetItemStateBits(nItem < nCount ? nItem : nCount - 1, LVIS_FOCUSED | LVIS_SELECTED);
}

void CSummaryList::EndEditItem(int nItem, LPCTSTR lpszText) {
    // A null text, which the control reports for a cancelled edit, drops the row just like an
    // empty one. That suits a row from InsertAndEdit; a caller editing an existing row must catch
    // the null first.
    if (!lpszText || !*lpszText) {
        DeleteItem(nItem);
        SelectRowAt(nItem);
        return;
    }
    SetItemText(nItem, 0, lpszText);
}

int CSummaryList::DeleteSelectedItems() {
    int nFirst = -1;
    // A deletion moves the later rows up by one, so the search resumes at i - 1 and looks at place
    // i again. With rows 2 and 3 selected, deleting 2 makes the old 3 the new 2, which is found
    // next.
    for (int i = GetNextSelected(-1); i != -1; i = GetNextSelected(i - 1)) {
        if (nFirst == -1)
            nFirst = i;
        // A row that refuses deletion would stay selected and be found again without end, so the
        // loop stops.
        if (!DeleteItem(i))
            break;
    }
    if (nFirst != -1)
        SelectRowAt(nFirst);
    return nFirst;
}

int CSummaryList::HitTestInsertPosition(int x, int y, UINT* pFlags) {
    UINT nFlags = 0;
    const int nItem = HitTestEx(CPoint(x, y), &nFlags);
    if (pFlags)
        *pFlags = nFlags;
    if (nItem != -1)
        return nItem;
    if (!(nFlags & (LVHT_NOWHERE | LVHT_ONITEM)))
        return -1;
    const int nCount = GetItemCount();
    // An empty list takes a new row at its start.
    if (nCount == 0)
        return 0;
    CRect rc;
    if (!GetItemRect(nCount - 1, &rc, LVIR_BOUNDS))
        return -1;
    // If the last of three rows ends at y = 60, a point at y = 60 gives 3, while y = 45 beside the
    // columns gives -1.
    return y >= rc.bottom ? nCount : -1;
}

void CSummaryList::OnContextMenu(CWnd* pWnd, CPoint pos) {
    // A mouse click already reached the owner through the list's own right-button handling.
    if (pos.x != -1 || pos.y != -1) {
        CWnd::OnContextMenu(pWnd, pos);
        return;
    }
    CRect rc;
    const int nFocused = GetNextFocused(-1);
    // Without a focused row, or a rectangle for it, the centre of the list stands in for the row's
    // centre.
    if (nFocused == -1 || !GetItemRect(nFocused, &rc, LVIR_BOUNDS))
        GetClientRect(&rc);
    CPoint point = rc.CenterPoint();
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    // The rectangle is in the list's client coordinates but the parent expects its own, hence the
    // way through the screen.
    ClientToScreen(&point);
    pParent->ScreenToClient(&point);
    pParent->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}
