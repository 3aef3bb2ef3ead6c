// The embedding protocol between a container and the server program it started: frames of a length,
// a type and a payload over a private Unix socket, the reader that checks every frame, and the channel
// that sends and receives them with bounded waits.
#pragma once

#include "platform/types/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Frame types. The container sends the odd ones, the server the even ones.
enum EMBEDFRAME : uint16_t {
    EMBED_OPEN = 1,     // container: class id text, a zero, the file's host path
    EMBED_OPENED = 2,   // server: HRESULT of loading the file
    EMBED_DOVERB = 3,   // container: verb, flags (EMBED_CAN_INPLACE), width, height in pixels
    EMBED_SHOWN = 4,    // server: item state after the verb, then the in-place window's id (64 bits)
    EMBED_SETRECTS = 5, // container: width, height in pixels
    EMBED_STATUS = 6,   // server: the message text of its in-place frame
    EMBED_EXTENT = 7,   // container: aspect
    EMBED_EXTENTIS = 8, // server: TRUE/FALSE, width, height in HIMETRIC
    EMBED_CLOSE = 9,    // container: close option
    EMBED_SAVED = 10,   // server: the document's "Contents" bytes, sent back before it closes
    EMBED_CLOSED = 12,  // server: it has closed the object and ends
    // server: a command id (32 bits) that the server's program posted as WM_COMMAND to the container's
    // outermost window, which the container posts to its frame
    EMBED_POSTCOMMAND = 16,
    // server: a key pressed in its in-place frame that neither its keys nor its menus took: the virtual
    // key (32 bits: a letter, a digit or a function key), then EMBED_KEY_* modifiers (32 bits)
    EMBED_KEY = 18,
    // server: the place the user asked for with the resize bar: left, top, right, bottom (signed, in
    // pixels) relative to the top left of the object's place now
    EMBED_POSRECT = 40,
};

// EMBED_KEY modifiers.
enum : uint32_t { EMBED_KEY_SHIFT = 1, EMBED_KEY_CONTROL = 2, EMBED_KEY_ALT = 4 };

// Whether a server hands the key on to its container: Alt with a letter or digit, or a function key.
// Typing never crosses.
bool AfxEmbedKeyCrosses(uint32_t nVirtKey, uint32_t nModifiers);
// The accelerator flags (FSHIFT, FCONTROL, FALT) as EMBED_KEY modifiers, and back (with FVIRTKEY).
uint32_t AfxEmbedKeyModifiers(BYTE fVirt);
BYTE AfxEmbedKeyFlags(uint32_t nModifiers);

// EMBED_DOVERB flags.
enum : uint32_t { EMBED_CAN_INPLACE = 1 };

// The header: payload length (32 bits), type (16), reserved zero (16), little-endian.
constexpr size_t EMBED_HEADER_SIZE = 8;
// No frame of the protocol carries more; a longer one is garbage.
constexpr uint32_t EMBED_MAX_PAYLOAD = 1u << 20;

struct CEmbedFrame {
    uint16_t nType = 0;
    std::vector<BYTE> payload;

    // Little-endian fields of the payload, in order.
    void AddLong(uint32_t n);
    void AddQuad(uint64_t n);
    void AddText(const std::string& str); // the bytes and a zero
    // Reads a field at nPos, advancing it; FALSE when the payload is too short (or the text has no zero).
    BOOL GetLong(size_t& nPos, uint32_t& n) const;
    BOOL GetQuad(size_t& nPos, uint64_t& n) const;
    BOOL GetText(size_t& nPos, std::string& str) const;
};

// The bytes of a frame as sent.
std::vector<BYTE> AfxEmbedEncode(const CEmbedFrame& frame);

// Reads frames from bytes that arrive in pieces of any size. A header with a length above the bound, a
// type the other side does not send, a reserved field that is not zero, or a payload of the wrong size
// for its type breaks the reader for good.
class CEmbedFrameReader {
public:
    // bFromServer: the reader takes the server's frames (in the container), else the container's.
    explicit CEmbedFrameReader(BOOL bFromServer) : m_bFromServer(bFromServer) {}

    // FALSE once the bytes seen are no frames of the protocol.
    BOOL Feed(const BYTE* pData, size_t nCount);
    // The next whole frame, FALSE when none is waiting.
    BOOL GetFrame(CEmbedFrame& frame);
    BOOL IsBroken() const { return m_bBroken; }
    const std::string& GetError() const { return m_strError; }

private:
    BOOL CheckHeader(uint32_t nLength, uint16_t nType, uint16_t nReserved);

    BOOL m_bFromServer;
    BOOL m_bBroken = FALSE;
    std::string m_strError;
    std::vector<BYTE> m_pending;
    std::deque<CEmbedFrame> m_frames;
};

// One end of a connection: an owned socket with its reader. Waits end at a deadline; a waiting read also
// ends early when pfnAlive says the peer is gone.
class CEmbedChannel {
public:
    CEmbedChannel(int fd, BOOL bFromServer) : m_fd(fd), m_reader(bFromServer) {}
    ~CEmbedChannel();
    CEmbedChannel(const CEmbedChannel&) = delete;
    CEmbedChannel& operator=(const CEmbedChannel&) = delete;

    int GetSocket() const { return m_fd; }
    // Sends the whole frame before the deadline; FALSE when the peer is gone or too slow.
    BOOL Send(const CEmbedFrame& frame, std::chrono::steady_clock::time_point deadline);
    // Waits for the next frame until the deadline. FALSE on time-out, the peer's end, or garbage; then
    // GetError says which.
    BOOL Receive(CEmbedFrame& frame, std::chrono::steady_clock::time_point deadline,
                 const std::function<bool()>& pfnAlive = {});
    // Reads what waits without blocking. FALSE when the peer has ended or sent garbage.
    BOOL ReadAvailable();
    BOOL GetFrame(CEmbedFrame& frame) { return m_reader.GetFrame(frame); }
    const std::string& GetError() const { return m_strError; }
    void Close();

private:
    int m_fd;
    CEmbedFrameReader m_reader;
    std::string m_strError;
};

// The bound of one exchange with a server, divided by ORVANTA_TIME_SCALE: long enough for a program's
// start on a loaded machine.
std::chrono::milliseconds AfxEmbedAnswerBound();
