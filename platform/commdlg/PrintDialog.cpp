// The print dialogs over Qt's print and page set-up dialogs, on one printer object for the whole program;
// each printer DC prints on a copy of it.
#include "platform/commdlg/PrintDialog.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/dialog/WinDialog.h"
#include "platform/gdi/GdiData.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

const char kSetupTitle[] = "Print Setup";
const char kPrintTitle[] = "Print";

// Made on first use and kept, so that the next print and the next set-up start from the last choice.
QPrinter& AppPrinter() {
    // The printer is never deleted, so no static destructor runs on it at exit, when Qt may
    // already be shut down.
    static QPrinter* s_pPrinter = new QPrinter(QPrinter::HighResolution);
    return *s_pPrinter;
}

// A printer of its own for one job, set up as the program's printer is.
std::unique_ptr<QPrinter> CopyOfAppPrinter() {
    // QPrinter cannot be copied, so the settings are carried over one by one; a setting not listed
    // here keeps its default in the job. Later changes to the program's printer do not reach a job
    // that has its copy.
    const QPrinter& app = AppPrinter();
    auto pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pPrinter->setOutputFormat(app.outputFormat());
    // A native printer is identified by its device name, PDF output by its file.
    if (app.outputFormat() == QPrinter::NativeFormat)
        pPrinter->setPrinterName(app.printerName());
    else
        pPrinter->setOutputFileName(app.outputFileName());
    pPrinter->setPageLayout(app.pageLayout());
    pPrinter->setCopyCount(app.copyCount());
    pPrinter->setCollateCopies(app.collateCopies());
    pPrinter->setColorMode(app.colorMode());
    pPrinter->setDuplex(app.duplex());
    return pPrinter;
}

// PD_RETURNIC gets a full printer DC, just as PD_RETURNDC does; without either flag hDC stays as
// it was. An old handle in hDC is overwritten and not deleted, so callers release it first, as
// DoModal and GetDefaults do.
void ReturnDC(LPPRINTDLG lppd) {
    if (lppd->Flags & (PD_RETURNDC | PD_RETURNIC))
        lppd->hDC = AfxCreatePrinterDC(CopyOfAppPrinter());
}

} // namespace

// The sources of an answer are tried in a fixed order: the defaults, a scripted answer, the
// unattended cancel and last the real dialog. The print form ends each successful path with
// ReturnDC, so the DC reflects the choice just made.
BOOL PrintDlg(LPPRINTDLG lppd) {
    if (!AfxAssertUIThread("PrintDlg"))
        return FALSE;
    if (!lppd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool bSetup = (lppd->Flags & PD_PRINTSETUP) != 0;
    // PD_PRINTSETUP takes precedence over PD_RETURNDEFAULT. This path returns ahead of the log and
    // the recorder, so asking for the defaults uses up no scripted answer.
    if (!bSetup && (lppd->Flags & PD_RETURNDEFAULT)) {
        ReturnDC(lppd);
        return TRUE;
    }
    const char* pszTitle = bSetup ? kSetupTitle : kPrintTitle;
    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended)
        AppendMessageBoxLog(bSetup ? "PrintSetup" : "Print", pszTitle);
    CommonDialogAnswer answer;
    // Asked before the unattended check further down, so a scripted answer can still accept the
    // dialog in an unattended run.
    if (CCommonDialogRecorder::NextAnswer(answer)) {
        CommonDialogRecord record;
        record.nKind = bSetup ? CommonDialogRecord::kPrintSetup : CommonDialogRecord::kPrint;
        record.hWndOwner = lppd->hwndOwner;
        record.strTitle = pszTitle;
        record.dwFlags = lppd->Flags;
        record.nAnswer = answer.nAnswer;
        record.strPath = answer.strPath;
        CCommonDialogRecorder::Record(record);
        // A scripted cancel leaves the caller's structure untouched.
        if (answer.nAnswer != IDOK)
            return FALSE;
        if (!bSetup) {
            if (!answer.strPath.IsEmpty()) {
                // This changes the program's printer, not just this job: later jobs go to the same
                // PDF file until another choice is made. An empty path keeps the current printer.
                AppPrinter().setOutputFormat(QPrinter::PdfFormat);
                AppPrinter().setOutputFileName(QString::fromStdString(AfxHostPath(answer.strPath)));
            }
            // A scripted print covers the whole document in one copy, since neither range flag is
            // left set.
            lppd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
            lppd->nCopies = 1;
            ReturnDC(lppd);
        }
        return TRUE;
    }
    // Qt widgets need a QApplication. Without one, as in an unattended run with no script, the
    // dialog counts as cancelled.
    if (bUnattended || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;

    QWidget* pOwner = WidgetFromHwnd(lppd->hwndOwner);
    if (bSetup) {
        QPageSetupDialog dialog(&AppPrinter(), pOwner);
        dialog.setWindowTitle(QString::fromLatin1(kSetupTitle));
        QPointer<QPageSetupDialog> pGuard(&dialog);
        const bool bAccepted = dialog.exec() == QDialog::Accepted;
        return pGuard && bAccepted;
    }
    QPrinter& printer = AppPrinter();
    QPrintDialog dialog(&printer, pOwner);
    dialog.setWindowTitle(QString::fromLatin1(kPrintTitle));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintShowPageSize |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    // Selection and page range are offered unless the caller rules them out. CPrintDialog's
    // default flags rule out both.
    if (!(lppd->Flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    if (!(lppd->Flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    // Two zeros mean that no limits are set. A maximum below the minimum is raised to it, so 5 and
    // 0 become 5 to 5.
    if (lppd->nMinPage || lppd->nMaxPage)
        dialog.setMinMax(lppd->nMinPage, std::max(lppd->nMinPage, lppd->nMaxPage));
    if (lppd->Flags & PD_PAGENUMS)
        dialog.setFromTo(lppd->nFromPage, lppd->nToPage);
    QPointer<QPrintDialog> pGuard(&dialog);
    const bool bAccepted = dialog.exec() == QDialog::Accepted;
    if (!pGuard || !bAccepted)
        return FALSE;
    // The flags came in as the caller's suggestion and go out as the user's choice. With neither
    // set, the whole document is to be printed, which is what PrintAll tests.
    lppd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        lppd->Flags |= PD_PAGENUMS;
        lppd->nFromPage = static_cast<WORD>(dialog.fromPage());
        lppd->nToPage = static_cast<WORD>(dialog.toPage());
    } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        lppd->Flags |= PD_SELECTION;
    }
    // The copy count is read from the program's printer, on which the dialog works, and is never
    // reported below 1.
    lppd->nCopies = static_cast<WORD>(std::max(1, printer.copyCount()));
    ReturnDC(lppd);
    return TRUE;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
    m_pd = PRINTDLG{};
    m_pd.lStructSize = sizeof(m_pd);
    // The print form asks for a DC by itself; the set-up form does not, so its GetPrinterDC stays
    // null unless the caller passes PD_RETURNDC to another call that honours it.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nFromPage = 1;
    m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal() {
    // The parent is looked up at each call, so a main window made after this object is still
    // found.
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_pd.hwndOwner = pParent ? pParent->GetSafeHwnd() : nullptr;
    // Releases the DC of an earlier run, which ReturnDC would overwrite. Clearing the handle also
    // means that a cancelled run leaves null and not the old job's DC.
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    return PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

// Independent of m_pd: the new DC is not stored there, so the destructor does not delete it.
HDC CPrintDialog::CreatePrinterDC() {
    return AfxCreatePrinterDC(CopyOfAppPrinter());
}

BOOL CPrintDialog::GetDefaults() {
    const DWORD dwFlags = m_pd.Flags;
    // PD_PRINTSETUP has to be cleared for the call, because PrintDlg would otherwise show the
    // set-up dialog and ignore PD_RETURNDEFAULT.
    m_pd.Flags = (dwFlags & ~PD_PRINTSETUP) | PD_RETURNDEFAULT;
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    const BOOL bResult = PrintDlg(&m_pd);
    // Puts the caller's flags back; with PD_RETURNDEFAULT left in, a later DoModal of the print
    // form would return at once without a dialog.
    m_pd.Flags = dwFlags;
    return bResult;
}

CString CPrintDialog::GetDeviceName() const {
    const QPrinter& printer = AppPrinter();
    // PDF output goes to a file and has no device to name, so a fixed text stands in for it.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return CString("PDF");
    return AfxFromQString(printer.printerName());
}
