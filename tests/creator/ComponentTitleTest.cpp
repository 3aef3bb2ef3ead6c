// The rules that make the component's file name: the default title, the extension, the folder part and
// the names the file system refuses.
#include "creator/ComponentTitle.h"

#include <gtest/gtest.h>

TEST(ComponentTitleTest, DefaultTitleReplacesTheSevenCharactersOrTakesTheTypeName) {
    struct {
        const char* pszUrl;
        const char* pszExpected;
    } cases[] = {
        {"http://www.example.com/a|b", "http___www.example.com_a_b"},
        {"<a>\"b\"\\c", "_a__b__c"},
        {":host", "_host"}, // the first character too
        {"gopher.example.org", "gopher.example.org"},
        {"what?*", "what?*"}, // not replaced: the rename refuses them later
        {"", "Orvanta Web Page"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CComponentTitle::DefaultTitle(c.pszUrl, "Orvanta Web Page"), c.pszExpected) << c.pszUrl;
}

TEST(ComponentTitleTest, TheExtensionIsAppendedOnce) {
    struct {
        const char* pszTitle;
        const char* pszExpected;
    } cases[] = {
        {"Home", "Home.web"},
        {"Home.web", "Home.web"},
        {"Home.WEB", "Home.WEB"}, // other letter case: no second extension
        {"Home.web.txt", "Home.web.txt.web"},
        {"web", "web.web"},
        {"a.b", "a.b.web"},
        {"Home.", "Home..web"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CComponentTitle::WithExtension(c.pszTitle, ".web"), c.pszExpected) << c.pszTitle;
}

TEST(ComponentTitleTest, FolderOfKeepsTheTrailingSeparator) {
    EXPECT_EQ(CComponentTitle::FolderOf("Z:\\home\\ann\\New.Orv"), "Z:\\home\\ann\\");
    EXPECT_EQ(CComponentTitle::FolderOf("New.Orv"), "");
    EXPECT_EQ(CComponentTitle::FolderOf("dir/New.Orv"), "dir/");
    EXPECT_EQ(CComponentTitle::FolderOf("Z:\\"), "Z:\\");
}

TEST(ComponentTitleTest, UsableTitlesAndFileNames) {
    EXPECT_TRUE(CComponentTitle::IsUsable("Home.web"));
    EXPECT_FALSE(CComponentTitle::IsUsable(""));
    EXPECT_FALSE(CComponentTitle::IsUsable(".web"));

    EXPECT_TRUE(CComponentTitle::IsFileName("My site (2).web"));
    for (const char* pszBad : {"a?b", "a*b", "a/b", "a\\b", "a:b", "a\"b", "a<b", "a>b", "a|b", "a\tb"})
        EXPECT_FALSE(CComponentTitle::IsFileName(pszBad)) << pszBad;
}
