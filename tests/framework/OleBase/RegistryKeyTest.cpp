// CRegistryKey and LoadSuiteString: paths, typed values, the traces of every failure, tree deletion.
#include "framework/OleBase/RegistryKey.h"

#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Longer than the 1022 characters that LoadSuiteString returns. It has to stand before g_strings,
// which takes its c_str() during static initialisation, and must not be changed afterwards.
const std::string g_strLong(1500, 'w');
// Strings 1 and 2 are the maker and suite words that form the suite's key path. 10 and 11 serve as
// value and key names, and 12 is the text to be cut.
const ORV_STRINGENTRY g_strings[] = {
    {1, "Brelmont"}, {2, "Orvanta"}, {10, "FromModule"}, {11, "SubFromModule"}, {12, g_strLong.c_str()},
};
const ORV_RESOURCE_TABLE g_table = {g_strings, 5, nullptr, 0};

// The name "web" is what a key made without a path has to end in.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("web") {}
};

class RegistryKeyTest : public IsolatedTest {
protected:
    void SetUp() override {
        // The handle is also set as the global resource module, because the suite key path is
        // built from strings 1 and 2 of that module. The tests pass the same handle where a call
        // takes a module.
        m_hModule = AfxRegisterResourceTable(&g_table);
        g_hResourceModule = m_hModule;
        // Traces are collected in order, so a test can compare the whole list and also notice a
        // trace too many.
        SetTraceSink([this](const std::string& strText) { m_traces.push_back(strText); });
    }
    // The sink holds a pointer to this fixture and has to be dropped before the fixture is
    // destroyed.
    void TearDown() override { SetTraceSink({}); }

    // Whether the key exists, asked without creating it.
    static bool KeyExists(HKEY hRoot, const char* pszPath) {
        HKEY hKey = nullptr;
        if (RegOpenKeyEx(hRoot, pszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        RegCloseKey(hKey);
        return true;
    }
    // True only for a key that exists and has neither subkeys nor values. A missing key gives
    // false, so the test can also prove that a key was created.
    static bool KeyIsEmpty(HKEY hRoot, const char* pszPath) {
        HKEY hKey = nullptr;
        if (RegOpenKeyEx(hRoot, pszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        char szName[256];
        // RegEnumValue takes the size of the name buffer by address and writes to it, so it can't
        // be given a constant as RegEnumKey is.
        DWORD cch = sizeof szName;
        bool bEmpty =
            RegEnumKey(hKey, 0, szName, sizeof szName) == ERROR_NO_MORE_ITEMS &&
            RegEnumValue(hKey, 0, szName, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
        RegCloseKey(hKey);
        return bEmpty;
    }
    // Lists the subkeys at the key's current path; the first index that EnumKey refuses ends the
    // list.
    static std::vector<std::string> SubKeys(CRegistryKey& key) {
        std::vector<std::string> names;
        CString strName;
        for (int i = 0; key.EnumKey(i, strName); ++i)
            names.push_back(strName.str());
        return names;
    }

    HINSTANCE m_hModule = nullptr;
    std::vector<std::string> m_traces;
};

TEST_F(RegistryKeyTest, ReadingAMissingKeyYieldsNeutralValuesAndLeavesTheKeyEmpty) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Missing");
    EXPECT_EQ(CString(), key.ReadString("Name"));
    EXPECT_EQ(0u, key.ReadDWORD("Count"));
    // Starts at a value other than 0, so the check below proves that a failed read resets the
    // size.
    DWORD dwSize = 77;
    EXPECT_EQ(nullptr, key.ReadBinary("Blob", &dwSize));
    EXPECT_EQ(0u, dwSize);
    // Reading alone has created the key, since KeyIsEmpty is false for a missing one, but has put
    // nothing in it.
    EXPECT_TRUE(KeyIsEmpty(HKEY_CURRENT_USER, "Software\\Missing"));
    // One trace for each failed read, in call order. Error 2 is the system's code for something
    // not found.
    EXPECT_EQ((std::vector<std::string>{"Error 2 reading \"Name\" in \"Software\\Missing\"",
                                        "Error 2 reading \"Count\" in \"Software\\Missing\"",
                                        "Error 2 reading \"Blob\" in \"Software\\Missing\""}),
              m_traces);
}

TEST_F(RegistryKeyTest, TypedValuesRoundTripAndMismatchesYieldNeutralValues) {
    // A leading backslash in the path is accepted.
    CRegistryKey key(HKEY_CURRENT_USER, "\\Software\\Typed");
    // Starts with a zero byte, so the data survives only if it is carried by its length and not
    // treated as text.
    const BYTE blob[] = {0, 1, 2, 0xFF};
    key.WriteString("Text", "hello");
    key.WriteDWORD("Number", 0xDEADBEEF);
    key.WriteBinary("Blob", blob, sizeof blob);
    key.WriteDefaultString("default");

    EXPECT_EQ(CString("hello"), key.ReadString("Text"));
    // Value names are found without regard to letter case.
    EXPECT_EQ(0xDEADBEEFu, key.ReadDWORD("number"));
    DWORD dwSize = 0;
    // ReadBinary returns an array that the caller owns and has to free with delete[].
    std::unique_ptr<BYTE[]> pBlob(key.ReadBinary("Blob", &dwSize));
    ASSERT_NE(nullptr, pBlob);
    EXPECT_EQ(std::vector<BYTE>(blob, blob + 4), std::vector<BYTE>(pBlob.get(), pBlob.get() + dwSize));
    EXPECT_EQ(CString("default"), key.ReadDefaultString());
    // An empty name means the key's default value, the same one ReadDefaultString reads.
    EXPECT_EQ(CString("default"), key.ReadString(""));

    // The string is stored with its terminator.
    DWORD dwType = 0;
    DWORD dwStored = 0;
    std::unique_ptr<BYTE[]> pText(key.QueryValue("Text", &dwType, &dwStored));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), dwType);
    // Five letters of "hello" and the terminator.
    EXPECT_EQ(6u, dwStored);

    // Another type yields the neutral value, without a trace.
    EXPECT_EQ(CString(), key.ReadString("Number"));
    EXPECT_EQ(0u, key.ReadDWORD("Text"));
    dwSize = 99;
    EXPECT_EQ(nullptr, key.ReadBinary("Text", &dwSize));
    EXPECT_EQ(0u, dwSize);
    // The default value is still the text "default" here, so the number and the binary reader both
    // find the wrong type.
    EXPECT_EQ(0u, key.ReadDefaultDWORD());
    EXPECT_EQ(nullptr, key.ReadDefaultBinary(&dwSize));

    // Writing the default value with another type replaces the earlier one, so each of these
    // writes is read back before the next.
    key.WriteDefaultDWORD(7);
    EXPECT_EQ(7u, key.ReadDefaultDWORD());
    key.WriteDefaultBinary(blob, 2);
    std::unique_ptr<BYTE[]> pDefault(key.ReadDefaultBinary(&dwSize));
    EXPECT_EQ(2u, dwSize);
    EXPECT_TRUE(m_traces.empty());
}

TEST_F(RegistryKeyTest, AStringEndsAtItsTerminatorAndNeverBeyondTheBytesRead) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Raw");
    // Three bytes without a terminator: the reader has to stop at the stored size and may not look
    // for a zero beyond it.
    key.SetValue("Short", REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    // Six bytes: a, b, a zero, c, d and the literal's own terminator. The text ends at the first
    // zero, so only "ab" comes back.
    key.SetValue("Inner", REG_SZ, reinterpret_cast<const BYTE*>("ab\0cd"), 6);
    EXPECT_EQ(CString("abc"), key.ReadString("Short"));
    EXPECT_EQ(CString("ab"), key.ReadString("Inner"));
    // A DWORD value shorter than four bytes is no number.
    key.SetValue("Tiny", REG_DWORD, reinterpret_cast<const BYTE*>("\x01"), 1);
    EXPECT_EQ(0u, key.ReadDWORD("Tiny"));
}

TEST_F(RegistryKeyTest, ReadStringReturnsTheOneScratchStringOfTheObject) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Scratch");
    key.WriteString("A", "first");
    key.WriteString("B", "second");
    // A reference to the object's own string, not a copy. The next ReadString on the same object
    // changes it, so a caller who needs both texts has to copy the first.
    const CString& strFirst = key.ReadString("A");
    EXPECT_EQ(CString("first"), strFirst);
    key.ReadString("B");
    EXPECT_EQ(CString("second"), strFirst);
}

TEST_F(RegistryKeyTest, SetSubKeyMovesRelativeToTheCurrentOrTheBasePath) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Base");
    // The steps build on each other and can't be reordered. A plain name is appended to the
    // current path, so "B" gives Base\A\B; a leading backslash starts again at the base path, so
    // "\C" gives Base\C. An empty name appends just the separator.
    struct {
        const char* pszName;
        const char* pszPath;
    } const steps[] = {
        {"A", "Software\\Base\\A"},   {"B", "Software\\Base\\A\\B"}, {"\\", "Software\\Base"},
        {"\\C", "Software\\Base\\C"}, {"", "Software\\Base\\C\\"},
    };
    for (const auto& step : steps) {
        key.SetSubKey(step.pszName);
        EXPECT_EQ(CString(step.pszPath), key.GetCurrentPath()) << step.pszName;
    }
    // A copy starts at the base path again.
    CRegistryKey copy(key);
    EXPECT_EQ(CString("Software\\Base"), copy.GetCurrentPath());
    EXPECT_EQ(HKEY_CURRENT_USER, copy.GetRootKey());
}

TEST_F(RegistryKeyTest, CreateSubKeyCreatesAndMovesEvenWhenCreationFails) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Made");
    EXPECT_TRUE(key.CreateSubKey("One"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Made\\One"));
    // The key stands at Made\One after the first call. The leading backslash takes it back to the
    // base path, so the result is Made\Two and not Made\One\Two.
    EXPECT_TRUE(key.CreateSubKey("\\Two"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Made\\Two"));
    EXPECT_EQ(CString("Software\\Made\\Two"), key.GetCurrentPath());
    EXPECT_TRUE(m_traces.empty());

    // A key name longer than the system allows.
    const std::string strTooLong(300, 'x');
    // The call reports the failure, yet the current path has moved to the name that could not be
    // created. A caller who goes on after a failure has to set the path again.
    EXPECT_FALSE(key.CreateSubKey(strTooLong.c_str()));
    EXPECT_EQ(CString(("Software\\Made\\Two\\" + strTooLong).c_str()), key.GetCurrentPath());
    EXPECT_EQ(std::vector<std::string>{"Error 57 creating \"Software\\Made\\Two\\" + strTooLong + "\""},
              m_traces);
}

TEST_F(RegistryKeyTest, AKeyThatCannotBeOpenedIsTracedOnce) {
    // A handle closed before use makes a root under which nothing can be opened.
    HKEY hClosed = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, "Software\\Closed", &hClosed));
    RegCloseKey(hClosed);
    CRegistryKey key(hClosed, "Below");
    EXPECT_EQ(CString(), key.ReadString("Name"));
    EXPECT_FALSE(key.SubKeyExists("X"));
    EXPECT_FALSE(key.ValueExists("X"));
    EXPECT_FALSE(key.DeleteSubKey("X"));
    key.WriteDWORD("Name", 1);
    // Five calls, five traces: the constructor adds none, and each call gives up after the failed
    // open without a second trace for its own task. Error 6 is the system's code for an invalid
    // handle.
    EXPECT_EQ(std::vector<std::string>(5, "Error 6 opening \"Below\""), m_traces);
}

TEST_F(RegistryKeyTest, WriteAndDeleteFailuresAreTraced) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Fail");
    // Deleting a missing value fails and is traced. The call also leaves the key itself behind,
    // which the RegOpenKeyEx below needs, as nothing else in this test creates it.
    EXPECT_FALSE(key.DeleteValue("Nothing"));
    // A handle that lacks the right to write: the write fails inside the system.
    HKEY hRead = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Fail", 0, KEY_READ, &hRead));
    HKEY hBelow = nullptr;
    // Confirms first that the system refuses to create a subkey through this handle, so the trace
    // below comes from that refusal.
    EXPECT_NE(ERROR_SUCCESS,
              RegCreateKeyEx(hRead, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hBelow, nullptr));
    CRegistryKey below(hRead, "New");
    // The value is never written, because the key can't be opened; the trace therefore names the
    // opening, with error 5 for access denied. hRead has to stay open until here, or the error
    // would be 6.
    below.WriteString("Name", "x");
    RegCloseKey(hRead);
    EXPECT_EQ((std::vector<std::string>{"Error 2 deleting item \"Nothing\"", "Error 5 opening \"New\""}),
              m_traces);
}

TEST_F(RegistryKeyTest, ExistenceTestsTraceNothing) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Exists");
    EXPECT_TRUE(key.CreateSubKey("Child"));
    // CreateSubKey has moved the key into Child. Without this step the value would be written
    // there and the questions below would be asked one level too deep.
    key.SetSubKey("\\");
    key.WriteString("Value", "v");
    EXPECT_TRUE(key.SubKeyExists("Child"));
    EXPECT_TRUE(key.SubKeyExists("\\child"));
    EXPECT_FALSE(key.SubKeyExists("Other"));
    EXPECT_TRUE(key.ValueExists("VALUE"));
    EXPECT_FALSE(key.ValueExists("Other"));
    // Asking for a subkey must not create it, unlike a read, which creates the key it reads from.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Exists\\Other"));
    EXPECT_TRUE(m_traces.empty());
}

TEST_F(RegistryKeyTest, EnumerationStopsPastTheEndWithoutATrace) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum");
    for (const char* pszName : {"b", "A", "c"}) {
        key.CreateSubKey(pszName);
        // Each creation moves into the new key. Without going back, "A" would be made below "b".
        key.SetSubKey("\\");
    }
    key.WriteDWORD("z", 1);
    key.WriteDWORD("y", 2);
    // Made as b, A, c but listed as A, b, c: subkeys come sorted without regard to letter case.
    EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), SubKeys(key));
    CString strName;
    // Values are not sorted. "z" was written before "y" and is listed first.
    EXPECT_TRUE(key.EnumValue(0, strName));
    EXPECT_EQ(CString("z"), strName);
    EXPECT_TRUE(key.EnumValue(1, strName));
    EXPECT_EQ(CString("y"), strName);
    EXPECT_FALSE(key.EnumValue(2, strName));
    EXPECT_FALSE(key.EnumKey(3, strName));
    EXPECT_TRUE(m_traces.empty());
}

TEST_F(RegistryKeyTest, DeleteSubKeyRemovesTheWholeTree) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Del");
    // Creates three levels in one call and moves to the lowest, so Leaf lies in Deeper. With Top
    // and the branch Side, the tree then has values at several depths and two branches, which a
    // deletion of just one level would not clear.
    key.CreateSubKey("Tree\\Deep\\Deeper");
    key.WriteString("Leaf", "x");
    key.SetSubKey("\\Tree");
    key.WriteDWORD("Top", 1);
    key.CreateSubKey("Side");
    key.WriteDefaultString("side");
    // Back to the base path, so that Kept lies beside the tree and DeleteSubKey looks for Tree in
    // the right place.
    key.SetSubKey("\\");
    key.WriteString("Kept", "k");

    EXPECT_TRUE(key.DeleteSubKey("Tree"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Del\\Tree"));
    EXPECT_TRUE(SubKeys(key).empty());
    // A value of the parent key has to survive the deletion of its subkey.
    EXPECT_EQ(CString("k"), key.ReadString("Kept"));
    EXPECT_TRUE(m_traces.empty());
}

TEST_F(RegistryKeyTest, DeletingAMissingSubKeySucceedsWithoutATraceAndLeavesNothing) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Del");
    // A missing subkey counts as deleted, while DeleteValue reports a missing value as a failure
    // and traces it.
    EXPECT_TRUE(key.DeleteSubKey("Never"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Del\\Never"));
    EXPECT_TRUE(m_traces.empty());
    key.WriteString("x", "y");
    EXPECT_TRUE(key.DeleteValue("x"));
    EXPECT_FALSE(key.ValueExists("x"));
}

TEST_F(RegistryKeyTest, SectionsLieBelowTheSuiteKey) {
    // Section 9 is none of the known ones: the name given with it is ignored, and the path is the
    // suite's key with its trailing backslash. Only REGKEY_NAMED uses the name.
    struct {
        int nSection;
        const char* pszName;
        const char* pszPath;
    } const cases[] = {
        {REGKEY_GENERAL, nullptr, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\General"},
        {REGKEY_CLSID, nullptr, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID"},
        {REGKEY_SCHEMES, nullptr, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\Schemes"},
        {REGKEY_URLTYPES, nullptr, "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\URLTypes"},
        {REGKEY_NAMED, "Mine", "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\Mine"},
        {9, "Ignored", "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\"},
    };
    for (const auto& c : cases) {
        CRegistryKey key(HKEY_LOCAL_MACHINE, c.nSection, c.pszName);
        EXPECT_EQ(CString(c.pszPath), key.GetBasePath()) << c.nSection;
        // A new key stands at its base path.
        EXPECT_EQ(key.GetBasePath(), key.GetCurrentPath());
    }
    EXPECT_EQ(CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\"), GetSuiteKeyPath());

    // A path that ends in "\" still names the key.
    CRegistryKey suite(HKEY_CURRENT_USER, 9, nullptr);
    suite.WriteString("Probe", "p");
    // The same key in lower case and without the trailing backslash: both spellings have to lead
    // to the value written above.
    CRegistryKey same(HKEY_CURRENT_USER, "Software\\brelmont\\orvanta\\currentversion");
    EXPECT_EQ(CString("p"), same.ReadString("Probe"));
}

TEST_F(RegistryKeyTest, TheProgramsKeyIsNamedAfterTheApplication) {
    // The application has to exist before the key is made, because a key given only a root takes
    // its last part from the application's name.
    CTestApp app;
    CRegistryKey key(HKEY_CURRENT_USER);
    EXPECT_EQ(CString("SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\web"), key.GetBasePath());
}

TEST_F(RegistryKeyTest, NamesFromTheStringModule) {
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Ids");
    // Id 10 is looked up in the module and gives the value name "FromModule"; id 11 gives
    // "SubFromModule".
    key.WriteString(10, "text", m_hModule);
    key.WriteDWORD(11, 5, m_hModule);
    const BYTE blob[] = {9, 8};
    key.WriteBinary(10, blob, 2, m_hModule);
    // Reading by the plain text proves that the id was turned into the string and not stored as a
    // number.
    EXPECT_EQ(5u, key.ReadDWORD("SubFromModule"));
    EXPECT_EQ(5u, key.ReadDWORD(11, m_hModule));
    DWORD dwSize = 0;
    std::unique_ptr<BYTE[]> pBlob(key.ReadBinary(10, &dwSize, m_hModule));
    EXPECT_EQ(2u, dwSize);
    EXPECT_EQ(CString(), key.ReadString(10, m_hModule)); // the binary write replaced the text
    key.WriteString(10, "again", m_hModule);
    EXPECT_EQ(CString("again"), key.ReadString(10, m_hModule));
    EXPECT_TRUE(key.ValueExists(10, m_hModule));
    // "SubFromModule" exists as a value at this point, but values and subkeys have separate names,
    // so it doesn't count as a subkey until one is created below.
    EXPECT_FALSE(key.SubKeyExists(11, m_hModule));
    key.CreateSubKey("SubFromModule");
    key.SetSubKey("\\");
    EXPECT_TRUE(key.SubKeyExists(11, m_hModule));
}

TEST_F(RegistryKeyTest, LoadSuiteStringCutsLongTexts) {
    EXPECT_EQ(CString("Brelmont"), LoadSuiteString(m_hModule, 1));
    CString strLong = LoadSuiteString(m_hModule, 12);
    // Of the 1500 characters 1022 come back, and the next check shows that they are the first
    // ones.
    EXPECT_EQ(1022, strLong.GetLength());
    EXPECT_EQ(CString(g_strLong.substr(0, 1022).c_str()), strLong);
    // An unknown id and a null module both give an empty string.
    EXPECT_EQ(CString(), LoadSuiteString(m_hModule, 999));
    EXPECT_EQ(CString(), LoadSuiteString(nullptr, 1));
}

// The words are kept for the life of the process, so this runs in a fresh one: an empty fetch before
// the module is loaded must not stick.
TEST_F(RegistryKeyTest, SuiteWordsWaitForTheModule) {
    // In this style the child runs the test program anew and not as a copy of the running process,
    // so words that earlier tests have already fetched are not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's findings reach the parent only as its exit code. With both words empty the path
    // keeps just their separators, three backslashes in a row. std::exit skips the fixture's
    // cleanup, so the child removes its own environment directory first.
    EXPECT_EXIT(
        {
            g_hResourceModule = nullptr;
            bool bEmptyBefore =
                GetSuiteMaker().IsEmpty() && GetSuiteKeyPath() == "SOFTWARE\\\\\\CurrentVersion\\";
            g_hResourceModule = m_hModule;
            bool bLoadedAfter = GetSuiteMaker() == "Brelmont" && GetSuiteName() == "Orvanta";
            std::error_code ec;
            std::filesystem::remove_all(m_env.Root(), ec);
            std::exit(bEmptyBefore && bLoadedAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
