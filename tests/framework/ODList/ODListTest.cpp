// The owner-drawn report list: view types, column alignments, item marks and bold rows, the hit rules,
// the right click on empty space, the hidden selection while unfocused, row drawing and dialog creation.
#include "framework/ODList/ODList.h"

#include "platform/dialog/WinDialog.h"
#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr UINT IDC_LIST = 100;

// Opens the protected parts the tests look at.
class CTestODList : public CODList {
public:
    using CODList::GetItemMark;
    using CODList::SetItemMark;
    // 0 for the owner-drawn report and 1 for the standard views. It is -1 as long as no single
    // view type has been chosen.
    int ViewMode() const { return m_nViewMode; }
    // 0 until the list has been drawn once, then the small image's width plus 1, so 17 for a
    // 16-pixel image.
    int IconWidth() const { return m_nIconWidth; }
};

// The list's owner: keeps the right-click notifications and context-menu requests it hears.
class COwnerWnd : public CWnd {
public:
    // Copies, because the structure behind lParam belongs to the sender and need not outlive the
    // message.
    std::vector<NMLISTVIEW> m_rightClicks;
    std::vector<WPARAM> m_notifyIds;
    std::vector<std::pair<WPARAM, LPARAM>> m_contextMenus;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            // Every WM_NOTIFY structure starts with an NMHDR, so the code is read first and the
            // larger structure only for a right click.
            const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
            if (pHdr->code == NM_RCLICK) {
                m_rightClicks.push_back(*reinterpret_cast<const NMLISTVIEW*>(lParam));
                m_notifyIds.push_back(wParam);
            }
        } else if (message == WM_CONTEXTMENU) {
            m_contextMenus.emplace_back(wParam, lParam);
        }
        // Recording does not consume the message; the normal handling still follows.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

LV_COLUMN Column(int nFormat, int nWidth) {
    LV_COLUMN column{};
    // The mask limits the call to format and width, so the zeroed text and other fields are
    // ignored.
    column.mask = LVCF_FMT | LVCF_WIDTH;
    column.fmt = nFormat;
    column.cx = nWidth;
    return column;
}

class ODListTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // The list is a child of this window, and the window also receives its notifications, so
        // it has to exist before a test creates the list.
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 20, 20, 520, 320, nullptr, nullptr));
        m_owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The child goes before its owner. A test that has already destroyed the list leaves a
        // null handle and is skipped here.
        if (m_list.m_hWnd)
            m_list.DestroyWindow();
        m_owner.DestroyWindow();
    }

    // An owner-drawn report with three columns (left, right and centre aligned, 100 pixels each) and
    // four rows of texts.
    void MakeReport(DWORD dwStyle = LVS_OWNERDRAWFIXED, CImageList* pSmall = nullptr) {
        ASSERT_TRUE(m_list.Create(dwStyle, CRect(0, 0, 480, 240), &m_owner, IDC_LIST, pSmall));
        // With 100 pixels each, the columns cover 0 to 99, 100 to 199 and 200 to 299 while the
        // list is not scrolled; the hit tests rely on these edges.
        const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
        for (int nCol = 0; nCol < 3; ++nCol) {
            LV_COLUMN column = Column(formats[nCol], 100);
            ASSERT_EQ(m_list.InsertColumn(nCol, &column), nCol);
        }
        for (int nItem = 0; nItem < 4; ++nItem) {
            ASSERT_EQ(m_list.InsertItem(nItem, "Alpha"), nItem);
            m_list.SetItemText(nItem, 1, "Beta");
            m_list.SetItemText(nItem, 2, "Gamma");
        }
    }
    // A client point at the given x, halfway down the row, so the result does not depend on the
    // font's row height. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    CPoint RowPoint(int nItem, int x) const {
        CRect rc;
        EXPECT_TRUE(m_list.GetItemRect(nItem, &rc, LVIR_BOUNDS));
        return CPoint(x, (rc.top + rc.bottom) / 2);
    }
    std::set<int> Selected() const {
        std::set<int> items;
        // Starting from -1 includes item 0, and the same value comes back when no further item is
        // selected.
        for (int n = m_list.GetNextItem(-1, LVNI_SELECTED); n != -1; n = m_list.GetNextItem(n, LVNI_SELECTED))
            items.insert(n);
        return items;
    }
    void Select(const std::set<int>& items) {
        // Item -1 addresses every item, so the old selection is cleared first and exactly the
        // given set remains. The mask leaves the focus state alone.
        m_list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int n : items)
            m_list.SetItemState(n, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Rendering the widget runs the drawing code at once. Some tests call this only for what
    // drawing leaves behind, not for the image.
    QImage Grab() const { return WidgetFromHwnd(m_list.m_hWnd)->grab().toImage(); }

    COwnerWnd m_owner;
    CTestODList m_list;
};

} // namespace

TEST_F(ODListTest, ViewTypeChoosesTheModeAndStyle) {
    ASSERT_TRUE(m_list.Create(LVS_ICON, CRect(0, 0, 200, 100), &m_owner, IDC_LIST));
    EXPECT_EQ(m_list.ViewMode(), 1);
    // The cases run in order on one list, so each also checks that the bits of the one before are
    // gone. In the last, the style equals that of the first case, but the mode stays 1 from
    // LVS_ICON because the combined value matches no single type.
    const struct {
        int nType;
        DWORD dwView; // the style's view and owner-draw bits afterwards
        int nMode;
    } cases[] = {
        {LVS_OWNERDRAWFIXED, LVS_REPORT | LVS_OWNERDRAWFIXED, 0},
        {LVS_LIST, LVS_LIST, 1},
        {LVS_REPORT, LVS_REPORT, 1},
        {LVS_SMALLICON, LVS_SMALLICON, 1},
        {LVS_ICON, LVS_ICON, 1},
        // Not a type: the bits go into the style and the mode stays.
        {LVS_OWNERDRAWFIXED | LVS_REPORT, LVS_REPORT | LVS_OWNERDRAWFIXED, 1},
    };
    for (const auto& c : cases) {
        m_list.SetViewType(c.nType);
        EXPECT_EQ(m_list.GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED), c.dwView) << c.nType;
        EXPECT_EQ(m_list.ViewMode(), c.nMode) << c.nType;
    }
}

TEST_F(ODListTest, OrredTypeOnANewListLeavesTheModeUnsetAndHitTestsRefuse) {
    ASSERT_TRUE(m_list.Create(LVS_OWNERDRAWFIXED | LVS_REPORT, CRect(0, 0, 200, 100), &m_owner, IDC_LIST));
    EXPECT_EQ(m_list.GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED),
              DWORD{LVS_REPORT | LVS_OWNERDRAWFIXED});
    // The combined value sets the style but chooses no mode, and a new list has no earlier mode to
    // keep.
    EXPECT_EQ(m_list.ViewMode(), -1);
    LV_COLUMN column = Column(LVCFMT_LEFT, 100);
    m_list.InsertColumn(0, &column);
    m_list.InsertItem(0, "Alpha");
    UINT nFlags = 0;
    // At x = 10 the point is in the first cell of an existing row, so the refusal comes from the
    // unset mode and not from the position.
    EXPECT_EQ(m_list.HitTestEx(RowPoint(0, 10), &nFlags), -1);
    EXPECT_EQ(nFlags, UINT{LVHT_NOWHERE});
    Grab(); // rows are left undrawn, without a fault
}

TEST_F(ODListTest, AlignmentBytesFollowTheColumns) {
    ASSERT_TRUE(m_list.Create(LVS_OWNERDRAWFIXED, CRect(0, 0, 400, 100), &m_owner, IDC_LIST));
    // Reads the formats back column by column until GetColumn fails past the last one, so the
    // length of the result checks the number of columns too.
    const auto formats = [this] {
        std::vector<int> result;
        LV_COLUMN column{};
        column.mask = LVCF_FMT;
        for (int nCol = 0; m_list.GetColumn(nCol, &column); ++nCol)
            result.push_back(column.fmt);
        return result;
    };
    // In the expected lists 0 is left, 1 is right and 2 is centre. For example, inserting the
    // justify mask at 1 turns {2, 1, 0} into {2, 0, 1, 0}: the new column is stored as left and
    // the later ones move up by one.
    const struct {
        const char* pszWhat;
        char op; // i insert, d delete, s set
        int nCol;
        int nFormat;
        std::vector<int> after;
    } steps[] = {
        {"right", 'i', 0, LVCFMT_RIGHT, {1}},
        {"centre before it", 'i', 0, LVCFMT_CENTER, {2, 1}},
        {"another format is stored as left", 'i', 2, 0x0800, {2, 1, 0}},
        {"justify mask is not an alignment", 'i', 1, LVCFMT_JUSTIFYMASK, {2, 0, 1, 0}},
        {"set to right", 's', 3, LVCFMT_RIGHT, {2, 0, 1, 1}},
        {"set to another format", 's', 0, 0x0800, {0, 0, 1, 1}},
        {"delete in the middle", 'd', 1, 0, {0, 1, 1}},
        {"delete the first", 'd', 0, 0, {1, 1}},
        {"delete past the end fails", 'd', 5, 0, {1, 1}},
    };
    // Each step works on the columns left by the step before, so their order matters. Deletion is
    // expected to succeed for columns below 5; by the last step only two columns remain, and
    // column 5 fails.
    for (const auto& s : steps) {
        LV_COLUMN column = Column(s.nFormat, 50);
        if (s.op == 'i')
            EXPECT_EQ(m_list.InsertColumn(s.nCol, &column), s.nCol) << s.pszWhat;
        else if (s.op == 's')
            EXPECT_TRUE(m_list.SetColumn(s.nCol, &column)) << s.pszWhat;
        else
            EXPECT_EQ(m_list.DeleteColumn(s.nCol), s.nCol < 5) << s.pszWhat;
        EXPECT_EQ(formats(), s.after) << s.pszWhat;
    }
    // Without the format in the mask the answer's format is left as the caller had it.
    LV_COLUMN width{};
    width.mask = LVCF_WIDTH;
    // A value no column here has, so it would show at once if GetColumn wrote to the field.
    width.fmt = 77;
    ASSERT_TRUE(m_list.GetColumn(0, &width));
    EXPECT_EQ(width.fmt, 77);
    EXPECT_EQ(width.cx, 50);
}

TEST_F(ODListTest, StateBitsBoldRowsAndMarks) {
    MakeReport();
    // Item -1 would reach every item: refused, nothing changes.
    EXPECT_FALSE(m_list.SetItemStateBits(-1, LVIS_SELECTED));
    EXPECT_FALSE(m_list.ToggleSelection(-1));
    Select({0, 1});
    EXPECT_FALSE(m_list.ClearItemStateBits(-1, LVIS_SELECTED));
    EXPECT_EQ(Selected(), (std::set<int>{0, 1}));

    EXPECT_TRUE(m_list.SetItemStateBits(2, LVIS_SELECTED | LVIS_CUT));
    EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED | LVIS_CUT), UINT{LVIS_SELECTED | LVIS_CUT});
    EXPECT_TRUE(m_list.ClearItemStateBits(2, LVIS_CUT));
    EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED | LVIS_CUT), UINT{LVIS_SELECTED});
    // Item 2 was selected and is switched off, item 3 was not and is switched on; items 0 and 1
    // keep their selection.
    EXPECT_TRUE(m_list.ToggleSelection(2));
    EXPECT_TRUE(m_list.ToggleSelection(3));
    EXPECT_EQ(Selected(), (std::set<int>{0, 1, 3}));

    EXPECT_TRUE(m_list.SetItemBold(1, TRUE));
    EXPECT_TRUE(m_list.IsItemBold(1));
    // Bold is kept as the four state bits 0xF0 next to the ordinary states, so setting it must not
    // disturb the selection: 0xF0 with LVIS_SELECTED gives 0xF2.
    EXPECT_EQ(m_list.GetItemState(1, 0xFF), UINT{0xF0 | LVIS_SELECTED});
    EXPECT_FALSE(m_list.IsItemBold(0));
    // The mask covers all four bits, so this sets three and clears the fourth, whatever was there
    // before.
    m_list.SetItemState(0, 0x70, 0xF0); // three of the four bits are not bold
    EXPECT_FALSE(m_list.IsItemBold(0));
    EXPECT_TRUE(m_list.SetItemBold(1, FALSE));
    EXPECT_EQ(m_list.GetItemState(1, 0xF0), 0u);
    // The report has items 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(m_list.SetItemBold(4, TRUE));
    EXPECT_FALSE(m_list.SetItemBold(-1, TRUE));

    // Marks: only for existing items; they follow the deletions.
    EXPECT_FALSE(m_list.SetItemMark(4, TRUE));
    EXPECT_FALSE(m_list.GetItemMark(4));
    EXPECT_FALSE(m_list.GetItemMark(3)); // no word yet
    EXPECT_TRUE(m_list.SetItemMark(2, TRUE));
    EXPECT_TRUE(m_list.SetItemMark(3, TRUE));
    EXPECT_TRUE(m_list.SetItemMark(3, FALSE));
    EXPECT_TRUE(m_list.GetItemMark(2));
    EXPECT_FALSE(m_list.GetItemMark(3));
    // Removing item 0 moves the marked item 2 to index 1, and its mark has to move with it; index
    // 2 now holds the former item 3, which is not marked.
    ASSERT_TRUE(m_list.DeleteItem(0));
    EXPECT_TRUE(m_list.GetItemMark(1));
    EXPECT_FALSE(m_list.GetItemMark(2));
    // A deletion that fails must not shift the marks.
    EXPECT_FALSE(m_list.DeleteItem(7));
    EXPECT_TRUE(m_list.GetItemMark(1));
    // Marks must go with their items. Index 1 was marked just before, so a leftover mark would
    // show on the new item there.
    ASSERT_TRUE(m_list.DeleteAllItems());
    m_list.InsertItem(0, "x");
    m_list.InsertItem(1, "y");
    EXPECT_FALSE(m_list.GetItemMark(1));
}

TEST_F(ODListTest, HitRulesCountOnlyTheCellText) {
    MakeReport();
    // The widths are measured with the list's own font, so the cases hold for any font.
    const int nAlpha = m_list.GetStringWidth("Alpha");
    const int nBeta = m_list.GetStringWidth("Beta");
    const int nGamma = m_list.GetStringWidth("Gamma");
    // A hit runs from 6 to the text width less 4, which at a width of 10 would be a single pixel;
    // the edge cases need more room.
    ASSERT_GT(nAlpha, 10);
    // The text's left edges by the alignments; a hit lies from edge + 6 to edge + width - 4.
    const int nBetaEdge = 200 - nBeta;
    // Half of the free space lies to the left of the text, rounded down. A text 40 pixels wide
    // starts at 230, and its hits run from 236 to 266. In the right-aligned column a 30-pixel text
    // starts at 170 and is hit from 176 to 196.
    const int nGammaEdge = 200 + (100 - nGamma) / 2;
    // Row 1 is selected, and there a whole cell counts, margins included. The space beyond the
    // last column, from x = 300 on, counts for neither kind of row.
    Select({1});
    const struct {
        const char* pszWhat;
        int nItem;
        int x;
        bool bHit;
    } cases[] = {
        {"left cell, inside the margin", 0, 4, false},
        {"left cell, first text pixel", 0, 6, true},
        {"left cell, last text pixel", 0, nAlpha - 4, true},
        {"left cell, right of the text", 0, nAlpha - 3, false},
        {"selected row, inside the margin", 1, 4, true},
        {"selected row, right of the text", 1, 95, true},
        {"right cell, left of the text", 2, nBetaEdge + 5, false},
        {"right cell, on the text", 2, nBetaEdge + 6, true},
        {"right cell, last text pixel", 2, 196, true},
        {"right cell, in the right margin", 2, 197, false},
        {"centre cell, left of the text", 3, nGammaEdge + 5, false},
        {"centre cell, on the text", 3, nGammaEdge + 6, true},
        {"centre cell, last text pixel", 3, nGammaEdge + nGamma - 4, true},
        {"centre cell, right of the text", 3, nGammaEdge + nGamma - 3, false},
        {"beyond the last column", 0, 350, false},
        {"beyond the last column, selected row", 1, 350, false},
    };
    for (const auto& c : cases) {
        const CPoint pt = RowPoint(c.nItem, c.x);
        UINT nFlags = 0;
        const int nHit = m_list.HitTestEx(pt, &nFlags);
        EXPECT_EQ(nHit, c.bHit ? c.nItem : -1) << c.pszWhat;
        if (c.bHit) {
            EXPECT_NE(nFlags & LVHT_ONITEM, 0u) << c.pszWhat;
        } else {
            EXPECT_EQ(nFlags, UINT{LVHT_NOWHERE}) << c.pszWhat;
        }

        // The form that takes a structure must return the same item as the other one and also
        // write the item and flags into the structure.
        LV_HITTESTINFO info{};
        info.pt = pt;
        EXPECT_EQ(m_list.HitTestEx(&info), nHit) << c.pszWhat;
        EXPECT_EQ(info.iItem, nHit) << c.pszWhat;
        EXPECT_EQ(info.flags, nFlags) << c.pszWhat;
    }
    // Below the last row there is no item.
    CRect rcLast;
    ASSERT_TRUE(m_list.GetItemRect(3, &rcLast, LVIR_BOUNDS));
    UINT nFlags = 0;
    // An empty area below the rows gives the same answer as a miss inside a row.
    EXPECT_EQ(m_list.HitTestEx(CPoint(10, rcLast.bottom + 20), &nFlags), -1);
    EXPECT_EQ(nFlags, UINT{LVHT_NOWHERE});
}

TEST_F(ODListTest, StandardViewsKeepTheListViewsAnswer) {
    MakeReport(LVS_REPORT);
    // x = 2 lies in the margin that the owner-drawn report refuses on an unselected row, so a hit
    // here shows that its text rules are not applied to a standard view.
    const CPoint pt = RowPoint(0, 2);
    UINT nOwn = 0;
    // Through the base class this is the list view's own hit test, the answer HitTestEx has to
    // repeat.
    const int nItem = static_cast<CListCtrl&>(m_list).HitTest(pt, &nOwn);
    UINT nFlags = 0;
    EXPECT_EQ(m_list.HitTestEx(pt, &nFlags), nItem);
    EXPECT_EQ(nFlags, nOwn);
    EXPECT_EQ(nItem, 0);
}

TEST_F(ODListTest, SmallImagesWidenTheFirstCellAndScrollingShiftsTheColumns) {
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
    CBitmap strip;
    // The bitmap gets no pixel data, since only the size of the image matters here.
    ASSERT_TRUE(strip.Attach(CreateBitmap(16, 16, 1, 32, nullptr)));
    ASSERT_EQ(images.Add(&strip, static_cast<CBitmap*>(nullptr)), 0);
    MakeReport(LVS_OWNERDRAWFIXED, &images);
    EXPECT_EQ(m_list.IconWidth(), 0);
    // Drawing is what sets the image width. Without this call the hit tests below would still work
    // with 0 and find the text 17 pixels too far left.
    Grab();
    ASSERT_EQ(m_list.IconWidth(), 17);

    const int nAlpha = m_list.GetStringWidth("Alpha");
    // The first cell's text now starts at 17, so the margin ends at 22 and the first hit is at 23.
    // The image itself counts as part of the item and is reported with its own flag.
    const struct {
        const char* pszWhat;
        int x;
        int nItem;
        UINT nFlags; // 0: the list view's own flags
    } cases[] = {
        {"on the image", 5, 0, LVHT_ONITEMICON},
        {"text margin after the image", 17 + 5, -1, LVHT_NOWHERE},
        {"text after the image", 17 + 6, 0, 0},
        {"end of the text", 17 + nAlpha - 4, 0, 0},
        {"past the text", 17 + nAlpha - 3, -1, LVHT_NOWHERE},
    };
    for (const auto& c : cases) {
        UINT nFlags = 0;
        EXPECT_EQ(m_list.HitTestEx(RowPoint(0, c.x), &nFlags), c.nItem) << c.pszWhat;
        if (c.nFlags) {
            EXPECT_EQ(nFlags, c.nFlags) << c.pszWhat;
        }
    }

    // Scrolled sideways, a client point lies further right in the row.
    m_list.SetColumnWidth(2, 600);
    ASSERT_TRUE(m_list.Scroll(CSize(40, 0)));
    CPoint ptOrigin;
    ASSERT_TRUE(m_list.GetItemPosition(0, &ptOrigin));
    ASSERT_LT(ptOrigin.x, 0);
    // The shift is read from where item 0 really went and not assumed to be the 40 that was asked
    // for.
    const int nShift = -ptOrigin.x;
    const int nBetaEdge = 200 - m_list.GetStringWidth("Beta");
    UINT nFlags = 0;
    // Subtracting the shift turns a position in the row into a client position. The same two edge
    // pixels as in the unscrolled list must still separate hit from miss.
    EXPECT_EQ(m_list.HitTestEx(RowPoint(0, nBetaEdge + 6 - nShift), &nFlags), 0);
    EXPECT_EQ(m_list.HitTestEx(RowPoint(0, nBetaEdge + 5 - nShift), &nFlags), -1);
}

TEST_F(ODListTest, RightClickOnEmptySpaceAsksTheOwnerOncePerButtonMessage) {
    MakeReport();
    Select({0, 2});
    // The focus is put on a row so that the test can tell clearing the selection from clearing the
    // focus.
    m_list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    CRect rcLast;
    ASSERT_TRUE(m_list.GetItemRect(3, &rcLast, LVIR_BOUNDS));
    const CPoint pt(30, rcLast.bottom + 15);
    const UINT messages[] = {WM_RBUTTONDOWN, WM_RBUTTONUP};
    for (size_t n = 0; n < std::size(messages); ++n) {
        // The context-menu request carries the cursor's position and not the point in the mouse
        // message, so the cursor is read just before sending.
        POINT ptCursor{};
        GetCursorPos(&ptCursor);
        SendMessage(m_list.m_hWnd, messages[n], MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
        // Button down and button up each bring exactly one notification and one menu request, so
        // the counts grow by one in each round.
        ASSERT_EQ(m_owner.m_rightClicks.size(), n + 1);
        ASSERT_EQ(m_owner.m_contextMenus.size(), n + 1);
        const NMLISTVIEW& nm = m_owner.m_rightClicks.back();
        EXPECT_EQ(m_owner.m_notifyIds.back(), WPARAM{IDC_LIST});
        EXPECT_EQ(nm.hdr.hwndFrom, m_list.m_hWnd);
        EXPECT_EQ(nm.hdr.idFrom, UINT_PTR{IDC_LIST});
        // The item is 0 even though no row was hit, so an owner cannot tell from this field alone
        // that the click was on empty space.
        EXPECT_EQ(nm.iItem, 0);
        EXPECT_EQ(nm.iSubItem, 0);
        EXPECT_EQ(nm.uNewState | nm.uOldState | nm.uChanged, 0u);
        // The notification gives the point in the list's client coordinates, unlike the menu
        // request, which uses the screen.
        EXPECT_EQ(nm.ptAction.x, pt.x);
        EXPECT_EQ(nm.ptAction.y, pt.y);
        EXPECT_EQ(nm.lParam, 0);
        EXPECT_EQ(m_owner.m_contextMenus.back().first, reinterpret_cast<WPARAM>(m_list.m_hWnd));
        EXPECT_EQ(m_owner.m_contextMenus.back().second, MAKELPARAM(ptCursor.x, ptCursor.y));
        EXPECT_TRUE(Selected().empty());
        // The focus state stays.
        EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 2);
        // Gives the second message a selection to clear; otherwise its check would pass on the
        // result of the first.
        Select({1});
    }
}

TEST_F(ODListTest, RightClickOnASelectedRowIsTheListViewsOwn) {
    MakeReport();
    Select({1, 3});
    const CPoint pt = RowPoint(1, 90); // away from the text: a selected row counts anywhere
    // Pressing the button on a selected row tells the owner nothing yet; the notification and the
    // menu request come with the release.
    SendMessage(m_list.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_TRUE(m_owner.m_rightClicks.empty());
    EXPECT_TRUE(m_owner.m_contextMenus.empty());
    // Only the clicked row is checked; whether row 3 stays selected is left open.
    EXPECT_EQ(Selected().count(1), 1u);
    SendMessage(m_list.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // The list view tells the owner itself, naming the row, which the list's own request never does.
    ASSERT_EQ(m_owner.m_rightClicks.size(), 1u);
    EXPECT_EQ(m_owner.m_rightClicks[0].iItem, 1);
    EXPECT_EQ(m_owner.m_contextMenus.size(), 1u);
    EXPECT_EQ(Selected().count(1), 1u);
}

TEST_F(ODListTest, RightClickInAStandardViewIsTheListViewsOwn) {
    MakeReport(LVS_REPORT);
    Select({0});
    CRect rcLast;
    ASSERT_TRUE(m_list.GetItemRect(3, &rcLast, LVIR_BOUNDS));
    // The same empty spot for which the owner-drawn report asks its owner on button down. In a
    // standard view that extra request must not be made.
    SendMessage(m_list.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, rcLast.bottom + 15));
    EXPECT_TRUE(m_owner.m_rightClicks.empty());
    EXPECT_TRUE(m_owner.m_contextMenus.empty());
}

namespace {

// One list style with a selection and a focused item, and the selection expected while the focus
// is elsewhere. nFocus is -1 when no item has the focus.
struct FocusCase {
    const char* pszWhat;
    DWORD dwStyle;
    std::set<int> selected;
    int nFocus;
    std::set<int> whileAway; // selected without the focus
};

// GoogleTest finds this through the parameter's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const FocusCase& c, std::ostream* pOut) {
    *pOut << c.pszWhat;
}

class ODListFocusTest : public ODListTest, public ::testing::WithParamInterface<FocusCase> {};

} // namespace

TEST_P(ODListFocusTest, SelectionHidesWhileUnfocused) {
    const FocusCase& c = GetParam();
    MakeReport(c.dwStyle);
    Select(c.selected);
    if (c.nFocus != -1)
        m_list.SetItemState(c.nFocus, LVIS_FOCUSED, LVIS_FOCUSED);

    // The focus messages are sent directly, so the result does not depend on which window the
    // desktop makes active.
    SendMessage(m_list.m_hWnd, WM_KILLFOCUS, 0, 0);
    // The focus state is taken from its item in both styles, even where the selection stays
    // visible.
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(Selected(), c.whileAway);
    // Marks hold the hidden selection: in the first case rows 1 and 2 lose their selection and are
    // marked instead. Where LVS_SHOWSELALWAYS keeps the selection, no row may be marked.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(m_list.GetItemMark(n) != FALSE, c.whileAway.empty() && c.selected.count(n) > 0) << n;

    SendMessage(m_list.m_hWnd, WM_SETFOCUS, 0, 0);
    // Selection and focus come back separately, so a focused row that was not selected must not
    // become selected.
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), c.nFocus);
    EXPECT_EQ(Selected(), c.selected);
    // The marks are used up by the return, or a later loss of focus would start from old ones.
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(m_list.GetItemMark(n)) << n;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ODListFocusTest,
    ::testing::Values(
        FocusCase{"hidden", LVS_OWNERDRAWFIXED, {1, 2}, 2, {}},
        FocusCase{"hidden_focus_unselected", LVS_OWNERDRAWFIXED, {0, 3}, 1, {}},
        FocusCase{"hidden_no_focus_item", LVS_OWNERDRAWFIXED, {3}, -1, {}},
        FocusCase{"shown_always", LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, {1, 2}, 2, {1, 2}},
        FocusCase{"shown_always_focus_unselected", LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, {0}, 3, {0}}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.pszWhat); });

TEST_F(ODListTest, RowsAreDrawnWithHighlightAndBoldText) {
    MakeReport();
    // Rows 0 and 2 get the same wide text, so a difference in ink between them can only come from
    // the bold face.
    m_list.SetItemText(0, 0, "WWWWWW");
    m_list.SetItemText(2, 0, "WWWWWW");
    ASSERT_TRUE(m_list.SetItemBold(2, TRUE));
    Select({1});
    const QImage image = Grab();
    ASSERT_FALSE(image.isNull());
    // The grabbed image is in device pixels while the list's coordinates are logical. At a ratio
    // of 2 the point 10, 5 is read at 20, 10.
    const qreal dpr = image.devicePixelRatio();
    const auto colourAt = [&](int x, int y) {
        const QColor c = image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
        return RGB(c.red(), c.green(), c.blue());
    };
    const COLORREF crHighlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    // With equal colours the checks on the highlight would prove nothing.
    ASSERT_NE(crHighlight, crWindow);

    CRect rcClient;
    m_list.GetClientRect(&rcClient);
    // The highlight reaches the right edge of the client area, beyond the last column.
    const CPoint ptSelected = RowPoint(1, rcClient.right - 3);
    EXPECT_EQ(colourAt(ptSelected.x, ptSelected.y), crHighlight);
    // An unselected row has the window colour at the same distance from the edge, so the highlight
    // belongs to row 1 alone.
    const CPoint ptPlain = RowPoint(0, rcClient.right - 3);
    EXPECT_EQ(colourAt(ptPlain.x, ptPlain.y), crWindow);

    // The same text has more ink in the bold row.
    const auto inkOf = [&](int nItem) {
        // Counts the pixels in the first 100 columns of the row, the width of the first cell, that
        // differ from the window colour. This works only for an unselected row, whose background
        // has that colour.
        CRect rc;
        m_list.GetItemRect(nItem, &rc, LVIR_BOUNDS);
        int nInk = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.left + 100; ++x)
                nInk += colourAt(x, y) != crWindow;
        return nInk;
    };
    const int nPlain = inkOf(0);
    // Makes sure the plain text was drawn at all; a bold row would beat an empty one too easily.
    EXPECT_GT(nPlain, 0);
    EXPECT_GT(inkOf(2), nPlain);
}

namespace {

enum : UINT { IDD_HOST = 7200, IDC_PLACE = 7201, IDC_OTHER = 7202 };
// The static control only reserves the place and the id that the list will take over. The button
// is there as a control that is not replaced.
const ORV_DLGITEM g_hostItems[] = {
    {"STATIC", "", IDC_PLACE, WS_VISIBLE, 0, 10, 12, 120, 60},
    {"BUTTON", "OK", IDC_OTHER, WS_VISIBLE | WS_TABSTOP, 0, 10, 80, 40, 14},
};
const ORV_DLGTEMPLATE g_hostDialogs[] = {
    {IDD_HOST, WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 100, "Host", "MS Sans Serif", 8, g_hostItems,
     static_cast<int>(std::size(g_hostItems))},
};
const ORV_RESOURCE_TABLE g_hostTable = {nullptr, 0, g_hostDialogs, 1};

INT_PTR HostProc(HWND, UINT uMsg, WPARAM, LPARAM) {
    // TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; FALSE hands every other
    // message to the default handling.
    return uMsg == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

TEST_F(ODListTest, CreateInDialogTakesThePlaceholdersPlace) {
    HINSTANCE hInstance = AfxRegisterResourceTable(&g_hostTable);
    ASSERT_NE(hInstance, nullptr);
    HWND hDlg = CreateDialogParam(hInstance, MAKEINTRESOURCE(IDD_HOST), nullptr, &HostProc, 0);
    ASSERT_NE(hDlg, nullptr);
    CWnd* pDialog = CWnd::FromHandle(hDlg);
    HWND hPlace = GetDlgItem(hDlg, IDC_PLACE);
    ASSERT_NE(hPlace, nullptr);
    CRect rcPlace;
    // Taken before the list is created, because CreateInDialog shrinks the placeholder and its
    // first rectangle would be lost.
    GetWindowRect(hPlace, &rcPlace);
    pDialog->ScreenToClient(&rcPlace);
    ASSERT_GT(rcPlace.Width(), 0);

    std::vector<std::string> traces;
    SetTraceSink([&traces](const std::string& text) { traces.push_back(text); });
    ASSERT_TRUE(m_list.CreateInDialog(IDC_PLACE, LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, pDialog));
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(::GetParent(m_list.m_hWnd), hDlg);
    // The list answers to the placeholder's id, so the dialog's code can address it by that
    // number.
    EXPECT_EQ(m_list.GetDlgCtrlID(), int{IDC_PLACE});
    EXPECT_EQ(m_list.ViewMode(), 0);
    const DWORD dwStyle = m_list.GetStyle();
    // The caller passed only list styles; child, visible and tab stop are added by CreateInDialog.
    EXPECT_EQ(dwStyle & (WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SHOWSELALWAYS),
              DWORD{WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SHOWSELALWAYS});
    EXPECT_EQ(dwStyle & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED), DWORD{LVS_REPORT | LVS_OWNERDRAWFIXED});
    EXPECT_TRUE(m_list.GetExStyle() & WS_EX_CLIENTEDGE);

    CRect rcList;
    m_list.GetWindowRect(&rcList);
    pDialog->ScreenToClient(&rcList);
    EXPECT_EQ(rcList, rcPlace);
    CRect rcShrunk;
    GetWindowRect(hPlace, &rcShrunk);
    pDialog->ScreenToClient(&rcShrunk);
    // The placeholder is not destroyed. It stays in the dialog as an empty rectangle at the client
    // origin, where it covers nothing.
    EXPECT_EQ(rcShrunk, CRect(0, 0, 0, 0));

    // A control the dialog does not have: the trace, and no list.
    CTestODList missing;
    // The template has no control 7999, so there is no rectangle to take and no window may be
    // made.
    EXPECT_FALSE(missing.CreateInDialog(7999, LVS_OWNERDRAWFIXED, pDialog));
    EXPECT_EQ(missing.m_hWnd, nullptr);
    ASSERT_EQ(traces.size(), 1u);
    // The text is compared letter for letter, including the space before the line end, so a change
    // to the message must be made here as well.
    EXPECT_EQ(traces[0], "CODList: Create for dialog was passed non-valid conrtol ID! \n");
    // The sink refers to the local vector and must be removed before that goes out of scope.
    SetTraceSink({});

    // The list is destroyed before the dialog that is its parent; TearDown then finds a null
    // handle and leaves it alone.
    m_list.DestroyWindow();
    DestroyWindow(hDlg);
}

// The focus comes back after the program has chosen a new item (a search while a dialog had the focus):
// the new item keeps the focus and the old one is not selected again.
TEST_F(ODListTest, AnItemFocusedWhileAwayStandsWhenTheFocusComesBack) {
    // With LVS_SHOWSELALWAYS the selection stays on the items while the focus is away, so the
    // program's change below acts on the real selection and not on marks.
    MakeReport(LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS);
    Select({1});
    m_list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    SendMessage(m_list.m_hWnd, WM_KILLFOCUS, 0, 0);
    // Plays the program's part: row 1 loses its selection, and row 3 gets both selection and focus
    // while the list itself is unfocused.
    m_list.SetItemState(1, 0, LVIS_SELECTED);
    m_list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessage(m_list.m_hWnd, WM_SETFOCUS, 0, 0);
    // The focus that was on row 1 is given back only if no other item has taken it in the
    // meantime; here row 3 has it and keeps it.
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 3);
    EXPECT_EQ(Selected(), (std::set<int>{3}));
}
