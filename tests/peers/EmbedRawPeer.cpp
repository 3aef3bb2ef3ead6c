// A server program that misbehaves on the embedding socket, for the container's tests. Its one
// argument says how: "silent" connects and never answers, "garbage" answers with bytes that are no
// frame, "oversize" announces a frame longer than the protocol allows, "exit" ends before it connects.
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
    } else if (strMode == "oversize") {
        const unsigned char header[8] = {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0};
        (void)!write(fd, header, sizeof header);
    }
    WaitForEnd(fd);
    return 0;
}
