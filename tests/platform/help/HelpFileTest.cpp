// Reading help files of our own format, and the web browser's tips file.
#include "platform/help/HelpFile.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>

namespace {
// Feeds help text to CHelpFile, from strings through Parse and from disk through Load, then looks
// topics up by context number with FindTopic. The fixture serves the test that writes its own file
// and needs a temporary directory; the others are plain tests.
class HelpFileTest : public IsolatedTest {};
} // namespace

TEST(HelpFile, ParsesTopicsTitlesAndTrimsBlankLines) {
    CHelpFile file;
    // Three topics result: 9940001, 0x10005 and 7. The repeated 9940001 neither replaces the first
    // nor adds to it, and its body is dropped.
    file.Parse("; preamble, ignored\n"
               "not a topic either\n"
               "[9940001] First tip\r\n"
               "\r\n"
               "Line one\r\n"
               "  indented line two\r\n"
               "\r\n"
               "[0x10005]\n"
               "Hex context\n"
               "[see below] is text\n"
               "[12]x is text too\n"
               "[9940001] Duplicate\n"
               "ignored\n"
               "[7]\n");
    ASSERT_EQ(file.GetTopics().size(), 3u);

    const HelpTopic* pFirst = file.FindTopic(9940001);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->strTitle, "First tip");
    // Blank lines at both ends are gone, the indentation stays, and \r\n has become \n.
    EXPECT_EQ(pFirst->strText, "Line one\n  indented line two");

    const HelpTopic* pHex = file.FindTopic(0x10005);
    ASSERT_NE(pHex, nullptr);
    EXPECT_EQ(pHex->strTitle, "");
    EXPECT_EQ(pHex->strText, "Hex context\n[see below] is text\n[12]x is text too");

    const HelpTopic* pEmpty = file.FindTopic(7);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->strText, "");
    EXPECT_EQ(file.FindTopic(12), nullptr);
}

TEST(HelpFile, HeaderEdgeCases) {
    struct Case {
        const char* pszLine;
        bool bHeader;
        DWORD nContext;
    } cases[] = {
        {"[0]", true, 0},
        {"[4294967295]", true, 0xFFFFFFFF},
        {"[4294967296]", false, 0}, // beyond 32 bits
        {"[0xFFFFFFFF] t", true, 0xFFFFFFFF},
        {"[0x]", false, 0},
        {"[]", false, 0},
        {"[12", false, 0},
        {" [12]", false, 0},
        {"[12]\ttabbed title", true, 12},
        {"[-1]", false, 0},
    };
    for (const Case& c : cases) {
        CHelpFile file;
        // Topic 99 comes first, so an accepted header makes two topics, while a rejected line
        // becomes text of topic 99 and leaves one.
        file.Parse(std::string("[99]\n") + c.pszLine + "\nbody\n");
        const bool bHeader = file.GetTopics().size() == 2;
        EXPECT_EQ(bHeader, c.bHeader) << c.pszLine;
        if (bHeader && c.bHeader) {
            EXPECT_NE(file.FindTopic(c.nContext), nullptr) << c.pszLine;
        }
    }
}

TEST_F(HelpFileTest, LoadsByWindowsPathAndFailsOnMissingFile) {
    const std::filesystem::path path = m_env.TempDir() / "Tips.hlp";
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it.
    std::ofstream(path) << "[1] One\nThe first.\n";
    // Drive Z: stands for the root directory, so /tmp/Tips.hlp is written as Z:\tmp\Tips.hlp.
    std::string strWindows = "Z:" + path.string();
    for (char& ch : strWindows)
        if (ch == '/')
            ch = '\\';

    CHelpFile file;
    ASSERT_TRUE(file.Load(strWindows.c_str()));
    ASSERT_NE(file.FindTopic(1), nullptr);
    EXPECT_EQ(file.FindTopic(1)->strText, "The first.");
    EXPECT_TRUE(file.Load(path.c_str()));

    EXPECT_FALSE(file.Load((m_env.TempDir() / "none.hlp").c_str()));
    // A failed Load also drops the topics of the earlier successful one.
    EXPECT_TRUE(file.GetTopics().empty());
    EXPECT_FALSE(file.Load("C:\\Windows\\Tips.hlp")); // no drive C: here
    EXPECT_FALSE(file.Load(nullptr));
}

TEST(HelpFile, WebBrowserTipsHaveTenContexts) {
    CHelpFile file;
    ASSERT_TRUE(file.Load(ORVANTA_SOURCE_DIR "/WEB/res/Tips.hlp"));
    ASSERT_EQ(file.GetTopics().size(), 10u);
    // Ten topics and ten successful lookups together mean that the file holds no other context
    // number.
    for (DWORD n = 9940001; n <= 9940010; ++n) {
        const HelpTopic* pTopic = file.FindTopic(n);
        ASSERT_NE(pTopic, nullptr) << n;
        EXPECT_FALSE(pTopic->strTitle.IsEmpty()) << n;
        EXPECT_FALSE(pTopic->strText.IsEmpty()) << n;
    }
}
