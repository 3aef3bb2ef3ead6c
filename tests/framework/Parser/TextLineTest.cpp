// CTextLine: runs survive packing, and a packed buffer is read back by its own word count.
#include "framework/Parser/TextLine.h"

#include <gtest/gtest.h>

TEST(TextLineTest, PacksAndReadsBackRuns) {
    CTextLine line;
    EXPECT_EQ(line.GetRunCount(), 0);
    EXPECT_EQ(line.Pack()[0], 1);

    line.AddRun(0, 9, 0);
    line.AddRun(3, 7, 4);
    line.AddRun(70000, 1, 1); // beyond a word: dropped
    auto pPacked = line.Pack();
    EXPECT_EQ(pPacked[0], 5);
    CTextLine copy(pPacked.get());
    ASSERT_EQ(copy.GetRunCount(), 2);
    EXPECT_EQ(copy.GetRunStart(1), 3);
    EXPECT_EQ(copy.GetRunForeground(1), 7);
    EXPECT_EQ(copy.GetRunBackground(1), 4);

    line.Clear();
    EXPECT_EQ(line.GetRunCount(), 0);
    const WORD malformed[] = {0};
    EXPECT_EQ(CTextLine(malformed).GetRunCount(), 0);
}
