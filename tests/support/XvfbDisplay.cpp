// A private X display for whole-program tests, and xdotool with bounded waits.
#include "tests/support/XvfbDisplay.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Gives tests a screen of their own and acts on it through outside programs. CXvfbDisplay starts
// the server, learns its display number over a pipe and puts it in DISPLAY, which programs started
// later inherit through environ; input and captures meant for that screen must therefore come
// after it and while it lives. They go through RunBounded, which starts a child with Spawn,
// collects its output up to a deadline and reaps it, and the callers parse the text or the image
// dump. ShellOutput uses popen instead and has no time limit.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever"; once the deadline has
// passed, 0 makes it look once and return.
int RemainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits, at most until end, for the child to end; true with its status when it did.
bool WaitForChild(pid_t pid, Clock::time_point end, int& nStatus) {
    for (;;) {
        const pid_t r = waitpid(pid, &nStatus, WNOHANG);
        // An error other than EINTR, such as there being no such child, also ends the wait, since
        // asking again would not help; nStatus then keeps the caller's value.
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        // Tested after waitpid, so a child that has already ended is reaped even when the deadline
        // is past.
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Asks first, so that the program can clean up, and forces it after five seconds. SIGKILL cannot
// be caught, which is why the last waitpid may block. A caller's own bound can be exceeded by
// these five seconds.
void EndChild(pid_t pid) {
    int nStatus = 0;
    kill(pid, SIGTERM);
    if (!WaitForChild(pid, Clock::now() + std::chrono::seconds(5), nStatus)) {
        kill(pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
    }
}

// Starts the program found on PATH with its output into the pipe's write end (or nowhere); the pid or 0.
pid_t Spawn(const std::vector<std::string>& words, int nOutFd, int nCloseFd) {
    std::vector<char*> argv;
    // argv needs writable char pointers, so they point into this copy, which must stay unchanged
    // until posix_spawnp has returned.
    std::vector<std::string> copy = words;
    for (std::string& strWord : copy)
        argv.push_back(strWord.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate at 1 does not inherit close-on-exec, so it stays open in the program while the
    // pipe's original ends close.
    if (nOutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, nOutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (nCloseFd >= 0)
        posix_spawn_file_actions_addclose(&actions, nCloseFd);
    pid_t pid = 0;
    const int nError = posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and does not set pid reliably on failure; 0 can
    // mean "not started" because no child has that pid.
    return nError == 0 ? pid : 0;
}

// Stops at the first word that is not a decimal number: "12\n34\n" gives 12 and 34, and empty text
// gives an empty list.
std::vector<unsigned long> ParseIds(const std::string& strText) {
    std::vector<unsigned long> ids;
    std::istringstream in(strText);
    unsigned long nId = 0;
    while (in >> nId)
        ids.push_back(nId);
    return ids;
}

} // namespace

CXvfbDisplay::CXvfbDisplay(std::chrono::seconds bound) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_strError = "no pipe";
        return;
    }
    // The write end goes to the server under its own number, without close-on-exec.
    const int nWriteFd = fcntl(fds[1], F_DUPFD, 10);
    close(fds[1]);
    // The duplicate is numbered 10 or higher, so Spawn's redirections of 0 to 2 cannot overwrite
    // it. -displayfd makes the server pick a free display and write its number there.
    m_pid = Spawn({"Xvfb", "-displayfd", std::to_string(nWriteFd), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset"},
                  -1, fds[0]);
    // While this process held a write end, read would not report the end of the pipe if the server
    // died early, and the loop below would sit out the whole bound.
    close(nWriteFd);
    if (!m_pid) {
        close(fds[0]);
        m_strError = "Xvfb did not start; is it installed?";
        return;
    }
    // The server writes its display number once it takes connections.
    std::string strNumber;
    const Clock::time_point end = Clock::now() + bound;
    // The number may arrive in pieces, so only the newline shows that it is complete: "9" could
    // still become "99".
    while (strNumber.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, RemainingMs(end)) <= 0)
            break;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        strNumber.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (strNumber.empty() || strNumber.find('\n') == std::string::npos) {
        m_strError = "Xvfb did not come up";
        EndChild(m_pid);
        m_pid = 0;
        return;
    }
    // "99\n" becomes ":99". A name that is not empty is also what Started reports as success.
    m_strName = ":" + strNumber.substr(0, strNumber.find('\n'));
    // Both settings are for the whole process, replace earlier values and stay after the
    // destructor.
    setenv("DISPLAY", m_strName.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

CXvfbDisplay::~CXvfbDisplay() {
    // The test for 0 matters: kill with pid 0 would signal this process's own group.
    if (m_pid)
        EndChild(m_pid);
}

namespace {

// Runs the program for at most the bound; its output, or nothing when it failed.
std::optional<std::string> RunBounded(const std::vector<std::string>& words, std::chrono::seconds bound) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = Spawn(words, fds[1], fds[0]);
    // Only the child may hold the write end now, or the read loop would not see the end of the
    // output.
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string strOut;
    // One deadline covers both reading the output and waiting for the exit.
    const Clock::time_point end = Clock::now() + bound;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, RemainingMs(end)) <= 0)
            break;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        strOut.append(buf, static_cast<size_t>(n));
    }
    // Closed before the wait, so a child that is still writing gets an error or SIGPIPE and does
    // not block on a full pipe.
    close(fds[0]);
    int nStatus = 0;
    if (!WaitForChild(pid, end, nStatus)) {
        EndChild(pid);
        return std::nullopt;
    }
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return std::nullopt;
    return strOut;
}

uint32_t BigEndian32(const std::string& strData, size_t nAt) {
    // The caller must make sure that four bytes exist at nAt. Unsigned bytes keep values from 0x80
    // up from being sign-extended; 00 00 05 00 reads as 1280.
    const auto* p = reinterpret_cast<const unsigned char*>(strData.data()) + nAt;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// How far a mask's lowest bit is from bit 0.
int MaskShift(uint32_t nMask) {
    // 0x00FF0000 gives 16. An empty mask gives 0, as the loop tests for it first.
    int n = 0;
    while (nMask && !(nMask & 1)) {
        nMask >>= 1;
        ++n;
    }
    return n;
}

} // namespace

std::optional<std::string> CXdotool::Run(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), args.begin(), args.end());
    return RunBounded(words, std::chrono::seconds(10));
}

uint32_t CScreenImage::At(int x, int y) const {
    // Without the test, x == cx would read the first pixel of the next row. The result cannot
    // equal a 0xRRGGBB colour.
    if (x < 0 || y < 0 || x >= cx || y >= cy)
        return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x)];
}

std::optional<CScreenImage> CaptureScreen() {
    const std::optional<std::string> out = RunBounded({"xwd", "-root", "-silent"}, std::chrono::seconds(20));
    // 25 words of 4 bytes make 100, so the header reads below, which end at byte 80, stay inside
    // the data.
    if (!out || out->size() < 100)
        return std::nullopt;
    // The dump's header: 25 big-endian words, the window's name, the colour map, then the rows.
    const std::string& d = *out;
    const uint32_t nHeaderSize = BigEndian32(d, 0);
    const uint32_t nFormat = BigEndian32(d, 8);
    const int cx = static_cast<int>(BigEndian32(d, 16));
    const int cy = static_cast<int>(BigEndian32(d, 20));
    const uint32_t nByteOrder = BigEndian32(d, 28);
    const uint32_t nBitsPerPixel = BigEndian32(d, 44);
    const uint32_t nBytesPerLine = BigEndian32(d, 48);
    const uint32_t nMasks[3] = {BigEndian32(d, 56), BigEndian32(d, 60), BigEndian32(d, 64)};
    const uint32_t nColours = BigEndian32(d, 76);
    // Each colour map entry takes 12 bytes, so 256 entries put the rows 3072 bytes after the
    // header.
    const size_t nStart = nHeaderSize + size_t(nColours) * 12;
    // ZPixmap of 24 or 32 bits a pixel, as Xvfb's 24-bit screen gives.
    const uint32_t nBytesPerPixel = nBitsPerPixel / 8;
    // Rows may be padded, so a line may be longer than its pixels: 1280 pixels of 32 bits need at
    // least 5120 bytes. The size test refuses a dump that was cut short.
    if (nFormat != 2 || (nBitsPerPixel != 24 && nBitsPerPixel != 32) || cx <= 0 || cy <= 0 ||
        nBytesPerLine < uint32_t(cx) * nBytesPerPixel ||
        d.size() < nStart + size_t(nBytesPerLine) * size_t(cy))
        return std::nullopt;
    CScreenImage image;
    image.cx = cx;
    image.cy = cy;
    image.pixels.resize(size_t(cx) * size_t(cy));
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + nStart +
                            size_t(y) * nBytesPerLine + size_t(x) * nBytesPerPixel;
            // Puts the pixel's bytes together by the dump's order, where 0 means lowest byte
            // first: 33 22 11 00 then gives 0x00112233, and so does 00 11 22 33 in the other
            // order.
            uint32_t v = 0;
            for (uint32_t b = 0; b < nBytesPerPixel; ++b)
                v |= uint32_t(p[nByteOrder == 0 ? b : nBytesPerPixel - 1 - b]) << (8 * b);
            uint32_t rgb = 0;
            // The masks come as red, green, blue, so each round moves the earlier channels up a
            // byte: 0x11, 0x1122, 0x112233. The shift binds tighter than the & 0xFF.
            for (int c = 0; c < 3; ++c)
                rgb = (rgb << 8) | ((v & nMasks[c]) >> MaskShift(nMasks[c]) & 0xFF);
            image.pixels[size_t(y) * size_t(cx) + size_t(x)] = rgb;
        }
    }
    return image;
}

std::vector<unsigned long> CXdotool::FindWindows(const std::string& strPattern, By by) {
    // xdotool fails when nothing matches: that is no window, not an error.
    const std::optional<std::string> out =
        Run({"search", "--onlyvisible", by == By::name ? "--name" : "--class", strPattern});
    return out ? ParseIds(*out) : std::vector<unsigned long>();
}

namespace {

// The first of the windows that is not nExcept, or 0.
unsigned long OtherThan(const std::vector<unsigned long>& ids, unsigned long nExcept) {
    for (unsigned long nId : ids)
        if (nId != nExcept)
            return nId;
    return 0;
}

} // namespace

unsigned long CXdotool::WaitForWindow(const std::string& strPattern, By by, unsigned long nExcept,
                                      std::chrono::milliseconds bound) {
    // The search comes before the time test, so even a zero bound looks once. A search under way
    // is not cut off by the bound, only by Run's own limit.
    const Clock::time_point end = Clock::now() + bound;
    for (;;) {
        if (const unsigned long nId = OtherThan(FindWindows(strPattern, by), nExcept))
            return nId;
        if (Clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool CXdotool::WaitForNoWindow(const std::string& strPattern, By by, unsigned long nExcept,
                               std::chrono::milliseconds bound) {
    const Clock::time_point end = Clock::now() + bound;
    for (;;) {
        // FindWindows gives an empty list for a failed run as well as for no match, and either
        // ends the wait with true.
        if (!OtherThan(FindWindows(strPattern, by), nExcept))
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool CXdotool::WaitForFocus(unsigned long nWindow, std::chrono::milliseconds bound) {
    const Clock::time_point end = Clock::now() + bound;
    for (;;) {
        // With -f xdotool names the window that has the focus itself, not a parent that it would
        // otherwise look for. A failed run counts as "not yet".
        const std::optional<std::string> out = Run({"getwindowfocus", "-f"});
        if (out && !ParseIds(*out).empty() && ParseIds(*out).front() == nWindow)
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<CScreenRect> CXdotool::Geometry(unsigned long nWindow) {
    const std::optional<std::string> out = Run({"getwindowgeometry", "--shell", std::to_string(nWindow)});
    if (!out)
        return std::nullopt;
    CScreenRect rect;
    std::istringstream in(*out);
    std::string strLine;
    while (std::getline(in, strLine)) {
        const size_t nEquals = strLine.find('=');
        if (nEquals == std::string::npos)
            continue;
        const std::string strName = strLine.substr(0, nEquals);
        // The output has lines such as "X=100"; atoi reads from just after the equals sign. Other
        // names, such as SCREEN, match no branch, and a missing one leaves its field 0.
        const int nValue = std::atoi(strLine.c_str() + nEquals + 1);
        if (strName == "X")
            rect.x = nValue;
        else if (strName == "Y")
            rect.y = nValue;
        else if (strName == "WIDTH")
            rect.cx = nValue;
        else if (strName == "HEIGHT")
            rect.cy = nValue;
    }
    return rect;
}

bool CXdotool::Click(int x, int y) {
    // One run: the move reaches the server before the press. (--sync waits for a motion, and there is
    // none when the pointer is already there.)
    return Run({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}).has_value();
}

bool CXdotool::Keys(const std::vector<std::string>& keys) {
    // One run for each key; the first failure stops the rest, but the keys before it have already
    // been sent.
    for (const std::string& strKey : keys)
        if (!Run({"key", "--delay", "40", strKey}))
            return false;
    return true;
}

bool CXdotool::Type(const std::string& strText) {
    return Run({"type", "--delay", "20", strText}).has_value();
}

std::optional<CScreenArea> FindColourArea(const CScreenImage& image, uint32_t cr) {
    // Starts inside out, so the first match sets all four edges; right stays -1 when no pixel
    // matches.
    int left = image.cx, top = image.cy, right = -1, bottom = -1;
    for (int y = 0; y < image.cy; ++y)
        for (int x = 0; x < image.cx; ++x)
            if (image.At(x, y) == cr) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    // Both edges belong to the area, hence the + 1: columns 10 to 19 are 10 wide.
    return CScreenArea{left, top, right - left + 1, bottom - top + 1};
}

std::optional<CScreenImage> CaptureWhenSteady(uint32_t cr, CScreenArea& area,
                                              std::chrono::milliseconds bound) {
    std::optional<CScreenArea> last;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        std::optional<CScreenImage> image = CaptureScreen();
        // A failed capture ends the wait at once and is not tried again.
        if (!image)
            return std::nullopt;
        const std::optional<CScreenArea> now = FindColourArea(*image, cr);
        // Two empty results would compare equal, so both must hold a rectangle; success thus takes
        // at least two captures. area is written only here.
        if (now && last && *now == *last) {
            area = *now;
            return image;
        }
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

std::optional<CScreenRect> CXdotool::ScreenRect(unsigned long nWindow) {
    const std::optional<std::string> out =
        RunBounded({"xwininfo", "-id", std::to_string(nWindow)}, std::chrono::seconds(10));
    if (!out)
        return std::nullopt;
    CScreenRect rect;
    int nFound = 0;
    std::istringstream in(*out);
    for (std::string strLine; std::getline(in, strLine);) {
        const size_t nColon = strLine.find(':');
        if (nColon == std::string::npos)
            continue;
        // xwininfo indents its lines, so the names are searched for within the text before the
        // colon and not compared whole.
        const std::string strName = strLine.substr(0, nColon);
        const int nValue = std::atoi(strLine.c_str() + nColon + 1);
        if (strName.find("Absolute upper-left X") != std::string::npos)
            rect.x = nValue, ++nFound;
        else if (strName.find("Absolute upper-left Y") != std::string::npos)
            rect.y = nValue, ++nFound;
        else if (strName.find("Width") != std::string::npos)
            rect.cx = nValue, ++nFound;
        else if (strName.find("Height") != std::string::npos)
            rect.cy = nValue, ++nFound;
    }
    // Unlike Geometry, gives nothing unless all four values were found, so a caller does not
    // mistake a default 0 for a position.
    return nFound == 4 ? std::optional<CScreenRect>(rect) : std::nullopt;
}

bool CXdotool::MouseTo(int x, int y) {
    return Run({"mousemove", std::to_string(x), std::to_string(y)}).has_value();
}

bool CXdotool::Drag(int x0, int y0, int x1, int y1) {
    if (!MouseTo(x0, y0) || !Run({"mousedown", "1"}))
        return false;
    // Multiplies before dividing, so the eighth step lands exactly on the end: from 100 to 150 the
    // stops are 106, 112, 118 and so on up to 150.
    for (int i = 1; i <= 8; ++i)
        if (!MouseTo(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8))
            return false;
    // The detour of two pixels gives motion with the button down even when both ends are the same
    // point; the button is let go only after the pointer is back.
    return MouseTo(x1 + 2, y1 + 2) && MouseTo(x1, y1) && Run({"mouseup", "1"}).has_value();
}

std::string ShellOutput(const std::string& strCommand) {
    std::string strOut;
    if (FILE* pPipe = popen(strCommand.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pPipe)) > 0)
            strOut.append(buffer, n);
        // Waits for the shell and drops its exit status, so a command that fails still yields what
        // it printed.
        pclose(pPipe);
    }
    return strOut;
}
