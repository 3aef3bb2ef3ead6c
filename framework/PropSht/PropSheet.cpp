// CPropSheet: the sheet header, its page handles and the OK-only callback.
#include "framework/PropSht/PropSheet.h"

#include "framework/PropSht/PropSheetPage.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"

#include <cstring>

namespace {

HINSTANCE ProgramInstance() {
    CWinApp* pApp = AfxGetApp();
    // The executable's own module stands in when there is no application object or its instance
    // handle is not set yet.
    return pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr);
}

} // namespace

CPropSheet::CPropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT nStartPage) {
    std::memset(&m_psh, 0, sizeof(m_psh));
    std::memset(m_pages, 0, sizeof(m_pages));
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = 0;
    if (pParentWnd)
        m_psh.hwndParent = pParentWnd->GetSafeHwnd();
    else if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd)
        m_psh.hwndParent = pApp->m_pMainWnd->GetSafeHwnd();
    m_psh.hInstance = ProgramInstance();
    m_psh.pszCaption = nIDCaption ? MAKEINTRESOURCE(nIDCaption) : nullptr;
    m_psh.nPages = 0;
    m_psh.nStartPage = nStartPage;
    // The header points into this object's own array, so a bytewise copy of the sheet would still
    // refer to the first sheet's pages.
    m_psh.phpage = m_pages;
}

CPropSheet::~CPropSheet() {
    // Handles a shown sheet consumed are unknown to the system by now, so this only frees the others.
    for (UINT i = 0; i < m_psh.nPages && i < MAXPAGES; ++i)
        DestroyPropertySheetPage(m_pages[i]);
}

BOOL CPropSheet::AddPage(CPropSheetPage* pPage) {
    if (!pPage)
        return FALSE;
    pPage->m_pSheet = this;
    if (m_psh.nPages >= MAXPAGES)
        return FALSE;
    HPROPSHEETPAGE hPage = pPage->CreatePage();
    if (!hPage)
        return FALSE;
    if (!AddPageHandle(hPage)) {
        // The destructor frees only handles stored in m_pages, so one that was not taken must be
        // freed here.
        DestroyPropertySheetPage(hPage);
        return FALSE;
    }
    return TRUE;
}

BOOL CPropSheet::AddPageHandle(HPROPSHEETPAGE hPage) {
    if (!hPage || m_psh.nPages >= MAXPAGES)
        return FALSE;
    // From here on the sheet is responsible for the handle; after a FALSE it stays with the
    // caller.
    m_pages[m_psh.nPages++] = hPage;
    return TRUE;
}

INT_PTR CPropSheet::DoModal() {
    if (m_psh.dwFlags & PSH_OKONLY) {
        // The flag is cleared before the system sees the header, because the system uses the same
        // bit for PSH_WIZARDHASFINISH. The callback stays installed, so a second DoModal is still
        // OK-only although the flag is gone.
        m_psh.dwFlags = (m_psh.dwFlags & ~static_cast<DWORD>(PSH_OKONLY)) | PSH_USECALLBACK;
        m_psh.pfnCallback = &CPropSheet::SheetCallback;
    }
    m_psh.dwSize = sizeof(m_psh);
    // NoteSheetWindow records a window only while this is null, so a handle left from an earlier
    // run would block the new one.
    m_hSheet = nullptr;
    const INT_PTR nResult = PropertySheet(&m_psh);
    // The window is gone; a later run records its own.
    m_hSheet = nullptr;
    return nResult;
}

int CPropSheet::SheetCallback(HWND hWnd, UINT uMsg, LPARAM) {
    // At this notification the sheet window and its buttons exist and can be moved.
    if (uMsg == PSCB_INITIALIZED) {
        HWND hOK = GetDlgItem(hWnd, IDOK);
        HWND hCancel = GetDlgItem(hWnd, IDCANCEL);
        if (hOK && hCancel) {
            RECT rc;
            GetWindowRect(hCancel, &rc);
            // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
            // parent's client coordinates, so both corners are converted first.
            POINT topLeft{rc.left, rc.top};
            POINT bottomRight{rc.right, rc.bottom};
            ScreenToClient(hWnd, &topLeft);
            ScreenToClient(hWnd, &bottomRight);
            MoveWindow(hOK, topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, TRUE);
            ShowWindow(hCancel, SW_HIDE);
            // Hiding alone would leave the button enabled.
            EnableWindow(hCancel, FALSE);
        }
    }
    return 1;
}
