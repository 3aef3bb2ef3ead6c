// A CGI-like peer on 127.0.0.1 for form submissions: every request is recorded, split into its request
// line, header and body, and answered with a short page (the first, if the test gives one, with its own).
#pragma once

#include "tests/support/ScriptedServer.h"

#include <string>
#include <vector>

class CFormPeer {
public:
    struct Request {
        std::string strLine;   // "GET /path?query HTTP/1.0"
        std::string strHeader; // the header lines after the request line, each with its CR LF
        std::string strBody;   // as many bytes as Content-Length says
    };

    // The page every request gets, but for a first page that Start was given.
    static const char s_szPage[];

    // With a first page, the first request gets it and every later one s_szPage.
    bool Start(const std::string& strFirstPage = std::string());
    int GetPort() const { return m_server.GetPort(); }
    std::string GetUrl(const std::string& strPath) const;
    // Waits, at most nTimeoutMs, until n requests have arrived.
    bool WaitForRequests(size_t n, int nTimeoutMs) { return m_server.WaitForRequests(n, nTimeoutMs); }
    std::vector<Request> GetRequests() const;

private:
    CScriptedServer m_server;
};
