// CControlBar: the class library's bar base, a child window of a frame that docks at the frame's sides,
// with the bar styles, dock-bar ids and the tool-tip notification that bars use.
#pragma once

#include "platform/docview/FrameWnd.h"

class QWidget;

// Bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Where DockControlBar puts a bar; 0 takes the first side the bar and the frame allow (top, bottom,
// left, right).
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

// The tool-tip text request that a bar button sends to its frame as WM_NOTIFY.
#define TTN_FIRST (0U - 520U)
#define TTN_NEEDTEXT (TTN_FIRST - 0)
#define TTN_GETDISPINFO TTN_NEEDTEXT
#define TTF_IDISHWND 0x0001
struct TOOLTIPTEXT {
    NMHDR hdr; // idFrom: the button's command id (or its window with TTF_IDISHWND)
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef TOOLTIPTEXT* LPTOOLTIPTEXT;

class CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;

    // The sides this bar may dock at (CBRS_ALIGN_*); 0 keeps it where it is.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // TRUE unless the bar was hidden (whether or not its frame is on the screen).
    BOOL IsVisible() const;

    // The frame that receives the bar's commands and answers its updates: the owner given at creation,
    // else the parent frame.
    CFrameWnd* GetOwnerFrame() const { return m_pOwnerFrame; }
    // The frame the bar docks in.
    CFrameWnd* GetDockingFrame() const { return m_pDockFrame; }

    // Updates the bar's items through the target's command route (at idle, WM_IDLEUPDATECMDUI).
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    // The bar's widget, for the platform.
    QWidget* GetBarWidget() const;

protected:
    // Makes the bar's window of the window class in pDockFrame, docked at the top (tool bars) or set
    // as the frame's status bar. Called by the derived Create.
    BOOL CreateBar(LPCSTR lpszClass, CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszTitle,
                   DWORD dwStyle, UINT nID);

    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();

    DWORD m_dwStyle = 0;
    CFrameWnd* m_pDockFrame = nullptr;  // not owned
    CFrameWnd* m_pOwnerFrame = nullptr; // not owned

    DECLARE_MESSAGE_MAP()
};

// The frame's docking, for CFrameWnd::EnableDocking and CFrameWnd::DockControlBar: the sides of the
// frame where bars may dock (CBRS_ALIGN_*; CBRS_FLOAT_MULTI is accepted), and docking a bar at a dock
// bar (AFX_IDW_DOCKBAR_*, 0 for the first allowed side). The rectangle is accepted and not used: a bar
// joins the end of its side's row.
void AfxEnableFrameDocking(CFrameWnd* pFrame, DWORD dwDockStyle);
BOOL AfxDockControlBar(CFrameWnd* pFrame, CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
