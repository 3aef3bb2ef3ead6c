// Tests of the disk cache: the index's exact text and its reading back, what each mode keeps, the size
// limit, expiry, damaged indexes, two processes on one folder, and retrievals served from it.
#include "WEB/WebCache.h"
#include "WEB/WebObject.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Path.h"
#include "tests/support/NginxServer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A cache on its own clock and with as much free disk as the test says.
class CTestCache : public CWebCache {
public:
    // Sets mode and limit after the base class is built, so the tests do not depend on stored
    // settings. The expiry mode is left as the base class has it.
    explicit CTestCache(const fs::path& folder) : CWebCache(CString(AfxWindowsPath(folder.string()))) {
        m_nMode = MODE_ALL;
        m_nSizeLimit = 100;
    }
    long long m_tNow = 1000;
    // One gigabyte free, beside which the few bytes of a test body come to about 0 percent, so the
    // size limit stays out of the way unless a test lowers this.
    unsigned long long m_nFree = 1ull << 30;
    BOOL m_bFreeKnown = TRUE;

protected:
    long long GetTime() override { return m_tNow; }
    // FALSE stands for a disk whose free space cannot be found out.
    BOOL GetFreeBytes(unsigned long long& nFree) override {
        nFree = m_nFree;
        return m_bFreeKnown;
    }
};

// Reads in binary, because the tests compare line ends and body lengths exactly. A file that does
// not exist gives "".
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& file, const std::string& str) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << str;
}

const std::string SIGNATURE = "BrelmontWebCacheDirectory\r\n";

// The fixture gives each test its own folder and helpers that turn the cache's buffers into
// strings. Tests build the caches themselves, often several in turn on one folder, to see what one
// leaves on disk for the next.
class WebCacheTest : public IsolatedTest {
protected:
    void SetUp() override { fs::create_directories(m_folder); }

    // The body under url, or "<miss>".
    static std::string FetchText(CWebCache& cache, const char* pszUrl, std::string* pType = nullptr) {
        CString strType;
        char* pData = nullptr;
        int nLength = 0;
        // On a hit the caller owns the buffer and must release it with free. On a miss pType is
        // left as it was.
        if (!cache.Fetch(CUrl(pszUrl), strType, &pData, &nLength))
            return "<miss>";
        // Built from the length, not up to a zero byte. A stored empty body therefore gives "",
        // which differs from "<miss>".
        std::string str(pData, static_cast<size_t>(nLength));
        std::free(pData);
        if (pType)
            *pType = strType.GetString();
        return str;
    }
    static BOOL StoreText(CWebCache& cache, const char* pszUrl, const char* pszType, const std::string& str) {
        return cache.Store(CUrl(pszUrl), pszType, str.data(), static_cast<int>(str.size()));
    }
    std::string Index() const { return ReadAll(m_folder / "WebCache.Idx"); }

    fs::path m_folder = m_env.Root() / "cache";
};

TEST_F(WebCacheTest, IndexTextAfterStoresAndRemovalAndItsReadingBack) {
    {
        CTestCache cache(m_folder);
        EXPECT_TRUE(StoreText(cache, "http://h/a.html", "text/html", "alpha"));
        cache.m_tNow = 2000;
        EXPECT_TRUE(StoreText(cache, "http://h/b c.gif", "image/gif", "GIF89a"));
        cache.m_tNow = 3000;
        EXPECT_TRUE(StoreText(cache, "http://h/c.txt", "text/plain; x=1", ""));
        EXPECT_EQ(SIGNATURE + "15 http://h/a.html 9 text/html 5 1000 1000\r\n"
                              "16 http://h/b c.gif 9 image/gif 6 2000 2000\r\n"
                              "14 http://h/c.txt 15 text/plain; x=1 0 3000 3000\r\n",
                  Index());
        // 5 + 6 + 0 bytes.
        EXPECT_EQ(11, cache.m_nTotal);

        // The fragment plays no part in finding an entry, so "#frag" still names slot 1.
        cache.Remove(CUrl("http://h/b c.gif#frag"));
        // The line stays as a free slot with URL length 0 and size 0. A slot's place in the index
        // is also the number of its data file, so taking the line out would make the third entry
        // point to the wrong file.
        EXPECT_EQ(SIGNATURE + "15 http://h/a.html 9 text/html 5 1000 1000\r\n"
                              "0  9 image/gif 0 2000 2000\r\n"
                              "14 http://h/c.txt 15 text/plain; x=1 0 3000 3000\r\n",
                  Index());
        EXPECT_FALSE(fs::exists(m_folder / "WebCache.1"));

        // The first free slot takes the next body; a fetch moves the access time.
        cache.m_tNow = 4000;
        EXPECT_TRUE(StoreText(cache, "http://h/d", "text/html", "delta"));
        EXPECT_EQ(1, cache.FindSlot(CUrl("http://h/d")));
        cache.m_tNow = 5000;
        EXPECT_EQ("alpha", FetchText(cache, "http://h/a.html#top"));
    }
    // Checked after the block, when the first cache object is gone. Line one shows the fetch at
    // 5000 as its access time while its storing time stays 1000, and line two shows the freed slot
    // in use again.
    EXPECT_EQ(SIGNATURE + "15 http://h/a.html 9 text/html 5 1000 5000\r\n"
                          "10 http://h/d 9 text/html 5 4000 4000\r\n"
                          "14 http://h/c.txt 15 text/plain; x=1 0 3000 3000\r\n",
              Index());

    // Another cache on the folder reads the same slots and serves the same bodies.
    CTestCache again(m_folder);
    ASSERT_EQ(3, again.GetSlotCount());
    // 5 + 5 + 0 bytes, counted from the index alone.
    EXPECT_EQ(10, again.m_nTotal);
    std::string strType;
    EXPECT_EQ("delta", FetchText(again, "http://h/d", &strType));
    EXPECT_EQ("text/html", strType);
    EXPECT_EQ("", FetchText(again, "http://h/c.txt", &strType));
    EXPECT_EQ("text/plain; x=1", strType);
    EXPECT_EQ("<miss>", FetchText(again, "http://h/b c.gif"));
}

TEST_F(WebCacheTest, ModesKeepWhatTheySay) {
    // The type is compared without regard to case, and a bare "text" with no slash does not count
    // as text.
    struct Case {
        int nMode;
        const char* pszType;
        BOOL bStored;
    } cases[] = {
        {CWebCache::MODE_NONE, "text/html", FALSE}, {CWebCache::MODE_TEXT, "text/html", TRUE},
        {CWebCache::MODE_TEXT, "TEXT/PLAIN", TRUE}, {CWebCache::MODE_TEXT, "image/gif", FALSE},
        {CWebCache::MODE_TEXT, "text", FALSE},      {CWebCache::MODE_ALL, "image/gif", TRUE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMode) + " " + c.pszType);
        CTestCache cache(m_folder);
        cache.m_nMode = c.nMode;
        // A new URL for each case, because all cases share one folder and a URL stored earlier
        // would be a hit whatever the mode.
        const std::string strUrl = "http://h/" + std::to_string(n++);
        EXPECT_EQ(c.bStored, StoreText(cache, strUrl.c_str(), c.pszType, "body"));
        // Fetches under MODE_ALL, so the result shows what was stored and not what the mode lets
        // through.
        cache.m_nMode = CWebCache::MODE_ALL;
        EXPECT_EQ(c.bStored ? "body" : "<miss>", FetchText(cache, strUrl.c_str()));
    }
    CTestCache cache(m_folder);
    cache.m_nMode = CWebCache::MODE_NONE;
    // The second case stored this URL, so the miss comes from the mode: MODE_NONE does not serve
    // what is on disk either.
    EXPECT_EQ("<miss>", FetchText(cache, "http://h/1"));
    EXPECT_FALSE(StoreText(cache, "not a url", "text/html", "x"));
}

TEST_F(WebCacheTest, ACachedBodyIsNeverRewritten) {
    CTestCache cache(m_folder);
    ASSERT_TRUE(StoreText(cache, "http://h/a", "text/html", "old"));
    cache.m_tNow = 1500;
    // The store reports success but keeps the old body and type. Its one trace is the access time,
    // which moves from 1000 to 1500.
    EXPECT_TRUE(StoreText(cache, "http://h/a#x", "text/plain", "new body"));
    std::string strType;
    EXPECT_EQ("old", FetchText(cache, "http://h/a", &strType));
    EXPECT_EQ("text/html", strType);
    EXPECT_EQ(SIGNATURE + "10 http://h/a 9 text/html 3 1000 1500\r\n", Index());
}

TEST_F(WebCacheTest, SizeLimitTakesOverTheLeastRecentSlotOnePerStore) {
    // Three access times and the slot that must give way. With equal times the lowest slot goes:
    // 100, 100, 100 gives slot 0, and 300, 200, 200 gives slot 1.
    struct Case {
        long long tAccess[3];
        int nTakenOver;
    } cases[] = {{{100, 200, 300}, 0}, {{300, 100, 200}, 1}, {{100, 100, 100}, 0}, {{300, 200, 200}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTakenOver);
        // Starts each case with an empty folder, so the bodies get slots 0, 1 and 2 in order.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CTestCache cache(m_folder);
        for (int i = 0; i < 3; ++i) {
            // Storing sets the access time from the clock, which is how each slot gets its time
            // from the table.
            cache.m_tNow = c.tAccess[i];
            ASSERT_TRUE(
                StoreText(cache, ("http://h/" + std::to_string(i)).c_str(), "text/html", "0123456789"));
        }
        // 30 bytes beside 70 free: 30 % and more.
        cache.m_nFree = 70;
        // Lowered after the three stores, which would otherwise run into the limit themselves.
        cache.m_nSizeLimit = 29;
        cache.m_tNow = 1000;
        ASSERT_TRUE(StoreText(cache, "http://h/new", "text/html", "fresh"));
        EXPECT_EQ(3, cache.GetSlotCount());
        EXPECT_EQ(c.nTakenOver, cache.FindSlot(CUrl("http://h/new")));
        // Two old bodies of 10 bytes and the new one of 5.
        EXPECT_EQ(25, cache.m_nTotal);
        EXPECT_EQ("fresh", FetchText(cache, "http://h/new"));
        EXPECT_EQ("<miss>", FetchText(cache, ("http://h/" + std::to_string(c.nTakenOver)).c_str()));
    }

    // Still over the limit after one slot is given up: only that one goes.
    CTestCache cache(m_folder);
    // With nothing free, usage is 100 percent against a limit of 10, and giving up one slot cannot
    // change that. The folder still holds the last case's three bodies, so the store replaces one
    // of them and three stay occupied.
    cache.m_nFree = 0;
    cache.m_nSizeLimit = 10;
    cache.m_tNow = 2000;
    ASSERT_TRUE(StoreText(cache, "http://h/more", "text/html", "x"));
    EXPECT_EQ(3, cache.GetSlotCount());
    int nOccupied = 0;
    // A free slot keeps its place in m_aUrls as an invalid URL.
    for (const CUrl& url : cache.m_aUrls)
        nOccupied += url.IsValid() ? 1 : 0;
    EXPECT_EQ(3, nOccupied);

    // Without free-space figures the cache counts as full; with no slot at all nothing is stored.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    CTestCache empty(m_folder);
    empty.m_nSizeLimit = 50;
    empty.m_bFreeKnown = FALSE;
    EXPECT_EQ(100, empty.GetUsagePercent(1));
    // At 100 percent the cache needs a slot to take over, and a new folder has none.
    EXPECT_FALSE(StoreText(empty, "http://h/a", "text/html", "x"));
    empty.m_bFreeKnown = TRUE;
    empty.m_nFree = 300;
    // 100 bytes beside 300 free are 100 of 400.
    EXPECT_EQ(25, empty.GetUsagePercent(100));
}

TEST_F(WebCacheTest, ExpiryAfterDaysAndAfterTheSession) {
    // For example, 9999 days are 863913600 seconds, which gives 2663913600, above the 32-bit
    // maximum of 2147483647. The sum must therefore be made in 64 bits, or the last case would
    // count as expired.
    const long long tStored = 1800000000; // past 2038's 32-bit end once days are added
    // The limit itself counts as expired: at an age of exactly 7 days, 604800 seconds, the page is
    // a miss.
    struct Case {
        int nDays;
        long long tAge;
        bool bHit;
    } cases[] = {{7, 8 * 86400, false}, {7, 86400, true}, {7, 7 * 86400, false}, {9999, 86400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nDays) + " " + std::to_string(c.tAge));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        CTestCache cache(m_folder);
        cache.m_nExpiryMode = CWebCache::EXPIRY_DAYS;
        cache.m_nExpiryDays = c.nDays;
        cache.m_tNow = tStored;
        ASSERT_TRUE(StoreText(cache, "http://h/a", "text/html", "page"));
        cache.m_tNow = tStored + c.tAge;
        EXPECT_EQ(c.bHit ? "page" : "<miss>", FetchText(cache, "http://h/a"));
        // An expired fetch does more than miss: it frees the slot and deletes the data file.
        EXPECT_EQ(c.bHit ? 0 : -1, cache.FindSlot(CUrl("http://h/a")));
        EXPECT_EQ(c.bHit, fs::exists(m_folder / "WebCache.0"));
    }

    {
        // The last case left its page in slot 0 of this folder. The end of this block destroys the
        // cache, and with session expiry that clears everything, the earlier page included, as the
        // check of WebCache.0 shows.
        CTestCache cache(m_folder);
        cache.m_nExpiryMode = CWebCache::EXPIRY_SESSION;
        ASSERT_TRUE(StoreText(cache, "http://h/b", "text/html", "page"));
    }
    EXPECT_FALSE(fs::exists(m_folder / "WebCache.Idx"));
    EXPECT_FALSE(fs::exists(m_folder / "WebCache.0"));
    CTestCache after(m_folder);
    EXPECT_EQ(0, after.GetSlotCount());
}

TEST_F(WebCacheTest, DamagedIndexGivesAnEmptyCacheOrDropsTheEntry) {
    // Two sound lines, from which the cases are built. Their sizes, 5 and 4, match "alpha" and
    // "beta".
    const std::string a = "15 http://h/a.html 9 text/html 5 1000 1000\r\n";
    const std::string b = "10 http://h/b 9 text/html 4 1000 1000\r\n";
    struct Case {
        const char* pszName;
        std::string strIndex;
        std::string strData0, strData1; // "-" for no file
        std::string strA, strB;         // what a fetch gives
    } cases[] = {
        {"whole", SIGNATURE + a + b, "alpha", "beta", "alpha", "beta"},
        {"foreign first line", "SomeOtherCacheDirectory\r\n" + a + b, "alpha", "beta", "<miss>", "<miss>"},
        {"no line end after the signature", "BrelmontWebCacheDirectory" + a, "alpha", "-", "<miss>",
         "<miss>"},
        {"cut in a URL", SIGNATURE + a + "10 http://h", "alpha", "-", "<miss>", "<miss>"},
        {"invalid URL", SIGNATURE + a + "16 http://h:99999/b 9 text/html 4 1 1\r\n", "alpha", "beta",
         "<miss>", "<miss>"},
        {"line cut after its URL", SIGNATURE + a + b.substr(0, 20), "alpha", "beta", "alpha", "<miss>"},
        {"garbled size", SIGNATURE + a + "10 http://h/b 9 text/html x 1 1\r\n", "alpha", "beta", "alpha",
         "<miss>"},
        {"type longer than the file", SIGNATURE + a + "10 http://h/b 900 text/html", "alpha", "beta", "alpha",
         "<miss>"},
        {"data file missing", SIGNATURE + a + b, "-", "beta", "<miss>", "beta"},
        {"data file shorter", SIGNATURE + a + b, "alp", "beta", "<miss>", "beta"},
        {"data file longer", SIGNATURE + a + b, "alpha", "betamax", "alpha", "<miss>"},
        {"free slot", SIGNATURE + "0  0  0 0 0\r\n" + b, "-", "beta", "<miss>", "beta"},
        {"empty", "", "-", "-", "<miss>", "<miss>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        WriteAll(m_folder / "WebCache.Idx", c.strIndex);
        // "-" leaves the file out, which is not the same as an empty file.
        if (c.strData0 != "-")
            WriteAll(m_folder / "WebCache.0", c.strData0);
        if (c.strData1 != "-")
            WriteAll(m_folder / "WebCache.1", c.strData1);
        CTestCache cache(m_folder);
        EXPECT_EQ(c.strA, FetchText(cache, "http://h/a.html"));
        EXPECT_EQ(c.strB, FetchText(cache, "http://h/b"));
        // What a miss dropped is gone from the index too.
        CTestCache again(m_folder);
        // A second cache reads what the first one left on disk. It must give the same hits and
        // misses, so dropping a bad entry must not harm the good one.
        EXPECT_EQ(c.strA, FetchText(again, "http://h/a.html"));
        EXPECT_EQ(c.strB, FetchText(again, "http://h/b"));
    }
}

TEST_F(WebCacheTest, NamesAndDriveRoots) {
    // A backslash at the end of the home folder is not doubled. For a network path the root is the
    // server's part, without the share.
    struct Case {
        const char* pszHome;
        const char* pszFolder;
        const char* pszRoot;
    } cases[] = {
        {"C:\\Orvanta", "C:\\Orvanta\\Application Extensions\\Web\\Cache", "C:\\"},
        {"C:\\Orvanta\\", "C:\\Orvanta\\Application Extensions\\Web\\Cache", "C:\\"},
        {"\\\\server\\share\\home", "\\\\server\\share\\home\\Application Extensions\\Web\\Cache",
         "\\\\server\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHome);
        const CString strFolder = CWebCache::FolderForHome(c.pszHome);
        EXPECT_STREQ(c.pszFolder, strFolder);
        EXPECT_STREQ(c.pszRoot, CWebCache::DriveRootOf(strFolder));
    }
    // The folder ends in a backslash here as well, and the file name must not get a second one.
    // The slot number follows the dot without padding.
    CWebCache cache(CString("Z:\\tmp\\cache\\"));
    CString strName;
    cache.GetDataFileName(strName, 12);
    EXPECT_STREQ("Z:\\tmp\\cache\\WebCache.12", strName);
}

// Two processes store and fetch at once in one folder: every body served is its own URL's, and the
// index stays whole.
TEST_F(WebCacheTest, TwoProcessesNeverServeOneUrlsBodyForAnother) {
    const int N = 60;
    auto body = [](const std::string& strUrl) {
        return "body of " + strUrl + std::string(strUrl.size() * 7, '.');
    };
    // Returns how many fetches gave a body that belongs to another URL. The process called "p"
    // works on the entries of "c" and the other way round.
    auto work = [&](const char* pszWho, CTestCache& cache) {
        int nWrong = 0;
        for (int i = 0; i < N; ++i) {
            const std::string strMine = std::string("http://h/") + pszWho + std::to_string(i);
            StoreText(cache, strMine.c_str(), "text/html", body(strMine));
            // Both sides remove and fetch each other's entries too, so slots are freed and taken again.
            const std::string strOther =
                std::string("http://h/") + (pszWho[0] == 'p' ? "c" : "p") + std::to_string(i / 2);
            const std::string strGot = FetchText(cache, strOther.c_str());
            // A miss is no error: the other side may not have stored the entry yet, or it may have
            // been removed.
            if (strGot != "<miss>" && strGot != body(strOther))
                ++nWrong;
            if (i % 3 == 0)
                cache.Remove(CUrl(strOther.c_str()));
        }
        return nWrong;
    };
    // Forks before either side builds its cache, so the two objects share nothing but the folder.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CTestCache cache(m_folder);
        // The exit code carries the result, since the parent cannot see the child's memory. _exit
        // runs no destructors, so the child does not tear down the fixture that the parent still
        // uses.
        _exit(work("c", cache) == 0 ? 0 : 1);
    }
    int nWrong = 0;
    {
        CTestCache cache(m_folder);
        nWrong = work("p", cache);
    }
    int nStatus = 0;
    // The child must have ended before the folder is checked, or it could still be writing there.
    ASSERT_EQ(pid, waitpid(pid, &nStatus, 0));
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_EQ(0, nWrong);

    CTestCache cache(m_folder);
    int nEntries = 0;
    for (size_t i = 0; i < cache.m_aUrls.size(); ++i) {
        if (!cache.m_aUrls[i].IsValid())
            continue;
        ++nEntries;
        const std::string strUrl = cache.m_aUrls[i].GetText();
        // Each occupied slot in the index that both left behind must still lead to its own URL's
        // body.
        EXPECT_EQ(body(strUrl), FetchText(cache, strUrl.c_str())) << strUrl;
    }
    // Removal goes by i / 2, which reaches 29 at most. Entries 30 to 59 of each side are therefore
    // not removed, and 30 + 30 gives the 60 expected at least.
    EXPECT_GE(nEntries, N);
    // No temporary file may remain beside the index and the bodies.
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

// Retrievals and the cache: a stored page is served without the network, until it is removed.
class CCacheSite : public CWebObjectSite {
public:
    // Stands in for the browser around a retrieval: it hands out the test's cache and records the
    // status texts. The other calls do nothing, and IsStopped answers FALSE so that no retrieval
    // is broken off.
    explicit CCacheSite(CWebCache* pCache) : m_pCache(pCache) {}
    void GetCredentials(CString&, CString&, CString&) override {}
    void SetCredentials(const CString&, const CString&, const CString&) override {}
    BOOL IsStopped() override { return FALSE; }
    void SetPendingReleased(BOOL) override {}
    void CancelPending() override {}
    void ActivatePendingPage() override {}
    void AddDownload(CWebObject*) override {}
    void RemoveDownload(CWebObject*) override {}
    void ShowTransferStatus(int, const CString& strText) override { m_texts.push_back(strText.GetString()); }
    CWebCache* GetCache() override { return m_pCache; }
    CWebCache* m_pCache;
    std::vector<std::string> m_texts;
};

class WebCacheRetrievalTest : public WebCacheTest {
protected:
    void SetUp() override {
        // The base class creates the folder, which must exist before the cache is built on it.
        WebCacheTest::SetUp();
        EnsureQtTestApp();
        m_pCache = std::make_unique<CTestCache>(m_folder);
        m_pCache->m_tNow = 0;
        m_pSite = std::make_unique<CCacheSite>(m_pCache.get());
        // The override is static and outlives the fixture, so TearDown must take it back before
        // m_pSite is destroyed.
        CWebObject::SetSiteOverride(m_pSite.get());
        m_pNginx = std::make_unique<CNginxServer>(m_env.Root() / "nginx");
        ASSERT_TRUE(m_pNginx->Start()) << m_pNginx->GetError();
    }
    void TearDown() override { CWebObject::SetSiteOverride(nullptr); }

    // The body a retrieval ended with, and whether it came from the cache.
    std::string Retrieve(const std::string& strUrl, BOOL bPost, BOOL* pFromCache) {
        CWebObject obj(std::make_unique<CUrl>(strUrl.c_str()), bPost, CString(bPost ? "a=1" : ""), FALSE);
        // Runs the event loop until the retrieval signals its end. A failed connection is a second
        // way out, so the wait does not depend on that signal alone.
        EXPECT_TRUE(PumpUntil(
            [&] { return obj.m_bEndSignalled || obj.m_nState == CWebObject::STATE_CONNECT_FAILED; }));
        *pFromCache = obj.m_bFromCache;
        // A retrieval without a body gives "", the same as one with an empty body.
        return obj.GetBody() ? std::string(obj.GetBody(), static_cast<size_t>(obj.GetBodyLength())) : "";
    }
    void WritePage(const std::string& strName, const std::string& str) {
        WriteAll(m_pNginx->GetDocRoot() / strName, str);
    }

    CWinApp m_app{"web"};
    std::unique_ptr<CTestCache> m_pCache;
    std::unique_ptr<CCacheSite> m_pSite;
    std::unique_ptr<CNginxServer> m_pNginx;
};

TEST_F(WebCacheRetrievalTest, CacheAndNetworkDisagreeUntilTheEntryIsRemoved) {
    const std::string strUrl = m_pNginx->GetUrl("/cached.html");
    WritePage("cached.html", "<p>first</p>");
    // Starts as TRUE, so the first check holds only if Retrieve has written FALSE.
    BOOL bFromCache = TRUE;
    EXPECT_EQ("<p>first</p>", Retrieve(strUrl, FALSE, &bFromCache));
    EXPECT_FALSE(bFromCache);
    EXPECT_EQ(0, m_pCache->FindSlot(CUrl(strUrl.c_str())));

    // From here the server and the cache hold different texts, so the body alone tells where an
    // answer came from.
    WritePage("cached.html", "<p>second</p>");
    // Drops the texts of the first retrieval, so that front() below belongs to the cached one.
    m_pSite->m_texts.clear();
    EXPECT_EQ("<p>first</p>", Retrieve(strUrl, FALSE, &bFromCache));
    EXPECT_TRUE(bFromCache);
    ASSERT_FALSE(m_pSite->m_texts.empty());
    EXPECT_EQ("Reading Cache...", m_pSite->m_texts.front());
    // A POST always asks the server.
    Retrieve(strUrl, TRUE, &bFromCache);
    EXPECT_FALSE(bFromCache);
    EXPECT_TRUE(m_pNginx->WaitForAccessLog("POST /cached.html")) << m_pNginx->GetAccessLog();

    m_pCache->Remove(CUrl(strUrl.c_str()));
    // With the entry gone the server is asked again, and its new text is stored, as the next
    // retrieval shows.
    EXPECT_EQ("<p>second</p>", Retrieve(strUrl, FALSE, &bFromCache));
    EXPECT_FALSE(bFromCache);
    EXPECT_EQ("<p>second</p>", Retrieve(strUrl, FALSE, &bFromCache));
    EXPECT_TRUE(bFromCache);
}

TEST_F(WebCacheRetrievalTest, ErrorRepliesAndPostAnswersAreNotKept) {
    BOOL bFromCache = TRUE;
    Retrieve(m_pNginx->GetUrl("/no-such-page.html"), FALSE, &bFromCache);
    // This page exists, unlike the one before, so a missing file is not what keeps the answer out
    // of the cache.
    WritePage("posted.html", "<p>x</p>");
    Retrieve(m_pNginx->GetUrl("/posted.html"), TRUE, &bFromCache);
    // No slot was made at all, not even one that was freed again, since a freed slot would still
    // count.
    EXPECT_EQ(0, m_pCache->GetSlotCount());
    EXPECT_FALSE(fs::exists(m_folder / "WebCache.0"));
}

} // namespace
