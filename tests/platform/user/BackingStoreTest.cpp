// Backing images: a worker draws through GetDC under the paint mutex and the screen shows it; WM_PAINT
// draws into the same image, only where invalidated; scrolling moves it; a resize keeps the kept size.
#include "platform/user/BackingStore.h"

#include "platform/gdi/Region.h"
#include "platform/kernel/Sync.h"
#include "platform/user/PaintDC.h"
#include "platform/user/QtWindow.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WindowDC.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr COLORREF kBackground = RGB(230, 230, 230);
constexpr COLORREF kPattern = RGB(200, 0, 0);
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// A view-like window: its WM_PAINT fills what it is asked to paint with the background colour.
class CPaintedWnd : public CWnd {
public:
    std::atomic<int> m_nPaints{0};
    RECT m_rcLastPaint{};
    // Runs inside WM_PAINT, after the fill.
    std::function<void(CDC&)> m_fnDuringPaint;

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        m_rcLastPaint = dc.m_ps.rcPaint;
        dc.FillSolidRect(0, 0, 10000, 10000, kBackground);
        if (m_fnDuringPaint)
            m_fnDuringPaint(dc);
        ++m_nPaints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

QColor Colour(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

class BackingStoreTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hMutex = CreateMutex(nullptr, FALSE, nullptr);
        ASSERT_NE(m_hMutex, nullptr);
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "View", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr));
        ASSERT_TRUE(AfxEnableBackingStore(m_wnd.m_hWnd, m_hMutex));
        m_wnd.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > 0 && ShownAt(5, 5) == Colour(kBackground); }));
    }
    void TearDown() override {
        m_wnd.DestroyWindow();
        CloseHandle(m_hMutex);
    }

    QWidget* Widget() { return WidgetFromHwnd(m_wnd.m_hWnd); }
    // What the screen shows of the window (the platform's window surface, not a new rendering).
    QImage Shown() {
        QWidget* pWidget = Widget();
        return pWidget->screen()->grabWindow(pWidget->winId()).toImage();
    }
    QColor ShownAt(int x, int y) {
        const QImage image = Shown();
        return image.valid(x, y) ? image.pixelColor(x, y) : QColor();
    }
    // Runs fn on a worker thread, as an image decoder would, and waits for it.
    void OnWorker(const std::function<void()>& fn) { std::thread(fn).join(); }
    // A worker draws a square of the pattern colour at x, y through the window's DC, under the mutex.
    void WorkerDrawsSquare(int x, int y, int nSide) {
        OnWorker([&] {
            HDC hDC = GetDC(m_wnd.m_hWnd);
            ASSERT_NE(hDC, nullptr);
            EXPECT_EQ(GetObjectType(hDC), static_cast<DWORD>(OBJ_DC));
            ASSERT_EQ(WaitForSingleObject(m_hMutex, INFINITE), WAIT_OBJECT_0);
            const RECT rc{x, y, x + nSide, y + nSide};
            HBRUSH hBrush = CreateSolidBrush(kPattern);
            EXPECT_NE(FillRect(hDC, &rc, hBrush), 0);
            DeleteObject(hBrush);
            ReleaseMutex(m_hMutex);
            EXPECT_EQ(ReleaseDC(m_wnd.m_hWnd, hDC), 1);
        });
    }

    HANDLE m_hMutex = nullptr;
    CPaintedWnd m_wnd;
};

TEST_F(BackingStoreTest, AWorkersDrawingIsShownWithoutARepaint) {
    const int nPaints = m_wnd.m_nPaints;
    WorkerDrawsSquare(20, 30, 10);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(25, 35) == Colour(kPattern); }));
    EXPECT_EQ(ShownAt(15, 35), Colour(kBackground));
    EXPECT_EQ(ShownAt(30, 35), Colour(kBackground));
    // Shown from the image: the window did not paint again over it.
    EXPECT_EQ(m_wnd.m_nPaints, nPaints);
}

TEST_F(BackingStoreTest, AnInvalidationFromAWorkerRepaintsThatRectangleOnly) {
    WorkerDrawsSquare(20, 30, 10);
    WorkerDrawsSquare(120, 30, 10);
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(125, 35) == Colour(kPattern); }));
    const int nPaints = m_wnd.m_nPaints;
    OnWorker([&] {
        const RECT rc{100, 20, 150, 50};
        EXPECT_TRUE(InvalidateRect(m_wnd.m_hWnd, &rc, FALSE));
    });
    ASSERT_TRUE(
        PumpUntil([&] { return m_wnd.m_nPaints > nPaints && ShownAt(125, 35) == Colour(kBackground); }));
    // WM_PAINT painted into the image, clipped to the invalid rectangle: the other square stays.
    EXPECT_EQ(m_wnd.m_rcLastPaint.left, 100);
    EXPECT_EQ(m_wnd.m_rcLastPaint.top, 20);
    EXPECT_EQ(m_wnd.m_rcLastPaint.right, 150);
    EXPECT_EQ(m_wnd.m_rcLastPaint.bottom, 50);
    EXPECT_EQ(ShownAt(25, 35), Colour(kPattern));
}

TEST_F(BackingStoreTest, WmPaintRunsUnderThePaintMutex) {
    constexpr DWORD kNotYet = 12345;
    std::atomic<DWORD> dwWorkerWait{kNotYet};
    m_wnd.m_fnDuringPaint = [&](CDC&) {
        // A worker cannot take the mutex while the window paints.
        std::thread([&] { dwWorkerWait = WaitForSingleObject(m_hMutex, 0); }).join();
    };
    m_wnd.Invalidate(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return dwWorkerWait != kNotYet; }));
    EXPECT_EQ(dwWorkerWait, WAIT_TIMEOUT);
    m_wnd.m_fnDuringPaint = nullptr;
    // Between paints it is free.
    DWORD dwAfter = 0;
    OnWorker([&] {
        dwAfter = WaitForSingleObject(m_hMutex, 0);
        if (dwAfter == WAIT_OBJECT_0)
            ReleaseMutex(m_hMutex);
    });
    EXPECT_EQ(dwAfter, WAIT_OBJECT_0);
}

TEST_F(BackingStoreTest, GetDcDuringThePaintDrawsWithThePaint) {
    m_wnd.m_fnDuringPaint = [&](CDC&) {
        CDC* pDC = m_wnd.GetDC();
        ASSERT_NE(pDC, nullptr);
        pDC->FillSolidRect(60, 60, 10, 10, kPattern);
        m_wnd.ReleaseDC(pDC);
    };
    m_wnd.Invalidate(FALSE);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(65, 65) == Colour(kPattern); }));
}

// A scroll moves the image; the uncovered area is painted again by WM_PAINT.
struct CScrollCase {
    const char* pszName;
    int dx, dy;
    bool bRect;       // scroll only the part kRect
    QPoint ptMoved;   // where the square's centre is afterwards
    RECT rcUncovered; // what WM_PAINT paints again
    int nRegion;      // ScrollWindowEx's answer
};

const RECT kRect{0, 0, 100, kHeight};

const CScrollCase kScrollCases[] = {
    {"Down", 0, 30, false, QPoint(25, 65), RECT{0, 0, kWidth, 30}, SIMPLEREGION},
    {"Up", 0, -20, false, QPoint(25, 15), RECT{0, kHeight - 20, kWidth, kHeight}, SIMPLEREGION},
    {"Right", 40, 0, false, QPoint(65, 35), RECT{0, 0, 40, kHeight}, SIMPLEREGION},
    {"LeftHalfDown", 0, 30, true, QPoint(25, 65), RECT{0, 0, 100, 30}, SIMPLEREGION},
    {"DiagonallyUncoversAnL", 10, 10, false, QPoint(35, 45), RECT{0, 0, kWidth, kHeight}, COMPLEXREGION},
};

class BackingStoreScrollTest : public BackingStoreTest, public ::testing::WithParamInterface<CScrollCase> {};

TEST_P(BackingStoreScrollTest, MovesTheImageAndRepaintsWhatIsUncovered) {
    const CScrollCase& c = GetParam();
    WorkerDrawsSquare(20, 30, 10);
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(25, 35) == Colour(kPattern); }));
    const int nPaints = m_wnd.m_nPaints;
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 0, 0));
    RECT rcUpdate{};
    const int nRegion =
        m_wnd.ScrollWindowEx(c.dx, c.dy, c.bRect ? &kRect : nullptr, nullptr, &rgn, &rcUpdate, SW_INVALIDATE);
    EXPECT_EQ(nRegion, c.nRegion);
    EXPECT_EQ(rcUpdate.left, c.rcUncovered.left);
    EXPECT_EQ(rcUpdate.top, c.rcUncovered.top);
    EXPECT_EQ(rcUpdate.right, c.rcUncovered.right);
    EXPECT_EQ(rcUpdate.bottom, c.rcUncovered.bottom);
    ASSERT_TRUE(PumpUntil([&] {
        return m_wnd.m_nPaints > nPaints && ShownAt(c.ptMoved.x(), c.ptMoved.y()) == Colour(kPattern);
    }));
    EXPECT_EQ(m_wnd.m_rcLastPaint.left, c.rcUncovered.left);
    EXPECT_EQ(m_wnd.m_rcLastPaint.top, c.rcUncovered.top);
    EXPECT_EQ(m_wnd.m_rcLastPaint.right, c.rcUncovered.right);
    EXPECT_EQ(m_wnd.m_rcLastPaint.bottom, c.rcUncovered.bottom);
    // The square left its old place, and the scrolled pixels around it are the background.
    if (c.ptMoved != QPoint(25, 35)) {
        EXPECT_EQ(ShownAt(25, 35), Colour(kBackground));
    }
    EXPECT_EQ(ShownAt(c.ptMoved.x() + 10, c.ptMoved.y()), Colour(kBackground));
}

INSTANTIATE_TEST_SUITE_P(Cases, BackingStoreScrollTest, ::testing::ValuesIn(kScrollCases),
                         [](const ::testing::TestParamInfo<CScrollCase>& info) {
                             return info.param.pszName;
                         });

// An area invalidated but not yet painted moves with the pixels it belongs to.
TEST_F(BackingStoreTest, WhatWaitsToBePaintedMovesWithTheScroll) {
    const int nPaints = m_wnd.m_nPaints;
    const RECT rcWaiting{150, 50, 160, 60};
    m_wnd.InvalidateRect(&rcWaiting, FALSE);
    m_wnd.ScrollWindow(0, 30);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > nPaints; }));
    // One paint: the uncovered strip at the top and the waiting area, now 30 lower.
    EXPECT_EQ(m_wnd.m_nPaints, nPaints + 1);
    EXPECT_EQ(m_wnd.m_rcLastPaint.top, 0);
    EXPECT_EQ(m_wnd.m_rcLastPaint.bottom, 90);
}

// The client size that a worker reads.
CSize WorkerClientSize(HWND hWnd) {
    RECT rc{};
    std::thread([&] { GetClientRect(hWnd, &rc); }).join();
    return CSize(rc.right, rc.bottom);
}

TEST_F(BackingStoreTest, AResizeKeepsTheSizeForWorkersAndGrowsTheImage) {
    EXPECT_EQ(WorkerClientSize(m_wnd.m_hWnd), CSize(kWidth, kHeight));

    // Through the window function (the size includes the frame), and through the widget as a user's
    // drag would resize it.
    m_wnd.SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    RECT rcClient{};
    m_wnd.GetClientRect(&rcClient);
    EXPECT_GT(rcClient.right, kWidth);
    EXPECT_EQ(WorkerClientSize(m_wnd.m_hWnd), CSize(rcClient.right, rcClient.bottom));
    int nPaints = m_wnd.m_nPaints;
    Widget()->resize(320, 170);
    ASSERT_TRUE(PumpUntil([&] { return WorkerClientSize(m_wnd.m_hWnd) == CSize(320, 170); }));
    // All of the grown image is painted again first.
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > nPaints; }));
    EXPECT_EQ(m_wnd.m_rcLastPaint.right, 320);
    EXPECT_EQ(m_wnd.m_rcLastPaint.bottom, 170);

    // A worker draws in the new corner and it is shown.
    WorkerDrawsSquare(305, 155, 10);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(310, 160) == Colour(kPattern); }));
}

// A scroll bar takes its room from the client area: the image and the size kept for workers follow.
TEST_F(BackingStoreTest, TheImageIsTheClientAreaBesideTheScrollBar) {
    const int nPaints = m_wnd.m_nPaints;
    ASSERT_TRUE(SetScrollRange(m_wnd.m_hWnd, SB_VERT, 0, 1000, TRUE));
    RECT rcClient{};
    m_wnd.GetClientRect(&rcClient);
    ASSERT_LT(rcClient.right, kWidth);
    EXPECT_EQ(WorkerClientSize(m_wnd.m_hWnd), CSize(rcClient.right, kHeight));
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > nPaints; }));
    EXPECT_EQ(m_wnd.m_rcLastPaint.right, rcClient.right);
    // The worker's square at the client's right edge shows; the bar beside it is not the image's.
    WorkerDrawsSquare(rcClient.right - 10, 40, 10);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(rcClient.right - 5, 45) == Colour(kPattern); }));
    EXPECT_NE(ShownAt(rcClient.right + 2, 45), Colour(kPattern));
}

TEST_F(BackingStoreTest, AWorkersDcOfADestroyedWindowDrawsNothing) {
    HDC hDC = nullptr;
    OnWorker([&] { hDC = GetDC(m_wnd.m_hWnd); });
    ASSERT_NE(hDC, nullptr);
    const HWND hWnd = m_wnd.m_hWnd;
    m_wnd.DestroyWindow();
    BOOL bDrawn = TRUE;
    OnWorker([&] {
        const RECT rc{0, 0, 10, 10};
        HBRUSH hBrush = CreateSolidBrush(kPattern);
        bDrawn = FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
        EXPECT_EQ(ReleaseDC(hWnd, hDC), 1);
    });
    EXPECT_FALSE(bDrawn);
}

TEST_F(BackingStoreTest, OnlyAWindowWhoseWidgetIsItsClientAreaTakesOne) {
    EXPECT_TRUE(AfxEnableBackingStore(m_wnd.m_hWnd, m_hMutex)); // again
    EXPECT_FALSE(AfxEnableBackingStore(nullptr, m_hMutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    CPaintedWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_FALSE(AfxEnableBackingStore(other.m_hWnd, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    other.DestroyWindow();
}

} // namespace
