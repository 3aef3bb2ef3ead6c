// The real gopher program shown in place inside the real web browser under Xvfb, driven as a person does:
// a gopher URL typed into the browser's URL box, the listing inside the browser's window, an item opened
// by keyboard, Save To Tessaly in place, Previous Directory past the first level back to the browser's
// page before, the browser's own in-place menu, and the gopher program on its own saving and mailing.
#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"
#include "platform/registry/WinIni.h"
#include "platform/suitelibs/ToolBarState.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/BroadcastListener.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CompoundFileReader.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path g_bin = fs::path(ORVANTA_BINARY_DIR) / "bin";
const char kGopherClassId[] = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";

bool WaitFor(const std::function<bool()>& pred, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

size_t Count(const std::string& strText, const std::string& strWhat) {
    size_t n = 0;
    for (size_t nAt = strText.find(strWhat); nAt != std::string::npos; nAt = strText.find(strWhat, nAt + 1))
        ++n;
    return n;
}

std::string ArchiveString(const std::string& str) {
    return std::string(1, static_cast<char>(str.size())) + str;
}

void SetRegistryText(HKEY hRoot, const char* pszKey, const char* pszName, const std::string& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                  static_cast<DWORD>(strValue.size() + 1));
    RegCloseKey(hKey);
}

// The processes that the process started and that still run.
std::vector<pid_t> Children(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child = 0; in >> child;)
            children.push_back(child);
    }
    return children;
}

class GopherInPlaceByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pGopherServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        ASSERT_TRUE(m_pGopherServer->Start()) << m_pGopherServer->GetError();
        m_incoming = m_env.Root() / "incoming";
        fs::create_directories(m_incoming);
        SetRegistryText(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\General",
                        "IncomingPath", AfxWindowsPath(m_incoming.string()));
        // Mail is offered, and the recording stand-in is the mail library.
        SetRegistryText(HKEY_LOCAL_MACHINE, ORV_WININI_MAIL_KEY, "MAPI", "1");
        setenv("ORVANTA_MAPI_LIBRARY", (g_bin / "libmapi_recorder.so").c_str(), 1);
        setenv("ORVANTA_MAPI_LOG", MailLog().c_str(), 1);
        setenv("ORVANTA_MSGBOX_LOG", BoxLog().c_str(), 1);
        setenv("ORVANTA_TRACE", "1", 1);
        m_pListener = std::make_unique<CBroadcastListener>(
            m_env.TempDir() / "listener.log",
            std::vector<std::string>{"--record", "BRELMONT_INCOMING_UPDATE"});
        ASSERT_TRUE(m_pListener->Ready());
    }

    fs::path BoxLog() const { return m_env.Root() / "boxes.log"; }
    fs::path MailLog() const { return m_env.Root() / "mapi.log"; }
    fs::path TraceFile() const { return m_env.Root() / "trace.log"; }
    std::string GopherUrl(const std::string& strPath) const {
        return "gopher://127.0.0.1:" + std::to_string(m_pGopherServer->GetPort()) + strPath;
    }
    // Waits until the program (the browser's gopher program writes into the browser's trace) has shown n
    // complete replies for the selector: keys pressed before would act on the listing before it.
    bool WaitForShown(const std::string& strSelector, size_t n) const {
        return WaitForShownReplies(TraceFile(), strSelector, n);
    }
    size_t Requests(const std::string& strSelector) const {
        return Count(m_pGopherServer->GetLog(), ": " + strSelector + "\n");
    }
    std::set<std::string> IncomingFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_incoming))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Checks the copy and the record that Save To Tessaly of the directory at strUrl left.
    void ExpectSavedDirectory(const std::string& strUrl) {
        const std::set<std::string> files = IncomingFiles();
        ASSERT_EQ(files.size(), 2u);
        const std::string strCopy = *files.begin();
        EXPECT_EQ(*files.rbegin(), strCopy + ".Description");
        const std::string strRecord = ReadWholeFile(m_incoming / (strCopy + ".Description"));
        EXPECT_EQ(strRecord.rfind(ArchiveString(kGopherClassId) + ArchiveString("<" + strUrl + ">"), 0), 0u)
            << strRecord;
        const CCompoundFileContents copy = ReadCompoundFileIndependently(m_incoming / strCopy);
        ASSERT_TRUE(copy.bRead);
        EXPECT_EQ(copy.strRootClassId, kGopherClassId);
        ASSERT_EQ(copy.streams.count("Contents"), 1u);
        EXPECT_NE(copy.streams.at("Contents").find(ArchiveString("<" + strUrl + ">")), std::string::npos);
        EXPECT_EQ(m_pListener->Lines(), std::vector<std::string>{"BRELMONT_INCOMING_UPDATE 0 0"});
    }

    // A first start of the gopher program registers it for its URLs; it ends with its window.
    void RegisterGopher() {
        {
            CChildProcess gopher(g_bin / "gopher");
            ASSERT_TRUE(gopher.Started());
            ASSERT_NE(CXdotool::WaitForWindow("Brelmont Gopher$"), 0u);
        }
        ASSERT_TRUE(CXdotool::WaitForNoWindow("Brelmont Gopher$"));
    }
    // The browser on a page of nginx's, with the keyboard.
    void StartWebOnPage() {
        m_pNginx = std::make_unique<CNginxServer>(m_env.Root() / "nginx");
        ASSERT_TRUE(m_pNginx->Start()) << m_pNginx->GetError();
        std::ofstream(m_pNginx->GetDocRoot() / "start.html")
            << "<html><head><title>Start Page</title></head><body>the page before</body></html>";
        m_pWeb = std::make_unique<CChildProcess>(
            g_bin / "web", std::vector<std::string>{m_pNginx->GetUrl("/start.html")}, TraceFile());
        ASSERT_TRUE(m_pWeb->Started());
        m_nMain = CXdotool::WaitForWindow("^Start Page - web$");
        ASSERT_NE(m_nMain, 0u) << "the page did not show";
        const std::optional<CScreenRect> main = CXdotool::Geometry(m_nMain);
        ASSERT_TRUE(main.has_value());
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 2 / 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }
    // The gopher program the browser started, or 0.
    pid_t GopherPid() const {
        for (pid_t child : Children(m_pWeb->Pid()))
            if (ReadWholeFile("/proc/" + std::to_string(child) + "/comm").rfind("gopher", 0) == 0)
                return child;
        return 0;
    }
    // The gopher program's window inside the browser's window in the X server's tree, placed below the
    // browser's bars, or 0.
    unsigned long InPlaceWindow() const {
        const pid_t pid = GopherPid();
        if (pid == 0)
            return 0;
        const std::string strTree =
            ShellOutput("xwininfo -tree -id " + std::to_string(m_nMain) + " 2>/dev/null");
        const std::optional<CScreenRect> main = CXdotool::ScreenRect(m_nMain);
        std::istringstream ids(ShellOutput("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null"));
        for (unsigned long nId = 0; ids >> nId;) {
            char szId[32];
            std::snprintf(szId, sizeof szId, "0x%lx ", nId);
            const std::optional<CScreenRect> rect = CXdotool::ScreenRect(nId);
            if (strTree.find(szId) != std::string::npos && rect && main && rect->cx > 100 && rect->cy > 100 &&
                rect->y > main->y + 4)
                return nId;
        }
        return 0;
    }
    // A click well below the listing's rows gives the gopher program the keyboard.
    void ClickListing(unsigned long nInPlace) {
        const std::optional<CScreenRect> rect = CXdotool::ScreenRect(nInPlace);
        ASSERT_TRUE(rect.has_value());
        ASSERT_TRUE(CXdotool::Click(rect->x + rect->cx / 2, rect->y + rect->cy * 3 / 4));
        ASSERT_TRUE(CXdotool::WaitForFocus(nInPlace))
            << "focus " << CXdotool::Run({"getwindowfocus", "-f"}).value_or("?") << " in-place " << nInPlace
            << " main " << m_nMain << "\n"
            << ShellOutput("xwininfo -tree -id " + std::to_string(m_nMain)) << ReadWholeFile(TraceFile());
    }
    // A click on the browser's own bars, just above the gopher program's window, gives the browser the
    // keyboard back.
    void ClickBrowserBars(unsigned long nInPlace) {
        std::optional<CScreenRect> main, inPlace;
        // The window is placed below the browser's bars once the browser's view holds it.
        ASSERT_TRUE(WaitFor([&] {
            main = CXdotool::ScreenRect(m_nMain);
            inPlace = CXdotool::ScreenRect(nInPlace);
            return main && inPlace && inPlace->y > main->y + 4;
        })) << "the gopher window is not below the browser's bars";
        ASSERT_TRUE(CXdotool::Click(main->x + main->cx - 8, inPlace->y - 3));
        ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    }
    // Types the gopher URL into the browser's URL box and waits for the listing in place.
    void OpenInPlace(const std::string& strPath, unsigned long& nInPlace) {
        ASSERT_TRUE(CXdotool::Keys({"alt+u"}));
        ASSERT_TRUE(CXdotool::Type(GopherUrl(strPath)));
        ASSERT_TRUE(CXdotool::Keys({"Return"}));
        ASSERT_TRUE(WaitFor([&] { return (nInPlace = InPlaceWindow()) != 0; }))
            << "no gopher window inside the browser's\n"
            << ReadWholeFile(TraceFile());
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CPygopherd> m_pGopherServer;
    std::unique_ptr<CNginxServer> m_pNginx;
    std::unique_ptr<CBroadcastListener> m_pListener;
    std::unique_ptr<CChildProcess> m_pWeb;
    fs::path m_incoming;
    unsigned long m_nMain = 0;
};

} // namespace

TEST_F(GopherInPlaceByHandTest, TheGopherClientWorksInPlaceAndPreviousDirectoryLeadsBackToThePageBefore) {
    ASSERT_NO_FATAL_FAILURE(RegisterGopher());
    ASSERT_NO_FATAL_FAILURE(StartWebOnPage());
    unsigned long nInPlace = 0;
    ASSERT_NO_FATAL_FAILURE(OpenInPlace("/1/", nInPlace));
    ASSERT_TRUE(WaitForShown("/", 1)) << ReadWholeFile(TraceFile());
    EXPECT_EQ(Count(ReadWholeFile(TraceFile()), "the frame shows its in-place menu"), 1u);

    // The listing is inside the browser's window on the screen too.
    const std::optional<CScreenRect> main = CXdotool::ScreenRect(m_nMain);
    const std::optional<CScreenRect> inPlace = CXdotool::ScreenRect(nInPlace);
    ASSERT_TRUE(main.has_value() && inPlace.has_value());
    EXPECT_GE(inPlace->x, main->x);
    EXPECT_GE(inPlace->y, main->y);
    EXPECT_LE(inPlace->x + inPlace->cx, main->x + main->cx);
    EXPECT_LE(inPlace->y + inPlace->cy, main->y + main->cy);
    // It covers the browser's view, down to the status bar: the whole height below the bars.
    EXPECT_GT(inPlace->y + inPlace->cy, main->y + main->cy - 40) << inPlace->cy << " of " << main->cy;
    ShellOutput("xwd -id " + std::to_string(m_nMain) + " -silent | convert xwd:- png:'" +
                (m_env.Root() / "in-place.png").string() + "'");

    // The keyboard in the listing: the second item (docs) opened with Return.
    ASSERT_NO_FATAL_FAILURE(ClickListing(nInPlace));
    ASSERT_TRUE(CXdotool::Keys({"Down", "Down", "Return"}));
    ASSERT_TRUE(WaitForShown("/docs", 1)) << m_pGopherServer->GetLog();
    EXPECT_EQ(Requests("/docs"), 1u);

    // Save To Tessaly by its key in place: the copy, the record, one broadcast.
    ASSERT_TRUE(CXdotool::Keys({"ctrl+g"}));
    ASSERT_TRUE(WaitFor([&] { return IncomingFiles().size() >= 2 && !m_pListener->Lines().empty(); }))
        << ReadWholeFile(TraceFile());
    ASSERT_NO_FATAL_FAILURE(ExpectSavedDirectory(GopherUrl("/1/docs")));

    // Its tool bar in place starts with Save To Tessaly (the File buttons are taken off): a second copy
    // and record, and a second broadcast.
    const std::optional<CScreenRect> frame = CXdotool::ScreenRect(nInPlace);
    ASSERT_TRUE(frame.has_value());
    ASSERT_TRUE(CXdotool::Click(frame->x + 25, frame->y + 34));
    ASSERT_TRUE(WaitFor([&] { return IncomingFiles().size() >= 4 && m_pListener->Lines().size() >= 2; }))
        << ReadWholeFile(TraceFile());
    EXPECT_EQ(IncomingFiles().size(), 4u);
    EXPECT_EQ(m_pListener->Lines().size(), 2u);

    // Previous Directory stays inside the gopher client at the second level, and at the first it takes
    // the browser back to its page before, which ends the gopher program.
    const pid_t gopher = GopherPid();
    ASSERT_NE(gopher, 0);
    ASSERT_TRUE(CXdotool::Keys({"alt+v", "p"}));
    ASSERT_TRUE(CXdotool::Keys({"alt+v", "p"}));
    EXPECT_TRUE(WaitFor([&] { return GopherPid() == 0; })) << "the gopher program did not end";
    EXPECT_NE(CXdotool::WaitForWindow("^Start Page - web$"), 0u);
    EXPECT_TRUE(m_pNginx->WaitForAccessLog("GET /start.html"));
    // The first level came back from the gopher client's own history, not from the server.
    EXPECT_EQ(Requests("/"), 1u) << m_pGopherServer->GetLog();
    EXPECT_TRUE(WaitFor([&] { return Count(ReadWholeFile(TraceFile()), "shows its own menu again") == 1; }));

    // Next Page shows the gopher client again; the browser's in-place menu takes it back a page.
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "n"}));
    ASSERT_TRUE(WaitFor([&] { return (nInPlace = InPlaceWindow()) != 0; })) << ReadWholeFile(TraceFile());
    // Shown in place, the gopher client takes the keyboard; once its listing has come, a click on the
    // browser's bars takes it back.
    ASSERT_TRUE(WaitForShown("/", 2)) << ReadWholeFile(TraceFile());
    ASSERT_NO_FATAL_FAILURE(ClickBrowserBars(nInPlace));
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "p"}));
    EXPECT_TRUE(WaitFor([&] { return GopherPid() == 0; })) << "the gopher program did not end";
    EXPECT_NE(CXdotool::WaitForWindow("^Start Page - web$"), 0u);

    // With its own menu back, the browser's Edit menu (not in the in-place menu) runs Find.
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+e", "f"}));
    EXPECT_TRUE(WaitFor([&] { return ReadWholeFile(BoxLog()).find("Find\t") != std::string::npos; }))
        << ReadWholeFile(BoxLog());
    EXPECT_EQ(m_pListener->Lines().size(), 2u);

    // The browser going while the gopher client is in place ends the gopher program.
    ASSERT_TRUE(CXdotool::WaitForFocus(m_nMain));
    ASSERT_TRUE(CXdotool::Keys({"alt+h", "n"}));
    ASSERT_TRUE(WaitFor([&] { return GopherPid() != 0; }));
    const pid_t again = GopherPid();
    ShellOutput("xdotool windowkill " + std::to_string(m_nMain));
    int nStatus = 0;
    ASSERT_TRUE(m_pWeb->WaitForExit(std::chrono::seconds(30), nStatus));
    EXPECT_TRUE(WaitFor([&] { return !fs::exists("/proc/" + std::to_string(again)); }));
}

TEST_F(GopherInPlaceByHandTest, TheGopherProgramOnItsOwnSavesToTessalyAndSendsTheDirectory) {
    CChildProcess gopher(g_bin / "gopher", {GopherUrl("/1/docs")}, TraceFile());
    ASSERT_TRUE(gopher.Started());
    const unsigned long nMain = CXdotool::WaitForWindow("^127\\.0\\.0\\.1 - Brelmont Gopher$");
    ASSERT_NE(nMain, 0u);
    ASSERT_TRUE(WaitForShown("/docs", 1)) << ReadWholeFile(TraceFile());
    const std::optional<CScreenRect> main = CXdotool::Geometry(nMain);
    ASSERT_TRUE(main.has_value());
    ASSERT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    ASSERT_TRUE(CXdotool::WaitForFocus(nMain));

    ASSERT_TRUE(CXdotool::Keys({"ctrl+g"}));
    ASSERT_TRUE(WaitFor([&] { return IncomingFiles().size() >= 2 && !m_pListener->Lines().empty(); }))
        << ReadWholeFile(TraceFile());
    ASSERT_NO_FATAL_FAILURE(ExpectSavedDirectory(GopherUrl("/1/docs")));

    // Directory > Send mails the directory as "Directory.gop".
    ASSERT_TRUE(CXdotool::Keys({"alt+d", "d"}));
    ASSERT_TRUE(WaitFor([&] {
        const std::string strLog = ReadWholeFile(MailLog());
        return strLog.find("MAPILogoff ") != std::string::npos;
    })) << ReadWholeFile(MailLog())
        << ReadWholeFile(BoxLog());
    const std::string strMail = ReadWholeFile(MailLog());
    EXPECT_NE(strMail.find(" name=\"Directory.gop\" "), std::string::npos) << strMail;
    EXPECT_NE(strMail.find("note=\"<" + GopherUrl("/1/docs") + ">\\n\\n\""), std::string::npos) << strMail;
    const CCompoundFileContents mailed = ReadCompoundFileIndependently(MailLog().string() + ".attach1");
    ASSERT_TRUE(mailed.bRead);
    EXPECT_EQ(mailed.strRootClassId, kGopherClassId);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

// A tool bar of the user's own in the gopher client's in-place frame holds Send: it mails the directory
// in place too, through the mail library's stand-in, as "Directory.gop".
TEST_F(GopherInPlaceByHandTest, SendOnTheGopherClientsToolBarInPlaceMailsTheDirectory) {
    ASSERT_NO_FATAL_FAILURE(RegisterGopher());
    CToolBarState state;
    ToolBarRecord bar;
    bar.strName = "SendBar";
    bar.strTitle = "Mail";
    bar.buttons = {57611}; // Send
    state.bars.push_back(bar);
    const std::string strState = state.Serialize();
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER,
                             "Software\\Brelmont\\Orvanta\\CurrentVersion\\gopher\\Settings", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(hKey, "InPlaceToolBars", 0, REG_BINARY, reinterpret_cast<const BYTE*>(strState.data()),
                  static_cast<DWORD>(strState.size()));
    RegCloseKey(hKey);

    ASSERT_NO_FATAL_FAILURE(StartWebOnPage());
    unsigned long nInPlace = 0;
    ASSERT_NO_FATAL_FAILURE(OpenInPlace("/1/docs", nInPlace));
    ASSERT_TRUE(WaitForShown("/docs", 1)) << ReadWholeFile(TraceFile());
    const std::optional<CScreenRect> frame = CXdotool::ScreenRect(nInPlace);
    ASSERT_TRUE(frame.has_value());
    ASSERT_TRUE(CXdotool::Click(frame->x + 25, frame->y + 34));
    ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(MailLog()).find("MAPILogoff ") != std::string::npos; }))
        << ReadWholeFile(MailLog()) << ReadWholeFile(BoxLog()) << ReadWholeFile(TraceFile());
    const std::string strMail = ReadWholeFile(MailLog());
    EXPECT_NE(strMail.find(" name=\"Directory.gop\" "), std::string::npos) << strMail;
    EXPECT_NE(strMail.find("note=\"<" + GopherUrl("/1/docs") + ">\\n\\n\""), std::string::npos) << strMail;
    const CCompoundFileContents mailed = ReadCompoundFileIndependently(MailLog().string() + ".attach1");
    ASSERT_TRUE(mailed.bRead);
    EXPECT_EQ(mailed.strRootClassId, kGopherClassId);
    EXPECT_EQ(ReadWholeFile(BoxLog()), "");
}

// With the keyboard in the gopher listing, the browser's in-place menu opens by a letter that the gopher
// client's own menus lack (theirs come first: Alt+H is its Help): Page > Close runs in the browser, which
// first asks whether to save the changed page (the logged answer goes on to Save As, which is cancelled).
TEST_F(GopherInPlaceByHandTest, TheBrowsersInPlaceMenuOpensByItsLetterFromTheListing) {
    ASSERT_NO_FATAL_FAILURE(RegisterGopher());
    ASSERT_NO_FATAL_FAILURE(StartWebOnPage());
    unsigned long nInPlace = 0;
    ASSERT_NO_FATAL_FAILURE(OpenInPlace("/1/", nInPlace));
    ASSERT_TRUE(WaitForShown("/", 1)) << ReadWholeFile(TraceFile());
    ASSERT_NO_FATAL_FAILURE(ClickListing(nInPlace));

    ASSERT_TRUE(CXdotool::Keys({"alt+p"}));
    ASSERT_TRUE(WaitFor([&] { return Count(ReadWholeFile(TraceFile()), "opened the frame's menu") == 1; }))
        << ReadWholeFile(TraceFile());
    ASSERT_TRUE(CXdotool::Keys({"c"}));
    EXPECT_TRUE(WaitFor([&] {
        return ReadWholeFile(BoxLog()).find("web\tSave changes to " + GopherUrl("/1/") + "?") !=
               std::string::npos;
    })) << ReadWholeFile(BoxLog());
    EXPECT_NE(GopherPid(), 0) << "the save was not done, so the page stays";
    EXPECT_TRUE(m_pWeb->Running());
}
