// The broadcast bus: each process's listener on a Unix socket, and the sender that reaches them all.
#include "platform/user/BroadcastBus_p.h"

#include "platform/kernel/Trace.h"
#include "platform/user/RuntimeFolder.h"
#include "platform/user/WindowTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace orvwin;

namespace {

using BusClock = std::chrono::steady_clock;

// What travels: the message and its two integers; the answer is one byte once every top-level window
// of the receiving process has handled it.
struct CBusFrame {
    char szMagic[4];
    uint32_t nMsg;
    uint64_t wParam;
    int64_t lParam;
};
static_assert(sizeof(CBusFrame) == 24);
constexpr char kMagic[4] = {'O', 'V', 'B', '1'};
constexpr char kAnswer = 'A';
// A socket is made under this ending and renamed into place once it listens, so a sender never takes a
// socket that does not listen yet for one whose process died.
constexpr const char* kPartEnding = ".part";

bool IsCrossing(UINT nMsg) {
    return nMsg >= ORV_FIRST_REGISTERED_MESSAGE && nMsg <= ORV_LAST_REGISTERED_MESSAGE;
}

bool EndsWith(const std::string& str, const char* pszEnd) {
    const size_t n = std::strlen(pszEnd);
    return str.size() >= n && str.compare(str.size() - n, n, pszEnd) == 0;
}

// The bus folder of a runtime folder, made owner-only when missing; empty when it cannot be made.
std::string BusFolder(const std::string& strRuntime) {
    if (strRuntime.empty())
        return std::string();
    const std::string strFolder = strRuntime + "/bus";
    if (mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st {};
    if (stat(strFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return strFolder;
}

bool FillAddress(const std::string& strPath, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (strPath.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
    return true;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The answer of one received broadcast: sent once the last of the process's windows has handled it.
class CPendingAnswer {
public:
    CPendingAnswer(int fd, size_t nWindows) : m_fd(fd), m_nLeft(nWindows) {}
    ~CPendingAnswer() { CloseFd(m_fd); }
    CPendingAnswer(const CPendingAnswer&) = delete;
    CPendingAnswer& operator=(const CPendingAnswer&) = delete;

    void WindowDone() {
        if (m_nLeft.fetch_sub(1) == 1)
            Answer();
    }
    void Answer() {
        if (send(m_fd, &kAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
            TRACE("Broadcast bus: the sender no longer waits for the answer\n");
        CloseFd(m_fd);
    }

private:
    int m_fd;
    std::atomic<size_t> m_nLeft;
};

// Hands a received broadcast to each top-level window's own thread; the answer goes when all have it.
void Deliver(const CBusFrame& frame, int fd) {
    const std::vector<HWND> windows = LocalTopLevelWindows();
    auto pAnswer = std::make_shared<CPendingAnswer>(fd, windows.size());
    if (windows.empty()) {
        pAnswer->Answer();
        return;
    }
    for (HWND hWnd : windows)
        SendMessageAsync(hWnd, frame.nMsg, static_cast<WPARAM>(frame.wParam),
                         static_cast<LPARAM>(frame.lParam), [pAnswer](LRESULT) { pAnswer->WindowDone(); });
}

// One process's listening socket and the thread that accepts and reads on it.
class CBusListener {
public:
    // Null when the socket cannot be made.
    static std::unique_ptr<CBusListener> Start(const std::string& strRuntime);
    // Stops the thread, closes the socket and removes its file.
    ~CBusListener();
    CBusListener(const CBusListener&) = delete;
    CBusListener& operator=(const CBusListener&) = delete;

    const std::string& Runtime() const { return m_strRuntime; }
    const std::string& Name() const { return m_strName; }

private:
    CBusListener() = default;
    void Run();

    struct CConnection {
        int fd = -1;
        size_t nHave = 0;
        CBusFrame frame{};
        BusClock::time_point deadline;
    };

    std::string m_strRuntime;
    std::string m_strPath;
    std::string m_strName;
    int m_fdListen = -1;
    int m_fdStop = -1;
    std::thread m_thread;
};

std::unique_ptr<CBusListener> CBusListener::Start(const std::string& strRuntime) {
    const std::string strFolder = BusFolder(strRuntime);
    if (strFolder.empty()) {
        TRACE("Broadcast bus: no folder under %s\n", strRuntime.c_str());
        return nullptr;
    }
    std::unique_ptr<CBusListener> pListener(new CBusListener);
    pListener->m_strRuntime = strRuntime;
    char szTag[16];
    std::snprintf(szTag, sizeof szTag, "%08x", static_cast<unsigned>(std::random_device()()));
    pListener->m_strName = std::to_string(getpid()) + "-" + szTag;
    pListener->m_strPath = strFolder + "/" + pListener->m_strName;
    const std::string strPart = pListener->m_strPath + kPartEnding;

    sockaddr_un addr{};
    if (!FillAddress(strPart, addr)) {
        TRACE("Broadcast bus: the socket path %s is too long\n", strPart.c_str());
        return nullptr;
    }
    pListener->m_fdListen = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    pListener->m_fdStop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (pListener->m_fdListen < 0 || pListener->m_fdStop < 0 ||
        bind(pListener->m_fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        TRACE("Broadcast bus: cannot make the socket %s (%s)\n", strPart.c_str(), std::strerror(errno));
        return nullptr;
    }
    if (listen(pListener->m_fdListen, 64) != 0 ||
        rename(strPart.c_str(), pListener->m_strPath.c_str()) != 0) {
        TRACE("Broadcast bus: cannot listen on %s (%s)\n", pListener->m_strPath.c_str(),
              std::strerror(errno));
        unlink(strPart.c_str());
        return nullptr;
    }
    CBusListener* pSelf = pListener.get();
    pListener->m_thread = std::thread([pSelf] { pSelf->Run(); });
    return pListener;
}

CBusListener::~CBusListener() {
    if (m_thread.joinable()) {
        const uint64_t nOne = 1;
        if (write(m_fdStop, &nOne, sizeof nOne) == sizeof nOne)
            m_thread.join();
        else
            m_thread.detach(); // cannot be told to stop; it ends with the process
    }
    if (m_fdListen >= 0)
        unlink(m_strPath.c_str());
    CloseFd(m_fdListen);
    CloseFd(m_fdStop);
}

void CBusListener::Run() {
    std::vector<CConnection> connections;
    const uid_t uid = geteuid();
    for (;;) {
        const BusClock::time_point now = BusClock::now();
        // A sender that connects and then says nothing is dropped after the same time a sender waits.
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->deadline <= now) {
                CloseFd(it->fd);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<pollfd> fds = {{m_fdStop, POLLIN, 0}, {m_fdListen, POLLIN, 0}};
        int nTimeout = -1;
        for (const CConnection& connection : connections) {
            fds.push_back({connection.fd, POLLIN, 0});
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(connection.deadline - now).count() + 1;
            nTimeout = nTimeout < 0 ? static_cast<int>(ms) : std::min(nTimeout, static_cast<int>(ms));
        }
        if (poll(fds.data(), fds.size(), nTimeout) < 0) {
            if (errno == EINTR)
                continue;
            TRACE("Broadcast bus: poll failed (%s)\n", std::strerror(errno));
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int fd = accept4(m_fdListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                ucred cred{};
                socklen_t nLen = sizeof cred;
                if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &nLen) != 0 || cred.uid != uid) {
                    close(fd);
                    continue;
                }
                connections.push_back({fd, 0, {}, BusClock::now() + kBroadcastAnswerTime});
            }
        }
        // Read what arrived; the connections polled are the first ones of the list, in order.
        std::vector<CConnection> kept;
        for (size_t i = 0; i < connections.size(); ++i) {
            CConnection& connection = connections[i];
            const bool bPolled = i + 2 < fds.size();
            if (bPolled && fds[i + 2].revents) {
                char* pInto = reinterpret_cast<char*>(&connection.frame) + connection.nHave;
                const ssize_t n = recv(connection.fd, pInto, sizeof connection.frame - connection.nHave, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    CloseFd(connection.fd);
                    continue;
                }
                if (n > 0)
                    connection.nHave += static_cast<size_t>(n);
                if (connection.nHave == sizeof connection.frame) {
                    if (std::memcmp(connection.frame.szMagic, kMagic, sizeof kMagic) == 0 &&
                        IsCrossing(connection.frame.nMsg))
                        Deliver(connection.frame, connection.fd);
                    else
                        close(connection.fd);
                    continue;
                }
            }
            kept.push_back(connection);
        }
        connections.swap(kept);
    }
    for (CConnection& connection : connections)
        CloseFd(connection.fd);
}

struct CBusState {
    std::mutex mutex;
    std::unique_ptr<CBusListener> pListener;
};

CBusState& State() {
    // Left alive at exit, with the window tables the listener hands messages to.
    static auto* s_pState = new CBusState;
    return *s_pState;
}

// At exit the listener stops and its socket file goes.
void StopListenerAtExit() {
    std::lock_guard lock(State().mutex);
    State().pListener.reset();
}

// Starts or moves the listener; with bStart FALSE only moves one that runs. Returns the listener's
// socket name ("" without one).
std::string EnsureListener(bool bStart) {
    const std::string strRuntime = AfxGetRuntimeFolder();
    CBusState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.pListener && state.pListener->Runtime() == strRuntime)
        return state.pListener->Name();
    if (!state.pListener && !bStart)
        return std::string();
    state.pListener.reset();
    if (strRuntime.empty())
        return std::string();
    static const bool s_bAtExit = std::atexit(StopListenerAtExit) == 0;
    (void)s_bAtExit;
    state.pListener = CBusListener::Start(strRuntime);
    return state.pListener ? state.pListener->Name() : std::string();
}

// A process that ended with its socket still in the folder.
bool IsLeftBehind(const std::string& strName, int nConnectError) {
    if (nConnectError == ECONNREFUSED)
        return !EndsWith(strName, kPartEnding);
    // A socket that never got to listen: gone with its process.
    if (EndsWith(strName, kPartEnding)) {
        const long nPid = std::strtol(strName.c_str(), nullptr, 10);
        return nPid > 0 && kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH;
    }
    return false;
}

struct CPeer {
    int fd = -1;
    std::string strName;
    BusClock::time_point deadline;
};

// Connects to every other socket of the bus and sends the frame; the peers that took it.
std::vector<CPeer> SendToPeers(const CBusFrame& frame, const std::string& strOwnName) {
    std::vector<CPeer> peers;
    const std::string strFolder = BusFolder(AfxGetRuntimeFolder());
    DIR* pDir = strFolder.empty() ? nullptr : opendir(strFolder.c_str());
    if (!pDir)
        return peers;
    std::vector<std::string> names;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != ".." && strName != strOwnName)
            names.push_back(strName);
    }
    closedir(pDir);
    for (const std::string& strName : names) {
        const std::string strPath = strFolder + "/" + strName;
        struct stat st {};
        sockaddr_un addr{};
        if (lstat(strPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || !FillAddress(strPath, addr))
            continue;
        int fd = -1;
        int nError = 0;
        if (!EndsWith(strName, kPartEnding)) {
            fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                continue;
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                nError = errno;
        }
        if (fd < 0 || nError != 0) {
            CloseFd(fd);
            if (IsLeftBehind(strName, nError)) {
                TRACE("Broadcast bus: removing %s, left by a process that ended\n", strName.c_str());
                unlink(strPath.c_str());
            } else if (nError != 0) {
                TRACE("Broadcast bus: %s takes no connection (%s)\n", strName.c_str(), std::strerror(nError));
            }
            continue;
        }
        if (send(fd, &frame, sizeof frame, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof frame)) {
            close(fd);
            continue;
        }
        peers.push_back({fd, strName, BusClock::now() + kBroadcastAnswerTime});
    }
    return peers;
}

// Waits for the peers' answers, each up to its deadline, answering meanwhile what others send to this
// thread, so that processes that broadcast to each other at the same time do not wait on each other.
void WaitForAnswers(std::vector<CPeer>& peers) {
    if (peers.empty())
        return;
    std::shared_ptr<CThreadQueue> pQueue = CurrentQueue();
    const int fdWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int fdOuter;
    {
        std::lock_guard lock(pQueue->m_mutex);
        fdOuter = pQueue->m_nWakeFd;
        pQueue->m_nWakeFd = fdWake;
    }
    while (!peers.empty()) {
        ProcessSentMessages(*pQueue);
        const BusClock::time_point now = BusClock::now();
        int nTimeout = -1;
        for (auto it = peers.begin(); it != peers.end();) {
            if (it->deadline <= now) {
                TRACE("Broadcast bus: %s did not answer in time\n", it->strName.c_str());
                CloseFd(it->fd);
                it = peers.erase(it);
                continue;
            }
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(it->deadline - now).count() + 1;
            nTimeout = nTimeout < 0 ? static_cast<int>(ms) : std::min(nTimeout, static_cast<int>(ms));
            ++it;
        }
        if (peers.empty())
            break;
        std::vector<pollfd> fds;
        for (const CPeer& peer : peers)
            fds.push_back({peer.fd, POLLIN, 0});
        // Without a wake descriptor, sent messages are looked at every few milliseconds instead.
        if (fdWake >= 0)
            fds.push_back({fdWake, POLLIN, 0});
        else
            nTimeout = std::min(nTimeout, 10);
        if (poll(fds.data(), fds.size(), nTimeout) < 0 && errno != EINTR)
            break;
        std::vector<CPeer> waiting;
        for (size_t i = 0; i < peers.size(); ++i) {
            if (fds[i].revents) {
                char chAnswer = 0;
                const ssize_t n = recv(peers[i].fd, &chAnswer, 1, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    waiting.push_back(peers[i]);
                    continue;
                }
                CloseFd(peers[i].fd);
                continue;
            }
            waiting.push_back(peers[i]);
        }
        peers.swap(waiting);
        if (fdWake >= 0 && fds.back().revents) {
            uint64_t nCount = 0;
            if (read(fdWake, &nCount, sizeof nCount) < 0)
                TRACE("Broadcast bus: cannot clear the wake signal\n");
        }
    }
    for (CPeer& peer : peers)
        CloseFd(peer.fd);
    {
        std::lock_guard lock(pQueue->m_mutex);
        pQueue->m_nWakeFd = fdOuter;
    }
    if (fdWake >= 0)
        close(fdWake);
}

} // namespace

void AfxEnsureBroadcastListener() {
    EnsureListener(true);
}

LRESULT AfxBroadcastSend(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    std::vector<CPeer> peers;
    if (IsCrossing(nMsg)) {
        CBusFrame frame{};
        std::memcpy(frame.szMagic, kMagic, sizeof kMagic);
        frame.nMsg = nMsg;
        frame.wParam = static_cast<uint64_t>(wParam);
        frame.lParam = static_cast<int64_t>(lParam);
        peers = SendToPeers(frame, EnsureListener(false));
    }
    for (HWND hTop : LocalTopLevelWindows())
        SendMessage(hTop, nMsg, wParam, lParam);
    WaitForAnswers(peers);
    return 0;
}
