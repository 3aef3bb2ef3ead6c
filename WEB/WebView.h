// CWebView: the web browser's page view. A shell for now, which the browser's page view grows into.
#pragma once

#include "platform/docview/View.h"

class CWebView : public CView {
    DECLARE_DYNCREATE(CWebView)

public:
    CWebView();
    ~CWebView() override;

    void OnDraw(CDC* pDC) override;
};
