// The animated bar: the drawn animation on the right end of its QToolBar.
#include "platform/suitelibs/AniBar.h"

#include "platform/kernel/UiThread.h"
#include "platform/suitelibs/AnimationWidget_p.h"

#include <QSizePolicy>
#include <QToolBar>

namespace {
// Adds one drawn picture to a CToolBar and switches it between idle and running. Create has to
// succeed first: it makes the widget, whose picture is the only record of the running state, so
// IsAnimating asks the widget. Before that, starting and stopping do nothing. The resource pairs
// are copied for GetAnimations and do not affect the drawing.
const size_t kMaxAniPairs = 64;
} // namespace

std::vector<ANIRESID> AfxReadAniTable(const ANIRESID* pAniIDs) {
    std::vector<ANIRESID> table;
    for (size_t i = 0; pAniIDs != nullptr && i < kMaxAniPairs; ++i) {
        // Both halves must be zero to end the table: {5, 0}, {0, 0} yields one pair.
        if (pAniIDs[i].nResID == 0 && pAniIDs[i].nResIDAlt == 0)
            break;
        table.push_back(pAniIDs[i]);
    }
    return table;
}

CAniBar::CAniBar() = default;

CAniBar::~CAniBar() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CAniBar::Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, const ANIRESID* pAniIDs, LPCSTR lpszTitle,
                     UINT nID, DWORD dwStyle) {
    m_animations = AfxReadAniTable(pAniIDs);
    // Created hidden, so that the bar first appears with its picture already in place.
    if (!CToolBar::Create(pDockFrame, pOwnerFrame, lpszTitle, nID, dwStyle & ~WS_VISIBLE))
        return FALSE;
    QToolBar* pBar = GetToolBarWidget();
    m_pAnimation = new CAnimationWidget(28, pBar);
    m_pAnimation->SetPicture(CAnimationWidget::kIdle);
    pBar->addWidget(m_pAnimation);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CAniBar::StartAnimation() {
    if (!AfxAssertUIThread("CAniBar::StartAnimation"))
        return;
    if (m_pAnimation != nullptr)
        m_pAnimation->SetPicture(CAnimationWidget::kRunning);
}

void CAniBar::StopAnimation() {
    if (!AfxAssertUIThread("CAniBar::StopAnimation"))
        return;
    if (m_pAnimation != nullptr)
        m_pAnimation->SetPicture(CAnimationWidget::kIdle);
}

BOOL CAniBar::IsAnimating() const {
    if (!AfxAssertUIThread("CAniBar::IsAnimating"))
        return FALSE;
    return m_pAnimation != nullptr && m_pAnimation->GetPicture() == CAnimationWidget::kRunning;
}
