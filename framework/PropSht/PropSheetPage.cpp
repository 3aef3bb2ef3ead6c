// CPropSheetPage: the page record, the shared page procedure and the PSN_ hooks.
#include "framework/PropSht/PropSheetPage.h"

#include "framework/PropSht/PropSheet.h"
#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"

#include <cstring>

namespace {

// WM_SETCURSOR's hit-test code for a point over no window part, which is what a disabled control gives.
const UINT HIT_NOWHERE = 0;

} // namespace

// All three entries lead to m_contextHelp, which OnInitDialog attaches to the page.
BEGIN_MESSAGE_MAP(CPropSheetPage, CWnd)
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenuMessage)
ON_COMMAND(ID_WHATS_THIS, OnWhatsThis)
END_MESSAGE_MAP()

CPropSheetPage::CPropSheetPage(UINT nIDTemplate, HINSTANCE hInstance) {
    std::memset(&m_psp, 0, sizeof(m_psp));
    m_psp.dwSize = sizeof(m_psp);
    // Without a title flag the system takes the tab's text from the caption of the dialog
    // template.
    m_psp.dwFlags = PSP_DEFAULT;
    if (!hInstance) {
        CWinApp* pApp = AfxGetApp();
        hInstance = pApp && pApp->m_hInstance ? pApp->m_hInstance : GetModuleHandle(nullptr);
    }
    m_psp.hInstance = hInstance;
    m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
    m_psp.pszTitle = MAKEINTRESOURCE(nIDTemplate); // unused: no title flag
    m_psp.pfnDlgProc = &CPropSheetPage::PropSheetPageProc;
    // This pointer comes back in WM_INITDIALOG and is how the page procedure finds the object, so
    // the object must stay at its address until the page window has been created.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

CPropSheetPage::~CPropSheetPage() {
    if (m_hWnd)
        Detach();
}

// An override should call this version too: it attaches the context help and fills the controls
// from the members.
BOOL CPropSheetPage::OnInitDialog() {
    m_contextHelp.Attach(this);
    UpdateData(FALSE);
    return TRUE;
}

void CPropSheetPage::OnApply() {}

void CPropSheetPage::OnReset() {}

void CPropSheetPage::OnHelp() {}

BOOL CPropSheetPage::OnKillActive() {
    return TRUE;
}

BOOL CPropSheetPage::OnSetActive() {
    return TRUE;
}

BOOL CPropSheetPage::OnQueryCancel() {
    return TRUE;
}

// CPropSheet::AddPage calls this, so changes to m_psp have to be made before the page is added.
HPROPSHEETPAGE CPropSheetPage::CreatePage() {
    return CreatePropertySheetPage(&m_psp);
}

void CPropSheetPage::DoDataExchange(CDataExchange*) {}

BOOL CPropSheetPage::UpdateData(BOOL bSaveAndValidate) {
    // A page that has not been displayed yet has no window and so no controls to exchange with.
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException&) {
        // A CUserException thrown during the exchange becomes FALSE, which keeps the sheet open in
        // PSN_APPLY. Other exception types pass through to the caller.
        return FALSE;
    }
    return TRUE;
}

void CPropSheetPage::SetModified(BOOL bChanged) {
    // The sheet window is known only after a page has received a notification. Until then, for
    // example in OnInitDialog of the first page shown, the call does nothing.
    if (m_pSheet && IsWindow(m_pSheet->m_hSheet))
        ::SendMessage(m_pSheet->m_hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED,
                      reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropSheetPage::CancelToClose() {
    if (m_pSheet && IsWindow(m_pSheet->m_hSheet))
        ::SendMessage(m_pSheet->m_hSheet, PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropSheetPage::OnHelpMessage(WPARAM, LPARAM lParam) {
    return m_contextHelp.OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
}

LRESULT CPropSheetPage::OnContextMenuMessage(WPARAM wParam, LPARAM lParam) {
    return m_contextHelp.OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
}

void CPropSheetPage::OnWhatsThis() {
    m_contextHelp.OnWhatsThis();
}

void CPropSheetPage::NoteSheetWindow(const NMHDR* pNMHDR) {
    // CPropSheet::DoModal clears the handle around each run, so the first notification of a run
    // fills it and later ones leave it.
    if (m_pSheet && !m_pSheet->m_hSheet)
        m_pSheet->m_hSheet = pNMHDR->hwndFrom;
}

void CPropSheetPage::SetMessageResult(LRESULT lResult) {
    // A dialog procedure's return value only says that the message was handled; the sheet reads
    // the actual answer from this window slot.
    SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, lResult);
}

BOOL CPropSheetPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    // Done before the hooks run, so that they can already use SetModified and CancelToClose.
    NoteSheetWindow(pNMHDR);
    switch (pNMHDR->code) {
    case PSN_SETACTIVE:
        // The hooks return TRUE to accept, while the sheet expects 0 for acceptance and a nonzero
        // value for refusal, hence the inversion here and in the cases below.
        SetMessageResult(OnSetActive() ? 0 : -1);
        break;
    case PSN_KILLACTIVE:
        SetMessageResult(OnKillActive() ? 0 : -1);
        break;
    case PSN_APPLY:
        // Controls that do not validate keep the sheet open on this page instead of applying half
        // the values.
        if (!UpdateData(TRUE)) {
            SetMessageResult(PSNRET_INVALID_NOCHANGEPAGE);
            break;
        }
        // The exchange has succeeded by now, so OnApply can work from the members instead of
        // reading the controls.
        OnApply();
        SetMessageResult(PSNRET_NOERROR);
        break;
    case PSN_RESET:
        OnReset();
        break;
    case PSN_HELP:
        OnHelp();
        break;
    case PSN_QUERYCANCEL:
        SetMessageResult(OnQueryCancel() ? 0 : -1);
        break;
    default:
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    *pResult = TRUE;
    return TRUE;
}

INT_PTR CPropSheetPage::PropSheetPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before this one, such as WM_SETFONT, find no attached page below and
    // get the dialog's default handling.
    if (uMsg == WM_INITDIALOG) {
        const auto* ppsp = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
        auto* pPage = ppsp ? reinterpret_cast<CPropSheetPage*>(ppsp->lParam) : nullptr;
        if (!pPage || !pPage->Attach(hDlg))
            return FALSE;
        pPage->OnInitDialog();
        // TRUE lets the dialog manager set the initial focus, whatever the hook returned.
        return TRUE;
    }
    // The result is null both for a window with no attached object and for an object that is not a
    // property page.
    auto* pPage = dynamic_cast<CPropSheetPage*>(CWnd::FromHandlePermanent(hDlg));
    if (!pPage)
        return FALSE;
    // What the map leaves goes back to the dialog's own default handling, not to DefWindowProc.
    LRESULT lResult = 0;
    const BOOL bHandled = pPage->OnWndMsg(uMsg, wParam, lParam, &lResult);
    // The high word is the mouse message behind the cursor query, such as WM_RBUTTONDOWN. It is 0
    // when a menu is being entered, and then there is no click to pass on.
    if (uMsg == WM_SETCURSOR && LOWORD(lParam) == HIT_NOWHERE && HIWORD(lParam) != 0) {
        // Clicks on disabled controls reach the page as its own mouse messages.
        POINT pt{0, 0};
        ::GetCursorPos(&pt);
        ::ScreenToClient(hDlg, &pt);
        ::SendMessage(hDlg, HIWORD(lParam), 0, MAKELPARAM(pt.x, pt.y));
    }
    if (!bHandled)
        return FALSE;
    // For the notifications it handles, OnNotify sets lResult to TRUE, which tells the sheet to
    // look at the stored message result.
    return uMsg == WM_NOTIFY ? lResult : TRUE;
}
