// The list view's widget: columns and items, the layout of the four views and the notifications to the
// parent. Hit tests, item rectangles and scrolling are in ListViewGeometry.cpp, painting and owner
// drawing in ListViewPaint.cpp.
#include "platform/commctrl/ListViewWidget_p.h"

#include "platform/qtbase/QtText.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>

namespace orvlistview {

namespace {

// Holds the columns and items in two vectors and shows them through a QHeaderView and two
// QScrollBars. A change that affects sizes goes into the vectors first and then through Layout,
// which decides which bars show, clamps the scroll positions and copies them to the bars. User
// actions come back through the signal handlers connected in the constructor; m_bResizing and
// m_bSyncing mark changes made by the code itself, so that those handlers ignore them. State
// changes of existing items run through ChangeState, which asks the parent first and tells it
// afterwards. The parent is called synchronously and may alter the list meanwhile, so indexes are
// checked again after such a call.
const int kDefaultIconSize = 32;

} // namespace

CListViewWidget::CListViewWidget(QWidget* pParent) : QWidget(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    // The mouse's context menu comes from WM_RBUTTONUP, which a subclass may take.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Qt does not erase the background before painting with this attribute, so paintEvent has to
    // cover the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The model carries no rows; it exists to give the header its sections, one per entry of
    // m_columns and in the same order.
    m_pHeaderModel = new QStandardItemModel(0, 0, this);
    m_pHeader = new QHeaderView(Qt::Horizontal, this);
    m_pHeader->setModel(m_pHeaderModel);
    m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would differ from the cx stored for that column, and items are laid
    // out from cx.
    m_pHeader->setStretchLastSection(false);
    // Lets the user drag a column down to nothing, matching the column functions, which accept a
    // width of 0.
    m_pHeader->setMinimumSectionSize(0);
    m_pHeader->setFocusPolicy(Qt::NoFocus);
    // Takes over a width dragged by the user. Resizes started by the column functions are skipped
    // through m_bResizing, as those functions store cx and call Layout themselves.
    QObject::connect(m_pHeader, &QHeaderView::sectionResized, this, [this](int nCol, int, int cx) {
        if (m_bResizing || nCol < 0 || nCol >= static_cast<int>(m_columns.size()))
            return;
        m_columns[static_cast<size_t>(nCol)].cx = cx;
        Layout();
        update();
    });
    QObject::connect(m_pHeader, &QHeaderView::sectionClicked, this, [this](int nCol) {
        if (nCol >= 0 && nCol < static_cast<int>(m_columns.size()) && !(Style() & LVS_NOSORTHEADER)) {
            NMLISTVIEW nm{};
            // A column click concerns no item, hence -1, which is not a valid index; iSubItem
            // carries the column's position, not the iSubItem stored in CColumn.
            nm.iItem = -1;
            nm.iSubItem = nCol;
            Notify(LVN_COLUMNCLICK, &nm.hdr);
        }
    });
    m_pVBar = new QScrollBar(Qt::Vertical, this);
    m_pHBar = new QScrollBar(Qt::Horizontal, this);
    m_pVBar->hide();
    m_pHBar->hide();
    QObject::connect(m_pVBar, &QScrollBar::valueChanged, this, [this](int n) {
        if (m_bSyncing)
            return;
        // The vertical bar counts rows in the report view and pixels in the icon views, so its
        // value goes to a different member for each. Layout sets the range in the same unit.
        if (View() == LVS_REPORT)
            m_nTop = n;
        else
            m_nScrollPixelsY = n;
        update();
    });
    QObject::connect(m_pHBar, &QScrollBar::valueChanged, this, [this](int n) {
        if (m_bSyncing)
            return;
        // In the list view the bar counts whole item columns and shares m_nTop with the report
        // view's first row; elsewhere it counts pixels. The header offset follows m_nScrollX, so
        // the titles stay above their cells.
        if (View() == LVS_LIST)
            m_nTop = n;
        else
            m_nScrollX = n;
        m_pHeader->setOffset(m_nScrollX);
        update();
    });
}

// Compares the window's current style with the copy in m_dwStyle and does nothing when they agree.
// Without a window handle Style returns that same copy, so the call has no effect then.
void CListViewWidget::SyncStyle() {
    const DWORD dwStyle = Style();
    if (dwStyle == m_dwStyle)
        return;
    const bool bViewChanged = (dwStyle & LVS_TYPEMASK) != (m_dwStyle & LVS_TYPEMASK);
    m_dwStyle = dwStyle;
    // m_nTop means rows in one view and columns in another, so positions from the old view cannot
    // be carried over.
    if (bViewChanged) {
        m_nTop = 0;
        m_nScrollX = 0;
        m_nScrollPixelsY = 0;
    }
    m_pHeader->setSectionsClickable(!(dwStyle & LVS_NOSORTHEADER));
    Layout();
    update();
}

// Uses the size hint rather than the header's present height, so the result is right even before
// Layout has placed the header.
int CListViewWidget::HeaderHeight() const {
    if (!IsReport() || (Style() & LVS_NOCOLUMNHEADER))
        return 0;
    return m_pHeader->sizeHint().height();
}

// The area left for items after the visible bars and the header. It reads the bars' visibility, so
// Layout must set that before calling it. Since right() is inclusive, a 200 pixel width with a 16
// pixel bar goes from right 199 to 183, a width of 184.
QRect CListViewWidget::Body() const {
    QRect rc = rect();
    if (m_pVBar->isVisible())
        rc.setRight(rc.right() - m_pVBar->width());
    if (m_pHBar->isVisible())
        rc.setBottom(rc.bottom() - m_pHBar->height());
    rc.setTop(rc.top() + HeaderHeight());
    return rc;
}

QSize CListViewWidget::SmallIcon() const {
    int cx = 0, cy = 0;
    if (m_himl[LVSIL_SMALL] && ImageList_GetIconSize(m_himl[LVSIL_SMALL], &cx, &cy))
        return QSize(cx, cy);
    // With no small image list the icon takes no room: rows fall back to the text height and cells
    // add nothing for it.
    return QSize(0, 0);
}

QSize CListViewWidget::LargeIcon() const {
    int cx = 0, cy = 0;
    if (m_himl[LVSIL_NORMAL] && ImageList_GetIconSize(m_himl[LVSIL_NORMAL], &cx, &cy))
        return QSize(cx, cy);
    // Unlike the small icon, a missing large image list still reserves a square of the default
    // size, so icon cells keep their shape.
    return QSize(kDefaultIconSize, kDefaultIconSize);
}

// The taller of text plus 2 pixels and the small icon. With a 14 pixel font and a 16 pixel icon
// both give 16. The text part keeps it above zero, which matters because Layout and PerLine divide
// by it.
int CListViewWidget::RowHeight() const {
    return std::max(fontMetrics().height() + 2, SmallIcon().height());
}

// Width of one cell outside the report view. In the icon view a 32 pixel icon gives max(56, 76) =
// 76 and a 64 pixel icon gives 88. In the list view a width set by SetColumnWidth wins; otherwise
// the labels are measured.
int CListViewWidget::CellWidth() const {
    const UINT nView = View();
    if (nView == LVS_ICON)
        return std::max(LargeIcon().width() + 24, 76);
    if (nView == LVS_LIST && m_nListColumnWidth > 0)
        return m_nListColumnWidth;
    int nText = 0;
    // Walks through the items on each call, so the cost grows with their number.
    for (const CItem& item : m_items)
        nText = std::max(nText, StringWidth(item.texts.empty() ? "" : item.texts[0].GetString()));
    // The label part is capped at 300 pixels so that one long text does not widen the cells
    // without limit. A 16 pixel icon and a widest label of 120 give 16 + 120 + 8 + 8 = 152.
    return SmallIcon().width() + std::min(nText, 300) + 4 * kLabelMargin + 8;
}

// Icon, a gap of 6 and room for two lines of text: 32 + 6 + 2 * 14 = 66 with a 14 pixel font.
int CListViewWidget::IconCellHeight() const {
    return LargeIcon().height() + 6 + 2 * fontMetrics().height();
}

// Never below 1, since callers divide by it and step by it, even when the body is smaller than one
// cell. A 400 pixel body with 76 pixel cells holds 5.
int CListViewWidget::PerLine() const {
    const QRect rcBody = Body();
    switch (View()) {
    case LVS_LIST:
        return std::max(1, rcBody.height() / RowHeight());
    case LVS_ICON:
    case LVS_SMALLICON:
        return std::max(1, rcBody.width() / CellWidth());
    default:
        return 1;
    }
}

// The vertical offset in pixels whatever unit the view scrolls in: top row 3 with 16 pixel rows
// gives 48. The list view scrolls sideways only, so it gives 0.
int CListViewWidget::ScrollY() const {
    return IsReport() ? m_nTop * RowHeight() : View() == LVS_LIST ? 0 : m_nScrollPixelsY;
}

int CListViewWidget::TotalColumnWidth() const {
    int n = 0;
    for (const CColumn& col : m_columns)
        n += col.cx;
    return n;
}

// Recomputes the bars, the header and the scroll positions from the current data, style and size.
// It has to run after a change to any of these.
void CListViewWidget::Layout() {
    // Setting a bar's range or value emits valueChanged; the flag keeps those handlers from
    // writing back into the scroll members while they are being settled.
    m_bSyncing = true;
    const bool bReport = IsReport();
    const bool bHeader = bReport && !(Style() & LVS_NOCOLUMNHEADER);
    const int nBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int nHeader = bHeader ? m_pHeader->sizeHint().height() : 0;
    const bool bNoScroll = (Style() & LVS_NOSCROLL) != 0;
    // Which bars are needed depends on the room the other leaves.
    bool bV = false, bH = false;
    // The first pass assumes no bars, the second takes off what the first one found. Example:
    // height 200, header 20, bar 16 and 11 rows of 16 need 176 of 180, so no vertical bar. If the
    // columns are too wide, the horizontal bar leaves 164, and the second pass adds the vertical
    // one.
    for (int nPass = 0; nPass < 2; ++nPass) {
        const int w = width() - (bV ? nBar : 0);
        const int h = height() - (bH ? nBar : 0) - nHeader;
        const int nRow = RowHeight();
        if (bReport) {
            bV = Count() * nRow > h;
            bH = TotalColumnWidth() > w;
        } else if (View() == LVS_LIST) {
            const int nPer = std::max(1, h / nRow);
            // Rounds up to whole columns: 25 items at 10 per column make (25 + 9) / 10 = 3. At 152
            // pixels each they need 456, so a 400 pixel width gets the bar.
            bH = ((Count() + nPer - 1) / nPer) * CellWidth() > w;
            bV = false;
        } else {
            const int nCellH = View() == LVS_ICON ? IconCellHeight() : nRow;
            const int nPer = std::max(1, w / CellWidth());
            bV = ((Count() + nPer - 1) / nPer) * nCellH > h;
            bH = false;
        }
        if (bNoScroll)
            bV = bH = false;
    }
    // Visibility comes first because Body and PerLine, used from here on, read it.
    m_pVBar->setVisible(bV);
    m_pHBar->setVisible(bH);
    m_pVBar->setGeometry(width() - nBar, nHeader, nBar, std::max(0, height() - nHeader - (bH ? nBar : 0)));
    m_pHBar->setGeometry(0, height() - nBar, std::max(0, width() - (bV ? nBar : 0)), nBar);
    m_pHeader->setVisible(bHeader);
    m_pHeader->setGeometry(0, 0, std::max(0, width() - (bV ? nBar : 0)), nHeader);
    const QRect rcBody = Body();
    const int nRow = RowHeight();
    if (bReport) {
        const int nPage = std::max(1, rcBody.height() / nRow);
        // The last allowed top row still fills the page: 100 rows with 10 per page stop at 90.
        // Clamping here also repairs a position left too far down after items were deleted.
        m_nTop = std::clamp(m_nTop, 0, std::max(0, Count() - nPage));
        m_pVBar->setRange(0, std::max(0, Count() - nPage));
        m_pVBar->setPageStep(nPage);
        m_pVBar->setValue(m_nTop);
        m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, TotalColumnWidth() - rcBody.width()));
        m_pHBar->setRange(0, std::max(0, TotalColumnWidth() - rcBody.width()));
        m_pHBar->setPageStep(std::max(1, rcBody.width()));
        m_pHBar->setSingleStep(8);
        m_pHBar->setValue(m_nScrollX);
    } else if (View() == LVS_LIST) {
        const int nPer = PerLine();
        const int nColumns = (Count() + nPer - 1) / nPer;
        const int nPage = std::max(1, rcBody.width() / CellWidth());
        // Positions are whole item columns, so a single step moves the view by one cell width.
        m_nTop = std::clamp(m_nTop, 0, std::max(0, nColumns - nPage));
        m_pHBar->setRange(0, std::max(0, nColumns - nPage));
        m_pHBar->setPageStep(nPage);
        m_pHBar->setSingleStep(1);
        m_pHBar->setValue(m_nTop);
        m_nScrollX = 0;
    } else {
        const int nCellH = View() == LVS_ICON ? IconCellHeight() : nRow;
        const int nLines = (Count() + PerLine() - 1) / PerLine();
        // Pixels hidden below the body: 23 items at 5 per line make 5 lines, at 66 pixels 330, so
        // a body of 200 leaves a maximum of 130.
        const int nMax = std::max(0, nLines * nCellH - rcBody.height());
        m_nScrollPixelsY = std::clamp(m_nScrollPixelsY, 0, nMax);
        m_pVBar->setRange(0, nMax);
        m_pVBar->setPageStep(std::max(1, rcBody.height()));
        m_pVBar->setSingleStep(nCellH);
        m_pVBar->setValue(m_nScrollPixelsY);
        m_nScrollX = 0;
    }
    m_pHeader->setOffset(m_nScrollX);
    m_bSyncing = false;
}

// Fills in the header fields and sends WM_NOTIFY, returning only when the parent has answered, so
// the caller's structure may live on the stack. Without a window or parent the result is 0, which
// ChangeState takes as consent and DeleteAllItems as a wish for single notifications.
LRESULT CListViewWidget::Notify(UINT nCode, NMHDR* pHdr) {
    HWND hWnd = Hwnd();
    HWND hParent = hWnd ? GetParent(hWnd) : nullptr;
    if (!hParent)
        return 0;
    pHdr->hwndFrom = hWnd;
    pHdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hWnd));
    pHdr->code = nCode;
    return SendMessage(hParent, WM_NOTIFY, static_cast<WPARAM>(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr));
}

LRESULT CListViewWidget::NotifyItem(UINT nCode, int iItem, UINT uChanged, UINT uNew, UINT uOld, POINT pt) {
    NMLISTVIEW nm{};
    nm.iItem = iItem;
    nm.uChanged = uChanged;
    nm.uNewState = uNew;
    nm.uOldState = uOld;
    nm.ptAction = pt;
    // Read before sending, so LVN_DELETEITEM still carries the data of the item about to go. An
    // invalid index such as -1 gives 0.
    nm.lParam = Valid(iItem) ? m_items[static_cast<size_t>(iItem)].lParam : 0;
    return Notify(nCode, &nm.hdr);
}

// --- Columns ----------------------------------------------------------------------------------------

int CListViewWidget::InsertColumn(int iCol, const LVCOLUMN* pCol) {
    if (!pCol || iCol < 0)
        return -1;
    // A position past the end appends: 10 in a list of 3 columns becomes 3, which is also the
    // value returned.
    iCol = std::min(iCol, static_cast<int>(m_columns.size()));
    CColumn col;
    // By default a column shows the sub-item with the number of its position; LVCF_SUBITEM below
    // overrides this.
    col.iSubItem = iCol;
    if (pCol->mask & LVCF_FMT)
        col.fmt = pCol->fmt;
    if (pCol->mask & LVCF_WIDTH)
        col.cx = std::max(0, pCol->cx);
    if ((pCol->mask & LVCF_TEXT) && pCol->pszText)
        col.strText = pCol->pszText;
    if (pCol->mask & LVCF_SUBITEM)
        col.iSubItem = pCol->iSubItem;
    // The vector grows before the model, so a section number reported by the header already has
    // its entry in m_columns.
    m_columns.insert(m_columns.begin() + iCol, col);
    m_bResizing = true;
    m_pHeaderModel->insertColumn(iCol);
    m_pHeaderModel->setHeaderData(iCol, Qt::Horizontal, AfxToQString(col.strText));
    const int nAlign = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? Qt::AlignRight
                       : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft;
    m_pHeaderModel->setHeaderData(iCol, Qt::Horizontal, nAlign | Qt::AlignVCenter, Qt::TextAlignmentRole);
    m_pHeader->resizeSection(iCol, col.cx);
    m_bResizing = false;
    Layout();
    update();
    return iCol;
}

// Removes only the column. The items keep their texts and the remaining columns their iSubItem, so
// these go on showing the same texts from new positions.
BOOL CListViewWidget::DeleteColumn(int iCol) {
    if (iCol < 0 || iCol >= static_cast<int>(m_columns.size()))
        return FALSE;
    m_columns.erase(m_columns.begin() + iCol);
    m_bResizing = true;
    m_pHeaderModel->removeColumn(iCol);
    m_bResizing = false;
    Layout();
    update();
    return TRUE;
}

BOOL CListViewWidget::GetColumn(int iCol, LVCOLUMN* pCol) const {
    if (!pCol || iCol < 0 || iCol >= static_cast<int>(m_columns.size()))
        return FALSE;
    const CColumn& col = m_columns[static_cast<size_t>(iCol)];
    if (pCol->mask & LVCF_FMT)
        pCol->fmt = col.fmt;
    if (pCol->mask & LVCF_WIDTH)
        pCol->cx = col.cx;
    if (pCol->mask & LVCF_SUBITEM)
        pCol->iSubItem = col.iSubItem;
    if ((pCol->mask & LVCF_TEXT) && pCol->pszText && pCol->cchTextMax > 0) {
        // Leaves one character for the terminator: "Name" into a buffer of 3 is stored as "Na".
        const int nCopy = std::min(col.strText.GetLength(), pCol->cchTextMax - 1);
        std::memcpy(pCol->pszText, col.strText.GetString(), static_cast<size_t>(nCopy));
        pCol->pszText[nCopy] = '\0';
    }
    return TRUE;
}

BOOL CListViewWidget::SetColumn(int iCol, const LVCOLUMN* pCol) {
    if (!pCol || iCol < 0 || iCol >= static_cast<int>(m_columns.size()))
        return FALSE;
    CColumn& col = m_columns[static_cast<size_t>(iCol)];
    if (pCol->mask & LVCF_FMT) {
        col.fmt = pCol->fmt;
        const int nAlign = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? Qt::AlignRight
                           : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft;
        m_pHeaderModel->setHeaderData(iCol, Qt::Horizontal, nAlign | Qt::AlignVCenter, Qt::TextAlignmentRole);
    }
    if ((pCol->mask & LVCF_TEXT) && pCol->pszText) {
        col.strText = pCol->pszText;
        m_pHeaderModel->setHeaderData(iCol, Qt::Horizontal, AfxToQString(col.strText));
    }
    if (pCol->mask & LVCF_SUBITEM)
        col.iSubItem = pCol->iSubItem;
    // The width comes last because SetColumnWidth lays out, repaints and supplies the result. In
    // the list view that result is FALSE for a column other than 0, though the fields above have
    // been stored by then.
    if (pCol->mask & LVCF_WIDTH)
        return SetColumnWidth(iCol, pCol->cx);
    update();
    return TRUE;
}

BOOL CListViewWidget::SetColumnWidth(int iCol, int cx) {
    // The list view has one width for its cells, addressed as column 0 whether or not columns
    // exist. Zero or a negative value stores 0, which makes CellWidth measure the labels again.
    if (View() == LVS_LIST) {
        if (iCol != 0)
            return FALSE;
        m_nListColumnWidth = std::max(0, cx);
        Layout();
        update();
        return TRUE;
    }
    if (iCol < 0 || iCol >= static_cast<int>(m_columns.size()))
        return FALSE;
    CColumn& col = m_columns[static_cast<size_t>(iCol)];
    // Measures the column's own sub-item with 12 pixels of padding; only column 0 adds the small
    // icon. With the header option, a title of 60 gives 72, and an item text of 80 beside a 16
    // pixel icon raises column 0 to 108.
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        int nWidth = cx == LVSCW_AUTOSIZE_USEHEADER ? StringWidth(col.strText) + 12 : 0;
        for (size_t i = 0; i < m_items.size(); ++i)
            nWidth = std::max(nWidth, StringWidth(ItemText(static_cast<int>(i), col.iSubItem)) + 12 +
                                          (iCol == 0 ? SmallIcon().width() : 0));
        cx = nWidth;
    }
    col.cx = std::max(0, cx);
    m_bResizing = true;
    m_pHeader->resizeSection(iCol, col.cx);
    m_bResizing = false;
    Layout();
    update();
    return TRUE;
}

// --- Items ------------------------------------------------------------------------------------------

CString CListViewWidget::ItemText(int i, int iSub) const {
    if (!Valid(i) || iSub < 0)
        return CString();
    const CItem& item = m_items[static_cast<size_t>(i)];
    // The texts vector grows only as far as sub-items have been set, so a shorter one means an
    // empty text, not an error.
    return static_cast<size_t>(iSub) < item.texts.size() ? item.texts[static_cast<size_t>(iSub)] : CString();
}

int CListViewWidget::InsertItem(const LVITEM* pItem) {
    if (!pItem || pItem->iItem < 0 || pItem->iSubItem != 0)
        return -1;
    // An index beyond the end appends, and the real position is returned to the caller.
    const int i = std::min(pItem->iItem, Count());
    CItem item;
    item.texts.resize(1);
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText)
        item.texts[0] = pItem->pszText;
    if (pItem->mask & LVIF_IMAGE)
        item.iImage = pItem->iImage;
    if (pItem->mask & LVIF_PARAM)
        item.lParam = pItem->lParam;
    UINT state = 0;
    if (pItem->mask & LVIF_STATE)
        state = pItem->state & pItem->stateMask;
    // The focus and a single selection are taken from the others with the usual notifications.
    item.state = state & ~(LVIS_FOCUSED | LVIS_SELECTED);
    m_items.insert(m_items.begin() + i, item);
    // The anchor and the edited item are kept as indexes, so they move along when something is
    // inserted at or before them. The value -1 for none stays, since i is never negative.
    if (m_nAnchor >= i)
        ++m_nAnchor;
    if (m_nEditItem >= i)
        ++m_nEditItem;
    Layout();
    update();
    NotifyItem(LVN_INSERTITEM, i);
    // The parent may have removed items during LVN_INSERTITEM. It may also refuse the state
    // change; the item then stays in the list without the focus or selection.
    if (Valid(i) && (state & (LVIS_FOCUSED | LVIS_SELECTED)))
        SetItemState(i, state, LVIS_FOCUSED | LVIS_SELECTED);
    return i;
}

BOOL CListViewWidget::DeleteItem(int i) {
    if (!Valid(i))
        return FALSE;
    // The editor is closed while its item still exists and the index still fits.
    if (m_nEditItem == i)
        EndEdit(false);
    // Sent before the erase, so that the parent can still read the item and free what its lParam
    // refers to; the index is then checked again.
    NotifyItem(LVN_DELETEITEM, i);
    if (!Valid(i))
        return FALSE;
    m_items.erase(m_items.begin() + i);
    // A deleted anchor is forgotten, and one further down moves up with its item.
    if (m_nAnchor == i)
        m_nAnchor = -1;
    else if (m_nAnchor > i)
        --m_nAnchor;
    if (m_nEditItem > i)
        --m_nEditItem;
    Layout();
    update();
    return TRUE;
}

BOOL CListViewWidget::DeleteAllItems() {
    if (m_hEdit)
        EndEdit(false);
    // A nonzero answer spares the parent the single LVN_DELETEITEM calls. The items are still in
    // place during these, so their texts and data can be read.
    if (!NotifyItem(LVN_DELETEALLITEMS, -1)) {
        for (int i = 0; i < Count(); ++i)
            NotifyItem(LVN_DELETEITEM, i);
    }
    m_items.clear();
    m_nAnchor = -1;
    // The horizontal position is left alone, as the columns remain; Layout clamps it.
    m_nTop = 0;
    m_nScrollPixelsY = 0;
    Layout();
    update();
    return TRUE;
}

// Only the text depends on iSubItem; image, data and state are those of the whole item. State bits
// outside stateMask come back as 0.
BOOL CListViewWidget::GetItem(LVITEM* pItem) const {
    if (!pItem || !Valid(pItem->iItem) || pItem->iSubItem < 0)
        return FALSE;
    const CItem& item = m_items[static_cast<size_t>(pItem->iItem)];
    if (pItem->mask & LVIF_TEXT)
        GetItemText(pItem->iItem, pItem);
    if (pItem->mask & LVIF_IMAGE)
        pItem->iImage = item.iImage;
    if (pItem->mask & LVIF_PARAM)
        pItem->lParam = item.lParam;
    if (pItem->mask & LVIF_STATE)
        pItem->state = item.state & pItem->stateMask;
    return TRUE;
}

// Copies at most cchTextMax - 1 characters plus the terminator and returns the number copied.
// Without a buffer nothing is written and the result is 0.
int CListViewWidget::GetItemText(int i, LVITEM* pItem) const {
    if (!pItem || !pItem->pszText || pItem->cchTextMax <= 0)
        return 0;
    const CString str = ItemText(i, pItem->iSubItem);
    const int nCopy = std::min(str.GetLength(), pItem->cchTextMax - 1);
    std::memcpy(pItem->pszText, str.GetString(), static_cast<size_t>(nCopy));
    pItem->pszText[nCopy] = '\0';
    return nCopy;
}

BOOL CListViewWidget::SetItemText(int i, int iSub, LPCSTR psz) {
    if (!Valid(i) || iSub < 0)
        return FALSE;
    CItem& item = m_items[static_cast<size_t>(i)];
    // Sub-items skipped over become empty: setting sub-item 3 on an item with one text makes four
    // entries. A null text is stored as an empty one.
    if (static_cast<size_t>(iSub) >= item.texts.size())
        item.texts.resize(static_cast<size_t>(iSub) + 1);
    item.texts[static_cast<size_t>(iSub)] = psz ? psz : "";
    InvalidateItem(i);
    return TRUE;
}

BOOL CListViewWidget::SetItem(const LVITEM* pItem) {
    if (!pItem || !Valid(pItem->iItem) || pItem->iSubItem < 0)
        return FALSE;
    if ((pItem->mask & LVIF_TEXT) && !SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText))
        return FALSE;
    // Image, data and state belong to the item, not to a sub-item.
    if (pItem->iSubItem == 0) {
        CItem& item = m_items[static_cast<size_t>(pItem->iItem)];
        if (pItem->mask & LVIF_IMAGE)
            item.iImage = pItem->iImage;
        if (pItem->mask & LVIF_PARAM)
            item.lParam = pItem->lParam;
        // Comes last because it sends notifications, in which the parent may change the vector, so
        // the item reference must not be used afterwards. On a refusal the text, image and data
        // set above remain.
        if ((pItem->mask & LVIF_STATE) && !ChangeState(pItem->iItem, pItem->state, pItem->stateMask))
            return FALSE;
    }
    InvalidateItem(pItem->iItem);
    return TRUE;
}

int CListViewWidget::FocusedItem() const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

// Replaces only the bits in mask: focused (1) with state selected (2) and mask 3 becomes 2, while
// a bit outside the mask survives. An unchanged state returns TRUE without any notification.
BOOL CListViewWidget::ChangeState(int i, UINT state, UINT mask) {
    if (!Valid(i))
        return FALSE;
    const UINT uOld = m_items[static_cast<size_t>(i)].state;
    const UINT uNew = (uOld & ~mask) | (state & mask);
    if (uNew == uOld)
        return TRUE;
    // A nonzero answer from the parent refuses the change, and nothing has been altered at this
    // point.
    if (NotifyItem(LVN_ITEMCHANGING, i, LVIF_STATE, uNew, uOld))
        return FALSE;
    if (!Valid(i))
        return FALSE;
    // One item at most has the focus; one at most is selected in a single-selection list.
    if ((uNew & ~uOld) & LVIS_FOCUSED) {
        for (int j = 0; j < Count(); ++j)
            if (j != i && (m_items[static_cast<size_t>(j)].state & LVIS_FOCUSED))
                ChangeState(j, 0, LVIS_FOCUSED);
    }
    if (((uNew & ~uOld) & LVIS_SELECTED) && (Style() & LVS_SINGLESEL)) {
        for (int j = 0; j < Count(); ++j)
            if (j != i && (m_items[static_cast<size_t>(j)].state & LVIS_SELECTED))
                ChangeState(j, 0, LVIS_SELECTED);
    }
    if (!Valid(i))
        return FALSE;
    // Stored after the other items have given up the bit, so the parent hears of the loss before
    // the gain.
    m_items[static_cast<size_t>(i)].state = uNew;
    InvalidateItem(i);
    NotifyItem(LVN_ITEMCHANGED, i, LVIF_STATE, uNew, uOld);
    return TRUE;
}

BOOL CListViewWidget::SetItemState(int i, UINT state, UINT mask) {
    if (i == -1) {
        BOOL bAll = TRUE;
        // ChangeState stands left of the && so that the remaining items are still changed after
        // one was refused; the result is FALSE if any failed.
        for (int j = 0; j < Count(); ++j)
            bAll = ChangeState(j, state, mask) && bAll;
        return bAll;
    }
    return ChangeState(i, state, mask);
}

// Finds the next item that has all the requested state bits; with none requested every item
// matches. LVNI_ABOVE is tested first and so wins over LVNI_BELOW.
int CListViewWidget::GetNextItem(int iStart, UINT flags) const {
    const UINT nStates = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) { return (m_items[static_cast<size_t>(i)].state & nStates) == nStates; };
    if (flags & LVNI_ABOVE) {
        // In the views that are one column, the item above is the previous one.
        const int nStep = (View() == LVS_ICON || View() == LVS_SMALLICON) ? PerLine() : 1;
        // Steps a whole line at a time and stays in the same column: with 5 items per line, a
        // start of 12 tries 7 and then 2.
        for (int i = iStart - nStep; i >= 0; i -= nStep)
            if (matches(i))
                return i;
        return -1;
    }
    int nStep = 1;
    if ((flags & LVNI_BELOW) && (View() == LVS_ICON || View() == LVS_SMALLICON))
        nStep = PerLine();
    // A negative start includes item 0 in the search, while any other start is itself left out. A
    // loop over the selection can therefore begin with -1 and pass each result back in.
    for (int i = iStart < 0 ? 0 : iStart + nStep; i >= 0 && i < Count(); i += nStep)
        if (matches(i))
            return i;
    return -1;
}

} // namespace orvlistview
