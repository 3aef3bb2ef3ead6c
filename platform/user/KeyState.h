// The state of the modifier keys and mouse buttons as of the input message being handled (GetKeyState).
#pragma once

#include "platform/user/WinUser.h"

// For VK_SHIFT, VK_CONTROL and VK_MENU: the high bit set (a negative value) while the key is down;
// 0 for every other key and while no display exists. The mouse buttons (VK_LBUTTON, VK_RBUTTON,
// VK_MBUTTON) report what the display last said of them, during a drag too, when the drag takes the
// pointer's events. The state is the one of the latest mouse or key
// event the windows received, as Windows keeps it with the message queue; before the first one it is
// what the display says now.
SHORT GetKeyState(int nVirtKey);

// For the window layer: notes the modifier keys of an input event before its message goes out.
void AfxNoteKeyState(BOOL bShift, BOOL bControl, BOOL bAlt);
