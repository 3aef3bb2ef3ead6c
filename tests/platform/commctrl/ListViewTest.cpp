// The list view and CListCtrl: columns, items and their states, the notifications to the parent, hit
// tests and rectangles, label editing, owner drawing, and input that a subclass sees first.
#include "platform/commctrl/ListCtrl.h"
#include "platform/dialog/WinDialog.h"
#include "platform/gdi/WinGdi.h"
#include "platform/kernel/Module.h"
#include "platform/menu/Accel.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WindowDC.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Exercises the list view through CListCtrl and its messages, on the Qt widget behind the window.
// A recording parent turns each WM_NOTIFY into a CHeard entry and replies from a table of scripted
// answers, so a test can both read what the list told and refuse what it asked. The fixture
// creates that parent, and MakeReport fills a list and then empties the record, which leaves a
// test with the notifications it caused itself. Mouse and key input is sent as Qt events. The
// Enter test uses a dialog with its own recorder instead.
constexpr UINT kListID = 42;

// One notification as the parent heard it.
struct CHeard {
    UINT code;
    // Stays -1 for notifications that OnNotify reads no item from, such as focus changes and keys.
    int iItem;
    // The item's own data, which MakeReport sets to 100 + row, so it identifies a row even after
    // others were deleted.
    LPARAM lParam;
    std::optional<std::string> text; // label edits: the text, none for a cancelled edit
    // Set for LVN_KEYDOWN, otherwise 0.
    WORD wVKey;
};

// A parent that records every WM_NOTIFY and WM_CONTEXTMENU and answers with a scripted result.
class CRecordingParent : public CWnd {
public:
    std::vector<CHeard> m_heard;
    // Result to return for a notification code; a code without an entry is answered with 0.
    // Entries stay in force until the test removes them.
    std::map<UINT, LRESULT> m_answers;
    int m_nContextMenus = 0;
    HWND m_hContextWnd = nullptr;

    // The codes in the order heard, repeats included, for comparing a whole sequence at once.
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const CHeard& h : m_heard)
            codes.push_back(h.code);
        return codes;
    }
    // Searches from the newest entry back and returns null if the code was never heard. The
    // pointer leads into m_heard, so it is good only until the next notification is recorded or
    // the record is cleared.
    const CHeard* Last(UINT code) const {
        for (auto it = m_heard.rbegin(); it != m_heard.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    int CountOf(UINT code) const {
        int n = 0;
        for (const CHeard& h : m_heard)
            n += h.code == code;
        return n;
    }

protected:
    // Copies what the tests need out of the notification, because the structure belongs to the
    // sender and may be gone after the call. Which structure lParam points to depends on the code,
    // so the code is checked before any cast beyond the common header.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
        EXPECT_EQ(wParam, kListID);
        EXPECT_EQ(pHdr->idFrom, kListID);
        CHeard h{pHdr->code, -1, 0, std::nullopt, 0};
        if (pHdr->code == LVN_BEGINLABELEDIT || pHdr->code == LVN_ENDLABELEDIT) {
            auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(lParam);
            h.iItem = pInfo->item.iItem;
            h.lParam = pInfo->item.lParam;
            // A null text marks a cancelled edit and is kept apart from an empty string, which is
            // a valid new label.
            if (pInfo->item.pszText)
                h.text = pInfo->item.pszText;
        } else if (pHdr->code == LVN_KEYDOWN) {
            h.wVKey = reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey;
        } else if (pHdr->code != NM_SETFOCUS && pHdr->code != NM_KILLFOCUS && pHdr->code != NM_RETURN) {
            // Any code not named in the conditions above is read as NMLISTVIEW. A notification
            // that carries a different structure needs a branch of its own, or this reads the
            // wrong fields.
            auto* pList = reinterpret_cast<NMLISTVIEW*>(lParam);
            h.iItem = pList->iItem;
            h.lParam = pList->lParam;
        }
        // Recorded before the answer is looked up, so refused requests are in the record as well.
        m_heard.push_back(h);
        auto it = m_answers.find(pHdr->code);
        *pResult = it == m_answers.end() ? 0 : it->second;
        // TRUE says the notification was handled, which makes *pResult the value the list gets
        // back.
        return TRUE;
    }
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint) {
        ++m_nContextMenus;
        // Keeps the handle and not the CWnd pointer, which may be a temporary object that does not
        // outlive the message.
        m_hContextWnd = pWnd ? pWnd->m_hWnd : nullptr;
    }
    DECLARE_MESSAGE_MAP()
};

// Only WM_CONTEXTMENU needs an entry; WM_NOTIFY arrives through the virtual OnNotify.
BEGIN_MESSAGE_MAP(CRecordingParent, CWnd)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

// Counts the rows it is asked to draw and paints each one red through the window's own DC.
class CDrawingList : public CListCtrl {
public:
    // Copies of the structures as passed. Their hDC is meant for the duration of DrawItem, so
    // afterwards it can be compared but not drawn with.
    std::vector<DRAWITEMSTRUCT> m_drawn;

    void DrawItem(LPDRAWITEMSTRUCT lpDraw) override {
        m_drawn.push_back(*lpDraw);
        // Takes a DC from the window instead of using lpDraw->hDC, so a test can check that
        // drawing done this way during a paint ends up in the widget's picture.
        HDC hDC = ::GetDC(m_hWnd);
        HBRUSH hRed = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(hDC, &lpDraw->rcItem, hRed);
        DeleteObject(hRed);
        ::ReleaseDC(m_hWnd, hDC);
    }
};

// Takes the right button and the focus for itself, as an owner-drawn list does.
class CSwallowingList : public CListCtrl {
public:
    int m_nRightDowns = 0;
    int m_nRightUps = 0;
    int m_nSetFocus = 0;
    int m_nKillFocus = 0;

protected:
    // None of these handlers calls the base class or Default, so the control's own handling never
    // sees the message. That is what keeps the selection and the parent's record unchanged.
    afx_msg void OnRButtonDown(UINT, CPoint) { ++m_nRightDowns; }
    afx_msg void OnRButtonUp(UINT, CPoint) { ++m_nRightUps; }
    afx_msg void OnSetFocus(CWnd*) { ++m_nSetFocus; }
    afx_msg void OnKillFocus(CWnd*) { ++m_nKillFocus; }
    DECLARE_MESSAGE_MAP()
};

// These entries are searched before those of CListCtrl, which is how the subclass gets the input
// first.
BEGIN_MESSAGE_MAP(CSwallowingList, CListCtrl)
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void SendMouse(HWND hWnd, QEvent::Type type, Qt::MouseButton button, QPoint pt,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    // An ASSERT in a helper returns from the helper alone; the calling test goes on with the
    // failure recorded.
    ASSERT_NE(pWidget, nullptr);
    // Qt passes the buttons still held after the event: none for a release, the given button for
    // anything else. A move sent with the left button therefore counts as a drag.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pt), QPointF(pWidget->mapToGlobal(pt)), button, buttons, modifiers);
    // sendEvent delivers at once, so the list has reacted by the time this returns and the caller
    // need not pump events.
    QApplication::sendEvent(pWidget, &event);
}

// Press and release fall on the same point, so this never leaves the drag rectangle.
void Click(HWND hWnd, Qt::MouseButton button, QPoint pt, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(hWnd, QEvent::MouseButtonPress, button, pt, modifiers);
    SendMouse(hWnd, QEvent::MouseButtonRelease, button, pt, modifiers);
}

// Sends press and release straight to the list's widget, so the key arrives whether or not the
// list has the keyboard focus.
void PressKey(HWND hWnd, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(WidgetFromHwnd(hWnd), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(WidgetFromHwnd(hWnd), &release);
}

// Middle of an item's rectangle in the list's client coordinates. The default is the label, which
// in a report is column 0 only: a label from 0 to 120 gives x = 60. For a missing item it records
// a failure and returns a point from the zeroed rectangle.
QPoint Centre(const CListCtrl& list, int nItem, UINT nCode = LVIR_LABEL) {
    RECT rc{};
    EXPECT_TRUE(list.GetItemRect(nItem, &rc, nCode));
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

class ListViewTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 420, 320, nullptr, nullptr));
        // The parent is shown because a child window is visible only inside a visible parent.
        m_parent.ShowWindow(SW_SHOW);
    }
    // A test's local list is destroyed when the test body ends, so it is gone before its parent
    // is.
    void TearDown() override { m_parent.DestroyWindow(); }

    // A report list of three columns and the given rows (column-0 texts), lParam 100 + row.
    void MakeReport(CListCtrl& list, DWORD dwStyle, const std::vector<const char*>& rows) {
        // The list is 400 wide while the columns take 120 + 60 + 80 = 260, which leaves empty
        // space to the right for the hit tests.
        ASSERT_TRUE(
            list.Create(WS_VISIBLE | LVS_REPORT | dwStyle, CRect(0, 0, 400, 300), &m_parent, kListID));
        ASSERT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
        ASSERT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60, 1), 1);
        ASSERT_EQ(list.InsertColumn(2, "Type", LVCFMT_CENTER, 80, 2), 2);
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(list.InsertItem(LVIF_TEXT | LVIF_PARAM, static_cast<int>(i), rows[i], 0, 0, 0,
                                      static_cast<LPARAM>(100 + i)),
                      static_cast<int>(i));
        // Creating and filling the list may have notified the parent; clearing here lets tests
        // compare exact sequences.
        m_parent.m_heard.clear();
    }

    CRecordingParent m_parent;
};

TEST_F(ListViewTest, ColumnsInsertGetSetDelete) {
    CListCtrl list;
    MakeReport(list, 0, {});
    struct Case {
        int nCol;
        const char* text;
        int fmt;
        int cx;
        int iSubItem;
    };
    const Case expected[] = {{0, "Name", LVCFMT_LEFT, 120, 0},
                             {1, "Size", LVCFMT_RIGHT, 60, 1},
                             {2, "Type", LVCFMT_CENTER, 80, 2}};
    for (const Case& c : expected) {
        char buf[32] = {};
        // The -1 values are markers: format, width and sub-item must be overwritten by GetColumn
        // for the checks below to hold.
        LVCOLUMN col{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, -1, -1, buf, sizeof buf, -1};
        ASSERT_TRUE(list.GetColumn(c.nCol, &col)) << c.nCol;
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(col.fmt, c.fmt);
        EXPECT_EQ(col.cx, c.cx);
        EXPECT_EQ(col.iSubItem, c.iSubItem);
        EXPECT_EQ(list.GetColumnWidth(c.nCol), c.cx);
    }
    // Walking the columns ends where GetColumn fails.
    LVCOLUMN probe{LVCF_WIDTH, 0, 0, nullptr, 0, 0};
    // Three columns make 3 the first index past the end.
    EXPECT_FALSE(list.GetColumn(3, &probe));
    EXPECT_FALSE(list.GetColumn(-1, &probe));

    // A position past the end appends; a format the list does not know is kept as given.
    EXPECT_EQ(list.InsertColumn(9, "Odd", 0x0100, 40), 3);
    LVCOLUMN odd{LVCF_FMT, 0, 0, nullptr, 0, 0};
    ASSERT_TRUE(list.GetColumn(3, &odd));
    EXPECT_EQ(odd.fmt, 0x0100);

    char text[] = "Bytes";
    // The mask names format and text, so the 0 in the width field is not a request to set the
    // width.
    LVCOLUMN change{LVCF_FMT | LVCF_TEXT, LVCFMT_LEFT, 0, text, 0, 0};
    EXPECT_TRUE(list.SetColumn(1, &change));
    EXPECT_TRUE(list.SetColumnWidth(1, 77));
    char buf[32] = {};
    LVCOLUMN got{LVCF_FMT | LVCF_TEXT | LVCF_WIDTH, -1, 0, buf, sizeof buf, 0};
    ASSERT_TRUE(list.GetColumn(1, &got));
    EXPECT_STREQ(buf, "Bytes");
    EXPECT_EQ(got.fmt, LVCFMT_LEFT);
    EXPECT_EQ(got.cx, 77);

    EXPECT_TRUE(list.DeleteColumn(1));
    // "Type" moves from 2 to 1 when "Bytes" is deleted. The structure still carries its mask and
    // buffer from the last call, so the new text lands in buf.
    ASSERT_TRUE(list.GetColumn(1, &got));
    EXPECT_STREQ(buf, "Type");
    // Four columns less one leaves indexes 0 to 2, so 3 is out of range for deleting, changing and
    // measuring alike.
    EXPECT_FALSE(list.DeleteColumn(3));
    EXPECT_FALSE(list.SetColumn(3, &change));
    EXPECT_EQ(list.GetColumnWidth(3), 0);
}

TEST_F(ListViewTest, ItemsKeepTextsDataImagesAndStateBits) {
    CListCtrl list;
    MakeReport(list, 0, {});
    // An insert pushes later items down and a position past the end appends: b; then a, b; then d
    // at 99 goes to index 2; then c at 2 pushes d to 3. A negative position is refused and leaves
    // the count at 4.
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(0, "a", 3), 0);
    EXPECT_EQ(list.InsertItem(99, "d"), 2);
    EXPECT_EQ(list.InsertItem(2, "c"), 2);
    EXPECT_EQ(list.InsertItem(-1, "never"), -1);
    ASSERT_EQ(list.GetItemCount(), 4);
    const char* order[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(list.GetItemText(i, 0)), order[i]);

    EXPECT_TRUE(list.SetItemText(1, 1, "12 KB"));
    EXPECT_TRUE(list.SetItemText(1, 2, "Text"));
    EXPECT_EQ(std::string(list.GetItemText(1, 1)), "12 KB");
    EXPECT_EQ(std::string(list.GetItemText(1, 2)), "Text");
    // A sub-item that was never given a text reads as empty.
    EXPECT_EQ(std::string(list.GetItemText(0, 2)), "");
    // Room for two characters and the terminating null: "12 KB" is cut to "12" and the returned
    // length is 2.
    char small[3] = {};
    EXPECT_EQ(list.GetItemText(1, 1, small, sizeof small), 2);
    EXPECT_STREQ(small, "12");
    EXPECT_FALSE(list.SetItemText(9, 0, "x"));

    EXPECT_TRUE(list.SetItemData(2, 0xC0FFEE));
    EXPECT_EQ(list.GetItemData(2), 0xC0FFEEu);
    EXPECT_EQ(list.GetItemData(9), 0u);
    // The image index starts at -1, so the 3 read back must come from item 0, the "a" inserted
    // with image 3.
    LVITEM image{LVIF_IMAGE, 0, 0, 0, 0, nullptr, 0, -1, 0};
    ASSERT_TRUE(list.GetItem(&image));
    EXPECT_EQ(image.iImage, 3);

    // Bits the list view does not use for itself are kept as given.
    const UINT bits = 0xF0 | LVIS_CUT | 0x0300;
    EXPECT_TRUE(list.SetItemState(1, bits, 0xFFFF));
    EXPECT_EQ(list.GetItemState(1, 0xFFFF), bits);
    EXPECT_EQ(list.GetItemState(1, 0xF0), 0xF0u);
    // State 0 with mask 0x30 clears those two bits and touches no others, so 0xF0 becomes 0xC0 and
    // the remaining bits stay.
    EXPECT_TRUE(list.SetItemState(1, 0, 0x30));
    EXPECT_EQ(list.GetItemState(1, 0xFFFF), bits & ~0x30u);

    // Item -1 is every item.
    EXPECT_TRUE(list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetItemState(i, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED)) << i;
    EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
    // The -1 call cleared the selection everywhere, so the search finds no item.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(ListViewTest, GetNextItemByState) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b", "c", "d", "e"});
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(4, LVIS_CUT, LVIS_CUT);
    // The search begins after nStart and leaves nStart itself out: from 1 the next selected item
    // is 3, from 3 there is none, and -1 starts with item 0. Flags combine as "and", so selected
    // plus focused finds 3 and passes over 1.
    struct Case {
        int nStart;
        int nFlags;
        int nExpected;
    };
    const Case cases[] = {
        {-1, LVNI_ALL, 0},      {0, LVNI_ALL, 1},      {4, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1}, {1, LVNI_SELECTED, 3}, {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},  {-1, LVNI_CUT, 4},     {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetNextItem(c.nStart, c.nFlags), c.nExpected) << c.nStart << " " << c.nFlags;
    // One item has the focus.
    list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    // Focusing item 0 took the focus from item 3; the search from 0 onward confirms that 3 no
    // longer has it.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
    EXPECT_EQ(list.GetNextItem(0, LVNI_FOCUSED), -1);
}

TEST_F(ListViewTest, StateChangesNotifyAndMayBeRefused) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b"});
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    // One change gives a question before and a report after it, in that order.
    EXPECT_EQ(m_parent.Codes(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
    EXPECT_EQ(m_parent.m_heard[1].iItem, 1);
    EXPECT_EQ(m_parent.m_heard[1].lParam, 101);
    // No change, no notification.
    m_parent.m_heard.clear();
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(m_parent.m_heard.empty());
    // TRUE in answer to LVN_ITEMCHANGING refuses the change: SetItemState fails, the item keeps
    // its state, and no LVN_ITEMCHANGED follows.
    m_parent.m_answers[LVN_ITEMCHANGING] = TRUE;
    EXPECT_FALSE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_EQ(m_parent.CountOf(LVN_ITEMCHANGED), 0);
}

// The parent can release what an item's lParam refers to when LVN_DELETEITEM arrives, so the
// notification has to carry the data of the item being removed.
TEST_F(ListViewTest, DeletionNotifiesWithItemData) {
    struct Case {
        LRESULT lAnswerAll; // the parent's answer to LVN_DELETEALLITEMS
        std::vector<UINT> codes;
    };
    // Answering LVN_DELETEALLITEMS with TRUE tells the list to skip the notification per item. The
    // items are deleted either way.
    const Case cases[] = {
        {FALSE, {LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}},
        {TRUE, {LVN_DELETEALLITEMS}},
    };
    for (const Case& c : cases) {
        CListCtrl list;
        MakeReport(list, 0, {"a", "b", "c"});
        EXPECT_TRUE(list.DeleteItem(1));
        ASSERT_EQ(m_parent.Codes(), std::vector<UINT>{LVN_DELETEITEM});
        EXPECT_EQ(m_parent.m_heard[0].iItem, 1);
        EXPECT_EQ(m_parent.m_heard[0].lParam, 101);
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_FALSE(list.DeleteItem(2));

        m_parent.m_heard.clear();
        m_parent.m_answers[LVN_DELETEALLITEMS] = c.lAnswerAll;
        EXPECT_TRUE(list.DeleteAllItems());
        EXPECT_EQ(m_parent.Codes(), c.codes);
        if (c.codes.size() == 3) {
            // Row 1 was deleted earlier, so the two left are the original rows 0 and 2, with data
            // 100 and 102.
            EXPECT_EQ(m_parent.m_heard[1].lParam, 100);
            EXPECT_EQ(m_parent.m_heard[2].lParam, 102);
        }
        EXPECT_EQ(list.GetItemCount(), 0);
        list.DestroyWindow();
        // The parent serves both passes, so an answer left here would carry over into the next
        // one.
        m_parent.m_answers.clear();
    }
}

TEST_F(ListViewTest, DestroyingTheListDeletesItsItems) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b"});
    list.DestroyWindow();
    // Destroying the window goes through the same sequence as DeleteAllItems, so item data is
    // announced even when nobody emptied the list first.
    EXPECT_EQ(m_parent.Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
    EXPECT_EQ(m_parent.m_heard[2].lParam, 101);
}

TEST_F(ListViewTest, ReportHitTestsAndRectangles) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b", "c"});
    RECT rc0{}, rc1{}, label{}, icon{};
    ASSERT_TRUE(list.GetItemRect(0, &rc0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &rc1, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &label, LVIR_LABEL));
    ASSERT_TRUE(list.GetItemRect(1, &icon, LVIR_ICON));
    EXPECT_FALSE(list.GetItemRect(3, &label, LVIR_BOUNDS));
    // Rows follow each other under the header, across all columns.
    EXPECT_GT(rc0.top, 0);
    EXPECT_EQ(rc1.top, rc0.bottom);
    EXPECT_EQ(rc0.left, 0);
    EXPECT_EQ(rc0.right - rc0.left, 120 + 60 + 80);
    EXPECT_EQ(label.top, rc1.top);
    EXPECT_EQ(label.right, 120); // the label is column 0 after the icon
    EXPECT_EQ(icon.left, 0);
    POINT pos{};
    ASSERT_TRUE(list.GetItemPosition(1, &pos));
    EXPECT_EQ(pos.x, rc1.left);
    EXPECT_EQ(pos.y, rc1.top);

    // Measured from the row's rectangle and not fixed, since row height depends on the font and
    // the style.
    const int yRow1 = (rc1.top + rc1.bottom) / 2;
    RECT rcLast{};
    list.GetItemRect(2, &rcLast, LVIR_BOUNDS);
    struct Case {
        POINT pt;
        int nItem;
        UINT flags;
    };
    // The columns end at 120, 180 and 260, so x = 200 is in the third one and still hits row 1,
    // while x = 300 is past them all. Points outside the 400 by 300 list give a direction flag in
    // place of LVHT_NOWHERE.
    const Case cases[] = {
        {{10, yRow1}, 1, LVHT_ONITEMLABEL},          // on the label
        {{200, yRow1}, 1, LVHT_ONITEMLABEL},         // on a sub-item's cell
        {{300, yRow1}, -1, LVHT_NOWHERE},            // right of the last column
        {{10, rcLast.bottom + 5}, -1, LVHT_NOWHERE}, // below the last row
        {{-5, yRow1}, -1, LVHT_TOLEFT},
        {{10, -1}, -1, LVHT_ABOVE},
        {{10, 1000}, -1, LVHT_BELOW},
    };
    for (const Case& c : cases) {
        UINT flags = 0;
        EXPECT_EQ(list.HitTest(CPoint(c.pt.x, c.pt.y), &flags), c.nItem) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(flags, c.flags) << c.pt.x << "," << c.pt.y;
        // Item 99 is a marker: a miss has to write -1 into the structure, as well as return it.
        LVHITTESTINFO info{c.pt, 0, 99};
        EXPECT_EQ(list.HitTest(&info), c.nItem);
        EXPECT_EQ(info.iItem, c.nItem);
    }
    EXPECT_EQ(list.GetTopIndex(), 0);
    // The list is 300 high, enough for these three rows and the header; the exact count depends on
    // the font.
    EXPECT_GE(list.GetCountPerPage(), 3);
    EXPECT_GT(list.GetStringWidth("wide text"), list.GetStringWidth("w"));
}

TEST_F(ListViewTest, StyleChangeTakesEffect) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b", "c"});
    // The header goes with the report view at once, before any other message.
    auto* pHeader = WidgetFromHwnd(list.m_hWnd)->findChild<QHeaderView*>();
    ASSERT_NE(pHeader, nullptr);
    EXPECT_TRUE(pHeader->isVisible());
    list.ModifyStyle(0, LVS_NOCOLUMNHEADER);
    EXPECT_FALSE(pHeader->isVisible());
    list.ModifyStyle(LVS_NOCOLUMNHEADER, 0);
    EXPECT_TRUE(pHeader->isVisible());
    // Measured while still in report view, to compare with the same item after the switch to
    // LVS_LIST.
    RECT report{};
    list.GetItemRect(0, &report, LVIR_BOUNDS);
    ::SetWindowLong(list.m_hWnd, GWL_STYLE, static_cast<LONG>((list.GetStyle() & ~LVS_TYPEMASK) | LVS_LIST));
    RECT listed{};
    list.GetItemRect(0, &listed, LVIR_BOUNDS);
    EXPECT_EQ(listed.top, 0); // no header above the list view's items
    // In list view an item is no longer as wide as the three columns together.
    EXPECT_NE(listed.right - listed.left, report.right - report.left);
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(CPoint(listed.left + 2, (listed.top + listed.bottom) / 2), &flags), 0);
}

// Runs a label edit from start to end for a pair of values: the key that ends the edit and the
// parent's answer to LVN_ENDLABELEDIT.
class LabelEditTest : public ListViewTest, public ::testing::WithParamInterface<std::pair<UINT, LRESULT>> {};

TEST_P(LabelEditTest, EndsWithTheTextAndChangesOnlyWhenAccepted) {
    const UINT nKey = GetParam().first;
    const LRESULT lAnswer = GetParam().second;
    CListCtrl list;
    MakeReport(list, LVS_EDITLABELS, {"old", "other"});
    m_parent.m_answers[LVN_ENDLABELEDIT] = lAnswer;
    CEdit* pEdit = list.EditLabel(0);
    ASSERT_NE(pEdit, nullptr);
    // EditLabel and GetEditControl must agree on the editor while it is open.
    EXPECT_EQ(list.GetEditControl(), pEdit);
    ASSERT_NE(m_parent.Last(LVN_BEGINLABELEDIT), nullptr);
    EXPECT_EQ(m_parent.Last(LVN_BEGINLABELEDIT)->iItem, 0);
    EXPECT_EQ(m_parent.Last(LVN_BEGINLABELEDIT)->lParam, 100);
    CString strShown;
    pEdit->GetWindowText(strShown);
    // The editor opens with the item's current text.
    EXPECT_EQ(std::string(strShown), "old");

    // The handle is kept on its own because pEdit should not be used once the editor is gone,
    // whereas IsWindow can be asked about a handle at any time.
    const HWND hEdit = pEdit->m_hWnd;
    ::SetWindowText(hEdit, "new name");
    // Posted and not sent, so the key passes through the message queue and takes effect only while
    // the pump below runs.
    ASSERT_TRUE(::PostMessage(hEdit, WM_KEYDOWN, nKey, 0));
    ASSERT_TRUE(PumpUntil([&] { return m_parent.Last(LVN_ENDLABELEDIT) != nullptr; }));
    const CHeard* pEnd = m_parent.Last(LVN_ENDLABELEDIT);
    EXPECT_EQ(pEnd->iItem, 0);
    if (nKey == VK_ESCAPE)
        EXPECT_FALSE(pEnd->text.has_value());
    else
        EXPECT_EQ(pEnd->text.value_or("<null>"), "new name");
    // The item changes only for Enter with an accepting answer. Escape reports no text, so its
    // TRUE has nothing to accept.
    const bool bChanged = nKey == VK_RETURN && lAnswer;
    EXPECT_EQ(std::string(list.GetItemText(0, 0)), bChanged ? "new name" : "old");
    EXPECT_EQ(list.GetEditControl(), nullptr);
    // The editor's window may go a little later than the edit itself, so this waits for it.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hEdit); }));
    // Counted after the window is gone, so a second notification caused by closing the editor
    // would show up here.
    EXPECT_EQ(m_parent.CountOf(LVN_ENDLABELEDIT), 1);
}

// Escape is paired with TRUE, the answer that would accept a text, to show that a cancelled edit
// keeps the old label even so.
INSTANTIATE_TEST_SUITE_P(Keys, LabelEditTest,
                         ::testing::Values(std::make_pair(static_cast<UINT>(VK_RETURN), LRESULT{TRUE}),
                                           std::make_pair(static_cast<UINT>(VK_RETURN), LRESULT{FALSE}),
                                           std::make_pair(static_cast<UINT>(VK_ESCAPE), LRESULT{TRUE})));

TEST_F(ListViewTest, RefusedLabelEditMakesNoEditor) {
    CListCtrl list;
    MakeReport(list, LVS_EDITLABELS, {"old"});
    // TRUE here refuses the edit before an editor exists, so there is no end to report either.
    m_parent.m_answers[LVN_BEGINLABELEDIT] = TRUE;
    EXPECT_EQ(list.EditLabel(0), nullptr);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_EQ(m_parent.CountOf(LVN_ENDLABELEDIT), 0);
    EXPECT_EQ(list.EditLabel(5), nullptr);
}

TEST_F(ListViewTest, OwnerDrawnRowsReachDrawItemAndDrawOnScreen) {
    CDrawingList list;
    MakeReport(list, LVS_OWNERDRAWFIXED, {"a", "b", "c"});
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    QWidget* pWidget = WidgetFromHwnd(list.m_hWnd);
    ASSERT_NE(pWidget, nullptr);
    // Showing or changing the list may already have painted it; only the rows drawn by the grab
    // are to be counted.
    list.m_drawn.clear();
    // grab renders the widget before it returns, so DrawItem has run for the rows by the next
    // line.
    const QImage image = pWidget->grab().toImage();
    ASSERT_EQ(list.m_drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        const DRAWITEMSTRUCT& d = list.m_drawn[i];
        RECT rc{};
        list.GetItemRect(static_cast<int>(i), &rc, LVIR_BOUNDS);
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTVIEW));
        EXPECT_EQ(d.CtlID, kListID);
        EXPECT_EQ(d.itemID, i);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(d.hwndItem, list.m_hWnd);
        EXPECT_NE(d.hDC, nullptr);
        // itemData is the lParam given at insertion, not the row number.
        EXPECT_EQ(d.itemData, 100 + i);
        EXPECT_EQ(d.rcItem.left, rc.left);
        EXPECT_EQ(d.rcItem.top, rc.top);
        EXPECT_EQ(d.rcItem.right, rc.right);
        EXPECT_EQ(d.rcItem.bottom, rc.bottom);
        // Without the keyboard focus no row shows the focus.
        EXPECT_EQ(d.itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED) : 0u) << i;
    }
    // What DrawItem drew through GetDC is on the grab.
    const QPoint inRow = Centre(list, 2, LVIR_BOUNDS) * pWidget->devicePixelRatioF();
    EXPECT_EQ(image.pixelColor(inRow), QColor(255, 0, 0));
}

TEST_F(ListViewTest, FocusedRowShowsTheFocusWhileTheListHasIt) {
    CDrawingList list;
    MakeReport(list, LVS_OWNERDRAWFIXED, {"a", "b"});
    list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    QWidget* pWidget = WidgetFromHwnd(list.m_hWnd);
    // A widget gets the keyboard focus only in an active window, and activation may take a few
    // events, hence the wait below.
    pWidget->activateWindow();
    list.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return pWidget->hasFocus(); }));
    list.m_drawn.clear();
    pWidget->grab();
    ASSERT_EQ(list.m_drawn.size(), 2u);
    // Row 0 is focused but not selected, so ODS_FOCUS stands alone.
    EXPECT_EQ(list.m_drawn[0].itemState, static_cast<UINT>(ODS_FOCUS));
    EXPECT_EQ(list.m_drawn[1].itemState, 0u);
}

TEST_F(ListViewTest, DefaultDrawingDrawsNoRowThroughTheOwner) {
    CDrawingList list;
    MakeReport(list, 0, {"a", "b"});
    // Without LVS_OWNERDRAWFIXED the control paints its rows itself, and the DrawItem override is
    // not called.
    WidgetFromHwnd(list.m_hWnd)->grab();
    EXPECT_TRUE(list.m_drawn.empty());
    // Switching to owner drawing by style takes effect at the next paint.
    ::SetWindowLong(list.m_hWnd, GWL_STYLE, static_cast<LONG>(list.GetStyle() | LVS_OWNERDRAWFIXED));
    WidgetFromHwnd(list.m_hWnd)->grab();
    EXPECT_EQ(list.m_drawn.size(), 2u);
}

TEST_F(ListViewTest, LeftClicksSelectAndNotify) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b", "c", "d"});
    // A plain click moves both selection and focus to the item and sends NM_CLICK with its index.
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 0));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
    ASSERT_NE(m_parent.Last(NM_CLICK), nullptr);
    EXPECT_EQ(m_parent.Last(NM_CLICK)->iItem, 0);
    // With Ctrl the click toggles one item and leaves the others: the first adds item 2 to item 0,
    // the second takes it out again.
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 2), Qt::ControlModifier);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED),
              static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 2), Qt::ControlModifier);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
    // The plain click fixes the start of the range, and the Shift click extends it to 3, selecting
    // 1, 2 and 3.
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 1));
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 3), Qt::ShiftModifier);
    std::vector<int> selected;
    // Feeding each hit back as the next start visits the selected items in ascending order until
    // -1 ends the walk.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3}));

    m_parent.m_heard.clear();
    // Qt delivers the second press of a double click as MouseButtonDblClick, so the sequence is
    // press, release, double click, release.
    SendMouse(list.m_hWnd, QEvent::MouseButtonPress, Qt::LeftButton, Centre(list, 1));
    SendMouse(list.m_hWnd, QEvent::MouseButtonRelease, Qt::LeftButton, Centre(list, 1));
    SendMouse(list.m_hWnd, QEvent::MouseButtonDblClick, Qt::LeftButton, Centre(list, 1));
    SendMouse(list.m_hWnd, QEvent::MouseButtonRelease, Qt::LeftButton, Centre(list, 1));
    ASSERT_EQ(m_parent.CountOf(NM_DBLCLK), 1);
    EXPECT_EQ(m_parent.Last(NM_DBLCLK)->iItem, 1);
}

// A press on an item and a move out of the drag rectangle start a drag of the selection as it was; a
// press on a selected item that never moves selects that item alone at the release, as a click does.
TEST_F(ListViewTest, APressThatMovesAwayStartsADragOfTheWholeSelection) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b", "c", "d"});
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    const QPoint from = Centre(list, 3);
    // The drag threshold comes from the system metric, so the offsets below hold for any setting:
    // half of it stays inside, and 2 more than it is outside.
    const int cx = GetSystemMetrics(SM_CXDRAG);
    SendMouse(list.m_hWnd, QEvent::MouseButtonPress, Qt::LeftButton, from);
    // Within the drag rectangle nothing starts.
    SendMouse(list.m_hWnd, QEvent::MouseMove, Qt::LeftButton, from + QPoint(cx / 2, 0));
    EXPECT_EQ(m_parent.CountOf(LVN_BEGINDRAG), 0);
    SendMouse(list.m_hWnd, QEvent::MouseMove, Qt::LeftButton, from + QPoint(cx + 2, 0));
    ASSERT_EQ(m_parent.CountOf(LVN_BEGINDRAG), 1);
    EXPECT_EQ(m_parent.Last(LVN_BEGINDRAG)->iItem, 3);
    // Moving on while the button is down must not start a second drag.
    SendMouse(list.m_hWnd, QEvent::MouseMove, Qt::LeftButton, from + QPoint(2 * cx + 4, 0));
    EXPECT_EQ(m_parent.CountOf(LVN_BEGINDRAG), 1) << "one drag for one press";
    SendMouse(list.m_hWnd, QEvent::MouseButtonRelease, Qt::LeftButton, from + QPoint(2 * cx + 4, 0));
    std::vector<int> selected;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
        selected.push_back(i);
    // The press on item 3, which was already selected, did not drop item 1, so the drag carries
    // both.
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(m_parent.CountOf(NM_CLICK), 0) << "the release ended the drag, not a click";

    // Items 1 and 3 are still selected, so this click without a move has to reduce the selection
    // to item 1.
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
    EXPECT_EQ(m_parent.CountOf(LVN_BEGINDRAG), 1);
}

TEST_F(ListViewTest, SingleSelectionKeepsOneSelected) {
    CListCtrl list;
    MakeReport(list, LVS_SINGLESEL, {"a", "b", "c"});
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
    // Ctrl would add to the selection in an ordinary list; with LVS_SINGLESEL it replaces item 2.
    Click(list.m_hWnd, Qt::LeftButton, Centre(list, 1), Qt::ControlModifier);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
}

TEST_F(ListViewTest, RightClickSelectsAndAsksForAContextMenu) {
    CListCtrl list;
    MakeReport(list, 0, {"a", "b"});
    Click(list.m_hWnd, Qt::RightButton, Centre(list, 1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    ASSERT_EQ(m_parent.CountOf(NM_RCLICK), 1);
    EXPECT_EQ(m_parent.Last(NM_RCLICK)->iItem, 1);
    // NM_RCLICK was answered with 0, so the list goes on to ask for a context menu and names
    // itself as the window.
    EXPECT_EQ(m_parent.m_nContextMenus, 1);
    EXPECT_EQ(m_parent.m_hContextWnd, list.m_hWnd);
    // A parent that handles NM_RCLICK itself takes no context menu.
    m_parent.m_answers[NM_RCLICK] = TRUE;
    Click(list.m_hWnd, Qt::RightButton, Centre(list, 0));
    EXPECT_EQ(m_parent.CountOf(NM_RCLICK), 2);
    EXPECT_EQ(m_parent.m_nContextMenus, 1);
}

TEST_F(ListViewTest, SubclassTakesRightButtonAndFocusFirst) {
    CSwallowingList list;
    MakeReport(list, 0, {"a", "b"});
    Click(list.m_hWnd, Qt::RightButton, Centre(list, 1));
    EXPECT_EQ(list.m_nRightDowns, 1);
    EXPECT_EQ(list.m_nRightUps, 1);
    EXPECT_EQ(m_parent.CountOf(NM_RCLICK), 0);
    EXPECT_EQ(m_parent.m_nContextMenus, 0);
    // The list view's own right-button handling would have selected row 1, as the test before
    // shows.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    // Sent directly, so the result does not depend on which window really has the keyboard focus.
    list.SendMessage(WM_SETFOCUS, 0, 0);
    list.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(list.m_nSetFocus, 1);
    EXPECT_EQ(list.m_nKillFocus, 1);
    EXPECT_EQ(m_parent.CountOf(NM_SETFOCUS), 0);
    EXPECT_EQ(m_parent.CountOf(NM_KILLFOCUS), 0);

    // Without the subclass, the list view's own handling notifies the parent.
    CListCtrl plain;
    // Uses the same id as the other list because OnNotify expects kListID. The count was 0 so far,
    // so the one NM_SETFOCUS belongs to this list.
    ASSERT_TRUE(plain.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), &m_parent, kListID));
    plain.SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(m_parent.CountOf(NM_SETFOCUS), 1);
}

TEST_F(ListViewTest, KeysNotifyAndMoveTheFocus) {
    CListCtrl list;
    MakeReport(list, LVS_EDITLABELS, {"a", "b", "c"});
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Setting the starting state notified the parent, and those entries are not part of the test.
    m_parent.m_heard.clear();
    PressKey(list.m_hWnd, Qt::Key_Down);
    ASSERT_NE(m_parent.Last(LVN_KEYDOWN), nullptr);
    EXPECT_EQ(m_parent.Last(LVN_KEYDOWN)->wVKey, VK_DOWN);
    // An arrow key moves focus and selection together, so item 0 is no longer selected.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
    PressKey(list.m_hWnd, Qt::Key_End);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    PressKey(list.m_hWnd, Qt::Key_Home);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
    PressKey(list.m_hWnd, Qt::Key_Delete);
    EXPECT_EQ(m_parent.Last(LVN_KEYDOWN)->wVKey, VK_DELETE);
    PressKey(list.m_hWnd, Qt::Key_Return);
    // The list stands outside a dialog here, so Enter reaches it and is reported.
    EXPECT_EQ(m_parent.CountOf(NM_RETURN), 1);
    PressKey(list.m_hWnd, Qt::Key_F2);
    EXPECT_NE(list.GetEditControl(), nullptr);
    // F2 edits the focused item, which is row 0 since the Home key.
    EXPECT_EQ(m_parent.Last(LVN_BEGINLABELEDIT)->iItem, 0);
}

TEST_F(ListViewTest, ImageListsReturnThePreviousOne) {
    CListCtrl list;
    MakeReport(list, 0, {"a"});
    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
    ASSERT_NE(list.GetImageList(LVSIL_SMALL), nullptr);
    // Compares handles, as the returned CImageList need not be the same object as small.
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL)->GetSafeHandle(), small.GetSafeHandle());
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), nullptr);
    CImageList* pOld = list.SetImageList(nullptr, LVSIL_SMALL);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetSafeHandle(), small.GetSafeHandle());
    // A row is as high as the small images at least.
    list.SetImageList(&small, LVSIL_SMALL);
    RECT rc{}, icon{};
    list.GetItemRect(0, &rc, LVIR_BOUNDS);
    list.GetItemRect(0, &icon, LVIR_ICON);
    EXPECT_GE(rc.bottom - rc.top, 16);
    EXPECT_EQ(icon.right - icon.left, 16);
    // Taken out again before the test ends: small is declared after list and so is destroyed
    // first, while the list would still refer to it.
    list.SetImageList(nullptr, LVSIL_SMALL);
}

// In a dialog, Enter is the dialog's: it presses the default button and the list hears nothing of it.
const ORV_DLGITEM g_dialogItems[] = {
    {WC_LISTVIEW, "", kListID, WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 0, 5, 5, 100, 60},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 5, 70, 40, 14},
};
const ORV_DLGTEMPLATE g_dialogs[] = {
    {7300, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 90, "List", "MS Sans Serif", 8, g_dialogItems,
     static_cast<int>(std::size(g_dialogItems))},
};
const ORV_RESOURCE_TABLE g_table = {nullptr, 0, g_dialogs, 1};
std::vector<UINT>* g_pDialogHeard = nullptr; // WM_COMMAND ids, and WM_NOTIFY codes

// Puts command ids and notification codes into one vector. They can share it because IDOK is 1 and
// the notification codes, negative numbers held as UINT, lie at the top of the range.
INT_PTR ListDialogProc(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND && g_pDialogHeard)
        g_pDialogHeard->push_back(LOWORD(wParam));
    if (uMsg == WM_NOTIFY && g_pDialogHeard)
        g_pDialogHeard->push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    // WM_NOTIFY is recorded but reported as not handled, so the list gets the default answer.
    return uMsg == WM_INITDIALOG || uMsg == WM_COMMAND ? TRUE : FALSE;
}

TEST_F(ListViewTest, EnterInADialogPressesTheDefaultButton) {
    std::vector<UINT> heard;
    // Set before the dialog is created, since the procedure can be called from then on.
    g_pDialogHeard = &heard;
    HWND hDlg = CreateDialogParam(AfxRegisterResourceTable(&g_table), MAKEINTRESOURCE(7300), nullptr,
                                  &ListDialogProc, 0);
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW);
    HWND hList = GetDlgItem(hDlg, kListID);
    ASSERT_NE(hList, nullptr);
    // Zeroed, so the item goes in at index 0 and the fields not named in the mask are empty.
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPSTR>("row");
    ASSERT_EQ(::SendMessage(hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // The key is sent to the list itself, so if IDOK is heard, the dialog took the key before the
    // list did.
    PressKey(hList, Qt::Key_Return);
    EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<UINT>(IDOK)), heard.end());
    EXPECT_EQ(std::find(heard.begin(), heard.end(), NM_RETURN), heard.end());
    // Other keys are the list's.
    PressKey(hList, Qt::Key_Down);
    // Shows that keys do reach this list, so the missing NM_RETURN above is not due to lost input.
    EXPECT_NE(std::find(heard.begin(), heard.end(), LVN_KEYDOWN), heard.end());
    // Destroying the dialog can still send notifications to the procedure, so the pointer is
    // cleared afterwards, while heard is still in scope.
    DestroyWindow(hDlg);
    g_pDialogHeard = nullptr;
}

} // namespace
