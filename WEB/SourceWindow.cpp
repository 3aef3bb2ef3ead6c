// SourceWindow: the page-source window.
#include "WEB/SourceWindow.h"

#include "WEB/WebObject.h"
#include "framework/TextView/TextView.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/WinApp.h"

// Shows a page's received bytes in a text view inside a separate frame. OpenSource creates the
// frame, then the view, and has FillView copy the bytes across. The page pointer is dropped before
// OpenSource returns, so the window does not depend on the page living on.
IMPLEMENT_DYNCREATE(SourceWindow, CFrameWnd)

BEGIN_MESSAGE_MAP(SourceWindow, CFrameWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

SourceWindow::SourceWindow() = default;

SourceWindow::~SourceWindow() = default;

BOOL SourceWindow::OpenSource(CWebObject* pPage) {
    m_pPage = pPage;
    CString strTitle = "Source for ";
    if (pPage)
        strTitle += pPage->GetTitle();
    if (!LoadFrame(IDR_SOURCE_WINDOW, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, nullptr))
        return FALSE;
    SetWindowText(strTitle);
    auto* pView = new CTextView;
    CRect rcClient;
    GetClientRect(&rcClient);
    // The view deletes itself with its window, like every view.
    if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rcClient, this, IDR_SOURCE_WINDOW)) {
        m_pPage = nullptr;
        return TRUE;
    }
    pView->m_bFollowEnd = FALSE;
    // FillView looks the view up with GetActiveView, so the view must be made active first.
    SetActiveView(pView, TRUE);
    FillView();
    m_pPage = nullptr;
    return TRUE;
}

void SourceWindow::FillView() {
    auto* pView = dynamic_cast<CTextView*>(GetActiveView());
    if (!pView)
        return;
    BeginWaitCursor();
    pView->Clear();
    pView->SetLineWidth(32000);
    // The bytes as received, those that are not ASCII included.
    pView->KeepHighBytes(TRUE);
    if (m_pPage && m_pPage->m_pBuffer) {
        const char* pBytes = m_pPage->m_pBuffer.get();
        // The count bounds the copy, not a terminator, so a zero byte does not end it early.
        for (int i = 0; i < m_pPage->m_nUsed; ++i)
            pView->AppendChar(pBytes[i]);
    }
    pView->AppendString("\r\n");
    EndWaitCursor();
}

// Sizes can arrive while the frame is being loaded, before OpenSource has made a view.
void SourceWindow::OnSize(UINT nType, int cx, int cy) {
    if (CView* pView = GetActiveView())
        pView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
    CFrameWnd::OnSize(nType, cx, cy);
}

// Closing can destroy the window and this object with it, so nothing after the base call touches a
// member.
void SourceWindow::OnClose() {
    CFrameWnd::OnClose();
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SetFocus();
}

void SourceWindow::OnFileClose() {
    OnClose();
}
