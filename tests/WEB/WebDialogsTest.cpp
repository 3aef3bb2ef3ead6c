// The browser's dialogs driven through their controls: the options pages read their values with their
// defaults and write them on OK, never on Cancel; the Network page refuses values that cannot work; the
// New Page dialog lists the history; the Web Wizard leads to the URL typed or the topic chosen; the Page
// Properties sheet shows the page or the pop-up target; the frame passes palette messages down.
#include "WEB/NewPageDlg.h"
#include "WEB/PagePropertiesPage.h"
#include "WEB/WebApp.h"
#include "WEB/WebAppearancePage.h"
#include "WEB/WebDoc.h"
#include "WEB/WebFrame.h"
#include "WEB/WebNetworkPage.h"
#include "WEB/WebNotifyPage.h"
#include "WEB/WebTransfersPage.h"
#include "WEB/WizardFinishPage.h"
#include "WEB/WizardTopicPage.h"
#include "WEB/WizardUrlPage.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/PropSht/PropSheet.h"
#include "framework/PropSht/WizardSheet.h"
#include "framework/appearance/AppearancePage.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/Dialog.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/SheetScript.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives real dialogs and property sheets in-process and compares the settings store, the page
// members or the message boxes with expected values. A sheet test first hands a list of actions to
// the fixture's script, then calls DoModal, which blocks while the script clicks, types and
// finally presses a closing button. Results are compared after DoModal returns, while anything
// that lives in a control has to be copied out by an action before that last button. The New Page
// dialog is not a sheet, so a zero-delay Qt timer drives it instead. The registry is shared by the
// steps of one test, so the order of cases and the resets between them matter.
typedef CSheetScript::ACTION ACTION;

class WebDialogsTest : public IsolatedTest {
protected:
    // The Qt application has to exist before the browser's application object is built on it. A
    // failed ASSERT here is fatal, so the test body does not run with a half-initialised app.
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        ASSERT_TRUE(m_pApp->InitApplication());
    }
    // The idle hook is installed through a free function, so nothing ties it to the fixture's
    // lifetime. It is cleared first, while m_script still exists, and only then is the application
    // released.
    void TearDown() override {
        AfxSetPropSheetIdleHook(nullptr);
        m_pApp.reset();
    }

    // Gives no way to tell a missing value from a stored one, so a test that cares about absence
    // asks GeneralExists instead.
    DWORD General(const char* pszName) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        return general.ReadDWORD(pszName);
    }
    bool GeneralExists(const char* pszName) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        return general.ValueExists(CString(pszName));
    }
    // The caller picks a default that cannot be a right answer, such as -1, when a missing value
    // must fail the comparison. The round trip through the unsigned return type is undone by the
    // cast, so -1 comes back as -1.
    int Setting(const char* pszName, int nDefault) {
        return static_cast<int>(m_pApp->GetProfileInt("Settings", pszName, nDefault));
    }
    std::string SettingText(const char* pszName) {
        return std::string(m_pApp->GetProfileString("Settings", pszName, "<none>"));
    }

    // Held by pointer so that it can be built after the Qt application in SetUp and destroyed in
    // TearDown, ahead of the other members.
    std::unique_ptr<CTestWebApp> m_pApp;
    // Lives for the whole test, so its count adds up over all cases. Tests that expect a box per
    // case declare their own recorder inside the loop and read that one.
    CMessageBoxRecorder m_boxes;
    // One script serves all the cases of a test. Run must come before DoModal, since DoModal does
    // not return until some action has closed the sheet.
    CSheetScript m_script;
};

// A read-only edit is still an enabled window, so IsWindowEnabled would not show the difference;
// the ES_READONLY style bit does.
bool IsReadOnly(HWND hPage, int nID) {
    return (GetWindowLong(GetDlgItem(hPage, nID), GWL_STYLE) & ES_READONLY) != 0;
}

} // namespace

// Each case clears the four values, stores its own, runs one sheet and compares. In "clicks" only
// the flash value starts at 1, so clicking its box turns it to 0, while the sound and restore
// boxes go from unset to 1 and the radio button for each transfer gives 1.
TEST_F(WebDialogsTest, NotificationPageReadsWritesOnOkAndNothingOnCancel) {
    struct Case {
        const char* pszWhat;
        std::vector<std::pair<const char*, DWORD>> stored; // before the sheet
        // Control IDs clicked in this order before the closing button. An empty list also means
        // that the Apply button must still be disabled.
        std::vector<int> clicks;
        int nButton;
        // After the sheet: NotifyAfterEach, NotifyFlashIcon, NotifyPlaySound, NotifyRestoreApp; -1 missing.
        int nEach, nFlash, nSound, nRestore;
    } cases[] = {
        // Nothing stored: "when all are complete" is chosen, and OK writes that choice as 0.
        {"defaults, OK", {}, {}, PSBTN_OK, 0, 0, 0, 0},
        {"defaults, Cancel", {}, {IDC_NOTIFY_FLASH}, PSBTN_CANCEL, -1, -1, -1, -1},
        {"all set, unchanged",
         {{"NotifyAfterEach", 1}, {"NotifyFlashIcon", 1}, {"NotifyPlaySound", 1}, {"NotifyRestoreApp", 1}},
         {},
         PSBTN_OK,
         1,
         1,
         1,
         1},
        {"clicks",
         {{"NotifyFlashIcon", 1}},
         {IDC_NOTIFY_EACH, IDC_NOTIFY_FLASH, IDC_NOTIFY_SOUND, IDC_NOTIFY_RESTORE},
         PSBTN_OK,
         1,
         0,
         1,
         1},
        {"to all complete", {{"NotifyAfterEach", 1}}, {IDC_NOTIFY_ALL}, PSBTN_OK, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        // The raw handle is needed because RegDeleteValue works on an open key. Its result is
        // ignored: deleting a value that is not there merely returns an error, and absence is what
        // is wanted. Without this step a case would start from what the previous one wrote.
        HKEY hKey = general.Open();
        for (const char* pszName :
             {"NotifyAfterEach", "NotifyFlashIcon", "NotifyPlaySound", "NotifyRestoreApp"})
            RegDeleteValue(hKey, pszName);
        general.Close(hKey);
        for (const auto& value : c.stored)
            general.WriteDWORD(value.first, value.second);
        // Page and sheet are made anew after the registry has been prepared, so no state is
        // carried over from an earlier case. The page is declared first and so outlives the sheet
        // that refers to it.
        CWebNotifyPage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        ASSERT_TRUE(sheet.AddPage(&page));
        std::vector<ACTION> actions;
        bool bApplyEnabled = false;
        for (int nID : c.clicks)
            actions.push_back(CSheetScript::Click(nID));
        // Must run after the clicks and before the closing button, because the Apply button is
        // gone once the sheet has closed. A missing button counts as disabled.
        actions.push_back([&](HWND hSheet, HWND) {
            HWND hApply = GetDlgItem(hSheet, ID_APPLY_NOW);
            bApplyEnabled = hApply && IsWindowEnabled(hApply);
        });
        actions.push_back(CSheetScript::Press(c.nButton));
        m_script.Run(actions);
        sheet.DoModal();
        EXPECT_FALSE(m_script.RanOut());
        EXPECT_EQ(bApplyEnabled, !c.clicks.empty());
        const char* names[] = {"NotifyAfterEach", "NotifyFlashIcon", "NotifyPlaySound", "NotifyRestoreApp"};
        const int want[] = {c.nEach, c.nFlash, c.nSound, c.nRestore};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(names[i]);
            // Cancel, or a wanted value of -1, leads to a check of existence alone: the value may
            // be there only if the case had stored it beforehand. For "defaults, Cancel" the flash
            // box was clicked, yet none of the four values may exist. The other cases compare the
            // number written.
            const bool bStored = c.nButton == PSBTN_CANCEL ? false : true;
            if (want[i] < 0 || !bStored) {
                bool bWasStored = false;
                for (const auto& value : c.stored)
                    bWasStored = bWasStored || std::string(value.first) == names[i];
                EXPECT_EQ(GeneralExists(names[i]), bWasStored);
            } else {
                EXPECT_EQ(General(names[i]), static_cast<DWORD>(want[i]));
            }
        }
    }
}

// The three parts build on one registry state. The path "C:\\Downloads" has to survive the
// cancelled sheet and the six OKs of the box loop, because the folder browser part expects to find
// it again.
TEST_F(WebDialogsTest, TransfersPageReadsWritesAndBrowses) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteString("DownloadPath", "C:\\Downloads");
    general.WriteDWORD("AutoLaunchDownload", 1);
    general.WriteDWORD("ConfirmFileOverwrite", 1);
    {
        // The members are checked before any sheet exists, so the stored values must be read when
        // the page is constructed. The page therefore has to be created after the values are
        // written.
        CWebTransfersPage page;
        // A missing "Confirm Filename" reads as set.
        EXPECT_TRUE(page.m_bConfirmFilename);
        EXPECT_EQ(page.m_strDownloadPath, "C:\\Downloads");
        EXPECT_TRUE(page.m_bAutoLaunch);
        EXPECT_TRUE(page.m_bConfirmOverwrite);
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        bool bChecked = false;
        // The first action looks at the live check box, which shows that the member's default also
        // reached the control. The typed path is then thrown away by Cancel.
        m_script.Run({[&](HWND, HWND hPage) {
                          bChecked = IsDlgButtonChecked(hPage, IDC_CONFIRM_FILENAME) == BST_CHECKED;
                      },
                      CSheetScript::Type(IDC_DOWNLOAD_PATH, "Z:\\tmp\\typed"),
                      CSheetScript::Press(PSBTN_CANCEL)});
        sheet.DoModal();
        EXPECT_TRUE(bChecked);
        EXPECT_EQ(std::string(general.ReadString(CString("DownloadPath"))), "C:\\Downloads");
        EXPECT_EQ(SettingText("Confirm Filename"), "<none>");
    }
    // Each box, clicked, writes the opposite of what was stored.
    struct Case {
        int nID;
        const char* pszName; // "General" value, or null for "Settings"/"Confirm Filename"
    } cases[] = {
        {IDC_CONFIRM_OVERWRITE, "ConfirmFileOverwrite"}, {IDC_VIEW_IMAGES, "ViewIncrementalImages"},
        {IDC_AUTO_LAUNCH, "AutoLaunchDownload"},         {IDC_MINIMIZE_DIALOG, "MinimizeTransferDialog"},
        {IDC_SHOW_HISTORY, "DisplayTransferHistory"},    {IDC_CONFIRM_FILENAME, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        // Called before the page is built and again after OK, so the test needs no fixed starting
        // values. The default of 1 for "Confirm Filename" matches the page's own: with nothing
        // stored, read() gives true, and one click must leave false.
        auto read = [&] { return c.pszName ? General(c.pszName) != 0 : Setting("Confirm Filename", 1) != 0; };
        const bool bBefore = read();
        CWebTransfersPage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        m_script.Run({CSheetScript::Click(c.nID), CSheetScript::Press(PSBTN_OK)});
        sheet.DoModal();
        EXPECT_FALSE(m_script.RanOut());
        EXPECT_EQ(read(), !bBefore);
    }
    // The folder browser: a folder chosen fills the edit and is written on OK; a cancelled browser changes
    // nothing.
    for (bool bChoose : {false, true}) {
        // The cancelled pass has to come first. The pass that chooses a folder writes
        // "Z:\\srv\\downloads", after which the cancelled one would no longer find
        // "C:\\Downloads".
        SCOPED_TRACE(bChoose);
        // The answer is queued before the sheet runs, because the click on Browse opens the folder
        // browser inside DoModal and the recorder answers it there.
        CCommonDialogRecorder dialogs;
        if (bChoose)
            dialogs.QueueOK("Z:\\srv\\downloads");
        else
            dialogs.QueueCancel();
        CWebTransfersPage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        char szEdit[MAX_PATH] = {};
        // The edit is copied between the browser's answer and OK, so filling the edit and writing
        // the value are checked separately.
        m_script.Run(
            {CSheetScript::Click(IDC_DOWNLOAD_BROWSE),
             [&](HWND, HWND hPage) { GetDlgItemText(hPage, IDC_DOWNLOAD_PATH, szEdit, sizeof szEdit); },
             CSheetScript::Press(PSBTN_OK)});
        sheet.DoModal();
        EXPECT_EQ(std::string(szEdit), bChoose ? "Z:\\srv\\downloads" : "C:\\Downloads");
        EXPECT_EQ(std::string(general.ReadString(CString("DownloadPath"))),
                  bChoose ? "Z:\\srv\\downloads" : "C:\\Downloads");
    }
}

TEST_F(WebDialogsTest, NetworkPageStatesAndWrites) {
    // Nothing stored: a blank start page, no proxy, every edit not in use read-only.
    {
        CWebNetworkPage page;
        EXPECT_EQ(page.m_nStartingMethod, 2);
        EXPECT_EQ(page.m_nProxyPort, 0u);
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        std::vector<bool> states;
        // Appends four flags at each call: host, port and start URL read-only, then whether the
        // current-page button is enabled. The script uses it twice, so states ends with eight
        // entries: true, true, true, false before the clicks and false, false, false, true after
        // them.
        auto note = [&](HWND, HWND hPage) {
            states.push_back(IsReadOnly(hPage, IDC_PROXY_HOST));
            states.push_back(IsReadOnly(hPage, IDC_PROXY_PORT));
            states.push_back(IsReadOnly(hPage, IDC_START_URL_TEXT));
            states.push_back(IsWindowEnabled(GetDlgItem(hPage, IDC_START_CURRENT_PAGE)) != FALSE);
        };
        m_script.Run({note, CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Click(IDC_START_URL), note,
                      CSheetScript::Press(PSBTN_CANCEL)});
        sheet.DoModal();
        EXPECT_EQ(states, (std::vector<bool>{true, true, true, false, false, false, false, true}));
        EXPECT_EQ(SettingText("Proxy Server"), "<none>");
    }
    struct Case {
        const char* pszWhat;
        std::vector<ACTION> actions;
        const char* pszServer;
        // The starting methods that appear here are 0 for the maker's page, 1 for the last page, 2
        // for a blank page and 3 for a given URL. A field that a case does not touch is expected
        // at its reset value.
        int nPort, nEnabled, nMethod;
        const char* pszURL;
    } cases[] = {
        {"proxy on",
         {CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Type(IDC_PROXY_HOST, "proxy.local"),
          CSheetScript::Type(IDC_PROXY_PORT, "3128")},
         "proxy.local",
         3128,
         1,
         2,
         ""},
        {"start at a URL",
         {CSheetScript::Click(IDC_START_URL),
          CSheetScript::Type(IDC_START_URL_TEXT, "http://127.0.0.1:9/start.html")},
         "",
         0,
         0,
         3,
         "http://127.0.0.1:9/start.html"},
        {"last page", {CSheetScript::Click(IDC_START_LAST_PAGE)}, "", 0, 0, 1, ""},
        {"maker's page", {CSheetScript::Click(IDC_START_HOME_PAGE)}, "", 0, 0, 0, ""},
    };
    // Taken by non-const reference because the OK press is appended to the case's own list. Each
    // case is visited once, so it gets one closing button.
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // OK writes every one of these values, so each case has to start from the same ones.
        // Without the reset, "proxy on" would leave the proxy enabled with port 3128, and "start
        // at a URL", which expects 0 for both, would fail.
        m_pApp->WriteProfileInt("Settings", "Proxy Enabled", 0);
        m_pApp->WriteProfileString("Settings", "Proxy Server", "");
        m_pApp->WriteProfileInt("Settings", "Proxy Port", 0);
        m_pApp->WriteProfileInt("Settings", "Starting Method", 2);
        m_pApp->WriteProfileString("Settings", "Starting URL", "");
        CWebNetworkPage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        c.actions.push_back(CSheetScript::Press(PSBTN_OK));
        m_script.Run(c.actions);
        sheet.DoModal();
        EXPECT_FALSE(m_script.RanOut());
        EXPECT_EQ(m_boxes.GetCount(), 0);
        EXPECT_EQ(SettingText("Proxy Server"), c.pszServer);
        EXPECT_EQ(Setting("Proxy Port", -1), c.nPort);
        EXPECT_EQ(Setting("Proxy Enabled", -1), c.nEnabled);
        EXPECT_EQ(Setting("Starting Method", -1), c.nMethod);
        EXPECT_EQ(SettingText("Starting URL"), c.pszURL);
    }
}

// Nothing is ever stored in this test, so after each refused sheet all five values must still be
// missing. The range ends at 65535, so 65536 is the first port above it. "80a" is refused although
// the proxy box is not ticked, whereas port 0 is refused only with the box ticked: the previous
// test writes 0 with the proxy off.
TEST_F(WebDialogsTest, NetworkPageRefusesValuesThatCannotWorkAndWritesNothing) {
    struct Case {
        const char* pszWhat;
        std::vector<ACTION> actions;
        const char* pszMessageStart;
    } cases[] = {
        {"empty host",
         {CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Type(IDC_PROXY_PORT, "8080")},
         "Proxy Host:"},
        {"blank host",
         {CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Type(IDC_PROXY_HOST, "  "),
          CSheetScript::Type(IDC_PROXY_PORT, "8080")},
         "Proxy Host:"},
        {"port 0",
         {CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Type(IDC_PROXY_HOST, "proxy.local"),
          CSheetScript::Type(IDC_PROXY_PORT, "0")},
         "Proxy Port:"},
        {"port above the range",
         {CSheetScript::Click(IDC_USE_PROXY), CSheetScript::Type(IDC_PROXY_HOST, "proxy.local"),
          CSheetScript::Type(IDC_PROXY_PORT, "65536")},
         "Proxy Port:"},
        {"port not a number", {CSheetScript::Type(IDC_PROXY_PORT, "80a")}, "Proxy Port:"},
        {"start URL that does not parse",
         {CSheetScript::Click(IDC_START_URL), CSheetScript::Type(IDC_START_URL_TEXT, "<>")},
         "Starting URL:"},
        {"empty start URL", {CSheetScript::Click(IDC_START_URL)}, "Starting URL:"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A recorder for each case, so that the count of 1 and the box at index 0 belong to this
        // case alone.
        CMessageBoxRecorder boxes;
        CWebNetworkPage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        bool bStillOpen = false;
        c.actions.push_back(CSheetScript::Press(PSBTN_OK));
        // Runs after the refused OK and proves that the sheet is still there. The Cancel that
        // follows is what lets DoModal return; without it the modal loop would go on waiting.
        c.actions.push_back([&](HWND hSheet, HWND) { bStillOpen = IsWindow(hSheet) != FALSE; });
        c.actions.push_back(CSheetScript::Press(PSBTN_CANCEL));
        m_script.Run(c.actions);
        sheet.DoModal();
        EXPECT_FALSE(m_script.RanOut());
        EXPECT_TRUE(bStillOpen);
        ASSERT_EQ(boxes.GetCount(), 1);
        // rfind with position 0 can match only at the start, so this is a prefix test. It ties the
        // message to the right field and leaves the rest of the wording free.
        EXPECT_EQ(std::string(boxes.GetAt(0).strText).rfind(c.pszMessageStart, 0), 0u)
            << boxes.GetAt(0).strText;
        for (const char* pszName :
             {"Proxy Enabled", "Proxy Server", "Proxy Port", "Starting Method", "Starting URL"})
            EXPECT_EQ(SettingText(pszName), "<none>") << pszName;
    }
}

TEST_F(WebDialogsTest, NewPageListsTheHistoryUpToTheFirstGap) {
    struct Case {
        std::vector<const char*> history;
        std::vector<std::string> want;
    } cases[] = {
        {{}, {}},
        {{"http://c/", "http://b/", "http://a/"}, {"http://c/", "http://b/", "http://a/"}},
        {{"http://c/", "", "http://a/"}, {"http://c/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.size());
        for (int i = 0; i < 4; ++i) {
            CString strName;
            strName.Format("HistoryList%d", i);
            m_pApp->WriteProfileString("History List", strName,
                                       i < static_cast<int>(c.history.size()) ? c.history[i] : "");
        }
        CNewPageDlg dlg;
        std::vector<std::string> listed;
        std::string strEdit;
        // Starts with unequal halves, low word 1 and high word 0, so the final comparison fails if
        // the timer's code never sets it.
        DWORD dwSel = 1;
        // The timer cannot fire until an event loop runs, which happens inside DoModal. By then
        // the dialog has its window, so m_hWnd is read in the callback and not before.
        QTimer::singleShot(0, [&] {
            HWND hCombo = GetDlgItem(dlg.m_hWnd, IDC_NEW_PAGE_URL);
            // Only borrows the dialog's combo box. It is detached before it goes out of scope, so
            // the wrapper gives up a window that belongs to the dialog.
            CComboBox combo;
            combo.Attach(hCombo);
            for (int i = 0; i < combo.GetCount(); ++i) {
                CString str;
                combo.GetLBText(i, str);
                listed.emplace_back(str);
            }
            char szText[256] = {};
            GetWindowText(hCombo, szText, sizeof szText);
            strEdit = szText;
            // The start of the selection is in the low word and its end in the high word; equal
            // halves mean a caret with nothing selected.
            dwSel = combo.GetEditSel();
            combo.Detach();
            // Comes last because the click ends the dialog, after which the controls can no longer
            // be read.
            SendMessage(GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(listed, c.want);
        EXPECT_EQ(strEdit, c.want.empty() ? "" : c.want[0]);
        EXPECT_EQ(std::string(dlg.m_strURL), strEdit);
        EXPECT_EQ(LOWORD(dwSel), HIWORD(dwSel)); // nothing selected in the edit
    }
}

// The button closes the dialog with its own control ID as the result, which lets the caller tell
// it from OK and Cancel.
TEST_F(WebDialogsTest, NewPageWizardButtonEndsWithItsId) {
    CNewPageDlg dlg;
    QTimer::singleShot(0, [&] { SendMessage(GetDlgItem(dlg.m_hWnd, IDC_NEW_PAGE_WIZARD), BM_CLICK, 0, 0); });
    EXPECT_EQ(dlg.DoModal(), IDC_NEW_PAGE_WIZARD);
}

TEST_F(WebDialogsTest, WizardLeadsToTheUrlTypedOrTheTopicChosen) {
    int nTopics = 0;
    const CWizardTopicPage::TOPIC* pTopics = CWizardTopicPage::GetTopics(&nTopics);
    // Fatal on purpose: the cases below index the table up to pTopics[8].
    ASSERT_EQ(nTopics, 9);
    // CB_SETCURSEL changes the selection without notifying the parent, so the page would not learn
    // of the choice. The WM_COMMAND a user's pick would cause is therefore sent by hand. The index
    // is captured by value because the action runs long after this call has returned.
    auto chooseTopic = [](int nIndex) {
        return [nIndex](HWND, HWND hPage) {
            HWND hCombo = GetDlgItem(hPage, IDC_WIZARD_TOPIC);
            SendMessage(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
            SendMessage(hPage, WM_COMMAND, MAKEWPARAM(IDC_WIZARD_TOPIC, CBN_SELENDOK),
                        reinterpret_cast<LPARAM>(hCombo));
        };
    };
    bool bEditable = false;
    std::string strShown;
    struct Case {
        const char* pszWhat;
        std::vector<ACTION> actions;
        // What DoModal gives back: 1 after Finish and 0 after Cancel. The URL is compared only for
        // 1.
        INT_PTR nResult;
        std::string strURL;
        int nBoxes;
    } cases[] = {
        {"No, Next, Next, Finish",
         {CSheetScript::Press(PSBTN_NEXT), CSheetScript::Press(PSBTN_NEXT),
          CSheetScript::Press(PSBTN_FINISH)},
         1,
         pTopics[0].pszURL,
         0},
        {"a topic",
         {CSheetScript::Press(PSBTN_NEXT), chooseTopic(4), CSheetScript::Press(PSBTN_NEXT),
          CSheetScript::Press(PSBTN_FINISH)},
         1,
         pTopics[4].pszURL,
         0},
        {"typed",
         {CSheetScript::Click(IDC_WIZARD_TYPE_URL), CSheetScript::Type(IDC_WIZARD_URL, "http://127.0.0.1:9/"),
          CSheetScript::Press(PSBTN_NEXT), CSheetScript::Press(PSBTN_FINISH)},
         1,
         "http://127.0.0.1:9/",
         0},
        {"Yes without a URL stays",
         {CSheetScript::Click(IDC_WIZARD_TYPE_URL), CSheetScript::Press(PSBTN_NEXT),
          CSheetScript::Press(PSBTN_CANCEL)},
         0,
         "",
         1},
        {"topic 9, Back, Yes: the maker's URL to edit",
         {CSheetScript::Press(PSBTN_NEXT), chooseTopic(8), CSheetScript::Press(PSBTN_BACK),
          CSheetScript::Click(IDC_WIZARD_TYPE_URL),
          [&](HWND, HWND hPage) {
              // Runs after Back and the click on Yes, but before the typing that replaces the
              // text. It records that the edit has become writable and holds the URL of the topic
              // chosen on the other page.
              bEditable = !IsReadOnly(hPage, IDC_WIZARD_URL);
              char sz[256] = {};
              GetDlgItemText(hPage, IDC_WIZARD_URL, sz, sizeof sz);
              strShown = sz;
          },
          CSheetScript::Type(IDC_WIZARD_URL, "http://127.0.0.1:9/edited"), CSheetScript::Press(PSBTN_NEXT),
          CSheetScript::Press(PSBTN_FINISH)},
         1,
         "http://127.0.0.1:9/edited",
         0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CMessageBoxRecorder boxes;
        CWizardSheet sheet;
        CWizardUrlPage urlPage;
        CWizardTopicPage topicPage;
        CWizardFinishPage finishPage;
        // The order of the pages is the order of the wizard. With No, two Next presses lead from
        // the first page to the last. In the "typed" case a single Next comes before Finish, so
        // the topic page is skipped once a URL has been given.
        sheet.AddPage(&urlPage);
        sheet.AddPage(&topicPage);
        sheet.AddPage(&finishPage);
        m_script.Run(c.actions);
        EXPECT_EQ(sheet.DoModal(), c.nResult);
        EXPECT_FALSE(m_script.RanOut());
        if (c.nResult == 1) {
            EXPECT_EQ(std::string(urlPage.m_strURL), c.strURL);
        }
        // Fatal, so that GetAt(0) is not reached when no box was recorded.
        ASSERT_EQ(boxes.GetCount(), c.nBoxes);
        if (c.nBoxes) {
            EXPECT_EQ(std::string(boxes.GetAt(0).strText), "The URL is invalid.  Please enter a valid one.");
        }
    }
    // Only the last case sets these two. They start as false and empty, so the checks also fail if
    // that action was never run.
    EXPECT_TRUE(bEditable);
    EXPECT_EQ(strShown, pTopics[8].pszURL);
}

TEST_F(WebDialogsTest, PropertiesPageShowsItsThreeTexts) {
    // The arguments are title, URL and type, while the controls are read back as URL, type and
    // title. Three different texts make a swapped field show up.
    CPagePropertiesPage page("A title", "http://127.0.0.1:9/a.html", "HTML Text");
    CPropSheet sheet(IDS_PROPERTIES, nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_OKONLY;
    sheet.AddPage(&page);
    std::vector<std::string> texts;
    // Starts as true so that an action that never ran cannot pass for a hidden button. A Cancel
    // button that is missing and one that is invisible both count as not shown.
    bool bCancelShown = true;
    m_script.Run({[&](HWND hSheet, HWND hPage) {
                      for (int nID : {IDC_PROPERTIES_URL, IDC_PROPERTIES_TYPE, IDC_PROPERTIES_TITLE}) {
                          char sz[256] = {};
                          GetDlgItemText(hPage, nID, sz, sizeof sz);
                          texts.emplace_back(sz);
                      }
                      HWND hCancel = GetDlgItem(hSheet, IDCANCEL);
                      bCancelShown = hCancel && IsWindowVisible(hCancel);
                  },
                  CSheetScript::Press(PSBTN_OK)});
    sheet.DoModal();
    EXPECT_FALSE(m_script.RanOut());
    EXPECT_EQ(texts, (std::vector<std::string>{"http://127.0.0.1:9/a.html", "HTML Text", "A title"}));
    EXPECT_FALSE(bCancelShown);
}

TEST_F(WebDialogsTest, FramePassesPaletteMessagesToEveryDescendant) {
    // A child of a child counts the messages it gets.
    class CCounter : public CWnd {
    public:
        // Records a palette message before passing it on, so the default handling is unchanged.
        // Other messages are not recorded.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED)
                m_messages.push_back(message);
            return CWnd::WindowProc(message, wParam, lParam);
        }
        std::vector<UINT> m_messages;
    };
    // A frame deletes itself when its window goes.
    auto* pFrame = new CWebFrame;
    // The object must be on the heap because it is deleted along with its window. This reference
    // is therefore dead after the last DestroyWindow call.
    CWebFrame& frame = *pFrame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CWnd middle;
    ASSERT_TRUE(middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &frame, 1));
    CCounter inner;
    // The counter is a grandchild of the frame, with a plain window between them. Passing messages
    // to direct children alone would leave its list empty.
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &middle, 2));
    frame.SendMessage(WM_QUERYNEWPALETTE, 0, 0);
    frame.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(frame.m_hWnd), 0);
    // A control message: the list must still hold exactly the two palette messages afterwards, so
    // resizing the frame may not cause another.
    frame.SendMessage(WM_SIZE, 0, 0);
    EXPECT_EQ(inner.m_messages, (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_PALETTECHANGED}));
    // The windows are taken down from the inside out. The two children are locals and the frame
    // owns itself, so the frame goes last.
    inner.DestroyWindow();
    middle.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(WebDialogsTest, AppearancePageDefaultsSharedTextValuesAndWhatOkAndCancelWrite) {
    auto notify = [](HWND hPage, int nID, int nCode) {
        SendMessage(hPage, WM_COMMAND, MAKEWPARAM(nID, nCode),
                    reinterpret_cast<LPARAM>(GetDlgItem(hPage, nID)));
    };
    // As with the wizard's topics, selecting by message does not tell the page, so the change
    // notification follows by hand. The inner lambda copies both the item and notify, since it
    // runs later from the script.
    auto chooseItem = [&](int nItem) {
        return [=](HWND, HWND hPage) {
            SendDlgItemMessage(hPage, IDC_APPEARANCE_ITEM, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
            notify(hPage, IDC_APPEARANCE_ITEM, CBN_SELCHANGE);
        };
    };
    // Nothing stored: the faces, size 12 and the colours of the defaults.
    {
        CWebAppearancePage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        m_script.Run({CSheetScript::Press(PSBTN_CANCEL)});
        sheet.DoModal();
        ASSERT_EQ(page.GetItemCount(), 4);
        struct Want {
            const char* pszName;
            const char* pszFace;
            // A size of 0 marks an item that has a colour but no font, and its face is then not
            // compared.
            int nSize;
            COLORREF crColour;
        } wants[] = {
            {"Standard Text", "MS Sans Serif", 12, GetSysColor(COLOR_BTNTEXT)},
            {"Anchor Colour", "", 0, RGB(0, 0, 255)},
            {"Fixed Space Text", "Courier New", 12, GetSysColor(COLOR_BTNTEXT)},
            {"Background Colour", "", 0, GetSysColor(COLOR_BTNFACE)},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(wants[i].pszName);
            CString strName, strFace;
            int nSize = -1;
            COLORREF crColour = 0;
            // The size is preset to -1, which no row expects, so a call that leaves it untouched
            // is caught.
            page.GetItem(i, strName, strFace, nSize, crColour);
            EXPECT_EQ(std::string(strName), wants[i].pszName);
            if (wants[i].nSize) {
                EXPECT_EQ(std::string(strFace), wants[i].pszFace);
            }
            EXPECT_EQ(nSize, wants[i].nSize);
            EXPECT_EQ(crColour, wants[i].crColour);
        }
        // Cancel writes nothing but the colour dialog's custom colours.
        for (const char* pszName : {"Font Size", "Normal Font", "FixedSpace Font", "Text Colour",
                                    "Anchor Colour", "Background Colour"})
            EXPECT_EQ(SettingText(pszName), "<none>") << pszName;
    }
    EXPECT_NE(Setting("Custom Colour 0", -1), -1);
    // The fixed text's colour becomes the standard text's too, and either size is both sizes.
    {
        CCommonDialogRecorder dialogs;
        dialogs.QueueColour(RGB(10, 20, 30));
        CWebAppearancePage page;
        CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
        sheet.AddPage(&page);
        // The two edits are made on different items. Item 2, the fixed text, gets the queued
        // colour; then item 0, the standard text, gets size 14.
        m_script.Run({chooseItem(2),
                      [&](HWND, HWND hPage) { notify(hPage, IDC_APPEARANCE_COLOUR, BN_CLICKED); },
                      chooseItem(0),
                      [&](HWND, HWND hPage) {
                          // A start index of -1 makes the search begin at the top of the list.
                          // This selection is silent too, hence the notification after it.
                          SendDlgItemMessage(hPage, IDC_APPEARANCE_SIZE, CB_SELECTSTRING,
                                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("14"));
                          notify(hPage, IDC_APPEARANCE_SIZE, CBN_SELCHANGE);
                      },
                      CSheetScript::Press(PSBTN_OK)});
        sheet.DoModal();
        EXPECT_FALSE(m_script.RanOut());
        // Each edit is looked up on the item that was not touched: the colour set on item 2 is
        // read from item 0, and the size set on item 0 from item 2.
        EXPECT_EQ(page.GetItemRecord(0).crColour, RGB(10, 20, 30));
        EXPECT_EQ(std::string(page.GetItemRecord(2).strSize), "14");
        // One value holds the colour of both texts. RGB puts red in the lowest byte, so the number
        // stored is 10 + 20 * 256 + 30 * 65536 = 1971210, which cannot collide with the default of
        // -1.
        EXPECT_EQ(Setting("Text Colour", -1), static_cast<int>(RGB(10, 20, 30)));
        EXPECT_EQ(Setting("Font Size", -1), 14);
        // The faces are not shared in the way size and colour are, so both keep their defaults,
        // and OK writes them although nobody changed them.
        EXPECT_EQ(SettingText("Normal Font"), "MS Sans Serif");
        EXPECT_EQ(SettingText("FixedSpace Font"), "Courier New");
        EXPECT_EQ(Setting("Anchor Colour", -1), static_cast<int>(RGB(0, 0, 255)));
        EXPECT_EQ(Setting("Background Colour", -1), static_cast<int>(GetSysColor(COLOR_BTNFACE)));
    }
}
