// The standard controls "BUTTON", "EDIT", "STATIC", "LISTBOX" and "COMBOBOX": what they share, and
// their registration. Each control's widget and messages are in a file of its own.
#include "platform/dialog/Controls_p.h"
#include "platform/dialog/DialogManager.h"
#include "platform/user/WindowTable.h"

#include <algorithm>
#include <cstring>

using namespace orvwin;

// Holds the plumbing that the control procedures share and ties each class name to its widget
// factory and procedure. A Qt signal goes through Notify, which drops it unless the control is
// ready and no quiet change is running, and otherwise becomes WM_COMMAND for the parent. The mouse
// and context-menu helpers are asked first by a procedure; when they return true the message is
// finished and their result is the answer. The classes must be registered before a window of
// theirs is created.
DWORD orvctl::StyleOf(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord ? pRecord->dwStyle : 0;
}

void orvctl::Notify(QWidget* pWidget, WORD nCode) {
    if (!pWidget->property(kReady).toBool() || pWidget->property(kQuiet).toInt() > 0)
        return;
    HWND hCtl = HwndFromWidget(pWidget);
    HWND hParent = hCtl ? GetParent(hCtl) : nullptr;
    if (!hParent)
        return;
    // The call is synchronous: the parent's handler has run, and may have changed the control,
    // before Notify returns.
    SendMessage(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hCtl), nCode), reinterpret_cast<LPARAM>(hCtl));
}

LRESULT orvctl::CopyText(const CString& str, WPARAM cchMax, LPARAM lpBuffer) {
    if (cchMax == 0 || !lpBuffer)
        return 0;
    // One byte is kept for the terminator: a text of 10 with cchMax 5 copies 4 bytes and returns
    // 4.
    int nCopy = std::min<int>(str.GetLength(), static_cast<int>(cchMax) - 1);
    std::memcpy(reinterpret_cast<char*>(lpBuffer), str.GetString(), static_cast<size_t>(nCopy));
    reinterpret_cast<char*>(lpBuffer)[nCopy] = '\0';
    return nCopy;
}

bool orvctl::DisabledMouse(HWND hWnd, UINT nMsg, LRESULT* pResult) {
    const bool bMouse = nMsg == WM_MOUSEMOVE || (nMsg >= WM_LBUTTONDOWN && nMsg <= WM_MBUTTONUP);
    if (!bMouse || IsWindowEnabled(hWnd))
        return false;
    // The parent is told which control was hit and by which mouse message; the control itself does
    // nothing more.
    if (HWND hParent = GetParent(hWnd))
        SendMessage(hParent, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(HTNOWHERE, nMsg));
    *pResult = 0;
    return true;
}

bool orvctl::ContextMenu(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool bOwnMenu,
                         LRESULT* pResult) {
    if (nMsg != WM_CONTEXTMENU)
        return false;
    if (bOwnMenu)
        NoteDefaultHandling(hWnd, nMsg);
    else if (HWND hParent = GetParent(hWnd))
        SendMessage(hParent, WM_CONTEXTMENU, wParam, lParam);
    *pResult = 0;
    return true;
}

QByteArray orvctl::RawText(LPARAM lParam) {
    return QByteArray(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
}

int orvctl::CompareNoCase(const QByteArray& a, const QByteArray& b) {
    // Going through CString ends the comparison at the first zero byte.
    return CString(a.constData()).CompareNoCase(b.constData());
}

namespace {

// A child widget that is not hidden explicitly would appear with its parent; a control without
// WS_VISIBLE must stay hidden until ShowWindow.
WIDGETFACTORY HiddenUnlessVisible(QWidget* (*pfnMake)(QWidget*, const CREATESTRUCT&)) {
    return [pfnMake](QWidget* pParent, const CREATESTRUCT& cs) {
        QWidget* pWidget = pfnMake(pParent, cs);
        // Windows without WS_CHILD are left to whoever shows them.
        if (pWidget && (cs.style & WS_CHILD) && !(cs.style & WS_VISIBLE))
            pWidget->hide();
        return pWidget;
    };
}

} // namespace

void AfxRegisterControlClasses() {
    using namespace orvctl;
    AfxRegisterWidgetClass("BUTTON", HiddenUnlessVisible(&MakeButton), &ButtonProc);
    AfxRegisterWidgetClass("EDIT", HiddenUnlessVisible(&MakeEdit), &EditProc);
    AfxRegisterWidgetClass("STATIC", HiddenUnlessVisible(&MakeStatic), &StaticProc);
    AfxRegisterWidgetClass("LISTBOX", HiddenUnlessVisible(&MakeListBox), &ListBoxProc);
    AfxRegisterWidgetClass("COMBOBOX", HiddenUnlessVisible(&MakeComboBox), &ComboBoxProc);
    AfxRegisterCommonControlClasses();
}
