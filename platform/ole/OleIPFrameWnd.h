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

    COleServerDoc* m_pInPlaceDoc = nullptr; // not owned
};
