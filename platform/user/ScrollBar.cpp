// Window scroll bars over QScrollBar children placed along the window's right and bottom edges; the client
// area is what they leave. A bar's actions come back to the window as WM_VSCROLL and WM_HSCROLL.
#include "platform/user/ScrollBar.h"

#include "platform/user/Window_p.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace orvwin;

namespace {

// The object name under which a widget's CScrollBars is found again; the widget itself holds the
// only link to it.
const char kStateName[] = "orvanta.scrollbars";

// The scroll state of one bar as the Win32 calls see it. This is the authority: Apply copies it
// into the QScrollBar, and it exists even before such a bar is made.
struct CBarState {
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    // The full position from the latest bar action, kept because the message carries only 16 bits
    // of it.
    int nTrackPos = 0;
    // Set by Apply. Layout and insets use this rather than the widget's visibility, which is also
    // false while the parent window is hidden.
    bool bShown = false;
    bool bDisabled = false;        // EnableScrollBar(ESB_DISABLE_BOTH)
    bool bDisableNoScroll = false; // shown greyed while there is nothing to scroll
    QPointer<QScrollBar> pBar;
};

// The bars of one window; a child of its widget, so it goes with it.
class CScrollBars : public QObject {
public:
    CScrollBars(QWidget* pWidget, HWND hWnd) : QObject(pWidget), m_pWidget(pWidget), m_hWnd(hWnd) {
        setObjectName(kStateName);
        pWidget->installEventFilter(this);
    }

    // The highest position that still fills the last page. Range 0 to 99 with page 10 gives 90;
    // with page 0 it gives 99. It is never below nMin, so it can serve as an upper bound for
    // clamping.
    int MaxPos(const CBarState& bar) const {
        const int nPage = static_cast<int>(bar.nPage);
        return std::max(bar.nMin, nPage > 0 ? bar.nMax - nPage + 1 : bar.nMax);
    }
    // True when there is something to scroll. For range 0 to 99 a page of 99 still leaves one
    // step, while a page of 100 shows everything.
    bool HasRange(const CBarState& bar) const {
        return bar.nMax > bar.nMin && (bar.nPage == 0 || static_cast<int>(bar.nPage) <= bar.nMax - bar.nMin);
    }

    // Shows, hides and places the bars after a change; the window hears of a new client size.
    void Apply(int nBar) {
        CBarState& bar = m_bars[nBar];
        // A bar without a range still appears when it is disabled or was asked to stay visible,
        // and is then greyed.
        const bool bWanted = HasRange(bar) || bar.bDisabled || bar.bDisableNoScroll;
        // The Qt bar is created on first need and afterwards only hidden, so its connections are
        // made once.
        if (bWanted && !bar.pBar) {
            bar.pBar = new QScrollBar(nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal, m_pWidget);
            // Clicking the bar must not take the keyboard focus from the window.
            bar.pBar->setFocusPolicy(Qt::NoFocus);
            QScrollBar* pBar = bar.pBar;
            QObject::connect(pBar, &QAbstractSlider::actionTriggered, this,
                             [this, nBar](int nAction) { OnAction(nBar, nAction); });
            QObject::connect(pBar, &QAbstractSlider::sliderReleased, this,
                             [this, nBar] { OnReleased(nBar); });
        }
        bar.bShown = bWanted;
        if (bar.pBar) {
            // Copying the state into the bar must not look like a user action, so its signals are
            // held back. The range goes in before the value, because Qt limits the value to the
            // current range.
            const QSignalBlocker block(bar.pBar);
            bar.pBar->setRange(bar.nMin, MaxPos(bar));
            bar.pBar->setPageStep(std::max(1, static_cast<int>(bar.nPage)));
            bar.pBar->setValue(bar.nPos);
            bar.pBar->setEnabled(!bar.bDisabled && HasRange(bar));
        }
        // Both bars are laid out again, since the length of one depends on whether the other is
        // shown.
        Place();
    }

    void Place() {
        const int nExtent = m_pWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const bool bV = m_bars[SB_VERT].bShown, bH = m_bars[SB_HORZ].bShown;
        const int w = m_pWidget->width(), h = m_pWidget->height();
        if (QScrollBar* pBar = m_bars[SB_VERT].pBar) {
            // The vertical bar stops above the horizontal one. In a 200 by 100 widget with extent
            // 16 and both shown, it starts at x 184 with height 84, the other starts at y 84 with
            // width 184, and the corner stays free.
            pBar->setGeometry(ToQRect(w - nExtent, 0, nExtent, h - (bH ? nExtent : 0)));
            pBar->setVisible(bV);
        }
        if (QScrollBar* pBar = m_bars[SB_HORZ].pBar) {
            pBar->setGeometry(ToQRect(0, h - nExtent, w - (bV ? nExtent : 0), nExtent));
            pBar->setVisible(bH);
        }
        NoteClientSize();
    }

    // WM_SIZE when the bars changed the client area, as the system sends it.
    void NoteClientSize() {
        PWINDOW pRecord = FindWindowRecord(m_hWnd);
        // A window being destroyed gets no more size messages.
        if (!pRecord || pRecord->bDestroying)
            return;
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        if (pRecord->lastSize == CSize(rc.right, rc.bottom) || pRecord->lastSize == CSize(-1, -1))
            return;
        // Stored before the message is sent: a WM_SIZE handler often sets scroll info, which leads
        // back here, and the equal size then ends the recursion.
        pRecord->lastSize = CSize(rc.right, rc.bottom);
        // The qualifier is needed, as the plain name would find this method instead of the
        // function in orvwin.
        orvwin::NoteClientSize(pRecord, pRecord->lastSize);
        SendMessage(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    }

    // Translates a Qt slider action into a scroll code. The line, page and end codes serve both
    // directions; the message itself tells vertical from horizontal. After any code but thumb
    // tracking the bar is put back to the stored nPos, so a window that ignores the message does
    // not scroll. While tracking, the thumb stays with the mouse.
    void OnAction(int nBar, int nAction) {
        CBarState& bar = m_bars[nBar];
        int nCode = -1;
        switch (nAction) {
        case QAbstractSlider::SliderSingleStepAdd:
            nCode = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            nCode = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            nCode = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            nCode = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            nCode = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            nCode = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            nCode = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        // The handler may destroy the window and with it the bar and this object. The guarded
        // pointers turn null in that case and are tested after the message.
        QPointer<QScrollBar> pBar = bar.pBar;
        // Qt has already moved the slider position when it reports an action, though not yet the
        // value, so this is where the action would lead.
        const int nTrack = pBar ? pBar->sliderPosition() : bar.nPos;
        bar.nTrackPos = nTrack;
        const HWND hWnd = m_hWnd;
        QPointer<CScrollBars> self(this);
        // The position shares WPARAM with the code and is cut to 16 bits: 70000 arrives as 4464. A
        // window with a longer range reads SIF_TRACKPOS instead.
        SendMessage(hWnd, nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(nCode, nTrack & 0xFFFF), 0);
        // The window decides where the bar stands; Qt's own step is overridden.
        if (self && pBar && nCode != SB_THUMBTRACK)
            pBar->setSliderPosition(m_bars[nBar].nPos);
    }

    void OnReleased(int nBar) {
        CBarState& bar = m_bars[nBar];
        const int nPos = bar.pBar ? bar.pBar->sliderPosition() : bar.nPos;
        const UINT nMsg = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        QPointer<CScrollBars> self(this);
        // The final position goes first and the end of scrolling second. The first handler may
        // destroy the window, hence the check before the second message.
        SendMessage(m_hWnd, nMsg, MAKEWPARAM(SB_THUMBPOSITION, nPos & 0xFFFF), 0);
        if (self)
            SendMessage(m_hWnd, nMsg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        // The bars have no layout, so they must follow each resize of the widget here. The event
        // is passed on in any case.
        if (pObject == m_pWidget && pEvent->type() == QEvent::Resize)
            Place();
        return false;
    }

    QWidget* m_pWidget;
    HWND m_hWnd;
    // Indexed directly by the bar constant, so a bar number from outside must pass ValidBar first.
    CBarState m_bars[2]; // SB_HORZ, SB_VERT
};

CScrollBars* FindBars(HWND hWnd, bool bCreate) {
    PWINDOW pRecord = Checked(hWnd);
    // The bars live on the client widget, which for a main window is not the window's own widget.
    // Without a live widget the result is null.
    QWidget* pWidget = ClientWidgetOf(LiveWidget(pRecord) ? LiveWidget(pRecord) : nullptr);
    if (!pWidget)
        return nullptr;
    // Only direct children are searched, or the bars of a child window could be taken for this
    // window's.
    auto* pBars = pWidget->findChild<CScrollBars*>(kStateName, Qt::FindDirectChildrenOnly);
    // Setters create the object, while a query passes false and leaves an unscrolled window
    // without one.
    if (!pBars && bCreate)
        pBars = new CScrollBars(pWidget, hWnd);
    return pBars;
}

bool ValidBar(int nBar) {
    if (nBar == SB_HORZ || nBar == SB_VERT)
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

} // namespace

// The space the shown bars take from the client area: width for the vertical bar, height for the
// horizontal one. It uses the same style metric as Place, and the two must agree or content would
// lie beneath a bar.
void orvwin::ScrollBarInsets(QWidget* pClient, int& cx, int& cy) {
    cx = cy = 0;
    auto* pBars =
        pClient ? pClient->findChild<CScrollBars*>(kStateName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!pBars)
        return;
    const int nExtent = pClient->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (pBars->m_bars[SB_VERT].bShown)
        cx = nExtent;
    if (pBars->m_bars[SB_HORZ].bShown)
        cy = nExtent;
}

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL /*bRedraw*/) {
    if (!ValidBar(nBar) || !lpsi)
        return 0;
    CScrollBars* pBars = FindBars(hWnd, true);
    if (!pBars)
        return 0;
    // Only the fields named in fMask change. Range, page and position are taken in this order
    // because each is limited by those before it.
    CBarState& bar = pBars->m_bars[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        bar.nMin = lpsi->nMin;
        // A maximum below the minimum becomes an empty range at the minimum.
        bar.nMax = std::max(lpsi->nMin, lpsi->nMax);
    }
    // The page is capped at the number of positions: 500 on range 0 to 99 becomes 100.
    if (lpsi->fMask & SIF_PAGE)
        bar.nPage = std::min(lpsi->nPage, static_cast<UINT>(std::max(0, bar.nMax - bar.nMin + 1)));
    if (lpsi->fMask & SIF_POS)
        bar.nPos = lpsi->nPos;
    // Decided anew by each call, so one without the flag lets a bar with no range disappear unless
    // it is disabled.
    bar.bDisableNoScroll = (lpsi->fMask & SIF_DISABLENOSCROLL) != 0 && !pBars->HasRange(bar);
    // Done even when no position was given, as a new range or page may have left the old one
    // outside. Range 0 to 99 with page 10 turns position 95 into 90, and the clamped value is
    // returned.
    bar.nPos = std::clamp(bar.nPos, bar.nMin, pBars->MaxPos(bar));
    pBars->Apply(nBar);
    return bar.nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
    if (!ValidBar(nBar) || !lpsi)
        return FALSE;
    // Separates an invalid window, which fails, from one that never had bars, which succeeds with
    // zeros.
    if (!Checked(hWnd))
        return FALSE;
    CScrollBars* pBars = FindBars(hWnd, false);
    const CBarState bar = pBars ? pBars->m_bars[nBar] : CBarState();
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = bar.nMin;
        lpsi->nMax = bar.nMax;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = bar.nPage;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = bar.nPos;
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = bar.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    // Read before the change. The result is 0 both for position 0 and for a failed query.
    const int nOld = GetScrollPos(hWnd, nBar);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return nOld;
}

int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    // Checked here because the result of SetScrollInfo cannot signal failure: 0 is also a valid
    // position.
    if (!ValidBar(nBar) || !Checked(hWnd))
        return FALSE;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si))
        return FALSE;
    // Either output pointer may be null when the caller wants just one end.
    if (lpMinPos)
        *lpMinPos = si.nMin;
    if (lpMaxPos)
        *lpMaxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    CScrollBars* pBars = FindBars(hWnd, true);
    if (!pBars)
        return FALSE;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        if (wBar != SB_BOTH && wBar != nBar)
            continue;
        CBarState& bar = pBars->m_bars[nBar];
        if (!bShow) {
            // Apply derives visibility from the state, so hiding means clearing it. The old range
            // and position are lost and must be set again after showing.
            bar.nMin = bar.nMax = bar.nPos = 0;
            bar.nPage = 0;
            bar.bDisabled = bar.bDisableNoScroll = false;
        } else {
            // Makes the bar appear even without a range, greyed until SetScrollInfo supplies one.
            bar.bDisableNoScroll = true;
        }
        pBars->Apply(nBar);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    CScrollBars* pBars = FindBars(hWnd, true);
    if (!pBars)
        return FALSE;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        if (static_cast<int>(wSBflags) != SB_BOTH && static_cast<int>(wSBflags) != nBar)
            continue;
        // Only disabling both arrows has an effect; any other value enables the bar, as a
        // QScrollBar is enabled as a whole. A disabled bar is also shown when it has no range.
        pBars->m_bars[nBar].bDisabled = wArrows == ESB_DISABLE_BOTH;
        pBars->Apply(nBar);
    }
    return TRUE;
}
