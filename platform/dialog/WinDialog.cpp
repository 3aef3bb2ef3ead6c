// The dialog manager: dialogs from templates, their procedure and modal loop, and window data. The
// functions on a dialog's items are in DialogItems.cpp.
#include "platform/dialog/DialogManager.h"

#include "platform/gdi/GdiData.h"
#include "platform/kernel/Trace.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/WindowTable.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

using namespace orvwin;

// This pair encloses the CreateWindowEx call for the dialog in AfxCreateDialogIndirect when a CWnd
// is passed in.
void AfxHookWindowCreate(CWnd* pWnd, bool* pbTaken);
void AfxUnhookWindowCreate();

namespace {

// What the dialog manager keeps per window: dialog state, and GWLP_USERDATA of any window.
struct CDialogData {
    // Set only by AfxCreateDialogIndirect. An entry made just for GWLP_USERDATA leaves it false,
    // and the dialog functions refuse such a window.
    bool bDialog = false;
    // May be null; DefDlgProc then goes straight to its default handling.
    DLGPROC pfnDlgProc = nullptr;
    // Set through DWLP_MSGRESULT and returned by DefDlgProc when the procedure answers nonzero. It
    // is not reset between messages, so a procedure must set it whenever its answer matters.
    LONG_PTR lMsgResult = 0;
    // The DWLP_USER value, for dialogs only; lUserData below is the GWLP_USERDATA value that any
    // window can have.
    LONG_PTR lUser = 0;
    LONG_PTR lUserData = 0;
    // 0 means that there is no default button.
    UINT nDefID = 0;
    // Pixels for 4 horizontal and 8 vertical dialog units, measured from the dialog's font at
    // creation.
    SIZE baseUnits{0, 0};
    // Tells EndDialog whether a modal loop has to be woken or the window just hidden.
    bool bModal = false;
    // Can become true before the modal loop starts, when WM_INITDIALOG calls EndDialog, so it is
    // tested before showing and before looping.
    bool bEnded = false;
    // Meaningful only once bEnded is true.
    INT_PTR nResult = 0;
    // Points to a loop on the stack of AfxRunModalDialog and does not own it; null outside that
    // loop and on threads that use GetMessage instead.
    QPointer<QEventLoop> pLoop;
};
// Shared so that code holding the state can go on reading it after WM_NCDESTROY has removed the
// map entry, as AfxRunModalDialog does for the result.
typedef std::shared_ptr<CDialogData> PDIALOGDATA;

// Allocated once and not freed, so the mutex is still usable while static objects are destroyed at
// program exit. The map below does the same.
std::mutex& DataMutex() {
    static std::mutex* s_pMutex = new std::mutex;
    return *s_pMutex;
}
std::map<HWND, PDIALOGDATA>& DataMap() {
    static auto* s_pMap = new std::map<HWND, PDIALOGDATA>;
    return *s_pMap;
}

// The lock covers the lookup, not the fields of the entry returned. A window without an entry
// gives null and none is made.
PDIALOGDATA FindData(HWND hWnd) {
    std::lock_guard lock(DataMutex());
    auto it = DataMap().find(hWnd);
    return it != DataMap().end() ? it->second : nullptr;
}

// Returns the existing entry or adds one. FindWindowRecord is called with the lock held, so it
// must not come back into these functions: std::mutex is not recursive. Dialog entries are spared
// by the sweep because DefDlgProc drops them itself.
PDIALOGDATA MakeData(HWND hWnd) {
    std::lock_guard lock(DataMutex());
    auto& map = DataMap();
    auto it = map.find(hWnd);
    if (it != map.end())
        return it->second;
    // Entries of windows that are gone (user data of plain windows) are dropped here.
    for (auto itOld = map.begin(); itOld != map.end();)
        itOld = (!itOld->second->bDialog && !FindWindowRecord(itOld->first)) ? map.erase(itOld)
                                                                             : std::next(itOld);
    auto pData = std::make_shared<CDialogData>();
    map[hWnd] = pData;
    return pData;
}

void DropData(HWND hWnd) {
    std::lock_guard lock(DataMutex());
    DataMap().erase(hWnd);
}

// The dialog's own widget: Enter and Esc become the default button's and Cancel's commands, as the
// dialog manager's keyboard handling does.
class CDialogWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override {
        const HWND hDlg = HwndFromWidget(this);
        // Shift is not in the mask, so Shift+Enter works like Enter, while combinations with Ctrl
        // or Alt go on to Qt.
        if (!hDlg || (pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget::keyPressEvent(pEvent);
            return;
        }
        int nID = 0;
        if (pEvent->key() == Qt::Key_Escape) {
            nID = IDCANCEL;
        } else if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
            // A push button with the focus is the default button for the moment.
            QWidget* pFocus = QApplication::focusWidget();
            HWND hFocus = pFocus && qobject_cast<QPushButton*>(pFocus) ? HwndFromWidget(pFocus) : nullptr;
            // A focused button outside this dialog does not count; the default button is used
            // then.
            if (hFocus && IsChild(hDlg, hFocus)) {
                nID = GetDlgCtrlID(hFocus);
            } else {
                // Asked by message so that the dialog procedure can give its own answer. The ID is
                // in the low word and DC_HASDEFID in the high word; without that mark Enter means
                // IDOK.
                DWORD dwDef = static_cast<DWORD>(SendMessage(hDlg, DM_GETDEFID, 0, 0));
                nID = HIWORD(dwDef) == DC_HASDEFID ? LOWORD(dwDef) : IDOK;
            }
        } else {
            QWidget::keyPressEvent(pEvent);
            return;
        }
        // A disabled button swallows the key. A missing one does not: the command is still sent
        // with a null handle, so Esc works in a dialog without a Cancel button.
        HWND hCtl = GetDlgItem(hDlg, nID);
        if (hCtl && !IsWindowEnabled(hCtl))
            return;
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(hCtl));
    }
};

QWidget* MakeDialogWidget(QWidget* pParent, const CREATESTRUCT& cs) {
    if (cs.style & WS_CHILD) {
        auto* pWidget = new CDialogWidget(pParent);
        // Qt shows child widgets together with their parent unless they were hidden explicitly.
        if (!(cs.style & WS_VISIBLE))
            pWidget->hide();
        return pWidget;
    }
    Qt::WindowFlags flags = Qt::Dialog;
    // WS_CAPTION consists of two bits, and either of them is enough to keep the window frame.
    if (!(static_cast<DWORD>(cs.style) & WS_CAPTION))
        flags |= Qt::FramelessWindowHint;
    return new CDialogWidget(pParent, flags);
}

// Messages whose answer is the dialog procedure's return value rather than DWLP_MSGRESULT.
bool ReturnsDirectly(UINT nMsg) {
    switch (nMsg) {
    case WM_INITDIALOG:
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
    case 0x0037: // WM_QUERYDRAGICON
        return true;
    default:
        // The procedure answers these with a brush handle as its return value, which lMsgResult
        // must not replace.
        return nMsg >= 0x0132 && nMsg <= 0x0138; // WM_CTLCOLOR...
    }
}

// Multiplies in 64 bits to avoid overflow and adds half the divisor to round: 7 units at base 6
// give (42 + 2) / 4 = 11. A zero divisor gives 0.
int MulDivRound(int a, int b, int c) {
    return c ? static_cast<int>((static_cast<long long>(a) * b + (c / 2)) / c) : 0;
}

// Looks at direct children only. With no match, WM_INITDIALOG gets a null handle and the dialog
// manager sets no focus.
HWND FirstTabStop(HWND hDlg) {
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD dw = GetWindowStyle(h);
        if ((dw & WS_TABSTOP) && (dw & WS_VISIBLE) && !(dw & WS_DISABLED))
            return h;
    }
    return nullptr;
}

} // namespace

void AfxRegisterStandardControls() {
    static std::once_flag s_once;
    // Every dialog creation calls this, from any thread; call_once registers the classes a single
    // time and makes simultaneous callers wait until that is done.
    std::call_once(s_once, [] {
        AfxRegisterWidgetClass(WC_DIALOG, &MakeDialogWidget, &DefDlgProc);
        AfxRegisterControlClasses();
    });
}

SIZE AfxGetDialogBaseUnits(LPCSTR lpszFace, WORD wPointSize) {
    // Fonts cannot be measured without a GUI application, so fixed units stand in.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return SIZE{8, 16};
    QFontMetrics metrics(AfxDialogFont(lpszFace, wPointSize));
    const int nWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages the 52 letters with rounding: a total of 338 gives 338 / 26 = 13, then (13 + 1) / 2
    // = 7.
    return SIZE{(nWidth / 26 + 1) / 2, metrics.height()};
}

LONG GetDialogBaseUnits() {
    // Measures with no face name and 8 points, so the result can differ from the units of a dialog
    // that has its own font.
    SIZE size = AfxGetDialogBaseUnits(nullptr, 8);
    return static_cast<LONG>(MAKELONG(size.cx, size.cy));
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    PDIALOGDATA pData = FindData(hDlg);
    if (!pData || !pData->bDialog || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The dialog's own units are used, so the result fits its controls. With a base of 6 by 13, x
    // 50 becomes 75 and y 14 becomes 23.
    const SIZE base = pData->baseUnits;
    lpRect->left = MulDivRound(lpRect->left, base.cx, 4);
    lpRect->right = MulDivRound(lpRect->right, base.cx, 4);
    lpRect->top = MulDivRound(lpRect->top, base.cy, 8);
    lpRect->bottom = MulDivRound(lpRect->bottom, base.cy, 8);
    return TRUE;
}

const ORV_DLGTEMPLATE* AfxFindDialogTemplate(HINSTANCE hInstance, LPCSTR lpTemplateName) {
    if (!lpTemplateName)
        return nullptr;
    UINT nID = 0;
    if (IS_INTRESOURCE(lpTemplateName)) {
        nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpTemplateName));
    } else if (lpTemplateName[0] == '#') {
        char* pEnd = nullptr;
        unsigned long n = std::strtoul(lpTemplateName + 1, &pEnd, 10);
        // Refuses "#" without digits, trailing characters as in "#12x", and numbers that do not
        // fit in 16 bits; "#102" gives 102.
        if (pEnd == lpTemplateName + 1 || *pEnd != '\0' || n > 0xFFFF)
            return nullptr;
        nID = static_cast<UINT>(n);
    } else {
        // Templates are found by number only, so any other name fails.
        return nullptr;
    }
    return FindDialogTemplate(hInstance ? hInstance : GetModuleHandle(nullptr), nID);
}

HWND AfxDialogOwner(HWND hWndParent) {
    // Climbs out of child windows to the first window that is not one, so that a modal dialog
    // disables the whole window and not a control inside it. Null stays null.
    HWND hOwner = hWndParent;
    while (hOwner && (GetWindowStyle(hOwner) & WS_CHILD))
        hOwner = GetParent(hOwner);
    return hOwner;
}

HWND AfxCreateDialogIndirect(HINSTANCE hInstance, const ORV_DLGTEMPLATE* pTemplate, HWND hWndParent,
                             DLGPROC pfnDlgProc, LPARAM lInitParam, CWnd* pWndInit, bool bModal) {
    if (!pTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Must come before CreateWindowEx, which needs WC_DIALOG and the control classes to be
    // registered.
    AfxRegisterStandardControls();
    const DWORD dwStyle = pTemplate->dwStyle;
    const bool bChild = (dwStyle & WS_CHILD) != 0;
    // The same face and size are given to the widget below, so the layout and the displayed text
    // agree.
    const SIZE base = AfxGetDialogBaseUnits(pTemplate->pszFontFace, pTemplate->wPointSize);
    int x = MulDivRound(pTemplate->x, base.cx, 4);
    int y = MulDivRound(pTemplate->y, base.cy, 8);
    const int cx = MulDivRound(pTemplate->cx, base.cx, 4);
    const int cy = MulDivRound(pTemplate->cy, base.cy, 8);
    HWND hOwner = bChild ? hWndParent : AfxDialogOwner(hWndParent);
    if (!bChild) {
        if (dwStyle & DS_CENTER) {
            // Stands in when there is no GUI application or no screen: a dialog 400 wide then gets
            // x = (1024 - 400) / 2 = 312.
            QRect area(0, 0, 1024, 768);
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                QGuiApplication::primaryScreen())
                area = QGuiApplication::primaryScreen()->availableGeometry();
            x = area.left() + (area.width() - cx) / 2;
            y = area.top() + (area.height() - cy) / 2;
        } else if (hOwner && !(dwStyle & DS_ABSALIGN)) {
            // A pop-up's position counts from its owner's client area.
            POINT pt{x, y};
            ClientToScreen(hOwner, &pt);
            x = pt.x;
            y = pt.y;
        }
    }

    bool bTaken = false;
    // Hooked for this one call only, so that the controls created later are not taken for the
    // dialog's window.
    if (pWndInit)
        AfxHookWindowCreate(pWndInit, &bTaken);
    // Created without WS_VISIBLE, so nothing appears before the controls exist and WM_INITDIALOG
    // has run. Messages sent during this call find no dialog data yet, so DefDlgProc does not pass
    // them to the dialog procedure.
    HWND hDlg = CreateWindowEx(pTemplate->dwExStyle, WC_DIALOG,
                               pTemplate->pszCaption ? pTemplate->pszCaption : "", dwStyle & ~WS_VISIBLE, x,
                               y, cx, cy, bChild ? hWndParent : hOwner, nullptr, hInstance, nullptr);
    if (pWndInit)
        AfxUnhookWindowCreate();
    if (!hDlg)
        return nullptr;

    // Has to be filled in before the controls and WM_INITDIALOG, which may already lead to calls
    // of EndDialog or MapDialogRect.
    PDIALOGDATA pData = MakeData(hDlg);
    pData->bDialog = true;
    pData->pfnDlgProc = pfnDlgProc;
    pData->baseUnits = base;
    pData->bModal = bModal;
    // The controls inherit this font from the dialog's widget as long as they set none of their
    // own.
    if (QWidget* pWidget = WidgetFromHwnd(hDlg))
        pWidget->setFont(AfxDialogFont(pTemplate->pszFontFace, pTemplate->wPointSize));

    for (int i = 0; i < pTemplate->nItems && pTemplate->pItems; ++i) {
        const ORV_DLGITEM& item = pTemplate->pItems[i];
        const int ix = MulDivRound(item.x, base.cx, 4);
        const int iy = MulDivRound(item.y, base.cy, 8);
        const int icx = MulDivRound(item.cx, base.cx, 4);
        const int icy = MulDivRound(item.cy, base.cy, 8);
        HWND hCtl = CreateWindowEx(
            item.dwExStyle, item.pszClass, item.pszText ? item.pszText : "", item.dwStyle | WS_CHILD, ix, iy,
            icx, icy, hDlg, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.nID)), hInstance, nullptr);
        if (!hCtl) {
            // A control of a class nobody registered leaves a gap rather than no dialog at all.
            TRACE("Dialog %u: control %u of class \"%s\" not created (error %u)\n", pTemplate->nID, item.nID,
                  item.pszClass ? item.pszClass : "", static_cast<unsigned>(GetLastError()));
            continue;
        }
        // The first default push button in the template wins; later ones leave nDefID alone.
        // CompareNoCase returns 0 for a match, hence the negation.
        if (item.pszClass && !CString(item.pszClass).CompareNoCase("BUTTON") &&
            (item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON && pData->nDefID == 0)
            pData->nDefID = item.nID;
        // Creating a control runs code that may destroy the dialog, and the remaining controls
        // would then have no parent.
        if (!IsWindow(hDlg))
            return nullptr;
    }

    HWND hFocus = FirstTabStop(hDlg);
    LRESULT lFocus = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(hFocus), lInitParam);
    if (!IsWindow(hDlg))
        return nullptr;
    // A nonzero answer leaves the focus to the dialog manager; 0 means the procedure has set it.
    // The control is checked again because WM_INITDIALOG may have destroyed it.
    if (lFocus && hFocus && IsWindow(hFocus))
        SetFocus(hFocus);
    // A modal dialog is shown by AfxRunModalDialog instead, and one already ended during
    // WM_INITDIALOG stays hidden.
    if (!bModal && (dwStyle & WS_VISIBLE) && !pData->bEnded)
        ShowWindow(hDlg, SW_SHOW);
    return hDlg;
}

INT_PTR AfxRunModalDialog(HWND hDlg, HWND hWndOwner) {
    PDIALOGDATA pData = FindData(hDlg);
    if (!pData || !pData->bDialog)
        return -1;
    // Set here too, for a dialog that was not created as modal: EndDialog must wake the loop and
    // not merely hide the window.
    pData->bModal = true;
    // Remembers whether this call disables the owner. One that was already disabled, say by an
    // outer dialog, must not be enabled at the end.
    const bool bDisableOwner = hWndOwner && IsWindow(hWndOwner) && IsWindowEnabled(hWndOwner);
    if (bDisableOwner)
        EnableWindow(hWndOwner, FALSE);
    // A dialog that ended during WM_INITDIALOG skips the showing and the loop, and its result is
    // returned directly.
    if (!pData->bEnded && IsWindow(hDlg)) {
        ShowWindow(hDlg, SW_SHOW);
        if (OnGuiThread()) {
            QEventLoop loop;
            pData->pLoop = &loop;
            // Checked again because showing the window may have ended the dialog, and a quit()
            // sent before exec() has no effect on the loop.
            if (!pData->bEnded && IsWindow(hDlg))
                loop.exec(QEventLoop::DialogExec);
            pData->pLoop = nullptr;
        } else {
            MSG msg;
            // The condition is tested only between messages, which is why EndDialog posts a
            // WM_NULL to get past a waiting GetMessage.
            while (!pData->bEnded && IsWindow(hDlg)) {
                BOOL bGot = GetMessage(&msg, nullptr, 0, 0);
                if (bGot == 0) {
                    // The quit request belongs to the outer loop.
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    break;
                }
                if (bGot == -1)
                    break;
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // The owner comes back before the dialog goes, so that it takes the activation.
    if (bDisableOwner && IsWindow(hWndOwner))
        EnableWindow(hWndOwner, TRUE);
    // Without an EndDialog, for example when the window was destroyed or a quit message arrived,
    // the result is -1.
    const INT_PTR nResult = pData->bEnded ? pData->nResult : -1;
    // EndDialog does not destroy a modal dialog, so that happens here; WM_NCDESTROY then drops its
    // data.
    if (IsWindow(hDlg))
        DestroyWindow(hDlg);
    return nResult;
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const ORV_DLGTEMPLATE* lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return AfxCreateDialogIndirect(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, nullptr,
                                   false);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
    const ORV_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(hInstance, lpTemplateName);
    if (!pTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParam(hInstance, pTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, const ORV_DLGTEMPLATE* lpTemplate, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    // Resolved once, so that the window the dialog is created for is also the one disabled while
    // it runs.
    HWND hOwner = AfxDialogOwner(hWndParent);
    HWND hDlg =
        AfxCreateDialogIndirect(hInstance, lpTemplate, hOwner, lpDialogFunc, dwInitParam, nullptr, true);
    // A failed creation gives -1, which a caller cannot tell from a dialog ended with -1.
    if (!hDlg)
        return -1;
    return AfxRunModalDialog(hDlg, hOwner);
}

INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                       LPARAM dwInitParam) {
    const ORV_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(hInstance, lpTemplateName);
    if (!pTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParam(hInstance, pTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    PDIALOGDATA pData = FindData(hDlg);
    if (!pData || !pData->bDialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only records the result and stops the loop, so the dialog procedure can go on using its
    // window after the call. A modeless dialog is just hidden, and its creator still has to
    // destroy it. Calling again replaces the result.
    pData->bEnded = true;
    pData->nResult = nResult;
    if (pData->pLoop)
        pData->pLoop->quit();
    else if (!pData->bModal)
        ShowWindow(hDlg, SW_HIDE);
    else
        PostMessage(hDlg, WM_NULL, 0, 0); // wakes a worker thread's modal loop
    return TRUE;
}

LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The local shared pointer keeps the data alive even if the dialog procedure destroys the
    // dialog during the call.
    PDIALOGDATA pData = FindData(hDlg);
    if (pData && pData->pfnDlgProc) {
        INT_PTR nAnswer = pData->pfnDlgProc(hDlg, Msg, wParam, lParam);
        // Returned even when 0, because here 0 is an answer of its own: it tells
        // AfxCreateDialogIndirect to leave the focus alone.
        if (Msg == WM_INITDIALOG)
            return nAnswer;
        if (nAnswer) {
            if (ReturnsDirectly(Msg))
                return nAnswer;
            return pData->lMsgResult;
        }
    }
    switch (Msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // Closing is Cancel, unless the Cancel button is there and disabled.
        HWND hCancel = GetDlgItem(hDlg, IDCANCEL);
        // Without a Cancel button the command is posted with a null handle, so the dialog
        // procedure has to handle IDCANCEL for closing to work.
        if (!hCancel || IsWindowEnabled(hCancel))
            PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(hCancel));
        return 0;
    }
    case DM_GETDEFID:
        // An ID of 100 is returned as 100 in the low word with DC_HASDEFID in the high word; a
        // plain 0 makes Enter fall back to IDOK.
        if (pData && pData->nDefID)
            return static_cast<LRESULT>(MAKELONG(pData->nDefID, DC_HASDEFID));
        return 0;
    case DM_SETDEFID:
        if (pData)
            pData->nDefID = static_cast<UINT>(wParam);
        return TRUE;
    case WM_NCDESTROY:
        if (pData) {
            // Stops the modal loop of a dialog destroyed without EndDialog, which would otherwise
            // wait for a window that is gone.
            if (pData->pLoop)
                pData->pLoop->quit();
            DropData(hDlg);
        }
        return DefWindowProc(hDlg, Msg, wParam, lParam);
    default:
        return DefWindowProc(hDlg, Msg, wParam, lParam);
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR lOld = 0;
    switch (nIndex) {
    case GWL_STYLE: {
        lOld = static_cast<LONG_PTR>(GetWindowStyle(hWnd));
        // The visible bit is not stored, so this call cannot show or hide a window that way. The
        // style is read back through GetWindowStyle for the comparison below.
        pRecord->dwStyle = static_cast<DWORD>(dwNewLong) & ~WS_VISIBLE;
        STYLESTRUCT ss{static_cast<DWORD>(lOld), GetWindowStyle(hWnd)};
        // Sent only for a real change. The structure is on the stack, which is enough because
        // SendMessage returns after the message is handled.
        if (ss.styleOld != ss.styleNew)
            SendMessage(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
        return lOld;
    }
    case GWL_EXSTYLE: {
        lOld = static_cast<LONG_PTR>(pRecord->dwExStyle);
        pRecord->dwExStyle = static_cast<DWORD>(dwNewLong);
        STYLESTRUCT ss{static_cast<DWORD>(lOld), pRecord->dwExStyle};
        if (ss.styleOld != ss.styleNew)
            SendMessage(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE),
                        reinterpret_cast<LPARAM>(&ss));
        return lOld;
    }
    case GWL_ID:
        lOld = static_cast<LONG_PTR>(pRecord->nID);
        pRecord->nID = static_cast<UINT>(dwNewLong);
        return lOld;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(SetWindowProc(hWnd, reinterpret_cast<WNDPROC>(dwNewLong)));
    case GWLP_USERDATA: {
        // A plain window has no entry until its user data is first set, so one is made here if
        // needed.
        PDIALOGDATA pData = MakeData(hWnd);
        lOld = pData->lUserData;
        pData->lUserData = dwNewLong;
        return lOld;
    }
    default:
        break;
    }
    // The remaining indexes belong to dialogs only; any other window gets ERROR_INVALID_INDEX.
    PDIALOGDATA pData = FindData(hWnd);
    if (!pData || !pData->bDialog) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (nIndex) {
    case DWLP_MSGRESULT:
        lOld = pData->lMsgResult;
        pData->lMsgResult = dwNewLong;
        return lOld;
    case DWLP_DLGPROC:
        lOld = reinterpret_cast<LONG_PTR>(pData->pfnDlgProc);
        // Applies from the next message on, as DefDlgProc reads the pointer anew each time.
        pData->pfnDlgProc = reinterpret_cast<DLGPROC>(dwNewLong);
        return lOld;
    case DWLP_USER:
        lOld = pData->lUser;
        pData->lUser = dwNewLong;
        return lOld;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(GetWindowStyle(hWnd));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(pRecord->dwExStyle);
    case GWL_ID:
        return static_cast<LONG_PTR>(pRecord->nID);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(GetWindowProc(hWnd));
    default:
        break;
    }
    PDIALOGDATA pData = FindData(hWnd);
    // Reading makes no entry: user data that was never set is 0, and no error is recorded.
    if (nIndex == GWLP_USERDATA)
        return pData ? pData->lUserData : 0;
    if (!pData || !pData->bDialog) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    switch (nIndex) {
    case DWLP_MSGRESULT:
        return pData->lMsgResult;
    case DWLP_DLGPROC:
        return reinterpret_cast<LONG_PTR>(pData->pfnDlgProc);
    case DWLP_USER:
        return pData->lUser;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    // Only a LONG passes through in either direction, so values of pointer size need
    // SetWindowLongPtr and GetWindowLongPtr.
    return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, dwNewLong));
}

LONG GetWindowLong(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex));
}
