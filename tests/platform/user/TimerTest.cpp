// Timers: caller's ids through WM_TIMER, thread timers with a callback, KillTimer, on the scaled clock.
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

class CTimerWnd : public CWnd {
public:
    std::map<UINT_PTR, int> m_ticks;
    std::map<UINT_PTR, qint64> m_firstTickMs; // since m_clock started
    QElapsedTimer m_clock;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        if (m_firstTickMs.count(nIDEvent) == 0)
            m_firstTickMs[nIDEvent] = m_clock.isValid() ? m_clock.elapsed() : -1;
        ++m_ticks[nIDEvent];
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

std::atomic<int> g_nProcTicks{0};
std::atomic<UINT_PTR> g_nProcID{0};
void CALLBACK_TimerProc(HWND hWnd, UINT nMsg, UINT_PTR nID, DWORD) {
    if (!hWnd && nMsg == WM_TIMER) {
        g_nProcID = nID;
        ++g_nProcTicks;
    }
}

class TimerTest : public IsolatedTest {
protected:
    void SetUp() override {
        // 100 times faster: the frame's 5000 ms timer ticks every 50 ms.
        setenv("ORVANTA_TIME_SCALE", "100", 1);
        EnsureQtTestApp();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "timers", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    }
    CTimerWnd m_wnd;
};

} // namespace

TEST_F(TimerTest, WindowTimersKeepTheCallersIdsOnTheScaledClock) {
    m_wnd.m_clock.start();
    EXPECT_EQ(m_wnd.SetTimer(26985, 5000), 26985u);
    EXPECT_EQ(m_wnd.SetTimer(7, 1000), 7u);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_ticks[26985] >= 2 && m_wnd.m_ticks[7] >= 2; }, 15000));
    // Not before the scaled interval (50 ms and 10 ms), and long before the unscaled one, with room for
    // a loaded machine.
    EXPECT_GE(m_wnd.m_firstTickMs[26985], 49);
    EXPECT_LT(m_wnd.m_firstTickMs[26985], 2000);
    EXPECT_GE(m_wnd.m_firstTickMs[7], 9);
    EXPECT_LT(m_wnd.m_firstTickMs[7], 2000);
    EXPECT_GE(m_wnd.m_ticks[7], m_wnd.m_ticks[26985]);
    EXPECT_EQ(m_wnd.m_ticks.size(), 2u);
}

TEST_F(TimerTest, KillTimerStopsItsMessages) {
    m_wnd.m_clock.start();
    m_wnd.SetTimer(1, 1000);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_ticks[1] >= 1; }));
    EXPECT_TRUE(m_wnd.KillTimer(1));
    const int nAtKill = m_wnd.m_ticks[1];
    // Another timer ticks several times meanwhile; the killed one stays silent.
    m_wnd.SetTimer(2, 1000);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_ticks[2] >= 4; }));
    // Five periods of 10 ms: unscaled they would take five seconds.
    EXPECT_LT(m_wnd.m_clock.elapsed(), 2000);
    EXPECT_EQ(m_wnd.m_ticks[1], nAtKill);
    SetLastError(0);
    EXPECT_FALSE(m_wnd.KillTimer(1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TimerTest, DestroyingTheWindowEndsItsTimers) {
    // Another window's timer of the same period goes on, so the wait below spans several periods.
    CTimerWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    other.SetTimer(5, 1000);
    m_wnd.SetTimer(3, 1000);
    m_wnd.SetTimer(4, 1000, &CALLBACK_TimerProc);
    HWND hWnd = m_wnd.m_hWnd;
    m_wnd.DestroyWindow();
    EXPECT_FALSE(KillTimer(hWnd, 3));
    EXPECT_EQ(SetTimer(hWnd, 3, 1000, nullptr), 0u);

    // The queue is read here rather than by the event loop: DispatchMessage drops a message for a window
    // that is gone, so only the queue shows whether a WM_TIMER for it still comes.
    int nForGone = 0;
    QElapsedTimer clock;
    clock.start();
    while (other.m_ticks[5] < 5 && clock.elapsed() < 5000) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == hWnd)
                ++nForGone;
            DispatchMessage(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(other.m_ticks[5], 5);
    EXPECT_EQ(nForGone, 0);
    other.DestroyWindow();
}

TEST_F(TimerTest, ThreadTimersCallTheirProcedureWithANewId) {
    g_nProcTicks = 0;
    QElapsedTimer clock;
    clock.start();
    UINT_PTR nID = SetTimer(nullptr, 0, 1000, &CALLBACK_TimerProc);
    ASSERT_NE(nID, 0u);
    UINT_PTR nOther = SetTimer(nullptr, 0, 100000, &CALLBACK_TimerProc);
    EXPECT_NE(nOther, nID);
    ASSERT_TRUE(PumpUntil([&] { return g_nProcTicks >= 2; }));
    // Two periods of 10 ms, not of a second.
    EXPECT_GE(clock.elapsed(), 19);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(g_nProcID.load(), nID);
    EXPECT_TRUE(KillTimer(nullptr, nID));
    EXPECT_TRUE(KillTimer(nullptr, nOther));
}

TEST_F(TimerTest, AWorkerThreadsTimersComeThroughGetMessage) {
    std::atomic<int> nTicks{0};
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        UINT_PTR nID = SetTimer(nullptr, 0, 1000, nullptr);
        MSG msg;
        while (nTicks < 3 && GetMessage(&msg, nullptr, 0, 0) > 0)
            if (msg.message == WM_TIMER && msg.wParam == nID)
                ++nTicks;
        KillTimer(nullptr, nID);
    });
    worker.join();
    EXPECT_EQ(nTicks.load(), 3);
    // Three periods of 10 ms.
    EXPECT_GE(clock.elapsed(), 29);
    EXPECT_LT(clock.elapsed(), 2000);
}
