// COleIPFrameWnd.
#include "platform/ole/OleIPFrameWnd.h"

#include "platform/ole/EmbedServer_p.h"
#include "platform/ole/OleResizeBar.h"

// Fits an in-place frame's pane inside its resize bar and passes status text to the embedding
// server.
IMPLEMENT_DYNCREATE(COleIPFrameWnd, CFrameWnd)

COleIPFrameWnd::COleIPFrameWnd() = default;

COleIPFrameWnd::~COleIPFrameWnd() = default;

BOOL COleIPFrameWnd::OnCreateControlBars(CFrameWnd* /*pWndFrame*/, CFrameWnd* /*pWndDoc*/) {
    return TRUE;
}

void COleIPFrameWnd::RecalcLayout(BOOL bNotify) {
    CFrameWnd::RecalcLayout(bNotify);
    // A layout can be asked for before the window exists; then no bar is looked up.
    CWnd* pBar = m_hWnd ? GetDlgItem(AFX_IDW_RESIZE_BAR) : nullptr;
    if (!pBar || !(pBar->GetStyle() & WS_VISIBLE))
        return;
    CRect rect;
    GetClientRect(&rect);
    ::SetWindowPos(pBar->m_hWnd, HWND_BOTTOM, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOACTIVATE);
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        // With a border of 6, a client area of 400 by 300 leaves the pane 388 by 288 at (6, 6).
        const int n = COleResizeBar::GetBorderWidth();
        rect.DeflateRect(n, n);
        pPane->MoveWindow(&rect, TRUE);
    }
}

void COleIPFrameWnd::SetInPlaceMessageText(LPCTSTR lpszText) {
    if (CEmbedServer* pServer = CEmbedServer::Get())
        pServer->SendStatus(lpszText ? lpszText : "");
}
