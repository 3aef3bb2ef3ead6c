// The application object's life cycle through AfxWinMain: the order of the steps, early ends, exit codes.
#include "platform/docview/WinApp.h"
#include "platform/docview/FrameWnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <string>
#include <vector>

namespace {

// Runs whole application life cycles inside one process by calling AfxWinMain with a made-up
// argument list. The scripted application is told at construction how to end; it logs each step it
// enters, and the tests compare the log and the exit code. Constructing an application makes it
// the current one and destroying it clears that, so one exists at a time. Messages that end the
// loop are posted before Run starts and wait in the queue until it does.
constexpr UINT WM_QUIT_SEVEN = WM_USER + 70;

class CQuitFrame : public CFrameWnd {
protected:
    afx_msg LRESULT OnQuitSeven(WPARAM, LPARAM) {
        // The posted code becomes the result of the message loop and so the exit code.
        PostQuitMessage(7);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQuitFrame, CFrameWnd)
ON_MESSAGE(WM_QUIT_SEVEN, OnQuitSeven)
END_MESSAGE_MAP()

enum class EEnd {
    InitApplicationFails,
    InitInstanceFails,
    NoMainWindow,
    CloseMainWindow,
    QuitSeven,
    CloseAtIdle
};

class CLifeCycleApp : public CWinApp {
public:
    explicit CLifeCycleApp(EEnd end, LPCTSTR lpszName = "lifecycle") : CWinApp(lpszName), m_end(end) {}

    std::vector<std::string> m_steps;
    CString m_strCmdLineSeen;
    int m_nIdleCalls = 0;
    bool m_bFrameSurvived = false;

    BOOL InitApplication() override {
        m_steps.push_back("InitApplication");
        return m_end != EEnd::InitApplicationFails;
    }
    BOOL InitInstance() override {
        m_steps.push_back("InitInstance");
        m_strCmdLineSeen = m_lpCmdLine;
        // Set early so that its fate can be seen: 3 is returned when no loop runs, while a loop
        // that ends replaces it with 0 or 7.
        SetExitCode(3);
        // Both cases stop before a window is made, but InitInstanceFails returns FALSE and
        // NoMainWindow TRUE, so only the latter reaches Run.
        if (m_end == EEnd::InitInstanceFails || m_end == EEnd::NoMainWindow)
            return m_end == EEnd::NoMainWindow;
        auto* pFrame = new CQuitFrame;
        if (!pFrame->Create(nullptr, "Main"))
            return FALSE;
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOW);
        // Posted, not sent: a sent WM_CLOSE would destroy the frame here, before the loop has
        // begun.
        if (m_end == EEnd::CloseMainWindow)
            pFrame->PostMessage(WM_CLOSE);
        else if (m_end == EEnd::QuitSeven)
            pFrame->PostMessage(WM_QUIT_SEVEN);
        return TRUE;
    }
    int Run() override {
        m_steps.push_back("Run");
        return CWinApp::Run();
    }
    BOOL OnIdle(LONG lCount) override {
        ++m_nIdleCalls;
        // The pointer is cleared when the frame is destroyed, so a later idle call has nothing to
        // post to.
        if (m_end == EEnd::CloseAtIdle && m_pMainWnd)
            m_pMainWnd->PostMessage(WM_CLOSE);
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override {
        m_steps.push_back("ExitInstance");
        // Taken before the base class call, to show the state as ExitInstance finds it.
        m_bFrameSurvived = m_pMainWnd != nullptr;
        return CWinApp::ExitInstance();
    }

private:
    EEnd m_end;
};

class WinAppTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    // The strings are taken by value, so the argv pointers refer to writable copies that live
    // until AfxWinMain returns.
    int RunMain(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // As in main, argv ends with a null pointer that argc does not count.
        argv.push_back(nullptr);
        return AfxWinMain(static_cast<int>(args.size()), argv.data());
    }
};

} // namespace

TEST_F(WinAppTest, TheLifeCycleEndsWhereTheClassLibraryEndsIt) {
    struct {
        EEnd end;
        int nExitCode;
        std::vector<std::string> steps;
    } cases[] = {
        {EEnd::InitApplicationFails, -1, {"InitApplication"}},
        {EEnd::InitInstanceFails, 3, {"InitApplication", "InitInstance", "ExitInstance"}},
        // A register run: no main window, so Run ends at once with the exit code set so far.
        {EEnd::NoMainWindow, 3, {"InitApplication", "InitInstance", "Run", "ExitInstance"}},
        // Destroying the main window ends the loop with 0.
        {EEnd::CloseMainWindow, 0, {"InitApplication", "InitInstance", "Run", "ExitInstance"}},
        {EEnd::QuitSeven, 7, {"InitApplication", "InitInstance", "Run", "ExitInstance"}},
    };
    for (const auto& c : cases) {
        CLifeCycleApp app(c.end);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(RunMain({"lifecycle"}), c.nExitCode) << static_cast<int>(c.end);
        EXPECT_EQ(app.m_steps, c.steps) << static_cast<int>(c.end);
        // QuitSeven ends the loop without closing anything, so its frame is still open and has to
        // be destroyed here.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(WinAppTest, ClosingTheMainWindowClearsItBeforeExitInstance) {
    CLifeCycleApp app(EEnd::CloseMainWindow);
    EXPECT_EQ(RunMain({"lifecycle"}), 0);
    EXPECT_FALSE(app.m_bFrameSurvived);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(WinAppTest, IdleTimeRunsWhileTheLoopWaits) {
    CLifeCycleApp app(EEnd::CloseAtIdle);
    // Only OnIdle posts the close in this case, so returning at all already shows that idle time
    // ran.
    EXPECT_EQ(RunMain({"lifecycle"}), 0);
    EXPECT_GE(app.m_nIdleCalls, 1);
}

TEST_F(WinAppTest, TheRawCommandLineComesFromArgv) {
    CLifeCycleApp app(EEnd::NoMainWindow);
    RunMain({"lifecycle", "-x", "a b", "/embedding"});
    // The program name is left out, and the argument with a space gets quotes so that it stays one
    // argument.
    EXPECT_EQ(app.m_strCmdLineSeen, "-x \"a b\" /embedding");
    EXPECT_NE(app.m_hInstance, nullptr);
    // The name comes from the real executable, not from the "lifecycle" passed as argv[0].
    EXPECT_STREQ(app.m_pszExeName, "platform_tests");
}

TEST_F(WinAppTest, TheAppNameIsGivenOrTheExecutables) {
    {
        CLifeCycleApp named(EEnd::NoMainWindow, "web");
        EXPECT_STREQ(AfxGetAppName(), "web");
    }
    // The inner scope has destroyed its application, and without a current one the name is empty.
    EXPECT_STREQ(AfxGetAppName(), "");
    CLifeCycleApp unnamed(EEnd::NoMainWindow, nullptr);
    EXPECT_STREQ(AfxGetAppName(), "platform_tests");
    ASSERT_NE(unnamed.m_pszHelpFilePath, nullptr);
    // The help file sits beside the program, in Windows form.
    EXPECT_EQ(CString(unnamed.m_pszHelpFilePath).Right(19), "\\platform_tests.hlp");
    EXPECT_EQ(CString(unnamed.m_pszHelpFilePath).Left(3), "Z:\\");
}
