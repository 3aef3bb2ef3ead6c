// A server program on the embedding socket without the framework, for the container's tests. Its one
// argument says how it behaves: "silent" connects and never answers, "garbage" answers with bytes that
// are no frame, "oversize" announces a frame longer than the protocol allows, "exit" ends before it
// connects; "good" answers as a server does (opened, a status text and open in its own window, an
// extent of 6000 by 3000, and "saved" sent back when it is closed); "key" followed by a virtual key and
// modifiers answers as "good" does, with a key pressed in it sent before the show's answer.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int Connect() {
    const char* pszPath = std::getenv("ORVANTA_EMBED_SOCKET");
    if (!pszPath || std::strlen(pszPath) >= sizeof(sockaddr_un::sun_path))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, pszPath);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    return fd;
}

bool ReadAll(int fd, unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void SendFrame(int fd, unsigned nType, const std::string& strPayload) {
    std::string strFrame(8, '\0');
    const size_t n = strPayload.size();
    for (int i = 0; i < 4; ++i)
        strFrame[i] = static_cast<char>(n >> (8 * i));
    strFrame[4] = static_cast<char>(nType);
    strFrame += strPayload;
    (void)!write(fd, strFrame.data(), strFrame.size());
}

std::string Long(unsigned n) {
    std::string str(4, '\0');
    for (int i = 0; i < 4; ++i)
        str[i] = static_cast<char>(n >> (8 * i));
    return str;
}

// Answers the container's frames until it closes the object; strKey, when there is one, is a key frame's
// payload sent before the show's answer.
void Serve(int fd, const std::string& strKey = {}) {
    unsigned char header[8];
    while (ReadAll(fd, header, sizeof header)) {
        const size_t n = header[0] | header[1] << 8 | header[2] << 16 | static_cast<size_t>(header[3]) << 24;
        std::string strPayload(n, '\0');
        if (n > 65536 || !ReadAll(fd, reinterpret_cast<unsigned char*>(strPayload.data()), n))
            return;
        switch (header[4]) {
        case 1: // open
            SendFrame(fd, 2, Long(0));
            break;
        case 3: // verb: a status text, then shown in a window of its own (open state), no window id
            SendFrame(fd, 6, std::string("Peer ready") + '\0');
            if (!strKey.empty())
                SendFrame(fd, 18, strKey);
            SendFrame(fd, 4, Long(2) + Long(0) + Long(0));
            break;
        case 7: // extent
            SendFrame(fd, 8, Long(1) + Long(6000) + Long(3000));
            break;
        case 9: // close
            SendFrame(fd, 10, "saved");
            SendFrame(fd, 12, "");
            return;
        default:
            break;
        }
    }
}

// Waits for the container's end: its close, or its kill of this program.
void WaitForEnd(int fd) {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string strMode = argc > 2 ? argv[2] : argc > 1 ? argv[1] : "";
    if (strMode == "exit")
        return 3;
    const int fd = Connect();
    if (fd < 0)
        return 2;
    if (strMode == "garbage") {
        const char szJunk[] = "HTTP/1.0 200 OK\r\n\r\nnot a frame";
        (void)!write(fd, szJunk, sizeof szJunk - 1);
    } else if (strMode == "good") {
        Serve(fd);
        return 0;
    } else if (strMode == "key" && argc > 4) {
        Serve(fd, Long(static_cast<unsigned>(std::stoul(argv[3]))) +
                      Long(static_cast<unsigned>(std::stoul(argv[4]))));
        return 0;
    } else if (strMode == "oversize") {
        const unsigned char header[8] = {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0};
        (void)!write(fd, header, sizeof header);
    }
    WaitForEnd(fd);
    return 0;
}
