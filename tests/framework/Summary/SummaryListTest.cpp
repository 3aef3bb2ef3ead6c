// CSummaryList: rows with data, states on all rows, deleting the selection and ending a label edit.
#include "framework/Summary/SummaryList.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts with a fresh parent window holding one report list with two columns, Name and
// Size. The list is a child of the parent, so the two are made and destroyed in opposite orders.
class SummaryListTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                      nullptr, nullptr));
        // The list needs the parent's window, so this comes second. An ASSERT that fails here ends
        // SetUp, and the test body does not run against a half-built list.
        ASSERT_TRUE(m_list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                                  CRect(0, 0, 400, 300), &m_parent, 7, nullptr, nullptr, nullptr));
        ASSERT_EQ(m_list.AddColumn(0, "Name", 120, LVCFMT_LEFT), 0);
        ASSERT_EQ(m_list.AddColumn(1, "Size", 60, LVCFMT_RIGHT), 1);
    }
    void TearDown() override {
        m_list.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // One row per character, each appended at the end through index -1: "abc" gives the rows a, b
    // and c.
    void Fill(const char* pszNames) {
        for (const char* p = pszNames; *p; ++p)
            m_list.InsertItem(-1, std::string(1, *p).c_str());
    }
    // Joins the first column from top to bottom, so a single string comparison checks both which
    // rows are left and their order.
    std::string Names() const {
        std::string str;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            str += m_list.GetItemText(i, 0).str();
        return str;
    }

    CWnd m_parent;
    CSummaryList m_list;
};

} // namespace

TEST_F(SummaryListTest, OwnerDrawnStyleChoosesTheOwnerDrawnReport) {
    // The view bits given with LVS_OWNERDRAWFIXED are dropped, and the report is owner-drawn.
    EXPECT_EQ(m_list.GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED),
              static_cast<DWORD>(LVS_REPORT | LVS_OWNERDRAWFIXED));
    EXPECT_FALSE(m_list.GetExStyle() & WS_EX_CLIENTEDGE);

    CRect rc;
    m_list.GetClientRect(&rc);
    // Width -1 asks for a computed width. The value expected is the whole client width less a
    // vertical scroll bar, with the 120 and 60 of the other two columns not subtracted.
    ASSERT_EQ(m_list.AddColumn(2, "Rest", -1, LVCFMT_CENTER), 2);
    LV_COLUMN column{};
    column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    ASSERT_TRUE(m_list.GetColumn(2, &column));
    EXPECT_EQ(column.cx, rc.Width() - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(column.fmt, LVCFMT_CENTER);
    EXPECT_EQ(column.iSubItem, 2);
}

TEST_F(SummaryListTest, RowsCarryImageDataAndTexts) {
    // The texts fill the columns from 0 on, and a null leaves its cell empty. Row by row, the
    // inserts give: first; second, first; second, first, third; second, fourth, first, third; then
    // a blank row at 4.
    EXPECT_EQ(m_list.InsertRow(-1, 3, 0x51, {"first", "1KB", nullptr}), 0);
    EXPECT_EQ(m_list.InsertRow(0, -1, 0x52, {"second", nullptr, "ignored"}), 0);
    EXPECT_EQ(m_list.InsertItem(-1, 0x53, LVIS_SELECTED, "third"), 2);
    EXPECT_EQ(m_list.InsertItem(1, 0x54, "fourth"), 1);
    EXPECT_EQ(m_list.InsertEmptyItem(-1), 4);
    EXPECT_EQ(Names(), "secondfourthfirstthird");
    EXPECT_EQ(m_list.GetItemText(2, 1), "1KB");
    EXPECT_EQ(m_list.GetItemText(0, 1), "");
    EXPECT_EQ(m_list.GetItemImage(2), 3);
    EXPECT_EQ(m_list.GetItemData(3), 0x53u);
    EXPECT_EQ(m_list.FindItemByData(0x51), 2);
    EXPECT_EQ(m_list.FindItemByData(0x99), -1);
    // Only "third" was inserted with the selected state, and it has moved from index 2 to 3
    // because "fourth" went in above it.
    EXPECT_EQ(m_list.GetNextSelected(-1), 3);

    CString strText;
    DWORD_PTR dwData = 0;
    UINT nState = 0;
    ASSERT_TRUE(m_list.GetItemInfo(3, dwData, nState, strText));
    EXPECT_EQ(strText, "third");
    EXPECT_EQ(dwData, 0x53u);
    EXPECT_EQ(nState & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
    int nImage = 0;
    ASSERT_TRUE(m_list.GetItemImageAndData(2, nImage, dwData));
    EXPECT_EQ(nImage, 3);
    EXPECT_EQ(dwData, 0x51u);

    // A row that is not there reads as nothing.
    EXPECT_EQ(m_list.GetItemData(9), 0u);
    EXPECT_EQ(m_list.GetItemImage(9), -1);
    EXPECT_EQ(m_list.GetItemText(9, 0), "");
    EXPECT_FALSE(m_list.GetItemTextAndData(9, strText, dwData));

    // Long texts are read up to 1023 characters.
    const std::string strLong(1500, 'q');
    m_list.SetItemText(0, 1, strLong.c_str());
    EXPECT_EQ(m_list.GetItemText(0, 1).GetLength(), 1023);
}

TEST_F(SummaryListTest, DeletingTheSelectionSelectsTheRowNowInItsPlace) {
    // The result is the first selected index before the deletion, or -1 with no selection.
    // Deleting 1 and 3 from abcde returns 1 and selects c, which is now at 1. Deleting 4 returns
    // 4, but the last row is now 3, so that one is selected. With no rows left, nothing is.
    struct {
        std::vector<int> selected;
        const char* pszLeft;
        int nResult;
        int nSelectedAfter;
    } cases[] = {
        {{1, 3}, "ace", 1, 1},
        {{4}, "abcd", 4, 3},
        {{}, "abcde", -1, -1},
        {{0, 1, 2, 3, 4}, "", 0, -1},
    };
    for (const auto& c : cases) {
        // Starting from an empty list keeps the states left by the previous case out of this one.
        m_list.DeleteAllItems();
        Fill("abcde");
        for (int n : c.selected)
            m_list.SetItemStateBits(n, LVIS_SELECTED);
        EXPECT_EQ(m_list.DeleteSelectedItems(), c.nResult) << c.pszLeft;
        EXPECT_EQ(Names(), c.pszLeft);
        EXPECT_EQ(m_list.GetNextSelected(-1), c.nSelectedAfter) << c.pszLeft;
        if (c.nSelectedAfter != -1) {
            EXPECT_EQ(m_list.GetNextFocused(-1), c.nSelectedAfter) << c.pszLeft;
        }
    }
}

TEST_F(SummaryListTest, EndingAnEditRenamesOrDropsTheRow) {
    Fill("abc");
    m_list.EndEditItem(1, "bee");
    EXPECT_EQ(m_list.GetItemText(1, 0), "bee");
    // Empty text deletes the row instead of blanking it.
    m_list.EndEditItem(2, "");
    EXPECT_EQ(m_list.GetItemCount(), 2);
    EXPECT_EQ(m_list.GetNextSelected(-1), 1); // the last row, as nothing is at the old place
    // A null text deletes too: "a" goes, and "bee" moves up from 1 to 0 and takes the focus.
    m_list.EndEditItem(0, nullptr);
    EXPECT_EQ(m_list.GetItemText(0, 0), "bee");
    EXPECT_EQ(m_list.GetNextFocused(-1), 0);
}

TEST_F(SummaryListTest, StatesOnAllRows) {
    Fill("abcd");
    m_list.SetStateOnAll(LVIS_SELECTED | LVIS_CUT);
    m_list.SetItemStateBits(2, LVIS_FOCUSED);
    // Only the bits named are cleared, so the cut marks and the focus on row 2 must outlive this
    // call.
    m_list.ClearStateOnAll(LVIS_SELECTED);
    EXPECT_EQ(m_list.GetNextSelected(-1), -1);
    EXPECT_EQ(m_list.GetNextFocused(-1), 2);
    EXPECT_EQ(m_list.GetItemState(3, LVIS_CUT), static_cast<UINT>(LVIS_CUT));
    m_list.ClearStateOnAll(LVIS_FOCUSED | LVIS_CUT);
    EXPECT_EQ(m_list.GetNextFocused(-1), -1);
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_CUT), -1);

    m_list.SetItemStateBits(1, LVIS_SELECTED);
    m_list.ToggleAllSelections();
    std::vector<int> selected;
    // The search begins after the index given, so -1 starts at the top and passing the last hit
    // walks on to the next.
    for (int i = m_list.GetNextSelected(-1); i != -1; i = m_list.GetNextSelected(i))
        selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 3}));
}

TEST_F(SummaryListTest, InsertPositionBelowTheRows) {
    UINT nFlags = 0;
    EXPECT_EQ(m_list.HitTestInsertPosition(20, 5, &nFlags), 0); // an empty list starts at its top
    Fill("ab");
    CRect rc;
    ASSERT_TRUE(m_list.GetItemRect(1, &rc, LVIR_BOUNDS));
    // A point 40 pixels below the last of two rows gives 2, the index at which an insert would
    // append.
    EXPECT_EQ(m_list.HitTestInsertPosition(20, rc.bottom + 40, &nFlags), 2);
    m_list.SetItemStateBits(1, LVIS_SELECTED);
    const CPoint pt = rc.CenterPoint();
    // Over a row the answer is that row's own index, here 1.
    EXPECT_EQ(m_list.HitTestInsertPosition(pt.x, pt.y, &nFlags), 1);
}

TEST_F(SummaryListTest, EditingALabel) {
    Fill("abc");
    m_list.SetItemStateBits(0, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_FALSE(m_list.IsEditingLabel());
    // Editing row 2 must first move both selection and focus there from row 0.
    ASSERT_NE(m_list.EditItemLabel(2), nullptr);
    EXPECT_TRUE(m_list.IsEditingLabel());
    EXPECT_EQ(m_list.GetNextSelected(-1), 2);
    EXPECT_EQ(m_list.GetNextSelected(2), -1);
    EXPECT_EQ(m_list.GetNextFocused(-1), 2);
    // While a label is edited, a typed key starts nothing new.
    m_list.StartEditOnKey('K', 0);
    EXPECT_EQ(m_list.GetItemCount(), 3);
}
