// Tests of the Cache page on the framework's sheet: what it shows of the settings, what OK writes and
// the cache then reads, the days field that follows "After", and Clear Now.
#include "WEB/WebCachePage.h"

#include "WEB/WebCache.h"
#include "framework/PropSht/PropSheet.h"
#include "platform/commctrl/CommCtrl.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/ScrollBar.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// ID 1 is the number that RunSheet gives to CPropSheet.
const ORV_STRINGENTRY g_strings[] = {{1, "Web Options"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0};

typedef std::function<void(HWND hPage)> ACTION;

class WebCachePageTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_NE(AfxRegisterResourceTable(&g_table), nullptr);
        // The key comes first, because the profile values written below are stored under it. They
        // are the state that the first test expects the page to show: mode 1, 30 percent, expiry
        // after 7 days.
        m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        m_app.WriteProfileInt("Settings", "Cache Mode", 1);
        m_app.WriteProfileInt("Settings", "Cache Size", 30);
        m_app.WriteProfileInt("Settings", "Cache Expiry", 1);
        m_app.WriteProfileInt("Settings", "Cache Expiry Time", 7);
        std::filesystem::create_directories(m_folder);
    }
    // Clears the hook again in case a test left RunSheet early, since the hook refers to locals of
    // that call.
    void TearDown() override { AfxSetPropSheetIdleHook(nullptr); }

    // Runs the sheet with the page, one action per idle moment on the page's window.
    INT_PTR RunSheet(CWebCachePage& page, std::vector<ACTION> actions) {
        CPropSheet sheet(1);
        EXPECT_TRUE(sheet.AddPage(&page));
        size_t nNext = 0;
        // Each call runs one action, so the sheet handles its messages between two of them. Once
        // the actions have run out, the hook destroys the sheet, so a list that presses no button
        // still comes to an end.
        AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
            if (nNext < actions.size()) {
                actions[nNext++](reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
                return TRUE;
            }
            DestroyWindow(hSheet);
            return FALSE;
        });
        const INT_PTR nResult = sheet.DoModal();
        // The lambda holds nNext and actions by reference, so it must be gone before this function
        // returns.
        AfxSetPropSheetIdleHook(nullptr);
        return nResult;
    }
    static ACTION Click(int nID) {
        return [nID](HWND hPage) { SendMessage(GetDlgItem(hPage, nID), BM_CLICK, 0, 0); };
    }
    // Posts the message instead of sending it, so the action returns before the sheet handles the
    // button and perhaps closes.
    static ACTION Press(int nButton) {
        return [nButton](HWND hPage) {
            PostMessage(GetParent(hPage), PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
        };
    }
    // The buffer starts empty and holds 63 characters and the closing zero; longer text is cut.
    static std::string Text(HWND hPage, int nID) {
        char sz[64] = "";
        GetDlgItemText(hPage, nID, sz, sizeof sz);
        return sz;
    }

    CWinApp m_app{"web"};
    std::filesystem::path m_folder = m_env.Root() / "cache";
};

TEST_F(WebCachePageTest, ShowsTheSettingsAndOkWritesWhatTheUserChose) {
    // Built after SetUp has written the profile, from which it takes mode 1.
    CWebCache cache(CString(AfxWindowsPath(m_folder.string())));
    EXPECT_EQ(1, cache.m_nMode);
    CWebCachePage page(&cache);
    std::vector<std::string> seen;
    const INT_PTR nResult = RunSheet(
        page, {[&](HWND hPage) {
                   // Gives one line for the page's first state, "11|7|1|30|30%": buttons 1005 and
                   // 1009 checked, 7 days, the days field enabled, the track bar at 30 and its
                   // label.
                   seen.push_back(std::to_string(IsDlgButtonChecked(hPage, 1005)) +
                                  std::to_string(IsDlgButtonChecked(hPage, 1009)) + "|" + Text(hPage, 1011) +
                                  "|" + std::to_string(IsWindowEnabled(GetDlgItem(hPage, 1011))) + "|" +
                                  std::to_string(SendDlgItemMessage(hPage, 1013, TBM_GETPOS, 0, 0)) + "|" +
                                  Text(hPage, 1019));
               },
               Click(1010),
               [&](HWND hPage) { seen.push_back(std::to_string(IsWindowEnabled(GetDlgItem(hPage, 1011)))); },
               Click(1009),
               [&](HWND hPage) { seen.push_back(std::to_string(IsWindowEnabled(GetDlgItem(hPage, 1011)))); },
               Click(1010),
               [](HWND hPage) {
                   // The user drags the track bar to 45.
                   HWND hTrack = GetDlgItem(hPage, 1013);
                   // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that
                   // a real drag causes is sent by hand. The label changes to "45%" in answer to
                   // it.
                   SendMessage(hTrack, TBM_SETPOS, TRUE, 45);
                   SendMessage(hPage, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 45),
                               reinterpret_cast<LPARAM>(hTrack));
               },
               [&](HWND hPage) { seen.push_back(Text(hPage, 1019)); }, Click(1004),
               [](HWND hPage) { SetDlgItemText(hPage, 1011, "12"); }, Press(PSBTN_OK)});
    EXPECT_EQ(1, nResult);
    // Between the first state and the label stand the days field's two changes: button 1010
    // disables it ("0") and 1009 enables it again ("1").
    EXPECT_EQ((std::vector<std::string>{"11|7|1|30|30%", "0", "1", "45%"}), seen);
    // A missing value would come back as the default, -1, which as an unsigned number equals none
    // of the expected ones.
    EXPECT_EQ(0u, m_app.GetProfileInt("Settings", "Cache Mode", -1));
    EXPECT_EQ(45u, m_app.GetProfileInt("Settings", "Cache Size", -1));
    EXPECT_EQ(2u, m_app.GetProfileInt("Settings", "Cache Expiry", -1));
    // The 12 days are written although the choice is expiry with the session, whose button had
    // disabled the field.
    EXPECT_EQ(12u, m_app.GetProfileInt("Settings", "Cache Expiry Time", -1));
    // OK also changes the live cache object, which is not built again here.
    EXPECT_EQ(CWebCache::MODE_NONE, cache.m_nMode);
    EXPECT_EQ(45, cache.m_nSizeLimit);
    EXPECT_EQ(CWebCache::EXPIRY_SESSION, cache.m_nExpiryMode);

    // Cancel writes nothing.
    CWebCachePage again(&cache);
    // Button 1006 is clicked first so that there is a change to lose; the stored mode stays 0.
    EXPECT_EQ(0, RunSheet(again, {Click(1006), Press(PSBTN_CANCEL)}));
    EXPECT_EQ(0u, m_app.GetProfileInt("Settings", "Cache Mode", -1));
}

TEST_F(WebCachePageTest, ClearNowAsksEmptiesOnYesAndIsDoneEitherWay) {
    for (int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer);
        CWebCache cache(CString(AfxWindowsPath(m_folder.string())));
        // Set on the object itself, so that Store takes the body whatever the profile says.
        cache.m_nMode = CWebCache::MODE_ALL;
        cache.m_nSizeLimit = 100;
        // On the second pass the folder still holds the entry that "No" left, and Store returns
        // TRUE for a URL it already keeps.
        ASSERT_TRUE(cache.Store(CUrl("http://h/a"), "text/html", "body", 4));
        CMessageBoxRecorder boxes;
        // Queued before the sheet runs, because the box comes up inside the click and needs its
        // answer there.
        boxes.QueueAnswer(nAnswer);
        CWebCachePage page(&cache);
        // Starts as TRUE, so the check below fails if the action that reads the button did not
        // run.
        BOOL bEnabledAfter = TRUE;
        RunSheet(page,
                 {Click(1015), [&](HWND hPage) { bEnabledAfter = IsWindowEnabled(GetDlgItem(hPage, 1015)); },
                  Press(PSBTN_CANCEL)});
        ASSERT_EQ(1, boxes.GetCount());
        EXPECT_STREQ("This will permanently clear all items currently in the cache.  Continue?",
                     boxes.GetLast().strText);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO), boxes.GetLast().GetButtons());
        EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), boxes.GetLast().GetIcon());
        EXPECT_FALSE(bEnabledAfter);
        // "No" leaves the index and the body of slot 0 on disk, and "Yes" deletes both. The button
        // is disabled after either answer.
        EXPECT_EQ(nAnswer == IDNO, std::filesystem::exists(m_folder / "WebCache.Idx"));
        EXPECT_EQ(nAnswer == IDNO, std::filesystem::exists(m_folder / "WebCache.0"));
    }
}

} // namespace
