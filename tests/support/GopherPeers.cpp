// Gopher peers on 127.0.0.1: the fixture tree, pygopherd, gophernicus inetd-style, and a CSO server.
#include "tests/support/GopherPeers.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets up local servers for a gopher client to talk to, together with the files they serve. A test
// constructs a peer, calls Start, reads the port and connects; the destructor stops what was
// started. pygopherd is a separate process that binds a port found beforehand, so Start polls it
// until it answers. The other two peers keep their own listening socket and run an accept loop on
// a thread: one forks a gophernicus for each connection, the other serves connections itself, one
// after another. Both loops poll for 50 ms at a time so that they notice the stop flag.
extern char** environ;

const char* const g_gopherAboutText = "About this fixture.\nIt has two lines.\n";

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& strBytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << strBytes;
}

// Whether the server answers a request for a selector that names nothing, read to its close. A bare
// connection would not do: pygopherd takes it for a request of the root and writes its directory cache
// while the test's own first request may be reading it.
bool Answers(int nPort) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    bool bOk = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    static const char kProbe[] = "/no-such-selector\r\n";
    // The terminating NUL must not go out, hence the minus one. MSG_NOSIGNAL turns a write to a
    // closed connection into an error instead of a SIGPIPE.
    bOk = bOk && send(fd, kProbe, sizeof kProbe - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kProbe - 1);
    // The reply is read to its end, at most five seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (bOk) {
        const auto nLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        pollfd pfd = {fd, POLLIN, 0};
        if (nLeft <= 0 || poll(&pfd, 1, static_cast<int>(nLeft)) <= 0) {
            bOk = false;
            break;
        }
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            // Zero means the server closed in the ordinary way, so the whole reply has been read;
            // a negative result, such as a reset, counts as no answer.
            bOk = n == 0;
            break;
        }
    }
    close(fd);
    return bOk;
}

// Opens a listening socket on a port the kernel picks: the address is left with port 0, and
// getsockname reads back the number given. On failure it returns -1 and nPort keeps its old value.
int ListenOnLoopback(int& nPort) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int nOn = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    nPort = ntohs(addr.sin_port);
    return fd;
}

// Repeats send until all bytes are taken: if 3000 of 5000 go out first, the next call starts at
// offset 3000. An error ends it without a report to the caller.
void SendAll(int fd, const std::string& strBytes) {
    for (size_t nSent = 0; nSent < strBytes.size();) {
        const ssize_t n = send(fd, strBytes.data() + nSent, strBytes.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        nSent += static_cast<size_t>(n);
    }
}

} // namespace

int FindFreeLoopbackPort() {
    int nPort = 0;
    const int fd = ListenOnLoopback(nPort);
    if (fd >= 0)
        close(fd);
    return nPort;
}

std::string GopherFixtureBinary() {
    std::string strBytes;
    // Since 7 is odd, i * 7 runs through all 256 byte values in a block of 256, and i / 256 shifts
    // each block by one: byte 0 is 0, byte 256 is 1792 + 1, which masks to 1. Swapped or repeated
    // blocks therefore show up in a comparison.
    for (int i = 0; i < 5000; ++i)
        strBytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    return strBytes;
}

void WriteGopherFixture(const std::filesystem::path& root, bool bWithSearch) {
    WriteFile(root / "about.txt", g_gopherAboutText);
    WriteFile(root / "docs/inner.txt", "Inner text.\n");
    WriteFile(root / "docs/deeper/last.txt", "The last level.\n");
    WriteFile(root / "files/data.bin", GopherFixtureBinary());
    // The length is given because the bytes contain NULs, at which a string built from the bare
    // literal would stop.
    WriteFile(root / "pic.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    if (!bWithSearch)
        return;
    // gophernicus runs the search as a program of the fixture: one item per word of the query.
    const std::filesystem::path search = root / "cgi-bin/search";
    WriteFile(search, "#!/bin/sh\nfor word in $QUERY_STRING; do\n"
                      "    printf '0Match for %s\\t/about.txt\\t%s\\t%s\\r\\n' \"$word\" \"$SERVER_NAME\" "
                      "\"$SERVER_PORT\"\ndone\nprintf '.\\r\\n'\n");
    chmod(search.c_str(), 0755);
    WriteFile(root / "gophermap", "The fixture of the gopher tests\n1docs\t/docs\n0about.txt\t/about.txt\n"
                                  "9data.bin\t/files/data.bin\ngpic.gif\t/pic.gif\n"
                                  "7Search the fixture\t/cgi-bin/search\n");
}

// --- pygopherd ------------------------------------------------------------------------------------------

CPygopherd::CPygopherd(const std::filesystem::path& workDir) : m_workDir(workDir), m_root(workDir / "root") {}

CPygopherd::~CPygopherd() {
    if (m_pid > 0) {
        // The negative number signals the whole process group, which Start made the server the
        // leader of, so children it forked for requests go too. waitpid then collects the server
        // itself so that no zombie stays.
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

// Returns false with the reason in m_strError. After a timeout the process is left running and
// m_pid keeps its number, so that the destructor still ends it.
bool CPygopherd::Start(int nTimeoutMs) {
    if (!std::filesystem::exists(m_root))
        WriteGopherFixture(m_root, false);
    m_nPort = FindFreeLoopbackPort();
    // The entry types and the handlers are the package's own; the rest is this test's.
    std::string strConfig = "[pygopherd]\ndetach = no\npidfile = " + (m_workDir / "pygopherd.pid").string() +
                            "\ninterface = 127.0.0.1\nport = " + std::to_string(m_nPort) +
                            "\nservername = 127.0.0.1\nservertype = ForkingTCPServer\ntimeout = 60\n"
                            "abstract_headers = on\nabstract_entries = always\ntracebacks = yes\n"
                            "usechroot = no\nenable_tls = no\nroot = " +
                            m_root.string() +
                            "\nmimetypes = /etc/pygopherd/mime.types:/etc/mime.types\n"
                            "encoding = list(mimetypes.encodings_map.items())\n"
                            "[logger]\nlogmethod = file\npriority = LOG_INFO\nfacility = LOG_LOCAL3\n";
    std::ifstream system("/etc/pygopherd/pygopherd.conf");
    std::string strLine;
    // Starts false, so lines before the first section heading are dropped. Each heading then
    // decides for the lines up to the next one: those under [pygopherd] and [logger] are skipped,
    // since the text above already has these sections.
    bool bCopy = false;
    while (std::getline(system, strLine)) {
        if (strLine.rfind("[", 0) == 0)
            bCopy = strLine != "[pygopherd]" && strLine != "[logger]";
        if (bCopy)
            strConfig += strLine + "\n";
    }
    if (!bCopy && strConfig.find("[GopherEntry]") == std::string::npos) {
        m_strError = "pygopherd's own configuration is missing (is the package pygopherd installed?)";
        return false;
    }
    const std::filesystem::path config = m_workDir / "pygopherd.conf";
    WriteFile(config, strConfig);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const std::string strProgram = "/usr/sbin/pygopherd";
    std::string strConfigPath = config.string();
    char* argv[] = {const_cast<char*>(strProgram.c_str()), strConfigPath.data(), nullptr};
    // The server logs each request on its standard output, which goes to the log file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string strLog = LogFile().string();
    posix_spawn_file_actions_addopen(&actions, 1, strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int nSpawned = posix_spawn(&m_pid, strProgram.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself rather than setting errno. m_pid is cleared
    // because its content is unspecified after a failure and the destructor kills anything above
    // 0.
    if (nSpawned != 0) {
        m_pid = 0;
        m_strError = "pygopherd could not be started";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Answers(m_nPort))
            return true;
        int nStatus = 0;
        // With WNOHANG the call gives 0 while the server runs and its pid once it has ended. The
        // process is then collected, so m_pid is cleared lest the destructor signal a number that
        // was given out again.
        if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = 0;
            m_strError = "pygopherd ended at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_strError = "pygopherd did not answer in time";
    return false;
}

std::string CPygopherd::GetLog() const {
    std::ifstream in(LogFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- gophernicus ----------------------------------------------------------------------------------------

CGophernicus::CGophernicus(const std::filesystem::path& workDir) : m_root(workDir / "root") {}

// The order matters: the flag and the shutdown end the loop, the join waits for it, and only then
// is the descriptor closed, since the loop would otherwise poll a number that might already belong
// to another file.
CGophernicus::~CGophernicus() {
    m_bStop = true;
    if (m_listen >= 0)
        shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    std::lock_guard<std::mutex> lock(m_lock);
    for (pid_t pid : m_children) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool CGophernicus::Start() {
    if (access("/usr/sbin/gophernicus", X_OK) != 0) {
        m_strError = "gophernicus is not installed";
        return false;
    }
    if (!std::filesystem::exists(m_root))
        WriteGopherFixture(m_root, true);
    // The unprivileged user must reach the tree: every folder on the way is opened for it.
    for (std::filesystem::path dir = m_root; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        chmod(dir.c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        chmod(entry.path().c_str(),
              entry.is_directory() || entry.path().filename() == "search" ? 0755 : 0644);
    m_listen = ListenOnLoopback(m_nPort);
    if (m_listen < 0) {
        m_strError = "no listening socket";
        return false;
    }
    // The thread reads m_listen and m_nPort without the lock, so both must be set before it starts
    // and stay unchanged until it is joined.
    m_thread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CGophernicus::AcceptLoop() {
    const std::string strPort = std::to_string(m_nPort);
    const std::string strRoot = m_root.string();
    while (!m_bStop) {
        pollfd p = {m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        const pid_t pid = fork();
        if (pid == 0) {
            // The child: the connection becomes standard input and output, then gophernicus.
            dup2(fd, 0);
            dup2(fd, 1);
            const int nNull = open("/dev/null", O_WRONLY);
            if (nNull >= 0)
                dup2(nNull, 2);
            for (int i = 3; i < 1024; ++i)
                close(i);
            if (geteuid() == 0) {
                // The groups go first: once the user id is dropped, the process may no longer
                // change them.
                setgroups(0, nullptr);
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(126);
            }
            execl("/usr/sbin/gophernicus", "gophernicus", "-h", "127.0.0.1", "-p", strPort.c_str(), "-r",
                  strRoot.c_str(), "-nv", static_cast<char*>(nullptr));
            // Reached only when execl failed. _exit leaves out the exit handlers and stream
            // buffers copied from the test process.
            _exit(127);
        }
        // The parent's copy has to go, or the client would not see the connection end when
        // gophernicus exits. When fork failed, this simply drops the connection and no pid is
        // recorded.
        close(fd);
        std::lock_guard<std::mutex> lock(m_lock);
        if (pid > 0)
            m_children.push_back(pid);
        // Reap those that are done, so the list stays short.
        for (auto it = m_children.begin(); it != m_children.end();)
            it = waitpid(*it, nullptr, WNOHANG) == *it ? m_children.erase(it) : it + 1;
    }
}

// --- CSO ------------------------------------------------------------------------------------------------

CCsoServer::~CCsoServer() {
    m_bStop = true;
    if (m_listen >= 0)
        shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
}

bool CCsoServer::Start() {
    m_listen = ListenOnLoopback(m_nPort);
    if (m_listen < 0)
        return false;
    m_thread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CCsoServer::Queue(const Reply& reply) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.push_back(reply);
}

void CCsoServer::AcceptLoop() {
    while (!m_bStop) {
        pollfd p = {m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        // Serve runs on this thread, so a second client waits in the listen backlog until the
        // first connection has ended.
        if (fd >= 0)
            Serve(fd);
    }
}

void CCsoServer::Serve(int fd) {
    std::string strPending;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool bOpen = true;
    while (bOpen && !m_bStop && std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        strPending.append(buf, static_cast<size_t>(n));
        // One read may bring several lines or part of one. From "ph a\r\nqu" the line "ph a" is
        // taken, and "qu" stays in strPending until the rest arrives.
        for (size_t nEnd = strPending.find('\n'); bOpen && nEnd != std::string::npos;
             nEnd = strPending.find('\n')) {
            std::string strLine = strPending.substr(0, nEnd);
            strPending.erase(0, nEnd + 1);
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            Reply reply;
            bool bHave = false;
            {
                // The reply is copied out under the lock and sent after its release, so a slow
                // client does not block Queue or a waiting test. The line is recorded before its
                // answer goes out, so WaitForLines can return while the client has no reply yet.
                std::lock_guard<std::mutex> lock(m_lock);
                m_lines.push_back(strLine);
                if (strLine.rfind("ph", 0) == 0 && !m_replies.empty()) {
                    reply = m_replies.front();
                    m_replies.pop_front();
                    bHave = true;
                }
            }
            m_cond.notify_all();
            if (strLine == "quit") {
                SendAll(fd, "200:Bye!\r\n");
                bOpen = false;
            } else if (bHave) {
                SendAll(fd, reply.strBytes);
                // A hang-up also ends the inner loop, so lines already received after this one are
                // neither recorded nor answered.
                bOpen = !reply.bHangUp;
            } else {
                SendAll(fd, "598:Command unknown.\r\n");
            }
        }
    }
    close(fd);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_nClosed;
    }
    m_cond.notify_all();
}

// n counts the lines of all connections since the start, so a later wait needs the running total.
// Returns false when the time runs out first.
bool CCsoServer::WaitForLines(size_t n, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] { return m_lines.size() >= n; });
}

std::vector<std::string> CCsoServer::GetLines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

bool CCsoServer::WaitForClosed(int nConnections, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                           [&] { return m_nClosed >= nConnections; });
}
