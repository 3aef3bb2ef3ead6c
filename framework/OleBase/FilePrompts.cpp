// BuildFileFilter and PromptForSavePath.
#include "framework/OleBase/FilePrompts.h"

#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Wnd.h"

namespace {

// Takes the text before the first "|" (all of it when there is none) and drops it with its "|".
CString TakeEntry(CString& strList) {
    int nBar = strList.Find('|');
    if (nBar < 0) {
        // The last entry has no "|" after it: it is copied out before the list is emptied, which
        // ends a caller's loop over the list.
        CString strEntry = strList;
        strList.Empty();
        return strEntry;
    }
    CString strEntry = strList.Left(nBar);
    // "gif|jpg" hands out "gif" and leaves "jpg". From "gif|" nothing is left, so a trailing bar
    // makes no extra entry in BuildFileFilter.
    strList = strList.Mid(nBar + 1);
    return strEntry;
}

BOOL FileExists(const CString& strPath) {
    DWORD dwAttr = GetFileAttributes(strPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL FolderExists(const CString& strPath) {
    DWORD dwAttr = GetFileAttributes(strPath);
    // The failure value has all bits set, the directory bit among them; without the first test a
    // missing path would pass for a folder.
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

void BuildFileFilter(CString strExtensions, CString strDescriptions, CString& strFilter,
                     CString& strDefaultExt) {
    const CString strAll = "All Files (*.*)|*.*||";
    strDefaultExt.Empty();
    strExtensions.MakeLower();
    CString strCollected;
    // The extensions set the number of rounds: a missing description comes out empty, and surplus
    // descriptions are dropped.
    while (!strExtensions.IsEmpty()) {
        CString strExt = TakeEntry(strExtensions);
        CString strDesc = TakeEntry(strDescriptions);
        if (strDefaultExt.IsEmpty())
            strDefaultExt = strExt;
        // "txt" with "Text" adds "Text (*.txt)|*.txt|". The double bar that ends a filter comes
        // from strAll, so it must be appended last.
        strCollected += strDesc + " (*." + strExt + ")|*." + strExt + "|";
    }
    strFilter = strCollected + strAll;
}

BOOL PromptForSavePath(BOOL bAlwaysAsk, CString& strPath, const CString& strTitle,
                       const CString& strExtensions, const CString& strDescriptions, CWnd* pParent) {
    CString strFilter, strDefaultExt;
    BuildFileFilter(strExtensions, strDescriptions, strFilter, strDefaultExt);
    CleanFileName(strPath);
    // "." and ".." name folders, not files: the user picks a name instead.
    if (strPath.str().find_first_not_of('.') == std::string::npos)
        strPath.Empty();
    // Without a parent the program's main window owns the dialog and the question, so they are
    // modal to it.
    if (pParent == nullptr && AfxGetApp() != nullptr)
        pParent = AfxGetApp()->m_pMainWnd;
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    const CString strFolder = general.ReadString("DownloadPath");

    // Saving without a dialog needs a folder that exists; the current folder is no default.
    BOOL bAsk = bAlwaysAsk || strPath.IsEmpty() || strFolder.IsEmpty() || !FolderExists(strFolder);
    // One candidate per round: it is accepted and returned, or its replacement is refused and the
    // next round uses the dialog.
    for (;;) {
        CString strCandidate;
        if (bAsk) {
            // The flags leave out the dialog's own overwrite prompt, because the check below asks
            // for both ways of getting a candidate. An empty default extension or name is passed
            // as null.
            CFileDialog dlg(FALSE, strDefaultExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strDefaultExt),
                            strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strPath),
                            OFN_HIDEREADONLY | OFN_NOCHANGEDIR, strFilter, pParent);
            // The dialog structure holds bare pointers, so strFolder and strTitle have to stay
            // unchanged until DoModal returns.
            dlg.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : static_cast<LPCSTR>(strFolder);
            dlg.m_ofn.lpstrTitle = strTitle;
            if (dlg.DoModal() != IDOK)
                return FALSE;
            strCandidate = dlg.GetPathName();
            if (strCandidate.IsEmpty())
                return FALSE;
        } else {
            strCandidate = JoinPath(strFolder, strPath);
        }
        // With the setting at 0 an existing file is accepted without a question, from the dialog
        // as well as from the download folder.
        if (CRegistryKey(general).ReadDWORD("ConfirmFileOverwrite") != 0 && FileExists(strCandidate)) {
            const CString strText = strCandidate + "\nThis file already exists.\n\nReplace existing file?";
            if (::MessageBox(pParent ? pParent->GetSafeHwnd() : nullptr, strText, strTitle,
                             MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) != IDYES) {
                bAsk = TRUE; // the dialog again proposes the caller's cleaned name
                continue;
            }
        }
        // The caller's name is overwritten just here, after acceptance; earlier rounds and a
        // cancel still need the bare name.
        strPath = strCandidate;
        return TRUE;
    }
}
