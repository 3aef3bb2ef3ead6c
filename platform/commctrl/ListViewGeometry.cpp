// The list view's geometry: item rectangles in the four views, hit tests, scrolling by calls and by the
// wheel, and invalidation.
#include "platform/commctrl/ListViewWidget_p.h"

#include "platform/qtbase/QtText.h"

#include <QWheelEvent>

#include <algorithm>

namespace orvlistview {

// Maps item indexes to widget rectangles and points back to items. ItemRect is the base: HitTest
// divides a point into a candidate index and confirms it against ItemRect, while EnsureVisible and
// InvalidateItem work from the same rectangles. The shared state is the scroll position, where
// m_nTop is the first row in report view but the first column in list view, and the other views
// scroll by pixels. EnsureVisible and Scroll change that position, then call Layout and update.
// ItemRect does not check its index, so callers test it first.
QRect CListViewWidget::ItemRect(int i, int nCode) const {
    const QRect rcBody = Body();
    const int nRow = RowHeight();
    const QSize small = SmallIcon();
    QRect rcBounds, rcIcon, rcLabel;
    switch (View()) {
    case LVS_REPORT: {
        // Rows before m_nTop get a negative offset. With m_nTop 5 and rows of 20 pixels, item 7
        // starts 40 pixels below the body's top and item 3 starts 40 above it.
        const int nTop = rcBody.top() + (i - m_nTop) * nRow;
        rcBounds = QRect(-m_nScrollX, nTop, TotalColumnWidth(), nRow);
        const int nCol0 = m_columns.empty() ? 0 : m_columns[0].cx;
        rcIcon = QRect(rcBounds.left(), nTop, std::min(small.width(), nCol0), nRow);
        rcLabel = QRect(rcIcon.left() + rcIcon.width(), nTop, std::max(0, nCol0 - rcIcon.width()), nRow);
        break;
    }
    case LVS_LIST:
    case LVS_SMALLICON: {
        const int nCell = CellWidth();
        const int nPer = PerLine();
        const bool bList = View() == LVS_LIST;
        const int nCol = bList ? i / nPer - m_nTop : i % nPer;
        const int nLine = bList ? i % nPer : i / nPer;
        rcBounds = QRect(rcBody.left() + nCol * nCell, rcBody.top() + nLine * nRow - ScrollY(), nCell, nRow);
        rcIcon = QRect(rcBounds.left(), rcBounds.top(), small.width(), nRow);
        const int nText = StringWidth(ItemText(i, 0)) + 2 * kLabelMargin;
        rcLabel = QRect(rcIcon.left() + rcIcon.width(), rcBounds.top(),
                        std::min(nText, std::max(0, nCell - small.width())), nRow);
        break;
    }
    default: {
        const int nCell = CellWidth();
        const int nCellH = IconCellHeight();
        const int nPer = PerLine();
        rcBounds = QRect(rcBody.left() + (i % nPer) * nCell, rcBody.top() + (i / nPer) * nCellH - ScrollY(),
                         nCell, nCellH);
        const QSize large = LargeIcon();
        // The icon area is the image plus 2 pixels on each side, centred in the cell. A 32-pixel
        // image in a 75-pixel cell gives an area 36 wide that starts at 19.
        rcIcon = QRect(rcBounds.left() + (nCell - large.width()) / 2 - 2, rcBounds.top(), large.width() + 4,
                       large.height() + 4);
        const int nText = std::min(StringWidth(ItemText(i, 0)) + 2 * kLabelMargin, nCell);
        // QRect::bottom() is the last row inside the rectangle, so the label starts one below the
        // icon's bottom and ends exactly with the cell.
        rcLabel = QRect(rcBounds.left() + (nCell - nText) / 2, rcIcon.bottom() + 1, nText,
                        rcBounds.bottom() - rcIcon.bottom());
        break;
    }
    }
    switch (nCode) {
    case LVIR_ICON:
        return rcIcon;
    case LVIR_LABEL:
        return rcLabel;
    case LVIR_SELECTBOUNDS:
        return rcIcon.united(rcLabel);
    default:
        // Only report view counts the whole row as the item. Elsewhere the bounds are just icon
        // and label, so the empty parts of a cell do not belong to the item.
        return View() == LVS_REPORT ? rcBounds : rcIcon.united(rcLabel);
    }
}

// Returns the item index and also stores it in pInfo, or -1 for a miss. Points outside the widget
// report only directions, two at once near a corner; points inside report icon, label or nowhere.
int CListViewWidget::HitTest(LVHITTESTINFO* pInfo) const {
    const QPoint pt(pInfo->pt.x, pInfo->pt.y);
    pInfo->flags = 0;
    pInfo->iItem = -1;
    if (pt.y() < 0)
        pInfo->flags |= LVHT_ABOVE;
    else if (pt.y() >= height())
        pInfo->flags |= LVHT_BELOW;
    if (pt.x() < 0)
        pInfo->flags |= LVHT_TOLEFT;
    else if (pt.x() >= width())
        pInfo->flags |= LVHT_TORIGHT;
    // Leaves before the item search, because the code below replaces the flags and would lose the
    // directions.
    if (pInfo->flags)
        return -1;
    const QRect rcBody = Body();
    int iCandidate = -1;
    if (rcBody.contains(pt)) {
        const int nRow = RowHeight();
        switch (View()) {
        case LVS_REPORT:
            // With m_nTop 5 and rows of 20 pixels, a point 47 pixels down the body gives 5 + 2, so
            // row 7.
            iCandidate = m_nTop + (pt.y() - rcBody.top()) / nRow;
            break;
        case LVS_LIST: {
            const int nCol = (pt.x() - rcBody.left()) / CellWidth() + m_nTop;
            iCandidate = nCol * PerLine() + (pt.y() - rcBody.top()) / nRow;
            break;
        }
        case LVS_SMALLICON: {
            const int nCol = (pt.x() - rcBody.left()) / CellWidth();
            if (nCol < PerLine())
                iCandidate = ((pt.y() - rcBody.top() + ScrollY()) / nRow) * PerLine() + nCol;
            break;
        }
        default: {
            const int nCol = (pt.x() - rcBody.left()) / CellWidth();
            if (nCol < PerLine())
                iCandidate = ((pt.y() - rcBody.top() + ScrollY()) / IconCellHeight()) * PerLine() + nCol;
            break;
        }
        }
    }
    // The division gives only a candidate. It may lie past the last item, or the point may fall in
    // an empty part of its cell.
    if (Valid(iCandidate)) {
        const QRect rcIcon = ItemRect(iCandidate, LVIR_ICON);
        if (rcIcon.contains(pt)) {
            pInfo->flags = LVHT_ONITEMICON;
        } else if (IsReport()) {
            // In report view everything in the row apart from the icon counts as label, the other
            // columns included.
            const QRect rcBounds = ItemRect(iCandidate, LVIR_BOUNDS);
            if (rcBounds.contains(pt))
                pInfo->flags = LVHT_ONITEMLABEL;
        } else if (ItemRect(iCandidate, LVIR_LABEL).contains(pt)) {
            pInfo->flags = LVHT_ONITEMLABEL;
        }
        if (pInfo->flags) {
            pInfo->iItem = iCandidate;
            return iCandidate;
        }
    }
    pInfo->flags = LVHT_NOWHERE;
    return -1;
}

// Returns FALSE only for an invalid index, and TRUE even when nothing had to move. List view
// ignores bPartialOK.
BOOL CListViewWidget::EnsureVisible(int i, BOOL bPartialOK) {
    if (!Valid(i))
        return FALSE;
    const QRect rcBody = Body();
    const QRect rc = ItemRect(i, LVIR_BOUNDS);
    switch (View()) {
    case LVS_REPORT: {
        const int nPage = std::max(1, rcBody.height() / RowHeight());
        if (bPartialOK && rc.intersects(rcBody) && rc.bottom() <= rcBody.bottom() + RowHeight())
            return TRUE;
        // Scrolls as little as possible. With 10 rows to a page and m_nTop 0, asking for row 12
        // sets m_nTop to 3, which makes it the last full row.
        if (i < m_nTop)
            m_nTop = i;
        else if (i >= m_nTop + nPage)
            m_nTop = i - nPage + 1;
        break;
    }
    case LVS_LIST: {
        const int nCol = i / PerLine();
        const int nPage = std::max(1, rcBody.width() / CellWidth());
        if (nCol < m_nTop)
            m_nTop = nCol;
        else if (nCol >= m_nTop + nPage)
            m_nTop = nCol - nPage + 1;
        break;
    }
    default:
        if (bPartialOK && rc.intersects(rcBody))
            return TRUE;
        // The rectangle already includes the current scroll position, so the overhang is exactly
        // the distance to add or take away.
        if (rc.top() < rcBody.top())
            m_nScrollPixelsY -= rcBody.top() - rc.top();
        else if (rc.bottom() > rcBody.bottom())
            m_nScrollPixelsY += rc.bottom() - rcBody.bottom();
        break;
    }
    Layout();
    update();
    return TRUE;
}

// The units depend on the view: dx is pixels in report view but columns in list view, which
// ignores dy. The icon views ignore dx.
void CListViewWidget::Scroll(int dx, int dy) {
    switch (View()) {
    case LVS_REPORT:
        // Only whole rows count. With rows of 20 pixels, a dy of 50 moves two rows and a dy of 19
        // moves none.
        m_nTop += dy / RowHeight();
        m_nScrollX += dx;
        break;
    case LVS_LIST:
        // Sideways by columns.
        m_nTop += dx;
        break;
    default:
        m_nScrollPixelsY += dy;
        break;
    }
    Layout();
    update();
}

int CListViewWidget::TopIndex() const {
    if (IsReport())
        return Count() ? m_nTop : 0;
    // m_nTop is a column here, so it is turned into that column's first item, capped at the last
    // item and 0 for an empty list.
    if (View() == LVS_LIST)
        return std::min(m_nTop * PerLine(), std::max(0, Count() - 1));
    return 0;
}

// Report view counts whole rows and may return 0, list view counts at least one column, and the
// icon views return the full item count.
int CListViewWidget::CountPerPage() const {
    const QRect rcBody = Body();
    if (IsReport())
        return std::max(0, rcBody.height() / RowHeight());
    if (View() == LVS_LIST)
        return PerLine() * std::max(1, rcBody.width() / CellWidth());
    return Count();
}

int CListViewWidget::StringWidth(LPCSTR psz) const {
    return psz ? fontMetrics().horizontalAdvance(AfxToQString(psz)) : 0;
}

void CListViewWidget::InvalidateItem(int i) {
    if (!Valid(i))
        return;
    update(ItemRect(i, LVIR_BOUNDS).united(ItemRect(i, LVIR_SELECTBOUNDS)).adjusted(-1, -1, 1, 1));
    // A report row is repainted across the full widget width, because its bounds end with the last
    // column and start at the scrolled position.
    if (IsReport())
        update(QRect(0, ItemRect(i, LVIR_BOUNDS).top(), width(), RowHeight()));
}

void CListViewWidget::wheelEvent(QWheelEvent* pEvent) {
    // Qt reports 120 for one ordinary wheel notch, positive when turned away from the user. A
    // notch towards the user gives -1, which scrolls three rows down, or one column on in list
    // view.
    const int nSteps = pEvent->angleDelta().y() / 120;
    if (nSteps == 0)
        return;
    if (View() == LVS_LIST)
        Scroll(-nSteps, 0);
    else if (IsReport())
        Scroll(0, -nSteps * 3 * RowHeight());
    else
        Scroll(0, -nSteps * RowHeight() * 3);
    pEvent->accept();
}

} // namespace orvlistview
