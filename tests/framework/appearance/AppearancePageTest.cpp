// The Appearance page in a running property sheet: the boxes follow the chosen item, choices change the
// item and mark the page, the colour dialog with the custom colours kept in the profile, clicks on the
// preview; and the colour button's drawing in each state.
#include "framework/appearance/AppearancePage.h"
#include "framework/PropSht/PropSheet.h"
#include "framework/appearance/ColourButton.h"

#include "platform/commctrl/PropSheet.h"
#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Id 1 is the number Run hands to CPropSheet, so this entry must stay in step with it.
const ORV_STRINGENTRY g_strings[] = {{1, "Options"}};
// The count must match the entries in g_strings; there is no second table, hence the null and 0.
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0};

// A derived page as a program makes one: three font items, one colour-only item, one face the box
// cannot list; it records its hooks.
class CTestAppearancePage : public CAppearancePage {
public:
    // Items are numbered in the order they are added: Text 0, Background 1, Fixed 2, Odd 3. The
    // tests choose, compare and log by these numbers, so a new item belongs at the end.
    explicit CTestAppearancePage(BYTE nPitchMask = FIXED_PITCH | VARIABLE_PITCH)
        : CAppearancePage(TRUETYPE_FONTTYPE, nPitchMask, ANSI_CHARSET) {
        AddFontItem("Text", "Times New Roman", 12, RGB(0, 0, 0), 1, 0, 0, 150, 40);
        // The number after the colour says how many rectangles follow, each as left, top, right,
        // bottom. This item has two, one beside Text and one across the lower part.
        AddColourItem("Background", RGB(255, 255, 255), 2, 150, 0, 320, 40, 0, 100, 320, 173);
        AddFontItem("Fixed", "Courier New", 10, RGB(0, 0, 128), 1, 0, 40, 150, 80);
        // The face is one the font box has no entry for. The rectangle overlaps Background between
        // y 160 and 173 and runs on below the preview, which two of the click cases rely on.
        AddFontItem("Odd", "No Such Face", 9, RGB(128, 0, 0), 1, 0, 160, 100, 240);
    }
    void ApplyAppearance() override { m_log.push_back("apply"); }
    // Only counted, not logged: how often a page is painted is not fixed, and entries for it would
    // upset the exact log comparisons.
    void DrawPreview(CDC*) override { ++m_nPreviews; }
    void OnFontSizeChanged(int nItem) override { m_log.push_back("size " + std::to_string(nItem)); }
    void OnFontChanged(int nItem) override { m_log.push_back("font " + std::to_string(nItem)); }
    void OnColourChanged(int nItem) override { m_log.push_back("colour " + std::to_string(nItem)); }
    COLORREF ButtonColour() const { return m_colourButton.GetColour(); }

    std::vector<std::string> m_log;
    int m_nPreviews = 0;
};

// One step of a test, run while the sheet is up; it gets the sheet's window to reach the Apply
// button or post to it.
typedef std::function<void(HWND hSheet)> ACTION;

// Drives a page inside a modal sheet. DoModal does not return until the sheet closes, so a test
// hands its steps to Run, which feeds them in from the idle hook; results are collected in
// captured variables and checked afterwards.
class AppearancePageTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // The table must be registered before a sheet is made, since the sheet's string is looked
        // up by id.
        m_app.m_hInstance = AfxRegisterResourceTable(&g_table);
        // Names the place for profile entries, which the custom colours are written to and read
        // back from.
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
    }
    // The hook holds this fixture's address, so it must not outlive the test.
    void TearDown() override { AfxSetPropSheetIdleHook(nullptr); }

    // Runs the page in a sheet; each idle moment runs the next action, and the sheet is cancelled after
    // the last one. Returns the sheet's result.
    INT_PTR Run(CTestAppearancePage& page, std::vector<ACTION> actions) {
        // The actions are kept in the fixture because the hook runs them later, from within
        // DoModal.
        m_actions = std::move(actions);
        m_nNext = 0;
        m_pPage = &page;
        AfxSetPropSheetIdleHook([this](HWND hSheet) -> BOOL {
            if (m_nNext < m_actions.size()) {
                // m_nNext moves on before the action is called, so an idle moment inside the
                // action goes on to the next step and does not repeat this one.
                m_actions[m_nNext++](hSheet);
                return TRUE;
            }
            // Posted, not sent, so that the hook returns before the sheet begins to close.
            PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return FALSE;
        });
        CPropSheet sheet(1);
        EXPECT_TRUE(sheet.AddPage(&page));
        return sheet.DoModal();
    }
    // Valid only while Run is showing the sheet; the boxes cannot be asked after it returns.
    HWND Page() const { return m_pPage->GetSafeHwnd(); }
    LRESULT Box(int nID, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendDlgItemMessage(Page(), nID, nMessage, wParam, lParam);
    }
    std::string BoxText(int nID) const {
        char sz[256] = {};
        GetDlgItemText(Page(), nID, sz, sizeof sz);
        return sz;
    }
    // The box's selected entry, or "<none>".
    std::string Selected(int nID) const {
        // CB_ERR means that no entry is selected, as for an item that has no font.
        const LRESULT n = Box(nID, CB_GETCURSEL);
        if (n == CB_ERR)
            return "<none>";
        char sz[256] = {};
        Box(nID, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(sz));
        return sz;
    }
    // What the user's choice in a box sends the page.
    void Notify(int nID, int nCode) const {
        // WM_COMMAND packs the control's id in the low word and the notification code in the high
        // word, with the control's window in lParam.
        SendMessage(Page(), WM_COMMAND, MAKEWPARAM(nID, nCode),
                    reinterpret_cast<LPARAM>(GetDlgItem(Page(), nID)));
    }
    void ChooseItem(int nItem) const {
        // Setting a combo box's selection by message sends its parent no notification, so
        // CBN_SELCHANGE has to be sent separately or the page would not notice.
        Box(IDC_APPEARANCE_ITEM, CB_SETCURSEL, static_cast<WPARAM>(nItem));
        Notify(IDC_APPEARANCE_ITEM, CBN_SELCHANGE);
    }
    // A missing control counts as disabled.
    static bool Enabled(HWND hWnd) { return hWnd && IsWindowEnabled(hWnd); }
    // The sheet enables Apply when a page reports a change, so the button's state shows whether
    // the page has marked itself.
    bool ApplyEnabled(HWND hSheet) const { return Enabled(GetDlgItem(hSheet, ID_APPLY_NOW)); }

    CWinApp m_app{"web"};
    std::vector<ACTION> m_actions;
    size_t m_nNext = 0;
    CTestAppearancePage* m_pPage = nullptr;
};

TEST_F(AppearancePageTest, TheBoxesFollowTheChosenItem) {
    CTestAppearancePage page;
    std::vector<std::string> seen;
    // Writes the boxes as one string, such as "Text|Times New Roman|12|FS", where F and S mean
    // that the font and size boxes are enabled and a dash that one is not.
    const auto Note = [&](HWND) {
        seen.push_back(Selected(IDC_APPEARANCE_ITEM) + "|" + Selected(IDC_APPEARANCE_FONT) + "|" +
                       BoxText(IDC_APPEARANCE_SIZE) + "|" +
                       (Enabled(GetDlgItem(Page(), IDC_APPEARANCE_FONT)) ? "F" : "-") +
                       (Enabled(GetDlgItem(Page(), IDC_APPEARANCE_SIZE)) ? "S" : "-"));
    };
    std::vector<COLORREF> colours;
    // Starts as true so that the check below fails if the action never runs.
    bool bApply = true;
    COLORREF swatch = 0;
    // Item 0 is chosen again before item 3, so the font box goes from Courier New back to Times
    // New Roman; that is the face Odd must find left in place.
    Run(page, {Note, [&](HWND) { colours.push_back(page.ButtonColour()); }, [&](HWND) { ChooseItem(1); },
               Note, [&](HWND) { colours.push_back(page.ButtonColour()); }, [&](HWND) { ChooseItem(2); },
               Note, [&](HWND) { ChooseItem(0); }, [&](HWND) { ChooseItem(3); }, Note,
               [&](HWND hSheet) { bApply = ApplyEnabled(hSheet); },
               [&](HWND) {
                   // The page paints its preview; the colour button, drawn through the page, its colour.
                   WidgetFromHwnd(Page())->grab();
                   // Another item is chosen between the two grabs, so the button must show Fixed's
                   // dark blue and not Odd's dark red.
                   ChooseItem(2);
                   const QImage button =
                       WidgetFromHwnd(GetDlgItem(Page(), IDC_APPEARANCE_COLOUR))->grab().toImage();
                   // Ten pixels in from the left at half height lies inside the button's colour
                   // area.
                   swatch = ColorRefFromRgb(button.pixel(10, button.height() / 2));
               }});
    EXPECT_EQ(seen, (std::vector<std::string>{"Text|Times New Roman|12|FS", "Background|<none>||--",
                                              "Fixed|Courier New|10|FS", "Odd|Times New Roman|9|FS"}))
        << "a face the box does not list leaves the box as it was";
    EXPECT_EQ(colours, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));
    EXPECT_FALSE(bApply) << "choosing an item changes nothing";
    // Switching items is no edit, so none of the change hooks may be called.
    EXPECT_TRUE(page.m_log.empty());
    EXPECT_GT(page.m_nPreviews, 0) << "the preview is drawn with the page";
    EXPECT_EQ(swatch, RGB(0, 0, 128));
}

TEST_F(AppearancePageTest, ChoicesChangeTheItemAndMarkThePage) {
    CTestAppearancePage page;
    // Holds the Apply button's state at three moments: before any change, after the size was
    // typed, and after Apply.
    std::vector<bool> apply;
    Run(page, {[&](HWND hSheet) { apply.push_back(ApplyEnabled(hSheet)); },
               [&](HWND) {
                   // Typing into the size box: the text as typed, no check that it is a number.
                   SetDlgItemText(Page(), IDC_APPEARANCE_SIZE, "11");
                   // Sent by hand, so that the page sees the change as it would after a keystroke;
                   // CBN_EDITCHANGE makes it read the edit text, not a list entry.
                   Notify(IDC_APPEARANCE_SIZE, CBN_EDITCHANGE);
               },
               [&](HWND hSheet) { apply.push_back(ApplyEnabled(hSheet)); },
               [&](HWND) {
                   // The -1 starts the search at the top of the list.
                   Box(IDC_APPEARANCE_FONT, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>("Courier New"));
                   Notify(IDC_APPEARANCE_FONT, CBN_SELCHANGE);
               },
               [&](HWND) { ChooseItem(2); },
               [&](HWND) {
                   // Only the notification matters here: the size picked from the list is replaced
                   // by "big" in the next action, so its value is not checked.
                   Box(IDC_APPEARANCE_SIZE, CB_SETCURSEL, 6);
                   Notify(IDC_APPEARANCE_SIZE, CBN_SELCHANGE);
               },
               [&](HWND) {
                   SetDlgItemText(Page(), IDC_APPEARANCE_SIZE, "big");
                   Notify(IDC_APPEARANCE_SIZE, CBN_EDITCHANGE);
               },
               [](HWND hSheet) { PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
               [&](HWND hSheet) { apply.push_back(ApplyEnabled(hSheet)); }});
    EXPECT_EQ(apply, (std::vector<bool>{false, true, false}));
    // Each notification calls one hook with the item current at that moment, so item 2 appears
    // twice, once for the list choice and once for the typed text.
    EXPECT_EQ(page.m_log, (std::vector<std::string>{"size 0", "font 0", "size 2", "size 2", "apply"}));
    EXPECT_EQ(page.GetItemRecord(0).strSize, "11");
    EXPECT_EQ(page.GetItemRecord(0).strFace, "Courier New");
    // The record keeps the text itself; it is turned into a number only when GetItem is asked.
    EXPECT_EQ(page.GetItemRecord(2).strSize, "big");
    CString strName, strFace;
    // Starts at -1 so that the 0 read for "big" must have been written by GetItem.
    int nSize = -1;
    COLORREF cr = 0;
    page.GetItem(2, strName, strFace, nSize, cr);
    EXPECT_EQ(nSize, 0) << "a size that is no number reads as 0";
    page.GetItem(0, strName, strFace, nSize, cr);
    EXPECT_EQ(nSize, 11);
}

TEST_F(AppearancePageTest, TheColourDialogChangesTheItemUnlessCancelled) {
    COLORREF custom[16];
    // Each slot gets a colour of its own, such as RGB(5, 10, 15) for slot 5, so slots stored in
    // the wrong order would show.
    for (int n = 0; n < 16; ++n)
        custom[n] = RGB(n, 2 * n, 3 * n);
    {
        // The block ends the first page and its recorder before the second pair is made.
        CTestAppearancePage page;
        CCommonDialogRecorder dialogs;
        // Answers are used in the order they are queued: the first click on the colour button is
        // cancelled, the second returns the new colour and the custom set.
        dialogs.QueueCancel();
        dialogs.QueueColour(RGB(10, 20, 30), custom);
        bool bApplyAfterCancel = true;
        Run(page, {[&](HWND) { ChooseItem(2); }, [&](HWND) { Notify(IDC_APPEARANCE_COLOUR, BN_CLICKED); },
                   [&](HWND hSheet) { bApplyAfterCancel = ApplyEnabled(hSheet); },
                   [&](HWND) { Notify(IDC_APPEARANCE_COLOUR, BN_CLICKED); }});
        EXPECT_FALSE(bApplyAfterCancel) << "a cancelled colour dialog changes nothing";
        ASSERT_EQ(dialogs.GetCount(), 2);
        // The record of the cancelled dialog shows what the page offered before anything had been
        // chosen.
        const CommonDialogRecord record = dialogs.GetAt(0);
        EXPECT_EQ(record.nKind, CommonDialogRecord::kColour);
        EXPECT_EQ(record.crColour, RGB(0, 0, 128)) << "the dialog starts with the item's colour";
        EXPECT_TRUE(record.dwFlags & CC_SOLIDCOLOR);
        for (COLORREF cr : record.crCustom)
            EXPECT_EQ(cr, RGB(255, 255, 255)) << "custom colours start white";
        EXPECT_EQ(page.GetItemRecord(2).crColour, RGB(10, 20, 30));
        EXPECT_EQ(page.ButtonColour(), RGB(10, 20, 30));
        // Two dialogs but a single entry: the cancelled one must not call the hook.
        EXPECT_EQ(page.m_log, (std::vector<std::string>{"colour 2"}));
    }
    // The sheet was cancelled; the custom colours are in the profile all the same, and the next page
    // offers them.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(m_app.GetProfileInt("Settings", CString("Custom Colour ") + std::to_string(n).c_str(), -1),
                  custom[n])
            << n;
    // A new page has nothing from the first in its members, so the colours it offers have to come
    // from the profile.
    CTestAppearancePage next;
    CCommonDialogRecorder dialogs;
    // Cancelling is enough, as only the colours the dialog was opened with are looked at.
    dialogs.QueueCancel();
    Run(next, {[&](HWND) { Notify(IDC_APPEARANCE_COLOUR, BN_CLICKED); }});
    ASSERT_EQ(dialogs.GetCount(), 1);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(dialogs.GetLast().crCustom[n], custom[n]) << n;
}

// A point in the page's client area, sent as a button release, and the item that must be current
// after it. Item 0 is current when the sheet opens, so 0 also means that the click changed
// nothing.
struct ClickCase {
    const char* pszName;
    CPoint point;
    int nItem; // the item chosen afterwards
};

void PrintTo(const ClickCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class AppearanceClickTest : public AppearancePageTest, public ::testing::WithParamInterface<ClickCase> {};

// (10, 165) lies in both Background's lower rectangle, which ends at y 173, and Odd's, which
// starts at 160; Background was added first and wins. (310, 90) falls in the gap between y 40 and
// 100. (20, 200) is inside Odd's rectangle and still chooses nothing, because it is below the
// preview.
const ClickCase g_clickCases[] = {
    {"an item's rectangle", CPoint(20, 50), 2},
    {"an item's second rectangle", CPoint(10, 120), 1},
    {"the first item that holds the point wins", CPoint(10, 165), 1},
    {"outside every rectangle", CPoint(310, 90), 0},
    {"below the preview, even inside a rectangle", CPoint(20, 200), 0},
    {"right of the preview", CPoint(330, 20), 0},
};

TEST_P(AppearanceClickTest, AClickOnThePreviewChoosesTheItemThere) {
    const ClickCase& c = GetParam();
    CTestAppearancePage page;
    int nChosen = -1;
    // The page acts on the button's release, so no press is sent. The box is read in a later
    // action, while the sheet is still open.
    Run(page, {[&](HWND) { SendMessage(Page(), WM_LBUTTONUP, 0, MAKELPARAM(c.point.x, c.point.y)); },
               [&](HWND) { nChosen = static_cast<int>(Box(IDC_APPEARANCE_ITEM, CB_GETCURSEL)); }});
    EXPECT_EQ(nChosen, c.nItem);
    // The page's own record and the box must agree; the page can still be asked after the sheet
    // has closed.
    EXPECT_EQ(page.GetCurrentItem(), c.nItem);
}

INSTANTIATE_TEST_SUITE_P(Points, AppearanceClickTest, ::testing::ValuesIn(g_clickCases));

TEST_F(AppearancePageTest, TheFontBoxListsOnlyTheFacesThatPassTheMasks) {
    // With FIXED_PITCH alone Courier New passes and Times New Roman, a face of variable pitch,
    // must not, although the item Text uses it.
    CTestAppearancePage page(FIXED_PITCH);
    LRESULT nCourier = CB_ERR, nTimes = CB_ERR, nCount = 0;
    Run(page, {[&](HWND) {
            // The exact search matches whole names, so a longer name beginning the same way does
            // not count.
            nCourier = Box(IDC_APPEARANCE_FONT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("Courier New"));
            nTimes = Box(IDC_APPEARANCE_FONT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>("Times New Roman"));
            nCount = Box(IDC_APPEARANCE_FONT, CB_GETCOUNT);
        }});
    EXPECT_NE(nCourier, CB_ERR);
    EXPECT_EQ(nTimes, CB_ERR);
    // Guards against a box that was left empty.
    EXPECT_GT(nCount, 0);
}

// The colour button drawn into a bitmap of its size in each state, pixel by pixel.
struct ButtonCase {
    const char* pszName;
    // ODS_ flags as a dialog passes them in itemState; 0 is the plain raised button.
    UINT nState;
    std::vector<std::pair<CPoint, int>>
        pixels; // point, and a colour: -1 the button's own, else a COLOR_ index
};

void PrintTo(const ButtonCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// Points near the right edge are written from W, since the arrow and the line beside it are placed
// from there.
const int W = 60, H = 22;
const COLORREF kSwatch = RGB(200, 30, 90);

// Pressing swaps the light and dark edges and moves the contents by one pixel: the colour area's
// border goes from (5, 5) to (6, 6), and the dark line before the arrow from x 43 to 44, with its
// light partner from 44 to 45. The focus frame is sampled at (3, 3), which has the face colour
// without the focus. A disabled button shows the face where its colour and border would be.
const ButtonCase g_buttonCases[] = {
    {"raised",
     0,
     {{CPoint(0, 0), COLOR_3DHIGHLIGHT},
      {CPoint(W - 1, H / 2), COLOR_3DDKSHADOW},
      {CPoint(W / 2, H - 1), COLOR_3DDKSHADOW},
      {CPoint(2, 2), COLOR_BTNFACE},
      {CPoint(5, 5), COLOR_BTNTEXT},
      {CPoint(10, 10), -1},
      {CPoint(W - 17, H / 2), COLOR_BTNSHADOW},
      {CPoint(W - 16, H / 2), COLOR_3DHIGHLIGHT},
      {CPoint(3, 3), COLOR_BTNFACE}}},
    {"pressed",
     ODS_SELECTED,
     {{CPoint(0, 0), COLOR_3DDKSHADOW},
      {CPoint(W / 2, 0), COLOR_3DDKSHADOW},
      {CPoint(W - 1, H / 2), COLOR_3DHIGHLIGHT},
      {CPoint(5, 5), COLOR_BTNFACE},
      {CPoint(6, 6), COLOR_BTNTEXT},
      {CPoint(W - 16, H / 2), COLOR_BTNSHADOW},
      {CPoint(W - 15, H / 2), COLOR_3DHIGHLIGHT}}},
    {"with the focus",
     ODS_FOCUS,
     {{CPoint(3, 3), COLOR_BTNTEXT}, {CPoint(W - 5, H / 2), COLOR_BTNTEXT}, {CPoint(10, 10), -1}}},
    {"disabled",
     ODS_DISABLED,
     {{CPoint(10, 10), COLOR_BTNFACE},
      {CPoint(5, 5), COLOR_BTNFACE},
      {CPoint(W - 9, 8), COLOR_BTNSHADOW},
      {CPoint(W - 17, H / 2), COLOR_BTNSHADOW}}},
};

class ColourButtonTest : public IsolatedTest, public ::testing::WithParamInterface<ButtonCase> {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_P(ColourButtonTest, DrawsItsStateAndItsColour) {
    const ButtonCase& c = GetParam();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(W, H, 1, 32, nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    // Fills the bitmap with a colour the cases do not expect, so a pixel that DrawItem leaves
    // untouched is noticed.
    dc.FillSolidRect(0, 0, W, H, RGB(1, 2, 3));
    CColourButton button;
    button.m_crColour = kSwatch;
    // DrawItem is called directly with a hand-filled structure, so the button needs no window; the
    // state, the context and the rectangle come from here alone.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = c.nState;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, W, H};
    button.DrawItem(&dis);
    for (const auto& [point, nColour] : c.pixels)
        EXPECT_EQ(dc.GetPixel(point), nColour < 0 ? kSwatch : GetSysColor(nColour))
            << point.x << "," << point.y;
    // The arrow stays where it is when the button is pressed.
    EXPECT_EQ(dc.GetPixel(W - 9, 8), c.nState & ODS_DISABLED ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0));
    // Takes the bitmap out before it is destroyed, which happens ahead of dc.
    dc.SelectObject(pOld);
}

INSTANTIATE_TEST_SUITE_P(States, ColourButtonTest, ::testing::ValuesIn(g_buttonCases));

} // namespace
