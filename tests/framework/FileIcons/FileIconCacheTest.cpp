// CFileIconCache: type texts from the registry, one entry per type text, the caller's base images, and
// probe files that never touch a file of the user's and never stay behind.
#include "framework/FileIcons/FileIconCache.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Path.h"
#include "platform/shell/Shell.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/DesktopIsolation.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileIconCacheTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        fs::create_directories(m_env.TempDir());
        IsolateDesktopDatabase(m_env.Root());

        // Three kinds of registration: .web leads to a type text, .lost names a class without a
        // key, and .blank names no class. For the last two the text is made from the extension,
        // yet the lookup still returns TRUE, since the extension itself is registered.
        Register(".web", "Orvanta.Web");
        CRegistryKey type(HKEY_CLASSES_ROOT, CString("Orvanta.Web"));
        type.WriteDefaultString("Web Document");
        Register(".lost", "No.Such.Class"); // a class whose own key is missing
        Register(".blank", "");
    }
    // The starter is global, and one test installs a lambda that refers to its own local vector,
    // so it must not stay for a later test.
    void TearDown() override { AfxSetShellOpenerStarter(nullptr); }

    static void Register(const char* pszExtension, const char* pszClass) {
        CRegistryKey extension(HKEY_CLASSES_ROOT, CString(pszExtension));
        extension.WriteDefaultString(pszClass);
    }
    static void Write(const fs::path& file, const std::string& strText) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << strText;
    }
    // The file goes under files, not into the temporary folder, so TempEntries does not list it.
    // The name may hold folders, as dot.dir/readme does; Write makes them.
    CString MakeFile(const std::string& strName, const std::string& strContent = "content") {
        const fs::path file = m_env.Root() / "files" / strName;
        Write(file, strContent);
        return AfxWindowsPath(file.string()).c_str();
    }
    std::vector<std::string> TempEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_env.TempDir()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // A plain-text viewer as the desktop's default for text/plain.
    void InstallTextViewer() {
        // Three files work together: mimeapps.list names viewer.desktop for text/plain, and that
        // entry's Exec line names the script, with %f for the file.
        const fs::path program = m_env.Root() / "bin" / "viewer";
        Write(program, "#!/bin/sh\nexit 0\n");
        fs::permissions(program, fs::perms::owner_all);
        Write(m_env.DataHome() / "applications" / "viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program.string() + " %f\n");
        Write(m_env.ConfigHome() / "mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n");
    }
    static void MakeStrip(CBitmap& bitmap, int nCount, int nSize) {
        ASSERT_TRUE(bitmap.CreateBitmap(nCount * nSize, nSize, 1, 32, nullptr));
    }

    // Each test gets a new fixture and so an empty cache, with indexes from 0. It is constructed
    // before SetUp runs.
    CFileIconCache m_cache;
};

TEST_F(FileIconCacheTest, TypeTextsAndOneEntryPerText) {
    struct Case {
        const char* pszName;
        const char* pszType;
        BOOL bRegistered;
        int nSameAs; // index into the cases of an earlier file with the same entry, or -1
    };
    // In the last row everything after the last dot, folder separator included, is taken as the
    // extension and put in upper case.
    const Case cases[] = {
        {"a.web", "Web Document", TRUE, -1},
        {"b.WEB", "Web Document", TRUE, 0}, // registry names ignore case
        {"c.qqz", "QQZ File", FALSE, -1},
        {"d.Qqz", "QQZ File", FALSE, 2},
        {"noextension", "File", FALSE, -1},
        {"e.lost", "LOST File", TRUE, -1},
        {"f.blank", "BLANK File", TRUE, -1},
        {"dot.dir/readme", "DIR\\README File", FALSE, -1}, // the last dot of the whole path counts
    };
    std::vector<int> indexes;
    for (const Case& c : cases) {
        CString strType;
        // -2 is neither an index nor the -1 for no entry, so an index left unwritten would show.
        int nIndex = -2;
        EXPECT_EQ(m_cache.LookupFile(MakeFile(c.pszName), strType, &nIndex), c.bRegistered) << c.pszName;
        EXPECT_EQ(strType, c.pszType) << c.pszName;
        EXPECT_GE(nIndex, 0) << c.pszName;
        // A new text takes the next index, which equals the number of different indexes seen so
        // far. a.web gets 0, b.WEB shares it, c.qqz gets 1, d.Qqz shares that, and the remaining
        // four get 2 to 5, which makes the 6 images counted below.
        if (c.nSameAs >= 0)
            EXPECT_EQ(nIndex, indexes[static_cast<size_t>(c.nSameAs)]) << c.pszName;
        else
            EXPECT_EQ(nIndex, static_cast<int>(std::set<int>(indexes.begin(), indexes.end()).size()))
                << c.pszName;
        indexes.push_back(nIndex);
    }
    EXPECT_EQ(m_cache.GetImageList(0)->GetImageCount(), 6);
    EXPECT_EQ(m_cache.GetImageList(1)->GetImageCount(), 6);
    IMAGEINFO info{};
    ASSERT_TRUE(m_cache.GetImageList(0)->GetImageInfo(0, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    ASSERT_TRUE(m_cache.GetImageList(1)->GetImageInfo(0, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 32);
    EXPECT_EQ(m_cache.GetImageList(2), nullptr);
}

TEST_F(FileIconCacheTest, MissingFilesAndOverlongPathsGetNoEntry) {
    CString strType;
    int nIndex = 0;
    // The type text needs only the extension; the icon needs the file. So a missing file gives
    // TRUE and a text, but -1.
    EXPECT_TRUE(m_cache.LookupFile("Z:\\no\\such\\file.web", strType, &nIndex));
    EXPECT_EQ(strType, "Web Document");
    EXPECT_EQ(nIndex, -1);

    // These 1107 characters are too long for this lookup, which returns FALSE although .web is
    // registered. GetIconIndex treats an overlong name differently and still finds its type.
    const CString strLong = "Z:\\" + CString('x', 1100) + ".web";
    EXPECT_FALSE(m_cache.LookupFile(strLong, strType, &nIndex));
    EXPECT_EQ(nIndex, -1);
    EXPECT_EQ(m_cache.GetImageList(1)->GetImageCount(), 0);
}

TEST_F(FileIconCacheTest, ResetToBaseKeepsTheCallersImages) {
    CBitmap small, large;
    MakeStrip(small, 2, 16);
    MakeStrip(large, 2, 32);
    EXPECT_EQ(m_cache.AddBitmaps(2, &small, &large, RGB(255, 0, 255)), 0);
    HICON hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    EXPECT_EQ(m_cache.AddIcons(hIcon, hIcon), 2);
    // Two tiles and one icon make 3 images, so the base is 3 and types start at index 3.
    m_cache.SetBaseCount();

    CString strType;
    int nIndex = -1;
    m_cache.LookupFile(MakeFile("one.qqz"), strType, &nIndex);
    EXPECT_EQ(nIndex, 3);
    m_cache.LookupFile(MakeFile("two.web"), strType, &nIndex);
    EXPECT_EQ(nIndex, 4);
    // A caller's image has no type text, so no type ever finds it.
    m_cache.ResetToBase();
    EXPECT_EQ(m_cache.GetImageList(0)->GetImageCount(), 3);
    EXPECT_EQ(m_cache.GetImageList(1)->GetImageCount(), 3);
    // two.web had 4 before the reset. Getting 3 now shows that its remembered text went with its
    // image; a leftover entry would still give 4, past the end of the list.
    m_cache.LookupFile(MakeFile("two.web"), strType, &nIndex);
    EXPECT_EQ(nIndex, 3);
    m_cache.ResetToBase();
    m_cache.ResetToBase();
    EXPECT_EQ(m_cache.GetImageList(0)->GetImageCount(), 3);
}

TEST_F(FileIconCacheTest, ProbesUseTheLastPartOfTheNameAndLeaveNothingBehind) {
    struct Case {
        CString strName;
        const char* pszType;
        BOOL bRegistered;
    };
    // GetIconIndex looks at the last part of the name, so dir.v2\report is a plain File, where
    // LookupFile would count the dot in the folder.
    const Case cases[] = {
        {"remote\\dir.v2\\report", "File", FALSE},
        {"ftp/pub.d/notes.TXT", "TXT File", FALSE}, // a "/" in a remote name separates too
        {"Z:\\elsewhere\\page.web", "Web Document", TRUE},
        {"..", "File", FALSE},
        {CString('n', 1100) + ".web", "Web Document", TRUE}, // too long: probed by its extension
    };
    for (const Case& c : cases) {
        CString strType;
        int nIndex = -1;
        EXPECT_EQ(m_cache.GetIconIndex(c.strName, strType, &nIndex), c.bRegistered) << c.strName.str();
        EXPECT_EQ(strType, c.pszType) << c.strName.str();
        EXPECT_GE(nIndex, 0) << c.strName.str(); // the shell saw a probe that existed
        EXPECT_TRUE(TempEntries().empty()) << c.strName.str();
    }
    EXPECT_FALSE(fs::exists(m_env.Root() / "elsewhere"));
}

TEST_F(FileIconCacheTest, AFileOfTheProbesNameIsLeftUntouched) {
    InstallTextViewer();
    const fs::path precious = m_env.TempDir() / "notes.txt";
    Write(precious, "the downloaded file");
    // The time is set 400 days back, so a write or touch by a probe would move it to the present
    // and be seen.
    const auto mtime = fs::last_write_time(precious) - std::chrono::hours(24 * 400);
    fs::last_write_time(precious, mtime);

    CString strType;
    int nIndex = -1;
    m_cache.GetIconIndex("notes.txt", strType, &nIndex);
    EXPECT_EQ(strType, "TXT File");
    m_cache.GetIconIndex("remote\\notes.txt", strType, &nIndex);
    EXPECT_TRUE(m_cache.HasAssociatedProgram("notes.txt"));

    EXPECT_EQ(ReadWholeFile(precious), "the downloaded file");
    EXPECT_EQ(fs::last_write_time(precious), mtime);
    EXPECT_EQ(TempEntries(), std::vector<std::string>{"notes.txt"});
}

TEST_F(FileIconCacheTest, AssociatedProgramsFromTheDesktop) {
    InstallTextViewer();
    EXPECT_TRUE(m_cache.HasAssociatedProgram("remote/readme.txt"));
    EXPECT_FALSE(m_cache.HasAssociatedProgram("archive.qqz"));
    EXPECT_TRUE(m_cache.FindAssociatedProgram(MakeFile("local.txt")));
    // The length 4 is given because the literal holds a zero byte, at which a string made without
    // it would end. Binary content also keeps the file from passing as plain text by its bytes.
    EXPECT_FALSE(m_cache.FindAssociatedProgram(MakeFile("local.qqz", std::string("\x01\x02\0\xff", 4))));
    // Unlike HasAssociatedProgram, which works from a name alone, FindAssociatedProgram needs the
    // file itself, so even a .txt with a viewer installed fails when it is missing.
    EXPECT_FALSE(m_cache.FindAssociatedProgram("Z:\\no\\such.txt"));
    EXPECT_TRUE(TempEntries().empty());
}

TEST_F(FileIconCacheTest, WithoutATemporaryFolderNamesStillGetTypeTexts) {
    InstallTextViewer();
    fs::remove_all(m_env.TempDir());
    CString strType;
    int nIndex = 0;
    // TRUE speaks of the registry, not of an icon: with no folder for a probe the index is -1.
    EXPECT_TRUE(m_cache.GetIconIndex("x.web", strType, &nIndex));
    EXPECT_EQ(strType, "Web Document");
    EXPECT_EQ(nIndex, -1);
    EXPECT_FALSE(m_cache.HasAssociatedProgram("x.txt")); // no probe, no answer, no exception
}

TEST_F(FileIconCacheTest, OpenFileHandsTheFileToTheOpener) {
    std::vector<std::string> started;
    AfxSetShellOpenerStarter([&](LPCSTR lpsz) {
        started.emplace_back(lpsz);
        return TRUE;
    });
    const CString strFile = MakeFile("open me.txt");
    m_cache.OpenFile(strFile);
    m_cache.OpenFile("Z:\\no\\such.txt"); // reports nothing
    // The missing file must not reach the starter, so one command is recorded. The space in the
    // name shows why the path is quoted, and the path is in the host's form, not the Windows one.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "xdg-open \"" + AfxHostPath(strFile) + "\"");
}

} // namespace
