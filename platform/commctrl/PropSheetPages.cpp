// Property-sheet page handles: CreatePropertySheetPage and DestroyPropertySheetPage, and the page table
// that a running sheet takes its pages from.
#include "platform/commctrl/PropSheet.h"

#include "platform/commctrl/PropSheet_p.h"
#include "platform/dialog/DialogManager.h"
#include "platform/kernel/Module.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

struct OrvPropSheetPageHandle {
    PROPSHEETPAGE psp;
    const ORV_DLGTEMPLATE* pTemplate = nullptr;
    bool bInUse = false;
};

namespace {

// Page records by handle value; values count up and are never reused.
std::mutex g_pageMutex;
std::map<uintptr_t, std::unique_ptr<OrvPropSheetPageHandle>> g_pages;
uintptr_t g_nNextPage = 0;

OrvPropSheetPageHandle* FindPageLocked(HPROPSHEETPAGE hPage) {
    auto it = g_pages.find(reinterpret_cast<uintptr_t>(hPage));
    return it == g_pages.end() ? nullptr : it->second.get();
}

} // namespace

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE lppsp) {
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
    pRecord->psp = *lppsp;
    pRecord->pTemplate = pTemplate;
    std::lock_guard lock(g_pageMutex);
    const uintptr_t nHandle = ++g_nNextPage;
    g_pages[nHandle] = std::move(pRecord);
    return reinterpret_cast<HPROPSHEETPAGE>(nHandle);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
    std::lock_guard lock(g_pageMutex);
    OrvPropSheetPageHandle* pRecord = FindPageLocked(hPage);
    if (!pRecord || pRecord->bInUse) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_pages.erase(reinterpret_cast<uintptr_t>(hPage));
    return TRUE;
}

bool orvpsp::TakePages(const HPROPSHEETPAGE* phpage, UINT nPages, std::vector<CPageRecord>& records) {
    std::lock_guard lock(g_pageMutex);
    std::set<uintptr_t> seen;
    for (UINT i = 0; i < nPages; ++i) {
        OrvPropSheetPageHandle* pRecord = FindPageLocked(phpage[i]);
        const uintptr_t nID = reinterpret_cast<uintptr_t>(phpage[i]);
        if (!pRecord || pRecord->bInUse || !seen.insert(nID).second) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
    }
    for (UINT i = 0; i < nPages; ++i) {
        OrvPropSheetPageHandle* pRecord = FindPageLocked(phpage[i]);
        pRecord->bInUse = true;
        records.push_back(CPageRecord{pRecord->psp, pRecord->pTemplate});
    }
    return true;
}

void orvpsp::ReleasePages(const std::vector<uintptr_t>& ids) {
    std::lock_guard lock(g_pageMutex);
    for (uintptr_t nID : ids)
        g_pages.erase(nID);
}
