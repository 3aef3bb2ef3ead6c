// Message queues: posting order, SendMessage across threads, a worker thread's own queue, quit requests.
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Checks posted and sent messages within and between threads, quit requests and the order of
// destruction. Handlers run on the thread that created the window: the fixture's m_ui is served on
// the test thread by PumpUntil, a CWorker's window by the GetMessage loop of its own thread. The
// test thread must therefore keep pumping while another thread waits for an answer from m_ui. A
// worker is ended by sending its window a quit request through the queue, and only then joined.
constexpr UINT WM_RECORD = WM_USER + 1;
constexpr UINT WM_ASK_BACK = WM_USER + 2;
constexpr UINT WM_WHO = WM_USER + 3;
constexpr UINT WM_QUIT_WITH = WM_USER + 4;

// Shared by all CRecorderWnd objects and never emptied by them, so a test that reads it clears it
// just before the step it checks.
std::vector<std::string> g_destroyLog;

// A window that records what reaches it and on which thread.
class CRecorderWnd : public CWnd {
public:
    // Guards m_received, which the window's thread fills while the test thread reads it.
    std::mutex m_mutex;
    std::vector<int> m_received;
    HWND m_hWndPeer = nullptr;

    // Returns a copy, so the caller can loop over it without holding the lock.
    std::vector<int> Received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

protected:
    afx_msg LRESULT OnRecord(WPARAM wParam, LPARAM) {
        std::lock_guard lock(m_mutex);
        m_received.push_back(static_cast<int>(wParam));
        return 0;
    }
    // Asks the peer window (on another thread) while this thread is itself being asked.
    afx_msg LRESULT OnAskBack(WPARAM wParam, LPARAM) {
        // The added 1 shows that the peer's answer came back through this handler.
        return ::SendMessage(m_hWndPeer, WM_WHO, wParam, 0) + 1;
    }
    afx_msg LRESULT OnWho(WPARAM wParam, LPARAM) {
        // Packs the running thread and the argument into one number: thread 12 with argument 7
        // gives 12007. Arguments must stay below 1000 to remain readable.
        return static_cast<LRESULT>(GetCurrentThreadMessageId() * 1000 + wParam);
    }
    afx_msg LRESULT OnQuitWith(WPARAM wParam, LPARAM) {
        // A quit request goes to the queue of the calling thread. It must be posted from a handler
        // running on the worker, since a call from the test thread would end the wrong loop.
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    }
    afx_msg void OnDestroy() {
        CString strName;
        GetWindowText(strName);
        g_destroyLog.push_back(strName.str() + ":destroy");
        CWnd::OnDestroy();
    }
    // The name is read before the base handler runs, because that one detaches the object from its
    // window and the text could not be fetched afterwards.
    afx_msg void OnNcDestroy() {
        CString strName;
        GetWindowText(strName);
        g_destroyLog.push_back(strName.str() + ":ncdestroy");
        CWnd::OnNcDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecorderWnd, CWnd)
ON_MESSAGE(WM_RECORD, OnRecord)
ON_MESSAGE(WM_ASK_BACK, OnAskBack)
ON_MESSAGE(WM_WHO, OnWho)
ON_MESSAGE(WM_QUIT_WITH, OnQuitWith)
ON_WM_DESTROY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// A worker thread that owns a hidden window and runs its own GetMessage loop.
class CWorker {
public:
    CWorker() {
        // The thread starts in the constructor body, when all members exist. m_thread is declared
        // before the atomics, so starting it in an initializer would let it use them too early.
        m_thread = std::thread([this] {
            m_nThreadId = GetCurrentThreadMessageId();
            m_wnd.CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, nullptr, nullptr);
            // Set last, so the constructor returns only when the thread id and the window can be
            // used.
            m_bReady = true;
            MSG msg;
            BOOL bResult;
            // GetMessage returns 0 for the quit message and -1 for an error; the comparison ends
            // the loop on both.
            while ((bResult = GetMessage(&msg, nullptr, 0, 0)) > 0)
                DispatchMessage(&msg);
            // The quit message carries the exit code in wParam, 42 when the loop was ended by
            // WM_QUIT_WITH with 42.
            m_nQuitCode = static_cast<int>(msg.wParam);
            m_bHadWidget = WidgetFromHwndCheck();
            // Done here and not in the destructor, because a window has to be destroyed by the
            // thread that created it.
            m_wnd.DestroyWindow();
            m_bDone = true;
        });
        while (!m_bReady)
            std::this_thread::yield();
    }
    ~CWorker() {
        // A test may have joined the thread itself; then there is nothing left to stop.
        if (!m_thread.joinable())
            return;
        // Without this request the loop would wait for messages for ever and the join would never
        // return.
        if (!m_bDone)
            m_wnd.PostMessage(WM_QUIT_WITH, 0);
        m_thread.join();
    }
    bool WidgetFromHwndCheck();

    CRecorderWnd m_wnd;
    std::thread m_thread;
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bDone{false};
    std::atomic<DWORD> m_nThreadId{0};
    std::atomic<int> m_nQuitCode{-1};
    bool m_bHadWidget = false;
};

} // namespace

#include "platform/user/QtWindow.h"

// The handle must still be valid, so the worker calls this after its loop but before
// DestroyWindow.
bool CWorker::WidgetFromHwndCheck() {
    return WidgetFromHwnd(m_wnd.m_hWnd) != nullptr;
}

namespace {

class MessageQueueTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_ui.CreateEx(0, nullptr, "ui", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    }
    CRecorderWnd m_ui;
};

} // namespace

TEST_F(MessageQueueTest, PostedMessagesArriveInOrderPerThread) {
    std::thread worker([this] {
        for (int i = 1000; i < 1100; ++i)
            ASSERT_TRUE(m_ui.PostMessage(WM_RECORD, static_cast<WPARAM>(i)));
    });
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m_ui.PostMessage(WM_RECORD, static_cast<WPARAM>(i)));
    worker.join();
    // The posts return at once and nothing is handled until this thread pumps, so the test waits
    // for the full count of 200.
    ASSERT_TRUE(PumpUntil([&] { return m_ui.Received().size() == 200; }));
    std::vector<int> mine, theirs;
    // Values below 1000 come from this thread, the others from the worker. How the two streams mix
    // is left open; only the order within each is checked.
    for (int n : m_ui.Received())
        (n < 1000 ? mine : theirs).push_back(n);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(mine[static_cast<size_t>(i)], i);
        EXPECT_EQ(theirs[static_cast<size_t>(i)], 1000 + i);
    }
}

// A handler that posts again after every message: the stream is taken in order, and Qt's own events
// still run in between, so nothing waits behind it.
class CRepostWnd : public CWnd {
public:
    std::atomic<bool> m_bStop{false};
    int m_nHandled = 0;
    int m_nLast = -1;
    bool m_bInOrder = true;

protected:
    afx_msg LRESULT OnRecord(WPARAM wParam, LPARAM) {
        const int n = static_cast<int>(wParam);
        // m_nLast starts at -1, so the first message, 0, passes. One gap or swap leaves the flag
        // false for good.
        m_bInOrder = m_bInOrder && n == m_nLast + 1;
        m_nLast = n;
        ++m_nHandled;
        // Without the stop flag each message would post the next and the stream would never end.
        if (!m_bStop)
            PostMessage(WM_RECORD, static_cast<WPARAM>(n + 1));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRepostWnd, CWnd)
ON_MESSAGE(WM_RECORD, OnRecord)
END_MESSAGE_MAP()

TEST_F(MessageQueueTest, AHandlerThatPostsAgainStarvesNoQtEvent) {
    CRepostWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "repost", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    bool bTimerRan = false;
    ASSERT_TRUE(wnd.PostMessage(WM_RECORD, 0));
    // The timer is a Qt event that has to get its turn while messages keep coming; if the stream
    // held it back, the wait below would time out after 5 seconds.
    QTimer::singleShot(20, [&] {
        bTimerRan = true;
        wnd.m_bStop = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return bTimerRan; }, 5000));
    // The condition is never true, so this simply pumps for 50 ms.
    PumpUntil([] { return false; }, 50); // the last message posted before the stop
    EXPECT_GT(wnd.m_nHandled, 1);
    EXPECT_TRUE(wnd.m_bInOrder);
    const int nHandled = wnd.m_nHandled;
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(wnd.m_nHandled, nHandled); // the stream ended with the stop
    wnd.DestroyWindow();
}

TEST_F(MessageQueueTest, PostingToAnInvalidWindowFails) {
    // The handle is saved first, because DestroyWindow clears m_hWnd.
    HWND hGone = m_ui.m_hWnd;
    m_ui.DestroyWindow();
    SetLastError(0);
    EXPECT_FALSE(PostMessage(hGone, WM_RECORD, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessage(hGone, WM_WHO, 1, 0), 0);
    EXPECT_FALSE(IsWindow(hGone));
}

TEST_F(MessageQueueTest, SendMessageFromAWorkerRunsOnTheWindowsThread) {
    const DWORD nUiThread = GetCurrentThreadMessageId();
    std::atomic<LRESULT> lResult{0};
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        lResult = m_ui.SendMessage(WM_WHO, 7);
        bDone = true;
    });
    // Pumping must come before the join: the worker is blocked in SendMessage until this thread
    // answers, so joining first would leave both waiting.
    ASSERT_TRUE(PumpUntil([&] { return bDone.load(); }));
    worker.join();
    EXPECT_EQ(lResult.load(), static_cast<LRESULT>(nUiThread * 1000 + 7));
}

TEST_F(MessageQueueTest, AWorkerWindowReadsItsOwnQueue) {
    CWorker worker;
    EXPECT_FALSE(worker.m_bHadWidget);
    // Sent from the user-interface thread, answered by the worker's GetMessage loop.
    EXPECT_EQ(worker.m_wnd.SendMessage(WM_WHO, 3), static_cast<LRESULT>(worker.m_nThreadId * 1000 + 3));
    for (int i = 0; i < 50; ++i)
        worker.m_wnd.PostMessage(WM_RECORD, static_cast<WPARAM>(i));
    worker.m_wnd.PostMessage(WM_QUIT_WITH, 42);
    // Joined by hand so that the exit code and the received list are final when read; the
    // destructor then finds nothing to join.
    worker.m_thread.join();
    EXPECT_TRUE(worker.m_bDone);
    EXPECT_EQ(worker.m_nQuitCode, 42); // the quit request came after every posted message
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(worker.m_wnd.Received(), expected);
    // The window went with the loop; further posts fail.
    EXPECT_EQ(worker.m_wnd.m_hWnd, nullptr);
}

TEST_F(MessageQueueTest, ThreadsThatSendToEachOtherDoNotLockUp) {
    CWorker worker;
    // Set before the request is sent, since the worker's handler uses it to ask back.
    worker.m_wnd.m_hWndPeer = m_ui.m_hWnd;
    // The UI thread waits for the worker, which asks the UI thread back meanwhile.
    LRESULT lResult = worker.m_wnd.SendMessage(WM_ASK_BACK, 5);
    EXPECT_EQ(lResult, static_cast<LRESULT>(GetCurrentThreadMessageId() * 1000 + 5 + 1));
}

TEST_F(MessageQueueTest, PeekMessageFiltersAndKeeps) {
    // With no window given, the messages go to the calling thread's own queue.
    PostMessage(nullptr, WM_USER + 10, 1, 0);
    PostMessage(nullptr, WM_USER + 20, 2, 0);
    MSG msg;
    // The filter passes over the older message, WM_USER + 10, and PM_NOREMOVE leaves the match in
    // place, so the next call finds the same one.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 15, WM_USER + 25, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 15, WM_USER + 25, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER + 15, WM_USER + 25, PM_REMOVE));
    // Two zeros mean no filter, so the message that was passed over is still there to be taken.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 10));
    EXPECT_EQ(msg.hwnd, nullptr);
}

TEST_F(MessageQueueTest, DestructionRunsParentFirstThenChildrenLast) {
    CRecorderWnd child, grandchild;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 10, 10), &m_ui, 5));
    ASSERT_TRUE(grandchild.Create(nullptr, "grandchild", WS_VISIBLE, CRect(0, 0, 5, 5), &child, 6));
    // The child is found by the id it was created with, 5.
    EXPECT_EQ(m_ui.GetDlgItem(5), &child);
    EXPECT_EQ(grandchild.GetParent(), &child);
    HWND hChild = child.m_hWnd;
    g_destroyLog.clear();
    ASSERT_TRUE(m_ui.DestroyWindow());
    // The destroy messages run from the parent down, while every window still exists; the
    // ncdestroy messages run from the innermost child up, so a parent finishes after its children.
    EXPECT_EQ(g_destroyLog,
              (std::vector<std::string>{"ui:destroy", "child:destroy", "grandchild:destroy",
                                        "grandchild:ncdestroy", "child:ncdestroy", "ui:ncdestroy"}));
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_EQ(child.m_hWnd, nullptr);
}
