// CView: the class library's view, a child window of a frame that shows one document.
#pragma once

#include "platform/user/Wnd.h"

class CDC;
class CDocument;
class CFrameWnd;
struct CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    CView();
    // Leaves the document's view list.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view sits in, or null.
    CFrameWnd* GetParentFrame() const;

    // Draws the document; the paint handler calls it with a paint DC on the view, printing with the
    // printer's DC.
    virtual void OnDraw(CDC* pDC) = 0;
    // Readies the DC before each OnDraw and each printed page. The default ends a print job whose page
    // count is not known (maximum page 0xFFFF) after its first page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    // Once after the frame and the document are ready: the default is OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed; the default repaints the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame made the view active (bActivate) or another one.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The class library's print loop, for ID_FILE_PRINT and ID_FILE_PRINT_PREVIEW in a derived view's map:
    // OnPreparePrinting (which shows the print dialog through DoPreparePrinting), OnBeginPrinting,
    // StartDoc under the document's title, then for each page OnPrepareDC, StartPage, OnPrint and
    // EndPage, then OnEndPrinting and EndDoc. A job that cannot start is reported with a message box.
    // Print preview shows the pages in a preview window instead (nothing in an unattended run).
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

protected:
    // Views live on the heap and delete themselves after their window is gone.
    void PostNcDestroy() override;

    // Printing hooks. OnPreparePrinting's default prepares nothing and allows the job; OnPrint's draws
    // the page with OnDraw.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The print dialog (no dialog for a preview or a direct job): TRUE with a printer DC in
    // pInfo->m_pPD, FALSE when the user cancelled or no printer DC could be made.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();

    CDocument* m_pDocument = nullptr; // not owned

private:
    // The pages of one job on a printer DC; FALSE when it could not start or a page failed.
    BOOL RunPrintJob(CDC& dcPrint, CPrintInfo& info);

public:
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
