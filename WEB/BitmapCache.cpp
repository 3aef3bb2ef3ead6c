// CBitmapCache.
#include "WEB/BitmapCache.h"

namespace {

// A handle of the cache's own (or the caller's) that shares the pixels of h; null for null.
HBITMAP ShareBitmap(HBITMAP h) {
    // Width and height 0 keep the bitmap's own size.
    return h ? static_cast<HBITMAP>(CopyImage(h, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)) : nullptr;
}

} // namespace

CBitmapCache g_bitmapCache;

CBitmapCache::CBitmapCache() = default;

CBitmapCache::~CBitmapCache() {
    RemoveAll();
}

void CBitmapCache::RemoveAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (int i = 0; i < m_nCount; ++i) {
        CEntry& entry = m_entries[i];
        if (entry.hImage)
            DeleteObject(entry.hImage);
        if (entry.hMask)
            DeleteObject(entry.hMask);
        // Resetting the slot frees its URL and nulls both handles, so a reused slot holds nothing
        // deleted.
        entry = CEntry();
    }
    m_nCount = 0;
}

// The caller must hold m_lock. The mutex is not recursive, so Add and Lookup call this and not
// Find, which would lock again.
int CBitmapCache::FindLocked(const CUrl& url) const {
    for (int i = 0; i < m_nCount; ++i)
        if (url.CompareUrl(*m_entries[i].pUrl))
            return i;
    return -1;
}

int CBitmapCache::Find(const CUrl& url) {
    std::lock_guard<std::mutex> lock(m_lock);
    return FindLocked(url);
}

BOOL CBitmapCache::Add(const CUrl& url, HBITMAP hImage, HBITMAP hMask) {
    // An invalid URL could never be found again, and an entry without an image would only block the
    // real image of its URL.
    if (!url.IsValid() || !hImage)
        return FALSE;
    std::lock_guard<std::mutex> lock(m_lock);
    // Check and insertion share one lock, so two threads adding the same URL cannot both succeed;
    // the first image stays.
    if (m_nCount >= nMaxEntries || FindLocked(url) >= 0)
        return FALSE;
    HBITMAP hOwnImage = ShareBitmap(hImage);
    HBITMAP hOwnMask = ShareBitmap(hMask);
    // A null mask copy is a failure only if a mask was given. Either both copies are kept or
    // neither is.
    if (!hOwnImage || (hMask && !hOwnMask)) {
        if (hOwnImage)
            DeleteObject(hOwnImage);
        if (hOwnMask)
            DeleteObject(hOwnMask);
        return FALSE;
    }
    CEntry& entry = m_entries[m_nCount++];
    entry.hImage = hOwnImage;
    entry.hMask = hOwnMask;
    entry.pUrl = std::make_unique<CUrl>(url);
    return TRUE;
}

HBITMAP CBitmapCache::Lookup(const CUrl& url, HBITMAP* phImage, HBITMAP* phMask) {
    HBITMAP hImage = nullptr;
    HBITMAP hMask = nullptr;
    {
        // The handles are copied under the lock, so RemoveAll on another thread cannot delete them
        // between search and copy.
        std::lock_guard<std::mutex> lock(m_lock);
        int i = FindLocked(url);
        if (i >= 0) {
            hImage = ShareBitmap(m_entries[i].hImage);
            // Without phMask nobody could delete a mask copy, so none is made.
            if (phMask)
                hMask = ShareBitmap(m_entries[i].hMask);
        }
    }
    if (phImage)
        *phImage = hImage;
    if (phMask)
        *phMask = hMask;
    // This is the same handle as *phImage, not a second one, so the caller deletes it once.
    return hImage;
}

HBITMAP CBitmapCache::Lookup(const CUrl& url) {
    return Lookup(url, nullptr, nullptr);
}
