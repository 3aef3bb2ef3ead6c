// IsModifierState: whether Shift, Ctrl and Alt are down or up as asked.
#pragma once

#include "platform/types/WinTypes.h"

// TRUE when each key's down state (the high bit of its key state) equals the 0 or 1 given for it.
BOOL IsModifierState(BOOL bShift, BOOL bCtrl, BOOL bAlt);
