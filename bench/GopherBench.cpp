// gopherbench: times a 10,000-item directory from pygopherd on loopback through the gopher client's real
// engine, reply parser and item list, from the request to the last item listed, beside lynx -dump of
// the same directory in the same run, and the bare fetch of its bytes (the server's share of the time).
#include "Tolvex/TolvexApp.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "bench/BenchSupport.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/GopherPeers.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const int kItems = 10000;
const int kRounds = 5;

// The gopher application without its start, for its profile and resources.
class CBenchApp : public CTolvexApp {
public:
    CBenchApp() {
        m_lpCmdLine = m_strLine.data();
        m_hInstance = GetModuleHandle(nullptr);
    }

private:
    std::string m_strLine;
};

// lynx -dump of the URL into a pipe that is read to its end; the seconds it took, -1 when it failed.
double RunLynx(const std::string& strUrl, size_t& nBytes) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const char* argv[] = {"lynx", "-dump", "-nolist", strUrl.c_str(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int nSpawn = posix_spawnp(&pid, "lynx", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (nSpawn != 0) {
        close(fds[0]);
        return -1;
    }
    nBytes = 0;
    char buf[65536];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        nBytes += static_cast<size_t>(n);
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? dSeconds : -1;
}

// The selector's reply read to its end on a plain socket: what the server takes to send it. The seconds,
// -1 when it failed.
double RunRaw(int nPort, const std::string& strSelector, size_t& nBytes) {
    const Clock::time_point start = Clock::now();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string strRequest = strSelector + "\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        send(fd, strRequest.data(), strRequest.size(), 0) != static_cast<ssize_t>(strRequest.size())) {
        close(fd);
        return -1;
    }
    nBytes = 0;
    char buf[65536];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
        nBytes += static_cast<size_t>(n);
    close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The directory through the engine into the list window; the seconds from the request to the last
// item, -1 when not every item came.
double RunGopher(CTolvexDoc& doc, const std::string& strUrl) {
    // The listing of the round before goes first, so that the count starts from nothing.
    doc.List().ClearListing();
    const Clock::time_point start = Clock::now();
    doc.OpenCommandLineUrl(strUrl.c_str());
    QEventLoop loop;
    Clock::time_point last;
    bool bDone = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!bDone && doc.List().m_nItemCount >= kItems) {
            bDone = true;
            last = Clock::now();
        }
        if (bDone || !doc.m_socket.m_bOpen)
            loop.quit();
    });
    check.start(0);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    check.stop();
    if (!bDone && doc.List().m_nItemCount >= kItems) {
        bDone = true;
        last = Clock::now();
    }
    return bDone ? std::chrono::duration<double>(last - start).count() : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main() {
    std::string strPattern = (fs::temp_directory_path() / "orvanta-gopherbench-XXXXXX").string();
    if (!mkdtemp(strPattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = strPattern;
    PointEnvironmentAt(root);
    int nResult = 1;
    {
        const fs::path big = root / "pygopherd/root/big";
        fs::create_directories(big);
        for (int i = 0; i < kItems; ++i) {
            char szName[32];
            std::snprintf(szName, sizeof szName, "item%05d.txt", i);
            std::ofstream(big / szName) << "item " << i << "\n";
        }
        CPygopherd server(root / "pygopherd");
        if (!server.Start()) {
            std::fprintf(stderr, "pygopherd: %s\n", server.GetError().c_str());
            return 1;
        }
        const std::string strUrl = "gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/1/big";

        int nArgc = 1;
        char szName[] = "gopherbench";
        char* args[] = {szName, nullptr};
        QApplication app(nArgc, args);
        app.setQuitOnLastWindowClosed(false);
        CMessageBoxRecorder boxes;
        CBenchApp gopherApp;
        gopherApp.InitApplication();
        auto pDoc = std::make_unique<CTolvexDoc>();
        pDoc->m_bAutoDelete = FALSE;
        auto* pFrame = new CFrameWnd;
        pFrame->Create(nullptr, "gopherbench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
        auto* pView = new CTolvexView;
        pDoc->AddView(pView);
        pView->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), pFrame,
                      AFX_IDW_PANE_FIRST);
        pFrame->SetActiveView(pView, FALSE);
        pFrame->RecalcLayout();
        pView->OnInitialUpdate();
        pFrame->ShowWindow(SW_SHOW);
        gopherApp.m_pMainWnd = pFrame;

        // The server builds its listing once; every timed run gets the same answer.
        size_t nLynxBytes = 0;
        RunLynx(strUrl, nLynxBytes);
        size_t nRawBytes = 0;
        std::vector<double> gopher, lynx, raw;
        for (int i = 0; i < kRounds; ++i) {
            gopher.push_back(RunGopher(*pDoc, strUrl));
            lynx.push_back(RunLynx(strUrl, nLynxBytes));
            raw.push_back(RunRaw(server.GetPort(), "/big", nRawBytes));
        }
        const double dGopher = Median(gopher), dLynx = Median(lynx);
        std::printf("gopher: %d items listed in %.3f s (median of %d; best %.3f s)\n",
                    pDoc->List().GetItemCount(), dGopher, kRounds,
                    *std::min_element(gopher.begin(), gopher.end()));
        std::printf("lynx -dump: %zu bytes in %.3f s (median of %d; best %.3f s)\n", nLynxBytes, dLynx,
                    kRounds, *std::min_element(lynx.begin(), lynx.end()));
        std::printf("bare fetch: %zu bytes in %.3f s (median of %d; best %.3f s): the server's share\n",
                    nRawBytes, Median(raw), kRounds, *std::min_element(raw.begin(), raw.end()));
        std::printf("goal: under 0.200 s and no slower than lynx: %s\n",
                    dGopher > 0 && dGopher < 0.2 && (dLynx < 0 || dGopher <= dLynx) ? "met" : "not met");
        nResult = dGopher > 0 ? 0 : 1;
        gopherApp.m_pMainWnd = nullptr;
        pFrame->DestroyWindow();
        pDoc.reset();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return nResult;
}
