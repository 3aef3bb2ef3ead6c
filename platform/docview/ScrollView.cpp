// CScrollView: sizes, positions and scroll requests over the window's scroll bars.
#include "platform/docview/ScrollView.h"

#include <algorithm>

// Moves a window over a larger document, with the scroll bars themselves holding the current
// position. SetScrollSizes supplies the extent and steps, and UpdateBars turns them into bar
// ranges, again after each resize. Bar messages pass through OnScroll, which works out a target,
// to OnScrollBy, which moves the bars and then the pixels; the wheel and ScrollToPosition go to
// OnScrollBy directly.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_MESSAGE(WM_VSCROLL, OnVScrollMessage)
ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheelMessage)
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

CScrollView::~CScrollView() = default;

// The page is settled before the line because a missing line step is derived from it. A total of
// 2000 by 500 with default steps gives a page of 200 by 50 and a line of 20 by 5.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = CSize(std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy));
    m_pageDev = sizePage;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd)
        UpdateBars();
}

CPoint CScrollView::GetDeviceScrollPosition() const {
    if (!m_hWnd)
        return CPoint(0, 0);
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const {
    return GetDeviceScrollPosition();
}

void CScrollView::ScrollToPosition(POINT pt) {
    if (!m_hWnd)
        return;
    const CPoint now = GetDeviceScrollPosition();
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    // With a total of 1000 and a client width of 300 the furthest position is 700. The floor of 0
    // covers a document smaller than the window, where the clamp would otherwise get an upper
    // bound below its lower one.
    const int xMax = std::max<int>(0, m_totalLog.cx - rc.right);
    const int yMax = std::max<int>(0, m_totalLog.cy - rc.bottom);
    const int x = std::clamp<int>(pt.x, 0, xMax);
    const int y = std::clamp<int>(pt.y, 0, yMax);
    OnScrollBy(CSize(x - now.x, y - now.y), TRUE);
}

void CScrollView::UpdateBars() {
    // Showing or hiding a bar changes the client area, which can bring OnSize back here in the
    // middle of the loop; the flag ends that nested call.
    if (m_bInsideUpdate || !m_hWnd)
        return;
    m_bInsideUpdate = TRUE;
    // Twice: a bar that appears takes room from the other direction.
    for (int nPass = 0; nPass < 2; ++nPass) {
        RECT rc{};
        ::GetClientRect(m_hWnd, &rc);
        for (int nBar : {SB_HORZ, SB_VERT}) {
            const int nTotal = nBar == SB_HORZ ? m_totalLog.cx : m_totalLog.cy;
            const int nClient = nBar == SB_HORZ ? rc.right : rc.bottom;
            // The zero range and page stay in place when the document fits, and such a range hides
            // the bar.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
            if (nTotal > nClient) {
                // The range is inclusive, and the bar stops one page short of its end: 1000 over
                // 300 gives a maximum of 999 and a last position of 999 - 300 + 1 = 700, the same
                // limit that OnScroll uses.
                si.nMax = nTotal - 1;
                si.nPage = static_cast<UINT>(std::max(1, nClient));
            }
            ::SetScrollInfo(m_hWnd, nBar, &si, TRUE);
        }
    }
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

// Turns each direction's request into an absolute target within the document and passes on the
// difference from the current position.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
    if (!m_hWnd)
        return FALSE;
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    const CPoint now = GetDeviceScrollPosition();
    auto Target = [&](int nBar, UINT nCode, int nCurrent, int nTotal, int nClient, int nPage, int nLine) {
        const int nMax = std::max(0, nTotal - nClient);
        switch (nCode) {
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return nMax;
        case SB_LINEUP:
            return std::max(0, nCurrent - nLine);
        case SB_LINEDOWN:
            return std::min(nMax, nCurrent + nLine);
        case SB_PAGEUP:
            return std::max(0, nCurrent - nPage);
        case SB_PAGEDOWN:
            return std::min(nMax, nCurrent + nPage);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message carries 16 bits of the position; the bar keeps all of it while the thumb moves.
            SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            int nThumb = static_cast<int>(nPos);
            // Position 70000 arrives as 4464. If the low 16 bits of the bar's track position
            // match, the full 70000 is used; otherwise nPos stands, as for a call made without a
            // thumb drag.
            if (::GetScrollInfo(m_hWnd, nBar, &si) &&
                (si.nTrackPos & 0xFFFF) == static_cast<int>(nPos & 0xFFFF))
                nThumb = si.nTrackPos;
            return std::clamp(nThumb, 0, nMax);
        }
        // Other codes, such as the end of a scroll, keep the position and so lead to an offset of
        // zero.
        default:
            return nCurrent;
        }
    };
    const UINT nHorz = LOBYTE(nScrollCode), nVert = HIBYTE(nScrollCode);
    const int x = nHorz == 0xFF
                      ? now.x
                      : Target(SB_HORZ, nHorz, now.x, m_totalLog.cx, rc.right, m_pageDev.cx, m_lineDev.cx);
    const int y = nVert == 0xFF
                      ? now.y
                      : Target(SB_VERT, nVert, now.y, m_totalLog.cy, rc.bottom, m_pageDev.cy, m_lineDev.cy);
    return OnScrollBy(CSize(x - now.x, y - now.y), bDoScroll);
}

// Returns FALSE when nothing moves. Without bDoScroll a nonzero offset is reported as TRUE and the
// bars are left alone.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    if (!m_hWnd || (sizeScroll.cx == 0 && sizeScroll.cy == 0))
        return FALSE;
    if (bDoScroll) {
        const CPoint now = GetDeviceScrollPosition();
        ::SetScrollPos(m_hWnd, SB_HORZ, now.x + sizeScroll.cx, TRUE);
        ::SetScrollPos(m_hWnd, SB_VERT, now.y + sizeScroll.cy, TRUE);
        // Read back because the bar limits what it is given. At 690 with a last position of 700, a
        // request for 60 more ends at 700, and the content must shift by 10, not 60. The wheel
        // handler relies on this, as it does no clamping.
        const CPoint after = GetDeviceScrollPosition();
        if (after == now)
            return FALSE;
        ::ScrollWindow(m_hWnd, now.x - after.x, now.y - after.y, nullptr, nullptr);
    }
    return TRUE;
}

LRESULT CScrollView::OnVScrollMessage(WPARAM wParam, LPARAM) {
    // The 0xFF in the low byte leaves the horizontal position alone; the handler below puts it in
    // the high byte.
    OnScroll(MAKEWORD(0xFF, LOWORD(wParam)), HIWORD(wParam), TRUE);
    return 0;
}

LRESULT CScrollView::OnHScrollMessage(WPARAM wParam, LPARAM) {
    OnScroll(MAKEWORD(LOWORD(wParam), 0xFF), HIWORD(wParam), TRUE);
    return 0;
}

LRESULT CScrollView::OnMouseWheelMessage(WPARAM wParam, LPARAM) {
    // Three lines a notch, as the system's default.
    const int nDelta = static_cast<short>(HIWORD(wParam));
    // The sign flips because a turn away from the user is positive but scrolls up: a delta of 120
    // gives -3 lines, or -60 with a line step of 20.
    const int nLines = -nDelta * 3 / WHEEL_DELTA;
    // At least one unit, so the wheel still works with a line step of 0.
    const int nLine = std::max<int>(1, m_lineDev.cy);
    OnScrollBy(CSize(0, nLines * nLine), TRUE);
    return 0;
}
