// The property-sheet page handles as the sheet takes them (internal to platform/commctrl).
#pragma once

#include "platform/commctrl/PropSheet.h"

#include <vector>

namespace orvpsp {

// What a page handle holds: the caller's page record and its template.
struct CPageRecord {
    PROPSHEETPAGE psp;
    const ORV_DLGTEMPLATE* pTemplate = nullptr;
};

// Takes the pages for a running sheet: FALSE, with ERROR_INVALID_HANDLE, when one is unknown, already
// in a sheet or named twice; else marks them all in use and copies their records in order.
bool TakePages(const HPROPSHEETPAGE* phpage, UINT nPages, std::vector<CPageRecord>& records);
// The sheet owned the pages: their handles end with it.
void ReleasePages(const std::vector<uintptr_t>& ids);

} // namespace orvpsp
