// CWebCache: retrieved bodies kept on disk, so that a later visit to a URL needs no network. Slot n is
// line n of the text index "WebCache.Idx" and the data file "WebCache.n" in the cache folder.
#pragma once

#include "WEB/Url.h"
#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <vector>

class CWebCache {
public:
    enum { MODE_NONE = 0, MODE_TEXT = 1, MODE_ALL = 2 };
    enum { EXPIRY_NEVER = 0, EXPIRY_DAYS = 1, EXPIRY_SESSION = 2 };

    struct CSlot {
        int nSize = 0;         // bytes; 0 for a free slot
        long long tAccess = 0; // seconds since 1970
        long long tStored = 0;
    };

    // The folder under the user's "HomePath"; settings and index are read at once.
    CWebCache();
    // The cache in the given folder.
    explicit CWebCache(const CString& strFolder);
    // Expiry after every session deletes everything; otherwise the index on disk is already current.
    virtual ~CWebCache();
    CWebCache(const CWebCache&) = delete;
    CWebCache& operator=(const CWebCache&) = delete;

    void ReadSettings();
    // TRUE with the body in a block of *pnLength bytes that the caller releases with free.
    BOOL Fetch(const CUrl& url, CString& strType, char** ppData, int* pnLength);
    // TRUE when the body is, or already was, in the cache.
    BOOL Store(const CUrl& url, const CString& strType, const char* pData, int nLength);
    void Remove(const CUrl& url);
    void DeleteAll();
    // Empties the cache now and reads the settings again (the Cache page's Clear Now).
    void ClearNow();

    int FindSlot(const CUrl& url) const;
    int FindLeastRecent() const;
    void GetDataFileName(CString& strName, int nSlot) const;
    // The share, in percent, that n bytes take of themselves and the free space of the cache's drive.
    int GetUsagePercent(long long nBytes);
    // Loads the index file (an empty cache when it is missing or damaged); writes it whole.
    void ReadIndex();
    BOOL WriteIndex();

    const CString& GetFolder() const { return m_strFolder; }
    const CString& GetDriveRoot() const { return m_strDriveRoot; }
    int GetSlotCount() const { return static_cast<int>(m_aSlots.size()); }

    // The folder that a home path gives, and the root of the drive that holds a folder.
    static CString FolderForHome(const CString& strHomePath);
    static CString DriveRootOf(const CString& strFolder);

    static const char s_szSignature[];

protected:
    // The clock and the free space; tests put their own in.
    virtual long long GetTime();
    virtual BOOL GetFreeBytes(unsigned long long& nFree);

    void RemoveSlot(int nSlot);
    BOOL WriteDataFile(int nSlot, const char* pData, int nLength);
    void Init(const CString& strFolder);

    class CLock;

public:
    long long m_nTotal = 0;
    int m_nSizeLimit = 25;
    int m_nMode = MODE_NONE;
    std::vector<CSlot> m_aSlots;
    std::vector<CString> m_astrTypes;
    std::vector<CUrl> m_aUrls;
    int m_nExpiryMode = EXPIRY_NEVER;
    int m_nExpiryDays = 0;
    CString m_strFolder;
    CString m_strDriveRoot;
};
