// The asynchronous sockets' notification rules against servers on 127.0.0.1 that each test starts.
#include "platform/winsock/AsyncSocket.h"
#include "platform/user/WinUser.h"
#include "platform/winsock/SocketTable_p.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Long enough for a wrong notification to show up; it only bounds how long absence is watched.
constexpr int kQuietMs = 150;

void PumpQuiet() {
    PumpUntil([] { return false; }, kQuietMs);
}

sockaddr_in Loopback(uint16_t nPort) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(nPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

uint16_t PortOf(int nFd) {
    sockaddr_in addr{};
    socklen_t nLen = sizeof(addr);
    getsockname(nFd, reinterpret_cast<sockaddr*>(&addr), &nLen);
    return ntohs(addr.sin_port);
}

// The system's descriptor under a socket handle; -1 for a handle that names no socket.
int DescriptorOf(SOCKET s) {
    orvsock::CTable& table = orvsock::Table();
    orvsock::CTableLock lock(table);
    const orvsock::CSocketRecord* pRec = orvsock::FindLocked(table, s);
    return pRec ? pRec->nFd : -1;
}

// A plain blocking listener on 127.0.0.1, driven by the test itself.
class CTestListener {
public:
    CTestListener() {
        m_nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = Loopback(0);
        EXPECT_EQ(0, bind(m_nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
        EXPECT_EQ(0, listen(m_nFd, 8));
        m_nPort = PortOf(m_nFd);
    }
    ~CTestListener() {
        for (int nFd : m_accepted)
            close(nFd);
        close(m_nFd);
    }
    // The next connection, waiting at most 5 s; -1 when none came.
    int Accept() {
        pollfd pfd{m_nFd, POLLIN, 0};
        if (poll(&pfd, 1, 5000) != 1)
            return -1;
        const int nFd = accept(m_nFd, nullptr, nullptr);
        if (nFd >= 0)
            m_accepted.push_back(nFd);
        return nFd;
    }
    uint16_t Port() const { return m_nPort; }

private:
    int m_nFd = -1;
    uint16_t m_nPort = 0;
    std::vector<int> m_accepted;
};

// Records every notification in order, with what Receive gave for FD_READ.
class CRecordingSocket : public CAsyncSocket {
public:
    std::vector<std::pair<int, int>> m_events; // (event, error)
    std::string m_strReceived;
    int m_nReadSize = 0; // bytes taken per FD_READ; 0: none
    bool m_bDeleteOnConnect = false;
    bool* m_pbDeleted = nullptr;

    int Count(int nEvent) const {
        int n = 0;
        for (const auto& e : m_events)
            n += e.first == nEvent;
        return n;
    }
    void OnReceive(int nError) override {
        m_events.emplace_back(FD_READ, nError);
        if (m_nReadSize > 0) {
            char buf[1024];
            const int n = Receive(buf, std::min(m_nReadSize, static_cast<int>(sizeof(buf))));
            EXPECT_GT(n, 0) << "an FD_READ must never end in an empty receive";
            if (n > 0)
                m_strReceived.append(buf, static_cast<size_t>(n));
        }
    }
    void OnSend(int nError) override { m_events.emplace_back(FD_WRITE, nError); }
    void OnAccept(int nError) override { m_events.emplace_back(FD_ACCEPT, nError); }
    void OnClose(int nError) override { m_events.emplace_back(FD_CLOSE, nError); }
    void OnConnect(int nError) override {
        m_events.emplace_back(FD_CONNECT, nError);
        if (m_bDeleteOnConnect) {
            *m_pbDeleted = true;
            delete this;
        }
    }
};

class AsyncSocketTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(AfxSocketInit());
    }
    void TearDown() override { WSACleanup(); }

    // A stream socket connected to the listener, with its server end; FD_CONNECT and FD_WRITE taken.
    int ConnectTo(CTestListener& listener, CRecordingSocket& sock) {
        EXPECT_TRUE(sock.Create());
        EXPECT_FALSE(sock.Connect("127.0.0.1", listener.Port()));
        EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
        EXPECT_TRUE(sock.m_events.empty()) << "the connect's outcome is posted, never immediate";
        const int nServer = listener.Accept();
        EXPECT_TRUE(PumpUntil([&] { return sock.Count(FD_WRITE) == 1; }));
        return nServer;
    }
};

TEST_F(AsyncSocketTest, StreamDeliversConnectWriteReadsAndOneClose) {
    CTestListener listener;
    CRecordingSocket sock;
    const int nServer = ConnectTo(listener, sock);
    ASSERT_GE(nServer, 0);
    ASSERT_GE(sock.m_events.size(), 2u);
    EXPECT_EQ(std::make_pair(FD_CONNECT, 0), sock.m_events[0]);
    EXPECT_EQ(std::make_pair(FD_WRITE, 0), sock.m_events[1]);

    // Data and the orderly close at once, as an HTTP/1.0 server ends a reply.
    sock.m_nReadSize = 4;
    ASSERT_EQ(10, write(nServer, "0123456789", 10));
    shutdown(nServer, SHUT_WR);
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_CLOSE) == 1; }));
    PumpQuiet();

    EXPECT_EQ("0123456789", sock.m_strReceived);
    const std::vector<std::pair<int, int>> expected = {{FD_CONNECT, 0}, {FD_WRITE, 0}, {FD_READ, 0},
                                                       {FD_READ, 0},    {FD_READ, 0},  {FD_CLOSE, 0}};
    EXPECT_EQ(expected, sock.m_events);
}

TEST_F(AsyncSocketTest, ReadIsNotReArmedUntilReceive) {
    CTestListener listener;
    CRecordingSocket sock;
    const int nServer = ConnectTo(listener, sock);
    ASSERT_GE(nServer, 0);

    ASSERT_EQ(5, write(nServer, "hello", 5));
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_READ) == 1; }));
    ASSERT_EQ(5, write(nServer, "again", 5)); // more data does not bring a second FD_READ
    PumpQuiet();
    EXPECT_EQ(1, sock.Count(FD_READ));

    char buf[4];
    EXPECT_EQ(4, sock.Receive(buf, sizeof(buf)));
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_READ) == 2; }));

    // Once everything is read, a receive says "would block", not 0.
    char rest[64];
    EXPECT_EQ(6, sock.Receive(rest, sizeof(rest)));
    EXPECT_EQ(SOCKET_ERROR, sock.Receive(rest, sizeof(rest)));
    EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
    PumpQuiet();
    EXPECT_EQ(2, sock.Count(FD_READ));
    EXPECT_EQ(0, sock.Count(FD_CLOSE));
}

// Small receives of a reply larger than the socket's own buffer: every byte in order, one FD_READ per
// receive, one FD_CLOSE after the last byte, whatever the receive size.
TEST_F(AsyncSocketTest, SmallReceivesOfALargeReplyGetEveryByteThenOneClose) {
    const int nTotal = 300 * 1024 + 17;
    std::string strSent(static_cast<size_t>(nTotal), '\0');
    for (int i = 0; i < nTotal; ++i)
        strSent[static_cast<size_t>(i)] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    for (int nReadSize : {7, 1000, 1024}) {
        SCOPED_TRACE(nReadSize);
        CTestListener listener;
        CRecordingSocket sock;
        const int nServer = ConnectTo(listener, sock);
        ASSERT_GE(nServer, 0);
        sock.m_nReadSize = nReadSize;
        for (size_t nDone = 0; nDone < strSent.size();) {
            const ssize_t n = write(nServer, strSent.data() + nDone, strSent.size() - nDone);
            ASSERT_GT(n, 0);
            nDone += static_cast<size_t>(n);
        }
        shutdown(nServer, SHUT_WR);
        ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_CLOSE) == 1; }, 60000));
        PumpQuiet();
        EXPECT_EQ(strSent.size(), sock.m_strReceived.size());
        EXPECT_TRUE(strSent == sock.m_strReceived);
        EXPECT_EQ(1, sock.Count(FD_CLOSE));
        EXPECT_EQ(sock.m_events.back(), std::make_pair(FD_CLOSE, 0)) << "the close comes after the data";
        EXPECT_EQ((nTotal + nReadSize - 1) / nReadSize, sock.Count(FD_READ));
    }
}

// What waits in the socket's own buffer counts for a peek, for FIONREAD and for a new selection.
TEST_F(AsyncSocketTest, BufferedBytesArePeekedCountedAndReportedAgain) {
    CTestListener listener;
    CRecordingSocket sock;
    const int nServer = ConnectTo(listener, sock);
    ASSERT_GE(nServer, 0);
    ASSERT_EQ(10, write(nServer, "0123456789", 10));
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_READ) == 1; }));

    char buf[16] = {};
    ASSERT_EQ(3, sock.Receive(buf, 3));
    EXPECT_EQ("012", std::string(buf, 3));
    DWORD nWaiting = 0;
    ASSERT_TRUE(sock.IOCtl(FIONREAD, &nWaiting));
    EXPECT_EQ(7u, nWaiting);
    ASSERT_EQ(4, sock.Receive(buf, 4, MSG_PEEK));
    EXPECT_EQ("3456", std::string(buf, 4));
    ASSERT_EQ(4, sock.Receive(buf, 4));
    EXPECT_EQ("3456", std::string(buf, 4));

    // A new selection reports the bytes still waiting, as the system's buffer would.
    PumpQuiet();
    const int nBefore = sock.Count(FD_READ);
    ASSERT_TRUE(sock.AsyncSelect(FD_READ | FD_CLOSE));
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_READ) > nBefore; }));
    ASSERT_EQ(3, sock.Receive(buf, sizeof(buf)));
    EXPECT_EQ("789", std::string(buf, 3));
}

TEST_F(AsyncSocketTest, WriteComesOncePerSelectAndIsPosted) {
    CRecordingSocket sock;
    ASSERT_TRUE(sock.Create(0, SOCK_DGRAM, FD_WRITE, "127.0.0.1"));
    EXPECT_TRUE(sock.m_events.empty());
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_WRITE) == 1; }));
    PumpQuiet();
    EXPECT_EQ(1, sock.Count(FD_WRITE));

    ASSERT_TRUE(sock.AsyncSelect(FD_WRITE));
    EXPECT_EQ(1, sock.Count(FD_WRITE)) << "never from inside AsyncSelect";
    ASSERT_TRUE(PumpUntil([&] { return sock.Count(FD_WRITE) == 2; }));
    PumpQuiet();
    EXPECT_EQ(2, sock.Count(FD_WRITE));
}

TEST_F(AsyncSocketTest, ConnectFailuresComeAsOneConnectNotification) {
    // A port that was just free on 127.0.0.1: nothing listens there.
    const int nProbe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    ASSERT_EQ(0, bind(nProbe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    const uint16_t nPort = PortOf(nProbe);
    close(nProbe);

    CRecordingSocket sock;
    ASSERT_TRUE(sock.Create());
    EXPECT_FALSE(sock.Connect("127.0.0.1", nPort));
    EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
    ASSERT_TRUE(PumpUntil([&] { return !sock.m_events.empty(); }));
    PumpQuiet();
    const std::vector<std::pair<int, int>> expected = {{FD_CONNECT, WSAECONNREFUSED}};
    EXPECT_EQ(expected, sock.m_events);

    // A name that does not resolve fails inside Connect, as the class library's blocking form does.
    CRecordingSocket named;
    ASSERT_TRUE(named.Create());
    EXPECT_FALSE(named.Connect("nonexistent.invalid", 80));
    EXPECT_EQ(WSAHOST_NOT_FOUND, CAsyncSocket::GetLastError());
}

TEST_F(AsyncSocketTest, ASocketWithoutNotificationsStillConnectsAndSends) {
    CTestListener listener;
    CRecordingSocket sock;
    ASSERT_TRUE(sock.Create(0, SOCK_STREAM, 0));
    EXPECT_FALSE(sock.Connect("127.0.0.1", listener.Port()));
    const int nServer = listener.Accept();
    ASSERT_GE(nServer, 0);
    int nSent = SOCKET_ERROR;
    for (int i = 0; i < 5000 && nSent == SOCKET_ERROR; ++i) {
        nSent = sock.Send("abc", 3);
        if (nSent == SOCKET_ERROR) {
            ASSERT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
            usleep(1000);
        }
    }
    EXPECT_EQ(3, nSent);
    char buf[8];
    EXPECT_EQ(3, read(nServer, buf, sizeof(buf)));
    PumpQuiet();
    EXPECT_TRUE(sock.m_events.empty());
}

TEST_F(AsyncSocketTest, ObjectDeletedInsideItsNotificationIsNotTouchedAgain) {
    CTestListener listener;
    auto* pSock = new CRecordingSocket;
    bool bDeleted = false;
    pSock->m_bDeleteOnConnect = true;
    pSock->m_pbDeleted = &bDeleted;
    ASSERT_TRUE(pSock->Create());
    pSock->Connect("127.0.0.1", listener.Port());
    ASSERT_GE(listener.Accept(), 0);
    ASSERT_TRUE(PumpUntil([&] { return bDeleted; }));
    PumpQuiet(); // the FD_WRITE that followed the connect finds no socket
}

TEST_F(AsyncSocketTest, NotificationsOfAClosedSocketNeverReachItsSuccessor) {
    CTestListener listener;
    auto pOld = std::make_unique<CRecordingSocket>();
    const int nServer = ConnectTo(listener, *pOld);
    ASSERT_GE(nServer, 0);
    // Data arrives and the socket is closed before its FD_READ is handled.
    ASSERT_EQ(3, write(nServer, "old", 3));
    DWORD nWaiting = 0;
    for (int i = 0; i < 5000 && nWaiting == 0; ++i) {
        ASSERT_TRUE(pOld->IOCtl(FIONREAD, &nWaiting));
        if (nWaiting == 0)
            usleep(1000);
    }
    ASSERT_EQ(3u, nWaiting);
    const SOCKET hOld = pOld->m_hSocket;
    const int nOldFd = DescriptorOf(hOld);
    ASSERT_GE(nOldFd, 0);
    pOld->Close();

    CRecordingSocket successor;
    ASSERT_TRUE(successor.Create());
    // Linux hands out the lowest free descriptor: the new socket gets the old one's number.
    EXPECT_EQ(nOldFd, DescriptorOf(successor.m_hSocket));
    EXPECT_NE(hOld, successor.m_hSocket);
    EXPECT_EQ(nullptr, CAsyncSocket::FromHandle(hOld));
    EXPECT_EQ(&successor, CAsyncSocket::FromHandle(successor.m_hSocket));

    // Also one posted by hand with the old handle, as the lookup thread posts a connect result.
    PostMessage(AfxGetSocketWindow(), WM_SOCKET_NOTIFY, hOld,
                WSAMAKESELECTREPLY(FD_CONNECT, WSAECONNREFUSED));
    PostMessage(AfxGetSocketWindow(), WM_SOCKET_NOTIFY, successor.m_hSocket,
                WSAMAKESELECTREPLY(FD_CONNECT, 0));
    ASSERT_TRUE(PumpUntil([&] { return !successor.m_events.empty(); }));
    PumpQuiet();
    const std::vector<std::pair<int, int>> expected = {{FD_CONNECT, 0}};
    EXPECT_EQ(expected, successor.m_events);
    EXPECT_EQ(0, pOld->Count(FD_READ));
}

TEST_F(AsyncSocketTest, ListenerAcceptsAndTheAcceptedSocketReads) {
    CRecordingSocket server;
    ASSERT_TRUE(server.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(server.Listen());
    CString strAddr;
    UINT nPort = 0;
    ASSERT_TRUE(server.GetSockName(strAddr, nPort));
    EXPECT_EQ("127.0.0.1", strAddr.str());

    CRecordingSocket client;
    ASSERT_TRUE(client.Create());
    client.Connect("127.0.0.1", nPort);
    ASSERT_TRUE(PumpUntil([&] { return server.Count(FD_ACCEPT) == 1 && client.Count(FD_CONNECT) == 1; }));
    EXPECT_EQ(std::make_pair(FD_CONNECT, 0), client.m_events[0]);

    CRecordingSocket accepted;
    accepted.m_nReadSize = 64;
    ASSERT_TRUE(server.Accept(accepted));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(FD_WRITE) == 1; }));
    EXPECT_EQ(5, client.Send("ping!", 5));
    ASSERT_TRUE(PumpUntil([&] { return accepted.m_strReceived == "ping!"; }));

    CString strPeer;
    UINT nPeerPort = 0;
    ASSERT_TRUE(accepted.GetPeerName(strPeer, nPeerPort));
    CString strClient;
    UINT nClientPort = 0;
    ASSERT_TRUE(client.GetSockName(strClient, nClientPort));
    EXPECT_EQ(nClientPort, nPeerPort);

    client.Close();
    ASSERT_TRUE(PumpUntil([&] { return accepted.Count(FD_CLOSE) == 1; }));
    EXPECT_EQ(1, server.Count(FD_ACCEPT));
}

class DatagramTest : public AsyncSocketTest {
protected:
    // A datagram socket on 127.0.0.1 with its port.
    static UINT Open(CRecordingSocket& sock, long lEvents) {
        EXPECT_TRUE(sock.Create(0, SOCK_DGRAM, lEvents, "127.0.0.1"));
        CString strAddr;
        UINT nPort = 0;
        EXPECT_TRUE(sock.GetSockName(strAddr, nPort));
        return nPort;
    }
};

TEST_F(DatagramTest, ATooLongDatagramIsCutAndReportedAsMessageSize) {
    CRecordingSocket receiver, sender;
    const UINT nPort = Open(receiver, FD_READ);
    Open(sender, 0);
    std::string strData(100, 'x');
    strData[0] = 'A';
    ASSERT_EQ(100, sender.SendTo(strData.data(), 100, nPort, "127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count(FD_READ) == 1; }));

    char buf[10] = {};
    EXPECT_EQ(SOCKET_ERROR, receiver.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEMSGSIZE, CAsyncSocket::GetLastError());
    EXPECT_EQ(0, std::memcmp(buf, strData.data(), sizeof(buf)));
    // The rest of the datagram is gone.
    EXPECT_EQ(SOCKET_ERROR, receiver.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
}

TEST_F(DatagramTest, AConnectedDatagramSocketHearsOnlyItsPeer) {
    CRecordingSocket receiver, peer, stranger;
    const UINT nPort = Open(receiver, FD_READ);
    const UINT nPeerPort = Open(peer, 0);
    Open(stranger, 0);
    // Connecting only records the peer: it succeeds at once with no notification.
    ASSERT_TRUE(receiver.Connect("127.0.0.1", nPeerPort));
    ASSERT_TRUE(peer.Connect("127.0.0.1", nPort));

    ASSERT_EQ(8, stranger.SendTo("stranger", 8, nPort, "127.0.0.1"));
    ASSERT_EQ(4, peer.Send("peer", 4));
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count(FD_READ) == 1; }));

    char buf[64];
    CString strFrom;
    UINT nFromPort = 0;
    ASSERT_EQ(4, receiver.ReceiveFrom(buf, sizeof(buf), strFrom, nFromPort));
    EXPECT_EQ("peer", std::string(buf, 4));
    EXPECT_EQ("127.0.0.1", strFrom.str());
    EXPECT_EQ(nPeerPort, nFromPort);
    EXPECT_EQ(SOCKET_ERROR, receiver.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());

    // A datagram socket with no peer cannot Send, and nothing answers at the peer's port: no error
    // turns up on the socket.
    CRecordingSocket lonely;
    Open(lonely, FD_READ);
    EXPECT_EQ(SOCKET_ERROR, lonely.Send("x", 1));
    EXPECT_EQ(WSAENOTCONN, CAsyncSocket::GetLastError());
    peer.Close();
    EXPECT_EQ(1, receiver.Send("y", 1));
    PumpQuiet();
    EXPECT_EQ(1, receiver.Count(FD_READ));
    EXPECT_EQ(SOCKET_ERROR, receiver.Receive(buf, sizeof(buf)));
    EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
}

} // namespace
