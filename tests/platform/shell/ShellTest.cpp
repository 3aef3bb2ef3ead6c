// The shell's file types: icons of existing and missing files, the program the desktop's defaults
// or the suite's registry associate with a type, and opening a file with "xdg-open".
#include "platform/shell/Shell.h"
#include "platform/gdi/IconData.h"
#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/DesktopIsolation.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exercises the shell's file functions on files, scripts, desktop entries and registry keys that
// each test builds under the environment's root. The desktop's half of an association is an entry
// under the data home plus a defaults list under the config home; the suite's half is a chain of
// keys under HKEY_CLASSES_ROOT, which is asked first. Opening is checked either with a recording
// program found as xdg-open or with a starter callback. Results come back as handles that carry a
// number, so they are turned into integers before comparing.
uintptr_t Code(HINSTANCE h) {
    return reinterpret_cast<uintptr_t>(h);
}

// The helpers work with native paths under m_env. A path becomes a Windows path only where it
// enters or leaves the shell functions, so an expected result must go through AfxWindowsPath too.
class ShellTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        IsolateDesktopDatabase(m_env.Root());
    }
    // ShellExecuteResults installs a lambda that holds a reference to its own local vector.
    // Clearing the starter here keeps a later test from calling into a stack frame that has ended.
    void TearDown() override { AfxSetShellOpenerStarter(nullptr); }

    // An output stream does not create folders, so the parents come first. The stream is a
    // temporary and is closed at the end of its statement, so the text is on disk before the
    // caller goes on.
    static void Write(const fs::path& file, const std::string& strText) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << strText;
    }
    // Files share one folder, which the tests of relative names pass as the working folder. Asking
    // for the same name twice rewrites the file and returns the same path.
    fs::path MakeFile(const std::string& strName, const std::string& strText = "text") {
        const fs::path file = m_env.Root() / "files" / strName;
        Write(file, strText);
        return file;
    }
    // A program of the test's own: a script that does nothing.
    fs::path MakeProgram(const std::string& strName) {
        const fs::path program = m_env.Root() / "bin" / strName;
        Write(program, "#!/bin/sh\nexit 0\n");
        // A file written by a stream has no execute bit. This replaces the whole mode with 0700,
        // so the script can be run.
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
    // The command goes into the Exec line as given, so the caller adds the quotes and the field
    // code such as %f or %U.
    void WriteEntry(const std::string& strId, const std::string& strExec) {
        Write(m_env.DataHome() / "applications" / strId,
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + strExec + "\n");
    }
    // Each call replaces the whole list, so a test must pass the lines for all its types at once,
    // each ended by a newline.
    void WriteDefaults(const std::string& strLines) {
        Write(m_env.ConfigHome() / "mimeapps.list", "[Default Applications]\n" + strLines);
    }
    // The buffer starts as "junk", so an empty result proves that a failed search cleared it and
    // did not just leave it alone.
    static std::string Find(const fs::path& file, HINSTANCE* phResult = nullptr) {
        char szResult[1024] = "junk";
        const HINSTANCE h = FindExecutable(AfxWindowsPath(file.string()).c_str(), "", szResult);
        if (phResult)
            *phResult = h;
        return szResult;
    }
};

TEST_F(ShellTest, IconsOfExistingFilesAndNoneForMissingOnes) {
    // All four files hold the word "text", so even picture.png has no image data: a file needs
    // only to exist to get an icon.
    for (const char* pszName : {"notes.txt", "picture.png", "noextension", "strange.qqzz"}) {
        std::string strPath = AfxWindowsPath(MakeFile(pszName).string());
        // Starts at 7 so that the check for 0 below proves the call wrote the index.
        WORD wIndex = 7;
        HICON hIcon = ExtractAssociatedIcon(nullptr, strPath.data(), &wIndex);
        ASSERT_NE(hIcon, nullptr) << pszName;
        EXPECT_EQ(AfxGetIconImage(hIcon).size(), QSize(32, 32)) << pszName;
        EXPECT_EQ(wIndex, 0);
        EXPECT_TRUE(DestroyIcon(hIcon));
    }
    std::string strMissing = AfxWindowsPath((m_env.Root() / "no-such.txt").string());
    WORD wIndex = 0;
    EXPECT_EQ(ExtractAssociatedIcon(nullptr, strMissing.data(), &wIndex), nullptr);
}

TEST_F(ShellTest, RegisteredDefaultIconComesFirst) {
    // A red square as the registered type's icon.
    const fs::path iconFile = m_env.Root() / "red.png";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(iconFile.string())));
    // The lookup takes two steps: the extension's value names a class, and that class's
    // DefaultIcon value holds the icon file and an index after a comma.
    RegSetValue(HKEY_CLASSES_ROOT, ".qqred", REG_SZ, "Test.Red", 0);
    const std::string strIcon = AfxWindowsPath(iconFile.string()) + ",0";
    RegSetValue(HKEY_CLASSES_ROOT, "Test.Red\\DefaultIcon", REG_SZ, strIcon.c_str(), 0);

    std::string strPath = AfxWindowsPath(MakeFile("a.qqred").string());
    HICON hIcon = ExtractAssociatedIcon(nullptr, strPath.data(), nullptr);
    ASSERT_NE(hIcon, nullptr);
    const QImage image = AfxGetIconImage(hIcon);
    EXPECT_EQ(image.size(), QSize(32, 32));
    // The source is 16 by 16 and the icon 32 by 32. A copy placed unscaled in the top left corner
    // would cover only pixels 0 to 15, so red at 16,16 shows that it was enlarged.
    EXPECT_EQ(image.pixelColor(16, 16), QColor(255, 0, 0));
    DestroyIcon(hIcon);

    // An icon file that is not there: the desktop's icon instead.
    RegSetValue(HKEY_CLASSES_ROOT, "Test.Red\\DefaultIcon", REG_SZ, "Z:\\no\\such.png,0", 0);
    hIcon = ExtractAssociatedIcon(nullptr, strPath.data(), nullptr);
    ASSERT_NE(hIcon, nullptr);
    DestroyIcon(hIcon);
}

TEST_F(ShellTest, FindExecutableFollowsTheDesktopDefaults) {
    const fs::path viewer = MakeProgram("fake-viewer");
    const fs::path other = MakeProgram("other-viewer");
    WriteEntry("fake-viewer.desktop", "\"" + viewer.string() + "\" %f");
    WriteEntry("other.desktop", other.string() + " --open %U");
    WriteEntry("uninstalled.desktop", "/no/such/program %f");
    // An entry whose program is missing is passed over; the first installed one wins.
    WriteDefaults("text/plain=uninstalled.desktop;fake-viewer.desktop;\nimage/png=other.desktop\n");

    struct Case {
        const char* pszName;
        std::string strProgram; // empty: no association
    };
    // notes.txt is plain text: uninstalled.desktop is tried and dropped because its program is
    // missing, then fake-viewer.desktop answers. README.TXT shows that the extension's case does
    // not matter, and tune.ogg has no line in the defaults.
    const Case cases[] = {
        {"notes.txt", AfxWindowsPath(viewer.string())}, {"README.TXT", AfxWindowsPath(viewer.string())},
        {"main.c", AfxWindowsPath(viewer.string())}, // C source is a kind of plain text
        {"photo.png", AfxWindowsPath(other.string())},  {"tune.ogg", ""},
    };
    for (const Case& c : cases) {
        HINSTANCE h = nullptr;
        EXPECT_EQ(Find(MakeFile(c.pszName), &h), c.strProgram) << c.pszName;
        // Values above 32 mean success in this API; a found program is reported as exactly 42.
        EXPECT_EQ(Code(h), c.strProgram.empty() ? uintptr_t{SE_ERR_NOASSOC} : uintptr_t{42}) << c.pszName;
    }
    HINSTANCE h = nullptr;
    // The name ends in .txt, which has a working default here, so the result shows that a missing
    // file is reported as such and not by its type.
    EXPECT_EQ(Find(m_env.Root() / "missing.txt", &h), "");
    EXPECT_EQ(Code(h), uintptr_t{SE_ERR_FNF});
}

TEST_F(ShellTest, FindExecutableFindsBareProgramNamesOnThePathAndRelativeFilesInTheFolder) {
    const fs::path viewer = MakeProgram("path-viewer");
    // The entry below names its program without a folder, so it can be found only through this
    // search path.
    setenv("PATH", (viewer.parent_path().string() + ":/usr/bin:/bin").c_str(), 1);
    WriteEntry("path-viewer.desktop", "path-viewer %f");
    WriteDefaults("text/plain=path-viewer.desktop\n");
    MakeFile("relative.txt");

    char szResult[1024] = {};
    const std::string strFolder = AfxWindowsPath((m_env.Root() / "files").string());
    // The bare name exists only in the folder given as the second argument.
    EXPECT_EQ(Code(FindExecutable("relative.txt", strFolder.c_str(), szResult)), uintptr_t{42});
    EXPECT_EQ(std::string(szResult), AfxWindowsPath(viewer.string()));
}

TEST_F(ShellTest, SuiteRegistrationComesBeforeTheDesktop) {
    const fs::path suite = MakeProgram("suite-program");
    const fs::path viewer = MakeProgram("fake-viewer");
    WriteEntry("fake-viewer.desktop", viewer.string() + " %f");
    WriteDefaults("text/plain=fake-viewer.desktop\n");
    // The suite's chain runs from the extension to the class Suite.Text and on to its open
    // command. The desktop default for plain text stays in place throughout, so the first answer
    // shows which source wins.
    RegSetValue(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "Suite.Text", 0);
    const std::string strCommand = "\"" + AfxWindowsPath(suite.string()) + "\" /file %1";
    RegSetValue(HKEY_CLASSES_ROOT, "Suite.Text\\shell\\open\\command", REG_SZ, strCommand.c_str(), 0);

    // Only the program's path comes back, without the quotes and the arguments of the registered
    // command.
    EXPECT_EQ(Find(MakeFile("notes.txt")), AfxWindowsPath(suite.string()));

    // A registered program that is gone leaves the answer to the desktop.
    RegSetValue(HKEY_CLASSES_ROOT, "Suite.Text\\shell\\open\\command", REG_SZ, "\"Z:\\gone\\prog\" %1", 0);
    EXPECT_EQ(Find(MakeFile("notes.txt")), AfxWindowsPath(viewer.string()));
}

TEST_F(ShellTest, ShellExecuteStartsTheOpenerWithoutAShell) {
    const fs::path recorder = fs::path(ORVANTA_BINARY_DIR) / "bin" / "argv_recorder";
    if (!fs::exists(recorder))
        GTEST_SKIP() << "tests/peers/argv_recorder is not built";
    // The recording stand-in takes xdg-open's place on the search path.
    const fs::path bin = m_env.Root() / "opener";
    fs::create_directories(bin);
    fs::create_symlink(recorder, bin / "xdg-open");
    // The search path holds this one folder, so an installed xdg-open cannot be started by
    // mistake.
    setenv("PATH", bin.c_str(), 1);
    const fs::path log = m_env.Root() / "argv.log";
    // The child inherits the environment, which is how the recorder learns where to write.
    setenv("ORVANTA_ARGV_LOG", log.c_str(), 1);

    // A name that a shell would act on reaches the opener as one argument, unchanged.
    const fs::path file = MakeFile("a b;$(touch x).txt");
    const std::string strPath = AfxWindowsPath(file.string());
    EXPECT_GT(Code(ShellExecute(nullptr, nullptr, strPath.c_str(), "ignored", "", SW_SHOW)), uintptr_t{32});
    // The opener runs as a process of its own, so its log is awaited for up to 500 times 10 ms,
    // about five seconds.
    for (int i = 0; i < 500 && !fs::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One line with the native path is the whole log, so the parameter "ignored" was not passed
    // on.
    EXPECT_EQ(ReadWholeFile(log), file.string() + "\n");
    // Had a shell expanded the name, its touch command would have left this file in the current
    // folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

TEST_F(ShellTest, ShellExecuteResults) {
    std::vector<std::string> started;
    AfxSetShellOpenerStarter([&](LPCSTR lpsz) {
        started.emplace_back(lpsz);
        return TRUE;
    });
    const std::string strPath = AfxWindowsPath(MakeFile("doc.txt").string());
    EXPECT_GT(Code(ShellExecute(nullptr, "open", strPath.c_str(), nullptr, nullptr, SW_SHOW)), uintptr_t{32});
    EXPECT_EQ(Code(ShellExecute(nullptr, "print", strPath.c_str(), nullptr, nullptr, SW_SHOW)),
              uintptr_t{SE_ERR_NOASSOC});
    EXPECT_EQ(Code(ShellExecute(nullptr, nullptr, "Z:\\no\\such.txt", nullptr, nullptr, SW_SHOW)),
              uintptr_t{SE_ERR_FNF});
    EXPECT_EQ(Code(ShellExecute(nullptr, nullptr, "doc.txt", nullptr,
                                AfxWindowsPath((m_env.Root() / "files").string()).c_str(), SW_SHOW)),
              uintptr_t{42});
    // Only two of the four calls reach the starter: the plain open and the relative name. The
    // print verb and the missing file are refused before it.
    ASSERT_EQ(started.size(), 2u);
    // The relative name was completed with its folder, so both calls hand over the same text.
    EXPECT_EQ(started[1], started[0]);

    // Nothing that can open it.
    AfxSetShellOpenerStarter([](LPCSTR) { return FALSE; });
    EXPECT_EQ(Code(ShellExecute(nullptr, nullptr, strPath.c_str(), nullptr, nullptr, SW_SHOW)),
              uintptr_t{SE_ERR_NOASSOC});
}

TEST_F(ShellTest, MimeTypesByNameAndContent) {
    EXPECT_EQ(AfxGetFileMimeType(AfxWindowsPath(MakeFile("x.txt").string()).c_str()), "text/plain");
    // The name has no extension, so the type has to come from the script's first line.
    EXPECT_EQ(AfxGetFileMimeType(AfxWindowsPath(MakeFile("script", "#!/bin/sh\necho\n").string()).c_str()),
              "application/x-shellscript");
    EXPECT_TRUE(AfxMimeTypeInherits("text/x-csrc", "text/plain"));
    EXPECT_FALSE(AfxMimeTypeInherits("image/png", "text/plain"));
    // A null type is answered with FALSE.
    EXPECT_FALSE(AfxMimeTypeInherits(nullptr, "text/plain"));
}

} // namespace
