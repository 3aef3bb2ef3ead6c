// CView: the view's place between its frame and its document, its painting and its command routing.
#include "platform/docview/View.h"

#include "platform/classlib/StdIds.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/docview/CreateContext.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/PrintInfo.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/PaintDC.h"
#include "platform/user/QtWindow.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

// Joins a view window to its document and frame, and draws that document on screen and on paper.
// OnCreate enters the view in the document's list from the create context; PostNcDestroy and the
// destructor take it out again. Painting and printing share the same pair of hooks, OnPrepareDC
// and then drawing through OnDraw. Both print commands prepare a CPrintInfo first and hand its
// printer DC to RunPrintJob, which the preview may run many times.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
    // Covers a view deleted without passing through PostNcDestroy, which would otherwise leave its
    // pointer in the document's list.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    if (!m_hWnd)
        return nullptr;
    // Climbs through parents of other kinds, so a view nested inside another child window still
    // finds its nearest frame.
    for (CWnd* pParent = GetParent(); pParent; pParent = pParent->GetParent())
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pParent))
            return pFrame;
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The cast from a void pointer is unchecked: whoever creates a view must pass a CCreateContext
    // or null here. Without a document in it the view simply stays unattached.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // Done before the base handling, while the window and its parent chain can still lead to the
    // frame.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    // Leaving the document may close it (its last view); do that before the view is gone.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    delete this;
}

void CView::OnPaint() {
    // The paint DC is the widget's in its paint event, or the backing image of a view that has one.
    CPaintDC dc(this);
    if (!dc.GetSafeHdc())
        return;
    // The background first, as BeginPaint has it erased.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    // Comes after the erase, so an origin or mapping set here does not shift the background.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// A null pInfo means screen painting and changes nothing. With a maximum of 0xFFFF page 1 goes on
// and page 2 ends the job; with a maximum of 3 every page goes on. A view that finds its end while
// printing must override this and set m_bContinuePrinting itself.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // Without a page count only the first page prints.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

// Picks no printer. A derived view calls DoPreparePrinting from its override, since the print
// commands stop quietly when there is no printer DC.
BOOL CView::OnPreparePrinting(CPrintInfo*) {
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo)
        return FALSE;
    CPrintDialog& dialog = *pInfo->m_pPD;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (!dialog.GetDefaults())
            return FALSE;
    } else {
        // The dialog opens with the view's own page range, so that range must be set in pInfo
        // before this call.
        dialog.m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        dialog.m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        if (dialog.DoModal() != IDOK)
            return FALSE;
    }
    return dialog.m_pd.hDC != nullptr;
}

BOOL CView::RunPrintJob(CDC& dcPrint, CPrintInfo& info) {
    dcPrint.m_bPrinting = TRUE;
    // The title needs a variable of its own because docInfo only points at its text during
    // StartDoc.
    const CString strTitle = m_pDocument ? m_pDocument->GetTitle() : CString();
    DOCINFO docInfo{sizeof(DOCINFO), strTitle, nullptr, nullptr, 0};
    OnBeginPrinting(&dcPrint, &info);
    if (dcPrint.StartDoc(&docInfo) == SP_ERROR) {
        // Pairs with OnBeginPrinting even when the job never starts, so what the view created
        // there can be released.
        OnEndPrinting(&dcPrint, &info);
        dcPrint.m_bPrinting = FALSE;
        return FALSE;
    }
    BOOL bError = FALSE;
    // Read once, after OnBeginPrinting: a view may set its page count there, but a later change
    // does not lengthen the job.
    const UINT nEnd = info.GetToPage();
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= nEnd; ++info.m_nCurPage) {
        // This first call asks whether the page exists at all; stopping before StartPage avoids an
        // empty sheet.
        OnPrepareDC(&dcPrint, &info);
        if (!info.m_bContinuePrinting)
            break;
        info.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
        // Converts with the mapping OnPrepareDC has just set: 4800 device units become 2400
        // logical ones when each logical unit covers two.
        dcPrint.DPtoLP(&info.m_rectDraw);
        if (dcPrint.StartPage() < 0) {
            bError = TRUE;
            break;
        }
        // Each page starts from a freshly prepared DC, as the view sees it on screen.
        OnPrepareDC(&dcPrint, &info);
        OnPrint(&dcPrint, &info);
        if (dcPrint.EndPage() < 0) {
            bError = TRUE;
            break;
        }
        // Leaves before the increment, so the page number never passes 0xFFFF.
        if (info.m_nCurPage == 0xFFFF)
            break;
    }
    // Runs while the document is still open on the DC, before it is either aborted or ended.
    OnEndPrinting(&dcPrint, &info);
    if (bError)
        dcPrint.AbortDoc();
    else if (dcPrint.EndDoc() < 0)
        bError = TRUE;
    dcPrint.m_bPrinting = FALSE;
    return !bError;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info) || !info.m_pPD->m_pd.hDC)
        return;
    CDC dcPrint;
    dcPrint.Attach(info.m_pPD->m_pd.hDC);
    const BOOL bPrinted = RunPrintJob(dcPrint, info);
    // The dialog keeps owning its DC.
    dcPrint.Detach();
    if (!bPrinted)
        AfxMessageBox(AfxLoadStdString(AFX_IDP_FAILED_TO_START_PRINT), MB_OK, AFX_IDP_FAILED_TO_START_PRINT);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    // Must be set before OnPreparePrinting, because DoPreparePrinting reads it to skip the dialog.
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info) || !info.m_pPD->m_pd.hDC)
        return;
    const HDC hDC = info.m_pPD->m_pd.hDC;
    const char kTitle[] = "Print Preview";
    if (AfxIsUnattendedRun())
        AppendMessageBoxLog("PrintPreview", kTitle);
    if (CCommonDialogRecorder::IsActive()) {
        CommonDialogRecord record;
        record.nKind = CommonDialogRecord::kPrintPreview;
        record.hWndOwner = m_hWnd;
        record.strTitle = kTitle;
        // While a recorder is active the preview counts as cancelled and no window opens.
        record.nAnswer = IDCANCEL;
        CCommonDialogRecorder::Record(record);
        return;
    }
    QPrinter* pPrinter = AfxPrinterOfDC(hDC);
    if (AfxIsUnattendedRun() || !pPrinter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QPrintPreviewDialog preview(pPrinter, WidgetFromHwnd(m_hWnd));
    preview.setWindowTitle(QString::fromLatin1(kTitle));
    // exec runs a nested event loop in which the view can be destroyed, so the callback checks
    // this reference before using it.
    CWeakRef<CView> self(this);
    // Each request prints the whole job again on the same hDC. The reference captures hold because
    // exec returns before these locals go.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter*) {
        if (!self)
            return;
        CDC dcPreview;
        dcPreview.Attach(hDC);
        RunPrintJob(dcPreview, info);
        dcPreview.Detach();
    });
    preview.exec();
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    // An update can reach a view whose window does not exist.
    if (m_hWnd)
        Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this && m_hWnd)
        SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The view has the first say, and a command it handles never reaches the document.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
