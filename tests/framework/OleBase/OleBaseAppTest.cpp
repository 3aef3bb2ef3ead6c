// COleBaseApp: the command line, the "General" rules, the first-start folders, the tip of the day and
// the help translation.
#include "framework/OleBase/OleBaseApp.h"

#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/FrameWnd.h"
#include "platform/help/WinHelp.h"
#include "platform/help/WinHelpRecorder.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// An application that keeps the switch words the framework hands on.
class CTestApp : public COleBaseApp {
public:
    // The word arrives without its leading '-' or '/', so "-x /y" is stored as "x" and "y". The
    // base handler is not called.
    void OnCommandLineSwitch(const CString& strSwitch) override { m_switches.push_back(strSwitch.str()); }
    std::vector<std::string> m_switches;
};

// Turns the suite's Windows-form path into the host form, so that it compares with std::filesystem
// paths.
std::string Host(const CString& strWindowsPath) {
    return AfxHostPath(strWindowsPath);
}

// Opens the key anew on each call and so returns what is stored at that moment. An application
// must have been constructed first, since that loads the string module behind REGKEY_GENERAL.
CString General(const char* pszName) {
    CRegistryKey key(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    return key.ReadString(CString(pszName));
}

class OleBaseAppTest : public IsolatedTest {};

} // namespace

TEST_F(OleBaseAppTest, CommandLineTable) {
    struct Case {
        const char* pszLine;
        // The words handed on, in order and with their case kept. The register and unregister
        // words, "dde" and "F" are consumed by the framework and do not show up here. The whole
        // word must match: "/REGSERVER" registers, but "-regserverx" is handed on. A lone "/"
        // hands on an empty word.
        std::vector<std::string> switches;
        const char* pszArgument;
        // bFile needs a drive letter followed by ":\", or a UNC path with both server and share.
        // "c:/x", "ab:\c" and "\\srv" miss that form, while "/F name.web" sets the flag for a bare
        // name.
        BOOL bFile, bRegister, bUnregister;
    } cases[] = {
        {"", {}, "", FALSE, FALSE, FALSE},
        {"  \t ", {}, "", FALSE, FALSE, FALSE},
        {"-x /y C:\\My Files\\a b", {"x", "y"}, "C:\\My Files\\a b", TRUE, FALSE, FALSE},
        {"'\\\\srv\\share\\f' more text", {}, "\\\\srv\\share\\f", TRUE, FALSE, FALSE},
        {"\\\\srv", {}, "\\\\srv", FALSE, FALSE, FALSE},
        {"c:/x", {}, "c:/x", FALSE, FALSE, FALSE},
        {"ab:\\c", {}, "ab:\\c", FALSE, FALSE, FALSE},
        {"http://host/ /regserver", {}, "http://host/ /regserver", FALSE, FALSE, FALSE},
        {"\"x y\" /regserver", {}, "x y", FALSE, FALSE, FALSE},
        {"\"unterminated quote", {}, "unterminated quote", FALSE, FALSE, FALSE},
        {"/REGSERVER", {}, "", FALSE, TRUE, FALSE},
        {"-regserverx", {"regserverx"}, "", FALSE, FALSE, FALSE},
        {"/UnRegServer\v/dde", {}, "", FALSE, FALSE, TRUE},
        {"/F name.web", {}, "name.web", TRUE, FALSE, FALSE},
        {"/Embedding", {"Embedding"}, "", FALSE, FALSE, FALSE},
        {"/", {""}, "", FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // A new application for each row, because recorded switches and flags would otherwise
        // carry over into the next one.
        CTestApp app;
        app.ParseCommandLine(c.pszLine);
        EXPECT_EQ(app.m_switches, c.switches);
        EXPECT_EQ(app.m_strArgument, c.pszArgument);
        EXPECT_EQ(app.m_bFileArgument, c.bFile);
        EXPECT_EQ(app.m_bRegister, c.bRegister);
        EXPECT_EQ(app.m_bUnregister, c.bUnregister);
    }
}

// The folder name holds a space, so the path survives only if the built line keeps it together and
// the parser does not split it.
TEST_F(OleBaseAppTest, PosixPathOnTheCommandLineIsADocumentArgument) {
    std::filesystem::path file = m_env.Home() / "My Pages" / "a.web";
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // command line is parsed.
    std::ofstream(file) << "x";
    const char* argv[] = {"web", file.c_str()};
    CString strLine = AfxBuildCommandLine(2, argv);

    CTestApp app;
    app.ParseCommandLine(strLine);
    EXPECT_TRUE(app.m_bFileArgument);
    EXPECT_EQ(app.m_strArgument, CString(AfxWindowsPath(file.string())));
    // Translating back must give the original host path, which shows that the conversion loses
    // nothing.
    EXPECT_EQ(Host(app.m_strArgument), file.string());
}

// The logon name is put in lower case, and the host loses its first label only if something
// follows it: "box.example.org" gives "example.org", "plain" stays whole. A null or empty host
// leaves the bare name without an '@'.
TEST_F(OleBaseAppTest, EmailAddressFromLogonAndHost) {
    struct Case {
        const char* pszLogon;
        const char* pszHost;
        const char* pszWant;
    } cases[] = {
        {"Ann", "plain", "ann@plain"},
        {"ann", "box.example.org", "ann@example.org"},
        {"ANN", "a.b", "ann@b"},
        {"ann", nullptr, "ann"},
        {"ann", "", "ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COleBaseApp::ComposeEmailAddress(c.pszLogon, c.pszHost), c.pszWant);
}

// Starts with no stored "General" values, so every path checked here is a default, and the
// download and incoming folders must be derived from the home folder.
TEST_F(OleBaseAppTest, FirstStartWritesGeneralAndCreatesTheFolderTree) {
    CTestApp app;
    ASSERT_TRUE(app.InitApplication());

    CString strHome = General("HomePath");
    EXPECT_EQ(Host(strHome), (m_env.DataHome() / "Orvanta").string());
    EXPECT_EQ(General("DownloadPath"), strHome + "\\Download");
    EXPECT_EQ(General("IncomingPath"), strHome + "\\Application Extensions\\Incoming");
    // The empty name stands for the home folder itself.
    for (const char* pszFolder : {"", "Download", "Application Extensions", "Application Extensions/Incoming",
                                  "Application Extensions/Sounds"})
        EXPECT_TRUE(std::filesystem::is_directory(m_env.DataHome() / "Orvanta" / pszFolder)) << pszFolder;

    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    struct Flag {
        const char* pszName;
        DWORD dwValue;
    } flags[] = {{"ConfirmFileOverwrite", 1},   {"ViewIncrementalImages", 1},
                 {"AutoLaunchDownload", 0},     {"DisplayTransferHistory", 1},
                 {"MinimizeTransferDialog", 0}, {"NotifyFlashIcon", 1},
                 {"NotifyRestoreApp", 1},       {"NotifyPlaySound", 1},
                 {"NotifyAfterEach", 0},        {"TipOfTheDay", 0}};
    for (const Flag& f : flags) {
        // Existence is checked apart from the value, since several flags expect 0 and reading 0
        // alone would not prove that anything was written.
        EXPECT_TRUE(general.ValueExists(CString(f.pszName))) << f.pszName;
        EXPECT_EQ(general.ReadDWORD(CString(f.pszName)), f.dwValue) << f.pszName;
    }
    EXPECT_FALSE(general.ValueExists(CString("SwissCheese")));
    // The address depends on the logon and host of the machine running the test, so only its
    // presence can be checked.
    EXPECT_FALSE(General("EmailAddress").IsEmpty());

    // The profile lives below the suite key, and the wizard default is on.
    EXPECT_EQ(CString(app.m_pszRegistryKey), "Brelmont\\Orvanta\\CurrentVersion");
    CRegistryKey settings(HKEY_CURRENT_USER, CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\") +
                                                 app.m_pszAppName + "\\Settings");
    EXPECT_EQ(settings.ReadDWORD(CString("Wizard")), 1u);
}

// A stored number stays whatever it is, even 0 or 2. A stored string stays if it has text. An
// empty string counts as missing and gets its default.
TEST_F(OleBaseAppTest, StoredGeneralValuesFollowTheThreeRules) {
    std::filesystem::path home = m_env.Root() / "elsewhere";
    CString strHome(AfxWindowsPath(home.string()));
    CTestApp app; // loads the string module that names the suite key
    {
        // The block closes both keys before the application starts and reads them.
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD(CString("NotifyFlashIcon"), 0);
        general.WriteDWORD(CString("TipOfTheDay"), 2);
        general.WriteString(CString("UserName"), CString(""));
        general.WriteString(CString("CompanyName"), CString("Kept Ltd"));
        general.WriteString(CString("HomePath"), strHome);
        general.WriteString(CString("DownloadPath"), CString(""));
        CRegistryKey version(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
        // Source of the default for the empty UserName above.
        version.WriteString(CString("RegisteredOwner"), CString("Ann Example"));
    }
    ASSERT_TRUE(app.InitApplication());

    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    EXPECT_EQ(general.ReadDWORD(CString("NotifyFlashIcon")), 0u);
    EXPECT_EQ(general.ReadDWORD(CString("TipOfTheDay")), 2u);
    EXPECT_EQ(General("UserName"), "Ann Example");
    EXPECT_EQ(General("CompanyName"), "Kept Ltd");
    EXPECT_EQ(General("HomePath"), strHome);
    // The default is built from the stored home, not from the standard one, and the folders follow
    // it: the usual "Orvanta" folder must not appear.
    EXPECT_EQ(General("DownloadPath"), strHome + "\\Download");
    EXPECT_TRUE(std::filesystem::is_directory(home / "Download"));
    EXPECT_FALSE(std::filesystem::exists(m_env.DataHome() / "Orvanta"));
}

TEST_F(OleBaseAppTest, HomeFallsBackToTheSystemDriveWithoutProgramFilesDir) {
    // Drives other than Z: do not exist here, so these starts create no folders anywhere.
    struct Case {
        // The drive is taken only from a letter, a colon and a backslash. "Q:\Windows" gives Q:,
        // while an empty value, "Q:" without the backslash and "QQ\x" fall back to C:.
        const char* pszPathName;
        const char* pszHome;
    } cases[] = {{"Q:\\Windows", "Q:\\Program Files\\Orvanta"},
                 {"", "C:\\Program Files\\Orvanta"},
                 {"Q:", "C:\\Program Files\\Orvanta"},
                 {"QQ\\x", "C:\\Program Files\\Orvanta"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPathName);
        CRegistryKey version(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
        version.DeleteValue(CString("ProgramFilesDir"));
        version.WriteString(CString("PathName"), CString(c.pszPathName));
        // The home written by the previous row must go, because a stored path with text would be
        // kept. The key is spelled out since no application has been constructed yet in this row.
        CRegistryKey(HKEY_CURRENT_USER, CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\General"))
            .DeleteValue(CString("HomePath"));
        CTestApp app;
        ASSERT_TRUE(app.InitApplication());
        EXPECT_EQ(General("HomePath"), c.pszHome);
    }
}

// JoinPath adds a backslash unless the folder already ends in one. An empty folder still gets it,
// giving "\b".
TEST_F(OleBaseAppTest, JoinPathAndCreateDirectoryPath) {
    struct Case {
        const char* pszFolder;
        const char* pszName;
        const char* pszWant;
    } cases[] = {{"a", "b", "a\\b"}, {"a\\", "b", "a\\b"}, {"", "b", "\\b"}, {"Z:\\", "x", "Z:\\x"}};
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.pszFolder, c.pszName), c.pszWant);

    // The doubled backslash makes an empty component, which must be skipped without breaking the
    // levels below it.
    CString strDeep = CString(AfxWindowsPath(m_env.Root().string())) + "\\one\\\\two\\three";
    CreateDirectoryPath(strDeep);
    EXPECT_TRUE(std::filesystem::is_directory(m_env.Root() / "one/two/three"));
    // An existing path and a path on a drive that does not exist are both quietly ignored.
    CreateDirectoryPath(strDeep);
    CreateDirectoryPath("Q:\\nope\\x");
}

namespace {

// A started application with a visible main window, ready for the tip of the day.
class TipTest : public OleBaseAppTest {
protected:
    // InitApplication comes first, since it writes the default tip switch of 0; SetTip overwrites
    // that later.
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_app.InitApplication());
        // Tip n is requested as context m_nFirstTip + n, so ten tips use 9940001 to 9940010.
        m_app.m_nFirstTip = 9940001;
        m_app.m_nTips = 10;
        // On the heap, because a frame window frees itself once its window is destroyed. TearDown
        // therefore destroys the window and deletes nothing.
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "tips"));
        m_pFrame->ShowWindow(SW_SHOW);
        m_app.m_pMainWnd = m_pFrame;
    }
    void TearDown() override {
        if (m_pFrame->GetSafeHwnd())
            m_pFrame->DestroyWindow();
        // m_app is destroyed after TearDown and must not keep a pointer to the freed frame.
        m_app.m_pMainWnd = nullptr;
    }
    // The switch lives in the suite-wide "General" key, the counter in the application's own
    // profile.
    void SetTip(DWORD dwSwitch, int nCount) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD(CString("TipOfTheDay"), dwSwitch);
        m_app.WriteProfileInt("Settings", "TipCount", nCount);
    }
    CMessageBoxRecorder m_boxes; // a missing help file must not wait for a click
    CTestApp m_app;
    CFrameWnd* m_pFrame = nullptr;
};

} // namespace

// The stored count picks the tip shown now, and the next count is stored at once. From 9, the next
// would be 10 and wraps to 0. An out-of-range 12 is still requested as 9940001 + 12 = 9940013, and
// then the counter returns to 0.
TEST_F(TipTest, CounterAdvancesAndWraps) {
    struct Case {
        int nStored;
        DWORD dwContext;
        int nNext;
    } cases[] = {{0, 9940001, 1}, {9, 9940010, 0}, {12, 9940013, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStored);
        SetTip(1, c.nStored);
        CWinHelpRecorder recorder;
        m_app.ShowTipOfTheDay();
        ASSERT_EQ(recorder.GetCount(), 1);
        WinHelpRequest request = recorder.GetAt(0);
        EXPECT_EQ(request.nCommand, static_cast<UINT>(HELP_CONTEXTPOPUP));
        EXPECT_EQ(request.dwData, c.dwContext);
        EXPECT_TRUE(request.strFile.Right(9) == "\\Tips.hlp");
        // The default of -1 tells a missing counter from a stored 0.
        EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("Settings", "TipCount", -1)), c.nNext);
    }
}

// Each of the three calls breaks one condition alone: the switch is 2, the start has no UI, the
// main window is hidden. The counter must stay at 3, so a suppressed tip is not used up.
TEST_F(TipTest, NoTipUnlessTheSwitchIsExactlyOneAndTheStartIsOrdinary) {
    CWinHelpRecorder recorder;
    SetTip(2, 3);
    m_app.ShowTipOfTheDay();
    SetTip(1, 3);
    m_app.m_bStartWithoutUI = TRUE;
    m_app.ShowTipOfTheDay();
    // Put back so that only the hidden window can stop the third call.
    m_app.m_bStartWithoutUI = FALSE;
    m_pFrame->ShowWindow(SW_HIDE);
    m_app.ShowTipOfTheDay();
    EXPECT_EQ(recorder.GetCount(), 0);
    EXPECT_EQ(static_cast<int>(m_app.GetProfileInt("Settings", "TipCount", -1)), 3);
}

// A logical negation: 2 counts as on and becomes 0, although ShowTipOfTheDay shows nothing for 2.
// The command goes through OnCmdMsg, so its routing is tested as well.
TEST_F(TipTest, TipCommandNegatesTheSwitch) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    struct Case {
        DWORD dwStored, dwAfter;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const Case& c : cases) {
        general.WriteDWORD(CString("TipOfTheDay"), c.dwStored);
        m_app.OnCmdMsg(ID_TIP_OF_THE_DAY, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(general.ReadDWORD(CString("TipOfTheDay")), c.dwAfter);
    }
}

TEST_F(TipTest, HelpRequestsAreTranslated) {
    // Makes 0x20000 + 128 the application's own topic, which opens the help finder instead of a
    // popup.
    m_app.m_nTemplateID = 128;
    struct Case {
        DWORD_PTR dwData;
        UINT nCmd;
        int nCount;
        // Looked at only when a request is expected. Contexts 5 and 0x30000 send none, so their 0
        // is a filler.
        UINT nSent;
    } cases[] = {
        {0x10005, HELP_CONTEXT, 1, HELP_CONTEXTPOPUP},
        {0x1FFFF, HELP_CONTEXT, 1, HELP_CONTEXTPOPUP},
        {0x20000 + 128, HELP_CONTEXT, 1, HELP_FINDER},
        {5, HELP_CONTEXT, 0, 0},
        {0x30000, HELP_CONTEXT, 0, 0},
        {0, HELP_CONTENTS, 1, HELP_FINDER},
        {0, HELP_HELPONHELP, 1, HELP_HELPONHELP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwData);
        CWinHelpRecorder recorder;
        CMessageBoxRecorder boxes;
        m_app.WinHelp(c.dwData, c.nCmd);
        ASSERT_EQ(recorder.GetCount(), c.nCount);
        // Without a recorded request there is no element 0 to read.
        if (c.nCount) {
            EXPECT_EQ(recorder.GetAt(0).nCommand, c.nSent);
        }
    }
}

TEST_F(OleBaseAppTest, ExitAfterUnregisterWritesNothingBack) {
    CTestApp app;
    ASSERT_TRUE(app.InitApplication());
    CRegistryKey profile(HKEY_CURRENT_USER, CString("Software\\Brelmont\\Orvanta\\CurrentVersion"));
    // Stands in for what unregistering does to the profile. ExitInstance must not create the key
    // again by saving settings, yet must still return the exit code that was set.
    ASSERT_TRUE(profile.DeleteSubKey(CString(app.m_pszAppName)));
    app.m_bUnregister = TRUE;
    app.SetExitCode(7);
    EXPECT_EQ(app.ExitInstance(), 7);
    EXPECT_FALSE(profile.SubKeyExists(CString(app.m_pszAppName)));
}
