// The shell's folder browser on a directory-mode QFileDialog, or answered by the common-dialog recorder.
#include "platform/shell/FolderDialog.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/UiThread.h"
#include "platform/ole/Storage.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include <cstring>
#include <memory>

// An item-id list of this shell is a folder's path with a mark that tells it from foreign memory.
struct ITEMIDLIST {
    // NewIdList sets this to kMagic; readers compare it before they touch szPath.
    DWORD dwMagic;
    char szPath[MAX_PATH];
};

namespace {

constexpr DWORD kMagic = 0x4C444950; // "PIDL"

// The browse window's own procedure: BFFM_SETSELECTION moves the dialog to a folder.
LRESULT BrowseProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case BFFM_SETSELECTION: {
        CString strPath;
        // A nonzero wParam says that lParam is a path text, zero that it is an item-id list. A
        // null lParam or a list without the mark leaves strPath empty, and the dialog stays where
        // it is.
        if (wParam && lParam)
            strPath = reinterpret_cast<LPCSTR>(lParam);
        else if (lParam && reinterpret_cast<const ITEMIDLIST*>(lParam)->dwMagic == kMagic)
            strPath = reinterpret_cast<const ITEMIDLIST*>(lParam)->szPath;
        // The plain QDialog of a scripted run fails this cast, so there the message has no effect.
        if (auto* pDialog = qobject_cast<QFileDialog*>(WidgetFromHwnd(hWnd)); pDialog && !strPath.IsEmpty())
            pDialog->setDirectory(QString::fromStdString(AfxHostPath(strPath)));
        return 0;
    }
    case BFFM_SETSTATUSTEXT:
    case BFFM_ENABLEOK:
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

LPITEMIDLIST NewIdList(const CString& strPath) {
    auto* pidl = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(ITEMIDLIST)));
    if (!pidl)
        return nullptr;
    pidl->dwMagic = kMagic;
    // A path that fills the field is cut to MAX_PATH - 1 characters, and strncpy then writes no
    // NUL, hence the explicit one.
    std::strncpy(pidl->szPath, strPath, MAX_PATH - 1);
    pidl->szPath[MAX_PATH - 1] = '\0';
    return pidl;
}

void StoreDisplayName(LPBROWSEINFO lpbi, const CString& strPath) {
    if (!lpbi->pszDisplayName)
        return;
    CString strName = strPath;
    // "C:\Data\Mail\" loses its last backslash and gives "Mail"; "C:\" gives "C:". A path of
    // nothing but backslashes would end up empty and is used whole instead.
    strName.TrimRight('\\');
    int nSlash = strName.ReverseFind('\\');
    strName = nSlash >= 0 ? strName.Mid(nSlash + 1) : strName;
    if (strName.IsEmpty())
        strName = strPath;
    std::strncpy(lpbi->pszDisplayName, strName, MAX_PATH - 1);
    lpbi->pszDisplayName[MAX_PATH - 1] = '\0';
}

} // namespace

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO lpbi) {
    if (!lpbi || !AfxAssertUIThread("SHBrowseForFolder"))
        return nullptr;
    const bool bRecorded = CCommonDialogRecorder::IsActive();
    // An unattended run notes the browser and cancels it, without waiting on a window.
    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    const bool bScripted = bRecorded || bUnattended;
    const bool bGui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const CString strTitle = lpbi->lpszTitle ? lpbi->lpszTitle : "";
    if (bUnattended)
        AppendMessageBoxLog("Folder", strTitle.IsEmpty() ? "Browse for Folder" : strTitle.GetString());
    // Only the real dialog needs a QApplication. A scripted run goes on without one, and its
    // callback then gets a null window.
    if (!bScripted && !bGui)
        return nullptr;

    // The browse window exists for the callback in both cases, so that a caller may subclass it.
    std::unique_ptr<QDialog> pDialog;
    QFileDialog* pFileDialog = nullptr;
    if (bGui) {
        QWidget* pOwner = WidgetFromHwnd(lpbi->hwndOwner);
        if (bScripted) {
            pDialog = std::make_unique<QDialog>(pOwner);
        } else {
            pFileDialog = new QFileDialog(pOwner);
            pDialog.reset(pFileDialog);
            pFileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
            pFileDialog->setOption(QFileDialog::ShowDirsOnly, true);
            pFileDialog->setFileMode(QFileDialog::Directory);
        }
        pDialog->setWindowTitle(strTitle.IsEmpty() ? QStringLiteral("Browse for Folder")
                                                   : AfxToQString(strTitle));
    }
    HWND hBrowse = pDialog ? AttachWidget(pDialog.get()) : nullptr;
    // This must come before the callback, which may subclass the window or send it
    // BFFM_SETSELECTION at once; both build on BrowseProc.
    if (hBrowse)
        SetWindowProc(hBrowse, &BrowseProc);
    if (lpbi->lpfn)
        lpbi->lpfn(hBrowse, BFFM_INITIALIZED, 0, lpbi->lParam);

    int nAnswer = IDCANCEL;
    CString strPath;
    // The recorder is asked first, so its answer also counts in an unattended run. Without it such
    // a run keeps IDCANCEL from above.
    if (bRecorded) {
        CommonDialogRecord record;
        record.nKind = CommonDialogRecord::kFolder;
        record.hWndOwner = lpbi->hwndOwner;
        record.strTitle = strTitle;
        record.dwFlags = lpbi->ulFlags;
        CCommonDialogRecorder::NextAnswer(nAnswer, strPath);
        record.nAnswer = nAnswer;
        record.strPath = nAnswer == IDOK ? strPath : CString();
        CCommonDialogRecorder::Record(record);
    } else if (!bUnattended) {
        // exec() runs a nested event loop in which the owner may be destroyed and delete this
        // child dialog. The QPointer turns null then, so it is tested before pFileDialog is used
        // again.
        QPointer<QFileDialog> pGuard(pFileDialog);
        const bool bAccepted = pFileDialog->exec() == QDialog::Accepted;
        if (pGuard && bAccepted && !pFileDialog->selectedFiles().isEmpty()) {
            nAnswer = IDOK;
            strPath = AfxWindowsPath(pFileDialog->selectedFiles().first().toStdString()).c_str();
        }
        // Releasing gives up the pointer without deleting; the reset() below would otherwise
        // delete the dialog a second time.
        if (!pGuard)
            pDialog.release(); // its owner took it along
    }
    // The browse window ends here, and with it any object that subclassed it.
    pDialog.reset();
    // An OK without a path counts as a cancel. The caller's pszDisplayName is left untouched in
    // either case.
    if (nAnswer != IDOK || strPath.IsEmpty())
        return nullptr;
    StoreDisplayName(lpbi, strPath);
    return NewIdList(strPath);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath) {
    if (!pszPath)
        return FALSE;
    // Emptied before the list is checked, so the caller finds "" in the buffer when the result is
    // FALSE.
    pszPath[0] = '\0';
    if (!pidl || pidl->dwMagic != kMagic)
        return FALSE;
    // strncpy pads with NULs up to the full count, so the buffer must hold MAX_PATH characters
    // even for a short path.
    std::strncpy(pszPath, pidl->szPath, MAX_PATH - 1);
    pszPath[MAX_PATH - 1] = '\0';
    return TRUE;
}
