// CODList: the owner-drawn report list, its column alignments, item marks and bold rows.
#include "framework/ODList/ODList.h"

#include "platform/kernel/Trace.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cstring>

namespace {

// The list view leaves these four state bits alone; all four set make a row bold.
constexpr UINT kBoldBits = 0xF0;
// The flag-word bit of an item whose selection went with the focus.
constexpr WORD kMarkBit = 2;
// Room a cell leaves left and right of its text.
constexpr int kTextMarginLeft = 6;
constexpr int kTextMarginRight = 4;
// Size in bytes of the cell text buffers; longer texts are cut in drawing and in hit testing.
constexpr int kTextBufferSize = 1024;

// Alignments other than left, right and centre are kept as left.
BYTE AlignmentOf(int nFormat) {
    // The format is compared as a whole, so right or centre combined with another flag also counts
    // as left.
    return nFormat == LVCFMT_RIGHT || nFormat == LVCFMT_CENTER ? static_cast<BYTE>(nFormat) : LVCFMT_LEFT;
}

} // namespace

BEGIN_MESSAGE_MAP(CODList, CListCtrl)
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CODList::CODList() : m_nViewMode(-1), m_nIconWidth(0), m_nFocusItem(-1), m_bFocusSelected(FALSE) {}

CODList::~CODList() = default;

BOOL CODList::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CImageList* pSmallImages,
                     CImageList* pLargeImages, CImageList* pStateImages, BOOL bClientEdge) {
    const BOOL bCreated = CListCtrl::CreateEx(bClientEdge ? WS_EX_CLIENTEDGE : 0,
                                              dwStyle | WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID);
    InitControl(dwStyle, pSmallImages, pLargeImages, pStateImages);
    return bCreated;
}

BOOL CODList::CreateInDialog(UINT nID, DWORD dwStyle, CWnd* pDialog, CImageList* pSmallImages,
                             CImageList* pLargeImages, CImageList* pStateImages) {
    // The dialog template reserves the list's place with a control of the same ID; its rectangle
    // is taken over below.
    HWND hPlaceholder = pDialog ? ::GetDlgItem(pDialog->m_hWnd, static_cast<int>(nID)) : nullptr;
    if (!hPlaceholder) {
        // Going on would lay the list over nothing.
        TRACE0("CODList: Create for dialog was passed non-valid conrtol ID! \n");
        return FALSE;
    }
    const CRect rcEmpty(0, 0, 0, 0);
    if (!CListCtrl::CreateEx(WS_EX_CLIENTEDGE, dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rcEmpty, pDialog,
                             nID))
        return FALSE;

    CRect rcPlace;
    ::GetWindowRect(hPlaceholder, &rcPlace);
    // GetWindowRect answers in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    pDialog->ScreenToClient(&rcPlace);
    SetWindowPos(nullptr, rcPlace.left, rcPlace.top, rcPlace.Width(), rcPlace.Height(), SWP_NOZORDER);
    // The placeholder stays in the dialog, shrunk out of sight.
    ::SetWindowPos(hPlaceholder, nullptr, 0, 0, 0, 0, SWP_NOZORDER);

    InitControl(dwStyle, pSmallImages, pLargeImages, pStateImages);
    return TRUE;
}

void CODList::InitControl(DWORD dwStyle, CImageList* pSmallImages, CImageList* pLargeImages,
                          CImageList* pStateImages) {
    if (pSmallImages)
        SetImageList(pSmallImages, LVSIL_SMALL);
    if (pLargeImages)
        SetImageList(pLargeImages, LVSIL_NORMAL);
    if (pStateImages)
        SetImageList(pStateImages, LVSIL_STATE);

    // Only the view bits of the style choose the mode; the remaining style bits have already gone
    // to CreateEx.
    SetViewType(static_cast<int>(dwStyle & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED)));

    LOGFONT lf{};
    // The fonts are made once, from the system's icon title font, and a later call keeps them. If
    // the system does not supply it, both stay empty and DrawItem uses the font already in the DC.
    if (m_font.m_hObject == nullptr && ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0)) {
        m_font.CreateFontIndirect(&lf);
        lf.lfWeight = 1000;
        m_fontBold.CreateFontIndirect(&lf);
    }
}

// Sets the mode that HitTestEx, DrawItem and NotifyRightClick depend on: -1 is not chosen yet, 1
// is a view the list view draws itself, 0 is owner-drawn. Owner drawing is asked for with
// LVS_OWNERDRAWFIXED alone; the report style it needs is added here.
void CODList::SetViewType(int nType) {
    DWORD dwAdd = static_cast<DWORD>(nType);
    switch (nType) {
    case LVS_ICON:
    case LVS_REPORT:
    case LVS_SMALLICON:
    case LVS_LIST:
        m_nViewMode = 1;
        break;
    case LVS_OWNERDRAWFIXED:
        dwAdd = LVS_REPORT | LVS_OWNERDRAWFIXED;
        m_nViewMode = 0;
        break;
    default:
        break;
    }
    // The old view bits must be cleared as well as the new ones set: LVS_ICON is 0, so adding it
    // alone would change nothing.
    ModifyStyle(LVS_TYPEMASK | LVS_OWNERDRAWFIXED, dwAdd);
    if (m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
}

// m_columnAlign holds one alignment byte per column, in column order. It changes only after the
// list view has accepted the insertion, so a refused column leaves no stray byte; a column without
// LVCF_FMT is left-aligned.
int CODList::InsertColumn(int nCol, const LV_COLUMN* pColumn) {
    const int nResult = CListCtrl::InsertColumn(nCol, pColumn);
    if (nResult != -1) {
        const BYTE nAlign = (pColumn->mask & LVCF_FMT) ? AlignmentOf(pColumn->fmt) : LVCFMT_LEFT;
        // The list view appends a column asked for beyond the end; the byte goes where the column went.
        const size_t nAt = std::min(static_cast<size_t>(nResult), m_columnAlign.size());
        m_columnAlign.insert(m_columnAlign.begin() + static_cast<std::ptrdiff_t>(nAt), nAlign);
    }
    return nResult;
}

BOOL CODList::DeleteColumn(int nCol) {
    if (!CListCtrl::DeleteColumn(nCol))
        return FALSE;
    if (nCol >= 0 && static_cast<size_t>(nCol) < m_columnAlign.size())
        m_columnAlign.erase(m_columnAlign.begin() + nCol);
    return TRUE;
}

BOOL CODList::GetColumn(int nCol, LV_COLUMN* pColumn) const {
    if (!CListCtrl::GetColumn(nCol, pColumn))
        return FALSE;
    // The recorded alignment replaces the control's own format. DrawItem and HitTestEx compare fmt
    // with whole LVCFMT values, so no other format bits may come through here.
    if (pColumn->mask & LVCF_FMT)
        pColumn->fmt =
            nCol >= 0 && static_cast<size_t>(nCol) < m_columnAlign.size() ? m_columnAlign[nCol] : 0;
    return TRUE;
}

BOOL CODList::SetColumn(int nCol, const LV_COLUMN* pColumn) {
    if (!CListCtrl::SetColumn(nCol, pColumn))
        return FALSE;
    if ((pColumn->mask & LVCF_FMT) && nCol >= 0 && static_cast<size_t>(nCol) < m_columnAlign.size())
        m_columnAlign[nCol] = AlignmentOf(pColumn->fmt);
    return TRUE;
}

BOOL CODList::DeleteItem(int nItem) {
    if (!CListCtrl::DeleteItem(nItem))
        return FALSE;
    if (nItem >= 0 && static_cast<size_t>(nItem) < m_itemMarks.size()) {
        // Marks are found by item index, so the later ones must move down with their items: 0, 0,
        // 2 becomes 0, 2 when item 1 goes. The vector may be shorter than the list, as SetItemMark
        // grows it only on demand.
        m_itemMarks.erase(m_itemMarks.begin() + nItem);
        m_itemMarks.shrink_to_fit();
    }
    return TRUE;
}

BOOL CODList::DeleteAllItems() {
    if (!CListCtrl::DeleteAllItems())
        return FALSE;
    m_itemMarks.clear();
    return TRUE;
}

BOOL CODList::SetItemStateBits(int nItem, UINT nState) {
    // To the list view an index of -1 means every item, so a failed search passed on here would
    // change all rows.
    if (nItem == -1)
        return FALSE;
    // State and mask are the same, so this can only switch bits on; ClearItemStateBits switches
    // them off.
    return SetItemState(nItem, nState, nState);
}

BOOL CODList::ClearItemStateBits(int nItem, UINT nMask) {
    if (nItem == -1)
        return FALSE;
    return SetItemState(nItem, 0, nMask);
}

BOOL CODList::ToggleSelection(int nItem) {
    if (nItem == -1)
        return FALSE;
    const UINT nState = GetItemState(nItem, LVIS_SELECTED);
    // The mask limits the change to the selection; focus and bold bits stay as they are.
    return SetItemState(nItem, nState ^ LVIS_SELECTED, LVIS_SELECTED);
}

BOOL CODList::SetItemBold(int nItem, BOOL bBold) {
    LV_ITEM item{};
    item.mask = LVIF_STATE;
    item.iItem = nItem;
    item.stateMask = kBoldBits;
    // GetItem proves that the item exists before its state is touched. The bits only store the
    // wish; DrawItem reads them to pick the font, hence the redraw below.
    if (nItem < 0 || !GetItem(&item))
        return FALSE;
    SetItemState(nItem, bBold ? kBoldBits : 0, kBoldBits);
    RedrawItems(nItem, nItem);
    return TRUE;
}

BOOL CODList::IsItemBold(int nItem) const {
    // All four bits are required: a state of 0x30 is not bold.
    return (GetItemState(nItem, kBoldBits) & kBoldBits) == kBoldBits;
}

BOOL CODList::SetItemMark(int nItem, BOOL bMark) {
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // Grows just far enough: marking item 5 in an empty vector makes six entries, the first five
    // unmarked. GetItemMark treats items beyond the end as unmarked.
    if (static_cast<size_t>(nItem) >= m_itemMarks.size())
        m_itemMarks.resize(static_cast<size_t>(nItem) + 1, 0);
    if (bMark)
        m_itemMarks[nItem] |= kMarkBit;
    else
        m_itemMarks[nItem] &= static_cast<WORD>(~kMarkBit);
    return TRUE;
}

BOOL CODList::GetItemMark(int nItem) const {
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    if (static_cast<size_t>(nItem) >= m_itemMarks.size())
        return FALSE;
    return (m_itemMarks[nItem] & kMarkBit) != 0;
}

// In the owner-drawn view an unselected row is hit only on its icon or on the text itself, not in
// the blank part of a cell. The list view finds the row, and the rest of the method repeats
// DrawItem's layout to judge the horizontal position, so both must change together.
int CODList::HitTestEx(CPoint point, UINT* pFlags) {
    UINT nFlags = 0;
    const int nItem = CListCtrl::HitTest(point, &nFlags);
    const auto answer = [pFlags](UINT nAnswerFlags, int nAnswer) {
        if (pFlags)
            *pFlags = nAnswerFlags;
        return nAnswer;
    };
    if (m_nViewMode == -1) {
        // No view chosen yet: nothing is drawn where a click could land.
        TRACE0("CODList: hit test before a view type was chosen\n");
        return answer(LVHT_NOWHERE, -1);
    }
    if (m_nViewMode != 0)
        return answer(nFlags, nItem);
    if (nItem == -1)
        return answer(LVHT_NOWHERE, -1);
    // A selected row takes a click anywhere on it.
    if (GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED)
        return answer(LVHT_ONITEM, nItem);

    int x = point.x;
    CPoint ptOrigin;
    // A list scrolled sideways gives item 0 a negative left edge. With an origin of -30, a click
    // at 50 lies at 80 in the row, which is what the column widths measure.
    if (GetItemPosition(0, &ptOrigin) && ptOrigin.x < 0)
        x += -ptOrigin.x;

    LV_COLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    int nCol = 0;
    int nRight = 0;
    bool bFound = false;
    // Adds up widths until the right edge reaches x: with columns of 100 and 50, x = 120 stops in
    // column 1 with nRight at 150.
    while (GetColumn(nCol, &column)) {
        nRight += column.cx;
        if (nRight >= x) {
            bFound = true;
            break;
        }
        ++nCol;
    }
    // DrawItem sets m_nIconWidth, so it is 0 until a row with an image has been drawn, and then no
    // click counts as on an icon.
    if (x < m_nIconWidth)
        return answer(LVHT_ONITEMICON, nItem);
    if (!bFound)
        return answer(LVHT_NOWHERE, -1);

    // The image pushes the first column's text to the right: with a width of 100 and an icon width
    // of 17, left-aligned text starts from 17 instead of 0.
    if (nCol == 0)
        nRight += m_nIconWidth;
    const int nWidth = column.cx;
    char szText[kTextBufferSize] = {};
    GetItemText(nItem, nCol, szText, sizeof(szText));
    // The measured width includes both margins and is capped at the column, because DrawItem
    // shortens longer text with an ellipsis.
    const int nTextWidth = std::min(GetStringWidth(szText), nWidth);
    int nLeft = 0;
    switch (column.fmt) {
    case LVCFMT_LEFT:
        nLeft = nRight - nWidth;
        break;
    case LVCFMT_RIGHT:
        nLeft = nRight - nTextWidth;
        break;
    case LVCFMT_CENTER:
        nLeft = nRight - nWidth + (nWidth - nTextWidth) / 2;
        break;
    default:
        break;
    }
    // Taking the margins off leaves the visible text. In a left-aligned column from 100 to 150, a
    // text of 20 pixels measures 30, and x hits from 106 to 126.
    if (nLeft + kTextMarginLeft <= x && x <= nLeft + nTextWidth - kTextMarginRight)
        return answer(nFlags, nItem);
    return answer(LVHT_NOWHERE, -1);
}

int CODList::HitTestEx(LV_HITTESTINFO* pInfo) {
    UINT nFlags = 0;
    pInfo->iItem = HitTestEx(CPoint(pInfo->pt), &nFlags);
    pInfo->flags = nFlags;
    return pInfo->iItem;
}

int CODList::GetStringWidth(LPCTSTR lpszText) const {
    // The sum of the two text margins, 6 and 4, which HitTestEx takes off again. A null text or a
    // failed measurement gives the margins alone.
    constexpr int kMargins = 10;
    HDC hDC = ::GetDC(m_hWnd);
    if (!hDC)
        return kMargins;
    HGDIOBJ hOldFont = m_font.m_hObject ? ::SelectObject(hDC, m_font.m_hObject) : nullptr;
    SIZE size{};
    const BOOL bMeasured =
        lpszText && ::GetTextExtentPoint32(hDC, lpszText, static_cast<int>(std::strlen(lpszText)), &size);
    if (hOldFont)
        ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(m_hWnd, hDC);
    return bMeasured ? size.cx + kMargins : kMargins;
}

// Paints one whole row: image, background, the text of each column and the focus frame, in that
// order. It also records the icon width that HitTestEx needs.
void CODList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (m_nViewMode == -1) {
        TRACE0("CODList: row drawn before a view type was chosen\n");
        return;
    }
    const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
    // The record's DC is the list view's; the rows are drawn through the list's own.
    CDC* pDC = GetDC();
    if (!pDC)
        return;

    CRect rcItem(lpDrawItemStruct->rcItem);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcHighlight(rcItem);
    // The highlight runs to the window's edge even when the columns end before it.
    rcHighlight.right = std::max(rcHighlight.right, rcClient.right);

    // A row that is the target of a drag looks the same as a selected one.
    const BOOL bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) ||
                           (GetItemState(nItem, LVIS_DROPHILITED) & LVIS_DROPHILITED);
    const BOOL bFocus = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0;

    LV_ITEM item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = nItem;
    item.iSubItem = 0;
    // GetItem returns only the state bits asked for; without this mask the bold bits would be
    // missing.
    item.stateMask = 0xFFFF;
    GetItem(&item);
    const BOOL bBold = (item.state & kBoldBits) == kBoldBits;
    CFont* pFont = bBold ? &m_fontBold : &m_font;
    CFont* pOldFont = pFont->m_hObject ? pDC->SelectObject(pFont) : nullptr;

    const int nRowLeft = rcItem.left;
    const int nFirstWidth = GetColumnWidth(0);
    if (CImageList* pImages = GetImageList(LVSIL_SMALL); pImages && pImages->m_hImageList) {
        pImages->Draw(pDC, item.iImage, rcItem.TopLeft(), bSelected ? ILD_SELECTED : ILD_NORMAL);
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(pImages->m_hImageList, &cx, &cy);
        // One pixel more than the image, so 16 gives 17. It is stored before cx is limited to the
        // first column's width.
        m_nIconWidth = cx + 1;
        cx = std::min(cx, nFirstWidth);
        rcItem.left += cx;
        // The background is filled after the image is drawn, so it must start to the right of it
        // or it would paint over the image.
        rcHighlight.left += cx;
    }

    const COLORREF crBack = ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF crText = ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    pDC->FillSolidRect(&rcHighlight, crBack);
    pDC->SetTextColor(crText);
    pDC->SetBkColor(crBack);

    LV_COLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    // Columns are laid out from the row's left edge as it was before the image moved rcItem.left;
    // otherwise every later column would shift by the icon's width.
    int nLeft = nRowLeft;
    for (int nCol = 0; GetColumn(nCol, &column); ++nCol) {
        char szText[kTextBufferSize] = {};
        // Room for the ellipsis that DT_MODIFYSTRING may write past a long text.
        GetItemText(nItem, nCol, szText, sizeof(szText) - 4);
        const int nRight = nLeft + column.cx;
        // The image takes its room from the first column only.
        CRect rcText(nCol == 0 ? rcItem.left : nLeft, rcItem.top, nRight, rcItem.bottom);
        rcText.left += kTextMarginLeft;
        rcText.right -= kTextMarginRight;
        UINT nJustify = DT_LEFT;
        if (column.fmt == LVCFMT_RIGHT)
            nJustify = DT_RIGHT;
        else if (column.fmt == LVCFMT_CENTER)
            nJustify = DT_CENTER;
        pDC->DrawTextEx(
            szText, -1, &rcText,
            nJustify | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
        nLeft = nRight;
    }

    if (bFocus)
        pDC->DrawFocusRect(&rcHighlight);
    // The font is a member and outlives the DC, so it must be deselected before the DC is
    // released.
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    ReleaseDC(pDC);
}

// Handles a right click on the empty part of an owner-drawn list and returns TRUE; FALSE leaves
// the click to the list view. The list view would take blank space within a row as a hit on the
// item, so here the selection is cleared and the owner gets the notifications instead.
BOOL CODList::NotifyRightClick(UINT /*nFlags*/, CPoint point) {
    if (m_nViewMode != 0)
        return FALSE;
    UINT nHit = 0;
    if (HitTestEx(point, &nHit) != -1 || nHit != LVHT_NOWHERE)
        return FALSE;

    // Each search starts after the item just deselected, so clearing while walking skips none.
    for (int nItem = GetNextItem(-1, LVNI_SELECTED); nItem != -1; nItem = GetNextItem(nItem, LVNI_SELECTED))
        SetItemState(nItem, 0, LVIS_SELECTED);

    HWND hWnd = m_hWnd;
    HWND hOwner = ::GetWindow(hWnd, GW_OWNER);
    // A child window has no owner in the GW_OWNER sense, so its parent receives the messages.
    if (!hOwner)
        hOwner = ::GetParent(hWnd);
    if (!hOwner)
        return TRUE;
    const int nID = GetDlgCtrlID();
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(nID);
    nm.hdr.code = NM_RCLICK;
    nm.ptAction = point;
    ::SendMessage(hOwner, WM_NOTIFY, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(&nm));

    POINT ptCursor{};
    ::GetCursorPos(&ptCursor);
    // The NM_RCLICK handler may have destroyed the windows. From here on only local variables are
    // used, no members.
    if (::IsWindow(hOwner))
        ::SendMessage(hOwner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                      MAKELPARAM(ptCursor.x, ptCursor.y));
    return TRUE;
}

void CODList::OnRButtonDown(UINT nFlags, CPoint point) {
    // Default hands the message to the list view, which then does its own selecting and notifying.
    if (!NotifyRightClick(nFlags, point))
        Default();
}

void CODList::OnRButtonUp(UINT nFlags, CPoint point) {
    if (!NotifyRightClick(nFlags, point))
        Default();
}

void CODList::OnKillFocus(CWnd* /*pNewWnd*/) {
    m_nFocusItem = GetNextItem(-1, LVNI_FOCUSED);
    m_bFocusSelected = FALSE;
    if (m_nFocusItem != -1) {
        // Read before the loop below clears the selection, or the focused item would always be
        // remembered as unselected.
        m_bFocusSelected = (GetItemState(m_nFocusItem, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        SetItemState(m_nFocusItem, 0, LVIS_FOCUSED);
    }
    // With LVS_SHOWSELALWAYS the selection stays visible without the focus, so it is neither
    // cleared here nor restored in OnSetFocus.
    if (GetStyle() & LVS_SHOWSELALWAYS)
        return;
    for (int nItem = GetNextItem(-1, LVNI_SELECTED); nItem != -1; nItem = GetNextItem(nItem, LVNI_SELECTED)) {
        // The mark stands in for the selection while the focus is away; OnSetFocus turns it back
        // into one.
        SetItemMark(nItem, TRUE);
        SetItemState(nItem, 0, LVIS_SELECTED);
    }
}

void CODList::OnSetFocus(CWnd* /*pOldWnd*/) {
    // An item the program focused while the list was away stands: the focus comes back late here, after
    // the window's activation, so a search or a move may already have chosen the new item.
    if (m_nFocusItem != -1 && GetNextItem(-1, LVNI_FOCUSED) == -1) {
        // The focus returns together with the selection only if the item had both; the same value
        // serves as mask, so nothing is switched off.
        const UINT nState = LVIS_FOCUSED | (m_bFocusSelected ? LVIS_SELECTED : 0);
        SetItemState(m_nFocusItem, nState, nState);
    }
    if (GetStyle() & LVS_SHOWSELALWAYS)
        return;
    const int nCount = GetItemCount();
    for (int nItem = 0; nItem < nCount; ++nItem) {
        if (GetItemMark(nItem)) {
            // The mark is used up here, so a later return of the focus cannot bring back a
            // selection the user has since changed.
            SetItemMark(nItem, FALSE);
            SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
}
