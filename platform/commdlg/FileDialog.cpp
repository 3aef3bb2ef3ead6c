// The common file dialogs on QFileDialog, or answered by the common-dialog recorder, with Windows-form paths.
#include "platform/commdlg/FileDialog.h"

#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"

#include <QApplication>
#include <QFileDialog>

#include <cstring>
#include <utility>
#include <vector>

// Shows or simulates the open and save dialogs and writes the outcome into the caller's
// OPENFILENAME. CFileDialog points such a structure at its own buffers and calls GetOpenFileName
// or GetSaveFileName, which both lead to RunFileDialog. That function takes its answer from the
// active recorder or from a QFileDialog, and StoreResult or StoreSelection then fills in the path,
// offsets and filter index. Paths are in Windows form in the structure and in host form only where
// Qt needs a folder. The CFileDialog getters parse the path buffer afresh on each call.
IMPLEMENT_DYNAMIC(CFileDialog, CWnd)

namespace {

// Kept per thread and cleared at the start of each dialog, so a 0 after FALSE means the dialog was
// cancelled.
thread_local DWORD t_dwLastError = 0;

typedef std::vector<std::pair<CString, CString>> FILTERS;

// "Text\0*.txt\0All\0*.*\0\0" as pairs.
FILTERS SplitFilter(LPCSTR lpszFilter) {
    FILTERS filters;
    if (!lpszFilter)
        return filters;
    for (const char* p = lpszFilter; *p;) {
        CString strName = p;
        p += std::strlen(p) + 1;
        CString strPattern = p;
        filters.emplace_back(strName, strPattern);
        // An empty pattern means the list's final NUL has been reached. The pair is kept, but
        // stepping on from here would read past the end of the list.
        if (!*p)
            break;
        p += std::strlen(p) + 1;
    }
    return filters;
}

// ReverseFind gives -1 when there is no separator, so a bare name has offset 0. In "C:\docs\a.txt"
// the last separator is at 7 and the name starts at 8.
int NameOffset(const CString& strPath) {
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return nSlash + 1;
}

CString FolderOf(const CString& strPath) {
    int nOffset = NameOffset(strPath);
    return nOffset > 0 ? strPath.Left(nOffset - 1) : CString();
}

bool Exists(const CString& strPath, bool bFolder) {
    DWORD dw = GetFileAttributes(strPath);
    if (dw == INVALID_FILE_ATTRIBUTES)
        return false;
    return !bFolder || (dw & FILE_ATTRIBUTE_DIRECTORY);
}

// Adds the default extension to a name that has none.
CString WithDefaultExt(const CString& strPath, LPCSTR lpszDefExt) {
    if (!lpszDefExt || !*lpszDefExt || strPath.IsEmpty())
        return strPath;
    CString strName = strPath.Mid(NameOffset(strPath));
    if (strName.Find('.') >= 0)
        return strPath;
    return strPath + "." + lpszDefExt;
}

// The checks the dialog makes before it accepts a scripted answer; FALSE when it would ask again.
bool Acceptable(const OPENFILENAME& ofn, bool bSave, const CString& strPath, LPCSTR lpszTitle) {
    const DWORD dwFlags = ofn.Flags;
    CString strFolder = FolderOf(strPath);
    if ((dwFlags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !strFolder.IsEmpty() &&
        !Exists(strFolder, true)) {
        MessageBox(ofn.hwndOwner,
                   strPath + "\nPath does not exist.\nPlease verify the correct path was given.", lpszTitle,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!bSave && (dwFlags & OFN_FILEMUSTEXIST) && !Exists(strPath, false)) {
        MessageBox(ofn.hwndOwner,
                   strPath + "\nFile not found.\nPlease verify the correct file name was given.", lpszTitle,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (bSave && (dwFlags & OFN_OVERWRITEPROMPT) && Exists(strPath, false)) {
        return MessageBox(ofn.hwndOwner, strPath + " already exists.\nDo you want to replace it?", lpszTitle,
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    return true;
}

// Writes the chosen path into the structure; FALSE when the buffer is too small.
bool StoreResult(OPENFILENAME& ofn, const CString& strPath, DWORD nFilterIndex) {
    // The buffer needs room for the final NUL as well: the 13 characters of "C:\docs\a.txt" do not
    // fit when nMaxFile is 13 but do when it is 14.
    if (!ofn.lpstrFile || ofn.nMaxFile <= static_cast<DWORD>(strPath.GetLength())) {
        t_dwLastError = FNERR_BUFFERTOOSMALL;
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // The size needed, as the dialog reports it.
            WORD nNeeded = static_cast<WORD>(std::min(strPath.GetLength() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &nNeeded, sizeof(nNeeded));
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, strPath.GetString(), static_cast<size_t>(strPath.GetLength()) + 1);
    const int nOffset = NameOffset(strPath);
    ofn.nFileOffset = static_cast<WORD>(nOffset);
    CString strName = strPath.Mid(nOffset);
    int nDot = strName.ReverseFind('.');
    // For "C:\docs\a.txt" the dot is at 1 in the name, giving 8 + 1 + 1 = 10, the first 't'.
    // Without a dot the offset is the path's length, where the NUL stands; a name ending in a dot
    // gives 0.
    if (nDot < 0)
        ofn.nFileExtension = static_cast<WORD>(strPath.GetLength());
    else if (nDot == strName.GetLength() - 1)
        ofn.nFileExtension = 0;
    else
        ofn.nFileExtension = static_cast<WORD>(nOffset + nDot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // A long name is cut to fit, one place being kept for the NUL; the full name remains in
        // lpstrFile.
        int nCopy = std::min<int>(strName.GetLength(), static_cast<int>(ofn.nMaxFileTitle) - 1);
        std::memcpy(ofn.lpstrFileTitle, strName.GetString(), static_cast<size_t>(nCopy));
        ofn.lpstrFileTitle[nCopy] = '\0';
    }
    if (nFilterIndex)
        ofn.nFilterIndex = nFilterIndex;
    return true;
}

// Several files in the Explorer layout: the folder, a NUL, each name with its NUL, then one more NUL.
bool StoreSelection(OPENFILENAME& ofn, const QStringList& files, DWORD nFilterIndex) {
    const CString strFirst = AfxWindowsPath(files.first().toStdString()).c_str();
    std::string buffer = FolderOf(strFirst).str();
    const size_t nOffset = buffer.size() + 1;
    buffer.push_back('\0');
    for (const QString& file : files) {
        CString strPath = AfxWindowsPath(file.toStdString()).c_str();
        buffer += strPath.Mid(NameOffset(strPath)).str();
        buffer.push_back('\0');
    }
    buffer.push_back('\0');
    if (!ofn.lpstrFile || ofn.nMaxFile < buffer.size()) {
        t_dwLastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn.lpstrFile, buffer.data(), buffer.size());
    ofn.nFileOffset = static_cast<WORD>(nOffset);
    ofn.nFileExtension = 0;
    if (nFilterIndex)
        ofn.nFilterIndex = nFilterIndex;
    return true;
}

BOOL RunFileDialog(LPOPENFILENAME lpofn, bool bSave) {
    t_dwLastError = 0;
    if (!AfxAssertUIThread(bSave ? "GetSaveFileName" : "GetOpenFileName")) {
        t_dwLastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!lpofn) {
        t_dwLastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    OPENFILENAME& ofn = *lpofn;
    const FILTERS filters = SplitFilter(ofn.lpstrFilter);
    const CString strTitle = ofn.lpstrTitle ? ofn.lpstrTitle : (bSave ? "Save As" : "Open");
    const CString strProposed = ofn.lpstrFile ? ofn.lpstrFile : "";
    CString strInitialDir = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : "";
    // The proposed name's folder counts only when the caller names no initial folder. With
    // "C:\docs\a.txt" proposed and "D:\out" as initial folder, the dialog opens in "D:\out" with
    // "a.txt" filled in.
    if (strInitialDir.IsEmpty())
        strInitialDir = FolderOf(strProposed);

    // An unattended run notes every dialog, also those a test's recorder answers.
    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended)
        AppendMessageBoxLog(bSave ? "SaveFile" : "OpenFile", strTitle);
    if (CCommonDialogRecorder::IsActive()) {
        CommonDialogRecord record;
        record.nKind = bSave ? CommonDialogRecord::kSaveFile : CommonDialogRecord::kOpenFile;
        record.hWndOwner = ofn.hwndOwner;
        record.strTitle = strTitle;
        record.strFileName = strProposed;
        record.strInitialDir = strInitialDir;
        for (size_t i = 0; i < filters.size(); ++i)
            record.strFilter += (i ? "|" : "") + filters[i].first + "|" + filters[i].second;
        record.strDefExt = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
        record.dwFlags = ofn.Flags;
        int nAnswer = IDCANCEL;
        CString strPath;
        // Each refused answer is dropped and the next one tried. The loop must end, because an
        // exhausted queue answers IDCANCEL.
        while (CCommonDialogRecorder::NextAnswer(nAnswer, strPath) && nAnswer == IDOK) {
            strPath = WithDefaultExt(strPath, ofn.lpstrDefExt);
            if (Acceptable(ofn, bSave, strPath, strTitle))
                break;
        }
        record.nAnswer = nAnswer;
        record.strPath = nAnswer == IDOK ? strPath : CString();
        // One record is stored per dialog, however many answers were refused. It is stored before
        // the result is written, so a path too long for the buffer is still recorded as IDOK
        // although the caller gets FALSE.
        CCommonDialogRecorder::Record(record);
        if (nAnswer != IDOK)
            return FALSE;
        // A scripted answer carries no filter choice, so the caller's index stands, and 0 becomes
        // 1, the first pair.
        return StoreResult(ofn, strPath, ofn.nFilterIndex ? ofn.nFilterIndex : 1) ? TRUE : FALSE;
    }

    // An unattended run never waits on a dialog: it notes it and cancels.
    if (bUnattended)
        return FALSE;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        t_dwLastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    QFileDialog dialog(WidgetFromHwnd(ofn.hwndOwner), AfxToQString(strTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // Qt asks before overwriting unless told not to, hence the negated flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.Flags & OFN_OVERWRITEPROMPT));
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!bSave && (ofn.Flags & OFN_ALLOWMULTISELECT))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(!bSave && (ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt)
        dialog.setDefaultSuffix(AfxToQString(ofn.lpstrDefExt));
    QStringList nameFilters;
    // Qt wants the patterns in brackets, separated by spaces: "Images" with "*.png;*.bmp" becomes
    // "Images (*.png *.bmp)". The list keeps the order of the pairs, which the index arithmetic
    // below depends on.
    for (const auto& filter : filters) {
        CString strPatterns = filter.second;
        strPatterns.Replace(';', ' ');
        nameFilters << AfxToQString(filter.first) + QStringLiteral(" (") + AfxToQString(strPatterns) +
                           QStringLiteral(")");
    }
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // Turns the 1-based index into a list position, with 0 also meaning the first filter. An
        // index beyond the list selects nothing and leaves Qt's own choice.
        const int nStart = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
        if (nStart < nameFilters.size())
            dialog.selectNameFilter(nameFilters[nStart]);
    }
    if (!strInitialDir.IsEmpty())
        dialog.setDirectory(QString::fromStdString(AfxHostPath(strInitialDir)));
    if (!strProposed.IsEmpty())
        dialog.selectFile(AfxToQString(strProposed.Mid(NameOffset(strProposed))));
    AttachWidget(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    const QStringList files = dialog.selectedFiles();
    // With the details hidden, the dialog may report the filter without its patterns.
    const QString selected = dialog.selectedNameFilter();
    DWORD nFilterIndex = 0;
    // Stops at the first match and stores its position plus one. With no match the index stays 0,
    // which tells the store functions to leave the caller's nFilterIndex unchanged.
    for (int i = 0; i < nameFilters.size() && !nFilterIndex; ++i)
        if (nameFilters[i] == selected || (!selected.isEmpty() && nameFilters[i].startsWith(selected)))
            nFilterIndex = static_cast<DWORD>(i + 1);
    // Depends on how many files were picked, not on OFN_ALLOWMULTISELECT: one file chosen in a
    // multi-select dialog is stored as an ordinary full path.
    if (files.size() > 1)
        return StoreSelection(ofn, files, nFilterIndex) ? TRUE : FALSE;
    CString strPath = AfxWindowsPath(files.first().toStdString()).c_str();
    return StoreResult(ofn, strPath, nFilterIndex) ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileName(LPOPENFILENAME lpofn) {
    return RunFileDialog(lpofn, false);
}

BOOL GetSaveFileName(LPOPENFILENAME lpofn) {
    return RunFileDialog(lpofn, true);
}

DWORD CommDlgExtendedError() {
    return t_dwLastError;
}

// m_ofn holds pointers into this object's own members, so a memberwise copy would still write to
// the original's buffers. The path buffer holds MAX_PATH characters; a caller expecting a large
// multiple selection must point m_ofn.lpstrFile and nMaxFile at a bigger one before DoModal.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileTitle{}, m_szFileName{}, m_pParentWnd(pParentWnd) {
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName) {
        std::strncpy(m_szFileName, lpszFileName, MAX_PATH - 1);
        m_szFileName[MAX_PATH - 1] = '\0';
    }
    if (lpszFilter) {
        // The class library's "|" separators are the dialog's NULs; the list ends with two.
        m_strFilter = lpszFilter;
        // The string keeps its length, so "Text|*.txt||" turns into two strings and an empty one.
        // The two NULs added below end the list even when the caller left out the closing bars.
        for (char& c : m_strFilter)
            if (c == '|')
                c = '\0';
        m_strFilter.push_back('\0');
        m_strFilter.push_back('\0');
        // Points into m_strFilter, which must not be changed from here on, as that could move its
        // storage.
        m_ofn.lpstrFilter = m_strFilter.data();
    }
}

// A parent given to the constructor wins over an hwndOwner set in m_ofn, and the main window is
// used only when neither is there. The path buffer is both input and output, so running the same
// object again proposes the file chosen before.
INT_PTR CFileDialog::DoModal() {
    if (m_pParentWnd)
        m_ofn.hwndOwner = m_pParentWnd->GetSafeHwnd();
    else if (!m_ofn.hwndOwner && AfxGetMainWnd())
        m_ofn.hwndOwner = AfxGetMainWnd()->GetSafeHwnd();
    BOOL bResult = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    return bResult ? IDOK : IDCANCEL;
}

// Meaningful as a choice only after IDOK: after a Cancel the buffer still holds the proposed name.
CString CFileDialog::GetPathName() const {
    return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString();
}

CString CFileDialog::GetFileName() const {
    CString strPath = GetPathName();
    return strPath.Mid(NameOffset(strPath));
}

// Takes what follows the last dot, so "archive.tar.gz" gives "gz", and GetFileTitle gives
// "archive.tar".
CString CFileDialog::GetFileExt() const {
    CString strName = GetFileName();
    int nDot = strName.ReverseFind('.');
    return nDot >= 0 ? strName.Mid(nDot + 1) : CString();
}

// Worked out from the full path and not from m_szFileTitle, which includes the extension and is
// cut at 63 characters.
CString CFileDialog::GetFileTitle() const {
    CString strName = GetFileName();
    int nDot = strName.ReverseFind('.');
    return nDot >= 0 ? strName.Left(nDot) : strName;
}
