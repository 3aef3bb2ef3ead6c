// CWebFrame: the web browser's main frame.
#include "WEB/WebFrame.h"

IMPLEMENT_DYNCREATE(CWebFrame, CBaseFrame)

CWebFrame::CWebFrame() = default;

CWebFrame::~CWebFrame() = default;

LRESULT CWebFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Deep, and with FALSE also to windows that have no permanent CWnd, as another program's;
    // their results are dropped, the base's is returned.
    if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED)
        SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
    return CBaseFrame::WindowProc(message, wParam, lParam);
}
