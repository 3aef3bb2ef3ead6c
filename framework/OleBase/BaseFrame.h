// CBaseFrame: the main frame of the internet programs: status bar with progress and animation panes,
// the tool bars made through the application's hooks, tool tips and the "SwissCheese" window shape.
#pragma once

#include "framework/OleBase/SwissCheese.h"
#include "platform/docview/FrameWnd.h"
#include "platform/gdi/Region.h"
#include "platform/suitelibs/ToolBarArray.h"
#include "platform/suitelibs/WSStatusBar.h"

// The timer of the "SwissCheese" effect and its period.
#define SWISSCHEESE_TIMER 26985
#define SWISSCHEESE_PERIOD 5000

class CBaseFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CBaseFrame)

public:
    CBaseFrame();
    ~CBaseFrame() override;

    // Add a bar to m_toolBars and dock it in this frame at the dock bar (0: the first allowed side);
    // the bar's index, or -1 (traced) when the array refused it.
    int AddToolBar(const UINT* pButtons, int nButtons, const char* pszTitle, UINT nDockBarID, LPCRECT pRect);
    int AddAniBar(const ANIRESID* pAniResIDs, const char* pszTitle, UINT nDockBarID, LPCRECT pRect);
    int AddComboBar(const char* pszLabel, const char* pszText, UINT nDockBarID, LPCRECT pRect);
    CAniBar* GetAniBar() const { return m_toolBars.GetAniBar(); }
    CComboBar* GetComboBar() const { return m_toolBars.GetComboBar(); }

    // Where the holes' random numbers come from (0..32767); the C run-time generator by default.
    void SetRandomSource(SWISSCHEESERANDOM random) { m_random = std::move(random); }
    // One tick of the effect: TRUE when a hole was cut (and the shape applied).
    BOOL CutSwissCheeseHole();

public:
    CWSStatusBar m_wndStatusBar;
    const UINT* m_pIndicators; // not owned
    int m_nIndicators;
    BOOL m_bAnimateStatus;
    CRgn m_rgnWindowA;
    CRgn m_rgnWindowB;
    CRgn m_rgnHoles;
    int m_nRegionState;
    BOOL m_bSwissCheese;
    CToolBarArray m_toolBars;

protected:
    // The whole window minus the holes becomes the window's shape, built in the region object that the
    // window does not own at the moment.
    void ApplyWindowShape();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

private:
    // Docks the bar just added at nIndex on the allowed sides; -1 (traced) when adding failed.
    int DockNewBar(int nIndex, DWORD dwAlignments, UINT nDockBarID, LPCRECT pRect);

    SWISSCHEESERANDOM m_random;

    DECLARE_MESSAGE_MAP()
};
