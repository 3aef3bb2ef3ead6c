// The suite's status bar: a progress bar and the drawn animation placed into two of its panes.
#include "platform/suitelibs/WSStatusBar.h"

#include "platform/qtbase/QtText.h"
#include "platform/suitelibs/AnimationWidget_p.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <algorithm>

// Keeps the status text, range, position and mode apart from the widgets that show them. Each
// setter stores its values and calls Apply, which copies the whole state to whichever widgets
// exist. CWSStatusBar creates those widgets in the chosen panes and calls Apply again after each
// rebuild, so values set before a pane exists, or before the panes change, are not lost.
void CStatusAnimation::SetText(LPCSTR lpszText) {
    m_strText = lpszText;
    Apply();
}

void CStatusAnimation::SetRange(int nLow, int nHigh) {
    m_nLow = nLow;
    m_nHigh = nHigh;
    Apply();
}

void CStatusAnimation::SetPos(int nPos) {
    m_nPos = nPos;
    Apply();
}

void CStatusAnimation::SetMode(int nMode, int nArg) {
    m_nMode = nMode;
    m_nModeArg = nArg;
    Apply();
}

BOOL CStatusAnimation::IsAnimating() const {
    switch (m_nMode) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
        return TRUE;
    default:
        return FALSE;
    }
}

// An empty or reversed range, such as 0 to 0, means no progress bar.
BOOL CStatusAnimation::IsProgressShown() const {
    return m_nHigh > m_nLow;
}

void CStatusAnimation::Apply() {
    if (CAnimationWidget* pWidget = m_pBar->m_pAnimWidget) {
        // Modes that match no case below, such as 3, keep the idle picture.
        CAnimationWidget::Picture nPicture = CAnimationWidget::kIdle;
        if (m_nMode == 0)
            nPicture = CAnimationWidget::kBlank;
        else if (m_nMode == 6)
            nPicture = CAnimationWidget::kError;
        else if (IsAnimating())
            nPicture = CAnimationWidget::kRunning;
        pWidget->SetPicture(nPicture);
        pWidget->setToolTip(AfxToQString(m_strText));
    }
    if (QProgressBar* pProgress = m_pBar->m_pProgress) {
        if (IsProgressShown()) {
            pProgress->setRange(m_nLow, m_nHigh);
            // QProgressBar ignores a value outside its range, so the position is clamped: 15 in a
            // range of 0 to 10 shows as 10. IsProgressShown guarantees the low < high order that
            // std::clamp relies on.
            pProgress->setValue(std::clamp(m_nPos, m_nLow, m_nHigh));
            pProgress->show();
        } else {
            pProgress->hide();
        }
    }
}

CWSStatusBar::CWSStatusBar() : m_animation(this) {}

CWSStatusBar::~CWSStatusBar() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CWSStatusBar::SetProgIndex(int nIndex) {
    m_nProgIndex = nIndex;
    PlaceWidgets();
}

void CWSStatusBar::SetAVIIndex(int nIndex) {
    m_nAVIIndex = nIndex;
    PlaceWidgets();
}

void CWSStatusBar::OnPanesChanged() {
    // The old panes took their widgets with them.
    m_pProgress = nullptr;
    // Forgotten without delete, because PlaceWidgets would otherwise delete widgets that are
    // already gone.
    m_pAnimWidget = nullptr;
    PlaceWidgets();
}

void CWSStatusBar::PlaceWidgets() {
    delete m_pProgress;
    m_pProgress = nullptr;
    delete m_pAnimWidget;
    m_pAnimWidget = nullptr;
    // An index without a pane gives no layout, and the pointer then stays null, which Apply
    // accepts.
    if (QHBoxLayout* pLayout = GetPaneLayout(m_nProgIndex)) {
        m_pProgress = new QProgressBar(pLayout->parentWidget());
        m_pProgress->setTextVisible(false);
        m_pProgress->setFixedSize(100, 12);
        m_pProgress->hide();
        pLayout->addWidget(m_pProgress);
    }
    if (QHBoxLayout* pLayout = GetPaneLayout(m_nAVIIndex)) {
        m_pAnimWidget = new CAnimationWidget(16, pLayout->parentWidget());
        pLayout->addWidget(m_pAnimWidget);
    }
    // The new widgets start without any state, so the stored one is put back, including whether
    // the progress bar is shown.
    m_animation.Apply();
}
