// The component creator's command line and its shell registration: the entries written, their removal,
// and a registration that fails half-way leaving nothing behind.
#include "creator/ComponentCreatorApp.h"
#include "platform/kernel/Module.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// The default value (null name) or a named value of an HKEY_CLASSES_ROOT key; "<missing>" when absent.
std::string ReadClassesValue(const char* pszKey, const char* pszName = nullptr) {
    // An absent key, an absent value, a type other than REG_SZ and data too long for the buffer
    // all give "<missing>", which keeps them apart from a value that exists but is empty.
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<missing>";
    char szData[1024] = "";
    DWORD cbData = sizeof szData;
    DWORD dwType = 0;
    LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &cbData);
    RegCloseKey(hKey);
    if (lResult != ERROR_SUCCESS || dwType != REG_SZ)
        return "<missing>";
    // The stored size counts the closing NUL, which is dropped here: "BrelmontWeb" is stored in 12
    // bytes and gives 11 characters. The test for zero keeps the subtraction from wrapping round
    // when there is no data.
    return std::string(szData, cbData ? cbData - 1 : 0);
}

bool ClassesKeyExists(const char* pszKey) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

// Register runs inside the test process, so the program it records is the test program itself, and
// this is the path to expect.
std::string ProgramPath() {
    char szPath[4096];
    GetModuleFileName(nullptr, szPath, sizeof szPath);
    return szPath;
}

class ComponentCreatorAppTest : public IsolatedTest {
protected:
    // Makes the registry refuse the statement in the database itself, as a full disk or a broken
    // file would, once the named key or value is about to be written.
    void FailInsert(const char* pszTable, const char* pszColumn, const char* pszPattern) {
        // Any call creates the database with its schema.
        HKEY hKey = nullptr;
        // The tables must exist before a trigger can be put on them. The value written to this key
        // also serves ExpectNothingRegistered, which looks for it afterwards.
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CLASSES_ROOT, ".web", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
        RegSetValueEx(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("BrelmontWeb"), 12);
        RegCloseKey(hKey);
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_env.RegistryFile().c_str(), &pDb), SQLITE_OK);
        // The trigger is stored in the database file, so it still acts after this connection
        // closes and on the registry's own connection. RAISE(ABORT) makes the matching INSERT fail
        // with an error. In the LIKE pattern a leading % stands for any beginning, so
        // "%shell\open\command" matches a path by its end.
        const std::string strSql = std::string("CREATE TRIGGER injected BEFORE INSERT ON ") + pszTable +
                                   " WHEN NEW." + pszColumn + " LIKE '" + pszPattern +
                                   "' BEGIN SELECT RAISE(ABORT, 'injected'); END;";
        char* pszError = nullptr;
        EXPECT_EQ(sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, &pszError), SQLITE_OK)
            << (pszError ? pszError : "");
        // The message is allocated by sqlite3_exec and must be given back this way; a null pointer
        // is allowed.
        sqlite3_free(pszError);
        sqlite3_close(pDb);
    }
    // Gives an empty string when the entry does not exist, so searches in it fail as an
    // expectation rather than a crash.
    static std::string DesktopEntry() {
        std::ifstream in(CDesktopMirror::DocumentEntryPath("BrelmontOrvantaCreator"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The caller must have written "BrelmontWeb" to .web beforehand, or the last check fails.
    void ExpectNothingRegistered() {
        EXPECT_FALSE(std::filesystem::exists(CDesktopMirror::DocumentEntryPath("BrelmontOrvantaCreator")));
        EXPECT_FALSE(ClassesKeyExists(".Orv"));
        EXPECT_FALSE(ClassesKeyExists("BrelmontOrvantaCreator"));
        // Other types are not touched.
        EXPECT_EQ(ReadClassesValue(".web"), "BrelmontWeb");
    }
};

} // namespace

TEST(ComponentCreatorCommandLineTest, SwitchWordsAndFilePaths) {
    using App = CComponentCreatorApp;
    // A switch is a slash followed by exactly the word, in any letter case. A hyphen, a missing
    // slash or even a trailing space makes the line an argument for the wizard instead.
    struct {
        const char* pszCmdLine;
        const char* pszInstall;
        const char* pszUninstall;
        App::RunKind kind;
    } cases[] = {
        {"", "regserver", "unregserver", App::runRegister},
        {"/regserver", "regserver", "unregserver", App::runRegister},
        {"/RegServer", "regserver", "unregserver", App::runRegister},
        {"/UNREGSERVER", "regserver", "unregserver", App::runUnregister},
        {"-regserver", "regserver", "unregserver", App::runWizard},
        {"/regserver ", "regserver", "unregserver", App::runWizard},
        {"regserver", "regserver", "unregserver", App::runWizard},
        {"Z:\\home\\ann\\New.Orv", "regserver", "unregserver", App::runWizard},
        // Without the words (no string module) a lone slash names a file, and an empty line still registers.
        {"/", "", "", App::runWizard},
        {"", "", "", App::runRegister},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::ClassifyCommandLine(c.pszCmdLine, c.pszInstall, c.pszUninstall), c.kind)
            << c.pszCmdLine;
}

TEST(ComponentCreatorCommandLineTest, TheWordsComeFromTheStringModule) {
    CString strInstall, strUninstall;
    CComponentCreatorApp::LoadSwitchWords(strInstall, strUninstall);
    EXPECT_EQ(strInstall, "regserver");
    EXPECT_EQ(strUninstall, "unregserver");
    // The module is released again.
    EXPECT_EQ(GetModuleHandle("resources.dll"), nullptr);
}

TEST_F(ComponentCreatorAppTest, RegisterWritesTheTypeAndTheNewMenuEntry) {
    ASSERT_TRUE(CComponentCreatorApp::Register());
    const std::string strProgram = ProgramPath();
    EXPECT_EQ(ReadClassesValue(".Orv"), "BrelmontOrvantaCreator");
    EXPECT_EQ(ReadClassesValue(".Orv\\ShellNew", "Command"), strProgram + " %1");
    // An empty string, not "<missing>": the value has to be there, with no text in it.
    EXPECT_EQ(ReadClassesValue(".Orv\\ShellNew", "NullFile"), "");
    EXPECT_EQ(ReadClassesValue("BrelmontOrvantaCreator"), "Internet Component");
    // Unlike the New menu's command, this one carries no "%1" after the program.
    EXPECT_EQ(ReadClassesValue("BrelmontOrvantaCreator\\shell\\open\\command"), strProgram);
    // The desktop's copy opens a file as the New menu's command does.
    const std::string strEntry = DesktopEntry();
    EXPECT_NE(strEntry.find("Name=Internet Component\n"), std::string::npos) << strEntry;
    EXPECT_NE(strEntry.find(" %f\n"), std::string::npos) << strEntry;
    // A second registration writes the same.
    ASSERT_TRUE(CComponentCreatorApp::Register());
    EXPECT_EQ(ReadClassesValue(".Orv\\ShellNew", "Command"), strProgram + " %1");
}

TEST_F(ComponentCreatorAppTest, UnregisterRemovesBothTreesAndNothingElse) {
    HKEY hKey = nullptr;
    // A type that does not belong to the creator, put there first so that its survival can be
    // checked after each removal.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, ".web", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
        ERROR_SUCCESS);
    RegSetValueEx(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("BrelmontWeb"), 12);
    RegCloseKey(hKey);
    ASSERT_TRUE(CComponentCreatorApp::Register());
    CComponentCreatorApp::Unregister();
    ExpectNothingRegistered();
    // Unregistering what is not there is harmless.
    CComponentCreatorApp::Unregister();
    ExpectNothingRegistered();
}

// One step of the registration to break: the table and column the trigger watches, and the LIKE
// pattern that picks the row. pszName only labels the test.
struct CInjectedFailure {
    const char* pszName;
    const char* pszTable;
    const char* pszColumn;
    const char* pszPattern;
};

// googletest finds this overload by its name and argument type; without it a failing parameter
// would be printed as raw bytes.
void PrintTo(const CInjectedFailure& failure, std::ostream* pStream) {
    *pStream << failure.pszName;
}

class ComponentCreatorFailureTest : public ComponentCreatorAppTest,
                                    public ::testing::WithParamInterface<CInjectedFailure> {};

TEST_P(ComponentCreatorFailureTest, AFailedRegistrationLeavesNothingBehind) {
    // Must come before Register, because the trigger catches only inserts made after it exists.
    // Entries written ahead of the refused one then have to be taken back.
    FailInsert(GetParam().pszTable, GetParam().pszColumn, GetParam().pszPattern);
    EXPECT_FALSE(CComponentCreatorApp::Register());
    ExpectNothingRegistered();
}

// The patterns stop different steps. "%BrelmontOrvantaCreator" matches the class key but not the
// keys beneath it, while the last two part the creation of the command key from the writing of its
// value. The label becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ComponentCreatorFailureTest,
    ::testing::Values(CInjectedFailure{"NullFile", "vals", "name", "NullFile"},
                      CInjectedFailure{"ClassKey", "keys", "path", "%BrelmontOrvantaCreator"},
                      CInjectedFailure{"OpenCommandKey", "keys", "path", "%shell\\open\\command"},
                      CInjectedFailure{"OpenCommandValue", "vals", "key", "%shell\\open\\command"}),
    [](const ::testing::TestParamInfo<CInjectedFailure>& info) { return std::string(info.param.pszName); });
