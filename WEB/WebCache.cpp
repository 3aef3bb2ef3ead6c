// CWebCache: the index, the data files, and the choice of a slot for a new body.
//
// Several browsers may share one cache folder. Each change therefore runs under the lock file
// "WebCache.Lck": the index is read again, changed and written back before the lock is let go, so no
// process acts on slots that another has since given to other URLs. The index and the data files are
// written beside their names and renamed over them, so a reader sees the old file or the new one.
#include "WEB/WebCache.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Keeps fetched bodies in a folder, one file per slot, and limits them to a share of the disk
// space. A slot number is the index into three parallel vectors, the position of a line in the
// index and the suffix of the data file, so an emptied slot keeps its place and is marked by an
// invalid URL. Fetch, Store and Remove take the lock, call ReadIndex, look the URL up with
// FindSlot, make their change and call WriteIndex. The helpers they use do not lock, so a new
// caller must hold the lock first.
const char CWebCache::s_szSignature[] = "BrelmontWebCacheDirectory\r\n";

namespace {

// How long a change waits for another browser that holds the cache.
const DWORD LOCK_WAIT_MS = 2000;

// Without an application object the defaults apply, so a cache can be built without one.
int ProfileInt(LPCTSTR pszEntry, int nDefault) {
    CWinApp* pApp = AfxGetApp();
    return pApp ? static_cast<int>(pApp->GetProfileInt("Settings", pszEntry, nDefault)) : nDefault;
}

CString Slash(const CString& strFolder) {
    // An empty folder stays empty; adding a backslash would turn it into the root of the current
    // drive.
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == '\\')
        return strFolder;
    return strFolder + "\\";
}

// Reads an index's bytes from the front; every read says whether the bytes were there.
class CIndexReader {
public:
    CIndexReader(const std::string& str) : m_str(str) {}
    BOOL AtEnd() const { return m_nPos >= m_str.size(); }
    // A decimal number after optional white space; FALSE when no digit comes.
    BOOL Number(long long& n) {
        while (m_nPos < m_str.size() && std::isspace(static_cast<unsigned char>(m_str[m_nPos])))
            ++m_nPos;
        BOOL bNegative = FALSE;
        if (m_nPos < m_str.size() && m_str[m_nPos] == '-') {
            bNegative = TRUE;
            ++m_nPos;
        }
        size_t nStart = m_nPos;
        n = 0;
        // Stopping at 18 digits keeps the value within a long long. A longer number leaves its
        // remaining digits unread, and the separator expected next then fails to match.
        while (m_nPos < m_str.size() && std::isdigit(static_cast<unsigned char>(m_str[m_nPos])) &&
               m_nPos - nStart < 18)
            n = n * 10 + (m_str[m_nPos++] - '0');
        if (bNegative)
            n = -n;
        return m_nPos > nStart;
    }
    BOOL Byte(char ch) {
        if (m_nPos >= m_str.size() || m_str[m_nPos] != ch)
            return FALSE;
        ++m_nPos;
        return TRUE;
    }
    BOOL Text(long long nLength, CString& strText) {
        // The length is compared with what is left, not added to the position, so a huge length in
        // the index cannot overflow. m_nPos does not pass the end, so the subtraction cannot wrap.
        if (nLength < 0 || static_cast<unsigned long long>(nLength) > m_str.size() - m_nPos)
            return FALSE;
        strText = CString(m_str.data() + m_nPos, static_cast<int>(nLength));
        m_nPos += static_cast<size_t>(nLength);
        return TRUE;
    }

private:
    const std::string& m_str;
    size_t m_nPos = 0;
};

} // namespace

// Holds "WebCache.Lck" alone while it lives, or fails after waiting a while.
class CWebCache::CLock {
public:
    explicit CLock(const CWebCache& cache) {
        if (cache.m_strFolder.IsEmpty())
            return;
        const CString strName = Slash(cache.m_strFolder) + "WebCache.Lck";
        const DWORD dwStart = GetTickCount();
        for (;;) {
            // Opening with exclusive sharing is the lock itself; the file's content plays no part.
            // It ends when m_file is closed on destruction. A second CLock in the same process is
            // refused too, so locks must not be nested.
            if (m_file.Open(strName, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                         CFile::shareExclusive)) {
                m_bHeld = TRUE;
                return;
            }
            // Only a sharing violation is worth waiting for; a missing folder, for instance, fails
            // at once. The unsigned difference stays right when the tick count wraps: from
            // 0xFFFFFF00 to 0x100 is 512 ms.
            if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount() - dwStart > LOCK_WAIT_MS)
                return;
            Sleep(1);
        }
    }
    explicit operator bool() const { return m_bHeld != FALSE; }

private:
    CFile m_file;
    BOOL m_bHeld = FALSE;
};

CWebCache::CWebCache() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    Init(FolderForHome(general.ReadString(CString("HomePath"))));
}

CWebCache::CWebCache(const CString& strFolder) {
    Init(strFolder);
}

void CWebCache::Init(const CString& strFolder) {
    m_strFolder = strFolder;
    m_strDriveRoot = DriveRootOf(m_strFolder);
    ReadSettings();
    // If the lock cannot be had, the lists just start empty; Fetch, Store and Remove read the
    // index again for themselves.
    CLock lock(*this);
    if (lock)
        ReadIndex();
}

CWebCache::~CWebCache() {
    // In session mode the cached bodies go when the cache object does.
    if (m_nExpiryMode == EXPIRY_SESSION)
        DeleteAll();
}

CString CWebCache::FolderForHome(const CString& strHomePath) {
    CString strFolder = strHomePath;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != '\\')
        strFolder += '\\';
    return strFolder + "Application Extensions\\Web\\Cache";
}

CString CWebCache::DriveRootOf(const CString& strFolder) {
    // "D:\Home\Cache" gives "D:\".
    if (strFolder.GetLength() >= 2 && strFolder[1] == ':')
        return strFolder.Left(3);
    CString strRoot = "\\\\";
    for (int i = 2; i < strFolder.GetLength(); ++i) {
        strRoot += strFolder[i];
        if (strFolder[i] == '\\')
            break;
    }
    return strRoot == "\\\\" ? CString() : strRoot;
}

void CWebCache::ReadSettings() {
    m_nSizeLimit = ProfileInt("Cache Size", 25);
    // With no "Cache Mode" entry the cache is off: Fetch and Store return FALSE, and Remove does
    // nothing.
    m_nMode = ProfileInt("Cache Mode", MODE_NONE);
    m_nExpiryMode = ProfileInt("Cache Expiry", EXPIRY_NEVER);
    m_nExpiryDays = ProfileInt("Cache Expiry Time", 0);
}

long long CWebCache::GetTime() {
    return static_cast<long long>(std::time(nullptr));
}

BOOL CWebCache::GetFreeBytes(unsigned long long& nFree) {
    // The folder itself, not its drive's root: drive Z: spans the host's file systems.
    DWORD dwSectorsPerCluster = 0, dwBytesPerSector = 0, dwFreeClusters = 0, dwTotal = 0;
    const CString strWhere = m_strFolder.IsEmpty() ? m_strDriveRoot : m_strFolder;
    if (!GetDiskFreeSpace(strWhere.IsEmpty() ? nullptr : strWhere.GetString(), &dwSectorsPerCluster,
                          &dwBytesPerSector, &dwFreeClusters, &dwTotal))
        return FALSE;
    // The cast comes first so that the product is formed in 64 bits: 2,000,000 clusters of 8
    // sectors of 512 bytes are 8,192,000,000 bytes, more than a DWORD holds.
    nFree = static_cast<unsigned long long>(dwFreeClusters) * dwSectorsPerCluster * dwBytesPerSector;
    return TRUE;
}

// Measures nBytes against itself plus the free space, rounded down: 10 MB with 30 MB free is 25.
// When the free space is unknown the answer is 100, which makes Store reuse a slot instead of
// growing, for a limit below 100.
int CWebCache::GetUsagePercent(long long nBytes) {
    unsigned long long nFree = 0;
    if (!GetFreeBytes(nFree))
        return 100;
    const double dTotal = static_cast<double>(nBytes) + static_cast<double>(nFree);
    if (dTotal <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(nBytes) * 100.0 / dTotal);
}

// An emptied slot cannot match, since CompareUrl needs two valid URLs. Addresses that differ just
// in their fragment find the same slot.
int CWebCache::FindSlot(const CUrl& url) const {
    for (size_t i = 0; i < m_aUrls.size(); ++i)
        if (m_aUrls[i].CompareUrl(url))
            return static_cast<int>(i);
    return -1;
}

// The lowest number wins a tie: access times 50, 20, 20 give slot 1. Emptied slots take part as
// well, because RemoveSlot leaves their times alone. -1 means there are no slots.
int CWebCache::FindLeastRecent() const {
    int nBest = -1;
    for (size_t i = 0; i < m_aSlots.size(); ++i)
        if (nBest < 0 || m_aSlots[i].tAccess < m_aSlots[static_cast<size_t>(nBest)].tAccess)
            nBest = static_cast<int>(i);
    return nBest;
}

void CWebCache::GetDataFileName(CString& strName, int nSlot) const {
    strName.Format("%sWebCache.%d", Slash(m_strFolder).GetString(), nSlot);
}

// Replaces the lists in memory with what the index file holds. A missing or unreadable file, or
// one with another signature, leaves them empty, so the cache starts afresh.
void CWebCache::ReadIndex() {
    m_aSlots.clear();
    m_astrTypes.clear();
    m_aUrls.clear();
    m_nTotal = 0;
    if (m_strFolder.IsEmpty())
        return;
    CFile file;
    if (!file.Open(Slash(m_strFolder) + "WebCache.Idx", CFile::modeRead | CFile::typeBinary))
        return;
    std::string str;
    try {
        char block[16384];
        for (UINT n; (n = file.Read(block, sizeof block)) > 0;)
            str.append(block, n);
    } catch (CException&) {
        return;
    }
    // sizeof counts the terminating null, which is not in the file.
    const size_t nSignature = sizeof s_szSignature - 1;
    if (str.size() < nSignature || str.compare(0, nSignature, s_szSignature) != 0)
        return;
    const std::string strLines = str.substr(nSignature);
    CIndexReader in(strLines);
    auto dropAll = [this] {
        m_aSlots.clear();
        m_astrTypes.clear();
        m_aUrls.clear();
        m_nTotal = 0;
    };
    while (!in.AtEnd()) {
        long long nUrlLength = 0;
        if (!in.Number(nUrlLength))
            break; // white space at the end
        CString strUrl;
        if (!in.Byte(' ') || !in.Text(nUrlLength, strUrl)) {
            dropAll();
            return;
        }
        CUrl url;
        // Length 0 marks an emptied slot and is accepted. A text that does not parse discards the
        // entries already read as well.
        if (nUrlLength > 0 && !url.SetText(strUrl)) {
            dropAll();
            return;
        }
        long long nTypeLength = 0, nSize = 0, tStored = 0, tAccess = 0;
        CString strType;
        // A line cut short or garbled after its URL loses its entry and the lines after it, whose
        // slot numbers could not be trusted.
        if (!in.Byte(' ') || !in.Number(nTypeLength) || !in.Byte(' ') || !in.Text(nTypeLength, strType) ||
            !in.Byte(' ') || !in.Number(nSize) || !in.Byte(' ') || !in.Number(tStored) || !in.Byte(' ') ||
            !in.Number(tAccess) || !in.Byte('\r') || !in.Byte('\n'))
            return;
        CSlot slot;
        // An entry without a usable URL or size still gets its slot, as an empty one. If the
        // second of three lines is empty, the third must remain slot 2 to match "WebCache.2".
        if (url.IsValid() && nSize >= 0 && nSize <= 0x7FFFFFFF) {
            slot.nSize = static_cast<int>(nSize);
            m_nTotal += slot.nSize;
        } else {
            url = CUrl();
        }
        slot.tStored = tStored;
        slot.tAccess = tAccess;
        m_aSlots.push_back(slot);
        m_astrTypes.push_back(strType);
        m_aUrls.push_back(url);
    }
}

BOOL CWebCache::WriteIndex() {
    if (m_strFolder.IsEmpty())
        return FALSE;
    std::string str = s_szSignature;
    for (size_t i = 0; i < m_aSlots.size(); ++i) {
        const char* pszUrl = m_aUrls[i].IsValid() && m_aUrls[i].GetText() ? m_aUrls[i].GetText() : "";
        CString strLine;
        // The lengths go before the URL and the type so that the reader can take either whole,
        // spaces included: "text/html" is written as "9 text/html". ReadIndex checks these single
        // spaces and the line end exactly, so both must change together.
        strLine.Format("%d %s %d %s %d %lld %lld\r\n", static_cast<int>(std::strlen(pszUrl)), pszUrl,
                       m_astrTypes[i].GetLength(), m_astrTypes[i].GetString(), m_aSlots[i].nSize,
                       m_aSlots[i].tStored, m_aSlots[i].tAccess);
        str += strLine.str();
    }
    char szTemp[MAX_PATH];
    // The temporary file is made in the cache folder itself, so the rename stays on one volume.
    // GetTempFileName has already created it, which is why it is opened without modeCreate.
    if (!GetTempFileName(m_strFolder, "WCI", 0, szTemp))
        return FALSE;
    CFile file;
    BOOL bWritten = FALSE;
    if (file.Open(szTemp, CFile::modeWrite | CFile::typeBinary)) {
        try {
            file.Write(str.data(), static_cast<UINT>(str.size()));
            // Closed inside the try so that a failure while closing also counts as not written.
            file.Close();
            bWritten = TRUE;
        } catch (CException&) {
            file.Abort();
        }
    }
    if (bWritten && MoveFileEx(szTemp, Slash(m_strFolder) + "WebCache.Idx", MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFile(szTemp);
    return FALSE;
}

BOOL CWebCache::WriteDataFile(int nSlot, const char* pData, int nLength) {
    char szTemp[MAX_PATH];
    if (!GetTempFileName(m_strFolder, "WCD", 0, szTemp))
        return FALSE;
    CFile file;
    BOOL bWritten = FALSE;
    if (file.Open(szTemp, CFile::modeWrite | CFile::typeBinary)) {
        try {
            // An empty body gives an empty file, and pData is not touched then.
            if (nLength > 0)
                file.Write(pData, static_cast<UINT>(nLength));
            file.Close();
            bWritten = TRUE;
        } catch (CException&) {
            file.Abort();
        }
    }
    CString strName;
    GetDataFileName(strName, nSlot);
    if (bWritten && MoveFileEx(szTemp, strName, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFile(szTemp);
    return FALSE;
}

// Empties the slot without taking it out of the lists, as later slots would otherwise lose their
// data files. The caller writes the index afterwards.
void CWebCache::RemoveSlot(int nSlot) {
    if (m_nMode == MODE_NONE || nSlot < 0 || nSlot >= GetSlotCount())
        return;
    const size_t i = static_cast<size_t>(nSlot);
    // The size counts toward the total only while the URL is valid, so this must come before the
    // URL is cleared; emptying a slot twice then subtracts once.
    if (m_aUrls[i].IsValid())
        m_nTotal -= m_aSlots[i].nSize;
    m_aUrls[i] = CUrl();
    m_aSlots[i].nSize = 0;
    CString strName;
    GetDataFileName(strName, nSlot);
    DeleteFile(strName);
}

// On TRUE the caller owns *ppData and releases it with free. On FALSE none of the three results
// has been changed.
BOOL CWebCache::Fetch(const CUrl& url, CString& strType, char** ppData, int* pnLength) {
    if (m_nMode == MODE_NONE || !url.IsValid())
        return FALSE;
    CLock lock(*this);
    if (!lock)
        return FALSE;
    ReadIndex();
    const int nSlot = FindSlot(url);
    if (nSlot < 0)
        return FALSE;
    const size_t i = static_cast<size_t>(nSlot);
    const long long tNow = GetTime();
    // Age counts from the time of storing, so use does not prolong it. Stored at 1,000,000 with 2
    // days allowed, the entry expires at 1,172,800. The day count is widened first, as 24,856 days
    // in seconds no longer fit an int.
    if (m_nExpiryMode == EXPIRY_DAYS &&
        tNow >= m_aSlots[i].tStored + static_cast<long long>(m_nExpiryDays) * 86400) {
        RemoveSlot(nSlot);
        WriteIndex();
        return FALSE;
    }
    CString strName;
    GetDataFileName(strName, nSlot);
    const int nSize = m_aSlots[i].nSize;
    CFile file;
    if (!file.Open(strName, CFile::modeRead | CFile::typeBinary)) {
        // A file that exists but cannot be opened just now keeps its entry; this fetch is simply a
        // miss.
        if (GetFileAttributes(strName) == INVALID_FILE_ATTRIBUTES) {
            // The data file is gone: the entry holds nothing.
            RemoveSlot(nSlot);
            WriteIndex();
        }
        return FALSE;
    }
    if (file.GetLength() != static_cast<DWORD>(nSize)) {
        // Not the size its entry says: whatever it holds is not that URL's body.
        file.Abort();
        RemoveSlot(nSlot);
        WriteIndex();
        return FALSE;
    }
    // An empty body still gets one byte, so a null pointer here means that memory ran out.
    char* pData = static_cast<char*>(std::malloc(nSize > 0 ? static_cast<size_t>(nSize) : 1));
    if (!pData)
        return FALSE;
    BOOL bRead = FALSE;
    try {
        bRead = nSize == 0 || file.Read(pData, static_cast<UINT>(nSize)) == static_cast<UINT>(nSize);
    } catch (CException&) {
    }
    file.Abort();
    if (!bRead) {
        std::free(pData);
        RemoveSlot(nSlot);
        WriteIndex();
        return FALSE;
    }
    // Written back at once so that other browsers sharing the folder see this use when they choose
    // a slot to give up.
    m_aSlots[i].tAccess = tNow;
    WriteIndex();
    strType = m_astrTypes[i];
    *ppData = pData;
    *pnLength = nSize;
    return TRUE;
}

BOOL CWebCache::Store(const CUrl& url, const CString& strType, const char* pData, int nLength) {
    if (m_nMode == MODE_NONE || !url.IsValid() || nLength < 0)
        return FALSE;
    if (m_nMode == MODE_TEXT) {
        // The test ignores case: "Text/HTML" passes as "text/", while "image/gif" yields "image"
        // and is refused.
        CString strStart = strType.Left(5);
        strStart.MakeLower();
        if (strStart != "text/")
            return FALSE;
    }
    CLock lock(*this);
    if (!lock)
        return FALSE;
    ReadIndex();
    const long long tNow = GetTime();
    const int nCached = FindSlot(url);
    // A URL already cached keeps its stored body and type; just its access time moves. To replace
    // a body, call Remove first.
    if (nCached >= 0) {
        m_aSlots[static_cast<size_t>(nCached)].tAccess = tNow;
        WriteIndex();
        return TRUE;
    }
    int nSlot = -1;
    // The new body is counted in. With a limit of 10, 9 MB cached, 1 MB to store and 80 MB free,
    // the share is 11 and a slot is given up; with 90 MB free it is 10, which is not over.
    if (GetUsagePercent(m_nTotal + nLength) > m_nSizeLimit) {
        // One slot is given up per store, whether or not that brings the cache under its limit.
        nSlot = FindLeastRecent();
        if (nSlot < 0)
            return FALSE;
        RemoveSlot(nSlot);
    } else {
        // The first emptied slot is reused before the lists grow, which keeps the slot numbers
        // low.
        for (size_t i = 0; i < m_aUrls.size() && nSlot < 0; ++i)
            if (!m_aUrls[i].IsValid())
                nSlot = static_cast<int>(i);
        if (nSlot < 0) {
            nSlot = GetSlotCount();
            m_aSlots.emplace_back();
            m_astrTypes.emplace_back();
            m_aUrls.emplace_back();
        }
    }
    const size_t i = static_cast<size_t>(nSlot);
    if (!WriteDataFile(nSlot, pData, nLength)) {
        // The slot given up above has already lost its file, so the index must record that even
        // though nothing new was stored.
        WriteIndex();
        return FALSE;
    }
    // The entry is filled in after its data file is in place, so a failed write leaves no URL
    // pointing at a missing body.
    m_aUrls[i] = CUrl(url.GetText());
    m_aSlots[i].nSize = nLength;
    m_aSlots[i].tStored = m_aSlots[i].tAccess = tNow;
    m_astrTypes[i] = strType;
    m_nTotal += nLength;
    WriteIndex();
    return TRUE;
}

void CWebCache::Remove(const CUrl& url) {
    if (m_nMode == MODE_NONE)
        return;
    CLock lock(*this);
    if (!lock)
        return;
    ReadIndex();
    const int nSlot = FindSlot(url);
    if (nSlot < 0)
        return;
    RemoveSlot(nSlot);
    WriteIndex();
}

void CWebCache::DeleteAll() {
    // With the lock held, the fresh index also names bodies that other browsers have stored since
    // the last read.
    CLock lock(*this);
    if (lock)
        ReadIndex();
    for (int n = 0; n < GetSlotCount(); ++n)
        if (m_aUrls[static_cast<size_t>(n)].IsValid()) {
            CString strName;
            GetDataFileName(strName, n);
            DeleteFile(strName);
        }
    if (lock && !m_strFolder.IsEmpty())
        DeleteFile(Slash(m_strFolder) + "WebCache.Idx");
    m_aSlots.clear();
    m_astrTypes.clear();
    m_aUrls.clear();
}

void CWebCache::ClearNow() {
    DeleteAll();
    // DeleteAll leaves the byte count alone, and ReadIndex resets it only if the lock below is
    // obtained.
    m_nTotal = 0;
    ReadSettings();
    // DeleteAll has released its own lock by now; holding one across that call would make it wait
    // in vain.
    CLock lock(*this);
    if (lock)
        ReadIndex();
}
