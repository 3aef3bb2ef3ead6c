// VirtualAlloc and VirtualFree over anonymous mappings; the sizes are kept here, as munmap needs them.
#include "platform/kernel/VirtualMemory.h"

#include <map>
#include <mutex>
#include <thread>

#include <sys/mman.h>

namespace {

// Blocks from this size on ask for transparent huge pages.
const SIZE_T LARGE_PAGE_FROM = 2 * 1024 * 1024;

std::mutex& BlockMutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

// Deliberately never destroyed: blocks may be freed while the program ends.
std::map<void*, SIZE_T>& Blocks() {
    static auto* s_pBlocks = new std::map<void*, SIZE_T>;
    return *s_pBlocks;
}

} // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
    if (lpAddress || dwSize == 0 || !(flAllocationType & MEM_COMMIT) || flProtect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* p = mmap(nullptr, dwSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    if (dwSize >= LARGE_PAGE_FROM)
        madvise(p, dwSize, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // The pages are made ready on a helper thread while the caller starts to fill the first ones.
    if (dwSize >= LARGE_PAGE_FROM)
        std::thread([p, dwSize] { madvise(p, dwSize, MADV_POPULATE_WRITE); }).detach();
#endif
    std::lock_guard lock(BlockMutex());
    Blocks()[p] = dwSize;
    return p;
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
    if (!lpAddress || dwSize != 0 || dwFreeType != MEM_RELEASE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SIZE_T nSize = 0;
    {
        std::lock_guard lock(BlockMutex());
        auto it = Blocks().find(lpAddress);
        if (it == Blocks().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        nSize = it->second;
        Blocks().erase(it);
    }
    munmap(lpAddress, nSize);
    return TRUE;
}
