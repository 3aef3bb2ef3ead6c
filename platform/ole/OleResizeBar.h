// COleResizeBar: the hatched border with its eight handles that an in-place frame draws around the
// object; dragging a handle asks the container for the object's new place.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/docview/FrameWnd.h"

class COleResizeBar : public CWnd {
    DECLARE_DYNAMIC(COleResizeBar)

public:
    COleResizeBar();
    ~COleResizeBar() override;

    // A child of the in-place frame covering its client area; the frame's pane lies inside the border.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = AFX_IDW_RESIZE_BAR);

    // The width of the border in pixels, the handles' side too.
    static int GetBorderWidth();
    // The handle at the point of the bar's client area, or -1: 0..7 clockwise from the top left.
    int HitTestHandle(CPoint point) const;
    // The place the object asks for after its handle nHandle moved by the offset, relative to its place
    // now (the bar's client rectangle): the edges the handle holds follow it, never below the smallest size.
    CRect MovedRect(int nHandle, CSize offset) const;
    // The same place for the whole in-place window, whose menu and bars lie outside the bar: relative to
    // the window's place now (its top left at 0, 0), as the container is asked for it.
    CRect RequestedPlace(int nHandle, CSize offset) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CRect HandleRect(int nHandle) const;
    // Shows the cursor of the handle at the point (the arrow elsewhere); TRUE over a handle.
    BOOL ShowCursorAt(CPoint point);

    int m_nTracking = -1;    // the handle held, -1 when none
    CPoint m_ptStart;        // where it was taken, in screen coordinates
    CPoint m_ptLast{-1, -1}; // the pointer's last place over the bar
};
