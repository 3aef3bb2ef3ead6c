// CBaseFrame.
#include "framework/OleBase/BaseFrame.h"

#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Three separator panes: the message pane, the progress pane and the animation pane.
const UINT kDefaultIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// Null when the running application is not a COleBaseApp, so callers must test it. The frame then
// works without the application's tool bar hooks.
COleBaseApp* BaseApp() {
    return dynamic_cast<COleBaseApp*>(AfxGetApp());
}

} // namespace

IMPLEMENT_DYNCREATE(CBaseFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CBaseFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CBaseFrame::CBaseFrame()
    : m_pIndicators(kDefaultIndicators), m_nIndicators(3), m_bAnimateStatus(TRUE), m_nRegionState(0),
      m_bSwissCheese(FALSE), m_random(&SwissCheeseRandom) {
    // The region must exist before SetRectRgn or CombineRgn can use it. Empty means no holes yet.
    m_rgnHoles.CreateRectRgn(0, 0, 0, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CRegistryKey key(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // On when the value exists and reads as a non-zero number; never written.
    if (key.ValueExists(CString("SwissCheese")))
        m_bSwissCheese = key.ReadDWORD(CString("SwissCheese")) != 0;
}

CBaseFrame::~CBaseFrame() {
    // The window deletes the shape it owns; the region object that holds it only lets go.
    if (m_nRegionState == 1)
        m_rgnWindowA.Detach();
    else if (m_nRegionState == 2)
        m_rgnWindowB.Detach();
}

// Returning -1 makes the window's creation fail, so a frame never runs without its status bar or
// tool bar array.
int CBaseFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(m_pIndicators, m_nIndicators)) {
        TRACE("Failed to create status bar\n");
        return -1;
    }
    // The last two panes serve as progress and animation pane: with the default three indicators
    // these are panes 1 and 2, which leaves pane 0 for messages. A replacement for m_pIndicators
    // therefore needs at least two entries.
    m_wndStatusBar.SetProgIndex(m_nIndicators - 2);
    m_wndStatusBar.SetAVIIndex(m_nIndicators - 1);
    m_wndStatusBar.GetAnimation().SetMode(m_bAnimateStatus ? 3 : 0, 0);

    AfxEnableFrameDocking(this, CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);

    COleBaseApp* pApp = BaseApp();
    UINT nBitmapID = 0;
    const UINT* pButtons = nullptr;
    int nButtons = 0;
    if (pApp)
        pApp->GetToolBarInfo(nBitmapID, pButtons, nButtons);
    if (!m_toolBars.Create(this, nBitmapID, pButtons, nButtons, nullptr)) {
        TRACE("Failed to create toolbar array\n");
        return -1;
    }

    if (pApp) {
        // The bars are registered before loading, so that the two hooks called below can already
        // reach them through the application. Default bars are made only when Load reports that it
        // restored nothing.
        pApp->SetFrameBars(this, nullptr, &m_toolBars, &m_wndStatusBar);
        if (!m_toolBars.Load())
            pApp->CreateDefaultToolBars();
        pApp->OnToolBarsLoaded();
    } else {
        m_toolBars.Load();
    }

    if (m_bSwissCheese)
        SetTimer(SWISSCHEESE_TIMER, SWISSCHEESE_PERIOD);
    return 0;
}

// The layout is saved before the base class handles the close, because that may destroy the window
// and the bars with it.
void CBaseFrame::OnClose() {
    // A frame that was never shown has no bar layout worth keeping.
    if (IsWindowVisible())
        m_toolBars.Save();
    CFrameWnd::OnClose();
}

void CBaseFrame::OnDestroy() {
    CFrameWnd::OnDestroy();
    // The bars go with this frame: what still ends after it (a document's retrievals) finds none.
    if (COleBaseApp* pApp = BaseApp(); pApp && pApp->GetToolBarArray() == &m_toolBars)
        pApp->SetFrameBars(nullptr, nullptr, nullptr, nullptr);
    m_toolBars.Destroy();
    if (m_bSwissCheese)
        KillTimer(SWISSCHEESE_TIMER);
}

// A window region does not grow with its window, so the shape is rebuilt for the new size. The
// holes were placed for the old size and are dropped first, which makes the frame a full rectangle
// until the next tick.
void CBaseFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    if (m_bSwissCheese) {
        m_rgnHoles.SetRectRgn(0, 0, 0, 0);
        ApplyWindowShape();
    }
}

void CBaseFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == SWISSCHEESE_TIMER && m_bSwissCheese)
        CutSwissCheeseHole();
    CFrameWnd::OnTimer(nIDEvent);
}

// Holes are placed within the whole window's size, not the client area's, because a window region
// is measured from the window's upper left corner. When no hole was added the current shape stays.
BOOL CBaseFrame::CutSwissCheeseHole() {
    CRect rect;
    GetWindowRect(&rect);
    if (!AddSwissCheeseHole(m_rgnHoles, rect.Width(), rect.Height(), m_random))
        return FALSE;
    ApplyWindowShape();
    return TRUE;
}

// m_nRegionState tells which region object holds the shape the window owns: 0 none, 1
// m_rgnWindowA, 2 m_rgnWindowB. The first call builds in A and sets 1, the second builds in B,
// lets go of A and sets 2, and the third goes back to A.
void CBaseFrame::ApplyWindowShape() {
    if (!GetSafeHwnd())
        return;
    CRect rect;
    GetWindowRect(&rect);
    CRgn& rgnNew = m_nRegionState == 1 ? m_rgnWindowB : m_rgnWindowA;
    CRgn* pOld = m_nRegionState == 1 ? &m_rgnWindowA : (m_nRegionState == 2 ? &m_rgnWindowB : nullptr);
    // The handle rgnNew held went to the window two shapes ago and is gone; build afresh.
    rgnNew.Detach();
    rgnNew.CreateRectRgn(0, 0, rect.Width(), rect.Height());
    rgnNew.CombineRgn(&rgnNew, &m_rgnHoles, RGN_DIFF);
    ::SetWindowRgn(m_hWnd, rgnNew, TRUE);
    // The system deletes the former region when a new one is set, so its object must drop the
    // handle or it would later delete a handle it no longer owns.
    if (pOld)
        pOld->Detach();
    m_nRegionState = m_nRegionState == 1 ? 2 : 1;
}

BOOL CBaseFrame::OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (m_toolBars.GetToolTipText(pNMHDR))
        return TRUE;
    // The class library's answer: the tip part (after "\n") of the command's string.
    if (pNMHDR->code != TTN_NEEDTEXT)
        return FALSE;
    auto* pTTT = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    // With this flag the notification's ID is a window handle and not a command, so it cannot name
    // a string.
    if (pTTT->uFlags & TTF_IDISHWND)
        return FALSE;
    char szFull[256] = "";
    if (nID == 0 || LoadString(GetModuleHandle(nullptr), nID, szFull, sizeof szFull) == 0)
        return FALSE;
    // A string such as "Open a document\nOpen" gives the tip "Open"; one without a line break is
    // shown whole.
    const char* pszTip = std::strchr(szFull, '\n');
    pszTip = pszTip ? pszTip + 1 : szFull;
    std::strncpy(pTTT->szText, pszTip, sizeof pTTT->szText - 1);
    // strncpy writes no terminator when the tip fills the buffer, so the last byte is set by hand
    // and a longer tip is cut.
    pTTT->szText[sizeof pTTT->szText - 1] = '\0';
    pTTT->lpszText = pTTT->szText;
    return TRUE;
}

int CBaseFrame::DockNewBar(int nIndex, DWORD dwAlignments, UINT nDockBarID, LPCRECT pRect) {
    if (nIndex == -1) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    CToolBar* pBar = m_toolBars.GetToolBar(nIndex);
    // The allowed sides must be set before docking, since dock bar 0 stands for the first of them.
    pBar->EnableDocking(dwAlignments);
    AfxDockControlBar(this, pBar, nDockBarID, pRect);
    return nIndex;
}

int CBaseFrame::AddToolBar(const UINT* pButtons, int nButtons, const char* pszTitle, UINT nDockBarID,
                           LPCRECT pRect) {
    return DockNewBar(m_toolBars.AddToolBar(pszTitle, pButtons, nButtons), CBRS_ALIGN_ANY, nDockBarID, pRect);
}

int CBaseFrame::AddAniBar(const ANIRESID* pAniResIDs, const char* pszTitle, UINT nDockBarID, LPCRECT pRect) {
    return DockNewBar(m_toolBars.AddAniBar(pAniResIDs, pszTitle), CBRS_ALIGN_ANY, nDockBarID, pRect);
}

int CBaseFrame::AddComboBar(const char* pszLabel, const char* pszText, UINT nDockBarID, LPCRECT pRect) {
    // A combo box is too wide to stand at a side.
    return DockNewBar(m_toolBars.AddComboBar(pszLabel, pszText), CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM,
                      nDockBarID, pRect);
}
