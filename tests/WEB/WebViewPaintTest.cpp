// The web view's picture is a backing image: what an image thread draws through the view's DC under the
// paint mutex shows in the window, and the view's scrolling moves it.
#include "WEB/WebApp.h"
#include "WEB/WebMutexes.h"
#include "WEB/WebView.h"
#include "framework/OleBase/SyncLock.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WindowDC.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

constexpr COLORREF kPattern = RGB(200, 0, 0);

// Counts the paint events of a widget.
class CPaintCounter : public QObject {
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

class WebViewPaintTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        ASSERT_TRUE(m_pApp->Start());
        m_pView = m_pApp->GetView();
        ASSERT_NE(m_pView, nullptr);
        WidgetFromHwnd(m_pView->m_hWnd)->installEventFilter(&m_paints);
        m_pApp->m_pMainWnd->ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return m_paints.m_nPaints > 0; }));
        Settle();
    }
    // Paints the whole view now, so that nothing waits to be painted over what a test draws next.
    void Settle() {
        const int nPaints = m_paints.m_nPaints;
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_GT(m_paints.m_nPaints, nPaints) << "the view did not paint at once";
    }
    void TearDown() override { CTestWebApp::Close(m_pApp); }

    // What the screen shows at a point of the view's client area.
    QColor ShownAt(int x, int y) {
        QWidget* pView = WidgetFromHwnd(m_pView->m_hWnd);
        QWidget* pTop = pView ? pView->window() : nullptr;
        if (!pTop || !pTop->isVisible())
            return QColor();
        const QImage image = pTop->screen()->grabWindow(pTop->winId()).toImage();
        const QPoint p = pView->mapTo(pTop, QPoint(x, y));
        return image.valid(p) ? image.pixelColor(p) : QColor();
    }
    // An image thread's blit: a square through the view's DC, under the paint mutex.
    void DecoderDrawsSquare(int x, int y, int nSide) {
        const HWND hWnd = m_pView->m_hWnd;
        std::thread([=] {
            HDC hDC = GetDC(hWnd);
            ASSERT_NE(hDC, nullptr);
            {
                CSyncLock lock(&g_paintMutex);
                const RECT rc{x, y, x + nSide, y + nSide};
                HBRUSH hBrush = CreateSolidBrush(kPattern);
                FillRect(hDC, &rc, hBrush);
                DeleteObject(hBrush);
            }
            ReleaseDC(hWnd, hDC);
        }).join();
    }

    CMessageBoxRecorder m_boxes;
    CPaintCounter m_paints;
    std::unique_ptr<CTestWebApp> m_pApp;
    CWebView* m_pView = nullptr;
};

const QColor kShownPattern(GetRValue(kPattern), GetGValue(kPattern), GetBValue(kPattern));

TEST_F(WebViewPaintTest, AnImageThreadsDrawingShowsInTheView) {
    ASSERT_NE(ShownAt(20, 20), kShownPattern);
    DecoderDrawsSquare(10, 10, 20);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(20, 20) == kShownPattern; }));
    EXPECT_NE(ShownAt(40, 20), kShownPattern);
}

TEST_F(WebViewPaintTest, ScrollingTheViewMovesWhatTheThreadDrew) {
    RECT rcClient{};
    m_pView->CWnd::GetClientRect(&rcClient);
    m_pView->SetScrollSizes(CSize(rcClient.right, 4 * rcClient.bottom),
                            CSize(rcClient.right, rcClient.bottom), CSize(10, 10));
    Settle();
    DecoderDrawsSquare(10, 40, 20);
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(20, 50) == kShownPattern; }));
    // The view scrolls under the paint mutex, as the image threads draw under it.
    m_pView->ScrollToY(30);
    ASSERT_EQ(m_pView->GetScrollY(), 30);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(20, 20) == kShownPattern; }));
    EXPECT_NE(ShownAt(20, 45), kShownPattern);
}

} // namespace
