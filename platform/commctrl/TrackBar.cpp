// The common controls "msctls_trackbar32" (on QSlider) and "msctls_updown32" (two arrow buttons that step
// the number in their buddy window), with their messages and the scroll notifications they send.
#include "platform/commctrl/CommCtrl.h"

#include "platform/dialog/DialogManager.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/QtWindow.h"
#include "platform/user/ScrollBar.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// --- Track bar --------------------------------------------------------------------------------------

class CTrackWidget : public QSlider {
public:
    explicit CTrackWidget(QWidget* pParent) : QSlider(Qt::Horizontal, pParent) {
        setRange(0, 100);
        setTickPosition(QSlider::TicksBelow);
        setFocusPolicy(Qt::StrongFocus);
        // The user's moves reach the parent as WM_HSCROLL, as the thumb is dragged and when it ends.
        QObject::connect(this, &QSlider::sliderMoved, this, [this](int n) { Notify(SB_THUMBTRACK, n); });
        // Covers moves other than dragging, such as arrow keys or page steps. SliderMove is left
        // out because sliderMoved already reports drags. The position sent is 0, so the parent has
        // to ask for it with TBM_GETPOS.
        QObject::connect(this, &QSlider::actionTriggered, this, [this](int nAction) {
            if (nAction != QAbstractSlider::SliderMove)
                Notify(SB_ENDSCROLL, 0);
        });
        QObject::connect(this, &QSlider::sliderReleased, this, [this] { Notify(SB_THUMBPOSITION, value()); });
    }
    // The slider is the context object of the queued call, so a notification still pending when
    // the slider is destroyed is dropped. MAKEWPARAM keeps 16 bits of the position: -5 travels as
    // 65531 and must be read back as a short.
    void Notify(int nCode, int nPos) {
        // An action's value is set after the signal: the parent reads the position afterwards.
        QMetaObject::invokeMethod(
            this,
            [this, nCode, nPos] {
                // Read when the queued call runs, not when the signal fired. While the handle is
                // null or has no parent, nothing is sent.
                const HWND hWnd = m_hWnd;
                if (HWND hParent = hWnd ? ::GetParent(hWnd) : nullptr)
                    ::SendMessage(hParent, WM_HSCROLL, MAKEWPARAM(nCode, nPos),
                                  reinterpret_cast<LPARAM>(hWnd));
            },
            Qt::QueuedConnection);
    }
    HWND m_hWnd = nullptr; // set by the window procedure's first message
};

QWidget* MakeTrackBar(QWidget* pParent, const CREATESTRUCT&) {
    return new CTrackWidget(pParent);
}

LRESULT TrackBarProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pSlider = dynamic_cast<CTrackWidget*>(WidgetFromHwnd(hWnd));
    if (!pSlider)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    // Notify needs this handle to find the parent, and the widget's constructor does not know it,
    // so it is stored on each message.
    pSlider->m_hWnd = hWnd;
    switch (nMsg) {
    case TBM_GETPOS:
        return pSlider->value();
    case TBM_SETPOS: {
        // Signals stay blocked until the return, so a position set by the program emits no
        // valueChanged. Qt clamps the value to the range: 150 in 0..100 is stored as 100.
        QSignalBlocker quiet(pSlider);
        pSlider->setValue(static_cast<int>(lParam));
        return 0;
    }
    case TBM_SETRANGE: {
        QSignalBlocker quiet(pSlider);
        // The casts to short restore the sign: an lParam of 0x000AFFF6 gives -10..10, where the
        // bare low word would be 65526. Qt also moves the current value into the new range.
        pSlider->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    }
    case TBM_GETRANGEMIN:
        return pSlider->minimum();
    case TBM_GETRANGEMAX:
        return pSlider->maximum();
    case TBM_SETTIC:
        // The slider draws evenly spaced ticks only; a single tick is kept for the asking.
        pSlider->setProperty("orvTic", static_cast<int>(lParam));
        return TRUE;
    case TBM_SETTICFREQ:
        // At least 1, because an interval of 0 makes QSlider choose the spacing by itself.
        pSlider->setTickInterval(std::max(1, static_cast<int>(wParam)));
        return 0;
    case TBM_GETTICFREQ:
        return pSlider->tickInterval();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// --- Up-down ----------------------------------------------------------------------------------------

class CUpDownWidget : public QWidget {
public:
    explicit CUpDownWidget(QWidget* pParent) : QWidget(pParent) {
        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(0);
        for (int nDelta : {1, -1}) {
            auto* pButton = new QToolButton(this);
            pButton->setArrowType(nDelta > 0 ? Qt::UpArrow : Qt::DownArrow);
            // A held button keeps emitting clicked, so each repeat runs a full Step with its own
            // notification.
            pButton->setAutoRepeat(true);
            // Clicking an arrow leaves the keyboard focus where it was, for example in the buddy.
            pButton->setFocusPolicy(Qt::NoFocus);
            pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            pLayout->addWidget(pButton);
            QObject::connect(pButton, &QToolButton::clicked, this, [this, nDelta] { Step(nDelta); });
        }
    }
    // Moves the position by one within the range, into the buddy's text, and tells the parent.
    void Step(int nDelta) {
        // The range may be given reversed, as the initial 100 to 0 is, while std::clamp requires
        // its lower bound first.
        const int nLow = std::min(m_nLow, m_nHigh), nHigh = std::max(m_nLow, m_nHigh);
        // The up arrow always moves towards m_nHigh. With low 100 and high 0, pressing it at 50
        // gives 49; with low 0 and high 100 it gives 51.
        const int nDirection = m_nHigh >= m_nLow ? nDelta : -nDelta;
        // GetPos picks up a number typed into the buddy before stepping. If 500 was typed and the
        // range is 0..100, the up arrow computes 501 and stores 100.
        SetPos(std::clamp(GetPos() + nDirection, nLow, nHigh));
        // Sent even when clamping left the position unchanged, and only after the buddy's text has
        // been updated.
        if (HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
            ::SendMessage(hParent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_nPos),
                          reinterpret_cast<LPARAM>(m_hWnd));
    }
    // With UDS_SETBUDDYINT the buddy's text takes precedence and refreshes m_nPos. Text that does
    // not read as a number leaves the last known position in place.
    int GetPos() {
        if (m_hBuddy && (m_dwStyle & UDS_SETBUDDYINT)) {
            BOOL bRead = FALSE;
            // TRUE asks for a signed reading that still comes back as a UINT: "-3" arrives as
            // 4294967293 and the cast below makes it -3 again.
            const UINT n = ::GetDlgItemInt(::GetParent(m_hBuddy), ::GetDlgCtrlID(m_hBuddy), &bRead, TRUE);
            if (bRead)
                m_nPos = static_cast<int>(n);
        }
        return m_nPos;
    }
    // Stores the number without a range check; Step clamps before calling it.
    void SetPos(int nPos) {
        m_nPos = nPos;
        if (m_hBuddy && (m_dwStyle & UDS_SETBUDDYINT))
            ::SetDlgItemInt(::GetParent(m_hBuddy), ::GetDlgCtrlID(m_hBuddy), static_cast<UINT>(nPos), TRUE);
    }
    HWND m_hWnd = nullptr;
    HWND m_hBuddy = nullptr;
    DWORD m_dwStyle = 0;
    int m_nLow = 100, m_nHigh = 0, m_nPos = 0;
};

QWidget* MakeUpDown(QWidget* pParent, const CREATESTRUCT& cs) {
    auto* pWidget = new CUpDownWidget(pParent);
    // The style is copied once at creation, and GetPos and SetPos test this copy for
    // UDS_SETBUDDYINT.
    pWidget->m_dwStyle = static_cast<DWORD>(cs.style);
    return pWidget;
}

LRESULT UpDownProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pUpDown = dynamic_cast<CUpDownWidget*>(WidgetFromHwnd(hWnd));
    if (!pUpDown)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    pUpDown->m_hWnd = hWnd;
    switch (nMsg) {
    case UDM_SETRANGE:
        // The upper limit is in the low word and the lower limit in the high word, each signed.
        // MAKELONG(10, 0) therefore means 0 up to 10, and UDM_GETRANGE packs them the same way.
        pUpDown->m_nHigh = static_cast<short>(LOWORD(lParam));
        pUpDown->m_nLow = static_cast<short>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(pUpDown->m_nHigh, pUpDown->m_nLow);
    case UDM_SETBUDDY: {
        const HWND hOld = pUpDown->m_hBuddy;
        // Only the handle is recorded here; the new buddy's text stays as it is until the next
        // SetPos.
        pUpDown->m_hBuddy = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(hOld);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(pUpDown->m_hBuddy);
    case UDM_SETPOS: {
        // Must come before SetPos, which overwrites the buddy's text that GetPos may read the old
        // position from.
        const int nOld = pUpDown->GetPos();
        pUpDown->SetPos(static_cast<short>(LOWORD(lParam)));
        return nOld;
    }
    case UDM_GETPOS:
        return pUpDown->GetPos();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

// Pairs each class name with the function that makes its widget and the procedure that serves its
// messages. Each procedure casts to the widget type its own factory creates, so the pairs must
// stay matched.
void AfxRegisterTrackBarClasses() {
    AfxRegisterWidgetClass(TRACKBAR_CLASS, &MakeTrackBar, &TrackBarProc);
    AfxRegisterWidgetClass(UPDOWN_CLASS, &MakeUpDown, &UpDownProc);
}
