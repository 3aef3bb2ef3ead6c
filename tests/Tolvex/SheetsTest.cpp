// The Properties sheets and the Options sheet of the gopher client, driven through their controls: the
// Gopher Site texts of a location and of items of every kind, the Gopher+ page filled while its sheet is
// open (and left empty, the sheet still running, when the server refuses), the option pages preset from
// the registry and writing every value on OK and Apply, and every page's labelled controls with their
// help.
#include "Tolvex/GopherPlusPage.h"
#include "Tolvex/NotifyPage.h"
#include "Tolvex/TransfersPage.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/PropSht/PropSheet.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/Dialog.h"
#include "platform/help/WinHelp.h"
#include "platform/help/WinHelpRecorder.h"
#include "platform/user/WinUser.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/RegistryRead.h"
#include "tests/support/SheetScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Opens the gopher client's property sheets modally and checks what they show and store. A test
// first hands a list of actions to the fixture's script, then calls the view function that opens
// the sheet. That call returns only once an action has closed the sheet, so the actions copy what
// they read into locals or fixture members, and the checks follow afterwards. The registry values
// and the list's fields outlive a single sheet, so table-driven tests set them again for each
// case.
typedef CSheetScript::ACTION ACTION;

// The buffer starts zeroed, so a control that is absent or yields nothing gives an empty string.
// An empty result therefore does not prove that the control exists. Text beyond 1023 characters is
// cut.
std::string ItemText(HWND hPage, int nID) {
    char sz[1024] = {};
    GetDlgItemText(hPage, nID, sz, sizeof sz);
    return sz;
}

std::string WindowText(HWND hWnd) {
    char sz[256] = {};
    GetWindowText(hWnd, sz, sizeof sz);
    return sz;
}

// The texts and state of one page, as a sheet showed it.
struct CPageShown {
    std::string strTitle;
    // Keyed by control id, and an id the page lacks gets no entry. Comparing the whole map with
    // the expected one thus tells a missing control from an empty one.
    std::map<int, std::string> texts;
    std::map<int, bool> readOnly;
};

// The order is a contract with the "want" lists of the
// OptionsWriteEveryValueOfTheShownPagesOnOkAndApply test, which are matched by index. The first
// five belong to the Transfers page and the last four to the Notification page. A name added here
// needs an entry in each of those lists, or the loop reads past their end.
const char* const g_generalNames[] = {
    "ConfirmFileOverwrite",   "ViewIncrementalImages",  "AutoLaunchDownload",
    "DisplayTransferHistory", "MinimizeTransferDialog", "NotifyFlashIcon",
    "NotifyRestoreApp",       "NotifyPlaySound",        "NotifyAfterEach"};

class SheetsTest : public GopherWindowTest {
protected:
    void SetUp() override {
        // The main frame of an earlier test left its quit request behind, which would end every sheet at
        // once: it comes after the messages still posted, so those go first.
        MSG msg;
        // Stops right after taking the quit message, or when the queue is empty. The bound ends
        // the loop even if handling keeps producing new messages. It runs before the base SetUp,
        // so messages of the window made there are not thrown away.
        for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (msg.message == WM_QUIT)
                break;
        GopherWindowTest::SetUp();
    }
    void TearDown() override {
        // Taken off before the base class dismantles the window, so no hook is left calling into a
        // fixture that is going away.
        AfxSetPropSheetIdleHook(nullptr);
        GopherWindowTest::TearDown();
    }

    // Makes an action that only looks at the Apply button; a sheet without one reads as disabled.
    // The flag is captured by reference, so the caller's variable must live until the sheet has
    // closed.
    ACTION ReadApply(bool& bEnabled) {
        return [&bEnabled](HWND hSheet, HWND) {
            HWND hApply = GetDlgItem(hSheet, ID_APPLY_NOW);
            bEnabled = hApply && IsWindowEnabled(hApply);
        };
    }
    // Reads every page of the running sheet, in order, then presses OK.
    std::vector<CPageShown> ShowAndRead(const std::function<void()>& run) {
        std::vector<CPageShown> pages;
        // Everything is read inside the action because the page windows exist only while the sheet
        // is open. The second action presses OK, which is what lets run() return.
        m_script.Run({[&](HWND hSheet, HWND) {
                          // Selecting an index past the last page fails, and that ends the loop,
                          // so the number of pages need not be known. Selecting a page also makes
                          // it the current one, whose window is fetched next.
                          for (int i = 0; SendMessage(hSheet, PSM_SETCURSEL, i, 0); ++i) {
                              HWND hPage =
                                  reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                              CPageShown page;
                              page.strTitle = WindowText(hPage);
                              for (int nID : {1000, 1001, 1002, 1011, 1012, 1030, 1031}) {
                                  if (HWND hEdit = GetDlgItem(hPage, nID)) {
                                      page.texts[nID] = ItemText(hPage, nID);
                                      page.readOnly[nID] =
                                          (GetWindowLong(hEdit, GWL_STYLE) & ES_READONLY) != 0;
                                  }
                              }
                              pages.push_back(page);
                          }
                          // OK and Cancel are judged by visibility, but Apply by existence: a
                          // hidden Cancel button may still be a child of the sheet, while a sheet
                          // without Apply has no such control at all.
                          m_bOkShown = IsWindowVisible(GetDlgItem(hSheet, IDOK));
                          m_bCancelShown = IsWindowVisible(GetDlgItem(hSheet, IDCANCEL));
                          m_bApplyThere = GetDlgItem(hSheet, ID_APPLY_NOW) != nullptr;
                          m_strCaption = WindowText(hSheet);
                      },
                      CSheetScript::Press(PSBTN_OK)});
        run();
        EXPECT_FALSE(m_script.RanOut());
        return pages;
    }

    // The first character of column 0 is the gopher item type and the rest is the text shown to
    // the user: "0Read me" is a text file called "Read me". A "+" in the last field marks an item
    // whose server speaks Gopher+, which gives its sheet a second page.
    void AddItem(const char* pszColumn0, const char* pszSelector, const char* pszHost, const char* pszPort,
                 const char* pszPlus) {
        const CString fields[GOPHER_FIELDS] = {pszColumn0, pszSelector, pszHost, pszPort, pszPlus};
        List().AddListingItem(fields);
    }
    // Walks all items and changes only the selected bit, so an earlier selection is cleared as
    // well. The mask leaves the items' other states alone.
    void SelectOnly(int nItem) {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, i == nItem ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Brings the General key back to "nothing stored". Deleting a value that is not there fails
    // harmlessly, so the results are ignored. "ConfirmFileSave" lives in the application's own
    // Settings section and is not touched here; a test that depends on it must remove it
    // separately.
    void ClearGeneral() {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        HKEY hKey = general.Open();
        for (const char* pszName : g_generalNames)
            RegDeleteValue(hKey, pszName);
        RegDeleteValue(hKey, "DownloadPath");
        general.Close(hKey);
    }
    static DWORD General(const char* pszName) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        return general.ReadDWORD(pszName);
    }
    static bool GeneralExists(const char* pszName) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        return general.ValueExists(CString(pszName));
    }
    static std::string GeneralText(const char* pszName) {
        return Value(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\General", pszName);
    }
    // The default of -1 passes through an unsigned return and is cast back, so a value that was
    // never written can be told from a stored 0 or 1.
    int ConfirmFileSave() {
        return static_cast<int>(m_pApp->GetProfileInt("Settings", "ConfirmFileSave", -1));
    }

    CSheetScript m_script;
    // These four hold what ShowAndRead saw of the latest sheet, and each further call overwrites
    // them. Check them before showing another sheet.
    bool m_bOkShown = false;
    bool m_bCancelShown = false;
    bool m_bApplyThere = false;
    std::string m_strCaption;
};

} // namespace

// The location is written straight into the list's fields, so the sheet can be checked for each
// kind without loading anything. The kind decides what is shown: the text case has "left over" as
// search text, yet its search field must stay empty, and the phone book gives neither a type name
// nor a type digit in its URL.
TEST_F(SheetsTest, DirectoryPropertiesDescribeTheLocation) {
    struct Case {
        const char* pszWhat;
        int nKind;
        const char* pszSelector;
        // The search text put into the list, as opposed to pszSearchShown, which is what the page
        // must display. The two agree only where the kind is a search.
        const char* pszSearch;
        const char *pszUrl, *pszType, *pszSearchShown;
    } cases[] = {
        {"directory", GOPHER_KIND_DIRECTORY, "/docs", "", "<gopher://example.org:7070/1/docs>", "Directory",
         ""},
        {"search result", GOPHER_KIND_SEARCH, "/find", "cats dogs",
         "<gopher://example.org:7070/7/find?cats dogs>", "Search Query", "cats dogs"},
        {"text", GOPHER_KIND_TEXT, "/a.txt", "left over", "<gopher://example.org:7070/0/a.txt>", "Text File",
         ""},
        // A selector with the URL's own characters is escaped, so the URL reads back to it.
        {"escaped selector", GOPHER_KIND_DIRECTORY, "/a b?c>d", "",
         "<gopher://example.org:7070/1/a%20b%3Fc%3Ed>", "Directory", ""},
        {"phone book", GOPHER_KIND_PHONE, "", "", "<gopher://example.org:7070/>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        List().m_nKind = c.nKind;
        List().m_strHost = "example.org";
        List().m_strPort = "7070";
        List().m_strTitle = "The title";
        List().m_strSelector = c.pszSelector;
        List().SetSearchText(c.pszSearch);
        const std::vector<CPageShown> pages = ShowAndRead([&] { m_pView->ShowDirectoryProperties(); });
        // A location has just the one page; the Gopher+ page belongs to items.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(m_strCaption, "Gopher Property Sheet");
        EXPECT_TRUE(m_bOkShown);
        EXPECT_FALSE(m_bCancelShown);
        EXPECT_FALSE(m_bApplyThere);
        const CPageShown& site = pages[0];
        EXPECT_EQ(site.strTitle, "Gopher Site");
        // Holds all seven ids that ShowAndRead looks for, so a field missing from the page fails
        // the comparison too.
        const std::map<int, std::string> want = {
            {1000, "example.org"},    {1001, "7070"},   {1002, "The title"}, {1011, c.pszSelector},
            {1012, c.pszSearchShown}, {1030, c.pszUrl}, {1031, c.pszType}};
        EXPECT_EQ(site.texts, want);
        for (const auto& [nID, bReadOnly] : site.readOnly)
            EXPECT_TRUE(bReadOnly) << nID;
    }
}

// Checks how the item type turns into the URL's type. The types I, 9, g, h and 5 all become 5 and
// "Binary File", so "IPicture" with "/p.png" gives "/5/p.png". The type s keeps its letter and has
// no type name, and a search item gets a trailing "?" ready for its words. Port 70 is written out
// although it is the default.
TEST_F(SheetsTest, ItemPropertiesDescribeTheFirstSelectedItem) {
    struct Case {
        const char* pszColumn0;
        const char* pszSelector;
        const char *pszUrl, *pszType;
    } cases[] = {
        {"0Read me", "/r", "<gopher://h.example:70/0/r>", "Text File"},
        {"1Docs", "/d", "<gopher://h.example:70/1/d>", "Directory"},
        {"7Find things", "/f", "<gopher://h.example:70/7/f?>", "Search Query"},
        {"IPicture", "/p.png", "<gopher://h.example:70/5/p.png>", "Binary File"},
        {"9Archive", "/z", "<gopher://h.example:70/5/z>", "Binary File"},
        {"gAnim", "/g", "<gopher://h.example:70/5/g>", "Binary File"},
        {"hPage", "URL:http://x/", "<gopher://h.example:70/5URL:http://x/>", "Binary File"},
        {"sSound", "/s.wav", "<gopher://h.example:70/s/s.wav>", ""},
        {"5Plain binary", "/b", "<gopher://h.example:70/5/b>", "Binary File"},
        {"8Telnet", "", "<gopher://h.example:70/8>", ""},
        // The selector is shown as it is and escaped in the URL, so that the URL reads back to it.
        {"0Odd name", "/a b?c>%d", "<gopher://h.example:70/0/a%20b%3Fc%3E%25d>", "Text File"},
    };
    // The items go in in table order, so the index of a case is also the index of its list item.
    for (const Case& c : cases)
        AddItem(c.pszColumn0, c.pszSelector, "h.example", "70", "");
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszColumn0);
        SelectOnly(i);
        // A later selected item does not count.
        List().SetItemState((i + 1) % static_cast<int>(std::size(cases)), LVIS_SELECTED, LVIS_SELECTED);
        // For the last case the extra selection wraps round to item 0, which would then be the
        // first selected item and be described instead. With 11 cases, i = 10 gives (10 + 1) % 11
        // = 0, so the selection is set back to the one item.
        if (i == static_cast<int>(std::size(cases)) - 1)
            SelectOnly(i);
        const std::vector<CPageShown> pages = ShowAndRead([&] { m_pView->ShowItemProperties(); });
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_FALSE(m_bCancelShown);
        // Adding 1 to column 0 skips the type character, because the description shows only the
        // user's text.
        const std::map<int, std::string> want = {
            {1000, "h.example"}, {1001, "70"},     {1002, c.pszColumn0 + 1}, {1011, c.pszSelector},
            {1012, ""},          {1030, c.pszUrl}, {1031, c.pszType}};
        EXPECT_EQ(pages[0].texts, want);
    }
}

// Uses a running server, as the attribute page is filled from a reply that arrives while the sheet
// is already open. The titles are read first, to show that both pages are there whether or not the
// reply has come.
TEST_F(SheetsTest, AGopherPlusItemGetsItsAttributePageFilledWhileTheSheetIsOpen) {
    CPygopherd server(m_env.Root() / "pygopherd");
    ASSERT_TRUE(server.Start()) << server.GetError();
    AddItem("0about.txt", "/about.txt", "127.0.0.1", std::to_string(server.GetPort()).c_str(), "+");
    SelectOnly(0);
    std::vector<std::string> titles;
    std::string strInfo, strViews;
    bool bFilled = false;
    // Counted from before the sheet opens, so it covers the whole wait. When it passes, the action
    // stops repeating and the script goes on to OK, and the test fails on bFilled instead of
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ACTION waitForInfo = [&](HWND hSheet, HWND) {
        // The page is read again at every idle moment until it shows the reply or the bound runs out.
        SendMessage(hSheet, PSM_SETCURSEL, 1, 0);
        HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // UpdateWindow paints the invalidated page at once instead of leaving it to a later turn
        // of the message loop, so the page has been painted before its fields are read.
        InvalidateRect(hPage, nullptr, FALSE);
        UpdateWindow(hPage);
        strInfo = ItemText(hPage, 1000);
        strViews = ItemText(hPage, 1002);
        // The views field serves as the sign that the reply has arrived. The info text is read
        // just before it in the same pass, so both strings come from the last look at the page.
        bFilled = !strViews.empty();
        if (!bFilled && std::chrono::steady_clock::now() < deadline)
            m_script.Again();
    };
    ACTION readTitles = [&](HWND hSheet, HWND) {
        for (int i = 0; SendMessage(hSheet, PSM_SETCURSEL, i, 0); ++i)
            titles.push_back(
                WindowText(reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0))));
    };
    m_script.Run({readTitles, waitForInfo, CSheetScript::Press(PSBTN_OK)});
    m_pView->ShowItemProperties();
    EXPECT_FALSE(m_script.RanOut());
    EXPECT_EQ(titles, (std::vector<std::string>{"Gopher Site", "Gopher+"}));
    EXPECT_TRUE(bFilled);
    // The 28 characters are the name, the selector and the start of the address, with "#" where
    // the fields of the line are separated. What follows in the line is not compared.
    EXPECT_EQ(strInfo.substr(0, 28), "0about.txt#/about.txt#127.0.");
    EXPECT_EQ(strViews, " text/plain: <0k>\r\n");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// Stores odd values on purpose, then changes a box and the path and cancels. "ConfirmFileSave" is
// not cleared here, so the test needs a start in which it has not been stored.
TEST_F(SheetsTest, OptionsArePresetFromTheRegistryAndCancelChangesNothing) {
    ClearGeneral();
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("ViewIncrementalImages", 1);
    // Any nonzero number ticks the box, and 7 also serves the check after Cancel: writing the box
    // back would have left 0 or 1, so finding 7 again shows that nothing was written.
    general.WriteDWORD("MinimizeTransferDialog", 7);
    general.WriteDWORD("NotifyRestoreApp", 1);
    general.WriteDWORD("NotifyAfterEach", 2);
    // The stored path and the view's path differ so that the text in the edit shows its source.
    // The page must show the view's path, and the stored one must survive the Cancel.
    general.WriteString("DownloadPath", "Z:\\stored");
    List().m_strDownloadPath = "Z:\\the view's";
    std::vector<std::string> titles;
    std::map<int, int> notify, transfers;
    std::string strPath;
    // Ids repeat between pages: 1018 is "Flash Icon" on the first and the overwrite box on the
    // second. Each page is therefore selected before it is read and gets a map of its own.
    auto readChecks = [](HWND hPage, std::initializer_list<int> ids, std::map<int, int>& out) {
        for (int nID : ids)
            out[nID] = static_cast<int>(IsDlgButtonChecked(hPage, nID));
    };
    m_script.Run(
        {[&](HWND hSheet, HWND) {
             for (int i = 0; SendMessage(hSheet, PSM_SETCURSEL, i, 0); ++i)
                 titles.push_back(
                     WindowText(reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0))));
             m_strCaption = WindowText(hSheet);
         },
         CSheetScript::Select(0),
         [&](HWND, HWND hPage) {
             readChecks(hPage, {1018, 1023, 1024, 1022, 1027}, notify);
         },
         CSheetScript::Select(1),
         [&](HWND, HWND hPage) {
             readChecks(hPage, {1018, 1023, 1024, 1025, 1026, 1050}, transfers);
             strPath = ItemText(hPage, 1000);
         },
         CSheetScript::Click(1018), [](HWND, HWND hPage) { SetDlgItemText(hPage, 1000, "Z:\\typed"); },
         CSheetScript::Press(PSBTN_CANCEL)});
    // Sent, not posted, so the call comes back only after the sheet has closed, and the checks
    // below see the final state.
    m_pView->SendMessage(WM_COMMAND, ID_VIEW_OPTIONS, 0);
    EXPECT_FALSE(m_script.RanOut());
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], "Notification");
    EXPECT_EQ(titles[1], "Transfers");
    EXPECT_EQ(m_strCaption, "Gopher Property Sheet");
    EXPECT_EQ(notify, (std::map<int, int>{{1018, 0}, {1023, 1}, {1024, 0}, {1022, 1}, {1027, 0}}));
    // A missing "ConfirmFileSave" reads as set.
    EXPECT_EQ(transfers,
              (std::map<int, int>{{1018, 0}, {1023, 1}, {1024, 0}, {1025, 0}, {1026, 1}, {1050, 1}}));
    EXPECT_EQ(strPath, "Z:\\the view's");
    EXPECT_EQ(List().m_strDownloadPath, "Z:\\the view's");
    EXPECT_EQ(GeneralText("DownloadPath"), "Z:\\stored");
    // This is the value behind the box that was clicked before Cancel, so its absence shows that
    // the click was dropped.
    EXPECT_FALSE(GeneralExists("ConfirmFileOverwrite"));
    EXPECT_EQ(General("MinimizeTransferDialog"), 7u);
    EXPECT_EQ(ConfirmFileSave(), -1);
}

// Writing goes by page, not by change: a page that has been shown writes all its values, even
// untouched ones. The sheet opens on page 0, so with no page selected only the four Notification
// values appear, as 0, and the rest stay absent.
TEST_F(SheetsTest, OptionsWriteEveryValueOfTheShownPagesOnOkAndApply) {
    // Covers all three pages and ends on page 0, the one the sheet opened with.
    const std::vector<int> all = {1, 2, 0};
    struct Case {
        const char* pszWhat;
        std::vector<std::pair<const char*, DWORD>> stored;
        std::vector<int> shown;                  // pages shown before the clicks
        std::vector<std::pair<int, int>> clicks; // page, control
        int nButton;
        // After: the nine DWORDs in g_generalNames' order, "ConfirmFileSave" (-1: never written) and
        // "DownloadPath" (null: never written).
        std::vector<int> want;
        int nConfirmFileSave;
        const char* pszPath;
    } cases[] = {
        // Nothing changed: OK still writes every value of every page shown, "when all are complete" as 0.
        {"nothing stored, OK", {}, all, {}, PSBTN_OK, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, "Z:\\downloads"},
        {"everything stored, OK",
         {{"ConfirmFileOverwrite", 1},
          {"ViewIncrementalImages", 1},
          {"AutoLaunchDownload", 1},
          {"DisplayTransferHistory", 1},
          {"MinimizeTransferDialog", 1},
          {"NotifyFlashIcon", 1},
          {"NotifyRestoreApp", 1},
          {"NotifyPlaySound", 1},
          {"NotifyAfterEach", 1}},
         all,
         {},
         PSBTN_OK,
         {1, 1, 1, 1, 1, 1, 1, 1, 1},
         1,
         "Z:\\downloads"},
        // A page never shown has nothing to write.
        {"first page only, OK", {}, {}, {}, PSBTN_OK, {-1, -1, -1, -1, -1, 0, 0, 0, 0}, -1, nullptr},
        {"after each, by radio",
         {},
         {},
         {{0, 1022}},
         PSBTN_OK,
         {-1, -1, -1, -1, -1, 0, 0, 0, 1},
         -1,
         nullptr},
        {"when all, by radio",
         {{"NotifyAfterEach", 1}},
         {},
         {{0, 1027}},
         PSBTN_OK,
         {-1, -1, -1, -1, -1, 0, 0, 0, 0},
         -1,
         nullptr},
        {"every box",
         {},
         all,
         {{0, 1018}, {0, 1023}, {0, 1024}, {1, 1018}, {1, 1023}, {1, 1024}, {1, 1025}, {1, 1026}, {1, 1050}},
         PSBTN_OK,
         {1, 1, 1, 1, 1, 1, 1, 1, 0},
         0,
         "Z:\\downloads"},
        // Apply writes at once; the Cancel that follows takes nothing back.
        {"apply, then cancel",
         {},
         {},
         {{1, 1025}, {0, 1024}},
         PSBTN_APPLYNOW,
         {0, 0, 0, 1, 0, 0, 0, 1, 0},
         1,
         "Z:\\downloads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ClearGeneral();
        // A null value deletes the entry, so each case begins with "ConfirmFileSave" missing. Its
        // box then starts ticked, which is why clicking it in the "every box" case stores 0 while
        // the other boxes store 1.
        m_pApp->WriteProfileString("Settings", "ConfirmFileSave", nullptr);
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        for (const auto& value : c.stored)
            general.WriteDWORD(value.first, value.second);
        List().m_strDownloadPath = "Z:\\downloads";
        std::vector<ACTION> actions;
        bool bApplyBefore = true, bApplyAfter = false;
        // Comes before any page is selected or clicked, to catch a sheet that already counts
        // itself as changed on opening.
        actions.push_back(ReadApply(bApplyBefore));
        for (int nPage : c.shown)
            actions.push_back(CSheetScript::Select(nPage));
        // A click acts on the page that is current, and some ids exist on more than one page, so
        // each click is preceded by selecting its page.
        for (const auto& [nPage, nID] : c.clicks) {
            actions.push_back(CSheetScript::Select(nPage));
            actions.push_back(CSheetScript::Click(nID));
        }
        actions.push_back(ReadApply(bApplyAfter));
        actions.push_back(CSheetScript::Press(c.nButton));
        // Apply leaves the sheet open, so without a closing action the modal call would not
        // return.
        if (c.nButton == PSBTN_APPLYNOW)
            actions.push_back(CSheetScript::Press(PSBTN_CANCEL));
        m_script.Run(actions);
        m_pView->SendMessage(WM_COMMAND, ID_VIEW_OPTIONS, 0);
        EXPECT_FALSE(m_script.RanOut());
        EXPECT_FALSE(bApplyBefore);
        // Looking at pages must not enable Apply; a click on a control must.
        EXPECT_EQ(bApplyAfter, !c.clicks.empty());
        for (size_t i = 0; i < std::size(g_generalNames); ++i) {
            SCOPED_TRACE(g_generalNames[i]);
            // An expected -1 means the value must be absent, which is checked apart from its
            // number. In the Apply case the clicks on 1025 and 1024 leave 1 at indexes 3 and 7,
            // "DisplayTransferHistory" and "NotifyPlaySound", and 0 at the others.
            EXPECT_EQ(GeneralExists(g_generalNames[i]), c.want[i] >= 0);
            if (c.want[i] >= 0) {
                EXPECT_EQ(General(g_generalNames[i]), static_cast<DWORD>(c.want[i]));
            }
        }
        EXPECT_EQ(GeneralExists("DownloadPath"), c.pszPath != nullptr);
        if (c.pszPath) {
            EXPECT_EQ(GeneralText("DownloadPath"), c.pszPath);
        }
        EXPECT_EQ(ConfirmFileSave(), c.nConfirmFileSave);
    }
}

// Follows the path through three places: the edit on the page, the view's own field and the
// registry. Browsing or typing changes only the edit. OK passes it to the other two, and an
// emptied path is written as an empty string, not left out.
TEST_F(SheetsTest, TheDownloadPathGoesToTheViewOnlyOnOk) {
    struct Case {
        const char* pszWhat;
        bool bBrowse;         // the folder browser is opened
        bool bChoose;         // ... and a folder chosen in it
        const char* pszTyped; // text typed into the edit instead, or null
        int nButton;
        const char* pszEdit;    // the edit after the browser or the typing
        bool bChanged;          // Apply enabled after it
        const char* pszView;    // the view's path after the sheet
        const char* pszWritten; // "DownloadPath" after the sheet, or null when never written
    } cases[] = {
        {"browser cancelled", true, false, nullptr, PSBTN_CANCEL, "Z:\\old", false, "Z:\\old", nullptr},
        {"browser chosen, OK", true, true, nullptr, PSBTN_OK, "Z:\\srv\\chosen", true, "Z:\\srv\\chosen",
         "Z:\\srv\\chosen"},
        {"browser chosen, Cancel", true, true, nullptr, PSBTN_CANCEL, "Z:\\srv\\chosen", true, "Z:\\old",
         nullptr},
        {"emptied, OK", false, false, "", PSBTN_OK, "", true, "", ""},
        {"typed, OK", false, false, "Z:\\typed", PSBTN_OK, "Z:\\typed", true, "Z:\\typed", "Z:\\typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ClearGeneral();
        List().m_strDownloadPath = "Z:\\old";
        // Stands in for the folder browser and answers with the result queued below. It is made
        // anew for each case, so the count of dialogs starts from zero.
        CCommonDialogRecorder dialogs;
        // An answer is queued in every case, though the cases that type a path do not open the
        // browser and leave it unused.
        if (c.bChoose)
            dialogs.QueueOK("Z:\\srv\\chosen");
        else
            dialogs.QueueCancel();
        std::string strEdit;
        bool bChanged = false;
        std::vector<ACTION> actions = {CSheetScript::Select(1)};
        if (c.bBrowse)
            actions.push_back(CSheetScript::Click(1017));
        if (c.pszTyped)
            actions.push_back([&](HWND, HWND hPage) { SetDlgItemText(hPage, 1000, c.pszTyped); });
        // The edit and the Apply state must be read before the button is pressed, since OK and
        // Cancel close the sheet and take the page's controls with them.
        actions.push_back([&](HWND, HWND hPage) { strEdit = ItemText(hPage, 1000); });
        actions.push_back(ReadApply(bChanged));
        actions.push_back(CSheetScript::Press(c.nButton));
        m_script.Run(actions);
        m_pView->SendMessage(WM_COMMAND, ID_VIEW_OPTIONS, 0);
        EXPECT_FALSE(m_script.RanOut());
        if (c.bBrowse) {
            ASSERT_EQ(dialogs.GetCount(), 1);
            EXPECT_EQ(dialogs.GetAt(0).nKind, CommonDialogRecord::kFolder);
            EXPECT_EQ(dialogs.GetAt(0).strTitle, "");
            EXPECT_EQ(dialogs.GetAt(0).dwFlags, 9u);
        }
        EXPECT_EQ(strEdit, c.pszEdit);
        EXPECT_EQ(bChanged, c.bChanged);
        // After Cancel this must still be the old path, even where the edit already showed the
        // chosen folder.
        EXPECT_EQ(List().m_strDownloadPath, c.pszView);
        EXPECT_EQ(GeneralExists("DownloadPath"), c.pszWritten != nullptr);
        if (c.pszWritten) {
            EXPECT_EQ(GeneralText("DownloadPath"), c.pszWritten);
        }
    }
}

TEST_F(SheetsTest, EveryPageCarriesItsLabelledControlsAndTheirHelp) {
    struct Page {
        const char* pszTitle;
        std::vector<std::pair<int, const char*>> labels; // control id, text (null: an edit)
        std::vector<DWORD> help;                         // (control id, help context) pairs
    };
    // Several controls share one help topic: the port's label, its default note and its edit all
    // lead to 53131. The pairs must keep the order of the page's own table, because the two are
    // compared element by element.
    const Page site = {"Gopher Site",
                       {{1051, "Site"},
                        {1052, "Site :"},
                        {1053, "Port :"},
                        {1054, "(Default = 70)"},
                        {1055, "Directory"},
                        {1056, "Description :"},
                        {1057, "Type :"},
                        {1058, "Directory :"},
                        {1059, "Search :"},
                        {1060, "URL :"},
                        {1000, nullptr},
                        {1001, nullptr},
                        {1002, nullptr},
                        {1011, nullptr},
                        {1012, nullptr},
                        {1030, nullptr},
                        {1031, nullptr}},
                       {1051, 53129, 1052, 53130, 1053, 53131, 1054, 53131, 1000, 53130, 1001, 53131,
                        1055, 53132, 1056, 53133, 1057, 53133, 1058, 53134, 1059, 53135, 1002, 53133,
                        1031, 53133, 1011, 53134, 1012, 53135, 1060, 53144, 1030, 53144}};
    const Page notify = {
        "Notification",
        {{1051, "When Transfer Complete"},
         {1018, "&Flash Icon"},
         {1023, "&Restore minimized application"},
         {1024, "&Play sound"},
         {1052, "Group Transfers"},
         {1022, "Notify after &each transfer"},
         {1027, "Notify when &all transfers are complete"}},
        {1051, 53109, 1018, 53110, 1023, 53111, 1024, 53112, 1052, 53115, 1022, 53113, 1027, 53114}};
    const Page transfers = {"Transfers",
                            {{1051, "&Download Path"},
                             {1000, nullptr},
                             {1017, "&Browse"},
                             {1018, "&Confirm before overwriting existing files"},
                             {1023, "&View images as they download"},
                             {1024, "&Automatically launch downloaded files"},
                             {1025, "Display transfer &history when complete"},
                             {1026, "&Minimize transfer dialog"},
                             {1050, "Confirm filename when &saving"}},
                            {1051, 53116, 1000, 53116, 1017, 53116, 1018, 53117, 1023, 53118, 1024, 53119,
                             1025, 53120, 1026, 53121, 1050, 53122}};
    CWinHelpRecorder help;
    // The returned action keeps a reference to the page description, so pass it only objects that
    // live until the sheet has closed, like the three constants above, and not a temporary.
    auto check = [&](const Page& page) {
        return [&page, &help](HWND, HWND hPage) {
            SCOPED_TRACE(page.pszTitle);
            EXPECT_EQ(WindowText(hPage), page.pszTitle);
            for (const auto& [nID, pszText] : page.labels) {
                HWND hControl = GetDlgItem(hPage, nID);
                // A failed ASSERT leaves only this action, not the test, so the remaining actions
                // still run and the sheet is still closed.
                ASSERT_NE(hControl, nullptr) << nID;
                if (pszText) {
                    EXPECT_EQ(WindowText(hControl), pszText) << nID;
                }
            }
            // F1 on every control of the table asks for the page's table.
            for (size_t i = 0; i < page.help.size(); i += 2) {
                // Cleared for each control so that the count of 1 below means one help request per
                // control.
                help.Clear();
                HELPINFO info = {};
                info.cbSize = sizeof info;
                info.iCtrlId = static_cast<int>(page.help[i]);
                info.hItemHandle = GetDlgItem(hPage, static_cast<int>(page.help[i]));
                SendMessage(hPage, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                ASSERT_EQ(help.GetCount(), 1) << page.help[i];
                EXPECT_EQ(help.GetAt(0).nCommand, HELP_WM_HELP);
                // The request carries the page's whole table rather than the one pair; the help
                // system picks the topic by looking the control up in it.
                EXPECT_EQ(help.GetAt(0).helpIds, page.help);
            }
        };
    };
    // The Notification page needs no selecting because the sheet opens on it. The site page
    // belongs to another sheet and gets a run of the script of its own below.
    m_script.Run(
        {check(notify), CSheetScript::Select(1), check(transfers), CSheetScript::Press(PSBTN_CANCEL)});
    m_pView->SendMessage(WM_COMMAND, ID_VIEW_OPTIONS, 0);
    EXPECT_FALSE(m_script.RanOut());
    m_script.Run({check(site), CSheetScript::Press(PSBTN_OK)});
    m_pView->ShowDirectoryProperties();
    EXPECT_FALSE(m_script.RanOut());
}

TEST_F(SheetsTest, ARefusedAttributeRequestLeavesTheGopherPlusPageEmptyInARunningSheet) {
    // A free port has no listener, so the connection is refused and no server is needed.
    AddItem("0Gone", "/gone", "127.0.0.1", std::to_string(FindFreeLoopbackPort()).c_str(), "+");
    SelectOnly(0);
    std::vector<std::string> titles;
    // Starts as a text no page would give, so that finding it empty at the end proves the second
    // page was reached and read.
    std::string strTexts = "unread";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Repeats until the error box has been recorded, so the pages are read after the failure and
    // not while the request is still pending. The deadline lets the test fail instead of hang.
    ACTION waitForRefusal = [&](HWND, HWND) {
        if (m_boxes.GetCount() == 0 && std::chrono::steady_clock::now() < deadline)
            m_script.Again();
    };
    ACTION readPages = [&](HWND hSheet, HWND) {
        for (int i = 0; SendMessage(hSheet, PSM_SETCURSEL, i, 0); ++i) {
            HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            titles.push_back(WindowText(hPage));
            // Index 1 is the Gopher+ page. Its four fields are joined so that one comparison shows
            // that all of them are empty.
            if (i == 1)
                strTexts = ItemText(hPage, 1000) + ItemText(hPage, 1001) + ItemText(hPage, 1002) +
                           ItemText(hPage, 1011);
        }
    };
    m_script.Run({waitForRefusal, readPages, CSheetScript::Press(PSBTN_OK)});
    m_pView->ShowItemProperties();
    EXPECT_FALSE(m_script.RanOut());
    EXPECT_EQ(titles, (std::vector<std::string>{"Gopher Site", "Gopher+"}));
    EXPECT_EQ(strTexts, "");
    // Exactly one box: the refusal is reported once, and reading the pages afterwards does not
    // send the request again.
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetAt(0).strText, "Unable to connect\nCommunication Halted");
}
