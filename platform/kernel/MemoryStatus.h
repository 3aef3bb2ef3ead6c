// The physical and virtual memory of the host, as GlobalMemoryStatus reports it.
#pragma once

#include "platform/types/WinTypes.h"

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent of physical memory in use, 0-100
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// Fills the record from /proc/meminfo (MemTotal, MemAvailable, SwapTotal, SwapFree), or from the file
// ORVANTA_MEMINFO names, so that tests can give a memory of their own. The page file is the swap plus
// the physical memory, as on Windows; the virtual space is the process's address space.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
