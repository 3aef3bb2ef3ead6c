// COleIPFrameWnd.
#include "platform/ole/OleIPFrameWnd.h"

#include "platform/ole/EmbedServer_p.h"

IMPLEMENT_DYNCREATE(COleIPFrameWnd, CFrameWnd)

COleIPFrameWnd::COleIPFrameWnd() = default;

COleIPFrameWnd::~COleIPFrameWnd() = default;

BOOL COleIPFrameWnd::OnCreateControlBars(CFrameWnd* /*pWndFrame*/, CFrameWnd* /*pWndDoc*/) {
    return TRUE;
}

void COleIPFrameWnd::SetInPlaceMessageText(LPCTSTR lpszText) {
    if (CEmbedServer* pServer = CEmbedServer::Get())
        pServer->SendStatus(lpszText ? lpszText : "");
}
