// CPrintInfo: what the class library's print loop tells a view about the job and the page being printed.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/classlib/String.h"
#include "platform/commdlg/PrintDialog.h"

#include <memory>

struct CPrintInfo {
    CPrintInfo();
    // Deletes the dialog with the printer DC it made.
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    // The pages the document has; the maximum 0xFFFF means "not known", and then the view's default
    // OnPrepareDC prints one page.
    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The pages the user chose: the whole document unless a range was chosen.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    std::unique_ptr<CPrintDialog> m_pPD; // owned: the print dialog and its printer DC
    BOOL m_bDirect = FALSE;              // print without the dialog
    BOOL m_bPreview = FALSE;             // the job is a print preview
    BOOL m_bContinuePrinting = TRUE;     // OnPrepareDC clears it to end the job before the page
    UINT m_nCurPage = 1;                 // the page being printed
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;      // the page's printable area in logical units, set before OnPrint
    CString m_strPageDesc; // how a preview names its pages
};
