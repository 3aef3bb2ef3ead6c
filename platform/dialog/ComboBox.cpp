// The standard control "COMBOBOX": simple, drop-down and drop-down list boxes, with item data.
#include "platform/dialog/Controls_p.h"

#include "platform/qtbase/QtText.h"
#include "platform/user/WindowTable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

using namespace orvctl;
using namespace orvwin;

namespace {

// The raw text of each item of a combo box.
struct CComboRawAt {
    // The box is borrowed, not owned, so a reader is valid only while the widget lives.
    // ComboBoxProc makes one for the message at hand and hands it down to the search and sort
    // helpers.
    QComboBox* pCombo;
    QByteArray operator()(int i) const { return pCombo->itemData(i, kRawRole).toByteArray(); }
};

// The text of the edit or the selected item, and its limit.
LRESULT OnComboText(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QComboBox* pCombo,
                    const CComboRawAt& rawAt) {
    switch (nMsg) {
    case WM_SETTEXT: {
        // The window record takes the text even for a drop-down list, where the call then answers
        // CB_ERR. WM_GETTEXT below reads the widget instead of this record.
        if (PWINDOW pRecord = FindWindowRecord(hWnd))
            pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        if (!pCombo->isEditable())
            return CB_ERR;
        CQuiet quiet(pCombo);
        pCombo->setEditText(AfxToQString(reinterpret_cast<LPCSTR>(lParam)));
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        CString str;
        // An editable box answers with what stands in its edit, which need not match an item. A
        // drop-down list answers with the raw bytes of its selected item, or an empty text without
        // a selection.
        if (pCombo->isEditable())
            str = AfxFromQString(pCombo->currentText());
        else if (pCombo->currentIndex() >= 0)
            str = rawAt(pCombo->currentIndex()).constData();
        return nMsg == WM_GETTEXT ? CopyText(str, wParam, lParam) : str.GetLength();
    }
    case CB_SETEDITSEL: {
        // LOWORD the start, HIWORD the end; a start of -1 removes the selection, an end of -1 runs to
        // the end of the text.
        QLineEdit* pEdit = pCombo->lineEdit();
        if (!pEdit)
            return CB_ERR;
        // The casts to short keep the sign: a half of 0xFFFF becomes -1, which the checks below
        // rely on. Without them it would be 65535.
        const int nStart = static_cast<short>(LOWORD(lParam));
        const int nEnd = static_cast<short>(HIWORD(lParam));
        const int nLength = static_cast<int>(pEdit->text().size());
        if (nStart < 0) {
            pEdit->deselect();
            return TRUE;
        }
        // With a text of 5 characters, start 2 and end -1 give nLast 5 and select 3 characters
        // from position 2. Start 4 with end 2 gives a length of 0, and a start of 9 is cut to 5,
        // so the selection stays within the text.
        const int nLast = nEnd < 0 || nEnd > nLength ? nLength : nEnd;
        pEdit->setSelection(std::min(nStart, nLength), std::max(0, nLast - std::min(nStart, nLength)));
        return TRUE;
    }
    case CB_GETEDITSEL: {
        QLineEdit* pEdit = pCombo->lineEdit();
        if (!pEdit)
            return CB_ERR;
        // Qt reports a selection start of -1 when nothing is selected; both halves of the answer
        // are then the cursor position. Three characters selected from position 1 give 1 and 4.
        int nStart = pEdit->selectionStart();
        int nEnd =
            nStart < 0 ? pEdit->cursorPosition() : nStart + static_cast<int>(pEdit->selectedText().size());
        if (nStart < 0)
            nStart = nEnd;
        return MAKELONG(nStart, nEnd);
    }
    case CB_LIMITTEXT:
        // Zero means the largest limit here. The minimum is taken while the value is still a
        // WPARAM, so a huge one becomes 32767 and not a negative int after the cast.
        if (pCombo->lineEdit())
            pCombo->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 32767))
                                                    : 32767);
        return TRUE;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The items: adding, inserting, deleting and counting them.
LRESULT OnComboItems(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QComboBox* pCombo, int nCount,
                     int nIndex, const CComboRawAt& rawAt) {
    switch (nMsg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // Inserting can change the current index in Qt, either by selecting the first item of an
        // empty box or by shifting the selection, and that signal must not reach the parent as
        // CBN_SELCHANGE.
        CQuiet quiet(pCombo);
        QByteArray raw = RawText(lParam);
        // Appending is the default. CBS_SORT affects only CB_ADDSTRING, where equal texts go after
        // those present: "Pear" added to "apple" and "pear" lands at 2. CB_INSERTSTRING ignores
        // the style, takes -1 as the end, and accepts an index equal to the count.
        int nPos = nCount;
        if (nMsg == CB_ADDSTRING && (StyleOf(hWnd) & CBS_SORT))
            nPos = SortedPosition(nCount, raw, rawAt);
        else if (nMsg == CB_INSERTSTRING && nIndex >= 0) {
            if (nIndex > nCount)
                return CB_ERR;
            nPos = nIndex;
        }
        // Both values must be read before the insert. Qt makes the first item of an empty box
        // current, and undoing that with index -1 also clears the edit, so text already typed has
        // to be put back.
        const QString edit = pCombo->isEditable() ? pCombo->currentText() : QString();
        const int nCurrent = pCombo->currentIndex();
        pCombo->insertItem(nPos, AfxToQString(raw.constData()));
        // The display text is a converted QString; the bytes as given are kept beside it, since
        // the reads, searches and sorting use them.
        pCombo->setItemData(nPos, raw, kRawRole);
        // Adding never selects: a box without a selection keeps none.
        if (nCurrent < 0) {
            pCombo->setCurrentIndex(-1);
            if (pCombo->isEditable())
                pCombo->setEditText(edit);
        }
        return nPos;
    }
    case CB_DELETESTRING: {
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        CQuiet quiet(pCombo);
        pCombo->removeItem(nIndex);
        // The answer is the number of items left, asked afresh because nCount was taken before the
        // removal.
        return pCombo->count();
    }
    case CB_RESETCONTENT: {
        CQuiet quiet(pCombo);
        pCombo->clear();
        // Emptying the list is not relied on to empty the edit, which is cleared on its own.
        if (pCombo->isEditable())
            pCombo->setEditText(QString());
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return nCount;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The selection and the drop-down list.
LRESULT OnComboSelection(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QComboBox* pCombo, int nCount,
                         int nIndex, const CComboRawAt& rawAt) {
    switch (nMsg) {
    case CB_GETCURSEL:
        return pCombo->currentIndex() >= 0 ? pCombo->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        CQuiet quiet(pCombo);
        // An index of -1 is the normal way to clear the selection, yet it answers CB_ERR like an
        // index out of range. Both clear the edit as well.
        if (nIndex < 0 || nIndex >= nCount) {
            pCombo->setCurrentIndex(-1);
            if (pCombo->isEditable())
                pCombo->setEditText(QString());
            return CB_ERR;
        }
        pCombo->setCurrentIndex(nIndex);
        // The edit shows the item chosen even when it was the current one already.
        if (pCombo->isEditable())
            pCombo->setEditText(pCombo->itemText(nIndex));
        return nIndex;
    }
    case CB_SELECTSTRING: {
        // The search begins after nIndex and matches a prefix. A miss leaves the selection as it
        // was and returns -1; a hit is selected through CB_SETCURSEL, so the edit is updated there
        // too.
        int nFound = FindText(nCount, nIndex, RawText(lParam), false, rawAt);
        if (nFound >= 0)
            SendMessage(hWnd, CB_SETCURSEL, static_cast<WPARAM>(nFound), 0);
        return nFound;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            pCombo->showPopup();
        else
            pCombo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return pCombo->view() && pCombo->view()->isVisible();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The items' texts and data, and the search by text.
LRESULT OnComboItemTexts(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QComboBox* pCombo, int nCount,
                         int nIndex, const CComboRawAt& rawAt) {
    switch (nMsg) {
    case CB_GETLBTEXT:
        if (nIndex < 0 || nIndex >= nCount || !lParam)
            return CB_ERR;
        // The extra byte is the terminating zero that QByteArray keeps behind its data. The
        // message carries no buffer size, so the caller must provide CB_GETLBTEXTLEN plus one
        // bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), rawAt(nIndex).constData(),
                    static_cast<size_t>(rawAt(nIndex).size()) + 1);
        return rawAt(nIndex).size();
    case CB_GETLBTEXTLEN:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        return rawAt(nIndex).size();
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        // With three items and nIndex 1 the order of search is 2, 0, 1; with -1 it starts at the
        // top. A miss gives -1.
        return FindText(nCount, nIndex, RawText(lParam), nMsg == CB_FINDSTRINGEXACT, rawAt);
    case CB_GETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        // An item whose data was never set yields an invalid QVariant, which converts to 0.
        return static_cast<LRESULT>(pCombo->itemData(nIndex, kDataRole).toLongLong());
    case CB_SETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        pCombo->setItemData(nIndex, QVariant::fromValue<qlonglong>(lParam), kDataRole);
        return CB_OKAY;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

QWidget* orvctl::MakeComboBox(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pCombo = new QComboBox(pParent);
    // The two lowest style bits hold the kind of box; a value other than CBS_DROPDOWNLIST gets an
    // edit.
    const bool bEditable = (dwStyle & 3) != CBS_DROPDOWNLIST;
    pCombo->setEditable(bEditable);
    // Otherwise Qt would add the typed text as an item when Enter is pressed, and that item would
    // have no raw text.
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    pCombo->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pCombo,
                     [pCombo] { Notify(pCombo, CBN_SELCHANGE); });
    // The line edit exists only after setEditable(true), so this must follow it. textEdited fires
    // for the user's typing and not for setEditText, so program changes cause no CBN_EDITCHANGE.
    if (bEditable)
        QObject::connect(pCombo->lineEdit(), &QLineEdit::textEdited, pCombo,
                         [pCombo] { Notify(pCombo, CBN_EDITCHANGE); });
    return pCombo;
}

LRESULT orvctl::ComboBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pCombo = qobject_cast<QComboBox*>(WidgetFromHwnd(hWnd));
    if (!pCombo)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const int nCount = pCombo->count();
    // Going through INT_PTR turns a WPARAM of -1 into the int -1. For messages whose wParam is no
    // index the value is simply not used.
    const int nIndex = static_cast<int>(static_cast<INT_PTR>(wParam));
    const CComboRawAt rawAt{pCombo};
    switch (nMsg) {
    case WM_CREATE: {
        // Until this is set Notify sends nothing, so signals raised while the widget is being
        // built do not reach the parent.
        pCombo->setProperty(kReady, true);
        // The template's height includes the drop-down list; the box itself is one line high.
        if ((StyleOf(hWnd) & 3) != CBS_SIMPLE)
            pCombo->resize(pCombo->width(), pCombo->sizeHint().height());
        return 0;
    }
    case WM_SETFOCUS:
        Notify(pCombo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(pCombo, CBN_KILLFOCUS);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case CB_SETEDITSEL:
    case CB_GETEDITSEL:
    case CB_LIMITTEXT:
        return OnComboText(hWnd, nMsg, wParam, lParam, pCombo, rawAt);
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_GETCOUNT:
        return OnComboItems(hWnd, nMsg, wParam, lParam, pCombo, nCount, nIndex, rawAt);
    case CB_GETCURSEL:
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDSTATE:
        return OnComboSelection(hWnd, nMsg, wParam, lParam, pCombo, nCount, nIndex, rawAt);
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
        return OnComboItemTexts(hWnd, nMsg, wParam, lParam, pCombo, nCount, nIndex, rawAt);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
