// Global memory blocks: each handle names one block in the handle table; the bytes never move.
#include "platform/kernel/GlobalMemory.h"

#include "platform/kernel/HandleTable.h"

#include <memory>
#include <new>

namespace {

struct CBlock {
    std::unique_ptr<char[]> pBytes;
    SIZE_T nSize = 0;
};

typedef CHandleTable<CBlock, HGLOBAL> CBlockTable;

// Left alive at exit: static data sources may still free their blocks.
CBlockTable& Blocks() {
    static auto* s_pTable = new CBlockTable(EHandleKind::GlobalMemory);
    return *s_pTable;
}

} // namespace

HGLOBAL GlobalAlloc(UINT /*uFlags*/, SIZE_T dwBytes) {
    CBlock block;
    // Always zeroed, which GMEM_ZEROINIT asks for and nobody else minds.
    block.pBytes.reset(new (std::nothrow) char[dwBytes > 0 ? dwBytes : 1]());
    block.nSize = dwBytes;
    HGLOBAL hMem = block.pBytes ? Blocks().Add(std::move(block)) : nullptr;
    if (!hMem)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    CBlockTable& table = Blocks();
    CBlockTable::CLock lock(table);
    const CBlock* pBlock = table.FindLocked(hMem);
    if (!pBlock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return pBlock->pBytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    // No lock count is kept: the block never moves, so every unlock leaves it unlocked.
    SetLastError(Blocks().Contains(hMem) ? NO_ERROR : ERROR_INVALID_HANDLE);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    CBlockTable& table = Blocks();
    CBlockTable::CLock lock(table);
    const CBlock* pBlock = table.FindLocked(hMem);
    if (!pBlock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return pBlock->nSize;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!hMem)
        return nullptr;
    CBlock gone; // its bytes go outside the lock
    CBlockTable& table = Blocks();
    CBlockTable::CLock lock(table);
    if (!table.RemoveLocked(hMem, &gone)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    return nullptr;
}
