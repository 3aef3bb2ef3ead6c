// GetKeyState for the modifier keys and the mouse buttons, from the input events of the windows.
#include "platform/user/KeyState.h"

#include <QGuiApplication>

#include <atomic>

namespace {

constexpr int kNoted = 0x100; // set once an input event was noted
constexpr int kShift = 0x1;
constexpr int kControl = 0x2;
constexpr int kAlt = 0x4;

std::atomic<int> g_nState{0};

int DisplayState() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    return (modifiers & Qt::ShiftModifier ? kShift : 0) | (modifiers & Qt::ControlModifier ? kControl : 0) |
           (modifiers & Qt::AltModifier ? kAlt : 0);
}

// Qt follows the buttons from every pointer event it takes in, those a drag's own loop consumes included.
bool ButtonDown(int nVirtKey) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const Qt::MouseButton button = nVirtKey == VK_LBUTTON   ? Qt::LeftButton
                                   : nVirtKey == VK_RBUTTON ? Qt::RightButton
                                                            : Qt::MiddleButton;
    return (QGuiApplication::mouseButtons() & button) != 0;
}

} // namespace

void AfxNoteKeyState(BOOL bShift, BOOL bControl, BOOL bAlt) {
    g_nState = kNoted | (bShift ? kShift : 0) | (bControl ? kControl : 0) | (bAlt ? kAlt : 0);
}

SHORT GetKeyState(int nVirtKey) {
    int nBit = 0;
    switch (nVirtKey) {
    case VK_SHIFT:
        nBit = kShift;
        break;
    case VK_CONTROL:
        nBit = kControl;
        break;
    case VK_MENU:
        nBit = kAlt;
        break;
    case VK_LBUTTON:
    case VK_RBUTTON:
    case VK_MBUTTON:
        return ButtonDown(nVirtKey) ? static_cast<SHORT>(0x8000) : 0;
    default:
        return 0;
    }
    const int nState = g_nState & kNoted ? g_nState.load() : DisplayState();
    return nState & nBit ? static_cast<SHORT>(0x8000) : 0;
}
