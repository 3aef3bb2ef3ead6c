// The class library's recorded facts about the system it runs on.
#pragma once

#include "platform/types/WinTypes.h"

struct AUX_DATA {
    // The Windows version as major * 256 + minor. Code that writes shell commands quotes the program's
    // path from 3.51 (0x333) on.
    DWORD nWinVer;
};

extern AUX_DATA afxData;
