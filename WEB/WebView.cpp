// CWebView: painting through the current page, the background, scrolling under the paint mutex, mouse,
// keys and cursor, the pop-up menu with the handler programs, Find Next, saving and loading a page, Stop.
#include "WEB/WebView.h"

#include "WEB/FixedPalette.h"
#include "WEB/HtmlPage.h"
#include "WEB/PageElement.h"
#include "WEB/Url.h"
#include "WEB/WebCntrItem.h"
#include "WEB/WebDoc.h"
#include "WEB/WebMutexes.h"
#include "WEB/WebObject.h"
#include "WEB/res/WebResources.h"
#include "framework/FileIcons/FileIconCache.h"
#include "framework/OleBase/FilePrompts.h"
#include "framework/OleBase/SchemeRegistration.h"
#include "framework/OleBase/SyncLock.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/user/BackingStore.h"
#include "platform/user/CmdUI.h"
#include "platform/user/KeyState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <memory>

// Turns window messages and commands into calls on the document's current page and that page's
// element, and gives the page the window services it needs, such as DCs, scrolling and capture.
// Mouse points are client points and are shifted by the scroll position before the element sees
// them. The pop-up menu leaves its page point, pointer text and handler entries in members, and
// the commands chosen from it read them later. Find works the same way: the dialog's answers are
// saved, and Find Next reuses them. The registered message numbers start at 0 and get their values
// in the first view's constructor.
UINT g_nPopupClosedMessage = 0;
UINT g_nFindReplaceMessage = 0;

namespace {

// The text after the last "/" (or the whole text without one).
CString AfterLastSlash(const CString& strText) {
    const int n = strText.ReverseFind('/');
    return n >= 0 ? strText.Mid(n + 1) : strText;
}

// The program that the file icons know for a name; made once, when first asked.
CFileIconCache& FileIcons() {
    // Never deleted, so the cache lives until the process ends.
    static CFileIconCache* s_pIcons = new CFileIconCache;
    return *s_pIcons;
}

} // namespace

IMPLEMENT_DYNCREATE(CWebView, CScrollView)

BEGIN_MESSAGE_MAP(CWebView, CScrollView)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_SETCURSOR()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMessage)
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPaletteMessage)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChangedMessage)
ON_REGISTERED_MESSAGE(g_nPopupClosedMessage, OnPopupClosed)
ON_REGISTERED_MESSAGE(g_nFindReplaceMessage, OnFindReplace)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateEditFind)
ON_COMMAND(ID_EDIT_FIND_NEXT, OnEditFindNext)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND_NEXT, OnUpdateEditFindNext)
ON_COMMAND(ID_PAGE_SAVE_TO_DISK, OnSavePageToDisk)
ON_UPDATE_COMMAND_UI(ID_PAGE_SAVE_TO_DISK, OnUpdateSavePageToDisk)
ON_COMMAND(ID_PAGE_LOAD_FROM_DISK, OnLoadPageFromDisk)
ON_COMMAND(ID_PAGE_STOP, OnStop)
ON_UPDATE_COMMAND_UI(ID_PAGE_STOP, OnUpdateStop)
ON_COMMAND(ID_POPUP_FOLLOW, OnFollow)
ON_COMMAND(ID_POPUP_FOLLOW_NEW_VIEWER, OnFollowNewViewer)
ON_COMMAND(ID_POPUP_SAVE_TARGET, OnSaveTarget)
ON_COMMAND(ID_POPUP_SAVE_IMAGE, OnSaveImage)
ON_COMMAND(ID_POPUP_OPEN, OnOpen)
ON_COMMAND(ID_POPUP_LINK_TO_DOC, OnLinkToDocument)
ON_COMMAND_RANGE(ID_FORM_FIRST, ID_FORM_LAST, OnFormCommand)
END_MESSAGE_MAP()

CWebView::CWebView() {
    // Zero means not registered yet, so later views keep the first view's numbers. Windows gives
    // the same number for the same string, which is how the Find dialog's FINDMSGSTRING
    // notification reaches this message map.
    if (!g_nPopupClosedMessage)
        g_nPopupClosedMessage = ::RegisterWindowMessage("WM_POPUP_CLOSED");
    if (!g_nFindReplaceMessage)
        g_nFindReplaceMessage = ::RegisterWindowMessage(FINDMSGSTRING);
    LOGFONT lf{};
    // A negative height asks for a character height of 12 units, without the internal leading that
    // a positive value would include.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_SWISS;
    std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Courier New");
    m_fixedFont.CreateFontIndirect(&lf);
    // The structure is reused, so both fonts share height and weight and differ only in pitch and
    // face.
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "MS Sans Serif");
    m_proportionalFont.CreateFontIndirect(&lf);
}

CWebView::~CWebView() {
    // Gives back the DCs the page still holds. The base class call is needed here: the view's own
    // ReleaseDC erases from m_siteDCs and would invalidate this loop's iterator.
    for (CDC* pDC : m_siteDCs)
        CWnd::ReleaseDC(pDC);
}

CWebDoc* CWebView::GetDocument() const {
    // Gives null for a view without a document as well as for a document of another class, so
    // callers test the result.
    return dynamic_cast<CWebDoc*>(m_pDocument);
}

CWebObject* CWebView::CurrentPage() const {
    CWebDoc* pDoc = GetDocument();
    return pDoc ? pDoc->GetCurrent() : nullptr;
}

CPageElement* CWebView::CurrentElement() const {
    CWebObject* pPage = CurrentPage();
    // The page keeps ownership; the pointer is good only as long as the page keeps that element.
    return pPage ? pPage->m_pElement.get() : nullptr;
}

CPageElement* CWebView::ActiveElement() const {
    CWebDoc* pDoc = GetDocument();
    // Mouse, cursor and form commands come through here and so go quiet during a navigation. Find
    // and the save commands use CurrentElement instead and still work on the old page.
    if (!pDoc || pDoc->GetPending())
        return nullptr;
    return CurrentElement();
}

CPoint CWebView::PagePoint(CPoint point) {
    // With the view scrolled down by 300, client point (10, 20) becomes page point (10, 320).
    // OnFollow does the reverse.
    const CPoint scroll = GetScrollPosition();
    return CPoint(point.x + scroll.x, point.y + scroll.y);
}

// --- drawing and scrolling ---

int CWebView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Image threads draw straight into the view: its picture is an image that they, the view's paint and
    // its scrolling share under the paint mutex.
    if (!AfxEnableBackingStore(m_hWnd, g_paintMutex.GetHandle()))
        TRACE("CWebView: no backing image (error %u)\n", static_cast<unsigned>(GetLastError()));
    // A missing backing image is only traced; the view is created all the same.
    return 0;
}

void CWebView::OnDraw(CDC* pDC) {
    if (CWebObject* pPage = CurrentPage())
        pPage->Draw(pDC);
}

BOOL CWebView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    // Image threads draw into the window under the same mutex: none draws while its contents move.
    CSyncLock lock(&g_paintMutex);
    // The lock is held until the base class has finished moving the contents.
    return CScrollView::OnScrollBy(sizeScroll, bDoScroll);
}

LRESULT CWebView::OnEraseBkgndMessage(WPARAM wParam, LPARAM) {
    CDC dc;
    // wParam carries the DC to erase, which belongs to the sender of the message.
    if (!dc.Attach(reinterpret_cast<HDC>(wParam)))
        return TRUE;
    CRect rect;
    CWnd::GetClientRect(&rect);
    CWebObject* pPage = CurrentPage();
    COLORREF crBack = 0;
    if (pPage) {
        crBack = pPage->m_crBackground;
    } else {
        CWinApp* pApp = AfxGetApp();
        const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
        // Without a page the colour comes from the stored setting, and from the system's button
        // face when nothing is stored.
        crBack = pApp ? static_cast<COLORREF>(
                            pApp->GetProfileInt("Settings", "Background Colour", static_cast<int>(crFace)))
                      : crFace;
    }
    const COLORREF crOld = dc.SetBkColor(crBack);
    // The page may paint its own background. If there is no page or it declines, an opaque
    // ExtTextOut with no text fills the rectangle with the background colour set above.
    if (!pPage || !pPage->DrawBackground(&dc))
        dc.ExtTextOut(0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
    dc.SetBkColor(crOld);
    // Without this the destructor of dc would delete a DC that the view does not own.
    dc.Detach();
    return TRUE;
}

LRESULT CWebView::OnQueryNewPaletteMessage(WPARAM, LPARAM) {
    CPalette palette;
    // The local object owns the new palette and deletes it on return, so it must not stay selected
    // in the DC.
    palette.Attach(CreateFixedPalette());
    if (CDC* pDC = CWnd::GetDC()) {
        CPalette* pOld = pDC->SelectPalette(&palette, FALSE);
        pDC->RealizePalette();
        // Realizing can change how colours map to the screen, so the contents are painted again,
        // without erasing.
        CWnd::InvalidateRect(nullptr, FALSE);
        if (pOld)
            pDC->SelectPalette(pOld, FALSE);
        CWnd::ReleaseDC(pDC);
    }
    Default();
    return TRUE;
}

LRESULT CWebView::OnPaletteChangedMessage(WPARAM wParam, LPARAM) {
    Default();
    CWnd* pMain = AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
    // wParam names the window that changed the system palette. A change made by the main window
    // itself causes no repaint here.
    if (!pMain || reinterpret_cast<HWND>(wParam) != pMain->GetSafeHwnd())
        CWnd::InvalidateRect(nullptr, FALSE);
    return 0;
}

void CWebView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    CWebDoc* pDoc = GetDocument();
    if (!pDoc || !m_hWnd)
        return;
    // Another program's document covers the whole view.
    if (CWebCntrItem* pItem = pDoc->GetInPlaceItem())
        pItem->SetItemRects();
    if (!pDoc->GetCurrent()) {
        CRect rect;
        CWnd::GetClientRect(&rect);
        // With no page, the range is one pixel more than the window: a client height of 400 gives
        // 401. That keeps the vertical bar in view, and the next call greys it.
        CScrollView::SetScrollSizes(MM_TEXT, CSize(0, rect.Height() + 1));
        ::EnableScrollBar(m_hWnd, SB_VERT, ESB_DISABLE_BOTH);
        return;
    }
    pDoc->GetCurrent()->Redraw();
}

// --- what the page needs of its view ---

void CWebView::GetClientRect(LPRECT lpRect) {
    // The class name is needed: an unqualified call would find this same method and recurse
    // without end.
    CWnd::GetClientRect(lpRect);
}

int CWebView::GetScrollY() {
    return GetScrollPosition().y;
}

void CWebView::ScrollToY(int y) {
    // The horizontal position stays as it is.
    ScrollToPosition(CPoint(GetScrollPosition().x, y));
}

void CWebView::SetScrollSizes(CSize sizeTotal, CSize sizePage, CSize sizeLine) {
    // MM_TEXT makes one unit one pixel, so page points and client points differ only by the scroll
    // offset, as PagePoint assumes.
    CScrollView::SetScrollSizes(MM_TEXT, sizeTotal, sizePage, sizeLine);
}

void CWebView::EnableVerticalScrollBar(BOOL bEnable) {
    if (m_hWnd)
        ::EnableScrollBar(m_hWnd, SB_VERT, bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

CDC* CWebView::GetDC() {
    CDC* pDC = CWnd::GetDC();
    // Each DC handed out is remembered, so that the destructor can give back what the page has not
    // released.
    if (pDC)
        m_siteDCs.push_back(pDC);
    return pDC;
}

void CWebView::ReleaseDC(CDC* pDC) {
    auto it = std::find(m_siteDCs.begin(), m_siteDCs.end(), pDC);
    // A DC that is not in the list is ignored, so a second release of the same one does nothing.
    if (it == m_siteDCs.end())
        return;
    m_siteDCs.erase(it);
    CWnd::ReleaseDC(pDC);
}

void CWebView::Invalidate(LPCRECT lpRect, BOOL bErase) {
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWebView::SetCapture(BOOL bCapture) {
    // Capture is released only when this view holds it, so another window's capture is left alone.
    if (bCapture)
        ::SetCapture(m_hWnd);
    else if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CWebView::SetStatusText(const CString& strText) {
    if (CWebDoc* pDoc = GetDocument()) {
        pDoc->SetStatusText(strText);
        pDoc->UpdateStatusBar();
    }
}

// --- mouse, keys and cursor ---

void CWebView::OnMouseMove(UINT nFlags, CPoint point) {
    if (CPageElement* pElement = ActiveElement()) {
        const CPoint p = PagePoint(point);
        pElement->OnMouseMove(p.x, p.y);
    }
    CScrollView::OnMouseMove(nFlags, point);
    // The cursor follows the pointer, as the system asks for it before every move.
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void CWebView::OnLButtonDown(UINT nFlags, CPoint point) {
    CScrollView::OnLButtonDown(nFlags, point);
    if (CPageElement* pElement = ActiveElement()) {
        const CPoint p = PagePoint(point);
        pElement->OnLButtonDown(p.x, p.y);
    }
}

void CWebView::OnLButtonUp(UINT nFlags, CPoint point) {
    CScrollView::OnLButtonUp(nFlags, point);
    CPageElement* pElement = ActiveElement();
    if (pElement) {
        const CPoint p = PagePoint(point);
        std::unique_ptr<CUrl> pUrl = pElement->GetUrlAt(p.x, p.y);
        // A release away from a valid link follows nothing and only resets the cursor.
        if (pUrl && pUrl->IsValid()) {
            if (nFlags & MK_SHIFT) {
                // FollowWithNewViewer takes its place from m_ptMenu and looks the link up again,
                // so the point must be stored first and this copy of the URL can go.
                m_ptMenu = p;
                pUrl.reset();
                FollowWithNewViewer();
            } else if (CWebDoc* pDoc = GetDocument()) {
                // Ownership of the URL passes to the document. The message that OnFollow posts
                // carries no flags, so it ends up here and not in the Shift branch.
                pDoc->OpenURL(std::move(pUrl), FALSE, CString());
            }
        }
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CWebView::OnRButtonUp(UINT nFlags, CPoint point) {
    // The menu runs its own message loop, so the base class sees the release only after the menu
    // has closed.
    ShowPopupMenu(point);
    CScrollView::OnRButtonUp(nFlags, point);
}

void CWebView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    const BOOL bControl = GetKeyState(VK_CONTROL) < 0;
    int nCode = -1;
    switch (nChar) {
    case VK_PRIOR:
        nCode = bControl ? SB_TOP : SB_PAGEUP;
        break;
    case VK_NEXT:
        nCode = bControl ? SB_BOTTOM : SB_PAGEDOWN;
        break;
    case VK_HOME:
        nCode = SB_TOP;
        break;
    case VK_END:
        nCode = SB_BOTTOM;
        break;
    case VK_UP:
        nCode = SB_LINEUP;
        break;
    case VK_DOWN:
        nCode = SB_LINEDOWN;
        break;
    case VK_APPS: {
        // The menu key posts a right-button release at the pointer, so the menu opens by the same
        // path as with the mouse.
        POINT pt{};
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        return;
    }
    default:
        return;
    }
    // Vertical only: 0xFF in the low byte asks nothing of the horizontal bar.
    OnScroll(MAKEWORD(0xFF, nCode), 0, TRUE);
    // Scrolling can bring another part of the page under a pointer that has not moved, so the
    // cursor is chosen again.
    ChooseCursor();
}

void CWebView::ChooseCursor() {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

BOOL CWebView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (CPageElement* pElement = ActiveElement()) {
        // WM_SETCURSOR carries no position, so the pointer is read from the system and converted
        // from screen to client to page.
        POINT pt{};
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const CPoint p = PagePoint(CPoint(pt));
        HCURSOR hCursor = pElement->ShowLinkAt(p.x, p.y);
        ::SetCursor(hCursor ? hCursor : ::LoadCursor(nullptr, IDC_ARROW));
        // TRUE ends the handling, so the window class's cursor does not replace the one just set.
        return TRUE;
    }
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

void CWebView::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CScrollView::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CWebView::OnSetFocus(CWnd* pOldWnd) {
    // Another program's document shown in place takes the keyboard when it has one; none exists yet.
    CScrollView::OnSetFocus(pOldWnd);
}

BOOL CWebView::PreTranslateMessage(MSG* pMsg) {
    return CScrollView::PreTranslateMessage(pMsg);
}

// --- the pop-up menu ---

void CWebView::ShowPopupMenu(CPoint point) {
    CWebDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Kept as a page point, so the commands still find the same spot if the view has scrolled
    // since.
    m_ptMenu = PagePoint(point);
    // Emptied first: whether it is filled again below decides if "Properties..." is offered.
    pDoc->m_strPopupURL.Empty();
    CMenu menu;
    menu.CreatePopupMenu();

    CWebObject* pCurrent = CurrentPage();
    if (CPageElement* pElement = ActiveElement()) {
        std::unique_ptr<CUrl> pLink = pElement->GetUrlAt(m_ptMenu.x, m_ptMenu.y);
        // An invalid link counts as no link for the rest of the menu.
        if (pLink && !pLink->IsValid())
            pLink.reset();
        if (pLink) {
            menu.AppendMenu(MF_STRING, ID_POPUP_FOLLOW, "Follow");
            ::SetMenuDefaultItem(menu.GetSafeHmenu(), ID_POPUP_FOLLOW, FALSE);
            menu.AppendMenu(MF_STRING, ID_POPUP_FOLLOW_NEW_VIEWER, "Follow with New Viewer");
            pDoc->m_strPopupURL = pLink->GetText();
            pDoc->m_strPopupTitle = "Unknown";
            pDoc->m_strPopupType = "Unknown";
        }
        CWebObject* pImage = pElement->GetImageAt(m_ptMenu.x, m_ptMenu.y);
        // For an image inside a link this replaces the link's URL, title and type, so the
        // properties then describe the image, while Follow still applies to the link.
        if (pImage) {
            menu.AppendMenu(MF_STRING, ID_POPUP_SAVE_IMAGE, "Save Image...");
            pDoc->m_strPopupURL =
                pImage->GetUrl() && pImage->GetUrl()->GetText() ? pImage->GetUrl()->GetText() : "";
            pDoc->m_strPopupTitle = pImage->GetTitle();
            pDoc->m_strPopupType = pImage->m_strTypeDescription;
        }
        if (pLink && pLink->GetScheme() && CString(pLink->GetScheme()).CompareNoCase("http") == 0) {
            // Finds the file name to test for a program: "/get?dir/report.doc" is cut after the
            // last "?" to "dir/report.doc", then after the last slash to "report.doc".
            CString strName = pLink->GetPath() ? pLink->GetPath() : "";
            const int nQuery = strName.ReverseFind('?');
            if (nQuery >= 0)
                strName = strName.Mid(nQuery + 1);
            strName = AfterLastSlash(strName);
            if (!strName.IsEmpty() && FileIcons().HasAssociatedProgram(strName))
                menu.AppendMenu(MF_STRING, ID_POPUP_OPEN, "Open...");
        }
        if (pLink || pImage)
            menu.AppendMenu(MF_SEPARATOR);

        m_strPointerText = pElement->GetTextAt(m_ptMenu.x, m_ptMenu.y);
        m_handlerEntries.clear();
        if (!m_strPointerText.IsEmpty()) {
            CStringArray classIds, commands;
            FindUrlHandlers(m_strPointerText, classIds, commands);
            for (int i = 0; i < classIds.GetSize(); ++i)
                m_handlerEntries.push_back(classIds[i]);
            // The entries are added in reverse, but each id keeps its index. With three handlers
            // the menu shows 40002, 40001, 40000 from top to bottom, and OnCommand takes 40000 off
            // to find the entry.
            for (int i = static_cast<int>(classIds.GetSize()) - 1; i >= 0; --i)
                menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(ID_POPUP_HANDLER_FIRST + i),
                                i < commands.GetSize() ? commands[i] : classIds[i]);
            if (classIds.GetSize() > 0)
                menu.AppendMenu(MF_SEPARATOR);
        }
    }
    // Copy uses the element shown, not the active one, so a selection can be copied even while
    // another page is pending.
    CPageElement* pShown = CurrentElement();
    menu.AppendMenu(MF_STRING | (pShown && pShown->HasSelection() ? 0 : MF_GRAYED), ID_EDIT_COPY, "Copy");
    if (!pDoc->m_strPopupURL.IsEmpty()) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | (pCurrent ? 0 : MF_GRAYED), ID_PAGE_PROPERTIES, "Properties...");
    }
    // The menu wants screen coordinates, while point is relative to the client area.
    POINT ptScreen = point;
    ClientToScreen(&ptScreen);
    ::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, 0, m_hWnd, nullptr);
    // After the chosen command, which is posted before this.
    PostMessage(g_nPopupClosedMessage, 0, 0);
}

LRESULT CWebView::OnPopupClosed(WPARAM, LPARAM) {
    // The chosen command has run by now. Clearing the URL earlier would take it away from that
    // command.
    if (CWebDoc* pDoc = GetDocument())
        pDoc->m_strPopupURL.Empty();
    return 0;
}

BOOL CWebView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    // Handler ids have no message map entry, so they are caught here. Only ids of the last menu
    // pass: with two entries, 40000 and 40001.
    if (!m_strPointerText.IsEmpty() && nID >= ID_POPUP_HANDLER_FIRST &&
        nID < ID_POPUP_HANDLER_FIRST + m_handlerEntries.size())
        LaunchUrlHandler(m_handlerEntries[nID - ID_POPUP_HANDLER_FIRST], m_strPointerText, SW_SHOWNORMAL);
    return CScrollView::OnCommand(wParam, lParam);
}

void CWebView::FollowWithNewViewer() {
    CPageElement* pElement = CurrentElement();
    if (!pElement)
        return;
    // The caller must have set m_ptMenu, either by opening the menu or by a Shift-click.
    std::unique_ptr<CUrl> pUrl = pElement->GetUrlAt(m_ptMenu.x, m_ptMenu.y);
    if (!pUrl || !pUrl->IsValid())
        return;
    const CString strUrl = pUrl->GetText() ? pUrl->GetText() : "";
    CStringArray classIds, commands;
    // If no handler is found for the URL, nothing is started.
    FindUrlHandlers(strUrl, classIds, commands);
    // The first entry, the loosest match, as the document does for "mailto".
    if (classIds.GetSize() > 0)
        LaunchUrlHandler(classIds[0], strUrl, SW_SHOWNORMAL);
}

void CWebView::OnFollow() {
    // As a click at the menu point, so the link is followed the same way.
    const CPoint scroll = GetScrollPosition();
    // Takes off the scroll offset that OnLButtonUp adds again: page point (10, 320) at scroll 300
    // gives client point (10, 20).
    const CPoint client(m_ptMenu.x - scroll.x, m_ptMenu.y - scroll.y);
    PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
}

void CWebView::OnFollowNewViewer() {
    FollowWithNewViewer();
}

void CWebView::OnSaveTarget() {
    CPageElement* pElement = CurrentElement();
    if (!pElement)
        return;
    // The URL object made for the menu is gone by now, so the link is looked up again at the
    // stored point.
    std::unique_ptr<CUrl> pUrl = pElement->GetUrlAt(m_ptMenu.x, m_ptMenu.y);
    if (!pUrl)
        return;
    // The object lists itself as a download while it is made, and the document owns it from then on.
    (void)new CWebObject(std::move(pUrl), FALSE, CString(), TRUE);
}

void CWebView::OnSaveImage() {
    if (CPageElement* pElement = CurrentElement())
        pElement->SaveImageAt(m_ptMenu.x, m_ptMenu.y);
}

void CWebView::OnOpen() {}

void CWebView::OnLinkToDocument() {
    CPageElement* pElement = CurrentElement();
    CWebDoc* pDoc = GetDocument();
    if (!pElement || !pDoc)
        return;
    std::unique_ptr<CUrl> pUrl = pElement->GetUrlAt(m_ptMenu.x, m_ptMenu.y);
    if (pUrl && pUrl->GetText())
        pDoc->OnLinkURL(pUrl->GetText());
}

void CWebView::OnFormCommand(UINT nID) {
    // Handles the whole range of control ids; commands that arrive while a page is pending are
    // dropped.
    if (CPageElement* pElement = ActiveElement())
        pElement->OnCommand(nID);
}

// --- Find, saving and loading, Stop ---

namespace {

// The top-level window that owns the main window, which the Find dialog disables while it is open.
CWnd* FindOwnerWindow(CWnd* pView) {
    CWnd* pTop = AfxGetMainWnd();
    if (!pTop)
        return pView->GetTopLevelParent();
    // Climbs to the outermost parent. Opening and closing the Find dialog both use this walk, so
    // the window enabled again is the one that was disabled, provided the parents stay the same.
    for (CWnd* pUp = pTop->GetParent(); pUp; pUp = pUp->GetParent())
        pTop = pUp;
    return pTop;
}

} // namespace

void CWebView::OnEditFind() {
    // Only one Find dialog can be open at a time, and a page element is needed to search in.
    if (!CurrentElement() || m_pFindDialog)
        return;
    // The direction and whole-word controls are hidden, but the direction saved from the last
    // search is still passed on.
    DWORD dwFlags = FR_HIDEUPDOWN | FR_HIDEWHOLEWORD | FR_SHOWHELP;
    if (m_bSearchDown)
        dwFlags |= FR_DOWN;
    if (m_bMatchCase)
        dwFlags |= FR_MATCHCASE;
    auto* pDialog = new CFindReplaceDialog;
    if (!pDialog->Create(TRUE, m_strFindText, nullptr, dwFlags, this))
        return; // the dialog went with its window
    m_pFindDialog = pDialog;
    // As a modal dialog: the browser takes no input while it is open.
    if (CWnd* pTop = FindOwnerWindow(this))
        pTop->EnableWindow(FALSE);
    m_pFindDialog->EnableWindow(TRUE);
}

LRESULT CWebView::OnFindReplace(WPARAM, LPARAM lParam) {
    CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
    // The message number is shared by the whole system, so a notification that is not from this
    // view's own dialog is ignored.
    if (!pDialog || pDialog != m_pFindDialog)
        return 0;
    // Done before the dialog closes: Windows does not activate a disabled owner, and another
    // program's window could come to the front.
    if (CWnd* pTop = FindOwnerWindow(this))
        pTop->EnableWindow(TRUE);
    // Closing the dialog or searching may destroy this view, so self is tested before members are
    // used again.
    CWeakRef<CWebView> self(this);
    // A cancelled dialog skips this block, which leaves the saved search as it was.
    if (!pDialog->IsTerminating()) {
        // All answers are read before WM_CLOSE, because the dialog deletes itself with its window.
        m_bSearchDown = pDialog->SearchDown();
        m_bMatchCase = pDialog->MatchCase();
        m_bWholeWord = pDialog->MatchWholeWord();
        m_strFindText = pDialog->GetFindString();
        pDialog->SendMessage(WM_CLOSE);
        if (!self)
            return 0;
        // The page may have changed while the dialog was open.
        if (CPageElement* pElement = CurrentElement(); pElement && !m_strFindText.IsEmpty())
            pElement->Find(0, m_strFindText, m_bSearchDown, m_bMatchCase, m_bWholeWord);
        if (!self)
            return 0;
    }
    // Reached after a search and after a cancel alike; until it is cleared, OnEditFind opens no
    // new dialog.
    m_pFindDialog = nullptr;
    SetFocus();
    return 0;
}

void CWebView::OnUpdateEditFind(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CurrentElement() != nullptr);
}

void CWebView::OnEditFindNext() {
    CPageElement* pElement = CurrentElement();
    if (!pElement || m_strFindText.IsEmpty())
        return;
    // Passes 1 where the dialog's search passes 0, with the same saved text and options.
    pElement->Find(1, m_strFindText, m_bSearchDown, m_bMatchCase, m_bWholeWord);
}

void CWebView::OnUpdateEditFindNext(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CurrentElement() != nullptr && !m_strFindText.IsEmpty());
}

void CWebView::OnSavePageToDisk() {
    CWebObject* pPage = CurrentPage();
    if (!pPage)
        return;
    // The last part of the page's URL becomes the suggested name; it is empty when the URL ends in
    // "/".
    CString strPath =
        AfterLastSlash(pPage->GetUrl() && pPage->GetUrl()->GetText() ? pPage->GetUrl()->GetText() : "");
    if (PromptForSavePath(TRUE, strPath, "Save To Disk", "", "", nullptr))
        pPage->WriteBodyToFile(strPath);
}

void CWebView::OnUpdateSavePageToDisk(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CurrentElement() != nullptr);
}

void CWebView::OnLoadPageFromDisk() {
    CWebDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    CFileDialog dialog(TRUE, "htm", nullptr,
                       OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_SHOWHELP | OFN_HIDEREADONLY,
                       "HTML page (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||", this);
    // The dialog gets a pointer into the document's string, which must stay unchanged until
    // DoModal returns.
    dialog.m_ofn.lpstrInitialDir = pDoc->m_strDownloadPath;
    if (dialog.DoModal() != IDOK)
        return;
    auto pUrl = std::make_unique<CUrl>(CString("file:///") + dialog.GetPathName());
    if (pUrl->IsValid())
        pDoc->OpenURL(std::move(pUrl), FALSE, CString());
}

void CWebView::OnStop() {
    CWebDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Set before the calls below, so code that they run already sees the stop.
    pDoc->m_bStopped = TRUE;
    // Only one of the two is stopped: while a page is pending, that one is cancelled and the
    // current page is left as it is.
    if (pDoc->GetPending())
        pDoc->CancelPending();
    else if (CWebObject* pPage = pDoc->GetCurrent())
        pPage->Stop();
}

void CWebView::OnUpdateStop(CCmdUI* pCmdUI) {
    CWebDoc* pDoc = GetDocument();
    BOOL bEnable = FALSE;
    if (pDoc) {
        CPageElement* pElement = CurrentElement();
        // There is something to stop while a page is pending, or while the current page has no
        // element yet or an incomplete one.
        bEnable =
            pDoc->GetPending() != nullptr || (pDoc->GetCurrent() && (!pElement || !pElement->IsComplete()));
        // A laid-out page whose images are still arriving can be stopped too.
        if (const auto* pHtml = dynamic_cast<const CHtmlPage*>(pElement);
            pHtml && pHtml->IsRetrievingEmbedded())
            bEnable = TRUE;
    }
    pCmdUI->Enable(bEnable);
}
