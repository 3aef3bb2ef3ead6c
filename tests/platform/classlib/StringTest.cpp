// CString: the clamping and search rules that the suite's text handling leans on.
#include "platform/classlib/String.h"

#include <gtest/gtest.h>

// Compares CString results with fixed texts and numbers, covering substrings, searching,
// formatting and editing. Each test builds its own strings, so they can run in any order.
TEST(StringTest, ExtractionClampsOutOfRangeCounts) {
    CString s("abcdef");
    // A negative start becomes 0 while the count stays, so Mid(-3, 2) gives "ab"; negative counts
    // give an empty string.
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Mid(2), "cdef"},      {s.Mid(2, 2), "cd"}, {s.Mid(10), ""},        {s.Mid(-3, 2), "ab"},
        {s.Mid(4, 100), "ef"},   {s.Left(-1), ""},    {s.Left(99), "abcdef"}, {s.Right(2), "ef"},
        {s.Right(99), "abcdef"}, {s.Right(-5), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(StringTest, SearchAndCase) {
    CString s("Path\\To\\File.Web");
    EXPECT_EQ(s.Find('\\'), 4);
    // The start index skips the backslash at 4 and finds the one at 7; a start past the end gives
    // -1.
    EXPECT_EQ(s.Find('\\', 5), 7);
    EXPECT_EQ(s.Find('\\', 100), -1);
    EXPECT_EQ(s.ReverseFind('\\'), 7);
    EXPECT_EQ(s.Find(".Web"), 12);
    EXPECT_EQ(s.FindOneOf("xyzF"), 8);
    EXPECT_EQ(s.CompareNoCase("path\\to\\file.WEB"), 0);
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
    CString t = s;
    t.MakeLower();
    EXPECT_EQ(t, "path\\to\\file.web");
}

TEST(StringTest, BufferAndFormat) {
    CString s;
    char* p = s.GetBuffer(16);
    // GetBuffer(16) leaves room for 16 characters and a terminator, hence 17.
    snprintf(p, 17, "%s", "abc");
    // Without a length, ReleaseBuffer takes it from the terminator.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    s.Format("%d,%s", 42, "x");
    EXPECT_EQ(s, "42,x");
    CString big;
    big.Format("%s", std::string(5000, 'q').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
}

TEST(StringTest, TrimReplaceRemove) {
    CString s(" \t a b \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, "a b");
    EXPECT_EQ(s.Replace(" ", "__"), 1);
    EXPECT_EQ(s, "a__b");
    EXPECT_EQ(s.Remove('_'), 2);
    EXPECT_EQ(s, "ab");
    CString e;
    e.TrimLeft();
    EXPECT_TRUE(e.IsEmpty());
}
