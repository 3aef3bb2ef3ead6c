// webfetchbench: times CWebObject fetching a big file from a local nginx, next to curl, and the peak memory.
#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "bench/BenchSupport.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/NginxServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Downloads one big file twice, first through the web object and then through a curl child
// process, and prints bytes, seconds and rate for each, then the peak memory. main sets up a
// temporary folder, the settings and the nginx server before either run. RunWebFetch turns a Qt
// event loop until the timed web object has noted the end of its reply, the site has noted a
// cancellation, the connection has failed or the time is up. The exit code is 0 only when the web
// fetch delivered the full size; a failed curl run is printed but does not change it.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// RunCurl passes the same limit in seconds, "--max-time 120", so change both together.
const int FETCH_TIMEOUT_MS = 120000;

// The document side: nothing is shown, nothing is asked.
class CBenchSite : public CWebObjectSite {
public:
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override {
        strUser.Empty();
        strPassword.Empty();
        strOrigin.Empty();
    }
    void SetCredentials(const CString&, const CString&, const CString&) override {}
    BOOL IsStopped() override { return FALSE; }
    void SetPendingReleased(BOOL) override {}
    // RunWebFetch polls this flag to leave its loop, because a cancelled fetch may never report an
    // end.
    void CancelPending() override { m_bCancelled = true; }
    void ActivatePendingPage() override {}
    void AddDownload(CWebObject*) override {}
    void RemoveDownload(CWebObject*) override {}
    void ShowTransferStatus(int, const CString&) override {}

    bool m_bCancelled = false;
};

// Notes the moment the reply ends and the body it had, before any saving to disk.
class CTimedWebObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    void OnData(const char* pData, int nLength) override {
        // A null pData marks the end of the reply. Only the first one counts, so a repeated end
        // cannot move the time.
        if (!pData && !m_bEnd) {
            m_bEnd = true;
            m_end = Clock::now();
            m_nBodyAtEnd = GetBodyLength();
            // An error page can arrive complete too, hence the test for status 200.
            m_bCompleteAtEnd = IsReplyComplete() && m_nStatusCode == 200;
        }
        CWebObject::OnData(pData, nLength);
    }

    bool m_bEnd = false;
    Clock::time_point m_end;
    // Stays 0 until the end is seen, so a fetch that timed out reports 0 bytes even if part of the
    // body came.
    long long m_nBodyAtEnd = 0;
    bool m_bCompleteAtEnd = false;
};

// MB here means 1024 * 1024 bytes: 104857600 bytes in 0.5 s give 200.0.
double Rate(long long nBytes, double dSeconds) {
    return dSeconds > 0 ? static_cast<double>(nBytes) / (1024.0 * 1024.0) / dSeconds : 0.0;
}

// curl into /dev/null; the byte count is what it reports as downloaded. -1 when it failed.
long long RunCurl(const std::string& strUrl, double& dSeconds) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    // The child carries these out in the order they are added: the write end becomes its standard
    // output first, and only then are both original descriptors closed.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // With the body sent to /dev/null, standard output carries nothing but the "-w" text, the
    // number that atoll reads at the end.
    const char* argv[] = {"curl",         "-s",   "-o", "/dev/null",
                          "--max-time",   "120",  "-w", "%{size_download}\n",
                          strUrl.c_str(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    // posix_spawnp returns its error number directly, so 0 is the only success.
    const int nSpawn = posix_spawnp(&pid, "curl", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end before reading: read reports the end of the pipe
    // only when no writer is left, and the loop below would otherwise hang after curl has exited.
    close(fds[1]);
    if (nSpawn != 0) {
        close(fds[0]);
        return -1;
    }
    std::string strOut;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        strOut.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    // Measured from before the spawn until the child is reaped, so curl's own start and exit
    // count. The earlier returns leave dSeconds as the caller set it.
    dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return -1;
    return std::atoll(strOut.c_str());
}

// The web object's fetch; false when it failed or timed out.
bool RunWebFetch(const std::string& strUrl, long long& nBytes, double& dSeconds) {
    CBenchSite site;
    // Installed before the web object is made and withdrawn after it is destroyed, so the object
    // has this site for its whole life and no pointer to the local is left behind.
    CWebObject::SetSiteOverride(&site);
    const Clock::time_point start = Clock::now();
    auto pObject =
        std::make_unique<CTimedWebObject>(std::make_unique<CUrl>(strUrl.c_str()), FALSE, CString(), FALSE);
    // The program's own kind of loop: exec until the reply ends, the fetch fails or the time is up.
    QEventLoop loop;
    QTimer check;
    // The 5 ms polling does not blur the result of a finished reply, as its end time was taken in
    // OnData.
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (pObject->m_bEnd || site.m_bCancelled || pObject->m_nState == CWebObject::STATE_CONNECT_FAILED)
            loop.quit();
    });
    check.start(5);
    // Needs no flag of its own: when it fires first, m_bEnd is still false and the fetch counts as
    // failed. With the loop as receiver, the shot is dropped once the loop is gone.
    QTimer::singleShot(FETCH_TIMEOUT_MS, &loop, &QEventLoop::quit);
    loop.exec();
    check.stop();
    const bool bOk = pObject->m_bEnd && pObject->m_bCompleteAtEnd;
    nBytes = pObject->m_nBodyAtEnd;
    dSeconds =
        std::chrono::duration<double>((pObject->m_bEnd ? pObject->m_end : Clock::now()) - start).count();
    if (!pObject->m_bEnd)
        pObject->Stop();
    pObject.reset();
    CWebObject::SetSiteOverride(nullptr);
    return bOk;
}

} // namespace

int main(int argc, char** argv) {
    long long nMegabytes = 100;
    if (argc > 1) {
        nMegabytes = std::atoll(argv[1]);
        // Text that is not a number gives 0 from atoll and is refused here as well.
        if (nMegabytes <= 0 || nMegabytes > 1000) {
            std::fprintf(stderr, "usage: %s [size of big.bin in MB, 1..1000]\n", argv[0]);
            return 2;
        }
    }
    const long long nFileBytes = nMegabytes * 1024 * 1024;

    std::string strPattern = (fs::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so strPattern holds the real folder name afterwards.
    if (!mkdtemp(strPattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = strPattern;
    PointEnvironmentAt(root);

    int nResult = 1;
    {
        // QApplication keeps references to these, so they must outlive it. The enclosing block
        // destroys the application and the server before the folder is deleted.
        int nArgc = 1;
        char szName[] = "webfetchbench";
        char* args[] = {szName, nullptr};
        QApplication app(nArgc, args);
        app.setQuitOnLastWindowClosed(false);

        // The reply is saved as a download: into the private folder, without a prompt.
        CWinApp webApp("web");
        webApp.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
        webApp.WriteProfileInt("Settings", "Confirm Filename", 0);
        webApp.WriteProfileInt("Settings", "Proxy Enabled", 0);
        const fs::path downloads = root / "home/Download";
        fs::create_directories(downloads);
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteString("DownloadPath", CString(AfxWindowsPath(downloads.string())));
        general.WriteDWORD("ConfirmFileOverwrite", 0);
        CMessageBoxRecorder boxes;
        CCommonDialogRecorder dialogs;

        CNginxServer nginx(root / "nginx", static_cast<size_t>(nFileBytes));
        if (!nginx.Start()) {
            std::fprintf(stderr, "%s\n", nginx.GetError().c_str());
        } else {
            const std::string strUrl = nginx.GetUrl("/big.bin");
            long long nWebBytes = 0, nCurlBytes = 0;
            double dWeb = 0, dCurl = 0;
            const bool bWeb = RunWebFetch(strUrl, nWebBytes, dWeb);
            std::printf("web: %lld bytes in %.3f s, %.1f MB/s\n", nWebBytes, dWeb, Rate(nWebBytes, dWeb));
            nCurlBytes = RunCurl(strUrl, dCurl);
            if (nCurlBytes >= 0)
                std::printf("curl: %lld bytes in %.3f s, %.1f MB/s\n", nCurlBytes, dCurl,
                            Rate(nCurlBytes, dCurl));
            else
                std::printf("curl: failed after %.3f s\n", dCurl);
            std::printf("peak memory: %.1f MB\n", PeakMegabytes());
            if (!bWeb)
                std::fprintf(stderr, "web fetch failed or timed out\n");
            else if (nWebBytes != nFileBytes)
                std::fprintf(stderr, "web fetch: %lld bytes, expected %lld\n", nWebBytes, nFileBytes);
            else
                nResult = 0;
            if (boxes.GetCount() > 0)
                std::fprintf(stderr, "message box: %s\n", static_cast<const char*>(boxes.GetLast().strText));
        }
        nginx.Stop();
    }
    std::error_code ec;
    // With an error code passed, a failed cleanup neither throws a filesystem error nor changes
    // the result.
    fs::remove_all(root, ec);
    std::fflush(stdout);
    return nResult;
}
