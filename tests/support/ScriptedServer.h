// A scripted TCP peer on 127.0.0.1 for what real servers will not send: each accepted connection reads
// one request, records its bytes and answers with the next scripted reply, then closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptedServer {
public:
    // What one connection gets.
    struct Reply {
        std::string strBytes; // sent as they are
        bool bHangUp = false; // after the request: close at once without sending anything
        bool bStall = false;  // after the request: send the bytes, then keep the connection open
        bool bReset = false;  // after the bytes: reset the connection instead of closing it
    };

    CScriptedServer();
    // Stops the accept loop and closes every connection.
    ~CScriptedServer();
    CScriptedServer(const CScriptedServer&) = delete;
    CScriptedServer& operator=(const CScriptedServer&) = delete;

    bool Start();
    // A request is complete once it holds this text (a gopher request ends with its CR LF); by default
    // at the empty line of an HTTP request and the body that its Content-Length announces.
    void SetRequestEnd(const std::string& strEnd) { m_strRequestEnd = strEnd; }
    int GetPort() const { return m_nPort; }

    // Replies in the order connections arrive; without one left a connection gets nothing and is closed.
    void Queue(const Reply& reply);
    void Queue(const std::string& strBytes) { Queue(Reply{strBytes}); }

    // Waits, at most nTimeoutMs, until n requests have arrived; then the requests so far.
    bool WaitForRequests(size_t n, int nTimeoutMs);
    std::vector<std::string> GetRequests() const;
    // Waits, at most nTimeoutMs, until the peer has closed n of the connections kept open (bStall).
    bool WaitForClosedStalls(size_t n, int nTimeoutMs);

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
    std::vector<std::string> m_requests;
    std::vector<int> m_stalled;
    std::string m_strRequestEnd;
};
