// The run-time library's low-level file handles (_open, _read, _write, _close) over host descriptors,
// with Windows-form paths.
#pragma once

#include "platform/types/WinTypes.h"

// _open flags.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000 // no line-end translation on this system
#define _O_BINARY 0x8000
// Permission of a file that _O_CREAT makes.
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

// A handle (0 or more) or -1 with errno set. The handle is not inherited by programs started later.
int _open(const char* pszPath, int nFlags, int nMode = _S_IREAD | _S_IWRITE);
// The count read (0 at the end) or -1.
int _read(int nHandle, void* pBuffer, unsigned int nCount);
// The count written or -1; every byte is written unless an error stops it.
int _write(int nHandle, const void* pBuffer, unsigned int nCount);
int _close(int nHandle);
