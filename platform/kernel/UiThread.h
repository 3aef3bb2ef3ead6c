// The user-interface thread: the one thread that may touch widgets, and the check that says so.
#pragma once

#include "platform/types/WinTypes.h"

// TRUE on the thread of the program's QApplication.
BOOL AfxIsUIThread();

// Every platform function that touches a widget, a window of Qt or a painter on a widget calls this
// first. On the user-interface thread, and while no QApplication exists (then no widget exists either),
// it returns TRUE. Anywhere else the call is a programming error: it is traced ("ShowWindow called off
// the user-interface thread"), the sanitizer build then aborts, and the release build returns FALSE so
// that the caller fails without touching the widget.
BOOL AfxAssertUIThread(LPCSTR pszWhere);
