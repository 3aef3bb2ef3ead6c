// CFolderBrowser: asks the user for a folder through the shell's folder browser.
#include "framework/folder/FolderBrowser.h"

#include "platform/docview/WinApp.h"
#include "platform/ole/Storage.h"
#include "platform/user/MessageBox.h"

CFolderBrowser::CFolderBrowser(CWnd* pParent, const CString& strInitialPath, const CString& strTitle,
                               UINT nFlags)
    : m_strInitialPath(strInitialPath), m_strTitle(strTitle) {
    CWnd* pOwner = pParent;
    if (!pOwner && AfxGetApp())
        pOwner = AfxGetApp()->m_pMainWnd;
    m_info.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    m_info.lpszTitle = m_strTitle; // the object's own copy lives as long as the browse information
    m_info.ulFlags = nFlags;
}

INT_PTR CFolderBrowser::DoModal() {
    m_info.pidlRoot = nullptr;
    m_info.pszDisplayName = nullptr;
    m_info.lpfn = &CFolderBrowser::BrowseCallbackProc;
    m_info.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST pidl = SHBrowseForFolder(&m_info);
    if (m_hWnd)
        Detach(); // the dialog is gone; a second DoModal subclasses its new window
    if (!pidl)
        return IDCANCEL;
    SHGetPathFromIDList(pidl, m_szPath);
    CoTaskMemFree(pidl);
    return IDOK;
}

BOOL CFolderBrowser::OnBrowseCallback() {
    SetSelection(m_strInitialPath);
    return TRUE;
}

void CFolderBrowser::SetSelection(CString) {}

int CFolderBrowser::BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM, LPARAM lpData) {
    auto* pThis = reinterpret_cast<CFolderBrowser*>(lpData);
    if (!pThis->m_hWnd && hWnd)
        pThis->SubclassWindow(hWnd);
    if (uMsg == BFFM_INITIALIZED)
        pThis->OnBrowseCallback();
    return 1;
}
