// CTextViewHost.
#include "tests/framework/TextView/TextViewHost.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

// Puts a text view in a frame window, makes that frame the application's main window, and reads
// the view back as strings or client points. The constructor creates the frame first because the
// view is its child, then sizes the view through Resize. The destructor works from the window
// handle saved at creation.
CTextViewHost::CTextViewHost(CWinApp& app, int cx, int cy, CTextView* pView) : m_app(app) {
    EnsureQtTestApp();
    m_pFrame = new CFrameWnd;
    EXPECT_TRUE(
        m_pFrame->Create(nullptr, "Text", WS_OVERLAPPEDWINDOW, CRect(60, 40, 60 + cx + 40, 40 + cy + 60)));
    m_pView = pView ? pView : new CTextView;
    EXPECT_TRUE(m_pView->Create(nullptr, "text", WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), m_pFrame, 1));
    m_pFrame->SetActiveView(m_pView, FALSE);
    m_pFrame->ShowWindow(SW_SHOW);
    m_app.m_pMainWnd = m_pFrame;
    m_hFrame = m_pFrame->GetSafeHwnd();
    Resize(cx, cy);
}

CTextViewHost::~CTextViewHost() {
    // The saved handle is tested, not m_pFrame: the frame object goes with its window, so the
    // pointer may already dangle here.
    if (::IsWindow(m_hFrame))
        ::DestroyWindow(m_hFrame);
    m_app.m_pMainWnd = nullptr;
}

void CTextViewHost::Resize(int cx, int cy) {
    m_pView->MoveWindow(0, 0, cx, cy);
}

CPoint CTextViewHost::CellPoint(int nColumn, int nRow, double dx, double dy) const {
    const CSize cell = m_pView->GetCellSize();
    const CPoint scroll = m_pView->GetScrollPosition();
    // The cell offset is cut to whole pixels before the scroll is taken off: with cells 8 wide,
    // column 3 at dx 0.5 is 28, and a scroll of 10 leaves 18.
    return CPoint(static_cast<int>(nColumn * cell.cx + dx * cell.cx) - scroll.x,
                  static_cast<int>(nRow * cell.cy + dy * cell.cy) - scroll.y);
}

std::vector<std::string> CTextViewHost::Rows() const {
    std::vector<std::string> rows;
    for (int n = 0; n < m_pView->GetRowCount(); ++n)
        rows.push_back(m_pView->GetRowText(n).str());
    return rows;
}

std::vector<std::string> CTextViewHost::Lines() const {
    std::vector<std::string> lines;
    for (int n = 0; n < m_pView->GetLineCount(); ++n)
        lines.push_back(m_pView->GetLineText(n).str());
    return lines;
}
