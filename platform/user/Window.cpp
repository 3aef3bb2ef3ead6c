// Window creation and destruction, relations, state, geometry, texts and painting on Qt widgets.
#include "platform/user/WindowTable.h"

#include "platform/kernel/Trace.h"
#include "platform/qtbase/QtText.h"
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

void AfxRegisterStandardControls();

namespace {

void EnsureBuiltinClasses() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (const char* pszName : {"AfxWnd", "STATIC", "Message"}) {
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
thread_local bool* t_pbWndInitTaken = nullptr;

QRect ToQRect(int x, int y, int cx, int cy) {
    return QRect(x, y, cx > 0 ? cx : 0, cy > 0 ? cy : 0);
}

// The main window's layout is brought up to date before its central widget is measured, even while hidden.
QWidget* ClientWidgetOf(QWidget* pWidget) {
    if (auto* pMain = qobject_cast<QMainWindow*>(pWidget)) {
        if (QWidget* pCentral = pMain->centralWidget()) {
            if (QLayout* pLayout = pMain->layout())
                pLayout->setGeometry(pMain->rect());
            return pCentral;
        }
    }
    return pWidget;
}

PWINDOW Checked(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return pRecord;
}

QWidget* LiveWidget(const PWINDOW& pRecord) {
    return pRecord && !pRecord->bWidgetGone ? pRecord->pWidget.data() : nullptr;
}

// Texts go to a widget's "text" property where it has one (labels, buttons, edits), else its title.
void ApplyText(const PWINDOW& pRecord) {
    QWidget* pWidget = LiveWidget(pRecord);
    if (!pWidget)
        return;
    QString text = AfxToQString(pRecord->strText);
    if (!pWidget->isWindow() && pWidget->metaObject()->indexOfProperty("text") >= 0)
        pWidget->setProperty("text", text);
    else
        pWidget->setWindowTitle(text);
}

CString ReadText(const PWINDOW& pRecord) {
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget && !pWidget->isWindow() && pWidget->metaObject()->indexOfProperty("text") >= 0)
        return AfxFromQString(pWidget->property("text").toString());
    return pRecord->strText;
}

void SendDestroyTree(const PWINDOW& pRecord) {
    pRecord->bDestroying = true;
    KillWindowTimers(pRecord->hWnd);
    SendMessage(pRecord->hWnd, WM_DESTROY, 0, 0);
    for (HWND hChild : std::vector<HWND>(pRecord->children))
        if (PWINDOW pChild = FindWindowRecord(hChild))
            SendDestroyTree(pChild);
}

void SendNcDestroyTree(const PWINDOW& pRecord) {
    for (HWND hChild : std::vector<HWND>(pRecord->children))
        if (PWINDOW pChild = FindWindowRecord(hChild))
            SendNcDestroyTree(pChild);
    SendMessage(pRecord->hWnd, WM_NCDESTROY, 0, 0);
    CWnd* pWnd = pRecord->pWnd;
    pRecord->pWnd = nullptr;
    pRecord->pfnWndProc = nullptr;
    if (pWnd)
        AfxWindowDestroyed(pRecord->hWnd, pWnd);
    if (pRecord->hWndParent)
        if (PWINDOW pParent = FindWindowRecord(pRecord->hWndParent))
            std::erase(pParent->children, pRecord->hWnd);
    RemoveWindowRecord(pRecord->hWnd);
}

} // namespace

QWidget* ClientWidgetFromHwnd(HWND hWnd) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget ? ClientWidgetOf(pWidget) : nullptr;
}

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
    pRecord->nThreadId = CurrentThreadId();
    pRecord->pQueue = CurrentQueue();
    pRecord->pClass = pClass;
    pRecord->pfnWndProc = pClass->pfnWndProc ? pClass->pfnWndProc : &DefWindowProc;
    pRecord->dwStyle = dwStyle & ~WS_VISIBLE;
    pRecord->dwExStyle = dwExStyle;
    pRecord->strText = lpWindowName;
    if (bChild) {
        pRecord->hWndParent = pParent->hWnd;
        pRecord->nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(hMenu));
    } else if (pParent) {
        // An owner is always a top-level window.
        HWND hOwner = pParent->hWnd;
        while (PWINDOW pUp = FindWindowRecord(hOwner)) {
            if (!pUp->hWndParent)
                break;
            hOwner = pUp->hWndParent;
        }
        pRecord->hWndOwner = hOwner;
    }
    const HWND hWnd = pRecord->hWnd;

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
        if (!bChild && pParentWidget && !pWidget->isWindow())
            pWidget->setWindowFlag(Qt::Window, true);
        pWidget->setAttribute(Qt::WA_DeleteOnClose, false);
        pRecord->pWidget = pWidget;
        pRecord->bOwnsWidget = true;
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
    AddWindowRecord(pRecord);
    if (pParent && bChild)
        pParent->children.push_back(hWnd);
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        HookWidget(pWidget, hWnd);
        ApplyText(pRecord);
    }
    if (pWndInit) {
        pRecord->pWnd = pWndInit;
        pWndInit->m_hWnd = hWnd;
        pWndInit->m_pfnSuper = pRecord->pfnWndProc;
        pRecord->pfnWndProc = &AfxWndProc;
        if (pbWndInitTaken)
            *pbWndInitTaken = true;
    }

    if (SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hWnd))
        return nullptr;
    RECT rc{};
    GetClientRect(hWnd, &rc);
    pRecord->lastSize = CSize(rc.right, rc.bottom);
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    if (QWidget* pWidget = LiveWidget(pRecord)) {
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
    t_pWndInit = pWnd;
    t_pbWndInitTaken = pbTaken;
}
void AfxUnhookWindowCreate() {
    t_pWndInit = nullptr;
    t_pbWndInitTaken = nullptr;
}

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
    pRecord->bDestroying = true;
    // Owned windows go first, as they would with their owner.
    for (const PWINDOW& pOther : AllWindowRecords())
        if (pOther->hWndOwner == hWnd && !pOther->bDestroying)
            DestroyWindow(pOther->hWnd);
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget && pRecord->bOwnsWidget && pWidget->isWindow())
        pWidget->hide();
    SendDestroyTree(pRecord);
    SendNcDestroyTree(pRecord);
    for (const PWINDOW& pOther : AllWindowRecords())
        if (pOther->hWndLastActivePopup == hWnd)
            pOther->hWndLastActivePopup = nullptr;
    if (pWidget) {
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

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    while (pRecord && pRecord->hWndParent) {
        if (pRecord->hWndParent == hWndParent)
            return TRUE;
        pRecord = FindWindowRecord(pRecord->hWndParent);
    }
    return FALSE;
}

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

int GetDlgCtrlID(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    return pRecord && pRecord->hWndParent ? static_cast<int>(pRecord->nID) : 0;
}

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
    if (!pRecord)
        return 0;
    DWORD dwStyle = pRecord->dwStyle;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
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
        pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        ApplyText(pRecord);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        CString text = ReadText(pRecord);
        int nCopy = std::min<int>(text.GetLength(), static_cast<int>(wParam) - 1);
        std::memcpy(reinterpret_cast<LPSTR>(lParam), text.GetString(), static_cast<size_t>(nCopy));
        reinterpret_cast<LPSTR>(lParam)[nCopy] = '\0';
        return nCopy;
    }
    case WM_GETTEXTLENGTH:
        return ReadText(pRecord).GetLength();
    case WM_CONTEXTMENU:
        // A child that does not take the menu passes it to its parent.
        if (pRecord->hWndParent)
            return SendMessage(pRecord->hWndParent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    const BOOL bWasVisible = (GetWindowStyle(hWnd) & WS_VISIBLE) != 0;
    const bool bShow = nCmdShow != SW_HIDE;
    if (bShow != (bWasVisible != 0))
        SendMessage(hWnd, WM_SHOWWINDOW, bShow, 0);
    if (!IsWindow(hWnd))
        return bWasVisible;
    pRecord->dwStyle = bShow ? pRecord->dwStyle | WS_VISIBLE : pRecord->dwStyle & ~WS_VISIBLE;
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget) {
        const bool bWindow = pWidget->isWindow();
        switch (nCmdShow) {
        case SW_HIDE:
            pWidget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            bWindow ? pWidget->showMinimized() : pWidget->show();
            break;
        case SW_SHOWMAXIMIZED:
            bWindow ? pWidget->showMaximized() : pWidget->show();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            bWindow ? pWidget->showNormal() : pWidget->show();
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            pWidget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            pWidget->show();
            pWidget->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        default:
            pWidget->show();
            break;
        }
    }
    // Showing an owned window activates it, so it becomes its owners' last active pop-up.
    if (bShow && pRecord->hWndOwner && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
        nCmdShow != SW_SHOWMINNOACTIVE) {
        for (PWINDOW pOwner = FindWindowRecord(pRecord->hWndOwner); pOwner;
             pOwner = FindWindowRecord(pOwner->hWndOwner))
            pOwner->hWndLastActivePopup = hWnd;
    }
    return bWasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return FALSE;
    if (QWidget* pWidget = LiveWidget(pRecord))
        return pWidget->isVisible();
    if (!(pRecord->dwStyle & WS_VISIBLE))
        return FALSE;
    return pRecord->hWndParent ? IsWindowVisible(pRecord->hWndParent) : TRUE;
}

BOOL IsIconic(HWND hWnd) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget && pWidget->isMinimized();
}

BOOL IsZoomed(HWND hWnd) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    return pWidget && pWidget->isMaximized();
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    const BOOL bWasDisabled = (GetWindowStyle(hWnd) & WS_DISABLED) != 0;
    pRecord->dwStyle = bEnable ? pRecord->dwStyle & ~WS_DISABLED : pRecord->dwStyle | WS_DISABLED;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        pWidget->setEnabled(bEnable != FALSE);
        // Qt disables a widget's windows with it; a window's owned windows (a modal dialog above all)
        // keep their own state, as they do in Windows.
        if (!bEnable)
            for (QObject* pObject : pWidget->children())
                if (auto* pOwned = qobject_cast<QWidget*>(pObject); pOwned && pOwned->isWindow()) {
                    // The record's own style: the widget's state is the one Qt just changed.
                    PWINDOW pOwnedRecord = FindWindowRecord(HwndFromWidget(pOwned));
                    if (pOwnedRecord && !(pOwnedRecord->dwStyle & WS_DISABLED))
                        pOwned->setEnabled(true);
                }
    }
    if (bWasDisabled == (bEnable != FALSE))
        SendMessage(hWnd, WM_ENABLE, bEnable, 0);
    return bWasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord && !(GetWindowStyle(hWnd) & WS_DISABLED);
}

HWND GetFocus() {
    if (!OnGuiThread())
        return nullptr;
    for (QWidget* pWidget = QApplication::focusWidget(); pWidget; pWidget = pWidget->parentWidget())
        if (HWND hWnd = HwndFromWidget(pWidget))
            return hWnd;
    return nullptr;
}

HWND SetFocus(HWND hWnd) {
    HWND hPrevious = GetFocus();
    if (!hWnd)
        return hPrevious;
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return nullptr;
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        if (pWidget->focusPolicy() == Qt::NoFocus)
            pWidget->setFocusPolicy(Qt::StrongFocus);
        pWidget->setFocus(Qt::OtherFocusReason);
    }
    return hPrevious;
}

HWND GetActiveWindow() {
    if (!OnGuiThread())
        return nullptr;
    return HwndFromWidget(QApplication::activeWindow());
}

HWND SetActiveWindow(HWND hWnd) {
    HWND hPrevious = GetActiveWindow();
    if (QWidget* pWidget = WidgetFromHwnd(hWnd)) {
        pWidget->window()->raise();
        pWidget->window()->activateWindow();
    }
    return hPrevious;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

BOOL BringWindowToTop(HWND hWnd) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (!IsWindow(hWnd))
        return FALSE;
    if (pWidget)
        pWidget->raise();
    return TRUE;
}

BOOL FlashWindow(HWND hWnd, BOOL bInvert) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (pWidget && bInvert)
        QApplication::alert(pWidget->window());
    return GetActiveWindow() == hWnd;
}

HWND GetLastActivePopup(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return hWnd;
    HWND hPopup = pRecord->hWndLastActivePopup;
    if (hPopup && hPopup != hWnd && IsWindowVisible(hPopup) && IsWindowEnabled(hPopup))
        return hPopup;
    // A modal widget of Qt's own that this window owns counts as well.
    if (QWidget* pWidget = LiveWidget(pRecord); pWidget && OnGuiThread()) {
        if (QWidget* pModal = QApplication::activeModalWidget(); pModal && pModal != pWidget) {
            for (QWidget* pUp = pModal->parentWidget(); pUp; pUp = pUp->parentWidget())
                if (pUp == pWidget)
                    return AttachWidget(pModal);
        }
    }
    return hWnd;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpRect)
        return FALSE;
    *lpRect = RECT{0, 0, 0, 0};
    if (QWidget* pWidget = LiveWidget(pRecord)) {
        QRect r = pWidget->isWindow() ? pWidget->frameGeometry()
                                      : QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
        *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord || !lpRect)
        return FALSE;
    *lpRect = RECT{0, 0, 0, 0};
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd))
        *lpRect = RECT{0, 0, pClient->width(), pClient->height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!Checked(hWnd) || !lpPoint)
        return FALSE;
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        QPoint p = pClient->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!Checked(hWnd) || !lpPoint)
        return FALSE;
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        QPoint p = pClient->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        *lpPoint = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    QWidget* pWidget = LiveWidget(pRecord);
    if (pWidget) {
        // Top-level coordinates include the frame, as in Windows.
        QSize frameExtra =
            pWidget->isWindow() ? pWidget->frameGeometry().size() - pWidget->size() : QSize(0, 0);
        if (!(uFlags & SWP_NOMOVE))
            pWidget->move(X, Y);
        if (!(uFlags & SWP_NOSIZE))
            pWidget->resize(std::max(0, cx - frameExtra.width()), std::max(0, cy - frameExtra.height()));
        if (!(uFlags & SWP_NOZORDER)) {
            if (hWndInsertAfter == HWND_BOTTOM)
                pWidget->lower();
            else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST)
                pWidget->raise();
            else if (QWidget* pAfter = WidgetFromHwnd(hWndInsertAfter))
                pWidget->stackUnder(pAfter);
        }
    }
    // Windows reports a size change at once, also for hidden windows; Qt may report it later, and the
    // event hook then drops the repeat.
    if (!(uFlags & SWP_NOSIZE)) {
        RECT rc{};
        GetClientRect(hWnd, &rc);
        if (pRecord->lastSize != CSize(rc.right, rc.bottom)) {
            pRecord->lastSize = CSize(rc.right, rc.bottom);
            SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        }
    }
    if (!(uFlags & SWP_NOMOVE) && pWidget && IsWindow(hWnd)) {
        QPoint pos = pWidget->isWindow() ? pWidget->geometry().topLeft() : pWidget->pos();
        if (pRecord->lastPos != CPoint(pos.x(), pos.y())) {
            pRecord->lastPos = CPoint(pos.x(), pos.y());
            SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
        }
    }
    if (IsWindow(hWnd) && (uFlags & SWP_SHOWWINDOW))
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (IsWindow(hWnd) && (uFlags & SWP_HIDEWINDOW))
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    if (bRepaint)
        InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (!Checked(hWnd))
        return FALSE;
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) != 0;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!Checked(hWnd) || !lpString || nMaxCount <= 0)
        return 0;
    return static_cast<int>(
        SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
    if (!Checked(hWnd))
        return 0;
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL) {
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    // Invalidation may come from any thread (decoder threads); the widget is only touched on its own.
    if (QWidget* pClient = ClientWidgetFromHwnd(hWnd)) {
        QRect r =
            lpRect ? QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1))
                   : QRect();
        if (OnGuiThread()) {
            lpRect ? pClient->update(r) : pClient->update();
        } else {
            QPointer<QWidget> pSafe(pClient);
            bool bWhole = lpRect == nullptr;
            QMetaObject::invokeMethod(
                pClient,
                [pSafe, r, bWhole] {
                    if (pSafe)
                        bWhole ? pSafe->update() : pSafe->update(r);
                },
                Qt::QueuedConnection);
        }
    }
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT) {
    return Checked(hWnd) != nullptr;
}

BOOL UpdateWindow(HWND hWnd) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    if (QWidget* pWidget = LiveWidget(pRecord); pWidget && OnGuiThread() && pWidget->isVisible()) {
        // Paints what is pending now, as WM_PAINT would arrive before UpdateWindow returns.
        QCoreApplication::sendPostedEvents(pWidget->window(), QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(pWidget->window()->windowHandle(), QEvent::UpdateRequest);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    PWINDOW pRecord = Checked(hWnd);
    if (!pRecord)
        return FALSE;
    QWidget* pClient = ClientWidgetFromHwnd(hWnd);
    if (!pClient || !OnGuiThread())
        return flags & RDW_INVALIDATE ? InvalidateRect(hWnd, hrgnUpdate ? nullptr : lprcUpdate, TRUE) : TRUE;
    // A region redraws the whole window: it is never less than what was asked.
    QRect r = lprcUpdate && !hrgnUpdate ? QRect(QPoint(lprcUpdate->left, lprcUpdate->top),
                                                QPoint(lprcUpdate->right - 1, lprcUpdate->bottom - 1))
                                        : pClient->rect();
    if (flags & RDW_UPDATENOW) {
        if ((flags & RDW_INVALIDATE) && pClient->isVisible())
            pClient->repaint(r);
        else
            UpdateWindow(hWnd);
    } else if (flags & RDW_INVALIDATE) {
        pClient->update(r);
    }
    return TRUE;
}
