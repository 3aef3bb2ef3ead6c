// Starting OLE for the class library's application.
#pragma once

#include "platform/types/WinTypes.h"

// Starts the OLE services of the process; TRUE on success, and again on every later call. The
// environment variable ORVANTA_FAIL_OLE_INIT (set and not "0") makes it fail, so that a program's
// failure path can be tested end to end.
BOOL AfxOleInit();
