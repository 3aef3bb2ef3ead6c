// The user-interface thread: widget functions called from a worker fail their assertion, the functions
// meant for workers work from one.
#include "platform/kernel/UiThread.h"
#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/ole/OleDataSource.h"
#include "platform/user/BackingStore.h"
#include "platform/user/PaintDC.h"
#include "platform/user/WindowDC.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TraceLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks which functions may be called off the thread that owns the widgets. The fixture creates a
// hidden CCountingWnd and a mutex, and kWidgetCalls feeds a parameterised suite that runs each
// entry on a worker, where its assertion must fail, and on the user-interface thread, where it
// must pass. The last test does the reverse: a worker posts, sends, takes a DC and invalidates
// while the main thread pumps messages, and the window's counters show what arrived.
constexpr UINT WM_NOTE = WM_USER + 1;
constexpr UINT WM_ANSWER = WM_USER + 2;

class CCountingWnd : public CWnd {
public:
    std::atomic<int> m_nNotes{0};
    std::atomic<int> m_nPaints{0};

protected:
    afx_msg LRESULT OnNote(WPARAM, LPARAM) {
        ++m_nNotes;
        return 0;
    }
    // Doubling wParam gives an answer that can't be mistaken for a default result: 21 comes back
    // as 42.
    afx_msg LRESULT OnAnswer(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        ++m_nPaints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_MESSAGE(WM_NOTE, OnNote)
ON_MESSAGE(WM_ANSWER, OnAnswer)
ON_WM_PAINT()
END_MESSAGE_MAP()

class UiThreadTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "Window", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr));
        m_hMutex = CreateMutex(nullptr, FALSE, nullptr);
        ASSERT_NE(m_hMutex, nullptr);
    }
    void TearDown() override {
        // The window goes first, because AfxEnableBackingStore may have been given this mutex for
        // it.
        m_wnd.DestroyWindow();
        CloseHandle(m_hMutex);
    }

    CCountingWnd m_wnd;
    HANDLE m_hMutex = nullptr;
};

TEST_F(UiThreadTest, TheUserInterfaceThreadIsTheApplicationsOwn) {
    EXPECT_TRUE(AfxIsUIThread());
    EXPECT_TRUE(AfxAssertUIThread("here"));
    BOOL bWorker = TRUE;
    // The thread is joined within the statement, so bWorker is written before it is read. It
    // starts as TRUE so that the check can't pass unless the worker stored FALSE.
    std::thread([&] { bWorker = AfxIsUIThread(); }).join();
    EXPECT_FALSE(bWorker);
}

// A function that touches the window's widget, and the name its failed assertion traces.
struct CWidgetCall {
    const char* pszName;
    // Differs from pszName where the assertion sits in another function: ScrollWindow is reported
    // as ScrollWindowEx.
    const char* pszWhere;
    // A plain function pointer, so the lambdas in the table can't capture and get the window and
    // the mutex as arguments.
    void (*pfnCall)(HWND hWnd, HANDLE hMutex);
};

// GoogleTest finds this overload by argument type and prints the name instead of the bytes of the
// struct.
void PrintTo(const CWidgetCall& call, std::ostream* pOut) {
    *pOut << call.pszName;
}

const CWidgetCall kWidgetCalls[] = {
    {"ShowWindow", "ShowWindow", [](HWND hWnd, HANDLE) { ShowWindow(hWnd, SW_SHOW); }},
    {"SetWindowPos", "SetWindowPos",
     [](HWND hWnd, HANDLE) { SetWindowPos(hWnd, nullptr, 5, 5, 60, 40, SWP_NOZORDER); }},
    {"GetWindowRect", "GetWindowRect",
     [](HWND hWnd, HANDLE) {
         RECT rc;
         GetWindowRect(hWnd, &rc);
     }},
    {"IsWindowVisible", "IsWindowVisible", [](HWND hWnd, HANDLE) { IsWindowVisible(hWnd); }},
    {"SetFocus", "SetFocus", [](HWND hWnd, HANDLE) { SetFocus(hWnd); }},
    {"UpdateWindow", "UpdateWindow", [](HWND hWnd, HANDLE) { UpdateWindow(hWnd); }},
    {"ScrollWindow", "ScrollWindowEx", [](HWND hWnd, HANDLE) { ScrollWindow(hWnd, 0, 5, nullptr, nullptr); }},
    {"BeginPaint", "BeginPaint",
     [](HWND hWnd, HANDLE) {
         PAINTSTRUCT ps;
         // EndPaint is paired only with a BeginPaint that returned a DC.
         if (BeginPaint(hWnd, &ps))
             EndPaint(hWnd, &ps);
     }},
    {"TrackPopupMenu", "TrackPopupMenu",
     [](HWND hWnd, HANDLE) {
         HMENU hMenu = CreatePopupMenu();
         AppendMenu(hMenu, MF_STRING, 100, "Item");
         // TPM_RETURNCMD hands the choice back as the result instead of sending a command to the
         // window.
         TrackPopupMenu(hMenu, TPM_RETURNCMD, 0, 0, 0, hWnd, nullptr);
         DestroyMenu(hMenu);
     }},
    {"AfxEnableBackingStore", "AfxEnableBackingStore",
     [](HWND hWnd, HANDLE hMutex) { AfxEnableBackingStore(hWnd, hMutex); }},
    {"ChooseColor", "ChooseColor",
     [](HWND hWnd, HANDLE) {
         CCommonDialogRecorder recorder; // answers Cancel instead of showing the dialog
         COLORREF crCustom[16] = {};
         CHOOSECOLOR cc{};
         cc.lStructSize = sizeof(cc);
         cc.hwndOwner = hWnd;
         cc.lpCustColors = crCustom;
         ChooseColor(&cc);
     }},
    {"SetClipboard", "COleDataSource::SetClipboard",
     [](HWND, HANDLE) {
         // Five bytes hold the four letters and the terminating zero that CF_TEXT needs.
         HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, 5);
         std::memcpy(GlobalLock(hText), "text", 5);
         GlobalUnlock(hText);
         auto* pSource = new COleDataSource; // gone after SetClipboard, whatever the thread
         pSource->CacheGlobalData(CF_TEXT, hText);
         pSource->SetClipboard();
     }},
    {"DoDragDrop", "COleDataSource::DoDragDrop",
     [](HWND, HANDLE) {
         COleDataSource source; // no button is down, so no drag starts
         source.DoDragDrop(DROPEFFECT_COPY, nullptr, nullptr);
     }},
    // Reached through the accessor every window function shares.
    {"SetWindowRgn", "WidgetFromHwnd", [](HWND hWnd, HANDLE) { SetWindowRgn(hWnd, nullptr, FALSE); }},
};

class WidgetCallOffThreadTest : public UiThreadTest, public ::testing::WithParamInterface<CWidgetCall> {};

// Joins before returning, so the call's traces and effects are complete when the caller checks
// them.
void RunOnWorker(HWND hWnd, HANDLE hMutex, void (*pfnCall)(HWND, HANDLE)) {
    std::thread([=] { pfnCall(hWnd, hMutex); }).join();
}

TEST_P(WidgetCallOffThreadTest, FailsTheAssertion) {
    const CWidgetCall& call = GetParam();
    // For the ScrollWindow entry this is "ScrollWindowEx called off the user-interface thread".
    const std::string strMessage = std::string(call.pszWhere) + " called off the user-interface thread";
#ifdef ORVANTA_SANITIZE_BUILD
    // In this build the failed assertion is expected to end the process, so the call runs in a
    // child. The "threadsafe" style starts the program afresh for it, since a bare fork is
    // unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RunOnWorker(m_wnd.m_hWnd, m_hMutex, call.pfnCall), strMessage);
#else
    // Has to exist before the worker runs in order to collect its trace.
    CTraceLog traces;
    RunOnWorker(m_wnd.m_hWnd, m_hMutex, call.pfnCall);
    EXPECT_THAT(traces.Lines(), ::testing::Contains(::testing::HasSubstr(strMessage)));
    // The call failed without touching the widget.
    EXPECT_FALSE(m_wnd.IsWindowVisible());
#endif
}

// The same calls on the user-interface thread pass their assertion.
TEST_P(WidgetCallOffThreadTest, PassesOnTheUserInterfaceThread) {
    CTraceLog traces;
    // The pop-up menu chooses nothing instead of waiting for a user.
    AfxSetTrackPopupMenuHook([](HMENU) -> UINT { return 0; });
    GetParam().pfnCall(m_wnd.m_hWnd, m_hMutex);
    // Removed so that the hook doesn't outlast this test.
    AfxSetTrackPopupMenuHook(nullptr);
    // Searches for the common end of the messages, so a failed assertion in a function other than
    // the named one is found too.
    EXPECT_THAT(traces.Lines(),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("user-interface thread"))));
}

INSTANTIATE_TEST_SUITE_P(Calls, WidgetCallOffThreadTest, ::testing::ValuesIn(kWidgetCalls),
                         [](const ::testing::TestParamInfo<CWidgetCall>& info) {
                             // GoogleTest allows only letters, digits and underscores here and
                             // wants unique names; pszWhere would break that with
                             // "COleDataSource::SetClipboard".
                             return info.param.pszName;
                         });

// What image decoder threads call on the view: each works from a worker and asserts nothing.
TEST_F(UiThreadTest, WorkerCallsWorkFromAWorker) {
    // Done here rather than in the worker, because this function belongs to those that assert the
    // user-interface thread.
    ASSERT_TRUE(AfxEnableBackingStore(m_wnd.m_hWnd, m_hMutex));
    m_wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > 0; }));
    // Taken after the first paint has arrived, so a higher count later points to the worker's
    // InvalidateRect.
    const int nPaints = m_wnd.m_nPaints;
    CTraceLog traces;
    const HWND hWnd = m_wnd.m_hWnd;
    std::atomic<bool> bDone{false};
    BOOL bIsWindow = FALSE, bPosted = FALSE, bInvalidated = FALSE, bReleased = FALSE;
    RECT rcClient{};
    LRESULT lAnswer = 0;
    HDC hDC = nullptr;
    std::thread worker([&] {
        bIsWindow = IsWindow(hWnd);
        GetClientRect(hWnd, &rcClient);
        bPosted = PostMessage(hWnd, WM_NOTE, 0, 0);
        // Blocks the worker until the user-interface thread has handled the message.
        lAnswer = SendMessage(hWnd, WM_ANSWER, 21, 0);
        hDC = GetDC(hWnd);
        bReleased = ReleaseDC(hWnd, hDC);
        bInvalidated = InvalidateRect(hWnd, nullptr, FALSE);
        bDone = true;
    });
    // Pumping must come before the join: joining first would leave the worker's SendMessage
    // waiting for a thread that waits for the worker. The result is stored rather than asserted,
    // since leaving the test with an unjoined thread would terminate the program.
    const bool bSettled =
        PumpUntil([&] { return bDone && m_wnd.m_nNotes == 1 && m_wnd.m_nPaints > nPaints; });
    worker.join();
    EXPECT_TRUE(bSettled);
    EXPECT_TRUE(bIsWindow);
    // A WS_POPUP window without a border has no frame, so its client area keeps the full 120 by
    // 80.
    EXPECT_EQ(rcClient.right, 120);
    EXPECT_EQ(rcClient.bottom, 80);
    EXPECT_TRUE(bPosted);
    EXPECT_EQ(lAnswer, 42);
    EXPECT_NE(hDC, nullptr);
    EXPECT_TRUE(bReleased);
    EXPECT_TRUE(bInvalidated);
    EXPECT_THAT(traces.Lines(),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("user-interface thread"))));
}

} // namespace
