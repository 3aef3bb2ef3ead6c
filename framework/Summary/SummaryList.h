// CSummaryList: the owner-drawn report list with the row operations of the lists that show files: rows
// with data, states set and cleared on all rows, label editing of new and existing rows.
#pragma once

#include "framework/ODList/ODList.h"

#include <initializer_list>

class CSummaryList : public CODList {
public:
    // LVS_OWNERDRAWFIXED in the style chooses the owner-drawn report whatever view bits come with it.
    // Created without the client edge.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CImageList* pSmallImages,
                CImageList* pLargeImages, CImageList* pStateImages);
    BOOL CreateInDialog(UINT nID, DWORD dwStyle, CWnd* pDialog, CImageList* pSmallImages,
                        CImageList* pLargeImages, CImageList* pStateImages);

    // A column whose sub-item is its index; width -1 fills the client width left of the vertical
    // scroll bar. Returns the column, -1 on failure.
    int AddColumn(int nCol, LPCTSTR lpszText, int nWidth, int nFormat);

    // A row with image, data and the texts of columns 0, 1, ... up to the first null text. nItem -1 puts
    // it after the last row. Returns the row, -1 on failure.
    int InsertRow(int nItem, int nImage, DWORD_PTR dwData, std::initializer_list<LPCTSTR> texts);
    int InsertItem(int nItem, LPCTSTR lpszText);
    int InsertItem(int nItem, DWORD_PTR dwData, LPCTSTR lpszText);
    int InsertItem(int nItem, DWORD_PTR dwData, UINT nState, LPCTSTR lpszText);
    int InsertEmptyItem(int nItem);

    // 0, -1 and "" when the row cannot be read. Texts are read up to 1023 characters.
    DWORD_PTR GetItemData(int nItem) const;
    int GetItemImage(int nItem) const;
    CString GetItemText(int nItem, int nCol) const;
    BOOL GetItemTextAndData(int nItem, CString& strText, DWORD_PTR& dwData) const;
    BOOL GetItemImageAndData(int nItem, int& nImage, DWORD_PTR& dwData) const;
    BOOL GetItemInfo(int nItem, DWORD_PTR& dwData, UINT& nState, CString& strText) const;
    BOOL SetItemText(int nItem, int nCol, LPCTSTR lpszText);
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    BOOL SetItemImage(int nItem, int nImage);

    // The first row with that data, or -1.
    int FindItemByData(DWORD_PTR dwData) const;
    // The next row after nAfter (-1: from the start) with the state, or -1.
    int GetNextSelected(int nAfter) const;
    int GetNextFocused(int nAfter) const;

    void SetStateOnAll(UINT nState);
    // Clears focused, selected, cut and drop-highlighted, in that order, as far as nBits names them.
    void ClearStateOnAll(UINT nBits);
    void ToggleAllSelections();

    // Makes the row the only focused and selected one and starts editing its label; the editor or null.
    CEdit* EditItemLabel(int nItem);
    CEdit* InsertAndEdit(int nItem);
    // A key that types a character starts a new row with that character, unless a label is being
    // edited already.
    void StartEditOnKey(UINT nKey, int nItem);
    BOOL IsEditingLabel() const;
    // An empty text drops the row and moves focus and selection to the row now there (or the last one);
    // otherwise the text becomes the row's label.
    void EndEditItem(int nItem, LPCTSTR lpszText);
    // Deletes the selected rows and selects the row now at the first one's place (or the last one).
    // Returns that place, -1 when nothing was selected.
    int DeleteSelectedItems();
    // The row under the point; on empty space at or below the last row, the number of rows; else -1.
    int HitTestInsertPosition(int x, int y, UINT* pFlags);

protected:
    // The keyboard's context menu: the parent gets a right-button release over the focused row.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);

    DECLARE_MESSAGE_MAP()

private:
    // Focuses and selects the row at nItem, or the last row when there is none there.
    void SelectRowAt(int nItem);
};
