// The recording peer of the form tests.
#include "tests/support/FormPeer.h"

#include <cstdlib>
#include <strings.h>

// Serves canned pages through CScriptedServer and cuts the raw text of recorded requests into
// line, header and body. Start queues the answers in advance; GetRequests parses everything afresh
// at each call.
const char CFormPeer::s_szPage[] =
    "<html><head><title>Received</title></head><body><p>Received.</p></body></html>";

bool CFormPeer::Start(const std::string& strFirstPage) {
    if (!m_server.Start())
        return false;
    if (!strFirstPage.empty())
        m_server.Queue("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + strFirstPage);
    // Answers are prepared rather than made on demand, so 64 is how many times the standard page
    // is queued.
    for (int i = 0; i < 64; ++i)
        m_server.Queue(std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n") + s_szPage);
    return true;
}

std::string CFormPeer::GetUrl(const std::string& strPath) const {
    return "http://127.0.0.1:" + std::to_string(GetPort()) + strPath;
}

std::vector<CFormPeer::Request> CFormPeer::GetRequests() const {
    std::vector<Request> requests;
    for (const std::string& str : m_server.GetRequests()) {
        Request r;
        const size_t nLine = str.find("\r\n");
        const size_t nEnd = str.find("\r\n\r\n");
        // Text without a complete header is kept whole in strLine instead of being dropped.
        if (nLine == std::string::npos || nEnd == std::string::npos) {
            r.strLine = str;
            requests.push_back(r);
            continue;
        }
        r.strLine = str.substr(0, nLine);
        // Keeps the last field's CR LF. For "GET / HTTP/1.0", CR LF, "A: 1" and a blank line,
        // nLine is 14 and nEnd 20, which gives the 6 characters from offset 16.
        r.strHeader = str.substr(nLine + 2, nEnd + 2 - (nLine + 2));
        size_t nLength = 0;
        // Every header line ends in CR LF, so the search always finds one and i moves on to the
        // end.
        for (size_t i = 0; i < r.strHeader.size();) {
            const size_t nNext = r.strHeader.find("\r\n", i);
            const std::string strField = r.strHeader.substr(i, nNext - i);
            if (strncasecmp(strField.c_str(), "Content-Length:", 15) == 0)
                nLength = std::strtoul(strField.c_str() + 15, nullptr, 10);
            i = nNext + 2;
        }
        // Without a Content-Length the body is empty; if fewer bytes were recorded, it is what
        // there is.
        r.strBody = str.substr(nEnd + 4, nLength);
        requests.push_back(r);
    }
    return requests;
}
