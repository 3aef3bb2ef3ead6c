// The list view's widget (internal to platform/commctrl): its columns and items, their layout in the four
// views, painting and owner drawing, and the notifications to the parent.
#pragma once

#include "platform/classlib/String.h"
#include "platform/commctrl/ImageList.h"
#include "platform/commctrl/ListView.h"
#include "platform/user/QtWindow.h"

#include <QWidget>

#include <vector>

class QHeaderView;
class QPaintEvent;
class QPainter;
class QResizeEvent;
class QScrollBar;
class QStandardItemModel;
class QWheelEvent;

namespace orvlistview {

struct CColumn {
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    CString strText;
    int iSubItem = 0;
};

struct CItem {
    std::vector<CString> texts; // by sub-item
    int iImage = 0;
    LPARAM lParam = 0;
    UINT state = 0;
};

constexpr int kLabelMargin = 2;

class CListViewWidget : public QWidget {
public:
    explicit CListViewWidget(QWidget* pParent);

    // The handle is looked up once: a window keeps its handle for life, and the lookup by widget is
    // what every style test of the drawing and the geometry would otherwise pay for.
    HWND Hwnd() const {
        if (!m_hWndCached)
            m_hWndCached = HwndFromWidget(this);
        return m_hWndCached;
    }
    DWORD Style() const {
        HWND hWnd = Hwnd();
        return hWnd ? GetWindowStyle(hWnd) : m_dwStyle;
    }
    UINT View() const { return Style() & LVS_TYPEMASK; }
    bool IsReport() const { return View() == LVS_REPORT; }
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    // Re-reads the style: a changed view or header style takes effect at once.
    void SyncStyle();
    void Layout();

    LRESULT Notify(UINT nCode, NMHDR* pHdr);
    LRESULT NotifyItem(UINT nCode, int iItem, UINT uChanged = 0, UINT uNew = 0, UINT uOld = 0,
                       POINT pt = {0, 0});

    // Columns.
    int InsertColumn(int iCol, const LVCOLUMN* pCol);
    BOOL DeleteColumn(int iCol);
    BOOL GetColumn(int iCol, LVCOLUMN* pCol) const;
    BOOL SetColumn(int iCol, const LVCOLUMN* pCol);
    BOOL SetColumnWidth(int iCol, int cx);
    int TotalColumnWidth() const;

    // Items.
    int InsertItem(const LVITEM* pItem);
    BOOL DeleteItem(int i);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    CString ItemText(int i, int iSub) const;
    int GetItemText(int i, LVITEM* pItem) const;
    BOOL SetItemText(int i, int iSub, LPCSTR psz);
    // Changes the state bits of one item, with the notifications; FALSE when the parent refused.
    BOOL ChangeState(int i, UINT state, UINT mask);
    BOOL SetItemState(int i, UINT state, UINT mask);
    int GetNextItem(int iStart, UINT flags) const;
    int FocusedItem() const;

    // Geometry, in client coordinates.
    int RowHeight() const;
    int HeaderHeight() const;
    QRect Body() const;
    QSize SmallIcon() const;
    QSize LargeIcon() const;
    int CellWidth() const;
    int IconCellHeight() const;
    int PerLine() const; // items per row (icon views) or per column (list view)
    int ScrollY() const;
    QRect ItemRect(int i, int nCode) const;
    int HitTest(LVHITTESTINFO* pInfo) const;
    BOOL EnsureVisible(int i, BOOL bPartialOK);
    void Scroll(int dx, int dy);
    int TopIndex() const;
    int CountPerPage() const;
    int StringWidth(LPCSTR psz) const;
    void InvalidateItem(int i);

    // Label editing.
    HWND EditLabel(int i);
    void EndEdit(bool bSave);

    // Input.
    void OnButtonDown(UINT nFlags, POINT pt, bool bRight);
    // The left button moved while down: LVN_BEGINDRAG once it leaves the drag rectangle.
    void OnLeftDrag(POINT pt);
    // The left button came up without a drag.
    void OnLeftUp();
    void OnKeyDown(UINT nVKey);
    void SelectOnly(int i);
    void MoveFocusTo(int i, bool bShift, bool bControl);

    std::vector<CColumn> m_columns;
    std::vector<CItem> m_items;
    HIMAGELIST m_himl[3] = {nullptr, nullptr, nullptr};
    COLORREF m_crBk = CLR_DEFAULT;
    COLORREF m_crText = CLR_DEFAULT;
    COLORREF m_crTextBk = CLR_DEFAULT;
    int m_nListColumnWidth = 0; // 0: from the texts
    int m_nTop = 0;             // report and list: first row or column shown
    int m_nScrollX = 0;         // pixels
    int m_nScrollPixelsY = 0;   // icon views
    int m_nAnchor = -1;
    bool m_bLeftDown = false;
    int m_nDragItem = -1;       // the item the left button went down on, while a drag may start
    POINT m_ptDragStart{0, 0};  // where it went down
    bool m_bSelectOnUp = false; // a press on a selected item selects it alone only when no drag starts
    HWND m_hEdit = nullptr;
    int m_nEditItem = -1;
    WNDPROC m_pfnEditProc = nullptr;
    DWORD m_dwStyle = 0;
    bool m_bSyncing = false;

    QHeaderView* m_pHeader;
    QStandardItemModel* m_pHeaderModel;
    QScrollBar* m_pVBar;
    QScrollBar* m_pHBar;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent*) override { Layout(); }
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    mutable HWND m_hWndCached = nullptr;
    void PaintItem(QPainter& painter, HDC hDC, int i, bool bFocus);
    bool m_bResizing = false;
};

// The procedure of the label editor, which ends the edit on Enter, Esc and the loss of the focus.
LRESULT EditLabelProc(HWND hEdit, UINT nMsg, WPARAM wParam, LPARAM lParam);

} // namespace orvlistview
