// SourceWindow: a frame of its own that shows the bytes a page's retrieval received, in a text view.
#pragma once

#include "WEB/res/WebResources.h"
#include "platform/docview/FrameWnd.h"

class CWebObject;

class SourceWindow : public CFrameWnd {
    DECLARE_DYNCREATE(SourceWindow)

public:
    SourceWindow();
    ~SourceWindow() override;

    // Opens the window titled "Source for " and the page's title, with a snapshot of the page's bytes,
    // the reply header included. The window deletes itself when it is destroyed. FALSE when it could not
    // be made.
    virtual BOOL OpenSource(CWebObject* pPage);

protected:
    void FillView();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnFileClose();

    CWebObject* m_pPage = nullptr; // not owned; read only while the window is filled

    DECLARE_MESSAGE_MAP()
};
