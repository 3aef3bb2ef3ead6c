// What a message handler throws stays in AfxWndProc: class-library exceptions are reported in a message
// box, anything else is traced, and the program and its message bookkeeping go on.
#include "platform/classlib/Exception.h"
#include "platform/kernel/Trace.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TraceLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_THROW = WM_USER + 1; // wParam: which kind
constexpr UINT WM_ECHO = WM_USER + 2;
constexpr UINT WM_NESTED = WM_USER + 3; // lParam: the window to send WM_THROW to

enum EKind { kFile, kArchive, kUser, kStd, kOther };

class CThrowingWnd : public CWnd {
public:
    std::atomic<int> m_nEchoes{0};
    int m_nPaints = 0;
    UINT m_nCurrentAfterInner = 0;
    UINT m_nCurrentAtThrow = 0;
    bool m_bThrowOnCreate = false;
    bool m_bThrowOnPaint = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        if (m_bThrowOnCreate)
            AfxThrowFileException(CFileException::accessDenied, -1, "Z:\\created.dat");
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnPaint() {
        ++m_nPaints;
        CWnd::OnPaint();
        if (m_bThrowOnPaint)
            AfxThrowArchiveException(CArchiveException::endOfFile, "Z:\\painted.dat");
    }
    afx_msg LRESULT OnThrow(WPARAM wParam, LPARAM) {
        m_nCurrentAtThrow = GetCurrentMessage() ? GetCurrentMessage()->message : 0;
        switch (static_cast<EKind>(wParam)) {
        case kFile:
            AfxThrowFileException(CFileException::fileNotFound, -1, "Z:\\missing.txt");
        case kArchive:
            AfxThrowArchiveException(CArchiveException::badClass);
        case kUser:
            AfxThrowUserException();
        case kStd:
            throw std::runtime_error("the handler gave up");
        case kOther:
            throw 42;
        }
        return 1;
    }
    afx_msg LRESULT OnEcho(WPARAM wParam, LPARAM) {
        ++m_nEchoes;
        return static_cast<LRESULT>(wParam + 1);
    }
    afx_msg LRESULT OnNested(WPARAM wParam, LPARAM lParam) {
        ::SendMessage(reinterpret_cast<HWND>(lParam), WM_THROW, wParam, 0);
        m_nCurrentAfterInner = GetCurrentMessage() ? GetCurrentMessage()->message : 0;
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_THROW, OnThrow)
ON_MESSAGE(WM_ECHO, OnEcho)
ON_MESSAGE(WM_NESTED, OnNested)
END_MESSAGE_MAP()

class WndProcExceptionTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "Outer", WS_POPUP, 0, 0, 80, 40, nullptr, nullptr));
        ASSERT_TRUE(m_inner.CreateEx(0, nullptr, "Inner", WS_POPUP, 0, 0, 80, 40, nullptr, nullptr));
    }
    void TearDown() override {
        m_inner.DestroyWindow();
        m_wnd.DestroyWindow();
    }

    CMessageBoxRecorder m_boxes;
    CTraceLog m_traces;
    CThrowingWnd m_wnd;
    CThrowingWnd m_inner;
};

// A kind of exception and what the user and the trace see of it.
struct CThrowCase {
    const char* pszName;
    EKind kind;
    const char* pszBoxText; // null: no box
    const char* pszTrace;   // null: nothing traced
};

void PrintTo(const CThrowCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

const CThrowCase kThrowCases[] = {
    {"FileException", kFile, "The file was not found: Z:\\missing.txt.", nullptr},
    {"ArchiveException", kArchive, "The data names an unknown or unexpected class.", nullptr},
    // The one who threw it told the user already.
    {"UserException", kUser, nullptr, nullptr},
    {"StandardException", kStd, nullptr, "ended with an exception: the handler gave up"},
    {"AnythingElse", kOther, nullptr, "ended with an exception"},
};

class WndProcThrowTest : public WndProcExceptionTest, public ::testing::WithParamInterface<CThrowCase> {};

TEST_P(WndProcThrowTest, IsReportedAndTheNextMessageArrives) {
    const CThrowCase& c = GetParam();
    EXPECT_EQ(m_wnd.SendMessage(WM_THROW, c.kind), 0);
    EXPECT_EQ(m_wnd.m_nCurrentAtThrow, WM_THROW);
    if (c.pszBoxText) {
        ASSERT_EQ(m_boxes.GetCount(), 1);
        EXPECT_EQ(m_boxes.GetLast().strText, CString(c.pszBoxText));
        EXPECT_EQ(m_boxes.GetLast().GetIcon(), MB_ICONEXCLAMATION);
    } else {
        EXPECT_EQ(m_boxes.GetCount(), 0);
    }
    if (c.pszTrace) {
        EXPECT_THAT(m_traces.Lines(), ::testing::Contains(::testing::HasSubstr(c.pszTrace)));
    }
    // Nothing is left of the message that threw.
    EXPECT_EQ(CWnd::GetCurrentMessage(), nullptr);
    EXPECT_EQ(m_wnd.SendMessage(WM_ECHO, 4), 5);

    // Posted: the queue delivers the next message as well.
    ASSERT_TRUE(m_wnd.PostMessage(WM_THROW, c.kind));
    ASSERT_TRUE(m_wnd.PostMessage(WM_ECHO, 1));
    EXPECT_TRUE(PumpUntil([&] { return m_wnd.m_nEchoes == 2; }));
}

// Thrown inside a message that another handler sent: the outer handler goes on with its own message.
TEST_P(WndProcThrowTest, InANestedMessageLeavesTheOuterMessageCurrent) {
    const CThrowCase& c = GetParam();
    EXPECT_EQ(m_wnd.SendMessage(WM_NESTED, c.kind, reinterpret_cast<LPARAM>(m_inner.m_hWnd)), 7);
    EXPECT_EQ(m_inner.m_nCurrentAtThrow, WM_THROW);
    EXPECT_EQ(m_wnd.m_nCurrentAfterInner, WM_NESTED);
    EXPECT_EQ(CWnd::GetCurrentMessage(), nullptr);
}

// Thrown for a message another thread sent: the sender gets its answer and can send again.
TEST_P(WndProcThrowTest, ForAMessageFromAnotherThreadTheSenderIsAnswered) {
    const CThrowCase& c = GetParam();
    std::atomic<bool> bDone{false};
    LRESULT lThrown = -1, lEcho = -1;
    const HWND hWnd = m_wnd.m_hWnd;
    std::thread sender([&] {
        lThrown = ::SendMessage(hWnd, WM_THROW, c.kind, 0);
        lEcho = ::SendMessage(hWnd, WM_ECHO, 9, 0);
        bDone = true;
    });
    const bool bAnswered = PumpUntil([&] { return bDone.load(); });
    sender.join();
    EXPECT_TRUE(bAnswered);
    EXPECT_EQ(lThrown, 0);
    EXPECT_EQ(lEcho, 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WndProcThrowTest, ::testing::ValuesIn(kThrowCases),
                         [](const ::testing::TestParamInfo<CThrowCase>& info) { return info.param.pszName; });

TEST_F(WndProcExceptionTest, AThrowingCreateMakesNoWindow) {
    CThrowingWnd wnd;
    wnd.m_bThrowOnCreate = true;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "Fails", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetLast().strText, CString("Access to the file was denied: Z:\\created.dat."));
}

// The box of a failed paint comes after the paint, not inside it.
TEST_F(WndProcExceptionTest, AThrowingPaintIsReportedAfterThePaint) {
    m_wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return m_wnd.m_nPaints > 0; }));
    m_wnd.m_bThrowOnPaint = true;
    // Painted at once: the paint is over when this returns, and nothing was shown yet.
    const int nPaints = m_wnd.m_nPaints;
    m_wnd.RedrawWindow();
    ASSERT_GT(m_wnd.m_nPaints, nPaints);
    EXPECT_EQ(m_boxes.GetCount(), 0);
    m_wnd.m_bThrowOnPaint = false;
    ASSERT_TRUE(PumpUntil([&] { return m_boxes.GetCount() > 0; }));
    EXPECT_EQ(m_boxes.GetLast().strText,
              CString("The end of the data was reached unexpectedly: Z:\\painted.dat."));
    EXPECT_EQ(m_wnd.SendMessage(WM_ECHO, 1), 2);
}

} // namespace
