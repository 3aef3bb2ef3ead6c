// The saved tool-bar state: its byte layout round-trips, and damaged data is refused whole.
#include "platform/suitelibs/ToolBarState.h"

#include <gtest/gtest.h>

namespace {

// Builds one state that covers each kind of record these tests use, then checks the byte format
// from both sides. The first test writes the state with Serialize, reads it back with Parse and
// compares fields; the other two cut, extend or overwrite those bytes and expect Parse to return
// false. They share SampleState, so the fixed offsets used for damage follow from its first
// record.
CToolBarState SampleState() {
    CToolBarState state;
    ToolBarRecord main;
    main.nKind = ToolBarRecord::kToolBar;
    main.strName = "Main.ToolBar:Main";
    main.strTitle = "Main";
    main.buttons = {57600, 57601, 0, 32798};
    ToolBarRecord combo;
    combo.nKind = ToolBarRecord::kComboBar;
    combo.strName = "Main.ComboBar:History List";
    combo.strTitle = "&URL:";
    combo.strExtra = "History List";
    ToolBarRecord ani;
    ani.nKind = ToolBarRecord::kAniBar;
    ani.strName = "Main.AniBar:Animation";
    ani.strTitle = "Animation";
    ani.animations = {{155, 155}, {157, 158}};
    state.bars = {main, combo, ani};
    // The explicit length 9 counts the leading zero byte, \x01, the six letters and \xff. Without
    // it the string would end at the first zero and be empty.
    state.strLayout = std::string("\x00\x01layout\xff", 9);
    return state;
}

} // namespace

TEST(ToolBarState, RoundTripsEveryField) {
    const CToolBarState original = SampleState();
    const std::string data = original.Serialize();
    // The header is four letters, then the version 1 with its low byte first; the length 8 keeps
    // the three zero bytes in the comparison.
    EXPECT_EQ(data.substr(0, 8), std::string("OTBS\x01\x00\x00\x00", 8));

    CToolBarState parsed;
    ASSERT_TRUE(parsed.Parse(reinterpret_cast<const BYTE*>(data.data()), data.size()));
    ASSERT_EQ(parsed.bars.size(), 3u);
    EXPECT_EQ(parsed.bars[0].strName, "Main.ToolBar:Main");
    EXPECT_EQ(parsed.bars[0].buttons, (std::vector<UINT>{57600, 57601, 0, 32798}));
    EXPECT_EQ(parsed.bars[1].nKind, ToolBarRecord::kComboBar);
    EXPECT_EQ(parsed.bars[1].strTitle, "&URL:");
    EXPECT_EQ(parsed.bars[1].strExtra, "History List");
    ASSERT_EQ(parsed.bars[2].animations.size(), 2u);
    EXPECT_EQ(parsed.bars[2].animations[1].nResID, 157u);
    EXPECT_EQ(parsed.bars[2].animations[1].nResIDAlt, 158u);
    EXPECT_EQ(parsed.strLayout, original.strLayout);
}

TEST(ToolBarState, EveryTruncationAndTrailingBytesAreRefused) {
    const std::string data = SampleState().Serialize();
    // Tries each proper prefix, from no bytes to one short of the full size. The records must stay
    // empty too, so a cut in the third bar may not leave the first two behind.
    for (size_t n = 0; n < data.size(); ++n) {
        CToolBarState parsed;
        EXPECT_FALSE(parsed.Parse(reinterpret_cast<const BYTE*>(data.data()), n)) << n;
        EXPECT_TRUE(parsed.bars.empty());
    }
    const std::string longer = data + "x";
    CToolBarState parsed;
    EXPECT_FALSE(parsed.Parse(reinterpret_cast<const BYTE*>(longer.data()), longer.size()));
}

TEST(ToolBarState, DamagedHeadersAndCountsAreRefused) {
    const std::string good = SampleState().Serialize();
    struct Case {
        size_t nOffset;
        std::string bytes;
    } cases[] = {
        {0, "X"},                                 // magic
        {4, std::string("\x02\x00\x00\x00", 4)},  // version
        {8, std::string("\xff\xff\xff\xff", 4)},  // bar count
        {12, std::string("\x07", 1)},             // kind
        {13, std::string("\xff\xff\xff\x7f", 4)}, // name length beyond the data
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy. The replacement overwrites as many bytes as it brings,
        // so later offsets hold: 8 for the count, 12 for the first bar's kind, 13 for its name
        // length, which becomes 0x7fffffff.
        std::string data = good;
        data.replace(c.nOffset, c.bytes.size(), c.bytes);
        CToolBarState parsed;
        EXPECT_FALSE(parsed.Parse(reinterpret_cast<const BYTE*>(data.data()), data.size())) << c.nOffset;
    }
    CToolBarState parsed;
    EXPECT_FALSE(parsed.Parse(nullptr, 0));
}
