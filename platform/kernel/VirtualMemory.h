// Pages of memory straight from the system (VirtualAlloc and VirtualFree), for large buffers that grow
// while data arrives.
#pragma once

#include "platform/types/WinTypes.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define PAGE_READWRITE 0x04

// Zeroed, committed pages for dwSize bytes (lpAddress must be null; flAllocationType MEM_COMMIT, with or
// without MEM_RESERVE; flProtect PAGE_READWRITE). Null when they cannot be had. Large blocks are backed
// by large pages where the system has them, so filling them costs few page faults.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
// MEM_RELEASE with dwSize 0 frees a block VirtualAlloc gave.
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);

// Frees a VirtualAlloc block held by a std::unique_ptr.
struct CVirtualFreeDeleter {
    void operator()(char* p) const {
        if (p)
            VirtualFree(p, 0, MEM_RELEASE);
    }
};
