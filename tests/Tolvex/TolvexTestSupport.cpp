// The gopher client in a test.
#include "tests/Tolvex/TolvexTestSupport.h"

#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/user/WinUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Gives tests the gopher client in two forms. GopherWindowTest builds application, document, frame
// and view by hand in the test process and reads the list and text back from them, while
// StartGopherWindow launches the built program as a child process, whose progress is followed
// through its trace file. CTestGopherApp keeps its own copy of the command line because
// m_lpCmdLine points into it, so m_strLine must not change afterwards.
CTestGopherApp::CTestGopherApp(const char* pszCmdLine) : m_strLine(pszCmdLine) {
    m_lpCmdLine = m_strLine.data();
    m_hInstance = GetModuleHandle(nullptr);
}

// Null when there is no main window, when it is not a frame, or when the active document is of
// another class.
CTolvexDoc* CTestGopherApp::GetDoc() {
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    return pFrame ? dynamic_cast<CTolvexDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

void GopherWindowTest::SetUp() {
    EnsureQtTestApp();
    m_pApp = std::make_unique<CTestGopherApp>();
    ASSERT_TRUE(m_pApp->InitApplication());
    m_pDoc = std::make_unique<CTolvexDoc>();
    // The unique_ptr owns the document; with auto-delete on, closing its last view would delete it
    // a second time.
    m_pDoc->m_bAutoDelete = FALSE;
    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(100, 80, 700, 480)));
    // Frame and view come from plain new and are not deleted here: the framework frees them when
    // their windows are destroyed.
    m_pView = new CTolvexView;
    m_pDoc->AddView(m_pView);
    ASSERT_TRUE(m_pView->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 300), m_pFrame,
                                AFX_IDW_PANE_FIRST));
    m_pFrame->SetActiveView(m_pView, FALSE);
    m_pFrame->RecalcLayout();
    // Called by hand because the frame was not made through a document template, which would do
    // it.
    m_pView->OnInitialUpdate();
    m_pFrame->ShowWindow(SW_SHOW);
    m_pApp->m_pMainWnd = m_pFrame;
}

// The frame goes first and takes the view with it, while the document the view is attached to
// still exists. The application is released last, with its pointer to the dead frame cleared.
void GopherWindowTest::TearDown() {
    if (m_pFrame && ::IsWindow(m_pFrame->GetSafeHwnd()))
        m_pFrame->DestroyWindow();
    if (m_pApp)
        m_pApp->m_pMainWnd = nullptr;
    m_pDoc.reset();
    m_pApp.reset();
}

// A gopher server closes the connection after its reply, so a closed socket marks the end. Returns
// true at once if no connection is open, so the request must be under way before the call.
bool GopherWindowTest::WaitForReply(int nTimeoutMs) {
    return PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen; }, nTimeoutMs);
}

std::vector<std::string> GopherWindowTest::ItemNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < List().GetItemCount(); ++i)
        names.push_back(List().GetItemText(i, 0).str());
    return names;
}

std::vector<std::string> GopherWindowTest::ItemTypes() const {
    std::vector<std::string> types;
    for (int i = 0; i < List().GetItemCount(); ++i)
        types.push_back(List().GetItemText(i, 1).str());
    return types;
}

std::vector<int> GopherWindowTest::ItemImages() const {
    std::vector<int> images;
    for (int i = 0; i < List().GetItemCount(); ++i) {
        LVITEM item = {};
        // The mask asks for the image index alone.
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        List().GetItem(&item);
        images.push_back(item.iImage);
    }
    return images;
}

std::vector<std::string> GopherWindowTest::TextLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_pView->GetLineCount(); ++i)
        lines.push_back(m_pView->GetLineText(i).str());
    return lines;
}

size_t ShownReplies(const std::filesystem::path& trace, const std::string& strSelector) {
    const std::string strTrace = ReadWholeFile(trace);
    // The quotes belong to the search text, so "/docs" does not count replies for "/docs/inner".
    const std::string strLine = "the reply for \"" + strSelector + "\" is complete";
    size_t n = 0;
    for (size_t nAt = 0; (nAt = strTrace.find(strLine, nAt)) != std::string::npos; ++nAt)
        ++n;
    return n;
}

// Counts from the start of the trace, so n must include replies shown earlier: to await a second
// one for the same selector, pass 2. Gives up after 30 seconds.
bool WaitForShownReplies(const std::filesystem::path& trace, const std::string& strSelector, size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ShownReplies(trace, strSelector) < n) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

unsigned long StartGopherWindow(std::unique_ptr<CChildProcess>& pGopher, const std::string& strUrl,
                                const std::filesystem::path& trace) {
    pGopher = std::make_unique<CChildProcess>(std::filesystem::path(ORVANTA_BINARY_DIR) / "bin" / "gopher",
                                              std::vector<std::string>{strUrl}, trace);
    EXPECT_TRUE(pGopher->Started());
    const unsigned long nMain = CXdotool::WaitForWindow("^127\\.0\\.0\\.1 - Brelmont Gopher$");
    EXPECT_NE(nMain, 0u) << "the gopher window did not show";
    const std::optional<CScreenRect> main = nMain ? CXdotool::Geometry(nMain) : std::nullopt;
    if (!main) {
        ADD_FAILURE() << "the gopher window has no place";
        return 0;
    }
    // Empty space of the list, well below its rows.
    EXPECT_TRUE(CXdotool::Click(main->x + main->cx / 2, main->y + main->cy * 3 / 4));
    // The click gives the window the focus, so that keys sent afterwards reach it.
    EXPECT_TRUE(CXdotool::WaitForFocus(nMain));
    return nMain;
}
