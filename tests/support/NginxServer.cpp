// A real nginx on 127.0.0.1 for the HTTP tests.
#include "tests/support/NginxServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A port that nothing listens on now; the kernel hands out a fresh one for port 0.
int FindFreePort() {
    // The socket is bound only to learn the port and is closed again before nginx starts, so
    // another process can take the port in between; Start answers that by trying again with a new
    // one. Any failure gives 0.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int nPort = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        nPort = ntohs(addr.sin_port);
    close(fd);
    return nPort;
}

// A completed connect is the sign Start waits for; no request is sent.
bool Accepts(int nPort) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    bool bOk = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return bOk;
}

// Creates the parent folders first, because an ofstream does not. The temporary stream is closed
// at the end of its statement, so the file is complete on return.
void WriteText(const std::filesystem::path& file, const std::string& strText) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << strText;
}

} // namespace

CNginxServer::CNginxServer(const std::filesystem::path& root, size_t nLargeFileBytes)
    : m_root(root), m_docRoot(root / "htdocs") {
    WriteSite(nLargeFileBytes);
}

CNginxServer::~CNginxServer() {
    Stop();
}

// The first WriteText also creates htdocs, which the plain ofstream for big.bin relies on.
void CNginxServer::WriteSite(size_t nLargeFileBytes) {
    WriteText(m_docRoot / "index.html", "<html><head><title>Index</title></head><body>Hello</body></html>\n");
    WriteText(m_docRoot / "plain.txt", "plain text\n");
    WriteText(m_docRoot / "private/index.html", "<html><body>Private</body></html>\n");
    // A repeating pattern, so a test can check any byte of the body without a copy of it.
    std::ofstream big(m_docRoot / "big.bin", std::ios::binary);
    // The pattern restarts with each block of 65536 bytes, which is no multiple of 251. The byte
    // at offset o is therefore (o % 65536) % 251: offset 65535 holds 24 and offset 65536 holds 0.
    std::string strBlock(65536, '\0');
    for (size_t i = 0; i < strBlock.size(); ++i)
        strBlock[i] = static_cast<char>(i % 251);
    // The last write is cut to what is left: 100000 bytes go out as 65536 and then 34464.
    for (size_t nLeft = nLargeFileBytes; nLeft > 0;) {
        size_t n = nLeft < strBlock.size() ? nLeft : strBlock.size();
        big.write(strBlock.data(), static_cast<std::streamsize>(n));
        nLeft -= n;
    }
    // The {PLAIN} prefix tells nginx that the password is stored unhashed, so no hash has to be
    // computed here.
    WriteText(m_root / "htpasswd", "ann:{PLAIN}secret\n");
}

// Needs m_nPort, so Start calls it again for each port it tries. The stream closes on return,
// before nginx reads the file.
void CNginxServer::WriteConfig() {
    std::string r = m_root.string();
    std::ofstream conf(m_root / "nginx.conf");
    // Without daemon and master process, nginx stays the one child that was spawned, so the pid
    // from posix_spawnp is the process that Stop signals and waits for. The log, pid and temporary
    // paths all lie below m_root, away from a system-wide nginx. A fetch of plain.txt is logged as
    // "GET /plain.txt HTTP/1.1 200 11". "/elsewhere" leads back to this same server, under another
    // host name.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << r << "/nginx.pid;\nerror_log " << r << "/error.log warn;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format requests '$request $status $body_bytes_sent';\n"
         << "  access_log " << r << "/access.log requests;\n"
         << "  client_body_temp_path " << r << "/tmp_body;\n  proxy_temp_path " << r << "/tmp_proxy;\n"
         << "  fastcgi_temp_path " << r << "/tmp_fcgi;\n  uwsgi_temp_path " << r << "/tmp_uwsgi;\n"
         << "  scgi_temp_path " << r << "/tmp_scgi;\n"
         << "  types { text/html html; text/plain txt; application/octet-stream bin; image/gif gif; "
            "image/jpeg jpg; "
            "image/x-xbitmap xbm; application/zip zip; }\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << m_nPort << ";\n"
         << "    root " << m_docRoot.string() << ";\n"
         << "    location /private/ { auth_basic \"Private\"; auth_basic_user_file " << r << "/htpasswd; }\n"
         << "    location = /moved { return 302 /index.html; }\n"
         << "    location = /loop { return 302 /loop; }\n"
         << "    location = /elsewhere { return 302 http://localhost:" << m_nPort << "/private/; }\n"
         << "  }\n}\n";
}

// Makes up to five tries, each with its own port, its own configuration and its own nTimeoutMs.
// m_pid is set only once a connection was accepted, so a nonzero m_pid means a server that Stop
// has to end.
bool CNginxServer::Start(int nTimeoutMs) {
    for (int nTry = 0; nTry < 5 && !m_pid; ++nTry) {
        m_nPort = FindFreePort();
        if (!m_nPort)
            continue;
        WriteConfig();
        std::string strConf = (m_root / "nginx.conf").string();
        std::string strPrefix = m_root.string() + "/";
        // The array only points into strConf and strPrefix, so both must stay alive until the
        // spawn has returned.
        const char* argv[] = {"nginx", "-p", strPrefix.c_str(), "-c", strConf.c_str(), nullptr};
        pid_t pid = 0;
        // A failed spawn ends Start at once, since another port would not help when the program
        // cannot be run.
        if (posix_spawnp(&pid, "nginx", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            m_strError = "nginx could not be started";
            return false;
        }
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (Accepts(m_nPort)) {
                m_pid = pid;
                return true;
            }
            int nStatus = 0;
            if (waitpid(pid, &nStatus, WNOHANG) == pid)
                break; // it ended: most likely the port was taken meanwhile; try another
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_pid) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // nginx's own messages become part of the error text; a missing log adds nothing.
    std::ifstream log(m_root / "error.log");
    m_strError = "nginx did not come up: " + std::string(std::istreambuf_iterator<char>(log), {});
    return false;
}

// Does nothing when no server runs, so a test may call it before the destructor does. SIGQUIT lets
// nginx finish its open requests; after five seconds SIGKILL ends it. waitpid collects the child
// either way, and the cleared m_pid allows another Start.
void CNginxServer::Stop() {
    if (!m_pid)
        return;
    kill(m_pid, SIGQUIT);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int nStatus = 0;
    while (waitpid(m_pid, &nStatus, WNOHANG) != m_pid) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = 0;
}

// Reads the whole file afresh on each call; a log that does not exist yet gives an empty string.
std::string CNginxServer::GetAccessLog() const {
    std::ifstream log(m_root / "access.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

// Searches the log from its beginning, so an older line with the same text satisfies the wait at
// once. The log is read before the clock is checked, so even a timeout of 0 looks once.
bool CNginxServer::WaitForAccessLog(const std::string& strPart, int nTimeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (GetAccessLog().find(strPart) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// strPath follows the port directly and has to bring its leading slash. The port is known only
// after Start.
std::string CNginxServer::GetUrl(const std::string& strPath) const {
    return "http://127.0.0.1:" + std::to_string(m_nPort) + strPath;
}
