// CTextDataSource: one text as CF_TEXT, in a global block of its length and the terminating zero.
#include "framework/TextView/TextDataSource.h"

#include "platform/kernel/GlobalMemory.h"

#include <cstdlib>
#include <cstring>

CTextDataSource::CTextDataSource(const char* pszText) {
    Cache(pszText);
}

CTextDataSource::CTextDataSource(char* pszText, TakeOver) {
    Cache(pszText);
    std::free(pszText);
}

void CTextDataSource::Cache(const char* pszText) {
    if (!pszText)
        return;
    const size_t n = std::strlen(pszText) + 1;
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
    if (!hGlobal)
        return;
    std::memcpy(GlobalLock(hGlobal), pszText, n);
    GlobalUnlock(hGlobal);
    CacheGlobalData(CF_TEXT, hGlobal);
    m_bHasData = TRUE;
}
