// CScrollView: a view whose document is larger than its window, scrolled with the window's scroll bars.
#pragma once

#include "platform/docview/View.h"
#include "platform/user/ScrollBar.h"

// The text mapping mode: one logical unit is one pixel.
#ifndef MM_TEXT
#define MM_TEXT 1
#endif

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    CScrollView();
    ~CScrollView() override;

    static const SIZE sizeDefault;

    // The document's size; a page and a line step of sizeDefault are a tenth of it and a tenth of that.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    CSize GetTotalSize() const { return m_totalLog; }
    // Scrolls so that the point is the window's top left, within the document.
    void ScrollToPosition(POINT pt);

    // nScrollCode: the horizontal request in the low byte, the vertical one in the high byte, 0xFF for
    // none. Returns TRUE when the view moved (or would move, without bDoScroll).
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

protected:
    // The bars after a change of sizes or of the window's size.
    void UpdateBars();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);

    int m_nMapMode = 0;
    CSize m_totalLog{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    BOOL m_bInsideUpdate = FALSE;

    DECLARE_MESSAGE_MAP()
};
