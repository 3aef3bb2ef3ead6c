// Gopher peers on 127.0.0.1 for the gopher client's tests: a fixture tree of gopherspace, pygopherd and
// gophernicus serving it (gophernicus inetd-style, one process per connection from a small listener),
// and a scripted CSO phone-book server. Each is started by the test, with its own configuration, and
// stopped with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// The fixture tree below root: "about.txt", "docs/" with "inner.txt" and "deeper/last.txt", "files/"
// with the binary "data.bin" (GopherFixtureBinary()), and, for gophernicus, a "gophermap" that adds a
// search item backed by "cgi-bin/search".
void WriteGopherFixture(const std::filesystem::path& root, bool bWithSearch);
// The bytes of files/data.bin: every byte value, CR, LF and NUL among them, 5000 bytes in all.
std::string GopherFixtureBinary();
// The text of about.txt.
extern const char* const g_gopherAboutText;

// pygopherd, which speaks Gopher+, on a free port.
class CPygopherd {
public:
    explicit CPygopherd(const std::filesystem::path& workDir);
    ~CPygopherd();
    CPygopherd(const CPygopherd&) = delete;
    CPygopherd& operator=(const CPygopherd&) = delete;

    // Writes the tree (unless the caller filled Root() already) and the configuration, starts the server
    // and waits, at most the bound, until it answers.
    bool Start(int nTimeoutMs = 20000);
    int GetPort() const { return m_nPort; }
    std::filesystem::path Root() const { return m_root; }
    const std::string& GetError() const { return m_strError; }
    // The server's log: a line for each request, which ends with the selector asked for.
    std::string GetLog() const;
    std::filesystem::path LogFile() const { return m_workDir / "pygopherd.log"; }

private:
    std::filesystem::path m_workDir;
    std::filesystem::path m_root;
    int m_nPort = 0;
    pid_t m_pid = 0;
    std::string m_strError;
};

// gophernicus run inetd-style: a listener on a free port starts one gophernicus per connection with the
// connection as its standard input and output (as an unprivileged user when the test runs as root,
// since gophernicus refuses to run as root).
class CGophernicus {
public:
    explicit CGophernicus(const std::filesystem::path& workDir);
    ~CGophernicus();
    CGophernicus(const CGophernicus&) = delete;
    CGophernicus& operator=(const CGophernicus&) = delete;

    bool Start();
    int GetPort() const { return m_nPort; }
    std::filesystem::path Root() const { return m_root; }
    const std::string& GetError() const { return m_strError; }

private:
    void AcceptLoop();

    std::filesystem::path m_root;
    int m_listen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<pid_t> m_children;
    std::string m_strError;
};

// A CSO phone-book server that answers each "ph" query with the next scripted reply and records every
// line it receives. After a reply it waits for "quit" (answered "200:Bye!") unless told to hang up.
class CCsoServer {
public:
    struct Reply {
        std::string strBytes;
        bool bHangUp = false; // close the connection right after the reply
    };

    CCsoServer() = default;
    ~CCsoServer();
    CCsoServer(const CCsoServer&) = delete;
    CCsoServer& operator=(const CCsoServer&) = delete;

    bool Start();
    int GetPort() const { return m_nPort; }
    void Queue(const Reply& reply);
    // Waits, at most the bound, until n lines have arrived; then the lines so far (without CR LF).
    bool WaitForLines(size_t n, int nTimeoutMs);
    std::vector<std::string> GetLines() const;
    // Waits, at most the bound, until every connection has been closed by the client or the server.
    bool WaitForClosed(int nConnections, int nTimeoutMs);

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_listen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<Reply> m_replies;
    std::vector<std::string> m_lines;
    int m_nClosed = 0;
};

// A free TCP port on 127.0.0.1 at the moment of the call.
int FindFreeLoopbackPort();
