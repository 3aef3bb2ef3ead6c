// CView: the class library's view, a child window of a frame that shows one document.
#pragma once

#include "platform/user/Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    CView();
    // Leaves the document's view list.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view sits in, or null.
    CFrameWnd* GetParentFrame() const;

    // Draws the document; the paint handler calls it with a paint DC on the view.
    virtual void OnDraw(CDC* pDC) = 0;
    // Once after the frame and the document are ready: the default is OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed; the default repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame made the view active (bActivate) or another one.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // Views live on the heap and delete themselves after their window is gone.
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();

    CDocument* m_pDocument = nullptr; // not owned

    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
