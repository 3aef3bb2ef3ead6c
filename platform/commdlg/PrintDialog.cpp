// The print set-up dialog over Qt's page set-up dialog, on one printer object for the whole program.
#include "platform/commdlg/PrintDialog.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>

namespace {

const char kTitle[] = "Print Setup";

// Made on first use and kept, so that the next print and the next set-up start from the last choice.
QPrinter& AppPrinter() {
    static QPrinter* s_pPrinter = new QPrinter(QPrinter::HighResolution);
    return *s_pPrinter;
}

} // namespace

CPrintDialog::CPrintDialog(BOOL, DWORD dwFlags, CWnd* pParentWnd)
    : m_dwFlags(dwFlags | PD_PRINTSETUP), m_pParentWnd(pParentWnd) {}

INT_PTR CPrintDialog::DoModal() {
    if (!AfxAssertUIThread("CPrintDialog::DoModal"))
        return IDCANCEL;
    CWnd* pParent = m_pParentWnd;
    if (!pParent)
        pParent = AfxGetMainWnd();
    const HWND hOwner = pParent ? pParent->GetSafeHwnd() : nullptr;

    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended)
        AppendMessageBoxLog("PrintSetup", kTitle);
    if (CCommonDialogRecorder::IsActive()) {
        CommonDialogRecord record;
        record.nKind = CommonDialogRecord::kPrintSetup;
        record.hWndOwner = hOwner;
        record.strTitle = kTitle;
        record.dwFlags = m_dwFlags;
        int nAnswer = IDCANCEL;
        CString strIgnored;
        CCommonDialogRecorder::NextAnswer(nAnswer, strIgnored);
        record.nAnswer = nAnswer;
        CCommonDialogRecorder::Record(record);
        return nAnswer;
    }
    if (bUnattended || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;

    QPageSetupDialog dialog(&AppPrinter(), WidgetFromHwnd(hOwner));
    dialog.setWindowTitle(QString::fromLatin1(kTitle));
    QPointer<QPageSetupDialog> pGuard(&dialog);
    const bool bAccepted = dialog.exec() == QDialog::Accepted;
    return pGuard && bAccepted ? IDOK : IDCANCEL;
}
