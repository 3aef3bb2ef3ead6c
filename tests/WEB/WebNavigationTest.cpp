// Navigation through the browser's own document and view: the dispatch by scheme with registered and
// missing programs, Stop and a page replaced while their retrievals run, the ".web" document's bytes,
// the back/forward list as Previous, Next and Refresh move through it, and the pop-up menu's programs.
#include "WEB/PageElement.h"
#include "WEB/Url.h"
#include "WEB/WebApp.h"
#include "WEB/WebDoc.h"
#include "WEB/WebView.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SchemeRegistration.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/menu/Menu.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/winsock/WinSock.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// RegisterMailProgram uses this id twice, for the scheme registration and for the LocalServer32
// key. The two must agree, since the id is all that ties the filter to the program to start.
const char kMailClsid[] = "{6A1D52E0-2B7C-4E55-9B61-0D4E7A3C1F20}";
// A helper program from the build tree. The tests that start it check first that it exists, so an
// incomplete build stops them with a clear message instead of an empty log.
const fs::path g_recorder = fs::path(ORVANTA_BINARY_DIR) / "bin" / "argv_recorder";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A handle that no longer names a socket of the process.
bool SocketIsGone(SOCKET h) {
    // The event mask of 0 asks for no notification; the call is made for its error alone. Any
    // failure other than WSAENOTSOCK counts as a socket that still exists. A number handed out
    // again to a new socket would count so too, so ask soon after the close.
    return WSAAsyncSelect(h, nullptr, 0, 0) == SOCKET_ERROR && WSAGetLastError() == WSAENOTSOCK;
}

// Each test gets its own started application in an isolated environment. The document and view
// pointers are borrowed from that application and hold until TearDown closes it.
class WebNavigationTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Qt wants its application object before any window is made, so this comes ahead of the
        // web application.
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_pApp->Start());
        m_pDoc = m_pApp->GetDoc();
        m_pView = m_pApp->GetView();
        ASSERT_NE(m_pDoc, nullptr);
        ASSERT_NE(m_pView, nullptr);
        // Boxes recorded during the start are dropped, so a test's count begins at 0.
        m_boxes.Clear();
        m_log = m_env.TempDir() / "argv.log";
        // A started program inherits the environment, which is how the recorder learns where to
        // write. The path lies in this test's temporary directory, so no other test's launch shows
        // up in it.
        setenv("ORVANTA_ARGV_LOG", m_log.c_str(), 1);
    }
    void TearDown() override {
        // The pop-up test's hook refers to a local of a test body that has already returned, so it
        // has to go before the application is closed.
        AfxSetTrackPopupMenuHook(nullptr);
        CTestWebApp::Close(m_pApp);
    }

    // A mail program whose only filter takes "mailto:" addresses; the recorder stands in for it.
    void RegisterMailProgram() {
        CSchemeRegistration reg;
        reg.AddWildcard('#', 1, -1, "a-z", "0-9", "._-", nullptr);
        // This text is also what the pop-up menu shows for the program.
        reg.AddCommand("Send Mail");
        reg.AddFilter(0, "mailto:#@#");
        reg.Write("BrelmontMail", kMailClsid);
        // COM looks up the executable of a class under this key.
        const std::string strPath = std::string("CLSID\\") + kMailClsid + "\\LocalServer32";
        // The registry holds Windows paths, so the recorder's native path is converted first.
        const std::string strProgram = AfxWindowsPath(g_recorder.string());
        // RegSetValue sets the key's unnamed value and creates the key if it is missing. The
        // length leaves out the terminating null.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strPath.c_str(), REG_SZ, strProgram.c_str(),
                                             static_cast<DWORD>(strProgram.size())));
    }
    // What the recorder was started with, one argument a line; empty when it was not started within the
    // bound.
    std::string Launched(int nWaitMs) {
        // Waiting ends as soon as the log exists, so a long bound costs time only on failure. The
        // loop sleeps without handling messages: whatever leads to the launch must have run before
        // this is called.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
        while (!fs::exists(m_log) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string strText = fs::exists(m_log) ? ReadFile(m_log) : "";
        // Removing the log lets the next call see only a later launch. Removing a file that does
        // not exist does no harm.
        fs::remove(m_log);
        return strText;
    }
    void Open(const std::string& strUrl) {
        auto pUrl = std::make_unique<CUrl>(strUrl.c_str());
        // A failed assertion leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(pUrl->IsValid()) << strUrl;
        // The document takes over the URL object, so pUrl is empty from here on.
        m_pDoc->OpenURL(std::move(pUrl), FALSE, CString());
    }
    // Reads the stored profile rather than the document, so it shows what was really written.
    // Entry 0 is the page visited last; an empty string means there is none.
    std::string HistoryHead() {
        return std::string(m_pApp->GetProfileString("History List", "HistoryList0", ""));
    }
    // Returns copies, so a list taken earlier does not change when the document moves on.
    std::vector<std::string> PageList() {
        std::vector<std::string> entries;
        for (int i = 0; i < m_pDoc->GetPageCount(); ++i)
            entries.emplace_back(m_pDoc->GetPageListEntry(i));
        return entries;
    }
    fs::path WritePage(const std::string& strName, const std::string& strText) {
        const fs::path path = m_env.TempDir() / strName;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary) << strText;
        return path;
    }
    std::string FileUrl(const fs::path& path) { return "file:///" + AfxWindowsPath(path.string()); }

    // Declared ahead of m_pApp, so it is built first and destroyed last, and covers the
    // application's whole life.
    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestWebApp> m_pApp;
    CWebDoc* m_pDoc = nullptr;
    CWebView* m_pView = nullptr;
    fs::path m_log;
};

TEST_F(WebNavigationTest, SchemesGoToTheirProgramsOrSayWhyNot) {
    ASSERT_TRUE(fs::exists(g_recorder)) << "tests/peers/argv_recorder is not built";
    struct Case {
        const char* pszUrl;
        bool bRegister;          // the mail program and the ftp program are registered first
        const char* pszLaunched; // what the recorder received, "" for no start
        const char* pszBox;      // the message box, "" for none
        int nPagesAdded;
    };
    // The order matters: registrations stay in force, so the rows without programs must come
    // first. An unregistered mailto or ftp address is dropped without a box, while an unknown
    // scheme is named in one. A mail address handed to its program enters the page list; an ftp
    // address does not.
    const Case cases[] = {
        {"mailto:ann@example.org", false, "", "", 0},
        {"ftp://127.0.0.1/pub/notes.txt", false, "", "", 0},
        {"mailto:ann@example.org", true, "mailto:ann@example.org\n", "", 1},
        {"ftp://127.0.0.1/pub/notes.txt", true, "ftp://127.0.0.1/pub/notes.txt\n", "", 0},
        {"gopher://127.0.0.1/1/", true, "", "Unrecognized URL type \"gopher\".", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        if (c.bRegister) {
            RegisterMailProgram();
            // Unlike the mail program, the ftp program is a plain value named after the scheme,
            // with no class id. The later rows write the same values again, which changes nothing.
            CRegistryKey types(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
            types.WriteString("ftp", CString(AfxWindowsPath(g_recorder.string()).c_str()));
        }
        m_boxes.Clear();
        const int nBefore = m_pDoc->GetPageCount();
        Open(c.pszUrl);
        // An expected start may take up to 20 seconds but returns once it is seen. Proving that
        // nothing starts uses up the whole wait, so that one is kept to 300 ms.
        EXPECT_EQ(Launched(*c.pszLaunched ? 20000 : 300), c.pszLaunched);
        EXPECT_EQ(m_boxes.GetCount() > 0 ? std::string(m_boxes.GetLast().strText) : "", c.pszBox);
        EXPECT_EQ(m_pDoc->GetPageCount(), nBefore + c.nPagesAdded);
        // Where no page is added, the history may still hold the address of an earlier row, so its
        // head is not compared.
        if (c.nPagesAdded) {
            EXPECT_EQ(HistoryHead(), c.pszUrl);
        }
        // An address given to another program leaves the document without a page, even when it
        // entered the list.
        EXPECT_EQ(m_pDoc->GetPending(), nullptr);
        EXPECT_EQ(m_pDoc->GetCurrent(), nullptr);
    }
}

TEST_F(WebNavigationTest, StopEndsARetrievalThatNeverAnswers) {
    CScriptedServer server;
    // The reply has no text, and the retrieval is left waiting for its answer until Stop is sent.
    server.Queue(CScriptedServer::Reply{"", false, true});
    ASSERT_TRUE(server.Start());
    const std::string strUrl = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/never";
    Open(strUrl);
    CWebObject* pPending = m_pDoc->GetPending();
    ASSERT_NE(pPending, nullptr);
    // The server is polled with no wait of its own, because the client needs its messages handled
    // between polls to connect and send. Once the request has arrived, Stop meets a retrieval with
    // a live connection.
    ASSERT_TRUE(PumpUntil([&] { return server.WaitForRequests(1, 0); }, 10000));
    // The handle is copied now, since pPending must not be used after Stop.
    const SOCKET hSocket = pPending->m_hSocket;
    ASSERT_NE(hSocket, INVALID_SOCKET);

    // SendMessage returns after the command has been handled, so the checks need no pumping.
    m_pView->SendMessage(WM_COMMAND, ID_PAGE_STOP, 0);
    EXPECT_EQ(m_pDoc->GetPending(), nullptr);
    EXPECT_FALSE(m_pDoc->HasURL());
    EXPECT_TRUE(m_pDoc->m_bStopped);
    EXPECT_TRUE(SocketIsGone(hSocket)) << "the stopped retrieval's socket is closed at once";
    // The socket was checked before this call, so its closing does not depend on the retired
    // object being freed. The checks after it show that the release brings no page back.
    m_pDoc->ReleaseRetired();
    EXPECT_EQ(m_pDoc->GetCurrent(), nullptr);
    EXPECT_TRUE(PageList().empty());
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebNavigationTest, APageReplacedWhileItIsFetchedLeavesNothingBehind) {
    CScriptedServer slow;
    slow.Queue(CScriptedServer::Reply{"", false, true});
    ASSERT_TRUE(slow.Start());
    CNginxServer nginx(m_env.Root() / "site");
    ASSERT_TRUE(nginx.Start()) << nginx.GetError();

    Open("http://127.0.0.1:" + std::to_string(slow.GetPort()) + "/never");
    ASSERT_TRUE(PumpUntil([&] { return slow.WaitForRequests(1, 0); }, 10000));
    // Taken before the second Open, which puts another object in the pending place.
    const SOCKET hFirst = m_pDoc->GetPending()->m_hSocket;
    const std::string strSecond = nginx.GetUrl("/");
    Open(strSecond);
    EXPECT_TRUE(SocketIsGone(hFirst)) << "the replaced retrieval's socket is closed at once";
    ASSERT_TRUE(PumpUntil([&] { return m_pDoc->GetCurrent() != nullptr; }, 20000));
    EXPECT_EQ(m_pDoc->GetPending(), nullptr);
    EXPECT_EQ(std::string(m_pDoc->GetCurrent()->GetUrl()->GetText()), strSecond);
    // The first address appears nowhere: a retrieval that is replaced before its page is shown
    // makes no entry.
    EXPECT_EQ(PageList(), std::vector<std::string>{strSecond});
    EXPECT_EQ(HistoryHead(), strSecond);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(WebNavigationTest, PreviousNextAndRefreshMoveThroughTheList) {
    const std::string a = FileUrl(WritePage("a.txt", "A")), b = FileUrl(WritePage("b.txt", "B")),
                      c = FileUrl(WritePage("c.txt", "C"));
    // File pages are current when Open returns, so neither this loop nor the steps below pump
    // messages. The list ends as a, b, c with the position on c, index 2.
    for (const std::string& s : {a, b, c})
        Open(s);
    ASSERT_EQ(PageList(), (std::vector<std::string>{a, b, c}));
    struct Step {
        UINT nCommand;
        std::vector<std::string> list;
        int nPos;
        std::string strShown;
    };
    // Each step starts from the state the one before left, so rows cannot be reordered or removed
    // alone. The first Previous, for example, moves from index 2 to 1.
    const Step steps[] = {
        // Moves that come from the list itself leave it as it is, and each puts its page at the head of
        // the history.
        {ID_PREVIOUS_PAGE, {a, b, c}, 1, b},
        {ID_PREVIOUS_PAGE, {a, b, c}, 0, a},
        {ID_PREVIOUS_PAGE, {a, b, c}, 0, a}, // nothing before the first
        {ID_NEXT_PAGE, {a, b, c}, 1, b},
        // Refresh after going back replaces the next entry with the page itself.
        {ID_PAGE_REFRESH, {a, b, b}, 2, b},
        // Refresh at the end enters the page a second time.
        {ID_PAGE_REFRESH, {a, b, b, b}, 3, b},
        {ID_NEXT_PAGE, {a, b, b, b}, 3, b}, // nothing after the last
    };
    for (const Step& step : steps) {
        // The reference points into the array, so the difference is the index of the failing step.
        SCOPED_TRACE(static_cast<int>(&step - steps));
        m_pApp->m_pMainWnd->SendMessage(WM_COMMAND, step.nCommand, 0);
        EXPECT_EQ(PageList(), step.list);
        EXPECT_EQ(m_pDoc->GetPagePos(), step.nPos);
        ASSERT_NE(m_pDoc->GetCurrent(), nullptr);
        EXPECT_EQ(std::string(m_pDoc->GetCurrent()->GetUrl()->GetText()), step.strShown);
        EXPECT_EQ(HistoryHead(), step.strShown);
    }
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// The ".web" file is read back by an independent reader of compound files.
TEST_F(WebNavigationTest, AWebDocumentIsACompoundFileThatOpensItsPageAgain) {
    const std::string strPage = FileUrl(WritePage("saved.txt", "saved page"));
    Open(strPage);
    ASSERT_NE(m_pDoc->GetCurrent(), nullptr);
    const fs::path file = m_env.TempDir() / "page.web";
    ASSERT_TRUE(m_pDoc->OnSaveDocument(AfxWindowsPath(file.string()).c_str()));

    const fs::path script = m_env.TempDir() / "read.py";
    // The stream is closed at the end of the statement, before the interpreter reads the script.
    // The script prints the contents as hex so that binary data can be compared as text.
    std::ofstream(script) << "import olefile, sys\n"
                             "f = olefile.OleFileIO(sys.argv[1])\n"
                             "sys.stdout.write(f.root.clsid + '\\n')\n"
                             "sys.stdout.write(f.openstream('Contents').read().hex())\n";
    const fs::path out = m_env.TempDir() / "read.out";
    const std::string strCommand =
        "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' > '" + out.string() + "'";
    // A non-zero exit, such as from a missing olefile module, ends the test here and not in a
    // puzzling comparison.
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    const std::string strRead = ReadFile(out);
    // The header (a 32-bit 0, the URL, the host, the title) and the URL once more, as archive strings.
    auto Archived = [](const std::string& s) {
        // Room for two hex digits and the null. The archive's one-byte length serves strings
        // shorter than 255 characters, which the test's strings must stay within. "A" becomes
        // "0141" and an empty string "00".
        char szLength[3];
        std::snprintf(szLength, sizeof szLength, "%02x", static_cast<unsigned>(s.size()));
        std::string strHex = szLength;
        // As a signed char, a byte above 7f would be extended and print as more than two digits.
        for (unsigned char ch : s) {
            char sz[3];
            std::snprintf(sz, sizeof sz, "%02x", ch);
            strHex += sz;
        }
        return strHex;
    };
    CString strTitle;
    m_pDoc->GetDocumentTitle(strTitle);
    // The eight zeros are the four bytes of the 32-bit 0. The host is empty because a file URL
    // names none.
    const std::string strContents =
        "00000000" + Archived(strPage) + Archived("") + Archived(std::string(strTitle)) + Archived(strPage);
    EXPECT_EQ(strRead, "39347180-5896-11CE-9CD1-0000C03A4A87\n" + strContents);

    // Opened again, the document fetches its page.
    m_pView->SendMessage(WM_COMMAND, ID_PAGE_CLOSE, 0);
    // The document must be empty here, or the checks after opening could pass on the page left
    // from before.
    ASSERT_FALSE(m_pDoc->HasURL());
    ASSERT_TRUE(m_pDoc->OnOpenDocument(AfxWindowsPath(file.string()).c_str()));
    ASSERT_NE(m_pDoc->GetCurrent(), nullptr);
    EXPECT_EQ(std::string(m_pDoc->GetURL()), strPage);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// An element whose text under every point is a mail address.
class CAddressElement : public CPageElement {
public:
    using CPageElement::CPageElement;
    // Ignoring the point keeps the test free of layout and font sizes.
    CString GetTextAt(int, int) override { return "mailto:bob@example.org"; }
};

TEST_F(WebNavigationTest, PopupMenuOffersTheProgramsForTheTextUnderThePointer) {
    ASSERT_TRUE(fs::exists(g_recorder)) << "tests/peers/argv_recorder is not built";
    RegisterMailProgram();
    Open(FileUrl(WritePage("text.txt", "some text")));
    CWebObject* pPage = m_pDoc->GetCurrent();
    ASSERT_NE(pPage, nullptr);
    // The page owns its element, so the one made for the text file is destroyed here.
    pPage->m_pElement = std::make_unique<CAddressElement>(pPage);

    std::vector<std::string> items;
    // Stands in for the user: it receives the filled menu and its return value is the chosen
    // command.
    AfxSetTrackPopupMenuHook([&](HMENU hMenu) -> UINT {
        for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
            // Zeroed, so a separator, which has no text, is listed as "0 ".
            char sz[128] = {};
            GetMenuString(hMenu, static_cast<UINT>(i), sz, sizeof sz, MF_BYPOSITION);
            items.push_back(std::to_string(GetMenuItemID(hMenu, i)) + " " + sz);
        }
        return ID_POPUP_HANDLER_FIRST;
    });
    m_pView->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // The condition is never true, so messages are handled for the full 100 ms. Launched handles
    // none, so the work the click leaves in the queue has to be done here.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(items, (std::vector<std::string>{"40000 Send Mail", "0 ", "57634 Copy"}));
    EXPECT_EQ(m_pView->GetPointerText(), CString("mailto:bob@example.org"));
    EXPECT_EQ(Launched(20000), "mailto:bob@example.org\n");
    // The address kept for the menu's command is cleared once the command has run.
    EXPECT_TRUE(m_pDoc->m_strPopupURL.IsEmpty());
}

} // namespace
