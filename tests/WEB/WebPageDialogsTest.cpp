// The windows that show what the document holds, for pages fetched from local servers: the Page
// Properties sheet for the page and for the pop-up menu's target, and the page-source window with the
// reply's bytes exactly, the header included.
#include "WEB/PageElement.h"
#include "WEB/SourceWindow.h"
#include "WEB/Url.h"
#include "WEB/WebApp.h"
#include "WEB/WebAppearancePage.h"
#include "WEB/WebDoc.h"
#include "WEB/res/WebResources.h"
#include "framework/PropSht/PropSheet.h"
#include "framework/TextView/TextView.h"
#include "framework/appearance/AppearancePage.h"
#include "platform/commctrl/PropSheet.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Starts the web program in this process for each test, loads a page from a local server or a
// file, and drives the real windows by message. Modal sheets would block the test, so an idle hook
// works them from within: it reads their texts or presses their controls while the sending call or
// DoModal is still running. Pages are opened through the document, and their bytes must have
// arrived before a window is opened on them. The message-box recorder is shared by the whole
// fixture, so a count of zero at a test's end means that no step raised a box.
class WebPageDialogsTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        ASSERT_TRUE(m_pApp->Start());
        m_pDoc = m_pApp->GetDoc();
        ASSERT_NE(m_pDoc, nullptr);
        // Cleared last, so the counts in the tests leave out whatever the start itself may have
        // shown.
        m_boxes.Clear();
    }
    void TearDown() override {
        // A hook captures locals of the test by reference, so it must not outlive them into the
        // closing of the program.
        AfxSetPropSheetIdleHook(nullptr);
        CTestWebApp::Close(m_pApp);
    }
    // Opens the URL and waits until it is the current page with nBytes received.
    void OpenAndWait(const std::string& strUrl, int nBytes) {
        auto pUrl = std::make_unique<CUrl>(strUrl.c_str());
        ASSERT_TRUE(pUrl->IsValid()) << strUrl;
        m_pDoc->OpenURL(std::move(pUrl), FALSE, CString());
        // The count includes the reply's header, as m_nUsed does. With nBytes 0 it is enough that
        // a current page exists. The assertions here leave only this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(PumpUntil([&] { return m_pDoc->GetCurrent() && m_pDoc->GetCurrent()->m_nUsed >= nBytes; },
                              20000));
    }
    // Runs the Properties command and reads the sheet's caption and its three texts (URL, type, title).
    std::vector<std::string> PropertiesShown() {
        std::vector<std::string> shown;
        AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
            // A call with the texts already read means that the sheet is still open; it is
            // destroyed instead of being read twice, which would add four more entries.
            if (!shown.empty()) {
                DestroyWindow(hSheet);
                return FALSE;
            }
            char sz[512] = {};
            GetWindowText(hSheet, sz, sizeof sz);
            shown.emplace_back(sz);
            HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            for (int nID : {IDC_PROPERTIES_URL, IDC_PROPERTIES_TYPE, IDC_PROPERTIES_TITLE}) {
                GetDlgItemText(hPage, nID, sz, sizeof sz);
                shown.emplace_back(sz);
            }
            // Posted, not sent, so the sheet handles its OK button after the hook has returned and
            // not in the middle of it.
            PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return TRUE;
        });
        // The command runs the sheet before this call returns, so the vector is complete
        // afterwards: caption, URL, type, title. If no sheet comes up it stays empty and the
        // caller's comparison fails.
        m_pApp->m_pMainWnd->SendMessage(WM_COMMAND, ID_PAGE_PROPERTIES, 0);
        AfxSetPropSheetIdleHook(nullptr);
        return shown;
    }

    // Declared before m_pApp and therefore destroyed after it.
    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestWebApp> m_pApp;
    // Borrowed from the program; not to be used once TearDown has closed it.
    CWebDoc* m_pDoc = nullptr;
};

std::vector<std::string> ViewLines(CTextView* pView) {
    std::vector<std::string> lines;
    for (int i = 0; i < pView->GetLineCount(); ++i) {
        CString str = pView->GetLineText(i);
        // Built with the explicit length, so a zero byte within a line would not cut it short in
        // the comparison.
        lines.emplace_back(str.GetString(), static_cast<size_t>(str.GetLength()));
    }
    return lines;
}

} // namespace

TEST_F(WebPageDialogsTest, PropertiesShowThePageThenThePopupTargetThenThePageAgain) {
    CNginxServer server(m_env.Root() / "nginx");
    ASSERT_TRUE(server.Start()) << server.GetError();
    const int nIndexBytes = 64; // the header and the page, more than the page alone
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(server.GetUrl("/index.html"), nIndexBytes));
    // The title as the page has it so far: its own once the page has been read, else its URL.
    const std::string strTitle = std::string(m_pDoc->GetCurrent()->GetTitle());
    typedef std::vector<std::string> TEXTS;
    EXPECT_EQ(PropertiesShown(), (TEXTS{"Properties", server.GetUrl("/index.html"), "HTML Text", strTitle}));
    // What the view's pop-up menu leaves for a link.
    m_pDoc->m_strPopupURL = server.GetUrl("/plain.txt").c_str();
    m_pDoc->m_strPopupTitle = "Unknown";
    m_pDoc->m_strPopupType = "Unknown";
    EXPECT_EQ(PropertiesShown(), (TEXTS{"Properties", server.GetUrl("/plain.txt"), "Unknown", "Unknown"}));
    // Only the URL is emptied; the pop-up's title and type still say "Unknown". That the page's
    // own texts come back shows that the URL alone decides which of the two the sheet describes.
    m_pDoc->m_strPopupURL.Empty();
    EXPECT_EQ(PropertiesShown(), (TEXTS{"Properties", server.GetUrl("/index.html"), "HTML Text", strTitle}));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebPageDialogsTest, SourceWindowsShowTheReplyBytesExactly) {
    CScriptedServer server;
    ASSERT_TRUE(server.Start());
    // Bytes that are not UTF-8, a long line and a bare CR among them.
    const std::string strLong(5000, 'x');
    // The hex escapes end where they should because 't' is not a hex digit. The body has 20 + 2 +
    // 6 + 2 + 5000 + 2 + 3 = 5035 bytes, which is the Content-Length sent; with 62 bytes of header
    // and the 4 of the blank line the reply comes to 5101.
    const std::string strBody = "<title>Bytes</title>\r\n\xE9t\xE9 \xFF\xFE\r\n" + strLong + "\r\nend";
    const std::string strHeader =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(strBody.size());
    server.Queue(strHeader + "\r\n\r\n" + strBody);
    const std::string strReply = strHeader + "\r\n\r\n" + strBody;
    // Waiting for the full reply matters here: a source window opened on a part of it would lack
    // the last lines.
    ASSERT_NO_FATAL_FAILURE(OpenAndWait("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/b.html",
                                        static_cast<int>(strReply.size())));
    CWebObject* pPage = m_pDoc->GetCurrent();
    ASSERT_NE(pPage, nullptr);
    // Checks the buffer first, so that a later mismatch in the view can be laid to the window and
    // not to the loading.
    ASSERT_EQ(std::string(pPage->m_pBuffer.get(), static_cast<size_t>(pPage->m_nUsed)),
              strHeader + "\r\n\r\n" + strBody);

    std::vector<SourceWindow*> windows;
    for (int i = 0; i < 2; ++i) {
        auto* pWindow = new SourceWindow;
        // Both windows are opened on the same page, and each must get a window of its own.
        ASSERT_TRUE(pWindow->OpenSource(pPage));
        windows.push_back(pWindow);
    }
    ASSERT_NE(windows[0]->m_hWnd, windows[1]->m_hWnd);
    for (SourceWindow* pWindow : windows) {
        char szTitle[256] = {};
        pWindow->GetWindowText(szTitle, sizeof szTitle);
        EXPECT_EQ(std::string(szTitle), "Source for " + std::string(pPage->GetTitle()));
        auto* pView = dynamic_cast<CTextView*>(pWindow->GetActiveView());
        ASSERT_NE(pView, nullptr);
        EXPECT_FALSE(pView->m_bFollowEnd);
        EXPECT_EQ(pView->GetDlgCtrlID(), IDR_SOURCE_WINDOW);
        // Eight lines from 5101 bytes: three of header, the empty one that ends it, and four of
        // body. The CR LF pairs are not part of the lines, and "end" counts although no line break
        // follows it.
        EXPECT_EQ(ViewLines(pView),
                  (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Type: text/html",
                                            "Content-Length: " + std::to_string(strBody.size()), "",
                                            "<title>Bytes</title>", "\xE9t\xE9 \xFF\xFE", strLong, "end"}));
        // The long line is one row whatever the width.
        EXPECT_EQ(pView->GetRowCount(), pView->GetLineCount());
    }
    // Closed by its File menu's Close; the other stays.
    const HWND hFirst = windows[0]->m_hWnd;
    windows[0]->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hFirst));
    EXPECT_TRUE(IsWindow(windows[1]->m_hWnd));
    windows[1]->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebPageDialogsTest, SourceOfAPageWithoutBytesIsOneEmptyLine) {
    const std::string strPath = (m_env.TempDir() / "empty.html").string();
    {
        // Opening for writing and closing at once leaves a file of zero length, and the block ends
        // before the page is loaded.
        std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fclose(pFile);
    }
    // A file has no reply header, so there is no byte count to wait for and 0 is passed.
    ASSERT_NO_FATAL_FAILURE(OpenAndWait("file:///" + AfxWindowsPath(strPath), 0));
    auto* pWindow = new SourceWindow;
    ASSERT_TRUE(pWindow->OpenSource(m_pDoc->GetCurrent()));
    auto* pView = dynamic_cast<CTextView*>(pWindow->GetActiveView());
    ASSERT_NE(pView, nullptr);
    // No bytes still make one line, an empty one, and not an empty list.
    EXPECT_EQ(ViewLines(pView), (std::vector<std::string>{""}));
    pWindow->SendMessage(WM_CLOSE, 0, 0);
}

// The element of the page on display, counting what the Appearance page asks of it.
class CCountingElement : public CPageElement {
public:
    explicit CCountingElement(CWebObject* pOwner) : CPageElement(pOwner) {}
    void ReadDisplaySettings() override {
        CWinApp* pApp = AfxGetApp();
        // The default of -1 turns into 0xFFFFFFFF, which RGB never yields, so a value not yet
        // written cannot pass for a colour.
        m_crLinkRead = static_cast<COLORREF>(pApp->GetProfileInt("Settings", "Anchor Colour", -1));
        m_crTextRead = static_cast<COLORREF>(pApp->GetProfileInt("Settings", "Text Colour", -1));
        ++m_nReads;
    }
    // Adds the reads so far instead of counting calls: a redraw before the read adds 0, one after
    // a single read adds 1, and two after it would give 2.
    void Redraw() override { m_nRedrawsAfterRead += m_nReads; }
    int m_nReads = 0;
    int m_nRedrawsAfterRead = 0;
    COLORREF m_crLinkRead = 0, m_crTextRead = 0;
};

TEST_F(WebPageDialogsTest, AppearanceAppliedReachesThePageOnDisplay) {
    CNginxServer server(m_env.Root() / "nginx");
    ASSERT_TRUE(server.Start()) << server.GetError();
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(server.GetUrl("/index.html"), 64));
    CWebObject* pCurrent = m_pDoc->GetCurrent();
    // Replaces the page's own element. The page owns the new one, and pElement below stays valid
    // only as long as the page keeps it.
    pCurrent->m_pElement = std::make_unique<CCountingElement>(pCurrent);
    auto* pElement = static_cast<CCountingElement*>(pCurrent->m_pElement.get());
    // The anchor colour and then the text colour through the colour dialog, OK.
    CCommonDialogRecorder dialogs;
    // Queued in the order in which the actions below press the colour button: anchor first,
    // standard text second.
    dialogs.QueueColour(RGB(200, 0, 0));
    dialogs.QueueColour(RGB(0, 90, 0));
    // Declared before the sheet, which is given its address, so that it is destroyed after it.
    CWebAppearancePage page;
    CPropSheet sheet(IDS_WEB_OPTIONS, nullptr, 0);
    sheet.AddPage(&page);
    std::vector<std::function<void(HWND)>> actions;
    auto choose = [](HWND hPage, int nItem) {
        SendDlgItemMessage(hPage, IDC_APPEARANCE_ITEM, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
        // CB_SETCURSEL does not notify the parent, so the page would not learn of the new choice
        // without this CBN_SELCHANGE.
        SendMessage(hPage, WM_COMMAND, MAKEWPARAM(IDC_APPEARANCE_ITEM, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(hPage, IDC_APPEARANCE_ITEM)));
    };
    auto colour = [](HWND hPage) {
        SendMessage(hPage, WM_COMMAND, MAKEWPARAM(IDC_APPEARANCE_COLOUR, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hPage, IDC_APPEARANCE_COLOUR)));
    };
    // The actions take page.m_hWnd when they run and not here, since the page has no window until
    // the sheet is up.
    actions.push_back([&](HWND) { choose(page.m_hWnd, page.m_nAnchorItem); });
    actions.push_back([&](HWND) { colour(page.m_hWnd); });
    actions.push_back([&](HWND) { choose(page.m_hWnd, page.m_nStandardItem); });
    actions.push_back([&](HWND) { colour(page.m_hWnd); });
    actions.push_back([](HWND hSheet) { PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_OK, 0); });
    size_t nNext = 0;
    // One action per idle call, so the sheet can deal with the messages of one step before the
    // next. Should it still be open after the fifth, it is destroyed so that DoModal cannot hang.
    AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
        if (nNext < actions.size()) {
            actions[nNext++](hSheet);
            return TRUE;
        }
        DestroyWindow(hSheet);
        return FALSE;
    });
    EXPECT_EQ(sheet.DoModal(), 1);
    AfxSetPropSheetIdleHook(nullptr);
    // Shows that all five steps ran; a sheet that ended early would leave nNext smaller.
    EXPECT_EQ(nNext, actions.size());
    // Read once, after the values were written, then drawn anew.
    EXPECT_EQ(pElement->m_nReads, 1);
    EXPECT_EQ(pElement->m_nRedrawsAfterRead, 1);
    // As a COLORREF has red in its lowest byte, this is 200, and the text colour is 90 * 256 =
    // 23040.
    EXPECT_EQ(pElement->m_crLinkRead, RGB(200, 0, 0));
    EXPECT_EQ(pElement->m_crTextRead, RGB(0, 90, 0));
    EXPECT_EQ(m_pApp->GetProfileInt("Settings", "Anchor Colour", -1), static_cast<int>(RGB(200, 0, 0)));
}
