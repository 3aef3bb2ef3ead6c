// The thread object: the idle pass over the frames' bar buttons, and worker threads from AfxBeginThread.
#include "platform/docview/WinThread.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/suitelibs/ToolBar.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

const UINT kButtons[] = {57601};

// A frame with one bar button whose update handler counts its calls.
class CCountingFrame : public CFrameWnd {
public:
    void OnOpen() {}
    void OnUpdateOpen(CCmdUI* pCmdUI) {
        ++m_nUpdates;
        pCmdUI->Enable(TRUE);
    }
    void PostNcDestroy() override {} // the test owns the frame

    BOOL CreateWithBar() {
        return Create(nullptr, "Frame") && m_bar.Create(this, nullptr, "Main", AFX_IDW_TOOLBAR + 0x10) &&
               m_bar.SetButtons(kButtons, 1);
    }

    int m_nUpdates = 0;
    CToolBar m_bar;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingFrame, CFrameWnd)
ON_COMMAND(57601, OnOpen)
ON_UPDATE_COMMAND_UI(57601, OnUpdateOpen)
END_MESSAGE_MAP()

// What a worker reports: the id it ran under. It returns at once.
UINT RecordAndEnd(LPVOID pParam) {
    static_cast<std::atomic<DWORD>*>(pParam)->store(GetCurrentThreadId());
    return 7;
}

// Waits for the event it is given, then ends with 3.
UINT WaitThenEnd(LPVOID pParam) {
    WaitForSingleObject(static_cast<HANDLE>(pParam), INFINITE);
    return 3;
}

// A handle that the thread object's deletion has closed.
bool HandleClosed(HANDLE hThread) {
    DWORD nCode = 0;
    return !GetExitCodeThread(hThread, &nCode);
}

class WinThreadIdleTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    CWinApp m_app{"web"};
};

} // namespace

TEST_F(WinThreadIdleTest, IdleUpdatesEveryVisibleFrameOnce) {
    CCountingFrame main, second, hidden;
    ASSERT_TRUE(main.CreateWithBar());
    ASSERT_TRUE(second.CreateWithBar());
    ASSERT_TRUE(hidden.CreateWithBar());
    main.ShowWindow(SW_SHOW);
    second.ShowWindow(SW_SHOW);
    m_app.m_pMainWnd = &main;

    m_app.OnIdle(0);
    EXPECT_EQ(main.m_nUpdates, 1);
    EXPECT_EQ(second.m_nUpdates, 1);
    EXPECT_EQ(hidden.m_nUpdates, 0);

    // A later count does no command updates; without a main window the other frames still get theirs.
    m_app.OnIdle(1);
    m_app.m_pMainWnd = nullptr;
    m_app.OnIdle(0);
    EXPECT_EQ(main.m_nUpdates, 2);
    EXPECT_EQ(second.m_nUpdates, 2);
    EXPECT_EQ(hidden.m_nUpdates, 0);

    second.DestroyWindow();
    main.DestroyWindow();
    hidden.DestroyWindow();
}

TEST(AfxBeginThreadTest, ObjectOutlivesAThreadThatEndsAtOnce) {
    EnsureQtTestApp();
    // Each thread may end before AfxBeginThread returns; its object stays readable after the end, until
    // the starter runs its event loop or starts the next thread.
    std::vector<std::atomic<DWORD>> seen(50);
    std::set<DWORD> ids;
    std::vector<HANDLE> handles;
    for (auto& nSeen : seen) {
        CWinThread* pThread = AfxBeginThread(&RecordAndEnd, &nSeen);
        ASSERT_NE(pThread, nullptr);
        ASSERT_EQ(WaitForSingleObject(pThread->m_hThread, 10000), WAIT_OBJECT_0);
        EXPECT_TRUE(pThread->m_bAutoDelete);
        EXPECT_NE(pThread->m_nThreadID, 0u);
        EXPECT_EQ(pThread->m_nThreadID, nSeen.load());
        DWORD nCode = 0;
        EXPECT_TRUE(GetExitCodeThread(pThread->m_hThread, &nCode));
        EXPECT_EQ(nCode, 7u);
        ids.insert(pThread->m_nThreadID);
        handles.push_back(pThread->m_hThread);
    }
    EXPECT_EQ(ids.size(), seen.size());
    EXPECT_FALSE(HandleClosed(handles.back()));
    EXPECT_TRUE(PumpUntil([&] {
        for (HANDLE h : handles)
            if (!HandleClosed(h))
                return false;
        return true;
    }));
}

TEST(AfxBeginThreadTest, WorkerStarterReadsItsThreadsSafely) {
    // A starter without an event loop: its objects go at its next start or at its end.
    std::vector<std::atomic<DWORD>> seen(50);
    std::vector<DWORD> ids;
    std::vector<HANDLE> handles;
    std::thread starter([&] {
        for (auto& nSeen : seen) {
            CWinThread* pThread = AfxBeginThread(&RecordAndEnd, &nSeen);
            if (!pThread)
                return;
            ids.push_back(pThread->m_nThreadID);
            handles.push_back(pThread->m_hThread);
            WaitForSingleObject(pThread->m_hThread, 10000);
        }
    });
    starter.join();
    ASSERT_EQ(ids.size(), seen.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], seen[i].load());
    // Every object went with the starter.
    for (HANDLE h : handles)
        EXPECT_TRUE(HandleClosed(h));
}

TEST(AfxBeginThreadTest, KeptObjectIsTheStartersToDelete) {
    HANDLE hGo = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(hGo, nullptr);
    CWinThread* pThread = AfxBeginThread(&WaitThenEnd, hGo);
    ASSERT_NE(pThread, nullptr);
    pThread->m_bAutoDelete = FALSE; // the thread cannot end before this: it waits for hGo
    const HANDLE hThread = pThread->m_hThread;
    SetEvent(hGo);
    ASSERT_EQ(WaitForSingleObject(hThread, 10000), WAIT_OBJECT_0);
    // A later start retires only auto-deleting objects.
    std::atomic<DWORD> nSeen{0};
    CWinThread* pOther = AfxBeginThread(&RecordAndEnd, &nSeen);
    ASSERT_NE(pOther, nullptr);
    DWORD nCode = 0;
    EXPECT_TRUE(GetExitCodeThread(hThread, &nCode));
    EXPECT_EQ(nCode, 3u);
    delete pThread;
    EXPECT_TRUE(HandleClosed(hThread));
    CloseHandle(hGo);
}

TEST(AfxBeginThreadTest, RefusesWhatItCannotStart) {
    SetLastError(0);
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    std::atomic<DWORD> nSeen{0};
    EXPECT_EQ(AfxBeginThread(&RecordAndEnd, &nSeen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(nSeen.load(), 0u);
}
