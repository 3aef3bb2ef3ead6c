// Turns the Qt events of a window's widget into window messages, and gives foreign widgets a handle.
#include "platform/user/WindowTable.h"

#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/BackingStore_p.h"
#include "platform/user/Cursor_p.h"
#include "platform/user/KeyState.h"
#include "platform/user/Window_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cctype>
#include <vector>

using namespace orvwin;

namespace {

// Builds the low word of a mouse message's wParam. Alt is not included, as there is no MK_ flag
// for it.
UINT KeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    UINT n = 0;
    if (buttons & Qt::LeftButton)
        n |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        n |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        n |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        n |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        n |= MK_CONTROL;
    return n;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
    const bool bRight = button == Qt::RightButton;
    switch (type) {
    case QEvent::MouseButtonPress:
        return bRight ? WM_RBUTTONDOWN : button == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return bRight ? WM_RBUTTONUP : button == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        return bRight ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default:
        return WM_MOUSEMOVE;
    }
}

// Virtual-key codes: letters and digits are their upper-case characters; the rest by table.
UINT VirtualKey(int nKey) {
    // Qt's codes for these keys equal their ASCII characters, as the virtual-key codes do, so the
    // number passes through unchanged: Key_A is 0x41 in both.
    if ((nKey >= Qt::Key_A && nKey <= Qt::Key_Z) || (nKey >= Qt::Key_0 && nKey <= Qt::Key_9))
        return static_cast<UINT>(nKey);
    // Both sets number the function keys in sequence, so the offset from F1 is enough: F5 is 0x70
    // + 4 = 0x74.
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F24)
        return 0x70 + static_cast<UINT>(nKey - Qt::Key_F1);
    switch (nKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    // Both keys share one code, so the way back in QtKeyFromVirtual yields Key_Return for either.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Menu:
        return 0x5D;
    // Zero means no virtual key. The event filter then sends no WM_KEYDOWN or WM_KEYUP, but may
    // still send WM_CHAR for the key's text.
    default:
        return 0;
    }
}

// The key state that a modifier key's own press or release leaves, which some displays report late.
Qt::KeyboardModifiers KeyModifiers(Qt::KeyboardModifiers modifiers, UINT nVirtual, bool bDown) {
    // If Shift goes down while the event's modifiers do not show it yet, the flag is set here; on
    // its release the flag is cleared even if still reported. Other keys leave the modifiers as
    // they came.
    const Qt::KeyboardModifier own = nVirtual == VK_SHIFT     ? Qt::ShiftModifier
                                     : nVirtual == VK_CONTROL ? Qt::ControlModifier
                                     : nVirtual == VK_MENU    ? Qt::AltModifier
                                                              : Qt::NoModifier;
    if (own != Qt::NoModifier)
        modifiers.setFlag(own, bDown);
    return modifiers;
}

// The filter calls this before it sends an event's messages, so the noted state is already that
// event's when a handler runs.
void NoteModifiers(Qt::KeyboardModifiers modifiers) {
    AfxNoteKeyState(modifiers & Qt::ShiftModifier ? TRUE : FALSE,
                    modifiers & Qt::ControlModifier ? TRUE : FALSE,
                    modifiers & Qt::AltModifier ? TRUE : FALSE);
}

// A mouse context menu waits for the right button's release, whose default handling asks for it.
HWND g_hContextPending = nullptr;
// In screen coordinates, and meaningful only while g_hContextPending names a window.
QPoint g_ptContext;
// The window that the right button went down in, until it comes up.
HWND g_hRightButtonDown = nullptr;

// One instance filters the events of every hooked widget and finds the window anew for each event.
// Returning true ends the event here; returning false lets the widget handle it as well. Many
// cases return !bDefault, so an event whose message the window took does not reach the widget a
// second time.
class CWidgetHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        auto* pWidget = static_cast<QWidget*>(pObject);
        PWINDOW pRecord = FindWindowRecord(pWidget);
        // Events of a widget without a live record go straight to Qt. This also keeps messages
        // from a window that is already being destroyed.
        if (!pRecord || pRecord->bDestroying || pRecord->pWidget != pWidget)
            return false;
        const HWND hWnd = pRecord->hWnd;
        bool bDefault = true;
        switch (pEvent->type()) {
        case QEvent::Close:
            // A foreign widget closes its own way; its window goes when the widget does.
            if (!pRecord->bOwnsWidget)
                return false;
            SendFromQt(hWnd, WM_CLOSE, 0, 0, &bDefault);
            // The window decides: DefWindowProc destroys it, a handler that declines keeps it.
            pEvent->ignore();
            return true;
        case QEvent::Resize: {
            // The client rectangle is measured rather than read from the event, because
            // CCentralWidgetHook sends a resize whose old and new sizes are equal. If a status bar
            // grows in a window that keeps its size, the event shows no change but the client area
            // does.
            RECT rc{};
            GetClientRect(hWnd, &rc);
            if (pRecord->lastSize != CSize(rc.right, rc.bottom)) {
                // Stored before WM_SIZE is sent, so that a resize caused by the handler is
                // compared with the new size and does not repeat the message.
                pRecord->lastSize = CSize(rc.right, rc.bottom);
                NoteClientSize(pRecord, pRecord->lastSize);
                UINT nType = pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendFromQt(hWnd, WM_SIZE, nType, MAKELPARAM(rc.right, rc.bottom), &bDefault);
            }
            return false;
        }
        case QEvent::Move: {
            // For a top-level widget pos() includes the frame, while geometry() starts at the area
            // inside it, which is the position WM_MOVE reports. A child has no such frame, so
            // pos() serves.
            QPoint pos = pWidget->isWindow() ? pWidget->geometry().topLeft() : pWidget->pos();
            if (pRecord->lastPos != CPoint(pos.x(), pos.y())) {
                pRecord->lastPos = CPoint(pos.x(), pos.y());
                SendFromQt(hWnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()), &bDefault);
            }
            return false;
        }
        case QEvent::WindowStateChange:
            // Restoring and maximizing are not reported here; they reach the window through the
            // Resize case when the client size changes.
            if (pWidget->isMinimized())
                SendFromQt(hWnd, WM_SIZE, SIZE_MINIMIZED, 0, &bDefault);
            return false;
        case QEvent::Paint:
            // A window with a backing image paints into the image and shows it.
            if (PaintFromBackingStore(hWnd, pWidget, static_cast<QPaintEvent*>(pEvent)->region()))
                return true;
            // The widget's own painting runs only when the window left WM_PAINT to the default.
            SendFromQt(hWnd, WM_PAINT, 0, 0, &bDefault);
            return !bDefault;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            NoteModifiers(pMouse->modifiers());
            NoteMouseWindow(hWnd);
            // The event's point is relative to the hooked widget, but messages carry client
            // coordinates. If the client widget starts at (0, 20) inside a main window, the point
            // (10, 50) is sent as (10, 30).
            QPoint p = pMouse->position().toPoint();
            if (QWidget* pClient = ClientWidgetFromHwnd(hWnd); pClient && pClient != pWidget)
                p = pClient->mapFrom(pWidget, p);
            // The window picks its cursor before each move; under a capture the cursor stays as it is.
            if (pEvent->type() == QEvent::MouseMove && !GetCapture()) {
                // A separate flag keeps the answer to WM_SETCURSOR from deciding what happens to
                // the move itself.
                bool bCursorDefault = true;
                BeginSetCursor(hWnd);
                SendFromQt(hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), &bCursorDefault);
                // Ends the cursor choice before the window check, so the pair stays balanced even
                // when the handler destroyed the window. In that case the event stops here, since
                // its widget may be gone too.
                EndSetCursor();
                if (!IsWindow(hWnd))
                    return true;
            }
            // The note of the right button is updated before the message goes out, so a context
            // menu event that arrives while a handler runs already sees the new state.
            const UINT nMessage = MouseMessage(pEvent->type(), pMouse->button());
            if (nMessage == WM_RBUTTONDOWN)
                g_hRightButtonDown = hWnd;
            else if (nMessage == WM_RBUTTONUP)
                g_hRightButtonDown = nullptr;
            SendFromQt(hWnd, nMessage, KeyFlags(pMouse->modifiers(), pMouse->buttons() | pMouse->button()),
                       MAKELPARAM(p.x(), p.y()), &bDefault);
            // Delivers the menu request that the ContextMenu case held back. The pending mark is
            // cleared first, so a handler that runs its own event loop cannot have it delivered
            // twice. The window must still exist and must have left WM_RBUTTONUP to the default.
            if (nMessage == WM_RBUTTONUP && g_hContextPending == hWnd) {
                g_hContextPending = nullptr;
                if (bDefault && IsWindow(hWnd)) {
                    bool bContextDefault = true;
                    SendFromQt(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                               MAKELPARAM(g_ptContext.x(), g_ptContext.y()), &bContextDefault);
                }
            }
            return !bDefault;
        }
        case QEvent::Wheel: {
            auto* pWheel = static_cast<QWheelEvent*>(pEvent);
            NoteModifiers(pWheel->modifiers());
            // Only vertical turns are translated. A purely horizontal one has a y of 0 and is left
            // to the widget.
            const int nDelta = pWheel->angleDelta().y();
            if (nDelta == 0)
                return false;
            // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, so
            // the point is not mapped to the client widget.
            const QPoint p = pWheel->globalPosition().toPoint();
            // The casts keep the sign in 16 bits: a step of -120 becomes 0xFF88 in the high word,
            // which a handler reads back as a signed short.
            const WPARAM wParam = MAKEWPARAM(KeyFlags(pWheel->modifiers(), pWheel->buttons()),
                                             static_cast<WORD>(static_cast<short>(nDelta)));
            SendFromQt(hWnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(p.x(), p.y()), &bDefault);
            return !bDefault;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            const bool bDown = pEvent->type() == QEvent::KeyPress;
            UINT nVirtual = VirtualKey(pKey->key());
            // The corrected modifiers are noted first, so the press of Shift itself already counts
            // as Shift being down.
            NoteModifiers(KeyModifiers(pKey->modifiers(), nVirtual, bDown));
            bool bHandled = false;
            if (nVirtual) {
                // The low word is a repeat count of 1. For a release, 0xC000 in the high word sets
                // bits 30 and 31: the key was down before and is now going up.
                LPARAM lFlags = MAKELPARAM(1, bDown ? 0 : 0xC000);
                SendFromQt(hWnd, bDown ? WM_KEYDOWN : WM_KEYUP, nVirtual, lFlags, &bDefault);
                bHandled = !bDefault;
            }
            QByteArray text = pKey->text().toLatin1();
            // A character follows only a press that the window did not take as WM_KEYDOWN, and
            // only when the key yields exactly one character. The window is checked again because
            // the WM_KEYDOWN handler may have destroyed it.
            if (bDown && !bHandled && text.size() == 1 && IsWindow(hWnd)) {
                SendFromQt(hWnd, WM_CHAR, static_cast<BYTE>(text[0]), MAKELPARAM(1, 0), &bDefault);
                bHandled = !bDefault;
            }
            return bHandled;
        }
        case QEvent::ContextMenu: {
            auto* pContext = static_cast<QContextMenuEvent*>(pEvent);
            // The keyboard's menu names no point, as on Windows. The mouse's comes from the default
            // handling of the right button's release: a window that takes WM_RBUTTONUP gets none.
            if (pContext->reason() == QContextMenuEvent::Keyboard) {
                SendFromQt(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), static_cast<LPARAM>(-1),
                           &bDefault);
                return !bDefault;
            }
            const QPoint p = pContext->globalPos();
            // While the right button is still down in this window, the request is only remembered,
            // and the MouseButtonRelease case decides whether to send it. Otherwise it goes out at
            // once below.
            if (g_hRightButtonDown == hWnd) {
                g_hContextPending = hWnd;
                g_ptContext = p;
                return true;
            }
            SendFromQt(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x(), p.y()),
                       &bDefault);
            return !bDefault;
        }
        case QEvent::FocusIn:
            SendFromQt(hWnd, WM_SETFOCUS, 0, 0, &bDefault);
            return false;
        case QEvent::FocusOut:
            SendFromQt(hWnd, WM_KILLFOCUS, 0, 0, &bDefault);
            return false;
        case QEvent::WindowActivate:
            // Walks up the whole chain of owners. If a main window owns a dialog that owns a
            // message box, activating the box records it in both. The walk ends at an owner
            // without a record.
            for (PWINDOW pOwner = FindWindowRecord(pRecord->hWndOwner); pOwner;
                 pOwner = FindWindowRecord(pOwner->hWndOwner))
                pOwner->hWndLastActivePopup = hWnd;
            SendFromQt(hWnd, WM_ACTIVATE, WA_ACTIVE, 0, &bDefault);
            return false;
        case QEvent::WindowDeactivate:
            SendFromQt(hWnd, WM_ACTIVATE, WA_INACTIVE, 0, &bDefault);
            return false;
        default:
            return false;
        }
    }
};

HWND g_hWndLastMouse = nullptr;

CWidgetHook* Hook() {
    // The hook belongs to the application object and is deleted with it. The QPointer then reads
    // null, so a later application gets a new hook instead of a dangling pointer.
    static QPointer<CWidgetHook> s_pHook;
    if (!s_pHook)
        s_pHook = new CWidgetHook(QCoreApplication::instance());
    return s_pHook;
}

// A main window's client area is its central widget, which its layout may size anew while the window keeps
// its size (a status bar or a menu bar that grows): the window then hears of it as of a resize of its own,
// so that its panes fill the client area again.
class CCentralWidgetHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::Resize)
            return false;
        // The parent is told through sendEvent, so the event passes its CWidgetHook filter before
        // this returns. That filter compares client sizes, so a resize that the window has already
        // heard of sends no second WM_SIZE.
        if (QWidget* pMain = static_cast<QWidget*>(pObject)->parentWidget()) {
            QResizeEvent resize(pMain->size(), pMain->size());
            QCoreApplication::sendEvent(pMain, &resize);
        }
        return false;
    }
};

CCentralWidgetHook* CentralHook() {
    static QPointer<CCentralWidgetHook> s_pHook;
    if (!s_pHook)
        s_pHook = new CCentralWidgetHook(QCoreApplication::instance());
    return s_pHook;
}

// A widget that Qt deletes takes its window with it.
void WidgetGone(HWND hWnd) {
    // Runs from the widget's destroyed signal, when the object is no longer a usable QWidget, so
    // the window is found by its handle.
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return;
    // Set before DestroyWindow, so the record already says that the widget is gone when the
    // destruction runs. If a destruction is under way, setting the flag is all that is done.
    pRecord->bWidgetGone = true;
    if (!pRecord->bDestroying)
        DestroyWindow(hWnd);
}

// The Qt key of a virtual key: the inverse of VirtualKey over the keys it knows.
int QtKeyFromVirtual(UINT nVirtual) {
    // Built on the first call and kept for the life of the process. A key added to VirtualKey has
    // to be added here too, or AfxDeliverKeyToWidget cannot find it.
    static const std::vector<int>* s_pKeys = [] {
        auto* pKeys = new std::vector<int>;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            pKeys->push_back(k);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            pKeys->push_back(k);
        for (int k = Qt::Key_F1; k <= Qt::Key_F24; ++k)
            pKeys->push_back(k);
        for (int k : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control,
                      Qt::Key_Alt, Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown,
                      Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                      Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Menu})
            pKeys->push_back(k);
        return pKeys;
    }();
    // Searching through VirtualKey itself keeps the two directions in agreement. A code that no
    // listed key yields gives 0.
    for (int k : *s_pKeys)
        if (VirtualKey(k) == nVirtual)
            return k;
    return 0;
}

} // namespace

BOOL orvwin::AfxDeliverKeyToWidget(HWND hWnd, UINT nMsg, WPARAM wParam) {
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    if (!pWidget || (nMsg != WM_KEYDOWN && nMsg != WM_KEYUP && nMsg != WM_CHAR))
        return FALSE;
    // GetKeyState sets the high bit of its short result while a key is down, so a negative value
    // means down. Shift is the only modifier passed on to the Qt events.
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    Qt::KeyboardModifiers modifiers = bShift ? Qt::ShiftModifier : Qt::NoModifier;
    int nKey = 0;
    QString text;
    if (nMsg == WM_CHAR) {
        // Only the low byte is used. Control characters other than backspace leave nKey at 0, so
        // nothing is sent for them and the result is FALSE.
        const char ch = static_cast<char>(wParam & 0xFF);
        if (ch == '\b') {
            nKey = Qt::Key_Backspace;
        } else if (static_cast<unsigned char>(ch) >= 32) {
            // Letters are looked up by their upper-case code, but the text keeps the character as
            // given: 'a' becomes Key_A with the text "a", whatever the shift state.
            const char chUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            nKey = QtKeyFromVirtual(static_cast<UINT>(static_cast<unsigned char>(chUpper)));
            if (!nKey)
                nKey = static_cast<unsigned char>(ch);
            text = AfxToQString(CString(std::string(1, ch)));
        }
    } else {
        nKey = QtKeyFromVirtual(static_cast<UINT>(wParam));
        // What the keyboard types with that key: letters by the shift state, digits and the blank.
        if (nKey >= Qt::Key_A && nKey <= Qt::Key_Z)
            text = QChar(bShift ? nKey : nKey - Qt::Key_A + 'a');
        else if ((nKey >= Qt::Key_0 && nKey <= Qt::Key_9) || nKey == Qt::Key_Space)
            text = QChar(nKey);
    }
    if (!nKey)
        return FALSE;
    // WM_KEYDOWN sends a press, WM_KEYUP a release, and WM_CHAR both, since a character stands for
    // a whole keystroke.
    if (nMsg != WM_KEYUP) {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers, text);
        QCoreApplication::sendEvent(pWidget, &press);
    }
    // The press may have destroyed the window, and its widget with it, so the handle is checked
    // before pWidget is used again.
    if (nMsg != WM_KEYDOWN && IsWindow(hWnd)) {
        QKeyEvent release(QEvent::KeyRelease, nKey, modifiers, text);
        QCoreApplication::sendEvent(pWidget, &release);
    }
    return TRUE;
}

namespace orvwin {

HWND LastMouseWindow() {
    return g_hWndLastMouse;
}

void NoteMouseWindow(HWND hWnd) {
    g_hWndLastMouse = hWnd;
}

void HookWidget(QWidget* pWidget, HWND hWnd) {
    // The handle is stored as an integer, and UnhookWidget empties the property again.
    pWidget->setProperty("orvanta.hwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(hWnd)));
    pWidget->installEventFilter(Hook());
    // The lambda holds the handle, not the widget. The hook is named as receiver so that
    // UnhookWidget can remove this connection without touching others on the same signal.
    QObject::connect(pWidget, &QObject::destroyed, Hook(), [hWnd] { WidgetGone(hWnd); });
    // Only the central widget present at this moment is watched, so a main window needs it in
    // place before it is hooked.
    if (auto* pMain = qobject_cast<QMainWindow*>(pWidget); pMain && pMain->centralWidget()) {
        pMain->centralWidget()->setMouseTracking(false);
        pMain->centralWidget()->installEventFilter(CentralHook());
    }
}

// Undoes HookWidget. With the destroyed connection gone, deleting the widget later no longer calls
// WidgetGone for the old handle.
void UnhookWidget(QWidget* pWidget) {
    pWidget->removeEventFilter(Hook());
    if (auto* pMain = qobject_cast<QMainWindow*>(pWidget); pMain && pMain->centralWidget())
        pMain->centralWidget()->removeEventFilter(CentralHook());
    QObject::disconnect(pWidget, &QObject::destroyed, Hook(), nullptr);
    pWidget->setProperty("orvanta.hwnd", QVariant());
}

} // namespace orvwin

HWND AttachWidget(QWidget* pWidget) {
    if (!pWidget || !AfxAssertUIThread("AttachWidget") || !OnGuiThread())
        return nullptr;
    // Attaching a widget twice is harmless: the second call returns the first handle and makes no
    // new record.
    if (HWND hWnd = HwndFromWidget(pWidget))
        return hWnd;
    auto pRecord = std::make_shared<CWindowRecord>();
    pRecord->hWnd = NewWindowHandle();
    if (!pRecord->hWnd)
        return nullptr;
    // The check for the GUI thread above means that the thread and queue recorded here are those
    // the widget's events arrive on.
    pRecord->nThreadId = CurrentThreadId();
    pRecord->pQueue = CurrentQueue();
    pRecord->pfnWndProc = &DefWindowProc;
    pRecord->pWidget = pWidget;
    pRecord->bHasWidget = true;
    pRecord->strText = AfxFromQString(pWidget->windowTitle());
    pRecord->dwStyle = pWidget->isWindow() ? WS_POPUP : WS_CHILD;
    // The nearest platform window up the chain is its parent (child) or owner (window).
    for (QWidget* pUp = pWidget->parentWidget(); pUp; pUp = pUp->parentWidget()) {
        if (HWND hUp = HwndFromWidget(pUp)) {
            if (pWidget->isWindow()) {
                // An owner has to be a top-level window, so the search climbs from the found
                // window to the root of its parents. A dialog whose parent widget is an attached
                // panel inside a frame is owned by the frame, not by the panel.
                while (PWINDOW pTop = FindWindowRecord(hUp)) {
                    if (!pTop->hWndParent)
                        break;
                    hUp = pTop->hWndParent;
                }
                pRecord->hWndOwner = hUp;
            } else {
                // The link is kept on both sides: the child names its parent, and the parent lists
                // the child.
                pRecord->hWndParent = hUp;
                if (PWINDOW pParent = FindWindowRecord(hUp))
                    pParent->children.push_back(pRecord->hWnd);
            }
            break;
        }
    }
    // The record is added before the widget is hooked, because the event filter and WidgetGone
    // both look it up and do nothing without it.
    AddWindowRecord(pRecord);
    HookWidget(pWidget, pRecord->hWnd);
    return pRecord->hWnd;
}
