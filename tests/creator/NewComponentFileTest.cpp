// The shell's new empty file: only an existing empty file is renamed or deleted, never over or in place
// of another file.
#include "creator/NewComponentFile.h"
#include "platform/kernel/Path.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks CNewComponentFile against real files in the test's own root folder. Make creates a file,
// Win turns its native path into the Windows form the class is given, and Contents reads a file
// back. The tests look at the returned result and at the disk as well, because a refusal must also
// leave the files involved as they were.
class NewComponentFileTest : public IsolatedTest {
protected:
    // Without contents this makes the empty file that counts as new. An existing file of the same
    // name is overwritten.
    std::filesystem::path Make(const char* pszName, const std::string& strContents = std::string()) {
        const std::filesystem::path file = m_env.Root() / pszName;
        std::ofstream(file.string(), std::ios::binary) << strContents;
        return file;
    }
    static CString Win(const std::filesystem::path& path) { return CString(AfxWindowsPath(path.string())); }
    // Ends in a backslash, so the expected path after a rename is simply this string followed by
    // the name.
    std::string Folder() const { return AfxWindowsPath(m_env.Root().string()) + "\\"; }
    static std::string Contents(const std::filesystem::path& file) {
        std::ifstream in(file.string(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace

TEST_F(NewComponentFileTest, OnlyAnExistingEmptyPlainFileIsNew) {
    EXPECT_TRUE(CNewComponentFile(Win(Make("New.Orv"))).IsEmptyNewFile());
    EXPECT_FALSE(CNewComponentFile(Win(Make("Full.Orv", "x"))).IsEmptyNewFile());
    EXPECT_FALSE(CNewComponentFile(Win(m_env.Root() / "Missing.Orv")).IsEmptyNewFile());
    // A folder exists but is not a plain file, so it is refused too.
    EXPECT_FALSE(CNewComponentFile(Win(m_env.Home())).IsEmptyNewFile());
    EXPECT_FALSE(CNewComponentFile(CString()).IsEmptyNewFile());
    // An empty file with this literal name really exists, so the refusal below comes from the
    // wildcard in the path and not from a missing file.
    Make("*.Orv");
    EXPECT_FALSE(CNewComponentFile(Win(m_env.Root() / "*.Orv")).IsEmptyNewFile());
}

TEST_F(NewComponentFileTest, PathFromCommandLineDropsOnePairOfQuotes) {
    EXPECT_EQ(CNewComponentFile::PathFromCommandLine("\"Z:\\a b\\New.Orv\""), "Z:\\a b\\New.Orv");
    EXPECT_EQ(CNewComponentFile::PathFromCommandLine("Z:\\a\\New.Orv"), "Z:\\a\\New.Orv");
    // A lone quote is both the first and the last character but is not a pair, so it must come
    // back unchanged.
    EXPECT_EQ(CNewComponentFile::PathFromCommandLine("\""), "\"");
}

TEST_F(NewComponentFileTest, RenameMovesTheFileAndFollowsIt) {
    CNewComponentFile file(Win(Make("New.Orv")));
    ASSERT_EQ(file.RenameTo(Folder().c_str(), "Home.web"), CNewComponentFile::renamed);
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "New.Orv"));
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "Home.web"));
    EXPECT_EQ(file.GetPath(), CString(Folder() + "Home.web"));
    // Renaming to its own name changes nothing.
    EXPECT_EQ(file.RenameTo(Folder().c_str(), "Home.web"), CNewComponentFile::renamed);
}

TEST_F(NewComponentFileTest, RenameNeverReplacesAnotherFile) {
    const auto other = Make("Home.web", "precious");
    CNewComponentFile file(Win(Make("New.Orv")));
    EXPECT_EQ(file.RenameTo(Folder().c_str(), "Home.web"), CNewComponentFile::targetExists);
    EXPECT_EQ(Contents(other), "precious");
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "New.Orv"));
    // After a refusal the object still names its old file, which is why the same object can be
    // used for the next attempt.
    EXPECT_EQ(file.GetPath(), Win(m_env.Root() / "New.Orv"));

    // A folder that bears the target name blocks the rename just as a file does.
    std::filesystem::create_directory(m_env.Root() / "Folder.web");
    EXPECT_EQ(file.RenameTo(Folder().c_str(), "Folder.web"), CNewComponentFile::targetExists);
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "New.Orv"));
}

TEST_F(NewComponentFileTest, RenameRefusesBadNamesAndFilesThatAreNoLongerNew) {
    CNewComponentFile file(Win(Make("New.Orv")));
    // Wildcards, either kind of separator and the two dot names are refused, since the name must
    // denote one plain entry in the given folder.
    for (const char* pszName : {"a?.web", "a*.web", "sub\\a.web", "sub/a.web", "..", "."})
        EXPECT_EQ(file.RenameTo(Folder().c_str(), pszName), CNewComponentFile::badName) << pszName;
    EXPECT_TRUE(std::filesystem::exists(m_env.Root() / "New.Orv"));

    // The file gets contents after the object was built. The expected notNewFile shows that
    // emptiness is checked at the rename and not remembered from the constructor.
    std::ofstream(m_env.Root() / "New.Orv") << "someone wrote here";
    EXPECT_EQ(file.RenameTo(Folder().c_str(), "Home.web"), CNewComponentFile::notNewFile);
    EXPECT_FALSE(std::filesystem::exists(m_env.Root() / "Home.web"));
}

TEST_F(NewComponentFileTest, DeleteTakesOnlyAnEmptyFile) {
    const auto full = Make("Full.Orv", "data");
    CNewComponentFile fullFile(Win(full));
    EXPECT_FALSE(fullFile.DeleteIfEmpty());
    EXPECT_EQ(Contents(full), "data");

    const auto empty = Make("New.Orv");
    CNewComponentFile emptyFile(Win(empty));
    EXPECT_TRUE(emptyFile.DeleteIfEmpty());
    EXPECT_FALSE(std::filesystem::exists(empty));
    // The file is already gone, so a second delete reports false instead of success.
    EXPECT_FALSE(emptyFile.DeleteIfEmpty());
}
