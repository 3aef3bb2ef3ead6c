// Property-sheet page handles: CreatePropertySheetPage and DestroyPropertySheetPage, and the page table
// that a running sheet takes its pages from.
#include "platform/commctrl/PropSheet.h"

#include "platform/commctrl/PropSheet_p.h"
#include "platform/dialog/DialogManager.h"
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Module.h"

#include <memory>
#include <set>

// Turns callers' page descriptions into handles held in one locked table, and hands those pages to
// a running sheet. Creation resolves the dialog template before anything enters the table, so each
// stored record already has one. TakePages copies the records out and sets bInUse, which makes
// DestroyPropertySheetPage refuse the handle until ReleasePages removes it.
struct OrvPropSheetPageHandle {
    PROPSHEETPAGE psp;
    const ORV_DLGTEMPLATE* pTemplate = nullptr;
    bool bInUse = false;
};

namespace {

typedef CHandleTable<std::unique_ptr<OrvPropSheetPageHandle>, HPROPSHEETPAGE> CPageTable;

// Page records by handle; handles are never reused.
CPageTable g_pages(EHandleKind::PropSheetPage);

// The caller must hold the table's lock. The record stays owned by the table, so the pointer is
// good only until that entry is removed.
OrvPropSheetPageHandle* FindPageLocked(HPROPSHEETPAGE hPage) {
    std::unique_ptr<OrvPropSheetPageHandle>* ppRecord = g_pages.FindLocked(hPage);
    return ppRecord ? ppRecord->get() : nullptr;
}

} // namespace

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE lppsp) {
    // Null needs its own test because IS_INTRESOURCE accepts it as id 0.
    if (!lppsp || lppsp->dwSize < sizeof(PROPSHEETPAGE) || !lppsp->pszTemplate ||
        !IS_INTRESOURCE(lppsp->pszTemplate)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HINSTANCE hInstance = lppsp->hInstance ? lppsp->hInstance : GetModuleHandle(nullptr);
    const UINT nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(lppsp->pszTemplate));
    const ORV_DLGTEMPLATE* pTemplate = FindDialogTemplate(hInstance, nID);
    if (!pTemplate)
        return nullptr;
    auto pRecord = std::make_unique<OrvPropSheetPageHandle>();
    // A shallow copy: pszTitle, pcRefParent and lParam still refer to the caller's data.
    pRecord->psp = *lppsp;
    pRecord->pTemplate = pTemplate;
    HPROPSHEETPAGE hPage = g_pages.Add(std::move(pRecord));
    if (!hPage)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return hPage;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
    CPageTable::CLock lock(g_pages);
    OrvPropSheetPageHandle* pRecord = FindPageLocked(hPage);
    if (!pRecord || pRecord->bInUse) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_pages.RemoveLocked(hPage);
    return TRUE;
}

bool orvpsp::TakePages(const HPROPSHEETPAGE* phpage, UINT nPages, std::vector<CPageRecord>& records) {
    CPageTable::CLock lock(g_pages);
    // bInUse is still false for the whole first pass, so only this set catches a handle listed
    // twice.
    std::set<uintptr_t> seen;
    // Checks the whole list before marking anything. For {A, B, A} it fails at the third entry
    // with A and B still free.
    for (UINT i = 0; i < nPages; ++i) {
        OrvPropSheetPageHandle* pRecord = FindPageLocked(phpage[i]);
        const uintptr_t nID = reinterpret_cast<uintptr_t>(phpage[i]);
        if (!pRecord || pRecord->bInUse || !seen.insert(nID).second) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
    }
    // The lock has been held since the first pass, so these lookups cannot fail.
    for (UINT i = 0; i < nPages; ++i) {
        OrvPropSheetPageHandle* pRecord = FindPageLocked(phpage[i]);
        pRecord->bInUse = true;
        records.push_back(CPageRecord{pRecord->psp, pRecord->pTemplate});
    }
    return true;
}

void orvpsp::ReleasePages(const std::vector<uintptr_t>& ids) {
    CPageTable::CLock lock(g_pages);
    // Removes the entry without testing bInUse, since these pages are still marked by TakePages.
    for (uintptr_t nID : ids)
        g_pages.RemoveLocked(reinterpret_cast<HPROPSHEETPAGE>(nID));
}
