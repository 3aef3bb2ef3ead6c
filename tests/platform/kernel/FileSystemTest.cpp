// Win32 file functions over the host: Windows-form paths, error codes, temp files and searches.
#include "platform/kernel/FileSystem.h"

#include "platform/kernel/Path.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the Win32 file calls against real files in a folder that belongs to the test. The helpers
// create and read files through the standard library with host paths, while the calls under test
// mostly get the Windows form from Win, so each result is confirmed from the other side. Failures
// are judged by the return value together with GetLastError, which has to be read before another
// call can change it.
class FileSystemTest : public IsolatedTest {
protected:
    // The Windows form of a path below the test's own folder.
    std::string Win(const std::string& strRelative) const {
        // The path need not exist, and strRelative may already hold backslashes, as in "a\f.txt".
        return AfxWindowsPath((m_env.Root() / strRelative).string());
    }
    // Replaces a file that is already there. The folder must exist, since the stream creates none,
    // and the file is closed on return.
    void WriteFile(const std::string& strRelative, const std::string& strText) const {
        std::ofstream(m_env.Root() / strRelative) << strText;
    }
    // Reads every character, blanks included. A missing file reads as an empty string, so compare
    // with text that is not empty to prove that a file exists.
    std::string ReadFile(const std::string& strRelative) const {
        std::ifstream in(m_env.Root() / strRelative);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileSystemTest, FolderAndFileLifeCycleWithWindowsPaths) {
    ASSERT_TRUE(CreateDirectory(Win("a").c_str(), nullptr));
    // Compared for equality and not by bit: a plain folder carries the directory attribute and
    // nothing else.
    EXPECT_EQ(GetFileAttributes(Win("a").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    WriteFile("a/f.txt", "text");
    EXPECT_EQ(GetFileAttributes(Win("a\\f.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // POSIX paths are accepted as they are.
    EXPECT_EQ(GetFileAttributes((m_env.Root() / "a/f.txt").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // Takes the write right from everyone. The read-only attribute then replaces the normal one
    // and is not added to it.
    chmod((m_env.Root() / "a/f.txt").c_str(), 0444);
    EXPECT_EQ(GetFileAttributes(Win("a\\f.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(MoveFile(Win("a\\f.txt").c_str(), Win("a\\g.txt").c_str()));
    EXPECT_EQ(ReadFile("a/g.txt"), "text");
    // TRUE means fail if the target exists; h.txt does not exist yet, so the copy goes through.
    ASSERT_TRUE(CopyFile(Win("a\\g.txt").c_str(), Win("a\\h.txt").c_str(), TRUE));
    EXPECT_EQ(ReadFile("a/h.txt"), "text");
    // A rename keeps the file's mode, so g.txt is still read-only here and the delete succeeds
    // nevertheless.
    EXPECT_TRUE(DeleteFile(Win("a\\g.txt").c_str()));
    EXPECT_TRUE(DeleteFile(Win("a\\h.txt").c_str()));
    // Works only because both files are gone; a folder with content is refused, as the next test
    // shows.
    EXPECT_TRUE(RemoveDirectory(Win("a").c_str()));
    EXPECT_FALSE(fs::exists(m_env.Root() / "a"));
}

TEST_F(FileSystemTest, FailuresReportWin32Codes) {
    // The setup for the table below: a folder that is not empty and two files with different text,
    // so that an unwanted move or copy would show in the contents.
    fs::create_directories(m_env.Root() / "full");
    WriteFile("full/x", "1");
    WriteFile("file", "2");
    WriteFile("other", "3");
    struct Case {
        const char* pszWhat;
        // The call is stored and not made while the table is built, so the loop can clear the last
        // error directly before it.
        std::function<BOOL()> call;
        DWORD dwError;
    } cases[] = {
        {"delete missing", [&] { return DeleteFile(Win("missing").c_str()); }, ERROR_FILE_NOT_FOUND},
        {"delete in missing folder", [&] { return DeleteFile(Win("nofolder\\x").c_str()); },
         ERROR_PATH_NOT_FOUND},
        {"delete a folder", [&] { return DeleteFile(Win("full").c_str()); }, ERROR_ACCESS_DENIED},
        {"delete on drive C:", [&] { return DeleteFile("C:\\x.txt"); }, ERROR_PATH_NOT_FOUND},
        {"create existing folder", [&] { return CreateDirectory(Win("full").c_str(), nullptr); },
         ERROR_ALREADY_EXISTS},
        {"create below missing folder", [&] { return CreateDirectory(Win("no\\sub").c_str(), nullptr); },
         ERROR_PATH_NOT_FOUND},
        {"remove non-empty folder", [&] { return RemoveDirectory(Win("full").c_str()); },
         ERROR_DIR_NOT_EMPTY},
        {"remove a file", [&] { return RemoveDirectory(Win("file").c_str()); }, ERROR_DIRECTORY},
        {"remove missing folder", [&] { return RemoveDirectory(Win("missing").c_str()); },
         ERROR_FILE_NOT_FOUND},
        {"move onto existing", [&] { return MoveFile(Win("file").c_str(), Win("other").c_str()); },
         ERROR_ALREADY_EXISTS},
        {"move missing", [&] { return MoveFile(Win("missing").c_str(), Win("new").c_str()); },
         ERROR_FILE_NOT_FOUND},
        {"move into missing folder", [&] { return MoveFile(Win("file").c_str(), Win("no\\new").c_str()); },
         ERROR_PATH_NOT_FOUND},
        {"replace a folder",
         [&] { return MoveFileEx(Win("file").c_str(), Win("full").c_str(), MOVEFILE_REPLACE_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"copy onto existing", [&] { return CopyFile(Win("file").c_str(), Win("other").c_str(), TRUE); },
         ERROR_FILE_EXISTS},
        {"copy missing", [&] { return CopyFile(Win("missing").c_str(), Win("new").c_str(), FALSE); },
         ERROR_FILE_NOT_FOUND},
        {"copy onto itself", [&] { return CopyFile(Win("file").c_str(), Win("file").c_str(), FALSE); },
         ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        // Without this, a code left by the case before could pass for the one expected here.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.pszWhat;
        EXPECT_EQ(GetLastError(), c.dwError) << c.pszWhat;
    }
    // Nothing of what the failed calls touched was changed.
    EXPECT_EQ(ReadFile("file"), "2");
    EXPECT_EQ(ReadFile("other"), "3");
    EXPECT_EQ(ReadFile("full/x"), "1");

    SetLastError(0);
    EXPECT_EQ(GetFileAttributes(Win("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Only drive Z: leads to the host. Another drive counts as a missing path, whereas a missing
    // name in an existing folder counts as a missing file.
    EXPECT_EQ(GetFileAttributes("D:\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystemTest, ReplacingMoveAndCopyOverwriteTheTarget) {
    WriteFile("from", "new");
    WriteFile("to", "old");
    ASSERT_TRUE(MoveFileEx(Win("from").c_str(), Win("to").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadFile("to"), "new");
    // A move leaves no source behind, even when it replaces a target.
    EXPECT_FALSE(fs::exists(m_env.Root() / "from"));
    WriteFile("other", "other");
    // FALSE allows the copy to overwrite; the same call with TRUE fails in the test above.
    ASSERT_TRUE(CopyFile(Win("other").c_str(), Win("to").c_str(), FALSE));
    EXPECT_EQ(ReadFile("to"), "other");
    // The copy leaves no companion file behind.
    std::set<std::string> names;
    // Only regular files directly in the root are collected; folders there are passed over.
    for (const auto& entry : fs::directory_iterator(m_env.Root()))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"other", "to"}));
}

TEST_F(FileSystemTest, TempPathIsTmpdirInWindowsForm) {
    char szPath[MAX_PATH];
    // On success the result is the length without the terminator, and the path ends with a
    // backslash.
    const DWORD n = GetTempPath(MAX_PATH, szPath);
    const std::string strExpected = AfxWindowsPath(m_env.TempDir().string()) + "\\";
    EXPECT_EQ(std::string(szPath), strExpected);
    EXPECT_EQ(n, strExpected.size());
    // Too small: the size needed, terminator included, and nothing written.
    char szSmall[4] = "abc";
    EXPECT_EQ(GetTempPath(sizeof szSmall, szSmall), strExpected.size() + 1);
    EXPECT_STREQ(szSmall, "abc");

    // Without the variable the answer falls back to the host's /tmp.
    unsetenv("TMPDIR");
    GetTempPath(MAX_PATH, szPath);
    EXPECT_STREQ(szPath, "Z:\\tmp\\");
}

TEST_F(FileSystemTest, TempFileNamesAreCreatedExclusively) {
    const std::string strFolder = AfxWindowsPath(m_env.TempDir().string());
    // The folder goes into the pattern as literal text, so its backslashes, dots and other special
    // characters are escaped first: "Z:\t" becomes "Z:\\t".
    const std::regex form(std::regex_replace(strFolder, std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)") +
                          R"(\\afx[0-9A-F]{4}\.tmp)");
    std::set<std::string> names;
    // The files stay on disk during the loop, so each call has to avoid all the names given out
    // before it.
    for (int i = 0; i < 40; ++i) {
        char szName[MAX_PATH] = {};
        const UINT nNumber = GetTempFileName(strFolder.c_str(), "afx", 0, szName);
        ASSERT_NE(nNumber, 0u);
        EXPECT_TRUE(std::regex_match(szName, form)) << szName;
        char szNumber[8];
        // The returned number is the one in the name, as four upper-case hex digits: 42 gives
        // "002A".
        snprintf(szNumber, sizeof szNumber, "%04X", nNumber);
        EXPECT_NE(std::string(szName).find(szNumber), std::string::npos);
        const std::string strHost = AfxHostPath(szName);
        // With 0 as the number, the call picks one itself and creates the empty file, which
        // reserves the name.
        EXPECT_TRUE(fs::is_regular_file(strHost));
        EXPECT_EQ(fs::file_size(strHost), 0u);
        EXPECT_TRUE(names.insert(szName).second) << "name handed out twice: " << szName;
    }
    // A folder with a trailing "\" and a POSIX folder give the same form.
    char szName[MAX_PATH];
    ASSERT_NE(GetTempFileName((strFolder + "\\").c_str(), "afx", 0, szName), 0u);
    EXPECT_TRUE(std::regex_match(szName, form)) << szName;
    ASSERT_NE(GetTempFileName(m_env.TempDir().c_str(), "afx", 0, szName), 0u);
    EXPECT_TRUE(std::regex_match(szName, form)) << szName;
}

TEST_F(FileSystemTest, TempFileNameWithGivenNumberCreatesNothing) {
    const std::string strFolder = AfxWindowsPath(m_env.TempDir().string());
    char szName[MAX_PATH];
    // Only the first three characters of the prefix are used, so "prefix" gives "pre". The number
    // is returned as it was given, and no file is created.
    EXPECT_EQ(GetTempFileName(strFolder.c_str(), "prefix", 0x2A, szName), 0x2Au);
    EXPECT_EQ(std::string(szName), strFolder + "\\pre002A.tmp");
    EXPECT_FALSE(fs::exists(AfxHostPath(szName)));

    SetLastError(0);
    // With the number left to the call, a missing folder fails with 0.
    EXPECT_EQ(GetTempFileName(Win("missing").c_str(), "afx", 0, szName), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    // A name that would not fit a MAX_PATH buffer is refused, not written past its end.
    const std::string strLong(MAX_PATH, 'x');
    // The folder alone already fills more than MAX_PATH characters, before any file name is added.
    EXPECT_EQ(GetTempFileName(("Z:\\" + strLong).c_str(), "afx", 1, szName), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(FileSystemTest, FullPathAndCurrentFolder) {
    fs::create_directories(m_env.Root() / "work");
    // Changes the current folder of the whole process; the relative names in the table are
    // resolved against it.
    ASSERT_EQ(chdir((m_env.Root() / "work").c_str()), 0);
    char szPath[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(MAX_PATH, szPath), 0u);
    const std::string strWork = Win("work");
    EXPECT_EQ(std::string(szPath), strWork);

    // A ".." at the root stays at the root, so "Z:\a\..\..\c" ends as "Z:\c". A path that starts
    // with a slash gets drive Z:, and a bare root has no file part, hence the null pointer.
    struct Case {
        const char* pszIn;
        std::string strOut;
        const char* pszFilePart;
    } cases[] = {
        {"a.txt", strWork + "\\a.txt", "a.txt"},
        {"sub\\..\\b.txt", strWork + "\\b.txt", "b.txt"},
        {".\\x\\.\\y", strWork + "\\x\\y", "y"},
        {"Z:\\a\\..\\..\\c", "Z:\\c", "c"},
        {"\\tmp\\d", "Z:\\tmp\\d", "d"},
        {"/usr/./lib/../bin", "Z:\\usr\\bin", "bin"},
        {"Z:\\", "Z:\\", nullptr},
    };
    for (const Case& c : cases) {
        LPSTR pFilePart = nullptr;
        // Returns the length without the terminator and sets pFilePart to the last component of
        // the result.
        const DWORD n = GetFullPathName(c.pszIn, MAX_PATH, szPath, &pFilePart);
        EXPECT_EQ(std::string(szPath), c.strOut) << c.pszIn;
        EXPECT_EQ(n, c.strOut.size()) << c.pszIn;
        if (c.pszFilePart == nullptr)
            EXPECT_EQ(pFilePart, nullptr) << c.pszIn;
        else
            EXPECT_STREQ(pFilePart, c.pszFilePart) << c.pszIn;
    }
    // The file part pointer is optional and may be null. Drive C: has no place on the host, so the
    // call returns 0.
    EXPECT_EQ(GetFullPathName("C:\\x", MAX_PATH, szPath, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Runs a whole search and returns the names as a set, because the order in which a folder lists
// its entries is not fixed. The error handed back is the one that ended the search: after a full
// walk, that there are no more files.
std::set<std::string> FindAll(const std::string& strPattern, DWORD* pdwError = nullptr) {
    std::set<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE hFind = FindFirstFile(strPattern.c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE) {
        if (pdwError)
            *pdwError = GetLastError();
        return names;
    }
    // FindFirstFile has already filled data with the first match, so that name is stored before
    // the next one is asked for.
    do
        names.insert(data.cFileName);
    while (FindNextFile(hFind, &data));
    // Read before FindClose, which may change the last error.
    if (pdwError)
        *pdwError = GetLastError();
    FindClose(hFind);
    return names;
}

TEST_F(FileSystemTest, FindMatchesWildcardsWithoutCase) {
    fs::create_directories(m_env.Root() / "in/sub");
    for (const char* pszName : {"a.Description", "B.DESCRIPTION", "c.txt", "d1.txt", "d22.txt", "noext"})
        WriteFile(std::string("in/") + pszName, "12345");
    using Names = std::set<std::string>;
    const std::string strIn = Win("in");
    DWORD dwError = 0;
    EXPECT_EQ(FindAll(strIn + "\\*.description", &dwError), (Names{"a.Description", "B.DESCRIPTION"}));
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    // A question mark stands for one character: "d1.txt" matches and "d22.txt" does not.
    EXPECT_EQ(FindAll(strIn + "\\d?.txt"), (Names{"d1.txt"}));
    EXPECT_EQ(FindAll(strIn + "\\D*.TXT"), (Names{"d1.txt", "d22.txt"}));
    EXPECT_EQ(FindAll(strIn + "\\c.txt"), (Names{"c.txt"}));
    // This pattern also takes names without a dot, such as "noext" and "sub", and the two entries
    // for the folder itself and its parent.
    EXPECT_EQ(FindAll(strIn + "\\*.*"), (Names{".", "..", "a.Description", "B.DESCRIPTION", "c.txt", "d1.txt",
                                               "d22.txt", "noext", "sub"}));
    // The folder may be given in host form too, with the wildcard in the last part.
    EXPECT_EQ(FindAll((m_env.Root() / "in/*EXT").string()), (Names{"noext"}));

    // A folder that exists but holds no match gives file not found; a missing folder gives path
    // not found.
    EXPECT_TRUE(FindAll(strIn + "\\*.web", &dwError).empty());
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(Win("missing") + "\\*", &dwError).empty());
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystemTest, FindDataDescribesEachEntry) {
    fs::create_directories(m_env.Root() / "in/sub");
    WriteFile("in/f.bin", "12345");
    WIN32_FIND_DATA data;
    HANDLE hFind = FindFirstFile((Win("in") + "\\f.bin").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    // The five characters written. The size is split into two 32-bit halves, so the high one is 0
    // here.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // A write time in this century: 100 ns ticks since 1601 are above 0x01D0_0000 in the high word.
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D00000u);
    // A pattern without wildcards has a single match, so the search is over after the first entry.
    EXPECT_FALSE(FindNextFile(hFind, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(hFind));
    // The first close ended the handle's life, so a second close and a further search both fail
    // with an invalid handle.
    EXPECT_FALSE(FindClose(hFind));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFile(hFind, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The name of a folder finds the folder itself and not what is in it.
    hFind = FindFirstFile((Win("in") + "\\sub").c_str(), &data);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(hFind);
}

TEST_F(FileSystemTest, BinaryTypeTellsProgramsFromOtherFiles) {
    struct CCase {
        const char* pszName;
        std::string strContents;
        bool bExecuteRight;
        BOOL bProgram;
        DWORD dwType; // when a program, else the error
    };
    // A signature is enough without the execute right, and the execute right is enough without a
    // signature. "MX" and "M" come close to "MZ" but do not count. The ELF literal is split
    // because E is a hex digit and would otherwise join the escape before it. The "MZ" text ends
    // at its zero byte, so three bytes are written.
    const CCase cases[] = {
        {"elf",
         std::string("\x7f"
                     "ELF\x02",
                     5),
         false, TRUE, SCS_POSIX_BINARY},
        {"dos.exe", "MZ\x90\x00", false, TRUE, SCS_DOS_BINARY},
        {"script", "echo hi", true, TRUE, SCS_POSIX_BINARY},
        {"text.txt", "MX plain text", false, FALSE, ERROR_BAD_EXE_FORMAT},
        {"short", "M", false, FALSE, ERROR_BAD_EXE_FORMAT},
        {"empty", "", false, FALSE, ERROR_BAD_EXE_FORMAT},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        WriteFile(c.pszName, c.strContents);
        // Sets the mode outright, so the execute right depends on the case alone.
        chmod((m_env.Root() / c.pszName).c_str(), c.bExecuteRight ? 0755 : 0644);
        // Matches none of the expected types, so a call that succeeds without setting the type
        // fails the check.
        DWORD dwType = 0xDEAD;
        SetLastError(0);
        EXPECT_EQ(c.bProgram, GetBinaryType(Win(c.pszName).c_str(), &dwType));
        // One field serves both outcomes: the type for a program, the last error for anything
        // else.
        EXPECT_EQ(c.dwType, c.bProgram ? dwType : GetLastError());
    }
    fs::create_directories(m_env.Root() / "folder");
    // The type pointer may be null when only the answer matters.
    EXPECT_FALSE(GetBinaryType(Win("folder").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(GetBinaryType(Win("missing").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(FileSystemTest, WhatIsNeitherFileNorFolderIsADevice) {
    // Nothing opens the other end of this pipe, so an ordinary open for reading would wait for a
    // writer and hang the test.
    ASSERT_EQ(0, mkfifo((m_env.Root() / "pipe").c_str(), 0644));
    EXPECT_EQ(GetFileAttributes(Win("pipe").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
    // A pipe is never read as if it were a program: the call returns at once.
    EXPECT_FALSE(GetBinaryType(Win("pipe").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_EXE_FORMAT), GetLastError());
}

} // namespace

TEST_F(FileSystemTest, CreationTimeIsTheBirthTimeElseTheLastWrite) {
    const time_t tBefore = time(nullptr);
    WriteFile("made.txt", "one");
    time_t tMade = 0;
    ASSERT_TRUE(AfxGetFileCreationTime(Win("made.txt").c_str(), &tMade));
    // A second of slack on either side, since times are compared in whole seconds and file stamps
    // may come from a coarser clock.
    EXPECT_GE(tMade, tBefore - 1);
    EXPECT_LE(tMade, time(nullptr) + 1);
    // Where the file system keeps no birth time, the last write stands in for it.
    struct statx stx {};
    // Asks the host directly for both times, to work out independently which one the call should
    // have returned.
    ASSERT_EQ(statx(AT_FDCWD, (m_env.Root() / "made.txt").c_str(), 0, STATX_BTIME | STATX_MTIME, &stx), 0);
    // The mask tells whether the file system supplied a birth time at all; a value of zero seconds
    // is treated as none.
    const bool bBirth = (stx.stx_mask & STATX_BTIME) && stx.stx_btime.tv_sec > 0;
    const time_t tExpected = bBirth ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
    EXPECT_EQ(tMade, tExpected);

    time_t tMissing = 7;
    SetLastError(0);
    EXPECT_FALSE(AfxGetFileCreationTime(Win("nothing.txt").c_str(), &tMissing));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // On failure the caller's value is left alone, which the starting 7 makes visible.
    EXPECT_EQ(tMissing, 7);
}
