// The server-class registration with its symbols and lists, the OLE start switches and the desktop
// mirror's files and quoting.
#include "platform/ole/OleRegistry.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks three things that registering a server touches: the registry keys written from symbol
// lists, the start switches on a command line, and the desktop files that mirror the registration.
// The registry tests write through the helper or the server-class call and read back the default
// value of a key with Value; the mirror test reads the written files with ReadText. Those tests
// run in the isolated environment, while the switch and quoting tests only turn strings into
// results and need no fixture.
const CLSID kClsid = {0x39347180, 0x5896, 0x11CE, {0x9C, 0xD1, 0x00, 0x00, 0xC0, 0x3A, 0x4A, 0x87}};

std::string Value(const std::string& strPath) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<none>";
    char szData[1024] = {};
    // One byte of the zeroed buffer is held back, so the text ends in a zero even if the stored
    // data does not.
    DWORD dwSize = sizeof szData - 1;
    DWORD dwType = 0;
    LONG lResult = RegQueryValueEx(hKey, "", nullptr, &dwType, reinterpret_cast<BYTE*>(szData), &dwSize);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS ? std::string(szData) : std::string("<none>");
}

std::string ReadText(const std::string& strFile) {
    std::ifstream in(strFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OleRegistryTest : public IsolatedTest {};

} // namespace

// A switch counts only at the start of the line or after white space, with a single dash or slash,
// in either case, and up to the end of its word. So "a/Embedding", "--Embedding" and "/Embeddingx"
// are all refused, while the tab after "/Automation" ends that word properly.
TEST(OleStartSwitchTest, SwitchesAreWholeWordsAfterDashOrSlash) {
    struct Case {
        const char* pszLine;
        BOOL bEmbedded, bAutomated;
    } cases[] = {
        {"", FALSE, FALSE},
        {"-Embedding", TRUE, FALSE},
        {"/embedding", TRUE, FALSE},
        {"x.web /EMBEDDING", TRUE, FALSE},
        {"/Automation\t-x", FALSE, TRUE},
        {"-Embedding /Automation", TRUE, TRUE},
        {"Embedding", FALSE, FALSE},
        {"/Embeddingx", FALSE, FALSE},
        {"a/Embedding", FALSE, FALSE},
        {"--Embedding", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        EXPECT_EQ(AfxOleRunEmbedded(c.pszLine), c.bEmbedded);
        EXPECT_EQ(AfxOleRunAutomated(c.pszLine), c.bAutomated);
    }
    EXPECT_FALSE(AfxOleRunEmbedded(nullptr));
}

TEST_F(OleRegistryTest, HelperReplacesSymbolsInKeysAndValues) {
    LPCSTR rglpszSymbols[] = {"one", "two"};
    // Each entry is a key, a zero and a value in one literal, and a null pointer ends the list.
    // The entry for "empty" has its value ended by the literal's own zero. The last literal is
    // split because "\0100%" in one piece would be read as the octal escape \010 followed by "0%".
    LPCSTR rglpszList[] = {"K\\%1\0%2 and %1", "K\\%2\\empty\0",
                           "K\\raw\0"
                           "100% %3 %9",
                           nullptr};
    EXPECT_TRUE(AfxOleRegisterHelper(rglpszList, rglpszSymbols, 2));
    EXPECT_EQ(Value("K\\one"), "two and one");
    EXPECT_EQ(Value("K\\two\\empty"), "");
    // A symbol beyond the given ones, and "%" alone, stay as written.
    EXPECT_EQ(Value("K\\raw"), "100% %3 %9");
}

TEST_F(OleRegistryTest, ServerClassWritesBothListsAndOverwritesStaleValues) {
    // The stale value sits under a key of the first list, not of the overwrite list, so it shows
    // that the first list replaces existing values too. The length 4 counts the closing zero.
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Type\\server", REG_SZ, "old", 4), ERROR_SUCCESS);
    // As the checks below show, %1 is the class id in braces, %2 the type name, %3 the program's
    // path, %4 the short name, %5 the long name and %6 the application's name.
    LPCSTR rglpszRegister[] = {"CLSID\\%1\0%5", "%2\\server\0%3", "%2\\names\0%4|%6", nullptr};
    LPCSTR rglpszOverwrite[] = {"%2\\CLSID\0%1", nullptr};
    EXPECT_TRUE(AfxOleRegisterServerClass(kClsid, "Type", "Short", "Long", OAT_INPLACE_SERVER, rglpszRegister,
                                          rglpszOverwrite));
    char szPath[1024] = {};
    GetModuleFileName(nullptr, szPath, sizeof szPath);
    EXPECT_EQ(Value("CLSID\\{39347180-5896-11CE-9CD1-0000C03A4A87}"), "Long");
    EXPECT_EQ(Value("Type\\server"), szPath);
    EXPECT_EQ(Value("Type\\names"), std::string("Short|") + AfxGetAppName());
    EXPECT_EQ(Value("Type\\CLSID"), "{39347180-5896-11CE-9CD1-0000C03A4A87}");
}

TEST_F(OleRegistryTest, ServerClassWithoutNameWritesNothing) {
    LPCSTR rglpszRegister[] = {"%2\\x\0%5", nullptr};
    EXPECT_FALSE(AfxOleRegisterServerClass(kClsid, "", "S", "L", OAT_SERVER, rglpszRegister, nullptr));
    EXPECT_FALSE(AfxOleRegisterServerClass(kClsid, nullptr, "S", "L", OAT_SERVER, rglpszRegister, nullptr));
    // With an empty type name "%2\x" would turn into "\x", so the key is looked for with and
    // without the leading backslash.
    EXPECT_EQ(Value("\\x"), "<none>");
    EXPECT_EQ(Value("x"), "<none>");
}

// Quotes, dollar signs, backquotes and backslashes get a backslash, and a percent sign is doubled
// because it opens a field code in an Exec line. A space needs only the surrounding quotes.
TEST(DesktopMirrorQuoteTest, ExecArgumentsAreQuotedAndEscaped) {
    struct Case {
        const char* pszArgument;
        const char* pszWant;
    } cases[] = {
        {"/usr/bin/web", "\"/usr/bin/web\""},
        {"/opt/Program Files/web", "\"/opt/Program Files/web\""},
        {"/a\"b", "\"/a\\\"b\""},
        {"/a$b`c", "\"/a\\$b\\`c\""},
        {"/a\\b", "\"/a\\\\b\""},
        {"/100%/web", "\"/100%%/web\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDesktopMirror::QuoteExecArgument(c.pszArgument), c.pszWant) << c.pszArgument;
}

TEST_F(OleRegistryTest, MirrorFilesStayInTheirFoldersAndEscapeTheirTexts) {
    // The id tries to climb out of the folder; its slashes become underscores and its letters
    // lower case, which gives "orvanta-.._evil_id".
    ASSERT_TRUE(
        CDesktopMirror::WriteDocumentType("../Evil/Id", "A & <B>\nC", ".x\"y", "Z:\\opt\\a\\b\\web", "f"));
    std::filesystem::path apps = m_env.DataHome() / "applications";
    EXPECT_EQ(CDesktopMirror::DocumentEntryPath("../Evil/Id"),
              (apps / "orvanta-.._evil_id.desktop").string());
    std::string strEntry = ReadText(CDesktopMirror::DocumentEntryPath("../Evil/Id"));
    // A raw line break would end the Name entry, so it is written as a backslash and an n. The
    // ampersand and angle brackets stay, and are escaped only in the XML of the MIME package.
    EXPECT_NE(strEntry.find("Name=A & <B>\\nC\n"), std::string::npos) << strEntry;
    // The drive path becomes a host path and "f" becomes "/f". The %f stands outside the quotes,
    // where a launcher replaces it with the file.
    EXPECT_NE(strEntry.find("Exec=\"/opt/a/b/web\" \"/f\" %f\n"), std::string::npos) << strEntry;
    std::string strMime = ReadText(CDesktopMirror::MimePackagePath("../Evil/Id"));
    EXPECT_NE(strMime.find("<comment>A &amp; &lt;B&gt;\nC</comment>"), std::string::npos) << strMime;
    EXPECT_NE(strMime.find("<glob pattern=\"*.x&quot;y\"/>"), std::string::npos) << strMime;
    EXPECT_EQ(std::filesystem::path(CDesktopMirror::MimePackagePath("../Evil/Id")).parent_path(),
              m_env.DataHome() / "mime/packages");

    CStringArray schemes;
    schemes.Add("HTTP");
    // A semicolon separates the entries of MimeType and a line break ends the key, so both are
    // dropped from the scheme.
    schemes.Add("bad;scheme\n");
    ASSERT_TRUE(CDesktopMirror::WriteUrlSchemes("T", "T", "Z:\\p\\web", schemes));
    std::string strUrl = ReadText(CDesktopMirror::UrlEntryPath("T"));
    EXPECT_NE(strUrl.find("MimeType=x-scheme-handler/http;x-scheme-handler/badscheme;\n"), std::string::npos)
        << strUrl;
    // No scheme left: no handler.
    ASSERT_TRUE(CDesktopMirror::WriteUrlSchemes("T", "T", "Z:\\p\\web", CStringArray()));
    EXPECT_FALSE(std::filesystem::exists(CDesktopMirror::UrlEntryPath("T")));

    EXPECT_TRUE(CDesktopMirror::Remove("../Evil/Id"));
    EXPECT_FALSE(std::filesystem::exists(CDesktopMirror::DocumentEntryPath("../Evil/Id")));
    EXPECT_FALSE(std::filesystem::exists(CDesktopMirror::MimePackagePath("../Evil/Id")));
}
