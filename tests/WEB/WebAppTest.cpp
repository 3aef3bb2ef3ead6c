// The web application: first-run settings, the start page, the command-line URL or document, the
// tool-bar hooks, and the real program fetching a page from a real server.
#include "WEB/WebApp.h"
#include "WEB/Url.h"
#include "WEB/WebDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/StdIds.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/suitelibs/AniBar.h"
#include "platform/suitelibs/ComboBar.h"
#include "platform/suitelibs/ToolBarState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The browser started in this process with the command line given.
// The body of a retrieval as received.
std::string Body(const CWebObject& object) {
    // The length is passed because a body may hold zero bytes, where a copy of a plain C string
    // would stop. A null body reads as empty, so a comparison fails with a message instead of
    // crashing.
    return object.GetBody() ? std::string(object.GetBody(), static_cast<size_t>(object.GetBodyLength()))
                            : std::string();
}

// Fixture for tests that run the browser inside the test process. It owns one application at a
// time and records the message boxes, so that a test can count them and read their text. MakeApp
// stops after InitApplication. Tests write their profile settings next and then call InitInstance
// themselves, because the start page is chosen there from those settings.
class WebAppTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    // TearDown also runs after a failed ASSERT, and before the fixture's members are destroyed, so
    // the message box recorder still exists while the application closes.
    void TearDown() override { CTestWebApp::Close(m_pApp); }
    // The returned reference points into m_pApp and dangles after the next MakeApp or reset. The
    // new application is constructed before the assignment destroys the old one, so a test that
    // starts a second one resets m_pApp first to keep the two from overlapping.
    CTestWebApp& MakeApp(const char* pszCmdLine) {
        m_pApp = std::make_unique<CTestWebApp>(pszCmdLine);
        EXPECT_TRUE(m_pApp->InitApplication());
        return *m_pApp;
    }

    // Declared before m_pApp, so that it is destroyed after it.
    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestWebApp> m_pApp;
};

TEST_F(WebAppTest, FirstRunWritesTheFourCacheValuesOnlyWhenCacheModeIsMissing) {
    struct Case {
        const char* pszName;
        int nStoredMode; // INT_MIN: not stored
        int nExpectedMode;
        int nExpectedSize; // -5: still missing
    };
    // Cache Mode alone decides. When it is missing or -1, all four values are written: mode 2,
    // size 10, expiry time 365 and expiry 0. A stored mode of 0 is a real choice, so it stays and
    // the size remains missing.
    const Case cases[] = {
        {"empty profile", INT_MIN, 2, 10},
        {"stored -1 counts as missing", -1, 2, 10},
        {"present mode, missing size: nothing written", 0, 0, -5},
    };
    for (const Case& c : cases) {
        CTestWebApp& app = MakeApp("");
        // A null entry name deletes the whole section. The cases share one profile, so without
        // this the last case would read the size 10 written by the case before it instead of -5.
        app.WriteProfileString("Settings", nullptr, nullptr); // a clean section for each case
        if (c.nStoredMode != INT_MIN)
            app.WriteProfileInt("Settings", "Cache Mode", c.nStoredMode);
        app.WriteFirstRunSettings();
        // The fallbacks -7 and -5 are values that are never stored here, so a missing value cannot
        // be mistaken for a stored one, not even for -1 or 0.
        EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Cache Mode", -7)), c.nExpectedMode)
            << c.pszName;
        EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Cache Size", -5)), c.nExpectedSize)
            << c.pszName;
        if (c.nExpectedSize == 10) {
            EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Cache Expiry Time", -5)), 365)
                << c.pszName;
            EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Cache Expiry", -5)), 0) << c.pszName;
        } else {
            EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Cache Expiry Time", -5)), -5)
                << c.pszName;
        }
        // Ends this application before the next pass constructs its own.
        m_pApp.reset();
    }
}

// Each start-up runs in its own process (CTest), so the start-page cases are one test each.
struct StartCase {
    const char* pszName;
    int nMethod; // -1: not stored
    // Newest entry of the history list, the one that method 1 opens. Null leaves it unwritten.
    const char* pszHistory0;
    // The address that method 3 opens. Null leaves it unwritten.
    const char* pszStartingURL;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// StartCase. Without it a failure would print the raw bytes of the struct, pointers included.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.pszName;
}

// WebAppTest already brings in the GoogleTest base class, so only the parameter interface is added
// here. TestWithParam would bring in that base a second time.
class WebStartPageTest : public WebAppTest, public ::testing::WithParamInterface<StartCase> {};

// Covers the starts that must end with an empty document, with neither a fetch nor a message.
TEST_P(WebStartPageTest, OpensNothingAndSaysNothing) {
    const StartCase& c = GetParam();
    CTestWebApp& app = MakeApp("");
    // The settings have to be stored before InitInstance, which picks the start page from them.
    if (c.nMethod >= 0)
        app.WriteProfileInt("Settings", "Starting Method", c.nMethod);
    if (c.pszHistory0)
        app.WriteProfileString("History List", "HistoryList0", c.pszHistory0);
    if (c.pszStartingURL)
        app.WriteProfileString("Settings", "Starting URL", c.pszStartingURL);
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    // The document itself exists even when there is no page to open.
    EXPECT_FALSE(pDoc->HasURL());
    EXPECT_EQ(pDoc->GetPending(), nullptr);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// Methods 0, 2 and 7 come with a usable address, to show that it is ignored. "http:" has no host
// and is invalid; as a stored start page it is passed over silently, whereas the same text on the
// command line brings up a warning and ends the start. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Blank, WebStartPageTest,
                         ::testing::Values(StartCase{"MissingMethod", -1, nullptr, nullptr},
                                           StartCase{"Method2", 2, "http://127.0.0.1:9/",
                                                     "http://127.0.0.1:9/"},
                                           StartCase{"Method1EmptyHistory", 1, nullptr, nullptr},
                                           StartCase{"Method3InvalidURL", 3, nullptr, "http:"},
                                           StartCase{"Method0", 0, nullptr, "http://127.0.0.1:9/"},
                                           StartCase{"Method7", 7, nullptr, "http://127.0.0.1:9/"}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(WebAppTest, StartingMethodNamesTheStartText) {
    CTestWebApp& app = MakeApp("");
    app.WriteProfileString("History List", "HistoryList0", "http://127.0.0.1:9/last.html");
    app.WriteProfileString("Settings", "Starting URL", "http://127.0.0.1:9/start.html");
    // Both addresses are stored throughout, so a method that read the wrong one would show up.
    // Method 1 takes the history entry, method 3 the starting URL, and the others give an empty
    // text.
    const std::pair<int, const char*> cases[] = {
        {1, "http://127.0.0.1:9/last.html"}, {3, "http://127.0.0.1:9/start.html"}, {0, ""}, {2, ""}, {7, ""}};
    for (const auto& [nMethod, pszText] : cases) {
        // The setting changes under a running application, so GetStartText has to read the profile
        // anew on each call.
        app.WriteProfileInt("Settings", "Starting Method", nMethod);
        EXPECT_EQ(std::string(app.GetStartText()), pszText) << nMethod;
    }
}

TEST_F(WebAppTest, StartPageFromHistoryBecomesTheDocumentsURL) {
    CTestWebApp& app = MakeApp("");
    app.WriteProfileInt("Settings", "Starting Method", 1);
    app.WriteProfileString("History List", "HistoryList0", "http://127.0.0.1:9/last.html");
    // Title0 belongs to HistoryList0 by its number. HistoryList1 gets no title.
    app.WriteProfileString("History List", "Title0", "Last");
    app.WriteProfileString("History List", "HistoryList1", "http://127.0.0.1:9/older.html");
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    // Checked first, so that GetURL is not read on a document without a URL.
    ASSERT_TRUE(pDoc->HasURL());
    EXPECT_STREQ(pDoc->GetURL(), "http://127.0.0.1:9/last.html");
    EXPECT_TRUE(pDoc->IsModified());
    // The URL box was filled from the history list, newest first.
    CComboBar* pCombo = app.GetComboBar();
    ASSERT_NE(pCombo, nullptr);
    // An ASSERT, because the entries are read by index below.
    ASSERT_EQ(pCombo->GetEntryCount(), 2);
    EXPECT_EQ(std::string(pCombo->GetEntryText(0)), "http://127.0.0.1:9/last.html");
    EXPECT_EQ(std::string(pCombo->GetEntryTitle(0)), "Last");
    EXPECT_EQ(std::string(pCombo->GetEntryText(1)), "http://127.0.0.1:9/older.html");

    // Text entered in the URL box reaches the document, which opens it.
    pCombo->OnEntered("http://127.0.0.1:9/typed.html", -1);
    // No events are pumped in between: the document already carries the typed address when
    // OnEntered returns, before a reply could have come.
    EXPECT_STREQ(pDoc->GetURL(), "http://127.0.0.1:9/typed.html");
    EXPECT_TRUE(pDoc->IsUserChanged());
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebAppTest, InvalidCommandLineURLShowsTheWarningAndEndsTheStart) {
    CTestWebApp& app = MakeApp("http:");
    // InitInstance returns FALSE here, unlike the start with the same invalid text stored as the
    // starting URL, which goes on with an empty document.
    EXPECT_FALSE(app.InitInstance());
    // An ASSERT, since the record at index 0 is read next.
    ASSERT_EQ(m_boxes.GetCount(), 1);
    MessageBoxRecord box = m_boxes.GetAt(0);
    EXPECT_EQ(std::string(box.strText), "The URL is invalid, unable to start web.");
    EXPECT_EQ(box.GetIcon(), static_cast<UINT>(MB_ICONEXCLAMATION));
    // The empty first document was made before the check.
    ASSERT_NE(app.GetDoc(), nullptr);
    EXPECT_FALSE(app.GetDoc()->HasURL());
}

TEST_F(WebAppTest, ValidCommandLineURLIsOpened) {
    CTestWebApp& app = MakeApp("http://127.0.0.1:9/page.html");
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetDoc(), nullptr);
    // The address is the document's as soon as InitInstance returns. The test does not wait for
    // the fetch, so nothing has to listen on that port.
    EXPECT_STREQ(app.GetDoc()->GetURL(), "http://127.0.0.1:9/page.html");
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebAppTest, DriveLetterArgumentOpensAsADocumentNotAsAURL) {
    // Builds a Windows path for a file in the test's own folder: "/tmp/t/saved.web" becomes
    // "Z:\tmp\t\saved.web". The colon after the drive letter is what could make such an argument
    // look like a URL with a scheme.
    std::string strFile = "Z:" + (m_env.Root() / "saved.web").string();
    for (char& c : strFile)
        if (c == '/')
            c = '\\';
    {
        // A page saved as a ".web" document keeps its URL.
        CTestWebApp& app = MakeApp("");
        ASSERT_TRUE(app.InitInstance());
        CWebDoc* pDoc = app.GetDoc();
        ASSERT_NE(pDoc, nullptr);
        // The page is never fetched. Opening it just gives the document a URL that can be saved.
        pDoc->OpenURL(std::make_unique<CUrl>("http://127.0.0.1:9/saved.html"), FALSE, CString());
        ASSERT_TRUE(pDoc->OnSaveDocument(strFile.c_str()));
        // TearDown closes only the application that is current at the end, so this one is taken
        // down by hand before the second is made. The inner block also ends the life of the
        // reference to it.
        app.m_pMainWnd->DestroyWindow();
        m_pApp.reset();
    }
    CTestWebApp& app = MakeApp(strFile.c_str());
    // Already set before InitInstance: the argument has been classed as a file by then.
    EXPECT_TRUE(app.m_bFileArgument);
    EXPECT_TRUE(app.InitInstance());
    // The streamed text is evaluated only on failure, when at least one box has been recorded, so
    // index 0 exists whenever it is read.
    EXPECT_EQ(m_boxes.GetCount(), 0) << m_boxes.GetAt(0).strText;
    ASSERT_NE(app.GetDoc(), nullptr);
    ASSERT_TRUE(app.GetDoc()->HasURL());
    // The URL can only have come from the file, because the command line held nothing but its
    // path.
    EXPECT_STREQ(app.GetDoc()->GetURL(), "http://127.0.0.1:9/saved.html");
}

TEST_F(WebAppTest, ToolBarHooksDescribeTheBrowsersBars) {
    CTestWebApp& app = MakeApp("");
    UINT nBitmap = 0;
    const UINT* pButtons = nullptr;
    int nButtons = 0;
    // All three arguments are filled in by reference, and the call works before InitInstance.
    app.GetToolBarInfo(nBitmap, pButtons, nButtons);
    EXPECT_EQ(nBitmap, 128u);
    ASSERT_EQ(nButtons, 16);
    // The order counts as much as the values, because the bar gives the button at position i the
    // i-th picture of the strip.
    const std::vector<UINT> expected = {57600, 57601, 57603, 32788, 57607, 57608, 57634, 57636,
                                        32794, 32786, 32800, 32799, 57668, 57611, 57642, 32798};
    EXPECT_EQ(std::vector<UINT>(pButtons, pButtons + nButtons), expected);

    // The URL box and the animation bar are asked for after this call, not before it.
    ASSERT_TRUE(app.InitInstance());
    CComboBar* pCombo = app.GetComboBar();
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(std::string(pCombo->GetLabel()), "&URL:");
    EXPECT_EQ(std::string(pCombo->GetSecondText()), "History List");
    CAniBar* pAni = app.GetAniBar();
    ASSERT_NE(pAni, nullptr);
    // An ASSERT, because the entry at index 3 is read next.
    ASSERT_EQ(pAni->GetAnimations().size(), 4u);
    EXPECT_EQ(pAni->GetAnimations()[3].nResID, 161u);
}

// The bar cuts one square picture per button out of the strip; a short strip or an empty square
// would leave a button with the drawn letter instead.
TEST_F(WebAppTest, ToolBarStripHoldsAVisiblePictureForEveryButton) {
    CTestWebApp& app = MakeApp("");
    UINT nBitmap = 0;
    const UINT* pButtons = nullptr;
    int nButtons = 0;
    app.GetToolBarInfo(nBitmap, pButtons, nButtons);
    // The strip is found by the bitmap number, so 128 gives ":/bitmaps/128.png". Converting to
    // ARGB32 makes the alpha values readable in the same way whatever format the picture was
    // stored in.
    const QImage strip =
        QImage(QString(":/bitmaps/%1.png").arg(nBitmap)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(strip.isNull());
    // The pictures are square, so the height also gives the width of one of them. With 16 buttons,
    // a strip 16 pixels high has to be 256 wide.
    const int nSide = strip.height();
    ASSERT_GT(nSide, 0);
    EXPECT_EQ(strip.width(), nButtons * nSide);
    // The second condition keeps the loop inside a strip that is too short. The width check above
    // has already reported it, and reading pixels outside the image would add nothing.
    for (int i = 0; i < nButtons && (i + 1) * nSide <= strip.width(); ++i) {
        // Only fully opaque pixels count, so a square holding nothing but faint or transparent
        // ones is reported as empty.
        int nOpaque = 0;
        for (int y = 0; y < nSide; ++y)
            for (int x = i * nSide; x < (i + 1) * nSide; ++x)
                nOpaque += qAlpha(strip.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(nOpaque, 0) << "button " << pButtons[i];
    }
}

TEST_F(WebAppTest, MenuAndAcceleratorsOfTheTemplateAndOfTheInPlaceState) {
    MakeApp("");
    // One number names both a menu and an accelerator table, so each is looked up twice: 128 for
    // the template and 143 for the in-place state.
    for (UINT nID : {128u, 143u}) {
        EXPECT_NE(FindMenuTemplate(GetModuleHandle(nullptr), nID), nullptr) << nID;
        EXPECT_NE(FindAcceleratorTable(GetModuleHandle(nullptr), nID), nullptr) << nID;
    }
}

// Follows one page from the command line through the fetch into the document, the page list, the
// stored history and the URL box, and then uses the shown page to test fragments and credentials.
TEST_F(WebAppTest, CommandLinePageIsFetchedAndBecomesCurrent) {
    CNginxServer server(m_env.Root() / "site");
    ASSERT_TRUE(server.Start()) << server.GetError();
    std::string strUrl = server.GetUrl("/");
    CTestWebApp& app = MakeApp(strUrl.c_str());
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    // Runs the event loop for up to 20 seconds. The condition asks for the end signal as well as a
    // current page, because the status and the body compared below must be final.
    ASSERT_TRUE(
        PumpUntil([pDoc] { return pDoc->GetCurrent() && pDoc->GetCurrent()->m_bEndSignalled; }, 20000));
    EXPECT_EQ(pDoc->GetPending(), nullptr);
    EXPECT_STREQ(pDoc->GetURL(), strUrl.c_str());
    // The server's page itself, not an error reply in its place.
    EXPECT_EQ(pDoc->GetCurrent()->m_nStatusCode, 200);
    EXPECT_EQ(Body(*pDoc->GetCurrent()), ReadWholeFile(server.GetDocRoot() / "index.html"));
    // Entered once into both lists; the URL box shows it at its head.
    ASSERT_EQ(pDoc->GetPageCount(), 1);
    EXPECT_EQ(std::string(pDoc->GetPageListEntry(0)), strUrl);
    EXPECT_EQ(std::string(app.GetProfileString("History List", "HistoryList0", "")), strUrl);
    ASSERT_NE(app.GetComboBar(), nullptr);
    EXPECT_EQ(std::string(app.GetComboBar()->GetEntryText(0)), strUrl);
    EXPECT_FALSE(pDoc->GetStatus().m_strText.IsEmpty());
    EXPECT_EQ(m_boxes.GetCount(), 0);

    // A fragment of the shown page only moves within it: same object, no new list entry.
    CWebObject* pShown = pDoc->GetCurrent();
    // Nothing is waited for: the same object, no pending one and an unchanged page count, directly
    // after the call, show that no fetch was begun.
    pDoc->OpenURL(std::make_unique<CUrl>((strUrl + "#part").c_str()), FALSE, CString());
    EXPECT_EQ(pDoc->GetCurrent(), pShown);
    EXPECT_EQ(pDoc->GetPending(), nullptr);
    EXPECT_EQ(pDoc->GetPageCount(), 1);

    // Credentials stay for the same host and go for any other.
    pDoc->SetCredentials("ann", "secret", CWebObject::GetOrigin(CUrl(strUrl.c_str())));
    pDoc->OpenURL(std::make_unique<CUrl>(server.GetUrl("/other.html").c_str()), FALSE, CString());
    EXPECT_EQ(std::string(pDoc->m_strUser), "ann");
    // The port is the server's own, so the host name is what makes this another origin. The user
    // and the password must be gone when OpenURL returns, before a reply could have come.
    std::string strOtherHost = "http://localhost:" + std::to_string(server.GetPort()) + "/";
    pDoc->OpenURL(std::make_unique<CUrl>(strOtherHost.c_str()), FALSE, CString());
    EXPECT_EQ(std::string(pDoc->m_strUser), "");
    EXPECT_EQ(std::string(pDoc->m_strPassword), "");
}

// The check above against a reply that is not the page: the server's own answer for a missing one.
TEST_F(WebAppTest, AMissingCommandLinePageShowsTheServersAnswer) {
    CNginxServer server(m_env.Root() / "site");
    ASSERT_TRUE(server.Start()) << server.GetError();
    std::string strUrl = server.GetUrl("/missing.html");
    CTestWebApp& app = MakeApp(strUrl.c_str());
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(
        PumpUntil([pDoc] { return pDoc->GetCurrent() && pDoc->GetCurrent()->m_bEndSignalled; }, 20000));
    EXPECT_STREQ(pDoc->GetURL(), strUrl.c_str());
    // An error reply still becomes the current page. Only the status code and the body tell it
    // from the page that was asked for.
    EXPECT_EQ(pDoc->GetCurrent()->m_nStatusCode, 404);
    const std::string strBody = Body(*pDoc->GetCurrent());
    EXPECT_NE(strBody.find("<title>404 Not Found</title>"), std::string::npos) << strBody;
    EXPECT_EQ(strBody.find("Hello"), std::string::npos);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebAppTest, RefusedConnectionCancelsThePendingPage) {
    // A port that was just free: nothing listens there.
    int nPort = 0;
    {
        CNginxServer server(m_env.Root() / "site");
        ASSERT_TRUE(server.Start()) << server.GetError();
        // Read while the server is still running. After Stop the number stays known but nothing
        // answers there.
        nPort = server.GetPort();
        server.Stop();
    }
    std::string strUrl = "http://127.0.0.1:" + std::to_string(nPort) + "/";
    CTestWebApp& app = MakeApp(strUrl.c_str());
    // The start succeeds although the connection will fail, since the refusal arrives later,
    // through the event loop.
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    // No earlier page exists to fall back on, so cancelling the pending one leaves the document
    // without a URL, and that is the sign waited for.
    ASSERT_TRUE(PumpUntil([pDoc] { return !pDoc->HasURL(); }, 20000));
    EXPECT_EQ(pDoc->GetPending(), nullptr);
    EXPECT_EQ(pDoc->GetCurrent(), nullptr);
    // A page enters the two lists once it is current, so a refused one must leave no trace in
    // either the page list or the stored history.
    EXPECT_EQ(pDoc->GetPageCount(), 0);
    EXPECT_EQ(std::string(app.GetProfileString("History List", "HistoryList0", "")), "");
    EXPECT_NE(std::string(pDoc->GetStatus().m_strText).find("Error connecting to 127.0.0.1"),
              std::string::npos)
        << pDoc->GetStatus().m_strText;
}

TEST_F(WebAppTest, LocalFilesOpenAtOnceAndAMissingOneLeavesTheShownPage) {
    std::filesystem::path page = m_env.Root() / "page.html";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the browser opens it.
    std::ofstream(page) << "<title>Local</title>Hello";
    std::string strUrl = "file://" + page.string();
    CTestWebApp& app = MakeApp("");
    ASSERT_TRUE(app.InitInstance());
    CWebDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);

    // A local file is read while its object is made: the page is current when OpenURL returns.
    pDoc->OpenURL(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString());
    ASSERT_NE(pDoc->GetCurrent(), nullptr);
    CWebObject* pShown = pDoc->GetCurrent();
    EXPECT_EQ(pDoc->GetPageCount(), 1);
    EXPECT_EQ(m_boxes.GetCount(), 0);

    // A file that cannot be opened is reported; the shown page, its URL and the lists stay.
    std::string strMissing = "file://" + (m_env.Root() / "missing.html").string();
    pDoc->OpenURL(std::make_unique<CUrl>(strMissing.c_str()), FALSE, CString());
    // The count was 0 before this call, so the one box belongs to the missing file, and it was
    // shown before OpenURL returned.
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_NE(std::string(m_boxes.GetAt(0).strText).find("Unable to Open File"), std::string::npos);
    // The same pointer as before: the shown page was kept, not read again.
    EXPECT_EQ(pDoc->GetCurrent(), pShown);
    EXPECT_EQ(pDoc->GetPending(), nullptr);
    ASSERT_TRUE(pDoc->HasURL());
    // Compared with the text that CUrl itself composes, not with the raw string, so that a change
    // of spelling made in parsing does not matter.
    EXPECT_EQ(std::string(pDoc->GetURL()), std::string(CUrl(strUrl.c_str()).GetText()));
    EXPECT_EQ(pDoc->GetPageCount(), 1);
}

// --- the real program ---

const std::filesystem::path g_webProgram = std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "web";

// Fixture for tests that start the real program as a child process. The recorder used by
// WebAppTest cannot see into another process, so message boxes are read from a log file instead,
// and the results from the registry, the server's log or the disk.
class WebRetrievalTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Set in the test process, so that children started later inherit both variables.
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        // Qt's offscreen platform needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::filesystem::path BoxLog() const { return m_env.Root() / "boxes.log"; }
};

TEST_F(WebRetrievalTest, CommandLineURLIsFetchedFromARealServerAndEntersTheHistory) {
    CNginxServer server(m_env.Root() / "site");
    ASSERT_TRUE(server.Start()) << server.GetError();
    std::string strUrl = server.GetUrl("/");

    CChildProcess web(g_webProgram, {strUrl});
    ASSERT_TRUE(web.Started());
    // The page enters the history list once it has been fetched and made current.
    CRegistryKey history(HKEY_CURRENT_USER,
                         CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\History List"));
    std::string strHead;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The child reports nothing back directly, so the shared registry is polled. The loop ends on
    // a value, at the deadline or when the child exits. In the last two cases strHead is still
    // empty and the comparison below fails.
    while (std::chrono::steady_clock::now() < end && web.Running()) {
        strHead = history.ReadString(CString("HistoryList0"));
        if (!strHead.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(strHead, strUrl);
    // The server answered the request with the page, whole.
    const std::string strServed =
        "GET / HTTP/1.0 200 " +
        std::to_string(std::filesystem::file_size(server.GetDocRoot() / "index.html")) + "\n";
    // The server may write its log line after the browser has taken in the page, so the log gets a
    // wait of its own.
    end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end &&
           server.GetAccessLog().find(strServed) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The whole log is compared, not searched, which also shows that the page was asked for once
    // and nothing else was requested.
    EXPECT_EQ(server.GetAccessLog(), strServed);
    EXPECT_TRUE(web.Running());
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(WebRetrievalTest, ACommandLineDownloadIsSavedWholeIntoTheDownloadFolder) {
    // This is 3 × 1,048,576 = 3,145,728 bytes.
    const size_t nBytes = 3 << 20;
    CNginxServer server(m_env.Root() / "site", nBytes);
    ASSERT_TRUE(server.Start()) << server.GetError();
    const std::filesystem::path folder = m_env.Root() / "downloads";
    std::filesystem::create_directories(folder);
    // The suite's key by its path: this process has no string module to name it.
    CRegistryKey general(HKEY_CURRENT_USER, CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\General"));
    // The setting holds a Windows path, so the folder is converted before it is written. All of
    // these values must be stored before the child starts and reads them.
    general.WriteString("DownloadPath", AfxWindowsPath(folder.string()).c_str());
    general.WriteDWORD("NotifyPlaySound", 0);
    general.WriteDWORD("NotifyRestoreApp", 0);
    general.WriteDWORD("NotifyFlashIcon", 0);
    // Without confirmation the proposed name goes into the download folder, so nothing waits on a dialog.
    CRegistryKey(HKEY_CURRENT_USER, CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\Settings"))
        .WriteDWORD("Confirm Filename", 0);

    CChildProcess web(g_webProgram, {server.GetUrl("/big.bin")});
    ASSERT_TRUE(web.Started());
    const std::filesystem::path target = folder / "big.bin";
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code ec;
    // With an error code, file_size does not throw while the file is missing but returns the
    // largest value of its type, which differs from nBytes, so the loop goes on waiting.
    while (std::chrono::steady_clock::now() < end && web.Running() &&
           std::filesystem::file_size(target, ec) != nBytes)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(std::filesystem::file_size(target, ec), nBytes) << ReadWholeFile(BoxLog());
    // The size alone would not show a block that was lost and replaced or written out of order, so
    // the contents are compared too.
    EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(server.GetDocRoot() / "big.bin"));
    EXPECT_TRUE(web.Running());
    // Only the finished file: no temporary file is left beside it.
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

TEST_F(WebRetrievalTest, InvalidCommandLineURLEndsTheProgramWithItsMessage) {
    CChildProcess web(g_webProgram, {"http:"});
    ASSERT_TRUE(web.Started());
    // Here the exit of the child is what is waited for. The deadline only keeps a program that
    // hangs from blocking the test.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end && web.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(web.Running());
    // A log line holds the caption, a tab and the text. Comparing the whole file shows that this
    // was the one box.
    EXPECT_EQ(ReadWholeFile(BoxLog()), "web\tThe URL is invalid, unable to start web.\n");
}

} // namespace

TEST_F(WebAppTest, PrintSetupCommandOpensTheSetUpOnTheMainWindow) {
    CTestWebApp& app = MakeApp("");
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    CCommonDialogRecorder dialogs;
    // Queued before the command is sent: SendMessage returns only after the command has been
    // handled, so the answer must be ready when the dialog is asked for.
    dialogs.QueueCancel();
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    // An ASSERT, because GetLast needs a recorded dialog.
    ASSERT_EQ(dialogs.GetCount(), 1);
    EXPECT_EQ(dialogs.GetLast().nKind, CommonDialogRecord::kPrintSetup);
    EXPECT_EQ(dialogs.GetLast().hWndOwner, app.m_pMainWnd->GetSafeHwnd());
}
