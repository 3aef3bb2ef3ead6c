// The cursor that WM_SETCURSOR chooses, for the widget hook (internal to platform/user).
#pragma once

#include "platform/types/WinTypes.h"

namespace orvwin {

// Around the WM_SETCURSOR of a mouse move: SetCursor applies to that window meanwhile. EndSetCursor
// returns whether SetCursor ran; when it did not, the window shows the arrow again.
void BeginSetCursor(HWND hWnd);
void EndSetCursor();

} // namespace orvwin
