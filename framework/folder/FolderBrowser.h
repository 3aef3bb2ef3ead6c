// CFolderBrowser: asks the user for a folder through the shell's folder browser.
#pragma once

#include "platform/classlib/String.h"
#include "platform/shell/FolderDialog.h"
#include "platform/user/Wnd.h"

class CFolderBrowser : public CWnd {
public:
    // A null parent makes the application's main window the owner; the flags are the shell's BIF_ flags.
    CFolderBrowser(CWnd* pParent, const CString& strInitialPath, const CString& strTitle, UINT nFlags);

    // IDOK when the user chose a folder, IDCANCEL when the user cancelled.
    virtual INT_PTR DoModal();
    // Runs once when the browse dialog is up; the default moves to the initial path.
    virtual BOOL OnBrowseCallback();

    CString GetPath() const { return CString(m_szPath); }
    // Kept empty: the dialog opens at the shell's own default selection.
    void SetSelection(CString strPath);

    static int BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

private:
    char m_szPath[MAX_PATH] = {};
    CString m_strInitialPath;
    CString m_strTitle;
    BROWSEINFO m_info = {};
};
