// WinHelp requests: the recorder, missing files and topics reported by message box, and the displays.
#include "platform/help/WinHelp.h"
#include "platform/help/HelpDisplay_p.h"
#include "platform/help/WinHelpRecorder.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>

namespace {

// Runs WinHelp requests against a small help file with two topics, written afresh for each test.
// Most tests put a CWinHelpRecorder and a CMessageBoxRecorder on the stack before the first call,
// then check what was recorded, which boxes came up and what WinHelp returned. The later tests
// start Qt first and, with a recorder made with TRUE, read back the text of the open pop-up or the
// file and topic of the open help window.
class WinHelpTest : public IsolatedTest {
protected:
    void SetUp() override {
        m_path = m_env.TempDir() / "Tips.hlp";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the test body runs. A topic is a number in brackets with a title, followed by its text.
        std::ofstream(m_path) << "[9940001] First\nTip one.\n[9940002] Second\nTip two.\n";
        // Drive Z: stands for the host's root: "/tmp/x/Tips.hlp" becomes "Z:\tmp\x\Tips.hlp" once
        // the loop has turned the slashes.
        m_strFile = "Z:" + m_path.string();
        for (char& ch : m_strFile)
            if (ch == '/')
                ch = '\\';
    }

    std::filesystem::path m_path;
    std::string m_strFile;
};

} // namespace

TEST_F(WinHelpTest, ContextPopupOfAnExistingTopicAsksNothing) {
    CWinHelpRecorder help;
    CMessageBoxRecorder boxes;
    EXPECT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXTPOPUP, 9940002));
    EXPECT_EQ(boxes.GetCount(), 0);
    ASSERT_EQ(help.GetCount(), 1);
    const WinHelpRequest request = help.GetAt(0);
    EXPECT_EQ(request.strFile, m_strFile.c_str());
    EXPECT_EQ(request.nCommand, HELP_CONTEXTPOPUP);
    EXPECT_EQ(request.dwData, 9940002u);
}

TEST_F(WinHelpTest, MissingFileOrTopicIsReportedInAHelpBoxThatNamesTheFile) {
    // Cuts the eight characters of "Tips.hlp" and keeps the folder with its backslash, so only the
    // file is missing, not the folder. Renaming the file in SetUp means changing this count.
    const std::string strMissing = m_strFile.substr(0, m_strFile.size() - 8) + "None.hlp";
    struct Case {
        std::string strFile;
        UINT nCommand;
        DWORD_PTR dwData;
    } cases[] = {
        {strMissing, HELP_CONTEXTPOPUP, 9940001},
        {strMissing, HELP_CONTEXT, 9940001},
        {strMissing, HELP_FINDER, 0},
        {strMissing, HELP_CONTENTS, 0},
        {m_strFile, HELP_CONTEXTPOPUP, 9940011},
        {m_strFile, HELP_CONTEXT, 1},
    };
    for (const Case& c : cases) {
        // Both recorders are new for each case, so the counts of 1 below belong to this request
        // alone.
        CWinHelpRecorder help;
        CMessageBoxRecorder boxes;
        EXPECT_FALSE(WinHelp(nullptr, c.strFile.c_str(), c.nCommand, c.dwData)) << c.strFile;
        ASSERT_EQ(boxes.GetCount(), 1) << c.strFile << " " << c.nCommand;
        const MessageBoxRecord box = boxes.GetAt(0);
        EXPECT_EQ(box.strCaption, "Help");
        EXPECT_NE(box.strText.Find(c.strFile.c_str()), -1) << box.strText.GetString();
        EXPECT_EQ(box.GetButtons(), MB_OK);
        // A request that fails is recorded as well.
        EXPECT_EQ(help.GetCount(), 1);
    }
}

TEST_F(WinHelpTest, MissingTipsFileGoesToTheProgramsBoxLog) {
    const std::filesystem::path log = m_env.TempDir() / "boxes.log";
    // Must be set before the call. With no CMessageBoxRecorder here, the box goes to this log as
    // caption, tab and text.
    setenv("ORVANTA_MSGBOX_LOG", log.c_str(), 1);
    WinHelp(nullptr, "Z:\\nowhere\\Tips.hlp", HELP_CONTEXTPOPUP, 9940001);
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Help\tCannot open the Help file \"Z:\\nowhere\\Tips.hlp\".");
}

TEST_F(WinHelpTest, ControlHelpCopiesTheIdTableAndAnswersControlsWithoutTopic) {
    // Pairs of control id and topic, closed by a zero id. The recorded copy drops the closing
    // pair: six values go in, four come out.
    const DWORD ids[] = {101, 9940001, 102, 9940002, 0, 0};
    CWinHelpRecorder help;
    CMessageBoxRecorder boxes;
    // No control: its id 0 is in no table, which gets the fixed answer, not an error.
    EXPECT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(ids)));
    EXPECT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXTMENU, 0));
    EXPECT_EQ(boxes.GetCount(), 0);
    ASSERT_EQ(help.GetCount(), 2);
    EXPECT_EQ(help.GetAt(0).helpIds, (std::vector<DWORD>{101, 9940001, 102, 9940002}));
    EXPECT_TRUE(help.GetAt(1).helpIds.empty());
}

TEST_F(WinHelpTest, QuitSetContentsAndUnknownCommands) {
    CWinHelpRecorder help;
    CMessageBoxRecorder boxes;
    EXPECT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_QUIT, 0));
    EXPECT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_SETCONTENTS, 9940002));
    // A refused command is reported through the last error and not by a box, yet it still counts
    // as the third recorded request.
    EXPECT_FALSE(WinHelp(nullptr, m_strFile.c_str(), 0x0101, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(boxes.GetCount(), 0);
    EXPECT_EQ(help.GetCount(), 3);
}

TEST_F(WinHelpTest, PopupShowsTheTopicAndQuitClosesIt) {
    EnsureQtTestApp();
    // TRUE lets the request reach the real display as well as the record; the default recorder,
    // used further down, shows nothing.
    CWinHelpRecorder help(TRUE);
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXTPOPUP, 9940001));
    EXPECT_EQ(GetOpenHelpPopupText(), "Tip one.");
    // A second tip replaces the first pop-up.
    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXTPOPUP, 9940002));
    EXPECT_EQ(GetOpenHelpPopupText(), "Tip two.");
    WinHelp(nullptr, m_strFile.c_str(), HELP_QUIT, 0);
    EXPECT_EQ(GetOpenHelpPopupText(), "");
}

TEST_F(WinHelpTest, RecorderWithoutDisplayShowsNothing) {
    EnsureQtTestApp();
    CWinHelpRecorder help;
    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXTPOPUP, 9940001));
    EXPECT_EQ(GetOpenHelpPopupText(), "");
}

TEST_F(WinHelpTest, FinderOpensTheHelpWindowAtTheContentsTopic) {
    EnsureQtTestApp();
    CWinHelpRecorder help(TRUE);
    DWORD nContext = 0;
    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_FINDER, 0));
    EXPECT_EQ(GetOpenHelpWindowFile(&nContext), m_strFile.c_str());
    // No contents topic has been set yet, so the window opens at the first topic of the file.
    EXPECT_EQ(nContext, 9940001u);

    // Changes which topic the next HELP_CONTENTS opens; the check after that call sees 9940002 in
    // place of the first topic.
    WinHelp(nullptr, m_strFile.c_str(), HELP_SETCONTENTS, 9940002);
    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTENTS, 0));
    GetOpenHelpWindowFile(&nContext);
    EXPECT_EQ(nContext, 9940002u);

    ASSERT_TRUE(WinHelp(nullptr, m_strFile.c_str(), HELP_CONTEXT, 9940001));
    GetOpenHelpWindowFile(&nContext);
    EXPECT_EQ(nContext, 9940001u);

    // Quitting needs no file name; the help window closes all the same.
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    EXPECT_EQ(GetOpenHelpWindowFile(), "");
}
