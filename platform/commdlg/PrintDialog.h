// The class library's print dialog in its set-up form: the printer and page that the program prints on.
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/Wnd.h"

#define PD_PRINTSETUP 0x00000040

class CPrintDialog {
public:
    // Only the set-up form exists here; bPrintSetupOnly FALSE is treated the same.
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // IDOK when the user kept a choice, IDCANCEL otherwise. The choice is the program's printer from
    // then on. An unattended run (AfxIsUnattendedRun) logs the dialog and cancels it; the common-dialog
    // recorder answers it in tests (a path in its answer is ignored).
    INT_PTR DoModal();

    DWORD m_dwFlags;

private:
    CWnd* m_pParentWnd;
};
