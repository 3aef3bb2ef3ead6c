// The gopher client in a test: its application (without its start), a main frame with the directory
// view, and the document, so that the engine, the list and the view run as in the program.
#pragma once

#include "Tolvex/TolvexApp.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CFrameWnd;

// The gopher application with its profile, its resources and the "General" defaults, never started.
class CTestGopherApp : public CTolvexApp {
public:
    explicit CTestGopherApp(const char* pszCmdLine = "");
    // The document of the main frame once InitInstance has run.
    CTolvexDoc* GetDoc();

private:
    std::string m_strLine;
};

class GopherWindowTest : public IsolatedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a URL as the command line does.
    void Open(const std::string& strUrl) { m_pDoc->OpenCommandLineUrl(strUrl.c_str()); }
    // Runs the event loop until the engine has no connection open, at most nTimeoutMs.
    bool WaitForReply(int nTimeoutMs = 10000);
    // The display strings of the listing, as the list window shows them, with their type texts.
    std::vector<std::string> ItemNames() const;
    std::vector<std::string> ItemTypes() const;
    std::vector<int> ItemImages() const;
    std::vector<std::string> TextLines() const;
    std::string StatusText() const { return m_pDoc->GetStatus().m_strText.str(); }
    CGopherListCtrl& List() const { return m_pDoc->List(); }

    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestGopherApp> m_pApp;
    std::unique_ptr<CTolvexDoc> m_pDoc;
    CFrameWnd* m_pFrame = nullptr;  // deletes itself with its window
    CTolvexView* m_pView = nullptr; // deletes itself with its window
};

// The whole-program tests read the program's trace: how often it has shown the complete reply for the
// selector, and a wait of at most thirty seconds until it has done so n times (keys pressed before
// would act on the listing before it).
size_t ShownReplies(const std::filesystem::path& trace, const std::string& strSelector);
bool WaitForShownReplies(const std::filesystem::path& trace, const std::string& strSelector, size_t n = 1);

class CChildProcess;
// Starts the gopher program on the URL with its trace in the file and gives its list the keyboard, as a
// click on the empty space below the rows does: the window's id, or 0 with the test's failure recorded.
unsigned long StartGopherWindow(std::unique_ptr<CChildProcess>& pGopher, const std::string& strUrl,
                                const std::filesystem::path& trace);
