// A real nginx on 127.0.0.1 for the HTTP tests: its own configuration, pages and logs in a folder of the
// test, started and stopped by the test.
#pragma once

#include <filesystem>
#include <string>

class CNginxServer {
public:
    // Lays out the site below root: "htdocs" holds the pages, "htdocs/private" needs the Basic
    // credentials ann:secret, "/moved" redirects to "/index.html", "/loop" redirects to itself,
    // "/elsewhere" redirects to another host, and "big.bin" holds nLargeFileBytes bytes.
    explicit CNginxServer(const std::filesystem::path& root, size_t nLargeFileBytes = 1 << 20);
    // Stops the server when it still runs.
    ~CNginxServer();
    CNginxServer(const CNginxServer&) = delete;
    CNginxServer& operator=(const CNginxServer&) = delete;

    // Starts nginx and waits, at most the bound, until it accepts connections. False with the reason in
    // GetError when it did not come up.
    bool Start(int nTimeoutMs = 10000);
    void Stop();

    int GetPort() const { return m_nPort; }
    std::string GetUrl(const std::string& strPath) const;
    const std::filesystem::path& GetDocRoot() const { return m_docRoot; }
    const std::string& GetError() const { return m_strError; }
    // The requests answered so far, a line each: "<request line> <status> <body bytes sent>".
    std::string GetAccessLog() const;
    // Waits at most nTimeoutMs for a line holding strPart: nginx writes its log line after the reply.
    bool WaitForAccessLog(const std::string& strPart, int nTimeoutMs = 10000) const;

private:
    void WriteSite(size_t nLargeFileBytes);
    void WriteConfig();

    std::filesystem::path m_root;
    std::filesystem::path m_docRoot;
    int m_nPort = 0;
    int m_pid = 0;
    std::string m_strError;
};
