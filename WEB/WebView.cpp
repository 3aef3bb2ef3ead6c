// CWebView: the web browser's page view.
#include "WEB/WebView.h"

IMPLEMENT_DYNCREATE(CWebView, CView)

CWebView::CWebView() = default;

CWebView::~CWebView() = default;

void CWebView::OnDraw(CDC* pDC) {
    (void)pDC;
}
