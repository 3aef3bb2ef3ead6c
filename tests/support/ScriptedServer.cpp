// A scripted TCP peer on 127.0.0.1.
#include "tests/support/ScriptedServer.h"

#include <chrono>
#include <cstdlib>
#include <strings.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The request is complete at the empty line, plus the body that Content-Length announces.
bool RequestComplete(const std::string& s) {
    // Header lines are found by the CR LF before them, which skips the request line, and are
    // compared without regard to case. With the empty line found at offset 40 and "Content-Length:
    // 5", the request is complete at 40 + 4 + 5 = 49 bytes. Without the field the body counts as
    // empty.
    size_t nEnd = s.find("\r\n\r\n");
    if (nEnd == std::string::npos)
        return false;
    size_t nLength = 0;
    for (size_t i = s.find("\r\n"); i != std::string::npos && i < nEnd; i = s.find("\r\n", i + 2)) {
        static const char szField[] = "\r\ncontent-length:";
        if (s.size() > i + sizeof szField - 1 && strncasecmp(s.c_str() + i, szField, sizeof szField - 1) == 0)
            nLength = std::strtoul(s.c_str() + i + sizeof szField - 1, nullptr, 10);
    }
    return s.size() >= nEnd + 4 + nLength;
}

} // namespace

CScriptedServer::CScriptedServer() = default;

// The order matters: the thread is told to stop and is joined before the listening socket is
// closed, so it never polls a descriptor that is closed or reused. After the join nothing else
// adds to m_stalled, so it is read without the lock.
CScriptedServer::~CScriptedServer() {
    m_bStop = true;
    if (m_listen >= 0)
        shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    for (int fd : m_stalled)
        close(fd);
}

bool CScriptedServer::Start() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel choose, and getsockname reads back its choice. m_nPort is set before
    // the thread starts.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    m_nPort = ntohs(addr.sin_port);
    m_thread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CScriptedServer::Queue(const Reply& reply) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.push_back(reply);
}

// Connections are served one after the other on this thread, so replies match the order of arrival
// and a later client waits in the backlog. The poll of 50 ms bounds how long m_bStop goes
// unnoticed.
void CScriptedServer::AcceptLoop() {
    while (!m_bStop) {
        pollfd p = {m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd >= 0)
            Serve(fd);
    }
}

void CScriptedServer::Serve(int fd) {
    std::string strRequest;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[16384];
    // m_strRequestEnd is read without the lock, so SetRequestEnd belongs before Start.
    auto Complete = [&] {
        return m_strRequestEnd.empty() ? RequestComplete(strRequest)
                                       : strRequest.find(m_strRequestEnd) != std::string::npos;
    };
    // A peer that closes early or stays silent for ten seconds still gets this far: what arrived
    // is recorded as its request and uses up a reply.
    while (!m_bStop && !Complete() && std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        strRequest.append(buf, static_cast<size_t>(n));
    }
    Reply reply;
    bool bHave = false;
    {
        // The request is recorded and its reply taken under one lock, which is released before
        // sending so that a slow peer does not block Queue or GetRequests.
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(strRequest);
        if (!m_replies.empty()) {
            reply = m_replies.front();
            m_replies.pop_front();
            bHave = true;
        }
    }
    // Waiters wake before the reply is sent, so WaitForRequests can return while the client is
    // still waiting for its answer.
    m_cond.notify_all();
    if (bHave && !reply.bHangUp) {
        for (size_t nSent = 0; nSent < reply.strBytes.size();) {
            // send may take only a part, hence the loop. MSG_NOSIGNAL turns a write to a closed
            // connection into an error instead of a SIGPIPE that would end the test process.
            ssize_t n = send(fd, reply.strBytes.data() + nSent, reply.strBytes.size() - nSent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            nSent += static_cast<size_t>(n);
        }
    }
    if (bHave && reply.bReset) {
        // Lingering for zero seconds makes close send a reset and drop unsent data.
        linger hard = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    if (bHave && reply.bStall) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stalled.push_back(fd); // closed with the server
        return;
    }
    close(fd);
}

// n counts all requests since the server was made, not those since the last call.
bool CScriptedServer::WaitForRequests(size_t n, int nTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_cond.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                           [&] { return m_requests.size() >= n; });
}

// Polls a copy of the stalled descriptors, so the lock is not held while waiting. The count starts
// afresh in each round, so a connection is not counted twice.
bool CScriptedServer::WaitForClosedStalls(size_t n, int nTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        std::vector<pollfd> fds;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (int fd : m_stalled)
                fds.push_back(pollfd{fd, POLLIN | POLLRDHUP, 0});
        }
        // The request was read whole: whatever the peer does now is its close.
        size_t nClosed = 0;
        if (!fds.empty() && poll(fds.data(), fds.size(), 20) > 0) {
            for (const pollfd& p : fds) {
                char ch;
                // MSG_PEEK leaves any data in place for the next round; a result of 0 is the
                // peer's orderly close.
                if ((p.revents & (POLLHUP | POLLRDHUP)) ||
                    ((p.revents & POLLIN) && recv(p.fd, &ch, 1, MSG_PEEK | MSG_DONTWAIT) <= 0))
                    ++nClosed;
            }
        }
        if (nClosed >= n)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // No connection is stalled yet: poll ignores a negative descriptor, so this just sleeps 20
        // ms instead of spinning.
        if (fds.empty()) {
            pollfd none = {-1, 0, 0};
            poll(&none, 0, 20);
        }
    }
}

std::vector<std::string> CScriptedServer::GetRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}
