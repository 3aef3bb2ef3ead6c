// CPageElement's defaults and GetActiveWebView.
#include "WEB/PageElement.h"

#include "WEB/Url.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"

// Supplies the base behaviour of page elements: most operations do nothing or answer with zero,
// FALSE, null or an empty string, so a derived class overrides what it supports. Redraw does real
// work, finding the view through GetActiveWebView at each call, while the constructor stores that
// view's handle once. The dynamic_cast yields null for a null pointer too, so a missing
// application, a missing main window and a main window that is no CFrameWnd all end in null.
CWnd* GetActiveWebView() {
    CWinApp* pApp = AfxGetApp();
    auto* pFrame = dynamic_cast<CFrameWnd*>(pApp ? pApp->m_pMainWnd : nullptr);
    return pFrame ? pFrame->GetActiveView() : nullptr;
}

CPageElement::CPageElement(CWebObject* pOwner)
    : m_pOwner(pOwner), m_bRelayout(1), m_bBusy(0), m_bComplete(0), m_hWnd(nullptr), m_bPaintOnly(0) {
    if (CWnd* pView = GetActiveWebView())
        m_hWnd = pView->GetSafeHwnd();
}

CPageElement::~CPageElement() = default;

void CPageElement::OnDataArrived() {}

void CPageElement::OnDataComplete() {}

void CPageElement::Redraw() {
    // Both flags are set before the window is invalidated, so the paint that follows finds the old
    // layout already discarded.
    m_bPaintOnly = 0;
    m_bRelayout = 1;
    if (CWnd* pView = GetActiveWebView())
        ::RedrawWindow(pView->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

BOOL CPageElement::Draw(CDC*) {
    return TRUE;
}

CString CPageElement::GetTitle() {
    return CString();
}

int CPageElement::Advance(int*, int*) {
    return 0;
}

int CPageElement::GetBounds(CRect*) {
    return 0;
}

BOOL CPageElement::IsSizePending() {
    return FALSE;
}

void CPageElement::ScrollToAnchor(LPCTSTR) {}

void CPageElement::OnCommand(UINT) {}

void CPageElement::OnMouseMove(int, int) {}

void CPageElement::OnLButtonDown(int, int) {}

std::unique_ptr<CUrl> CPageElement::GetUrlAt(int, int) {
    return nullptr;
}

HCURSOR CPageElement::ShowLinkAt(int, int) {
    return nullptr;
}

CString CPageElement::GetTextAt(int, int) {
    return CString();
}

CWebObject* CPageElement::GetImageAt(int, int) {
    return nullptr;
}

void CPageElement::SaveImageAt(int, int) {}

BOOL CPageElement::DrawBackground(CDC*) {
    return FALSE;
}

BOOL CPageElement::HasBackgroundImage() {
    return FALSE;
}

void CPageElement::ReadDisplaySettings() {}

BOOL CPageElement::HasSelection() {
    return FALSE;
}

void CPageElement::CopySelection() {}

void CPageElement::Find(BOOL, CString, BOOL, BOOL, BOOL) {}

// The flag starts at 0 and nothing in this class raises it; a derived class sets it or overrides
// this method.
BOOL CPageElement::IsComplete() {
    return m_bComplete;
}

void CPageElement::UncacheEmbedded() {}

void CPageElement::Stop() {}
