// IsModifierState over GetKeyState.
#include "framework/About/ModifierState.h"

#include "platform/user/KeyState.h"

namespace {

// Reduces each key's state and each requested state to exactly TRUE or FALSE, so that comparing
// them works for any nonzero argument.
BOOL IsDown(int nVirtKey) {
    return (static_cast<USHORT>(GetKeyState(nVirtKey)) & 0x8000u) ? TRUE : FALSE;
}

} // namespace

BOOL IsModifierState(BOOL bShift, BOOL bCtrl, BOOL bAlt) {
    return IsDown(VK_SHIFT) == (bShift ? TRUE : FALSE) && IsDown(VK_CONTROL) == (bCtrl ? TRUE : FALSE) &&
           IsDown(VK_MENU) == (bAlt ? TRUE : FALSE);
}
