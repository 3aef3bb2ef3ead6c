// Window creation and destruction, relations, classes and procedures on Qt widgets. Showing, focus and
// texts are in WindowState.cpp; geometry and painting in WindowGeometry.cpp.
#include "platform/user/WindowTable.h"

#include "platform/user/BackingStore_p.h"
#include "platform/user/Window_p.h"

#include "platform/gdi/GdiData.h"
#include "platform/kernel/Trace.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/BroadcastBus_p.h"
#include "platform/user/Wnd.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unistd.h>

using namespace orvwin;

// Keeps windows as records in a table keyed by handle, each holding the window procedure, styles,
// text and relations and, on the GUI thread, a Qt widget. CreateWindowEx fills a record, makes the
// widget, adds the record to the table and only then sends the creation messages. DestroyWindow
// sends WM_DESTROY from the top of the tree down, then WM_NCDESTROY from the leaves up, removing
// records as it goes. Messages that reach DefWindowProc work on the same record. A message handler
// may destroy windows, so handles are looked up again after sending.
void AfxRegisterStandardControls();

namespace {

// Runs its body once per process, whichever thread creates the first window. CreateWindowEx calls
// it before looking up a class, so the built-in names can be found from the first window on.
void EnsureBuiltinClasses() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (const char* pszName : {"AfxWnd", "STATIC", "Message"}) {
            // A class already registered under one of these names is kept.
            if (!FindWindowClass(pszName)) {
                CWindowClass cls;
                cls.strName = pszName;
                cls.pfnWndProc = &DefWindowProc;
                AddWindowClass(cls, false);
            }
        }
        // The dialog class and the standard controls (WinDialog.cpp).
        AfxRegisterStandardControls();
    });
}

// The face that CWnd::CreateEx hands to the window it is creating.
thread_local CWnd* t_pWndInit = nullptr;
// Both pointers are per thread, so a window made on another thread cannot take the face meant for
// this one.
thread_local bool* t_pbWndInitTaken = nullptr;

// Parent first, then children. The loop runs over a copy of the child list, because a WM_DESTROY
// handler may destroy children and change the list; a child already gone is no longer found and is
// skipped.
void SendDestroyTree(const PWINDOW& pRecord) {
    // Set before any message goes out: a handler that calls DestroyWindow on this window then gets
    // TRUE at once instead of starting a second teardown.
    pRecord->bDestroying = true;
    KillWindowTimers(pRecord->hWnd);
    SendMessage(pRecord->hWnd, WM_DESTROY, 0, 0);
    for (HWND hChild : std::vector<HWND>(pRecord->children))
        if (PWINDOW pChild = FindWindowRecord(hChild))
            SendDestroyTree(pChild);
}

// Children first, so a parent's record still exists when each child takes itself off the parent's
// list. That removal is also why the loop needs its own copy of the list.
void SendNcDestroyTree(const PWINDOW& pRecord) {
    for (HWND hChild : std::vector<HWND>(pRecord->children))
        if (PWINDOW pChild = FindWindowRecord(hChild))
            SendNcDestroyTree(pChild);
    SendMessage(pRecord->hWnd, WM_NCDESTROY, 0, 0);
    // The face is detached and the procedure cleared before AfxWindowDestroyed runs, as the face
    // may not outlast that call. The record is still in the table then and goes last.
    CWnd* pWnd = pRecord->pWnd;
    pRecord->pWnd = nullptr;
    pRecord->pfnWndProc = nullptr;
    if (pWnd)
        AfxWindowDestroyed(pRecord->hWnd, pWnd);
    if (pRecord->hWndParent)
        if (PWINDOW pParent = FindWindowRecord(pRecord->hWndParent))
            std::erase(pParent->children, pRecord->hWnd);
    DropBackingStore(pRecord->hWnd);
    RemoveWindowRecord(pRecord->hWnd);
}

} // namespace

// Negative sizes become 0: a width of -5 gives an empty rectangle at x, y.
QRect orvwin::ToQRect(int x, int y, int cx, int cy) {
    return QRect(x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0);
}

// The widget that stands for the client area: the central widget of a main window, otherwise the
// widget itself. Calling it on a main window also lays that window out, so it is more than a
// lookup.
QWidget* orvwin::ClientWidgetOf(QWidget* pWidget) {
    if (auto* pMain = qobject_cast<QMainWindow*>(pWidget)) {
        if (QWidget* pCentral = pMain->centralWidget()) {
            // Laid out now, as a hidden window gets no resize events: below the menu bar, as the layout
            // places it itself, or the client area would slip under the bar.
            if (QLayout* pLayout = pMain->layout()) {
                QRect rc = pMain->rect();
                if (QWidget* pMenu = pMain->menuWidget(); pMenu && !pMenu->isHidden() && !pMenu->isWindow()) {
                    // heightForWidth is negative for a widget whose height does not depend on its
                    // width; the size hint serves then.
                    int cyMenu = pMenu->heightForWidth(rc.width());
                    if (cyMenu < 0)
                        cyMenu = pMenu->sizeHint().height();
                    pMenu->setGeometry(rc.left(), rc.top(), rc.width(), cyMenu);
                    // Moves only the top edge, so the height shrinks: 800 x 600 with a 25 pixel
                    // menu leaves 800 x 575 starting at y 25.
                    rc.setTop(rc.top() + cyMenu);
                }
                pLayout->setGeometry(rc);
            }
            return pCentral;
        }
    }
    return pWidget;
}

// For functions that report a bad handle to their caller. IsWindow and IsChild use
// FindWindowRecord directly, as a dead handle is an ordinary answer there.
PWINDOW orvwin::Checked(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return pRecord;
}

// Null for a missing record, for a thread that may not touch the widget, and once the widget is
// gone. Callers here take null as "no widget" and carry on with the record alone.
QWidget* orvwin::LiveWidget(const PWINDOW& pRecord) {
    if (!pRecord || !MayTouchWidget(pRecord, "LiveWidget"))
        return nullptr;
    return !pRecord->bWidgetGone ? pRecord->pWidget.data() : nullptr;
}

// Queued even when called on the UI thread: fn runs later from the event loop, so whatever it
// captures must live until then. Without an application object fn is dropped.
void orvwin::PostToUiThread(std::function<void()> fn) {
    if (QCoreApplication* pApp = QCoreApplication::instance())
        QMetaObject::invokeMethod(pApp, std::move(fn), Qt::QueuedConnection);
}

// An embedded widget with a "text" property, such as a label or button, shows the text itself; a
// top-level widget, or one without that property, gets it as its window title.
void orvwin::ApplyText(const PWINDOW& pRecord) {
    QWidget* pWidget = LiveWidget(pRecord);
    if (!pWidget)
        return;
    QString text = AfxToQString(pRecord->strText);
    if (!pWidget->isWindow() && pWidget->metaObject()->indexOfProperty("text") >= 0)
        pWidget->setProperty("text", text);
    else
        pWidget->setWindowTitle(text);
}

// Mirrors the choice in ApplyText. The widget is asked first because its text can change without
// WM_SETTEXT, as when the user types into an edit field; strText is the fallback.
CString orvwin::ReadText(const PWINDOW& pRecord) {
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget && !pWidget->isWindow() && pWidget->metaObject()->indexOfProperty("text") >= 0)
        return AfxFromQString(pWidget->property("text").toString());
    return pRecord->strText;
}

// CreateWindowEx puts child widgets into this one, so their coordinates start below a main
// window's menu bar.
QWidget* ClientWidgetFromHwnd(HWND hWnd) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget ? ClientWidgetOf(pWidget) : nullptr;
}

// Until AddWindowRecord a failure just drops the local record. After it, undoing goes through
// DestroyWindow, since the table, the parent's child list and the widget hook know the window by
// then.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam) {
    // Taken at once, so that windows created while this one is made do not take it.
    CWnd* pWndInit = t_pWndInit;
    bool* pbWndInitTaken = t_pbWndInitTaken;
    t_pWndInit = nullptr;
    t_pbWndInitTaken = nullptr;
    EnsureBuiltinClasses();
    const CWindowClass* pClass = FindWindowClass(lpClassName ? lpClassName : "AfxWnd");
    if (!pClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    PWINDOW pParent;
    // HWND_BROADCAST as parent counts as no parent, so together with WS_CHILD it fails below.
    if (hWndParent && hWndParent != HWND_BROADCAST) {
        pParent = Checked(hWndParent);
        if (!pParent)
            return nullptr;
    }
    const bool bChild = (dwStyle & WS_CHILD) != 0;
    if (bChild && !pParent) {
        SetLastError(1406L); // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }

    auto pRecord = std::make_shared<CWindowRecord>();
    pRecord->hWnd = NewWindowHandle();
    if (!pRecord->hWnd)
        return nullptr;
    pRecord->nThreadId = CurrentThreadId();
    pRecord->pQueue = CurrentQueue();
    pRecord->pClass = pClass;
    pRecord->pfnWndProc = pClass->pfnWndProc ? pClass->pfnWndProc : &DefWindowProc;
    // WS_VISIBLE is left out because the window is not shown yet; the last step shows it, and
    // GetWindowStyle reads visibility from the widget. The CREATESTRUCT still carries the style as
    // passed.
    pRecord->dwStyle = dwStyle & ~WS_VISIBLE;
    pRecord->dwExStyle = dwExStyle;
    pRecord->strText = lpWindowName;
    if (bChild) {
        pRecord->hWndParent = pParent->hWnd;
        pRecord->nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(hMenu));
    } else if (pParent) {
        // An owner is always a top-level window.
        HWND hOwner = pParent->hWnd;
        // Given a button in a panel in a frame, this climbs from button to panel to frame and
        // stops there, as the frame has no parent.
        while (PWINDOW pUp = FindWindowRecord(hOwner)) {
            if (!pUp->hWndParent)
                break;
            hOwner = pUp->hWndParent;
        }
        pRecord->hWndOwner = hOwner;
    }
    const HWND hWnd = pRecord->hWnd;

    // Lives on this stack frame, so a WM_CREATE handler must copy what it wants to keep.
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = pClass->strName;
    cs.dwExStyle = dwExStyle;

    // On any other thread the window stays a record with a message queue and no widget.
    if (OnGuiThread()) {
        QWidget* pParentWidget = nullptr;
        if (bChild)
            pParentWidget = ClientWidgetFromHwnd(pParent->hWnd);
        else if (pRecord->hWndOwner)
            pParentWidget = WidgetFromHwnd(pRecord->hWndOwner);
        QWidget* pWidget = pClass->factory ? pClass->factory(pParentWidget, cs) : new QWidget(pParentWidget);
        if (!pWidget) {
            SetLastError(ERROR_NO_SYSTEM_RESOURCES);
            return nullptr;
        }
        // Qt embeds a widget that has a parent; the window flag makes it a separate window that
        // still belongs to its owner.
        if (!bChild && pParentWidget && !pWidget->isWindow())
            pWidget->setWindowFlag(Qt::Window, true);
        // DestroyWindow decides when the widget goes; closing alone must not delete it under a
        // live record.
        pWidget->setAttribute(Qt::WA_DeleteOnClose, false);
        // A window of the program's own hears the pointer move without a button too, as every window
        // does on Windows (WM_MOUSEMOVE and WM_SETCURSOR).
        if (!pClass->factory)
            pWidget->setMouseTracking(true);
        pRecord->pWidget = pWidget;
        pRecord->bHasWidget = true;
        pRecord->bOwnsWidget = true;
        // With x defaulted and a size of 300 x 200, the size is used and the position is left to
        // the system. With only the width defaulted, the window becomes 800 x 600 and moves to x,
        // y.
        if (x == CW_USEDEFAULT || nWidth == CW_USEDEFAULT) {
            if (nWidth == CW_USEDEFAULT || nWidth <= 0)
                pWidget->resize(800, 600);
            else
                pWidget->resize(nWidth, nHeight);
            if (x != CW_USEDEFAULT)
                pWidget->move(x, y);
        } else {
            pWidget->setGeometry(ToQRect(x, y, nWidth, nHeight));
        }
        if (dwStyle & WS_DISABLED)
            pWidget->setEnabled(false);
        else if (!bChild && pWidget->isWindow())
            pWidget->setEnabled(true); // an owned window is enabled even while its owner is disabled
        // Qt shows a child with its parent unless it was hidden explicitly; a window made without
        // WS_VISIBLE stays hidden until ShowWindow.
        if (bChild && !(dwStyle & WS_VISIBLE))
            pWidget->hide();
    }
    // Must come before the hook and WM_CREATE, which both know the window only by its handle.
    AddWindowRecord(pRecord);
    if (pParent && bChild)
        pParent->children.push_back(hWnd);
    // A process with a top-level window hears the broadcasts of the others.
    if (!bChild)
        AfxEnsureBroadcastListener();
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        HookWidget(pWidget, hWnd);
        ApplyText(pRecord);
    }
    // Attached before WM_CREATE so that the face receives that message. The class's procedure is
    // kept in m_pfnSuper, and AfxWndProc takes its place in the record.
    if (pWndInit) {
        pRecord->pWnd = pWndInit;
        pWndInit->m_hWnd = hWnd;
        pWndInit->m_pfnSuper = pRecord->pfnWndProc;
        pRecord->pfnWndProc = &AfxWndProc;
        if (pbWndInitTaken)
            *pbWndInitTaken = true;
    }

    // A result of -1 refuses the window. The error is set after DestroyWindow, which may set one
    // of its own.
    if (SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window while returning something other than -1.
    if (!IsWindow(hWnd))
        return nullptr;
    RECT rc{};
    GetClientRect(hWnd, &rc);
    pRecord->lastSize = CSize(rc.right, rc.bottom);
    NoteClientSize(pRecord, pRecord->lastSize);
    // Width goes in the low 16 bits, height in the high ones: 800 x 600 is sent as 0x02580320.
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        // For a top-level window geometry() leaves out the frame, so this is the client area's
        // place on the screen; for a child pos() is relative to its parent widget.
        QPoint pos = pWidget->isWindow() ? pWidget->geometry().topLeft() : pWidget->pos();
        pRecord->lastPos = CPoint(pos.x(), pos.y());
        SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
    }
    if (IsWindow(hWnd) && (dwStyle & WS_VISIBLE))
        ShowWindow(hWnd, SW_SHOW);
    return IsWindow(hWnd) ? hWnd : nullptr;
}

// Hands the face to the next CreateWindowEx of this thread (used by CWnd::CreateEx).
// *pbTaken becomes true when a window takes the face.
void AfxHookWindowCreate(CWnd* pWnd, bool* pbTaken) {
    // Call it on the thread that will create the window, right before CreateWindowEx: the next
    // window made there takes the face, whatever its class.
    t_pWndInit = pWnd;
    t_pbWndInitTaken = pbTaken;
}
// Withdraws a face that no window took, so that a later, unrelated window does not get it.
void AfxUnhookWindowCreate() {
    t_pWndInit = nullptr;
    t_pbWndInitTaken = nullptr;
}

// Only the creating thread may destroy a window. A call for a window already being destroyed
// returns TRUE and does nothing, which lets handlers call it freely during teardown.
BOOL DestroyWindow(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    if (pRecord->nThreadId != CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (pRecord->bDestroying)
        return TRUE;
    // Set before the owned windows go, so one of their handlers that destroys this owner does not
    // start over.
    pRecord->bDestroying = true;
    // Owned windows go first, as they would with their owner.
    for (const PWINDOW& pOther : AllWindowRecords())
        if (pOther->hWndOwner == hWnd && !pOther->bDestroying)
            DestroyWindow(pOther->hWnd);
    // Fetched now because the record leaves the table below. A top-level window is hidden first,
    // so its children do not vanish one by one on screen.
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget && pRecord->bOwnsWidget && pWidget->isWindow())
        pWidget->hide();
    SendDestroyTree(pRecord);
    SendNcDestroyTree(pRecord);
    // Other windows may remember this one as their last active pop-up; the handle is dead from
    // here on.
    for (const PWINDOW& pOther : AllWindowRecords())
        if (pOther->hWndLastActivePopup == hWnd)
            pOther->hWndLastActivePopup = nullptr;
    if (pWidget) {
        // Unhooked before hiding, so that the hide is not reported for a handle that no longer
        // exists. A widget the record does not own is only unhooked and lives on.
        UnhookWidget(pWidget);
        if (pRecord->bOwnsWidget) {
            pWidget->hide();
            // Deleting later: the widget may be inside one of its own event handlers now.
            pWidget->deleteLater();
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord != nullptr;
}

// Climbs the parent chain to any depth. Owners are not followed, and a window is not its own
// child.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    while (pRecord && pRecord->hWndParent) {
        if (pRecord->hWndParent == hWndParent)
            return TRUE;
        pRecord = FindWindowRecord(pRecord->hWndParent);
    }
    return FALSE;
}

// The parent of a child window, else the owner; null for a top-level window without one.
HWND GetParent(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return nullptr;
    return pRecord->hWndParent ? pRecord->hWndParent : pRecord->hWndOwner;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return nullptr;
    if (uCmd == GW_CHILD)
        return pRecord->children.empty() ? nullptr : pRecord->children.front();
    if (uCmd == GW_OWNER)
        return pRecord->hWndOwner;
    // Siblings are the parent's children, which CreateWindowEx appends as they are made, or all
    // windows without a parent. In a list A, B, C the next of B is C, its previous is A, and the
    // next of C is null.
    std::vector<HWND> siblings;
    if (PWINDOW pParent = FindWindowRecord(pRecord->hWndParent)) {
        siblings = pParent->children;
    } else {
        for (const PWINDOW& pOther : AllWindowRecords())
            if (!pOther->hWndParent)
                siblings.push_back(pOther->hWnd);
    }
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Searches direct children only; when ids repeat, the first in the list wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    PWINDOW pRecord = Checked(hDlg);
    if (!pRecord)
        return nullptr;
    for (HWND hChild : pRecord->children)
        if (PWINDOW pChild = FindWindowRecord(hChild))
            if (pChild->nID == static_cast<UINT>(nIDDlgItem))
                return hChild;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// 0 for a top-level window or a bad handle, which cannot be told from a child whose id is 0.
int GetDlgCtrlID(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    return pRecord && pRecord->hWndParent ? static_cast<int>(pRecord->nID) : 0;
}

// Records exist only for windows of this process, so its own process id is the answer for any
// valid handle.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    PWINDOW pRecord = Checked(hWnd);
    if (lpdwProcessId)
        *lpdwProcessId = pRecord ? static_cast<DWORD>(getpid()) : 0;
    return pRecord ? pRecord->nThreadId : 0;
}

WNDPROC GetWindowProc(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    return pRecord ? pRecord->pfnWndProc : nullptr;
}

// A null procedure is refused and the old one stays. The new procedure should pass what it does
// not handle to the returned one through CallWindowProc.
WNDPROC SetWindowProc(HWND hWnd, WNDPROC pfnNew) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !pfnNew)
        return nullptr;
    WNDPROC pfnOld = pRecord->pfnWndProc;
    pRecord->pfnWndProc = pfnNew;
    return pfnOld;
}

DWORD GetWindowStyle(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !MayTouchWidget(pRecord, "GetWindowStyle"))
        return 0;
    DWORD dwStyle = pRecord->dwStyle;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        // isVisibleTo tells whether a child would show along with its parent, so a child that was
        // not hidden itself reports WS_VISIBLE even while its frame is hidden.
        dwStyle =
            pWidget->isVisibleTo(pWidget->parentWidget()) || (pWidget->isWindow() && pWidget->isVisible())
                ? dwStyle | WS_VISIBLE
                : dwStyle & ~WS_VISIBLE;
        dwStyle = pWidget->isEnabled() ? dwStyle & ~WS_DISABLED : dwStyle | WS_DISABLED;
    }
    return dwStyle;
}

DWORD GetWindowExStyle(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    return pRecord ? pRecord->dwExStyle : 0;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam)
                         : DefWindowProc(hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    NoteDefaultHandling(hWnd, Msg);
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return 0;
    switch (Msg) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT:
        // Stored in the record as well, so a window without a widget keeps its text.
        pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        ApplyText(pRecord);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        CString text = ReadText(pRecord);
        // wParam counts the terminator: a buffer of 6 for "Hello World" receives "Hello" plus the
        // null, and the result is 5.
        int nCopy = std::min<int>(text.GetLength(), static_cast<int>(wParam) - 1);
        std::memcpy(reinterpret_cast<LPSTR>(lParam), text.GetString(), static_cast<size_t>(nCopy));
        reinterpret_cast<LPSTR>(lParam)[nCopy] = '\0';
        return nCopy;
    }
    case WM_GETTEXTLENGTH:
        return ReadText(pRecord).GetLength();
    case WM_SETFONT: {
        pRecord->hFont = reinterpret_cast<HFONT>(wParam);
        LOGFONT lf;
        // The widget's font changes only when the handle yields a complete LOGFONT. A null handle
        // is stored for WM_GETFONT but leaves the widget as it is.
        if (pRecord->hFont && GetObject(pRecord->hFont, sizeof lf, &lf) == sizeof lf)
            if (MayTouchWidget(pRecord, "WM_SETFONT") && pRecord->pWidget)
                pRecord->pWidget->setFont(AfxFontFromLogFont(lf));
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(pRecord->hFont);
    case WM_CONTEXTMENU:
        // A child that does not take the menu passes it to its parent.
        if (pRecord->hWndParent)
            return SendMessage(pRecord->hWndParent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    // Nonzero tells the sender that the background is dealt with; nothing is drawn here.
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}
