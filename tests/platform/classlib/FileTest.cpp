// CFile over host files: Windows-form paths, open modes, share modes, errors as file exceptions.
#include "platform/classlib/File.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs CFile on real files in a temporary folder, named by Windows-form paths. WindowsPath puts Z:
// before the host path and turns its slashes round, so /tmp/a.bin becomes Z:\tmp\a.bin, and PathOf
// does this for a name in the test's folder. The tests prepare and inspect files through the host
// path but drive CFile with the Windows one, so both must reach the same file. Failures are
// checked as thrown CFileException objects or, with Open, as a false result and a filled-in
// exception.
CString WindowsPath(const std::filesystem::path& path) {
    std::string s = "Z:" + path.string();
    for (char& ch : s)
        if (ch == '/')
            ch = '\\';
    return s;
}

class FileTest : public IsolatedTest {
protected:
    // Backslashes in pszName pass through unchanged, so "no\\such\\x.txt" reaches CFile as two
    // folders and a file.
    CString PathOf(const char* pszName) const { return WindowsPath(m_env.TempDir() / pszName); }
};

} // namespace

TEST_F(FileTest, WriteSeekReadAndLengthThroughAWindowsPath) {
    CFile file(PathOf("a.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    EXPECT_EQ(file.GetFilePath(), PathOf("a.bin"));
    EXPECT_EQ(file.GetFileName(), "a.bin");
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    // Five back from the end of 11 bytes is position 6, where "world" starts.
    EXPECT_EQ(file.Seek(-5, CFile::end), 6);
    char sz[16] = {};
    // A read near the end returns the bytes there are, 5 of the 16 asked for. The zero-filled
    // array supplies the terminator for the comparison.
    EXPECT_EQ(file.Read(sz, sizeof(sz)), 5u);
    EXPECT_STREQ(sz, "world");
    // At the end of the file, Read returns 0 and does not throw.
    EXPECT_EQ(file.Read(sz, sizeof(sz)), 0u);
    // Cuts the file to "hello"; the status and modeNoTruncate checks further down rely on these 5
    // bytes.
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    try {
        file.Seek(-1, CFile::begin);
        ADD_FAILURE() << "seek before the start";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    file.Close();
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(PathOf("a.bin"), status));
    EXPECT_EQ(status.m_size, 5);
    EXPECT_STREQ(status.m_szFullName, PathOf("a.bin"));

    // modeNoTruncate keeps the contents; modeCreate alone empties the file.
    CFile keep(PathOf("a.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ(keep.GetLength(), 5u);
    keep.Close();
    CFile empty(PathOf("a.bin"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(empty.GetLength(), 0u);
}

TEST_F(FileTest, OpenFailuresGiveCauseAndOsError) {
    std::filesystem::create_directory(m_env.TempDir() / "folder");
    // A missing last name gives fileNotFound, while a missing folder on the way, or a drive other
    // than Z:, gives badPath. A folder opened as a file gives accessDenied.
    struct Case {
        CString strPath;
        UINT nFlags;
        int nCause;
        LONG lOsError;
    } cases[] = {
        {PathOf("missing.txt"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {PathOf("no\\such\\x.txt"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\x.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {PathOf("folder"), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath.GetString());
        // A new file and exception for each case keep one case's results out of the next.
        CFile file;
        CFileException e;
        // Given an exception object, Open reports failure by returning false and filling it in,
        // and the handle stays hFileNull.
        EXPECT_FALSE(file.Open(c.strPath, c.nFlags, &e));
        EXPECT_EQ(e.m_cause, c.nCause);
        EXPECT_EQ(e.m_lOsError, c.lOsError);
        EXPECT_EQ(file.m_hFile, static_cast<int>(CFile::hFileNull));
    }
    // The constructor has no result to return, so the same failure is thrown.
    EXPECT_THROW(CFile(PathOf("missing.txt"), CFile::modeRead), CFileException);
}

TEST_F(FileTest, ShareModesRefuseConflictingOpeners) {
    { std::ofstream(m_env.TempDir() / "s.txt") << "keep"; }
    CFile holder(PathOf("s.txt"), CFile::modeReadWrite | CFile::shareExclusive);
    CFile other;
    CFileException e;
    // Sharing is judged from both sides: this opener denies nothing, but the holder's exclusive
    // mode still refuses it.
    EXPECT_FALSE(other.Open(PathOf("s.txt"), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    // A refused create does not truncate the file first.
    EXPECT_FALSE(
        other.Open(PathOf("s.txt"), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &e));
    // The 4 bytes are "keep", still intact after the refused create.
    EXPECT_EQ(holder.GetLength(), 4u);
    holder.Close();
    // Both deny writing but only read, so they can be open together; the writer below is refused.
    CFile reader1(PathOf("s.txt"), CFile::modeRead | CFile::shareDenyWrite);
    CFile reader2(PathOf("s.txt"), CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_FALSE(other.Open(PathOf("s.txt"), CFile::modeWrite | CFile::shareExclusive, &e));
}

TEST_F(FileTest, RenameAndRemove) {
    { std::ofstream(m_env.TempDir() / "a.txt") << "a"; }
    { std::ofstream(m_env.TempDir() / "b.txt") << "b"; }
    try {
        // The refused rename must leave a.txt in place, since the next rename uses it.
        CFile::Rename(PathOf("a.txt"), PathOf("b.txt"));
        ADD_FAILURE() << "renamed over an existing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ERROR_ALREADY_EXISTS);
    }
    CFile::Rename(PathOf("a.txt"), PathOf("c.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_env.TempDir() / "c.txt"));
    CFile::Remove(PathOf("c.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_env.TempDir() / "c.txt"));
    try {
        CFile::Remove(PathOf("c.txt"));
        ADD_FAILURE() << "removed a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
    std::filesystem::create_directory(m_env.TempDir() / "dir");
    try {
        // Remove is for files only; a folder is refused with accessDenied, as it is when opened.
        CFile::Remove(PathOf("dir"));
        ADD_FAILURE() << "removed a folder";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
}
