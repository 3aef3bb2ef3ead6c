// CAniBar: the tool-bar library's bar with the animation that runs while a page is fetched.
#pragma once

#include "platform/suitelibs/ToolBar.h"
#include "platform/suitelibs/ToolBarState.h"

#include <vector>

class CAnimationWidget;

class CAniBar : public CToolBar {
public:
    CAniBar();
    ~CAniBar() override;

    // The table of animation resource pairs ends with a pair of zeros (at most 64 pairs are read).
    BOOL Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, const ANIRESID* pAniIDs, LPCSTR lpszTitle,
                UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    void StartAnimation();
    void StopAnimation();
    BOOL IsAnimating() const;

    const std::vector<ANIRESID>& GetAnimations() const { return m_animations; }

private:
    std::vector<ANIRESID> m_animations;
    CAnimationWidget* m_pAnimation = nullptr; // owned by the bar's widget
};

// The pairs of a table that ends with a pair of zeros, read up to the bound.
std::vector<ANIRESID> AfxReadAniTable(const ANIRESID* pAniIDs);
