// COleIPFrameWnd: the frame a server's document lives in while it is active in place in a container.
// It is a window of its own that the container's window holds (on X11), with the server's menu, bars
// and view inside it.
#pragma once

#include "platform/docview/FrameWnd.h"

class COleServerDoc;

class COleIPFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(COleIPFrameWnd)

public:
    COleIPFrameWnd();
    ~COleIPFrameWnd() override;

    // Makes the frame's bars. pWndFrame is the frame the bars dock in and pWndDoc the document's frame;
    // across processes both are this frame. FALSE fails the activation.
    virtual BOOL OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* pWndDoc);
    // The server's messages go to the container's status bar.
    void SetInPlaceMessageText(LPCTSTR lpszText);
    // With a visible resize bar (AFX_IDW_RESIZE_BAR) the bar lies under the whole client area and the
    // pane inside its border.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    COleServerDoc* m_pInPlaceDoc = nullptr; // not owned
};
