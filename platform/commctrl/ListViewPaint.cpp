// The list view's painting and owner drawing: WM_DRAWITEM to the parent, with the window's DC drawing on
// screen meanwhile.
#include "platform/commctrl/ListViewWidget_p.h"

#include "platform/gdi/GdiData.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/WindowDC.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace orvlistview {

namespace {

// Paints the background and then each item that meets both the body and the area to repaint.
// paintEvent opens one painter and a DC on top of it, and PaintItem uses them either to let the
// parent draw a report row through WM_DRAWITEM or to draw icon, label, focus frame and further
// columns itself. Positions come from ItemRect, so what is drawn matches what hit tests find.
// ColorOf unpacks a COLORREF, which keeps red in its lowest byte: 0x0000FF is pure red.
QColor ColorOf(COLORREF cr) {
    return QColor(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
                  static_cast<int>((cr >> 16) & 0xFF));
}

} // namespace

void CListViewWidget::paintEvent(QPaintEvent* pEvent) {
    SyncStyle();
    HWND hWnd = Hwnd();
    QPainter painter(this);
    // CLR_DEFAULT stands for the system window colour, while CLR_NONE leaves the background
    // unpainted.
    const COLORREF crBk = m_crBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_crBk;
    if (crBk != CLR_NONE)
        painter.fillRect(pEvent->rect(), ColorOf(crBk));
    if (!hWnd)
        return;
    const QRect rcBody = Body();
    // Set after the fill, so the background covers the whole repaint area but items cannot draw
    // outside the body.
    painter.setClipRect(rcBody.intersected(pEvent->rect()));
    // An owner that draws through GetDC(hWnd) meanwhile draws with this painter.
    CWindowPainterScope scope(hWnd, &painter);
    HDC hDC = CreatePainterDC(&painter);
    const bool bFocus = hasFocus();
    // Report rows run straight down from m_nTop, so the loop can stop at the first one below the
    // body. The other views go through all items and skip those out of sight.
    for (int i = IsReport() ? m_nTop : 0; i < Count(); ++i) {
        const QRect rc = ItemRect(i, LVIR_BOUNDS);
        if (IsReport() && rc.top() >= rcBody.bottom())
            break;
        if (!rc.intersects(rcBody) || !rc.intersects(pEvent->rect()))
            continue;
        // Changes that an owner or PaintItem makes to pen, font or clipping must not carry over to
        // the next item.
        painter.save();
        PaintItem(painter, hDC, i, bFocus);
        painter.restore();
        // An owner may destroy the list while it draws a row.
        if (!IsWindow(hWnd))
            break;
    }
    if (hDC)
        DeleteDC(hDC);
}

void CListViewWidget::PaintItem(QPainter& painter, HDC hDC, int i, bool bFocus) {
    const CItem item = m_items[static_cast<size_t>(i)];
    const DWORD dwStyle = Style();
    HWND hWnd = Hwnd();
    if (IsReport() && (dwStyle & LVS_OWNERDRAWFIXED)) {
        // The owner draws the whole row, across all columns.
        const QRect rc = ItemRect(i, LVIR_BOUNDS);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hWnd));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        if (item.state & LVIS_SELECTED)
            dis.itemState |= ODS_SELECTED;
        // The owner sees focus only while the list itself has it, but selection in either case.
        if (bFocus && (item.state & LVIS_FOCUSED))
            dis.itemState |= ODS_FOCUS;
        dis.hwndItem = hWnd;
        dis.hDC = hDC;
        // RECT excludes its right and bottom edges, whereas QRect::right() is the last pixel
        // inside. A row at 0 that is 100 wide needs 100 here, not 99.
        dis.rcItem = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        dis.itemData = static_cast<ULONG_PTR>(item.lParam);
        if (HWND hParent = GetParent(hWnd))
            SendMessage(hParent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // Without focus a selection shows only under LVS_SHOWSELALWAYS, but a drop target is
    // highlighted regardless.
    const bool bSelected = ((item.state & LVIS_SELECTED) && (bFocus || (dwStyle & LVS_SHOWSELALWAYS))) ||
                           (item.state & LVIS_DROPHILITED);
    const COLORREF crText = m_crText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_crText;
    QColor textColor = ColorOf(crText);
    QColor highlight = ColorOf(GetSysColor(bFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (bSelected)
        textColor = ColorOf(GetSysColor(bFocus ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const QRect rcIcon = ItemRect(i, LVIR_ICON);
    const QRect rcLabel = ItemRect(i, LVIR_LABEL);
    const bool bLarge = View() == LVS_ICON;
    HIMAGELIST himl = m_himl[bLarge ? LVSIL_NORMAL : LVSIL_SMALL];
    // A negative image index means that the item has no picture.
    if (himl && hDC && item.iImage >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(himl, &cx, &cy);
        // Large images are centred and sit 2 pixels down, matching the margin ItemRect adds. Small
        // ones keep to the left and are centred in height: 16 pixels in a row of 20 start 2 down.
        const int x = bLarge ? rcIcon.left() + (rcIcon.width() - cx) / 2 : rcIcon.left();
        const int y = bLarge ? rcIcon.top() + 2 : rcIcon.top() + (rcIcon.height() - cy) / 2;
        // Selection takes precedence over the half-blended look of a cut item.
        const UINT fStyle = bSelected ? ILD_SELECTED : (item.state & LVIS_CUT) ? ILD_BLEND50 : ILD_NORMAL;
        painter.save();
        ImageList_Draw(himl, item.iImage, hDC, x, y, fStyle | ILD_TRANSPARENT);
        painter.restore();
    }
    const QFontMetrics fm = fontMetrics();
    painter.setFont(font());
    // Column 0's label, highlighted when selected.
    const CString strLabel = ItemText(i, 0);
    if (bSelected)
        painter.fillRect(rcLabel, highlight);
    else if (m_crTextBk != CLR_DEFAULT && m_crTextBk != CLR_NONE)
        painter.fillRect(rcLabel, ColorOf(m_crTextBk));
    painter.setPen(textColor);
    const QRect rcText = rcLabel.adjusted(kLabelMargin, 0, -kLabelMargin, 0);
    if (bLarge) {
        // The text is shortened to twice the label width and then wrapped, so a label 60 pixels
        // wide keeps about 120 pixels of text over its lines.
        painter.drawText(rcText, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         fm.elidedText(AfxToQString(strLabel), Qt::ElideRight, rcText.width() * 2));
    } else {
        int nAlign = Qt::AlignLeft;
        if (IsReport() && !m_columns.empty()) {
            const int fmt = m_columns[0].fmt & LVCFMT_JUSTIFYMASK;
            nAlign = fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                     : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
        }
        painter.drawText(rcText, nAlign | Qt::AlignVCenter,
                         fm.elidedText(AfxToQString(strLabel), Qt::ElideRight, rcText.width()));
    }
    if (bFocus && (item.state & LVIS_FOCUSED)) {
        QPen pen(textColor);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // reduced to keep it inside the label.
        painter.drawRect(rcLabel.adjusted(0, 0, -1, -1));
    }
    if (!IsReport())
        return;
    // The other columns, each with its sub-item and alignment.
    painter.setPen(ColorOf(crText));
    // The label ends where column 0 ends, so the next column starts here and follows any sideways
    // scrolling.
    int x = rcLabel.left() + rcLabel.width();
    for (size_t c = 1; c < m_columns.size(); ++c) {
        const CColumn& col = m_columns[c];
        // Leaves 6 pixels on the left and 4 on the right: a column of 100 at x 200 has its text
        // from 206, 90 wide. Columns under 10 pixels get no width.
        const QRect rcCell(x + 6, rcLabel.top(), std::max(0, col.cx - 10), rcLabel.height());
        const int fmt = col.fmt & LVCFMT_JUSTIFYMASK;
        const int nAlign = fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                           : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
        painter.drawText(
            rcCell, nAlign | Qt::AlignVCenter,
            fm.elidedText(AfxToQString(ItemText(i, col.iSubItem)), Qt::ElideRight, rcCell.width()));
        // Advances by the full column width, not by the narrower text cell.
        x += col.cx;
    }
}

} // namespace orvlistview
