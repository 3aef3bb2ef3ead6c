// RegisterDocTemplate: the shell, server and scheme registration of an ordinary, a register, an OLE and
// an unregister start, the desktop mirror, and the unregister cleanup that spares other programs.
#include "framework/OleBase/OleBaseApp.h"

#include "framework/OleBase/OleBaseFrame.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/View.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/ole/OleServerDoc.h"
#include "platform/registry/Registry.h"
#include "tests/support/RegistryRead.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The test program's class id, as every program defines its own.
extern const CLSID clsid = {0x1C2D3E4F, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

namespace {

// The text form of clsid above. The key paths below are built from it, so the two have to change
// together.
const char* const kClsid = "{1C2D3E4F-1111-4222-8333-444455556666}";
const char* const kOtherClsid = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";
// Ends in a backslash, so a section name can be appended as it stands.
const char* const kSuite = "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\";
// One id for the string, the menu and the accelerator table, since the template looks up all three
// under the id it is given.
const UINT kTemplateID = 128;

// Seven fields parted by newlines. The checks below rely on the last three: ".Tst" becomes the
// extension's key, "BrelmontTest" the type id and "Test Note" the long name in the registry and
// the desktop entry.
const ORV_STRINGENTRY g_strings[] = {
    {kTemplateID, "test\nNote\nNote\nNotes (*.tst)\n.Tst\nBrelmontTest\nTest Note"},
};
// A flat list in which MF_POPUP opens a pop-up and MF_END closes it. File has to stay first and
// View second: the embedding test takes File by position 0 and expects View to move there once
// File is gone.
const ORV_MENUITEM g_menuItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New"},
    {MF_STRING, ID_FILE_OPEN, "&Open..."},
    {MF_STRING, ID_FILE_CLOSE, "&Close"},
    {MF_STRING, ID_FILE_SAVE, "&Save"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 57665, "E&xit"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, 100, "&Reload"},
    {MF_END, 0, nullptr},
};
const ORV_MENUTEMPLATE g_menus[] = {{kTemplateID, g_menuItems, sizeof g_menuItems / sizeof g_menuItems[0]}};
// ID_FILE_SAVE appears twice, for Ctrl+S and for F12, so a rewrite that stopped at the first match
// would be noticed. Ctrl+O is the entry that has to stay as it is.
const ACCEL g_accels[] = {
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL, 'A', ID_FILE_SAVE_AS},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY, VK_F12, ID_FILE_SAVE},
};
// The 4 is the length of g_accels and has to grow with it.
const ORV_ACCELTABLE g_accelTables[] = {{kTemplateID, g_accels, 4}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0, g_menus, 1, g_accelTables, 1};

class CTestDoc : public COleServerDoc {
    // The template is given only runtime classes, so the document and the view need the dynamic
    // creation macros to be made from them.
    DECLARE_DYNCREATE(CTestDoc)

protected:
    COleServerItem* OnGetEmbeddedItem() override { return new COleServerItem(this, TRUE); }
};
IMPLEMENT_DYNCREATE(CTestDoc, COleServerDoc)

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CTestView, CView)

// An application whose start is the framework's, with the command line given.
class CTestApp : public COleBaseApp {
public:
    // The scheme data is added here because RegisterDocTemplate, called in Start, writes it to the
    // registry: the one command turns up as Schemes\BrelmontTest0, and the URL type as the value
    // "tst" under URLTypes.
    explicit CTestApp(const char* pszCmdLine) : m_strLine(pszCmdLine) {
        AddSchemeCommand("View Test Note");
        AddSchemeFilter(0, "tst:*");
        AddSchemeWildcard('*', 1, -1, "a-z", nullptr);
        AddURLType("tst");
        // Points into the member and not into the caller's text, so the command line stays valid
        // as long as the application does.
        m_lpCmdLine = m_strLine.data();
        m_hInstance = GetModuleHandle(nullptr);
    }
    // InitApplication has to come before the template is registered. A failed ASSERT_TRUE leaves
    // only this method, so the calling test goes on without a template and fails at its own
    // checks.
    void Start() {
        ASSERT_TRUE(InitApplication());
        // The test keeps no pointer to the template and finds it again through the application's
        // template list. "&Open" becomes the text of the shell's open command and of the server's
        // verb 0, there as "&Open,0,2".
        RegisterDocTemplate(new CSingleDocTemplate(kTemplateID, RUNTIME_CLASS(CTestDoc),
                                                   RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CTestView)),
                            RUNTIME_CLASS(COleBaseFrame), "&Open");
    }

private:
    std::string m_strLine;
};

// The path of the running test program, which is what the registration is expected to write as
// server and command. The buffer is zeroed, so a failed call gives an empty string.
std::string Program() {
    char szPath[1024] = {};
    GetModuleFileName(nullptr, szPath, sizeof szPath);
    return szPath;
}

// A file that can't be opened gives an empty text, so the searches in it fail as ordinary
// expectations.
std::string ReadText(const std::string& strFile) {
    std::ifstream in(strFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the key if it is missing and sets one text value; an empty name sets the key's default
// value.
void WriteString(HKEY hRoot, const std::string& strPath, const char* pszName, const char* pszValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, strPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminator, as REG_SZ data should: "1" is stored as two bytes.
    RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                  static_cast<DWORD>(std::strlen(pszValue) + 1));
    RegCloseKey(hKey);
}

class RegisterDocTemplateTest : public IsolatedTest {
protected:
    // The table has to be registered before an application starts, because the registration takes
    // its names from the template string.
    void SetUp() override { AfxRegisterResourceTable(&g_table); }

    // The 16 server entries, the shell's open command and the scheme registration.
    void ExpectServerEntries() {
        std::string strProgram = Program();
        std::string strClsidKey = std::string("CLSID\\") + kClsid;
        struct Entry {
            std::string strKey;
            std::string strValue;
        } entries[] = {
            {strClsidKey + "\\Verb\\0", "&Open,0,2"},
            {"BrelmontTest\\protocol\\StdFileEditing\\verb\\0", "&Open"},
            {strClsidKey, "Test Note"},
            {strClsidKey + "\\AuxUserType\\2", "Note"},
            {strClsidKey + "\\AuxUserType\\3", AfxGetAppName()},
            {strClsidKey + "\\DefaultIcon", strProgram + ",1"},
            {strClsidKey + "\\InProcHandler32", "ole32.dll"},
            {strClsidKey + "\\Insertable", ""},
            {strClsidKey + "\\LocalServer32", strProgram},
            {strClsidKey + "\\MiscStatus", "32"},
            {strClsidKey + "\\ProgID", "BrelmontTest"},
            {"BrelmontTest", "Test Note"},
            {"BrelmontTest\\CLSID", kClsid},
            {"BrelmontTest\\DefaultIcon", strProgram + ",1"},
            {"BrelmontTest\\Insertable", ""},
            {"BrelmontTest\\protocol\\StdFileEditing\\server", strProgram},
        };
        for (const Entry& entry : entries)
            EXPECT_EQ(Value(HKEY_CLASSES_ROOT, entry.strKey), entry.strValue) << entry.strKey;
    }

    // The part written by ordinary, register and OLE starts alike, which is why it is kept apart
    // from the server entries that an OLE start leaves out.
    void ExpectShellAndSchemes() {
        EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontTest\\shell\\open"), "&Open");
        // Unquoted on purpose: the recorded version is lowered below the quoting one.
        EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "BrelmontTest\\shell\\open\\command"), Program() + " /f %1");
        // The extension leads to the type id, and the type id to the open command checked above.
        EXPECT_EQ(Value(HKEY_CLASSES_ROOT, ".Tst"), "BrelmontTest");
        // These three entries chain together: "tst" under URLTypes gives the class id, and the
        // class id under CLSID gives the type id.
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSuite) + "Schemes\\BrelmontTest0", "ClsID"), kClsid);
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSuite) + "CLSID", kClsid), "BrelmontTest");
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(kSuite) + "URLTypes", "tst"), kClsid);
    }
};

} // namespace

TEST_F(RegisterDocTemplateTest, OrdinaryStartRegistersEverythingAndAsksForAWindow) {
    CTestApp app("");
    app.Start();
    EXPECT_FALSE(app.m_bStartWithoutUI);
    EXPECT_EQ(app.m_nTemplateID, kTemplateID);
    POSITION pos = app.GetFirstDocTemplatePosition();
    ASSERT_NE(pos, nullptr);
    CDocTemplate* pTemplate = app.GetNextDocTemplate(pos);
    EXPECT_EQ(pTemplate->m_nIDServerResource, kTemplateID);
    EXPECT_EQ(pTemplate->m_nIDEmbeddingResource, kTemplateID);
    EXPECT_EQ(pTemplate->m_pOleFrameClass, RUNTIME_CLASS(COleBaseFrame));
    EXPECT_EQ(app.m_server.GetDocTemplate(), pTemplate);
    EXPECT_TRUE(IsEqualCLSID(app.m_server.GetClassID(), clsid));
    // The server is set up with its template and class id in an ordinary start too, but its
    // factory is not registered; that happens in an OLE start.
    EXPECT_TRUE(app.m_server.IsMultiInstance());
    EXPECT_FALSE(app.m_server.IsRegistered());
    ExpectShellAndSchemes();
    ExpectServerEntries();
}

TEST_F(RegisterDocTemplateTest, EmbeddedMenusAndAcceleratorsSendUpdateAndSaveCopyAs) {
    CTestApp app("-Embedding");
    app.Start();
    POSITION pos = app.GetFirstDocTemplatePosition();
    ASSERT_NE(pos, nullptr);
    CDocTemplate* pTemplate = app.GetNextDocTemplate(pos);

    // Position 0 is the File pop-up of g_menuItems, which the embedding menu keeps in altered
    // form.
    HMENU hFile = GetSubMenu(pTemplate->m_hMenuEmbedding, 0);
    ASSERT_NE(hFile, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(hFile); ++i)
        ids.push_back(GetMenuItemID(hFile, i));
    // Of the seven items New, Open and Close are gone, Save has become Update, Save As has become
    // Save Copy As, and the separator, which reports id 0, and Exit remain.
    EXPECT_EQ(ids, (std::vector<UINT>{ID_FILE_UPDATE, ID_FILE_SAVE_COPY_AS, 0, 57665}));
    char szText[64] = {};
    GetMenuString(hFile, ID_FILE_SAVE_COPY_AS, szText, sizeof szText, MF_BYCOMMAND);
    EXPECT_STREQ(szText, LoadSuiteString(g_hResourceModule, 27).GetString());
    // A length of 0 would also be the answer for a missing item. That the Update item exists is
    // shown by the id list above; this line adds that its text is still empty.
    EXPECT_EQ(GetMenuString(hFile, ID_FILE_UPDATE, nullptr, 0, MF_BYCOMMAND), 0);

    // The in-place menu lost its File pop-up; View is first now.
    ASSERT_EQ(GetMenuItemCount(pTemplate->m_hMenuInPlaceServer), 1);
    // A pop-up has no command id, so its text has to be asked for by position.
    GetMenuString(pTemplate->m_hMenuInPlaceServer, 0, szText, sizeof szText, MF_BYPOSITION);
    EXPECT_STREQ(szText, "&View");

    // Room for eight entries although four are expected: a surplus entry then raises the count and
    // is not silently cut off.
    ACCEL entries[8] = {};
    ASSERT_EQ(CopyAcceleratorTable(pTemplate->m_hAccelEmbedding, entries, 8), 4);
    // In the order of g_accels: Ctrl+S, Ctrl+A, Ctrl+O, F12. Both Save entries turn into Update,
    // and Open keeps its command although its menu item is gone.
    const WORD wantCmds[] = {ID_FILE_UPDATE, ID_FILE_SAVE_COPY_AS, ID_FILE_OPEN, ID_FILE_UPDATE};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].cmd, wantCmds[i]) << i;
        // Only the command may change; the key and its modifiers have to be those of the original
        // table.
        EXPECT_EQ(entries[i].key, g_accels[i].key) << i;
        EXPECT_EQ(entries[i].fVirt, g_accels[i].fVirt) << i;
    }
}

TEST_F(RegisterDocTemplateTest, RegisterStartWritesTheServerAndStartsWithoutWindow) {
    // A stale entry from a program that moved is overwritten.
    WriteString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32", "", "Z:\\old\\place");
    CTestApp app("/regserver");
    app.Start();
    EXPECT_TRUE(app.m_bStartWithoutUI);
    ExpectShellAndSchemes();
    // Compares LocalServer32 with the running program's path, so the stale path written above
    // would fail here if it had been kept.
    ExpectServerEntries();
}

TEST_F(RegisterDocTemplateTest, OleStartOffersTheFactoriesAndWritesNoServerEntries) {
    // Two spellings of an OLE start, which differ in the switch character and in letter case.
    for (const char* pszLine : {"-Embedding", "/AUTOMATION"}) {
        SCOPED_TRACE(pszLine);
        {
            // The inner block ends the application before the next pass makes its own. The
            // registry checks after it read what outlives the application.
            CTestApp app(pszLine);
            app.Start();
            EXPECT_TRUE(app.m_bStartWithoutUI);
            EXPECT_TRUE(app.m_server.IsRegistered());
        }
        ExpectShellAndSchemes();
        // LocalServer32 stands in for the server entries. Nothing in this test may register as a
        // server before this check, or the key would be there for another reason.
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\LocalServer32"));
    }
}

TEST_F(RegisterDocTemplateTest, DesktopMirrorFollowsTheRegistration) {
    {
        // An ordinary start is enough to write the mirror files; they are read after the
        // application is gone.
        CTestApp app("");
        app.Start();
    }
    std::string strEntry = ReadText(CDesktopMirror::DocumentEntryPath("BrelmontTest"));
    // The desktop entries are read outside the emulated system, so they hold the program's path in
    // the host's form.
    std::string strHost = AfxHostPath(Program().c_str());
    EXPECT_EQ(CDesktopMirror::DocumentEntryPath("BrelmontTest"),
              (m_env.DataHome() / "applications/orvanta-brelmonttest.desktop").string());
    // The line break in the pattern pins the end of the line: nothing may follow %f. The entry
    // carries the same /f switch as the shell's open command.
    EXPECT_NE(strEntry.find("Exec=\"" + strHost + "\" \"/f\" %f\n"), std::string::npos) << strEntry;
    EXPECT_NE(strEntry.find("MimeType=application/x-brelmonttest;\n"), std::string::npos) << strEntry;
    EXPECT_NE(strEntry.find("Name=Test Note\n"), std::string::npos) << strEntry;
    std::string strMime = ReadText(CDesktopMirror::MimePackagePath("BrelmontTest"));
    EXPECT_NE(strMime.find("<mime-type type=\"application/x-brelmonttest\">"), std::string::npos) << strMime;
    // The file pattern keeps the extension's letter case from the template string, while the type
    // id is lowered in the MIME name and the file name.
    EXPECT_NE(strMime.find("<glob pattern=\"*.Tst\"/>"), std::string::npos) << strMime;
    std::string strUrl = ReadText(CDesktopMirror::UrlEntryPath("BrelmontTest"));
    // A URL is passed alone, without the /f that goes before a document.
    EXPECT_NE(strUrl.find("Exec=\"" + strHost + "\" %u\n"), std::string::npos) << strUrl;
    EXPECT_NE(strUrl.find("MimeType=x-scheme-handler/tst;\n"), std::string::npos) << strUrl;

    {
        CTestApp app("/unregserver");
        app.Start();
    }
    for (const std::string& strFile :
         {CDesktopMirror::DocumentEntryPath("BrelmontTest"), CDesktopMirror::UrlEntryPath("BrelmontTest"),
          CDesktopMirror::MimePackagePath("BrelmontTest")})
        EXPECT_FALSE(std::filesystem::exists(strFile)) << strFile;
}

TEST_F(RegisterDocTemplateTest, UnregisterRemovesEverythingOfTheProgramAndSparesOthers) {
    {
        CTestApp app("");
        app.Start();
        // Gives the program a profile key in HKEY_CURRENT_USER, so that the cleanup has one to
        // remove. Despite its name the value is expected to go.
        app.WriteProfileInt("Settings", "Kept", 1);
    }
    // Another program whose type id begins with this one's, and one more command of this program.
    std::string strSuite(kSuite);
    // Begins with "BrelmontTest" too, so a cleanup that compared only the beginning of the name
    // would wrongly take it.
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "Schemes\\BrelmontTestPlus0", "ClsID", kOtherClsid);
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "Schemes\\BrelmontTest1", "ClsID", kClsid);
    // Two digits and another letter case: the match has to ignore case and may not stop at a
    // single digit.
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "Schemes\\brelmonttest12", "ClsID", kClsid);
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "URLTypes", "gopher", kOtherClsid);
    // This application never added "tst2". It has to go because its data is this program's class
    // id, here in lower case, so URL types are matched by class id without regard to case.
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "URLTypes", "tst2", "{1c2d3e4f-1111-4222-8333-444455556666}");
    // Leaves another program registered in the suite, which is what keeps the shared suite keys
    // from being removed below.
    WriteString(HKEY_LOCAL_MACHINE, strSuite + "CLSID", kOtherClsid, "BrelmontTestPlus");
    WriteString(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\gopher\\Settings", "x", "1");

    CTestApp app("/unregserver");
    app.Start();
    EXPECT_TRUE(app.m_bStartWithoutUI);

    // The type id, the extension and the class id are the program's three keys under the classes
    // root; their subkeys go with them.
    for (const std::string& strKey :
         {std::string("BrelmontTest"), std::string(".Tst"), std::string("CLSID\\") + kClsid})
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, strKey)) << strKey;
    std::string strProfile = std::string("Software\\Brelmont\\Orvanta\\CurrentVersion\\") + AfxGetAppName();
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, strProfile));
    for (const char* pszKey : {"BrelmontTest0", "BrelmontTest1", "brelmonttest12"})
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, strSuite + "Schemes\\" + pszKey)) << pszKey;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "URLTypes", "tst"), "<none>");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "URLTypes", "tst2"), "<none>");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "CLSID", kClsid), "<none>");

    // What belongs to the other program stays, and so do the suite keys it still needs.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "Schemes\\BrelmontTestPlus0", "ClsID"), kOtherClsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "URLTypes", "gopher"), kOtherClsid);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, strSuite + "CLSID", kOtherClsid), "BrelmontTestPlus");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\General"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta\\CurrentVersion\\gopher"));
}

TEST_F(RegisterDocTemplateTest, UnregisteringTheLastProgramRemovesTheSuiteKeys) {
    {
        // A register start fills the suite with this one program, so the unregister start below is
        // the last to leave.
        CTestApp app("/regserver");
        app.Start();
    }
    // An unrelated maker's key keeps "Software" itself alive.
    WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other\\App", "v", "1");
    CTestApp app("/unregserver");
    app.Start();
    // The cleanup goes up past the suite's key to the maker's, as nothing is left below it in
    // either root.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other\\App"));
    // The removal has to stop below SOFTWARE, which other makers' keys share.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
}

// No program was registered here, so the cleanup also has to cope with entries that don't exist.
TEST_F(RegisterDocTemplateTest, UnregisterKeepsTheMakersKeyWhileAnotherSuiteUsesIt) {
    WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Other Suite", "v", "1");
    WriteString(HKEY_CURRENT_USER, "Software\\Brelmont\\Other Suite", "v", "1");
    CTestApp app("/unregserver");
    app.Start();
    // The suite's key goes while the maker's stays, since "Other Suite" still lies below it. Both
    // roots are tested because each is cleaned up separately.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Orvanta"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont\\Orvanta"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brelmont\\Other Suite"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Brelmont\\Other Suite"));
}
