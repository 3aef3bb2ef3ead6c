// CBitmapCache: decoded images kept in memory by URL for the page being shown.
#pragma once

#include "WEB/Url.h"
#include "platform/gdi/WinGdi.h"

#include <memory>
#include <mutex>

// At most 64 entries, in insertion order, without eviction. Safe to use from the user-interface
// thread and the decoder threads at once.
//
// The cache never takes or hands out a caller's handles. Add keeps bitmaps of its own that share the
// caller's pixels; Lookup gives the caller new handles, which the caller owns and deletes. So an
// element deletes its bitmaps in every case, and emptying the cache for the next page never pulls a
// bitmap from under an element that still draws it.
class CBitmapCache {
public:
    static constexpr int nMaxEntries = 64;

    CBitmapCache();
    ~CBitmapCache();
    CBitmapCache(const CBitmapCache&) = delete;
    CBitmapCache& operator=(const CBitmapCache&) = delete;

    // Deletes every entry's bitmaps and URL.
    void RemoveAll();
    // The first entry that names the same document as url (the fragment does not count); -1 when none.
    int Find(const CUrl& url);
    // FALSE when the URL is invalid or already present, the image is null, or 64 entries exist;
    // otherwise keeps the image and mask (which may be null) and a copy of the URL.
    BOOL Add(const CUrl& url, HBITMAP hImage, HBITMAP hMask);
    // New handles to the entry's image and mask (null for no mask), or null and null when absent;
    // returns the image.
    HBITMAP Lookup(const CUrl& url, HBITMAP* phImage, HBITMAP* phMask);
    HBITMAP Lookup(const CUrl& url);

private:
    struct CEntry {
        HBITMAP hImage = nullptr; // owned
        HBITMAP hMask = nullptr;  // owned
        std::unique_ptr<CUrl> pUrl;
    };
    int FindLocked(const CUrl& url) const;

    std::mutex m_lock;
    CEntry m_entries[nMaxEntries];
    int m_nCount = 0;
};

// The browser's one cache, emptied when a new HTML or text page element is made and at exit.
extern CBitmapCache g_bitmapCache;
