// The nginx peer of the HTTP tests comes up on loopback, serves its site and goes away again.
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// One request over a plain socket, the whole reply back (bounded by a receive time-out).
std::string Fetch(int nPort, const std::string& strRequest) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Five seconds for each recv, not for the whole reply.
    timeval tv = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    std::string strReply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, strRequest.data(), strRequest.size(), 0) == static_cast<ssize_t>(strRequest.size())) {
        char buf[4096];
        ssize_t n;
        // Reads until the peer closes (0) or an error or time-out (-1), and what came before that
        // is still returned. A failed connect or send skips the loop and gives an empty string,
        // which the tests use as the sign of no answer.
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
            strReply.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return strReply;
}

} // namespace

TEST(NginxServerTest, ServesPagesCredentialsAndRedirects) {
    CTestEnvironment env;
    // The second argument is the size of /big.bin, measured again below.
    CNginxServer server(env.Root() / "www", 100000);
    ASSERT_TRUE(server.Start()) << server.GetError();
    int nPort = server.GetPort();

    struct Case {
        const char* pszRequest;
        const char* pszStatus;
    } cases[] = {
        {"GET /index.html HTTP/1.0\r\n\r\n", "HTTP/1.1 200"},
        {"GET /private/ HTTP/1.0\r\n\r\n", "HTTP/1.1 401"},
        {"GET /private/ HTTP/1.0\r\nAuthorization: Basic YW5uOnNlY3JldA==\r\n\r\n", "HTTP/1.1 200"},
        {"GET /moved HTTP/1.0\r\n\r\n", "HTTP/1.1 302"},
        {"GET /missing HTTP/1.0\r\n\r\n", "HTTP/1.1 404"},
    };
    // Twelve characters hold "HTTP/1.1 " and the three-digit status. The same /private/ path gives
    // 401 without the Authorization header and 200 with it.
    for (const Case& c : cases)
        EXPECT_EQ(Fetch(nPort, c.pszRequest).substr(0, 12), c.pszStatus) << c.pszRequest;

    std::string strBig = Fetch(nPort, "GET /big.bin HTTP/1.0\r\n\r\n");
    size_t nBody = strBig.find("\r\n\r\n");
    ASSERT_NE(nBody, std::string::npos);
    // The body starts after the four bytes of the blank line. At 100000 bytes it needs many rounds
    // of Fetch's 4096-byte buffer.
    EXPECT_EQ(strBig.size() - nBody - 4, 100000u);

    server.Stop();
    // The port was read before Stop, so this tries the old address and must get nothing.
    EXPECT_EQ(Fetch(nPort, "GET / HTTP/1.0\r\n\r\n"), "");
}

TEST(ScriptedServerTest, RecordsRequestsAndSendsTheScript) {
    CScriptedServer server;
    ASSERT_TRUE(server.Start());
    server.Queue("HTTP/1.0 200 OK\r\n\r\nbody");
    // Replies go out in the order queued: the first request gets the body, the second an empty
    // answer.
    server.Queue(CScriptedServer::Reply{"", true});
    std::string strPost = "POST /form HTTP/1.0\r\nContent-Length: 5\r\n\r\nab=cd";
    EXPECT_EQ(Fetch(server.GetPort(), strPost), "HTTP/1.0 200 OK\r\n\r\nbody");
    EXPECT_EQ(Fetch(server.GetPort(), "GET / HTTP/1.0\r\n\r\n"), "");
    // An empty answer does not tell the client that its request was recorded, so the test waits
    // for both before reading the list.
    ASSERT_TRUE(server.WaitForRequests(2, 5000));
    // The recorded text must match byte for byte, including the five body bytes "ab=cd" that
    // Content-Length announces.
    EXPECT_EQ(server.GetRequests()[0], strPost);
}
