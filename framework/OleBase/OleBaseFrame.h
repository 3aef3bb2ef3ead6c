// COleBaseFrame: the frame that an internet program's document lives in while it is active in place in
// a container: the program's tool bars docked in it, the File commands taken off them, the resize bar
// around the object, a drop target that keeps drops from the container, and the document's ordinary
// views hidden while it exists.
#pragma once

#include "platform/ole/OleDropTarget.h"
#include "platform/ole/OleIPFrameWnd.h"
#include "platform/ole/OleResizeBar.h"
#include "platform/suitelibs/ToolBarArray.h"

class COleBaseDoc;

class COleBaseFrame : public COleIPFrameWnd {
    DECLARE_DYNCREATE(COleBaseFrame)

public:
    COleBaseFrame();
    ~COleBaseFrame() override;

    // Adds a tool bar to m_toolBars and docks it in the container's frame at the dock bar and rectangle;
    // its index, or -1 (traced). Called through the application's AddToolBar.
    int AddToolBar(CFrameWnd* pContainerFrame, const UINT* pButtons, int nButtons, const char* pszTitle,
                   UINT nDockBarID, LPCRECT pRect);

    BOOL OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* pWndDoc) override;

    CToolBarArray m_toolBars;
    COleBaseDoc* m_pServerDoc = nullptr; // not owned; recorded when the client area is made
    COleResizeBar m_wndResizeBar;
    COleDropTarget m_dropTarget; // drops over the object stop here

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();

    DECLARE_MESSAGE_MAP()
};
