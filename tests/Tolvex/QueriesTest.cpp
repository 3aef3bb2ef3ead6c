// The query builders of the search dialogs, the New Directory dialog's checks and type list, the
// Gopher+ attribute blocks (fed at every split), and the item table of the listing.
#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/NewDirectoryDlg.h"
#include "Tolvex/PhoneSearchDlg.h"
#include "Tolvex/PlusBlockParser.h"
#include "Tolvex/TextSearchDlg.h"

#include <gtest/gtest.h>

#include <string>

// Feeds fixed tables of input to the functions behind the dialogs and the listing and compares
// what they return. Strings go in and strings, indices or small records come out, so the tests
// need neither a server nor an event loop and share no state. The block parser is the exception in
// that it keeps state between calls: it is fed each reply in two pieces, cut at every possible
// place, and must end with the same four texts.
TEST(QueriesTest, TextSearchJoinsItsWordFields) {
    // Words of the second field each get their own OR, and extra spaces between or around them
    // vanish: "unix  mac" becomes " OR unix OR mac". The joining space is written even when the
    // first field is empty, hence " OR a OR b". The first field passes through unchanged, even
    // when it already holds an OR.
    const struct {
        const char* pszFor;
        const char* pszOr;
        const char* pszNot;
        const char* pszQuery;
    } cases[] = {
        {"gopher server", "unix  mac", "dos", "gopher server OR unix OR mac NOT dos"},
        {"", "", "", ""},
        {"", "a b", "", " OR a OR b"},
        {"", "", "x", " NOT x"},
        {"w", "  a  ", " b ", "w OR a NOT b"},
        {"a OR b", "", "", "a OR b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTextSearchDlg::ComposeQuery(c.pszFor, c.pszOr, c.pszNot), c.pszQuery) << c.pszQuery;
}

TEST(QueriesTest, PhoneBookQueryAppendsTheFieldsWithValues) {
    // The array runs parallel to g_csoFieldNames, so an index picks the name written before the =.
    // Fields left empty add nothing.
    CString values[CSO_FIELD_COUNT];
    EXPECT_EQ(CPhoneSearchDlg::ComposeQuery("smith", values), "smith");
    values[4] = "sales"; // department
    values[16] = "1234"; // phone
    EXPECT_EQ(CPhoneSearchDlg::ComposeQuery("smith", values), "smith department=sales phone=1234");
    CString only[CSO_FIELD_COUNT];
    only[10] = "a b=c"; // values go as typed
    // Each field brings its own leading space, which stays when the main query is empty. The space
    // and the = inside the value are neither quoted nor escaped.
    EXPECT_EQ(CPhoneSearchDlg::ComposeQuery("", only), " name=a b=c");
    EXPECT_STREQ(g_csoFieldNames[0], "address");
    EXPECT_STREQ(g_csoFieldNames[22], "type");
}

TEST(QueriesTest, NewDirectoryChecksPortTypeAndHostInThatOrder) {
    // Rows that break two rules prove the order. "7a" with an unknown type reports the port, and
    // so does an empty port with an empty host. An empty host is reported with the type's message.
    // Ports 0 and 70000 are numeric but out of range, so they get the second port message, the one
    // an empty port gets.
    const struct {
        const char* pszHost;
        const char* pszPort;
        int nType;
        const char* pszCaption;
        const char* pszText;
    } cases[] = {
        {"h", "7a", NEWDIR_TYPE_UNKNOWN, "Incorrect port value",
         "Only numeric values may be used for\nport numbers"},
        {"", "", NEWDIR_TYPE_DIRECTORY, "Incorrect port value",
         "There must be a valid port number\nfor the gopher site"},
        {"h", "70000", NEWDIR_TYPE_DIRECTORY, "Incorrect port value",
         "There must be a valid port number\nfor the gopher site"},
        {"h", "0", NEWDIR_TYPE_DIRECTORY, "Incorrect port value",
         "There must be a valid port number\nfor the gopher site"},
        {"", "70", NEWDIR_TYPE_DIRECTORY, "Incorrect type",
         "You are specifing an invalid gopher type\nPlease use a valid URL"},
        {"h", "70", NEWDIR_TYPE_UNKNOWN, "Incorrect type",
         "You are specifing an invalid gopher type\nPlease use a valid URL"},
        {"h", "70", NEWDIR_TYPE_SEARCH, "", ""},
    };
    for (const auto& c : cases) {
        CString strCaption;
        UINT nFocus = 0;
        EXPECT_EQ(CNewDirectoryDlg::CheckFields(c.pszHost, c.pszPort, c.nType, strCaption, nFocus), c.pszText)
            << c.pszHost << ":" << c.pszPort;
        // An empty text means the fields were accepted, and the caption then has no required
        // value.
        if (*c.pszText) {
            EXPECT_EQ(strCaption, c.pszCaption);
        }
    }
    // The characters and the indices are matched by position. '4' shares the binary entry with
    // '5', and '3' has no entry of its own.
    const std::string strTypes = "105734";
    const int indices[] = {NEWDIR_TYPE_DIRECTORY, NEWDIR_TYPE_TEXT,    NEWDIR_TYPE_BINARY,
                           NEWDIR_TYPE_SEARCH,    NEWDIR_TYPE_UNKNOWN, NEWDIR_TYPE_BINARY};
    for (size_t i = 0; i < strTypes.size(); ++i)
        EXPECT_EQ(NewDirectoryTypeIndex(strTypes[i]), indices[i]) << strTypes[i];
    EXPECT_EQ(NewDirectoryTypeIndex('s'), NEWDIR_TYPE_UNKNOWN);
    // The way back is not one to one: '4' goes to the binary entry and returns as '5', and 's'
    // goes to the unknown entry and returns as '3'.
    EXPECT_EQ(NewDirectoryTypeChar(NEWDIR_TYPE_BINARY), '5');
    EXPECT_EQ(NewDirectoryTypeChar(NEWDIR_TYPE_UNKNOWN), '3');
}

TEST(QueriesTest, TheItemTableGivesActionImageAndType) {
    // The + mark changes only the image, from 1 to 10 for a text and from 0 to 9 for a directory.
    // Case matters in the type: 's' is a file with action '3', while 'S' gets action '2' and is
    // not. In these rows bFile is TRUE exactly where the action is '3'.
    const struct {
        char chType;
        const char* pszMark;
        char chAction;
        int nImage;
        const char* pszType;
        BOOL bFile;
    } cases[] = {
        {'0', "", '1', 1, "Text File", FALSE},    {'0', "+", '1', 10, "Text File", FALSE},
        {'1', "", '0', 0, "Directory", FALSE},    {'1', "+", '0', 9, "Directory", FALSE},
        {'2', "", '6', 6, "Phone Book", FALSE},   {'3', "", '2', 5, "Error", FALSE},
        {'7', "", '4', 4, "Search Query", FALSE}, {'8', "", '7', 8, "Telnet Session", FALSE},
        {'i', "", '2', 7, "Information", FALSE},  {'9', "", '3', 2, "Unknown Type", TRUE},
        {'s', "", '3', 2, "Unknown Type", TRUE},  {'S', "", '2', 2, "Unknown Type", FALSE},
        {'T', "", '2', 2, "Unknown Type", FALSE}, {'+', "", '2', 2, "Unknown Type", FALSE},
    };
    for (const auto& c : cases) {
        const CGopherItemLook look = GopherItemLook(c.chType, c.pszMark);
        EXPECT_EQ(look.chAction, c.chAction) << c.chType;
        EXPECT_EQ(look.nImage, c.nImage) << c.chType;
        EXPECT_EQ(look.strTypeText, c.pszType) << c.chType;
        EXPECT_EQ(look.bFile, c.bFile) << c.chType;
    }
    // The type character, spaces, quotes and parentheses go, while dots stay, so the whole
    // ".tar.gz" survives. A lone type character is returned as it is.
    EXPECT_EQ(GopherFileTypeName("9My \"file\" (v2).tar.gz"), "Myfilev2.tar.gz");
    EXPECT_EQ(GopherFileTypeName("9"), "9");
    EXPECT_EQ(GopherShortName("one two three four five"), "one two three...");
    EXPECT_EQ(GopherShortName("one two three"), "one two three");
    // The cut falls at the third space, counting each space and not each word: the double space
    // uses up two, so only "a  b" is kept.
    EXPECT_EQ(GopherShortName("a  b c d"), "a  b...");
}

TEST(QueriesTest, GopherPlusBlocksAtEverySplit) {
    struct Case {
        const char* pszName;
        std::string strReply;
        const char *pszInfo, *pszAdmin, *pszViews, *pszAbstract;
    };
    // The two bytes after a header's colon are dropped, normally its line end; in the third row
    // they are " x", which leaves " and more". INFO differs: its text stands on the header line,
    // tabs turn into # and the line end goes. Lines outside a known block, such as the "+-2"
    // status line or " b" after the lone +, land in none of the texts.
    const Case cases[] = {
        {"the four blocks",
         "+-2\r\n+INFO: 0About\tsel\thost\t70\t+\r\n+ADMIN:\r\n Admin: A\r\n+VIEWS:\r\n Text/plain: <1k>\r\n"
         "+ABSTRACT:\r\n An abstract.\r\n",
         "0About#sel#host#70#+", " Admin: A\r\n", " Text/plain: <1k>\r\n", " An abstract.\r\n"},
        {"another order", "+ABSTRACT:\r\n first\r\n+INFO: 1D\t/d\th\t70\t+\r\n", "1D#/d#h#70#+", "", "",
         " first\r\n"},
        {"text after a header's colon loses two bytes", "+ABSTRACT: x and more\r\n", "", "", "",
         " and more\r\n"},
        {"a lone + ends a block", "+VIEWS:\r\n a\r\n+\r\n b\r\n", "", "", " a\r\n", ""},
        {"no known header", "+-1\r\nplain text\r\n", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The range includes both ends, so the first or the second piece is empty at the extremes.
        // In between, a header may arrive as "+VI" and "EWS:", or a line end as CR and then LF,
        // and must still be recognised. Each cut needs a new parser because the texts accumulate.
        for (size_t nCut = 0; nCut <= c.strReply.size(); ++nCut) {
            CPlusBlockParser parser;
            parser.Feed(c.strReply.data(), static_cast<int>(nCut));
            parser.Feed(c.strReply.data() + nCut, static_cast<int>(c.strReply.size() - nCut));
            ASSERT_EQ(parser.m_strInfo, c.pszInfo) << nCut;
            ASSERT_EQ(parser.m_strAdmin, c.pszAdmin) << nCut;
            ASSERT_EQ(parser.m_strViews, c.pszViews) << nCut;
            ASSERT_EQ(parser.m_strAbstract, c.pszAbstract) << nCut;
        }
    }
}
