// CTestMainFrame.
#include "tests/support/TestMainFrame.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

// Hangs a view of the caller's document in a new frame and makes that frame the application's main
// window; the destructor undoes this through the saved window handle.
CTestMainFrame::CTestMainFrame(CWinApp& app, CDocument& doc, const CRect& rect) : m_app(app) {
    EnsureQtTestApp();
    doc.m_bAutoDelete = FALSE;
    m_pFrame = new CFrameWnd;
    EXPECT_TRUE(m_pFrame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, rect));
    EXPECT_TRUE(m_view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pFrame,
                              AFX_IDW_PANE_FIRST));
    doc.AddView(&m_view);
    m_pFrame->SetActiveView(&m_view, FALSE);
    m_pFrame->RecalcLayout();
    m_pFrame->ShowWindow(SW_SHOW);
    m_app.m_pMainWnd = m_pFrame;
    m_hFrame = m_pFrame->GetSafeHwnd();
}

CTestMainFrame::~CTestMainFrame() {
    // The frame object goes with its window, so when a test has already destroyed it m_pFrame
    // dangles; the handle can still be asked.
    if (::IsWindow(m_hFrame))
        ::DestroyWindow(m_hFrame);
    m_app.m_pMainWnd = nullptr;
}
