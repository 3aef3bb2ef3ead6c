// Global memory blocks: each handle names one heap block with its size in front of it.
#include "platform/kernel/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct CBlock {
    SIZE_T nSize;
    // The bytes follow.
};

CBlock* FromHandle(HGLOBAL hMem) {
    return reinterpret_cast<CBlock*>(hMem);
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    void* p = std::malloc(sizeof(CBlock) + dwBytes);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* pBlock = new (p) CBlock{dwBytes};
    if (uFlags & GMEM_ZEROINIT)
        std::memset(pBlock + 1, 0, dwBytes);
    return reinterpret_cast<HGLOBAL>(pBlock);
}

LPVOID GlobalLock(HGLOBAL hMem) {
    return hMem ? static_cast<LPVOID>(FromHandle(hMem) + 1) : nullptr;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    (void)hMem;
    // No lock count is kept: the block never moves.
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    return hMem ? FromHandle(hMem)->nSize : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    std::free(hMem);
    return nullptr;
}
