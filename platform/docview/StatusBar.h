// CStatusBar: the class library's status bar, a row of indicator panes at the bottom of a frame.
#pragma once

#include "platform/docview/ControlBar.h"

#include <vector>

class QLabel;
class QHBoxLayout;

// The window class of status bars (a QStatusBar).
#define ORV_STATUSBAR_CLASS "OrvStatusBar"
#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;

    // pParentWnd must be a frame; the bar becomes its status bar.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id. Id 0 (ID_SEPARATOR) is a pane without a text of its own; the first pane
    // stretches and shows the frame's messages (the window text). Other ids start with their string
    // resource's text. Returns FALSE without a window.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;

    // Indicator panes with an id take their enabled state and text from the update handlers.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    // The layout of pane nIndex, where a derived bar adds its own widgets; null for no such pane.
    QHBoxLayout* GetPaneLayout(int nIndex) const;
    // After SetIndicators made new panes.
    virtual void OnPanesChanged() {}

    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

private:
    struct Pane {
        UINT nID = 0;
        CString strText;
        QWidget* pFrame = nullptr; // owned by the bar's widget
        QLabel* pLabel = nullptr;  // owned by pFrame
    };
    std::vector<Pane> m_panes;

    DECLARE_MESSAGE_MAP()
};
