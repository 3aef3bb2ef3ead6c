// What the text view's files share: the ids of its registered messages.
#pragma once

#include "platform/types/WinTypes.h"

// "WM_POPUP_CLOSED" and "commdlg_FindReplace", registered by the first view.
extern UINT g_nTextViewPopupClosed;
extern UINT g_nTextViewFindReplace;
