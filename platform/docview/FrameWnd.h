// CFrameWnd: a top-level frame window on a QMainWindow, with command routing to its view and the application.
#pragma once

#include "platform/docview/View.h"
#include "platform/user/Wnd.h"

// Frame style bits that the class library adds to the window styles.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS 0x00080000L

// Child window ids the class library reserves.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_RESIZE_BAR 0xE803
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF

// The window class of frames: a QMainWindow whose central widget holds the frame's child windows.
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"

class CDocument;
class CView;

class CControlBar;
class CMenu;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    // Creates the frame as a top-level window (or owned by pParentWnd). The menu name is kept for the
    // menu work; OnCreate runs through WM_CREATE.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame with the title of string nIDResource of the program (the text before the first
    // "\n"), or no title when the string does not exist.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // Shows the frame (nCmdShow -1: as it was, restored when minimised) and brings it to the top.
    virtual void ActivateFrame(int nCmdShow = -1);

    // Title.
    void SetTitle(LPCTSTR lpszTitle);
    CString GetTitle() const;
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // The active view takes commands first. A plain child window may stand in as the active view for
    // routing; GetActiveView answers only a CView.
    CView* GetActiveView() const;
    void SetActiveView(CWnd* pViewNew, BOOL bNotify = TRUE);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument();
    // OnInitialUpdate of the views, the active view set, and the frame shown when bMakeVisible.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    // Places the pane child (AFX_IDW_PANE_FIRST) over the client area; bars take their room later.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // Active view, then the frame's own map, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    UINT m_nIDHelp = 0;

    // Docking of control bars: the sides where bars may dock (CBRS_ALIGN_*), and docking a bar at a dock
    // bar (AFX_IDW_DOCKBAR_*; 0 for the first side the bar and the frame allow).
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);

    // The text of the status bar's first pane (the AFX_IDW_STATUS_BAR child); by id, the prompt of string
    // nID (its text before "\n"), empty when there is none.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    CWnd* GetMessageBar();

    // Key presses in the frame go through this table first (LoadFrame loads the resource id's table; the
    // table is not the frame's to destroy). Menu items whose command no target handles are grayed while
    // m_bAutoMenuEnable is set. m_hMenuDefault is the menu LoadFrame loaded.
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    HMENU m_hMenuDefault = nullptr;

protected:
    // Creates the context's view as pane nID when the context names a view class.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // A new view of the context's class on its document, as child nID; null on failure.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Frames live on the heap and delete themselves after their window is gone.
    void PostNcDestroy() override;
    // A destroyed view stops being the active one, so no command is routed to it.
    void OnDescendantDestroyed(CWnd* pWnd) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // Runs the update handlers of the pop-up's items before it opens.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    CString m_strTitle;
    CString m_strMenuName;
    CWnd* m_pViewActive = nullptr; // not owned

    DECLARE_MESSAGE_MAP()
};
