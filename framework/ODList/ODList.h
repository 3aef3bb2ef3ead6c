// CODList: the suite's list control. A list view that, in its owner-drawn report mode, draws every row
// itself, counts a click only on a cell's text, turns a right click on empty space into a context-menu
// request to its owner, and hides its selection while it has no focus.
#pragma once

#include "platform/commctrl/ListCtrl.h"
#include "platform/gdi/Font.h"

#include <vector>

class CODList : public CListCtrl {
public:
    CODList();
    ~CODList() override;

    // A "SysListView32" child with style | WS_CHILD | WS_VISIBLE; the control is set up even when the
    // creation failed. Returns the creation's result.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                CImageList* pSmallImages = nullptr, CImageList* pLargeImages = nullptr,
                CImageList* pStateImages = nullptr, BOOL bClientEdge = FALSE);
    // Takes the place of the dialog's control nID, a placeholder laid out in the dialog's template.
    BOOL CreateInDialog(UINT nID, DWORD dwStyle, CWnd* pDialog, CImageList* pSmallImages = nullptr,
                        CImageList* pLargeImages = nullptr, CImageList* pStateImages = nullptr);

    // 0-3: the list view's own views; LVS_OWNERDRAWFIXED alone: the owner-drawn report; any other
    // value is or-ed into the style and leaves the mode as it was.
    void SetViewType(int nType);

    // The columns keep their alignment here, because the drawing and the hit test need it.
    int InsertColumn(int nCol, const LV_COLUMN* pColumn);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LV_COLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LV_COLUMN* pColumn);

    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();

    // FALSE for item -1, which would reach every item.
    BOOL SetItemStateBits(int nItem, UINT nState);
    BOOL ClearItemStateBits(int nItem, UINT nMask);
    BOOL ToggleSelection(int nItem);

    // A bold row has all four state bits 0xF0 set.
    BOOL SetItemBold(int nItem, BOOL bBold);
    BOOL IsItemBold(int nItem) const;

    // The item under the point by the rules of the owner-drawn report; -1 for none.
    int HitTestEx(CPoint point, UINT* pFlags);
    int HitTestEx(LV_HITTESTINFO* pInfo);

    // The text's width in the list's font plus 10 for the cell's margins; 10 when it cannot be measured.
    int GetStringWidth(LPCTSTR lpszText) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void InitControl(DWORD dwStyle, CImageList* pSmallImages, CImageList* pLargeImages,
                     CImageList* pStateImages);

    // The mark of an item whose selection was taken away when the list lost the focus.
    BOOL SetItemMark(int nItem, BOOL bMark);
    BOOL GetItemMark(int nItem) const;

    // TRUE when the click was on empty space of the owner-drawn report and the owner was asked.
    BOOL NotifyRightClick(UINT nFlags, CPoint point);

    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()

    int m_nViewMode;       // -1 unset, 0 owner-drawn report, 1 a view of the list view's own
    int m_nIconWidth;      // width of the last small image drawn plus 1
    int m_nFocusItem;      // the focused item when the focus went; -1 none
    BOOL m_bFocusSelected; // that item was selected then
    CFont m_font;
    CFont m_fontBold;
    std::vector<BYTE> m_columnAlign; // per column: 0 left, 1 right, 2 centre
    std::vector<WORD> m_itemMarks;   // per item, grown on demand
};
