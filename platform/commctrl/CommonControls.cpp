// The common controls "msctls_progress32" (on QProgressBar) and "SysAnimate32" (frames of a PNG strip),
// with their messages and notifications.
#include "platform/commctrl/CommCtrl.h"

#include "platform/dialog/DialogManager.h"
#include "platform/user/QtWindow.h"

#include <QBasicTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A child widget that is not hidden explicitly would appear with its parent.
WIDGETFACTORY HiddenUnlessVisible(QWidget* (*pfnMake)(QWidget*, const CREATESTRUCT&)) {
    // The returned closure carries the maker along and hides its widget when the style has
    // WS_CHILD without WS_VISIBLE. Other windows, and a null result of the maker, pass through
    // unchanged.
    return [pfnMake](QWidget* pParent, const CREATESTRUCT& cs) {
        QWidget* pWidget = pfnMake(pParent, cs);
        if (pWidget && (cs.style & WS_CHILD) && !(cs.style & WS_VISIBLE))
            pWidget->hide();
        return pWidget;
    };
}

// --- Progress bar -----------------------------------------------------------------------------------

// Keeps the control's own range and position: QProgressBar resets a value outside a new range and shows
// a busy bar for an empty one, where the control clamps and shows an empty bar.
class CProgressWidget : public QProgressBar {
public:
    explicit CProgressWidget(QWidget* pParent) : QProgressBar(pParent) {
        setTextVisible(false);
        Show();
    }

    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
    int m_nStep = 10;

    // The limits may come in reverse order, while std::clamp needs the lower one first. A range of
    // 100..0 therefore accepts the positions 0 to 100.
    int Clamp(int nPos) const {
        return std::clamp(nPos, std::min(m_nLow, m_nHigh), std::max(m_nLow, m_nHigh));
    }
    LRESULT SetRange(int nLow, int nHigh) {
        // The old limits go back packed in 16 bits each: 0..100 gives 0x00640000. The step through
        // DWORD keeps a high limit above 32767 from extending its sign into a 64-bit result.
        const LRESULT lOld = static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(m_nLow, m_nHigh)));
        m_nLow = nLow;
        m_nHigh = nHigh;
        // A position outside the new range moves to its nearest end: 80 becomes 50 when 0..100
        // shrinks to 0..50.
        m_nPos = Clamp(m_nPos);
        Show();
        return lOld;
    }
    LRESULT SetPos(int nPos) {
        const int nOld = m_nPos;
        m_nPos = Clamp(nPos);
        Show();
        return nOld;
    }
    void Show() {
        const int nMin = std::min(m_nLow, m_nHigh);
        const int nMax = std::max(m_nLow, m_nHigh);
        // An empty range is widened by one for Qt alone: 5..5 is shown as 5..6 with the value 5,
        // an empty bar. m_nLow and m_nHigh keep what the caller set.
        setRange(nMin, nMax > nMin ? nMax : nMin + 1);
        setValue(m_nPos);
    }
};

QWidget* MakeProgress(QWidget* pParent, const CREATESTRUCT&) {
    return new CProgressWidget(pParent);
}

LRESULT ProgressProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pBar = dynamic_cast<CProgressWidget*>(WidgetFromHwnd(hWnd));
    if (!pBar)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    // Narrowing through the signed type brings back negative numbers, such as a step or delta of
    // -5.
    const int nParam = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (nMsg) {
    case PBM_SETRANGE:
        // The words are unsigned, so limits set this way lie in 0..65535; PBM_SETRANGE32 takes
        // full ints, negative ones included.
        return pBar->SetRange(LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return pBar->SetRange(nParam, static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (lParam) {
            auto* pRange = reinterpret_cast<PBRANGE*>(lParam);
            pRange->iLow = pBar->m_nLow;
            pRange->iHigh = pBar->m_nHigh;
        }
        // A nonzero wParam asks for the low limit, zero for the high one, whether or not a
        // structure was given.
        return wParam ? pBar->m_nLow : pBar->m_nHigh;
    case PBM_SETPOS:
        return pBar->SetPos(nParam);
    case PBM_GETPOS:
        return pBar->m_nPos;
    case PBM_DELTAPOS:
        // A delta stops at the ends of the range, where PBM_STEPIT wraps round.
        return pBar->SetPos(pBar->m_nPos + nParam);
    case PBM_SETSTEP: {
        const int nOld = pBar->m_nStep;
        pBar->m_nStep = nParam;
        return nOld;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts the bar over from the other end.
        int nPos = pBar->m_nPos + pBar->m_nStep;
        // In 0..100 with a step of 10, position 95 gives 105 and so goes to 0, while 90 gives 100
        // and stays there. A negative step wraps from the low end to the high one.
        if (nPos > std::max(pBar->m_nLow, pBar->m_nHigh))
            nPos = std::min(pBar->m_nLow, pBar->m_nHigh);
        else if (nPos < std::min(pBar->m_nLow, pBar->m_nHigh))
            nPos = std::max(pBar->m_nLow, pBar->m_nHigh);
        return pBar->SetPos(nPos);
    }
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// --- Animation --------------------------------------------------------------------------------------

const int kFrameMilliseconds = 100;

// Shows one square of the strip at a time and moves on with each tick of m_timer. The running
// timer is itself the playing state, so there is no separate flag to keep in step with it.
class CAnimateWidget : public QWidget {
public:
    explicit CAnimateWidget(QWidget* pParent) : QWidget(pParent) {}

    // Opens the strip of the resource; FALSE, and closed, when there is none.
    BOOL Open(LPCSTR lpszName);
    void Close();
    // Plays frames nFrom..nTo nRepeat times (-1: until stopped); FALSE for frames the clip lacks.
    BOOL Play(int nRepeat, int nFrom, int nTo);
    // Stops playing, keeping the frame shown; sends ACN_STOP when it was playing.
    void Stop();

    void GetState(ORV_ANIMATESTATE* pState) const {
        pState->bOpen = !m_sheet.isNull();
        pState->nResource = m_nResource;
        pState->nFrames = m_nFrames;
        pState->nFrame = m_nFrame;
        pState->bPlaying = m_timer.isActive();
        pState->nShown = m_nShown;
    }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    void Notify(WORD nCode);
    DWORD Style() const;

    QImage m_sheet;
    int m_nResource = 0;
    int m_nFrames = 0;
    int m_nFrame = 0;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nRepeat = 0; // passes to play, -1 for ever
    int m_nPasses = 0; // passes finished
    // Starts at 1 with each accepted Play, survives Stop and goes back to 0 in Close.
    int m_nShown = 0;
    QBasicTimer m_timer;
};

DWORD CAnimateWidget::Style() const {
    HWND hWnd = HwndFromWidget(this);
    return hWnd ? GetWindowStyle(hWnd) : 0;
}

// The message is sent, not posted: the parent's handler runs to its end before this returns and
// may call back into the control.
void CAnimateWidget::Notify(WORD nCode) {
    HWND hCtl = HwndFromWidget(this);
    HWND hParent = hCtl ? GetParent(hCtl) : nullptr;
    if (hParent)
        SendMessage(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hCtl), nCode),
                    reinterpret_cast<LPARAM>(hCtl));
}

BOOL CAnimateWidget::Open(LPCSTR lpszName) {
    Close();
    // A null name is the request to close, which has just been done and counts as success.
    if (!lpszName)
        return TRUE;
    std::string strName;
    int nID = 0;
    // The integer form has to be ruled out first, since it is no readable pointer. The id 130 and
    // the text "#130" both lead to 130.png; any other text is used as the name and leaves the id
    // 0.
    if (IS_INTRESOURCE(lpszName))
        nID = static_cast<int>(reinterpret_cast<uintptr_t>(lpszName));
    else if (lpszName[0] == '#')
        nID = std::atoi(lpszName + 1);
    else
        strName = lpszName;
    if (nID != 0)
        strName = std::to_string(nID);
    // Reached with an empty name or with "#" and no usable number, for which atoi gives 0.
    if (strName.empty())
        return FALSE;
    QImage sheet(QStringLiteral(":/animations/%1.png").arg(QString::fromUtf8(strName.c_str())));
    // A strip narrower than its height does not hold even one square frame.
    if (sheet.isNull() || sheet.height() <= 0 || sheet.width() < sheet.height())
        return FALSE;
    m_sheet = sheet;
    m_nResource = nID;
    // A strip of 480 by 48 pixels has 10 frames; a remainder narrower than a frame is ignored.
    m_nFrames = sheet.width() / sheet.height();
    m_nFrame = 0;
    update();
    return TRUE;
}

void CAnimateWidget::Close() {
    // Has to be read before the timer stops, which would lose the answer.
    const bool bPlaying = m_timer.isActive();
    m_timer.stop();
    m_sheet = QImage();
    m_nResource = 0;
    m_nFrames = 0;
    m_nFrame = 0;
    m_nShown = 0;
    update();
    if (bPlaying)
        Notify(ACN_STOP);
}

BOOL CAnimateWidget::Play(int nRepeat, int nFrom, int nTo) {
    if (m_sheet.isNull())
        return FALSE;
    // With 10 frames, both -1 and 20 become frame 9. AnimateProc passes -1 for 0xFFFF.
    if (nTo < 0 || nTo >= m_nFrames)
        nTo = m_nFrames - 1;
    if (nFrom < 0 || nFrom >= m_nFrames || nFrom > nTo)
        return FALSE;
    if (m_timer.isActive()) {
        // Stop notifies the parent, whose handler may delete this widget. The QPointer then reads
        // null and no member is touched any more.
        QPointer<CAnimateWidget> pThis(this);
        Stop();
        if (!pThis)
            return FALSE;
    }
    m_nFrom = nFrom;
    m_nTo = nTo;
    m_nRepeat = nRepeat;
    m_nPasses = 0;
    m_nFrame = nFrom;
    m_nShown = 1;
    update();
    // A single frame, or no pass at all, is only shown.
    if (nFrom == nTo || nRepeat == 0)
        return TRUE;
    // The timer runs before the parent hears of it, so a handler that asks for the state finds the
    // control playing.
    m_timer.start(kFrameMilliseconds, this);
    Notify(ACN_START);
    return TRUE;
}

void CAnimateWidget::Stop() {
    // Keeps a second Stop from sending ACN_STOP again.
    if (!m_timer.isActive())
        return;
    // Stopping before notifying lets the handler see an idle control and start a new play from
    // there.
    m_timer.stop();
    Notify(ACN_STOP);
}

void CAnimateWidget::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(pEvent);
        return;
    }
    // Frames 0..2 played twice show 0, 1, 2, 0, 1, 2: the third tick ends the first pass and the
    // sixth stops the timer, with m_nShown at 6.
    if (m_nFrame < m_nTo) {
        ++m_nFrame;
        ++m_nShown;
        update();
        return;
    }
    ++m_nPasses;
    // A repeat count of -1 fails the first test, so the passes go on until Stop or Close.
    if (m_nRepeat >= 0 && m_nPasses >= m_nRepeat) {
        // The last frame stays.
        Stop();
        return;
    }
    m_nFrame = m_nFrom;
    ++m_nShown;
    update();
}

void CAnimateWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DWORD dwStyle = Style();
    if (!(dwStyle & ACS_TRANSPARENT))
        painter.fillRect(rect(), palette().window());
    if (m_sheet.isNull())
        return;
    const int nSide = m_sheet.height();
    QRect rcFrame(0, 0, nSide, nSide);
    if (dwStyle & ACS_CENTER)
        rcFrame.moveCenter(rect().center());
    // Frame 3 of a strip 48 pixels high is cut out from x = 144.
    painter.drawImage(rcFrame.topLeft(), m_sheet, QRect(m_nFrame * nSide, 0, nSide, nSide));
}

QWidget* MakeAnimate(QWidget* pParent, const CREATESTRUCT&) {
    return new CAnimateWidget(pParent);
}

LRESULT AnimateProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pAnimate = dynamic_cast<CAnimateWidget*>(WidgetFromHwnd(hWnd));
    if (!pAnimate)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    switch (nMsg) {
    case ACM_OPEN: {
        if (!pAnimate->Open(reinterpret_cast<LPCSTR>(lParam)))
            return FALSE;
        // Closing with a null lParam succeeds too but leaves nothing to play. The arguments mean
        // endless passes from frame 0 to the last.
        if (lParam && (GetWindowStyle(hWnd) & ACS_AUTOPLAY))
            pAnimate->Play(-1, 0, -1);
        return TRUE;
    }
    case ACM_PLAY:
        return pAnimate->Play(static_cast<int>(static_cast<INT_PTR>(wParam)), LOWORD(lParam),
                              HIWORD(lParam) == 0xFFFF ? -1 : HIWORD(lParam));
    case ACM_STOP:
        pAnimate->Stop();
        return TRUE;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

BOOL AfxGetAnimateState(HWND hWnd, ORV_ANIMATESTATE* pState) {
    auto* pAnimate = dynamic_cast<CAnimateWidget*>(WidgetFromHwnd(hWnd));
    if (!pAnimate || !pState)
        return FALSE;
    pAnimate->GetState(pState);
    return TRUE;
}

void AfxRegisterCommonControlClasses() {
    AfxRegisterWidgetClass(PROGRESS_CLASS, HiddenUnlessVisible(&MakeProgress), &ProgressProc);
    AfxRegisterWidgetClass(ANIMATE_CLASS, HiddenUnlessVisible(&MakeAnimate), &AnimateProc);
    AfxRegisterListViewClass();
    AfxRegisterTrackBarClasses();
}
