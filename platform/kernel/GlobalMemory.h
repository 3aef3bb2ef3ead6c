// Global memory blocks (GlobalAlloc and its family), as the clipboard and data objects hand them over.
#pragma once

#include "platform/types/WinTypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000

// A block of dwBytes; null when it cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's bytes, until GlobalUnlock; null (ERROR_INVALID_HANDLE) for a bad handle.
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// 0 (ERROR_INVALID_HANDLE) for a bad handle.
SIZE_T GlobalSize(HGLOBAL hMem);
// Null on success (and for null), the handle on failure (ERROR_INVALID_HANDLE).
HGLOBAL GlobalFree(HGLOBAL hMem);
