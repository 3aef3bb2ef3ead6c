// The embedding protocol's reader: frames arrive in pieces of any size and come out whole; a frame that
// is too long, of an unknown type, of the wrong side or of the wrong size for its type breaks it.
#include "platform/ole/EmbedProtocol_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a frame from a type and a ready payload. Tests that compose fields pass an empty payload
// and append with the Add methods.
CEmbedFrame Frame(uint16_t nType, std::vector<BYTE> payload) {
    CEmbedFrame frame;
    frame.nType = nType;
    frame.payload = std::move(payload);
    return frame;
}

// Takes ints so that characters, constants and values up to 0xFF can be mixed in one list; each is
// cut to a byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int n : values)
        bytes.push_back(static_cast<BYTE>(n));
    return bytes;
}

} // namespace

// A conversation of the server's frames, fed whole, byte by byte and at every split.
TEST(EmbedProtocolTest, ServerFramesComeOutWholeAtEverySplit) {
    // Two fields, read back at the end of the test in the same order: a long of 4 bytes, then a
    // quad.
    CEmbedFrame shown = Frame(EMBED_SHOWN, {});
    shown.AddLong(4);
    shown.AddQuad(0x1234567890ULL);
    CEmbedFrame status = Frame(EMBED_STATUS, {});
    status.AddText("Connecting 18%");
    // Four longs make a 16-byte payload. The negative edge travels as its unsigned wrap: -30
    // becomes 0xFFFFFFE2.
    CEmbedFrame place = Frame(EMBED_POSRECT, {});
    for (int32_t n : {-30, 0, 200, 140})
        place.AddLong(static_cast<uint32_t>(n));
    const std::vector<CEmbedFrame> frames = {
        Frame(EMBED_OPENED, Bytes({0, 0, 0, 0})),
        shown,
        status,
        Frame(EMBED_POSTCOMMAND, Bytes({0x20, 0x80, 0, 0})),
        place,
        Frame(EMBED_KEY, Bytes({0x74, 0, 0, 0, EMBED_KEY_SHIFT, 0, 0, 0})),
        Frame(EMBED_SAVED, {}),
        Frame(EMBED_CLOSED, {})};
    // All frames are joined without separators, so the reader can find their borders only from the
    // lengths in the headers.
    std::vector<BYTE> stream;
    for (const CEmbedFrame& frame : frames) {
        const std::vector<BYTE> bytes = AfxEmbedEncode(frame);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // Both ends of the range count: a split of 0 feeds an empty piece first, and a split at the
    // full size leaves nothing for the loop below.
    for (size_t nSplit = 0; nSplit <= stream.size(); ++nSplit) {
        // After the split, the rest comes in single bytes, in threes, which drift across header
        // and payload borders, or in one piece.
        for (size_t nStep : {size_t(1), size_t(3), stream.size()}) {
            SCOPED_TRACE("split " + std::to_string(nSplit) + " step " + std::to_string(nStep));
            CEmbedFrameReader reader(TRUE);
            ASSERT_TRUE(reader.Feed(stream.data(), nSplit));
            for (size_t nPos = nSplit; nPos < stream.size(); nPos += nStep)
                ASSERT_TRUE(reader.Feed(stream.data() + nPos, std::min(nStep, stream.size() - nPos)));
            // Frames are collected only after everything was fed, so the reader has to queue them
            // and give them out in order.
            for (const CEmbedFrame& expected : frames) {
                CEmbedFrame got;
                ASSERT_TRUE(reader.GetFrame(got));
                EXPECT_EQ(got.nType, expected.nType);
                EXPECT_EQ(got.payload, expected.payload);
            }
            CEmbedFrame none;
            // With the queue empty and no bytes left over, there is nothing more to hand out.
            EXPECT_FALSE(reader.GetFrame(none));
        }
    }
    // The fields read back as written.
    size_t nPos = 0;
    uint32_t nState = 0;
    uint64_t nWindow = 0;
    ASSERT_TRUE(shown.GetLong(nPos, nState));
    // Each getter moves nPos past the field it read, so the quad is found at offset 4.
    ASSERT_TRUE(shown.GetQuad(nPos, nWindow));
    EXPECT_EQ(nState, 4u);
    EXPECT_EQ(nWindow, 0x1234567890ULL);
    std::string strText;
    nPos = 0;
    ASSERT_TRUE(status.GetText(nPos, strText));
    EXPECT_EQ(strText, "Connecting 18%");
    // nPos now stands at the end of the payload, where another read fails.
    EXPECT_FALSE(status.GetText(nPos, strText));
}

// A header is 8 bytes: a 4-byte length, a 2-byte type and a 2-byte reserved field, all
// little-endian. Each case supplies exactly one header.
TEST(EmbedProtocolTest, BytesThatAreNoFrameBreakTheReaderAtTheirHeader) {
    struct Case {
        const char* pszName;
        BOOL bFromServer;
        std::vector<BYTE> bytes;
    };
    // bFromServer picks the side whose frames the reader accepts. Example: {3, 0, 0, 0,
    // EMBED_OPENED, 0, 0, 0} announces 3 payload bytes, while the valid frame in the test above
    // carries 4.
    const Case cases[] = {
        {"text instead of a header", TRUE, Bytes({'H', 'T', 'T', 'P', '/', '1', '.', '0'})},
        {"a length beyond the bound", TRUE, Bytes({0xFF, 0xFF, 0xFF, 0x7F, EMBED_SAVED, 0, 0, 0})},
        {"an unknown type", TRUE, Bytes({0, 0, 0, 0, 99, 0, 0, 0})},
        {"a type of the other side", TRUE, Bytes({4, 0, 0, 0, EMBED_CLOSE, 0, 0, 0})},
        {"a container frame sent to the container's peer", FALSE, Bytes({0, 0, 0, 0, EMBED_CLOSED, 0, 0, 0})},
        {"a reserved field that is not zero", TRUE, Bytes({0, 0, 0, 0, EMBED_CLOSED, 0, 1, 0})},
        {"an answer of the wrong size", TRUE, Bytes({3, 0, 0, 0, EMBED_OPENED, 0, 0, 0})},
        {"a closing frame with a payload", TRUE, Bytes({1, 0, 0, 0, EMBED_CLOSED, 0, 0, 0})},
        {"a posted command without its id", TRUE, Bytes({2, 0, 0, 0, EMBED_POSTCOMMAND, 0, 0, 0})},
        {"a posted command with more than an id", TRUE, Bytes({8, 0, 0, 0, EMBED_POSTCOMMAND, 0, 0, 0})},
        {"a command posted to the server", FALSE, Bytes({4, 0, 0, 0, EMBED_POSTCOMMAND, 0, 0, 0})},
        {"a place asked for with three edges", TRUE, Bytes({12, 0, 0, 0, EMBED_POSRECT, 0, 0, 0})},
        {"a place asked for by the container", FALSE, Bytes({16, 0, 0, 0, EMBED_POSRECT, 0, 0, 0})},
        {"a key without its modifiers", TRUE, Bytes({4, 0, 0, 0, EMBED_KEY, 0, 0, 0})},
        {"a key with more than its modifiers", TRUE, Bytes({12, 0, 0, 0, EMBED_KEY, 0, 0, 0})},
        {"a key sent to the server", FALSE, Bytes({8, 0, 0, 0, EMBED_KEY, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The header alone decides: the reader never waits for a payload that cannot be valid.
        CEmbedFrameReader reader(c.bFromServer);
        // Feed has to fail now, even where the header announces a payload that has not been fed.
        EXPECT_FALSE(reader.Feed(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(reader.IsBroken());
        EXPECT_FALSE(reader.GetError().empty());
        const std::vector<BYTE> good = AfxEmbedEncode(Frame(EMBED_CLOSED, {}));
        EXPECT_FALSE(reader.Feed(good.data(), good.size())) << "a broken reader stays broken";
        CEmbedFrame frame;
        // Neither the bad header nor the bytes fed after it may come out as a frame.
        EXPECT_FALSE(reader.GetFrame(frame));
    }
}
