// The embedding protocol: frame coding, the checking reader, and the socket channel.
#include "platform/ole/EmbedLink_p.h"
#include "platform/ole/EmbedProtocol_p.h"

#include "platform/menu/Accel.h"
#include "platform/user/WinUser.h"

#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One row for each frame type. CheckHeader finds the row by type and compares sender and length;
// nMin and nMax are inclusive and count payload bytes, without the 8-byte header. EMBED_SHOWN has
// 12 for both: a 4-byte state and an 8-byte window id. A type without a row is refused, so a new
// one needs its row before the other side can take it.
struct CFrameRule {
    uint16_t nType;
    BOOL bFromServer;
    uint32_t nMin;
    uint32_t nMax;
};

// What each type may carry, and who sends it.
const CFrameRule g_rules[] = {
    {EMBED_OPEN, FALSE, 3, 8192},  {EMBED_OPENED, TRUE, 4, 4},
    {EMBED_DOVERB, FALSE, 16, 16}, {EMBED_SHOWN, TRUE, 12, 12},
    {EMBED_SETRECTS, FALSE, 8, 8}, {EMBED_STATUS, TRUE, 1, 4096},
    {EMBED_EXTENT, FALSE, 4, 4},   {EMBED_EXTENTIS, TRUE, 12, 12},
    {EMBED_CLOSE, FALSE, 4, 4},    {EMBED_SAVED, TRUE, 0, EMBED_MAX_PAYLOAD},
    {EMBED_CLOSED, TRUE, 0, 0},    {EMBED_POSTCOMMAND, TRUE, 4, 4},
    {EMBED_POSRECT, TRUE, 16, 16}, {EMBED_KEY, TRUE, 8, 8},
};

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 10 27 00
// 00 gives 0x2710, or 10000. The caller has to make sure that four bytes are there.
uint32_t Long(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Never negative, since poll would take a negative time as "wait for ever", and capped so that it
// fits an int. Less than one millisecond left is cut to 0, which callers treat as time-out.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1000000));
}

} // namespace

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void CEmbedFrame::AddLong(uint32_t n) {
    for (int i = 0; i < 4; ++i)
        payload.push_back(static_cast<BYTE>(n >> (8 * i)));
}

// The low half goes first, as GetQuad expects.
void CEmbedFrame::AddQuad(uint64_t n) {
    AddLong(static_cast<uint32_t>(n));
    AddLong(static_cast<uint32_t>(n >> 32));
}

// The zero is the only mark of the end, so a zero inside str would make GetText stop there and
// read the rest as the next field.
void CEmbedFrame::AddText(const std::string& str) {
    payload.insert(payload.end(), str.begin(), str.end());
    payload.push_back(0);
}

// On FALSE neither nPos nor n has changed.
BOOL CEmbedFrame::GetLong(size_t& nPos, uint32_t& n) const {
    if (nPos + 4 > payload.size())
        return FALSE;
    n = Long(payload.data() + nPos);
    nPos += 4;
    return TRUE;
}

// When only the low half is there, nPos has already moved by 4 although n is untouched, so after
// FALSE the caller must drop the frame and not read on.
BOOL CEmbedFrame::GetQuad(size_t& nPos, uint64_t& n) const {
    uint32_t nLow = 0, nHigh = 0;
    if (!GetLong(nPos, nLow) || !GetLong(nPos, nHigh))
        return FALSE;
    n = static_cast<uint64_t>(nHigh) << 32 | nLow;
    return TRUE;
}

BOOL CEmbedFrame::GetText(size_t& nPos, std::string& str) const {
    // The position is clamped, so one past the end searches an empty range and gives FALSE instead
    // of an iterator outside the payload.
    auto itBegin = payload.begin() + static_cast<std::ptrdiff_t>(std::min(nPos, payload.size()));
    auto itZero = std::find(itBegin, payload.end(), BYTE(0));
    if (itZero == payload.end())
        return FALSE;
    str.assign(itBegin, itZero);
    // Steps over the zero to the next field: "ab" read from position 0 leaves nPos at 3.
    nPos = static_cast<size_t>(itZero - payload.begin()) + 1;
    return TRUE;
}

// A second CEmbedFrame serves as the buffer for the header. An EMBED_SETRECTS frame becomes 08 00
// 00 00, 05 00, 00 00 and then its 8 payload bytes, 16 in all.
std::vector<BYTE> AfxEmbedEncode(const CEmbedFrame& frame) {
    CEmbedFrame header;
    header.AddLong(static_cast<uint32_t>(frame.payload.size()));
    header.payload.push_back(static_cast<BYTE>(frame.nType));
    header.payload.push_back(static_cast<BYTE>(frame.nType >> 8));
    header.payload.push_back(0);
    header.payload.push_back(0);
    std::vector<BYTE> bytes = std::move(header.payload);
    bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
    return bytes;
}

// --- the reader ---

BOOL CEmbedFrameReader::CheckHeader(uint32_t nLength, uint16_t nType, uint16_t nReserved) {
    if (nReserved != 0) {
        m_strError = "a frame header with a non-zero reserved field";
        return FALSE;
    }
    for (const CFrameRule& rule : g_rules) {
        if (rule.nType != nType)
            continue;
        // A reader takes one direction only, so a container that gets a container's request breaks
        // off, even when the length is right.
        if (rule.bFromServer != m_bFromServer) {
            m_strError = "a frame of the wrong side (type " + std::to_string(nType) + ")";
            return FALSE;
        }
        if (nLength < rule.nMin || nLength > rule.nMax) {
            m_strError =
                "a frame of type " + std::to_string(nType) + " with " + std::to_string(nLength) + " bytes";
            return FALSE;
        }
        return TRUE;
    }
    m_strError = "a frame of unknown type " + std::to_string(nType);
    return FALSE;
}

// Cuts every whole frame from the pending bytes and keeps the rest for the next call. With 20
// bytes waiting and a first length of 4, the first frame takes 12; the other 8 are the next
// header, which stays pending if its payload is still to come and is then judged again next time.
BOOL CEmbedFrameReader::Feed(const BYTE* pData, size_t nCount) {
    if (m_bBroken)
        return FALSE;
    m_pending.insert(m_pending.end(), pData, pData + nCount);
    size_t nPos = 0;
    while (m_pending.size() - nPos >= EMBED_HEADER_SIZE) {
        // Points into m_pending, so the vector must not change until the payload is copied out;
        // the consumed bytes are therefore erased once, after the loop.
        const BYTE* p = m_pending.data() + nPos;
        const uint32_t nLength = Long(p);
        const uint16_t nType = static_cast<uint16_t>(p[4] | p[5] << 8);
        const uint16_t nReserved = static_cast<uint16_t>(p[6] | p[7] << 8);
        // The header is judged before its payload comes, so a lying length never makes us wait or grow.
        if (!CheckHeader(nLength, nType, nReserved)) {
            // After a bad header nobody knows where the next frame starts, so there is no way
            // back. Frames completed earlier stay in m_frames and can still be fetched.
            m_bBroken = TRUE;
            m_pending.clear();
            return FALSE;
        }
        // Cannot wrap below zero, because the loop condition guarantees a whole header from nPos
        // on.
        if (m_pending.size() - nPos - EMBED_HEADER_SIZE < nLength)
            break;
        CEmbedFrame frame;
        frame.nType = nType;
        frame.payload.assign(p + EMBED_HEADER_SIZE, p + EMBED_HEADER_SIZE + nLength);
        m_frames.push_back(std::move(frame));
        nPos += EMBED_HEADER_SIZE + nLength;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(nPos));
    return TRUE;
}

BOOL CEmbedFrameReader::GetFrame(CEmbedFrame& frame) {
    if (m_frames.empty())
        return FALSE;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return TRUE;
}

// --- the channel ---

CEmbedChannel::~CEmbedChannel() {
    Close();
}

// May be called repeatedly. The -1 makes later Send and ReadAvailable calls fail with a message
// instead of using a descriptor number that may by then belong to something else.
void CEmbedChannel::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

// The socket may take a frame in parts, so nSent tracks how far it got. After FALSE a part may
// already have gone out, which leaves the peer inside a frame; sending it again would not mend the
// stream.
BOOL CEmbedChannel::Send(const CEmbedFrame& frame, std::chrono::steady_clock::time_point deadline) {
    const std::vector<BYTE> bytes = AfxEmbedEncode(frame);
    size_t nSent = 0;
    while (nSent < bytes.size()) {
        if (m_fd < 0) {
            m_strError = "the connection is closed";
            return FALSE;
        }
        // MSG_NOSIGNAL turns a vanished peer into an error here; without it SIGPIPE could end the
        // process.
        const ssize_t n = send(m_fd, bytes.data() + nSent, bytes.size() - nSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            nSent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{m_fd, POLLOUT, 0};
            const int nMs = RemainingMs(deadline);
            // Only a time-out counts as failure. When poll reports an error or is interrupted, the
            // loop tries send again, and that call says what happened.
            if (nMs == 0 || poll(&pfd, 1, nMs) == 0) {
                m_strError = "the other program takes nothing";
                return FALSE;
            }
            continue;
        }
        m_strError = "the other program has gone";
        return FALSE;
    }
    return TRUE;
}

// Reads until the socket is empty. Frames completed before the end or before garbage remain in the
// reader, so a caller can still take them after FALSE, as CEmbedServer::OnReadable does.
BOOL CEmbedChannel::ReadAvailable() {
    BYTE buffer[16384];
    for (;;) {
        if (m_fd < 0) {
            m_strError = "the connection is closed";
            return FALSE;
        }
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            if (!m_reader.Feed(buffer, static_cast<size_t>(n))) {
                m_strError = "the other program sent " + m_reader.GetError();
                return FALSE;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return TRUE;
        // Reached both when the peer closed its end (n is 0) and on a real socket error.
        m_strError = "the other program has gone";
        return FALSE;
    }
}

// Queued frames come first, so several that arrived in one read serve later calls without touching
// the socket. The deadline is checked after reading, so even an expired one still gets one
// attempt. With 120 ms left it sleeps at most 50 ms at a time and asks pfnAlive between sleeps.
BOOL CEmbedChannel::Receive(CEmbedFrame& frame, std::chrono::steady_clock::time_point deadline,
                            const std::function<bool()>& pfnAlive) {
    for (;;) {
        if (m_reader.GetFrame(frame))
            return TRUE;
        if (!ReadAvailable())
            return FALSE;
        if (m_reader.GetFrame(frame))
            return TRUE;
        const int nMs = RemainingMs(deadline);
        if (nMs == 0) {
            m_strError = "the other program did not answer in time";
            return FALSE;
        }
        if (pfnAlive && !pfnAlive()) {
            // What it sent before it went is still read.
            ReadAvailable();
            if (m_reader.GetFrame(frame))
                return TRUE;
            m_strError = "the other program has gone";
            return FALSE;
        }
        // Short steps, so that a peer that dies without closing its end is seen.
        pollfd pfd{m_fd, POLLIN, 0};
        poll(&pfd, 1, std::min(nMs, 50));
    }
}

std::chrono::milliseconds AfxEmbedAnswerBound() {
    // Read at each call, as a test sets the scale for its own case.
    double dScale = 1.0;
    if (const char* pszScale = std::getenv("ORVANTA_TIME_SCALE"); pszScale && *pszScale)
        if (const double d = std::atof(pszScale); d > 0)
            dScale = d;
    // No scale, or one that is not a positive number, gives 20001 ms; a scale of 4 gives 5001. The
    // added 1 keeps the bound above zero however large the scale is.
    return std::chrono::milliseconds(static_cast<long long>(20000 / dScale) + 1);
}

// The caller owns the descriptor, which is non-blocking and is not inherited by programs started
// with exec. Binding fails if the path already exists, so a listener needs a fresh name.
int AfxEmbedSocket(const std::string& strPath, BOOL bListen) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string strName = strPath;
    int fdFolder = -1;
    // A long path is reached through its folder's descriptor, so the address stays short.
    if (strName.size() >= sizeof addr.sun_path) {
        const size_t nSlash = strPath.rfind('/');
        if (nSlash == std::string::npos) {
            close(fd);
            return -1;
        }
        fdFolder = open(strPath.substr(0, nSlash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fdFolder < 0) {
            close(fd);
            return -1;
        }
        // The last part keeps its slash: with descriptor 7, a long folder followed by /s becomes
        // /proc/self/fd/7/s. A last name that is itself too long still fails below.
        strName = "/proc/self/fd/" + std::to_string(fdFolder) + strPath.substr(nSlash);
        if (strName.size() >= sizeof addr.sun_path) {
            close(fdFolder);
            close(fd);
            return -1;
        }
    }
    // The size checks leave room for the closing zero that is copied too.
    std::memcpy(addr.sun_path, strName.c_str(), strName.size() + 1);
    int nResult = -1;
    if (bListen) {
        // The runtime folder is the owner's alone; the socket is too, and the peer is checked on accept.
        nResult = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        if (nResult == 0)
            chmod(strPath.c_str(), 0600);
        if (nResult == 0)
            nResult = listen(fd, 4);
    } else {
        nResult = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // On a non-blocking socket a connection under way counts as success; the first send or
        // read shows how it ended.
        if (nResult != 0 && errno == EINPROGRESS)
            nResult = 0;
    }
    // The folder's descriptor is needed only while bind or connect looks up the name, so it must
    // stay open until here.
    if (fdFolder >= 0)
        close(fdFolder);
    if (nResult != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Alt+S crosses and Ctrl+S does not; F5 crosses with or without modifiers. The ranges are
// virtual-key codes, in which letters are the capitals whatever Shift says.
bool AfxEmbedKeyCrosses(uint32_t nVirtKey, uint32_t nModifiers) {
    const bool bCharacter = (nVirtKey >= 'A' && nVirtKey <= 'Z') || (nVirtKey >= '0' && nVirtKey <= '9');
    const bool bFunction = nVirtKey >= VK_F1 && nVirtKey < VK_F1 + 24;
    return bFunction || (bCharacter && (nModifiers & EMBED_KEY_ALT));
}

// Mapped flag by flag, so the wire values do not depend on the accelerator constants; other flags,
// such as FVIRTKEY, are dropped.
uint32_t AfxEmbedKeyModifiers(BYTE fVirt) {
    uint32_t nModifiers = 0;
    if (fVirt & FSHIFT)
        nModifiers |= EMBED_KEY_SHIFT;
    if (fVirt & FCONTROL)
        nModifiers |= EMBED_KEY_CONTROL;
    if (fVirt & FALT)
        nModifiers |= EMBED_KEY_ALT;
    return nModifiers;
}

// FVIRTKEY is always set, since EMBED_KEY carries virtual keys and not characters. Modifiers 5
// give FVIRTKEY, FSHIFT and FALT.
BYTE AfxEmbedKeyFlags(uint32_t nModifiers) {
    return static_cast<BYTE>(FVIRTKEY | ((nModifiers & EMBED_KEY_SHIFT) ? FSHIFT : 0) |
                             ((nModifiers & EMBED_KEY_CONTROL) ? FCONTROL : 0) |
                             ((nModifiers & EMBED_KEY_ALT) ? FALT : 0));
}
