// The standard control "LISTBOX": single and multiple selection, sorted and unsorted, with item data.
#include "platform/dialog/Controls_p.h"

#include "platform/qtbase/QtText.h"

#include <QListWidget>

#include <cstring>

using namespace orvctl;

namespace {

// The raw text of each item of a list box.
struct CListRawAt {
    // Borrowed from the window being served: ListBoxProc builds one of these for each message, so
    // it must not be kept beyond the call.
    QListWidget* pList;
    // There is no range check, and item() gives null for a row that does not exist, so callers
    // test the index first.
    QByteArray operator()(int i) const { return pList->item(i)->data(kRawRole).toByteArray(); }
};

// Keeps two forms of the text: the converted one for display and the original bytes under
// kRawRole, which sorting, searching and LB_GETTEXT read. The item has no list yet; insertItem
// takes ownership.
QListWidgetItem* NewListItem(const QByteArray& raw) {
    auto* pItem = new QListWidgetItem(AfxToQString(raw.constData()));
    pItem->setData(kRawRole, raw);
    return pItem;
}

// The items: adding, inserting, deleting and counting them.
LRESULT OnListBoxItems(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QListWidget* pList, int nCount,
                       int nIndex, const CListRawAt& rawAt) {
    switch (nMsg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        CQuiet quiet(pList);
        QByteArray raw = RawText(lParam);
        // The end of the list is the default, used for an unsorted LB_ADDSTRING and for
        // LB_INSERTSTRING with a negative index. With three items, inserting at -1 returns 3.
        int nPos = nCount;
        // Only LB_ADDSTRING respects LBS_SORT; LB_INSERTSTRING puts the text where the caller
        // says, even in a sorted list.
        if (nMsg == LB_ADDSTRING && (StyleOf(hWnd) & LBS_SORT))
            nPos = SortedPosition(nCount, raw, rawAt);
        else if (nMsg == LB_INSERTSTRING && nIndex >= 0) {
            // An index equal to the count is still valid and appends: with three items, 3 is
            // accepted and 4 gives LB_ERR.
            if (nIndex > nCount)
                return LB_ERR;
            nPos = nIndex;
        }
        pList->insertItem(nPos, NewListItem(raw));
        return nPos;
    }
    case LB_DELETESTRING: {
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        CQuiet quiet(pList);
        // takeItem only detaches the item and hands it over, so it has to be deleted here.
        delete pList->takeItem(nIndex);
        // Counted again because nCount is from before the removal: deleting one of three items
        // returns 2.
        return pList->count();
    }
    case LB_RESETCONTENT: {
        CQuiet quiet(pList);
        pList->clear();
        return 0;
    }
    case LB_GETCOUNT:
        return nCount;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The selection and the scroll position.
LRESULT OnListBoxSelection(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QListWidget* pList, int nCount,
                           int nIndex, const CListRawAt& rawAt) {
    switch (nMsg) {
    case LB_SETCURSEL: {
        CQuiet quiet(pList);
        // Each index out of range clears the selection, but only -1 counts as a request to do so.
        // With five items, index 7 also leaves nothing selected, yet returns LB_ERR.
        if (nIndex < 0 || nIndex >= nCount) {
            pList->clearSelection();
            pList->setCurrentRow(-1);
            return nIndex == -1 ? 0 : LB_ERR;
        }
        // The explicit flag drops other selected items whatever the selection mode of the list is.
        pList->setCurrentRow(nIndex, QItemSelectionModel::ClearAndSelect);
        pList->scrollToItem(pList->item(nIndex));
        return nIndex;
    }
    case LB_GETCURSEL: {
        int nRow = pList->currentRow();
        // In Qt a row can stay current after its item was deselected, so being current is not
        // enough to be reported as the selection.
        return nRow >= 0 && pList->item(nRow)->isSelected() ? nRow : LB_ERR;
    }
    case LB_SETSEL: {
        CQuiet quiet(pList);
        // This message has the item in lParam and the new state in wParam, so nIndex, which comes
        // from wParam, must not be used here.
        int nItem = static_cast<int>(lParam);
        if (nItem == -1) {
            for (int i = 0; i < nCount; ++i)
                pList->item(i)->setSelected(wParam != 0);
            return 0;
        }
        if (nItem < 0 || nItem >= nCount)
            return LB_ERR;
        pList->item(nItem)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSEL:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        return pList->item(nIndex)->isSelected() ? 1 : 0;
    case LB_GETSELCOUNT:
        return static_cast<LRESULT>(pList->selectedItems().size());
    case LB_GETSELITEMS: {
        // In the list's order, at most wParam of them.
        int* pItems = reinterpret_cast<int*>(lParam);
        int nFound = 0;
        // A null buffer stops the loop before its first round and gives 0. With items 1, 3 and 4
        // selected and wParam 2, the buffer receives 1 and 3 and the result is 2.
        for (int i = 0; i < nCount && nFound < static_cast<int>(wParam) && pItems; ++i)
            if (pList->item(i)->isSelected())
                pItems[nFound++] = i;
        return nFound;
    }
    case LB_SELECTSTRING: {
        // The false asks for the same kind of match as LB_FINDSTRING, not the exact one.
        int nFound = FindText(nCount, nIndex, RawText(lParam), false, rawAt);
        // Sent as a message so that selecting and scrolling stay in the LB_SETCURSEL case. Without
        // a match the old selection remains.
        if (nFound >= 0)
            SendMessage(hWnd, LB_SETCURSEL, static_cast<WPARAM>(nFound), 0);
        return nFound;
    }
    case LB_GETTOPINDEX: {
        // The point is in viewport coordinates, so this is the item at the visible top left
        // corner; an empty list has none and answers 0.
        QListWidgetItem* pTop = pList->itemAt(0, 0);
        return pTop ? pList->row(pTop) : 0;
    }
    case LB_SETTOPINDEX:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        pList->scrollToItem(pList->item(nIndex), QAbstractItemView::PositionAtTop);
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The items' texts and data, and the search by text.
LRESULT OnListBoxItemTexts(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QListWidget* pList, int nCount,
                           int nIndex, const CListRawAt& rawAt) {
    switch (nMsg) {
    case LB_GETTEXT:
        if (nIndex < 0 || nIndex >= nCount || !lParam)
            return LB_ERR;
        // One byte more than the length is copied, for the terminating zero that QByteArray keeps
        // behind its data. "abc" copies 4 bytes and returns 3, so the caller's buffer needs
        // LB_GETTEXTLEN + 1 bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), rawAt(nIndex).constData(),
                    static_cast<size_t>(rawAt(nIndex).size()) + 1);
        return rawAt(nIndex).size();
    case LB_GETTEXTLEN:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        // Counted in bytes of the raw text, which can differ from the length of the displayed
        // QString.
        return rawAt(nIndex).size();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindText(nCount, nIndex, RawText(lParam), nMsg == LB_FINDSTRINGEXACT, rawAt);
    case LB_GETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        // An item whose data was never set answers 0, since an empty QVariant converts to 0. A
        // stored -1 looks the same as LB_ERR.
        return static_cast<LRESULT>(pList->item(nIndex)->data(kDataRole).toLongLong());
    case LB_SETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        // Stored as a 64-bit integer so that a pointer passed as item data comes back whole.
        pList->item(nIndex)->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

QWidget* orvctl::MakeListBox(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pList = new QListWidget(pParent);
    // LBS_EXTENDEDSEL is tested first and wins when both selection styles are set.
    pList->setSelectionMode((dwStyle & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                            : (dwStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                          : QAbstractItemView::SingleSelection);
    // Without WS_TABSTOP the list is left out of the Tab order but still takes the focus on a
    // click.
    pList->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    pList->setFrameShape((dwStyle & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                    : QFrame::NoFrame);
    // pList is also the context object, so the connection ends with the widget and the captured
    // pointer is not used after it.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pList,
                     [pList] { Notify(pList, LBN_SELCHANGE); });
    QObject::connect(pList, &QListWidget::itemDoubleClicked, pList, [pList] { Notify(pList, LBN_DBLCLK); });
    return pList;
}

LRESULT orvctl::ListBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pList = qobject_cast<QListWidget*>(WidgetFromHwnd(hWnd));
    if (!pList)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    // Taken before the message does its work; the helpers use it as the valid range for indexes.
    const int nCount = pList->count();
    // Going through the signed INT_PTR keeps a -1 that the caller had to pass as an unsigned
    // WPARAM. Messages whose wParam is no index simply ignore the value.
    const int nIndex = static_cast<int>(static_cast<INT_PTR>(wParam));
    const CListRawAt rawAt{pList};
    switch (nMsg) {
    case WM_CREATE:
        pList->setProperty(kReady, true);
        return 0;
    case WM_SETFOCUS:
        Notify(pList, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(pList, LBN_KILLFOCUS);
        return 0;
    // These case lists repeat those in the helpers. A message added to a helper alone would end in
    // the default branch here and not reach it.
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_GETCOUNT:
        return OnListBoxItems(hWnd, nMsg, wParam, lParam, pList, nCount, nIndex, rawAt);
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELECTSTRING:
    case LB_GETTOPINDEX:
    case LB_SETTOPINDEX:
        return OnListBoxSelection(hWnd, nMsg, wParam, lParam, pList, nCount, nIndex, rawAt);
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
        return OnListBoxItemTexts(hWnd, nMsg, wParam, lParam, pList, nCount, nIndex, rawAt);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
