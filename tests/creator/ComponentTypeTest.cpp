// The installed component types as the registry lists them: extension search, class key, and the
// types left out.
#include "creator/ComponentType.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the registry with suite programs and checks which of them CComponentType::LoadInstalled
// returns, and with what fields. RegisterProgram builds a program's keys through SetValue, which
// creates the key if needed and writes one string value; a null value name means the key's default
// value. The registry is the only link between setup and check, so registration has to come before
// the load. A failed ASSERT inside SetValue ends that helper but not the test that called it, so
// such a failure is reported while later steps still run.
void SetValue(HKEY hRoot, const std::string& strKey, const char* pszName, const std::string& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hRoot, strKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                            static_cast<DWORD>(strValue.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
}

// Holds one value per program: the value's name is the class id and its data is the program's type
// id.
const char* const kSuiteClsid = "SOFTWARE\\Brelmont\\Orvanta\\CurrentVersion\\CLSID";
const char* const kWebId = "{39347180-5896-11CE-9CD1-0000C03A4A87}";
const char* const kGopherId = "{974D3FDC-C450-4214-A6C6-83BA982C4449}";
const char* const kArchieId = "{2C293719-E455-461E-BC89-07D5F42118C1}";
const char* const kPlexarId = "{0F33C62A-E87D-4106-83B4-D1817838741A}";

// One suite program as the framework's registration leaves it.
void RegisterProgram(const char* pszClassId, const char* pszProgId, const char* pszExtension,
                     const char* pszName) {
    SetValue(HKEY_LOCAL_MACHINE, kSuiteClsid, pszClassId, pszProgId);
    // A null extension leaves out the key that LoadInstalled needs to find the program's
    // extension.
    if (pszExtension)
        SetValue(HKEY_CLASSES_ROOT, pszExtension, nullptr, pszProgId);
    // A null name leaves out the whole class key, with its server and icon entries, not just the
    // display name.
    if (pszName) {
        const std::string strClass = std::string("CLSID\\") + pszClassId;
        SetValue(HKEY_CLASSES_ROOT, strClass, nullptr, pszName);
        SetValue(HKEY_CLASSES_ROOT, strClass + "\\LocalServer32", nullptr,
                 std::string("Z:\\bin\\") + pszProgId);
        SetValue(HKEY_CLASSES_ROOT, strClass + "\\DefaultIcon", nullptr,
                 std::string("Z:\\bin\\") + pszProgId + ",0");
    }
}

class ComponentTypeTest : public IsolatedTest {};

} // namespace

TEST_F(ComponentTypeTest, NothingIsListedWithoutTheSuiteKey) {
    EXPECT_TRUE(CComponentType::LoadInstalled().empty());
}

TEST_F(ComponentTypeTest, ListsEachProgramWithItsExtensionAndClassEntries) {
    RegisterProgram(kWebId, "BrelmontWeb", ".web", "Orvanta Web Page");
    RegisterProgram(kGopherId, "BrelmontGopher", ".gop", "Orvanta Gopher Directory");
    // A program without an extension and one without a class key are not offered.
    RegisterProgram(kArchieId, "BrelmontArchie", nullptr, "Orvanta Archie Query");
    RegisterProgram(kPlexarId, "BrelmontPlexar", ".tsl", nullptr);
    // A key whose default value only contains the type id does not count.
    SetValue(HKEY_CLASSES_ROOT, ".webx", nullptr, "BrelmontWebX");

    const std::vector<CComponentType> types = CComponentType::LoadInstalled();
    // Three programs are registered under the suite key in full or in part besides the gopher one,
    // but only web and gopher are complete. The ASSERT also guards the indexing below.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].m_strClassId, kWebId);
    EXPECT_EQ(types[0].m_strTypeName, "Orvanta Web Page");
    EXPECT_EQ(types[0].m_strExtension, ".web");
    EXPECT_EQ(types[0].m_strServer, "Z:\\bin\\BrelmontWeb");
    EXPECT_EQ(types[0].m_strIcon, "Z:\\bin\\BrelmontWeb,0");
    EXPECT_EQ(types[1].m_strClassId, kGopherId);
    EXPECT_EQ(types[1].m_strExtension, ".gop");
    EXPECT_EQ(types[1].m_strTypeName, "Orvanta Gopher Directory");
}

TEST_F(ComponentTypeTest, TheFirstExtensionInKeyOrderWins) {
    RegisterProgram(kWebId, "BrelmontWeb", ".web", "Orvanta Web Page");
    // Written after .web but sorted before it, so the expected .htm shows that key order decides
    // and not the order of registration. The program still yields one entry, not one per
    // extension.
    SetValue(HKEY_CLASSES_ROOT, ".htm", nullptr, "BrelmontWeb");
    const std::vector<CComponentType> types = CComponentType::LoadInstalled();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].m_strExtension, ".htm");
}
