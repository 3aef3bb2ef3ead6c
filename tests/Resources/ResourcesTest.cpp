// The string module's contract: fixed texts, text forms, and the About and wait dialogs.
#include "platform/kernel/Module.h"

#include "platform/kernel/Path.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Loaded while globals are constructed, as the application object loads the module before any other
// global of the program exists.
const HMODULE g_hEarlyModule = LoadLibrary("Resources.dll");

// Texts longer than 1022 characters come back cut, since the last place of the buffer is for the
// terminating null.
std::string Text(HMODULE hModule, UINT nID) {
    char szBuffer[1023];
    LoadString(hModule, nID, szBuffer, sizeof szBuffer);
    return szBuffer;
}

// Each test takes its own reference to the module in SetUp and gives it back in TearDown, apart
// from the one g_hEarlyModule holds.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hModule = LoadLibrary("Resources.dll");
        ASSERT_NE(m_hModule, nullptr) << "libResources.so beside the test program";
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp has failed, so the handle can still be
        // null here.
        if (m_hModule)
            FreeLibrary(m_hModule);
    }
    HMODULE m_hModule = nullptr;
};

TEST_F(ResourcesTest, FixedTexts) {
    EXPECT_EQ(Text(m_hModule, 1), "Brelmont");
    EXPECT_EQ(Text(m_hModule, 2), "Orvanta");
    EXPECT_EQ(Text(m_hModule, 8), ".Description");
    EXPECT_EQ(Text(m_hModule, 9), "BRELMONT_INCOMING_UPDATE");
}

TEST_F(ResourcesTest, EveryIdOfTheContractExists) {
    for (UINT nID : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u})
        EXPECT_FALSE(Text(m_hModule, nID).empty()) << nID;
}

TEST_F(ResourcesTest, TextFormsOfTheContract) {
    const std::string strEnding = Text(m_hModule, 7);
    EXPECT_EQ(strEnding.size(), 4u);
    // The cast matters: isupper is undefined for a negative char, which a byte above 127 becomes
    // where char is signed.
    for (char ch : strEnding)
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(ch))) << strEnding;

    // These must each be a single name, with no separator or drive colon in it.
    for (UINT nID : {20u, 21u, 22u, 23u, 28u}) {
        const std::string strFolder = Text(m_hModule, nID);
        EXPECT_EQ(strFolder.find_first_of("\\/:"), std::string::npos) << nID << " " << strFolder;
    }
    for (UINT nID : {3u, 4u, 5u, 6u}) {
        const std::string strSwitch = Text(m_hModule, nID);
        for (char ch : strSwitch)
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(ch))) << nID << " " << strSwitch;
        EXPECT_NE(strSwitch[0], '/') << nID;
    }
    // Both inserts must be there, in either order.
    const std::string strTemplate = Text(m_hModule, 25);
    EXPECT_NE(strTemplate.find("%1"), std::string::npos);
    EXPECT_NE(strTemplate.find("%2"), std::string::npos);
    // The switch words differ, without regard to case, since the scan compares them so.
    for (UINT a = 3; a <= 6; ++a)
        for (UINT b = a + 1; b <= 6; ++b)
            EXPECT_NE(strcasecmp(Text(m_hModule, a).c_str(), Text(m_hModule, b).c_str()), 0) << a << " " << b;
}

// Scans in template order and returns the first item with the id, as a pointer into the template's
// own array; null means no such item, which the About test also uses to show that an id is free.
const ORV_DLGITEM* FindItem(const ORV_DLGTEMPLATE* pDialog, UINT nID) {
    for (int i = 0; i < pDialog->nItems; ++i)
        if (pDialog->pItems[i].nID == nID)
            return &pDialog->pItems[i];
    return nullptr;
}

TEST_F(ResourcesTest, AboutBoxHasItsStatics) {
    const ORV_DLGTEMPLATE* pAbout = FindDialogTemplate(m_hModule, 129);
    ASSERT_NE(pAbout, nullptr);
    for (UINT nID : {10u, 11u, 12u, 13u, 104u, 105u}) {
        const ORV_DLGITEM* pItem = FindItem(pAbout, nID);
        // Must be an ASSERT, as the next line reads through the pointer.
        ASSERT_NE(pItem, nullptr) << nID;
        EXPECT_STREQ(pItem->pszClass, "STATIC") << nID;
    }
    // The ids the box adds itself are free.
    EXPECT_EQ(FindItem(pAbout, 103), nullptr);
    EXPECT_EQ(FindItem(pAbout, 65535), nullptr);
}

TEST_F(ResourcesTest, WaitBoxTextIsAFormatForTheName) {
    const ORV_DLGTEMPLATE* pWait = FindDialogTemplate(m_hModule, 130);
    ASSERT_NE(pWait, nullptr);
    const ORV_DLGITEM* pText = FindItem(pWait, 1000);
    ASSERT_NE(pText, nullptr);
    const std::string strFormat = pText->pszText;
    EXPECT_LE(strFormat.size(), 79u); // the box reads at most 79 characters
    const size_t nArg = strFormat.find("%s");
    // Without this stop, npos + 2 would wrap round to 1 and the search below would start near the
    // front of the text.
    ASSERT_NE(nArg, std::string::npos);
    // Exactly one insert and no other conversion.
    EXPECT_EQ(strFormat.find('%', nArg + 2), std::string::npos);
    // The first percent sign must be that of %s: in "Wait for %s" both are at 9, while "%d of %s"
    // gives 0 against 6 and fails.
    EXPECT_EQ(strFormat.find('%'), nArg);
}

// A plain TEST, so no fixture load comes first: only the handle taken before main is used.
TEST(ResourcesLoadTest, LoadsDuringStaticInitialisation) {
    ASSERT_NE(g_hEarlyModule, nullptr);
    EXPECT_EQ(Text(g_hEarlyModule, 1), "Brelmont");
}

TEST(ResourcesLoadTest, LoadsByNameInAnyCaseAndByPath) {
    HMODULE hLower = LoadLibrary("resources.dll");
    ASSERT_NE(hLower, nullptr);
    HMODULE hUpper = LoadLibrary("RESOURCES.DLL");
    // Equal handles show that case is ignored and that a second load yields the module already
    // loaded.
    EXPECT_EQ(hUpper, hLower);
    // GetModuleHandle adds no reference, so the three loads in this test are matched by exactly
    // three frees.
    EXPECT_EQ(GetModuleHandle("Resources.dll"), hLower);
    EXPECT_EQ(Text(hUpper, 2), "Orvanta");

    char szPath[4096];
    ASSERT_GT(GetModuleFileName(hLower, szPath, sizeof szPath), 0u);
    const std::string strPath = szPath;
    EXPECT_EQ(strPath.substr(0, 3), "Z:\\");
    // The module reports the name of the host library, although it was asked for as a DLL.
    EXPECT_EQ(strPath.substr(strPath.rfind('\\') + 1), "libResources.so");
    EXPECT_EQ(access(AfxHostPath(szPath).c_str(), R_OK), 0);

    // By its Windows path beside the program.
    const std::string strByPath = strPath.substr(0, strPath.rfind('\\') + 1) + "Resources.dll";
    HMODULE hByPath = LoadLibrary(strByPath.c_str());
    EXPECT_EQ(hByPath, hLower);

    EXPECT_NE(GetProcAddress(hLower, ORV_RESOURCE_ENTRY_NAME), nullptr);
    EXPECT_TRUE(FreeLibrary(hByPath));
    EXPECT_TRUE(FreeLibrary(hUpper));
    EXPECT_TRUE(FreeLibrary(hLower));
    // The reference taken at static initialisation keeps the module loaded.
    EXPECT_EQ(GetModuleHandle("Resources.dll"), g_hEarlyModule);
    // Reading a text shows the module is still usable after the frees, not merely still listed.
    EXPECT_EQ(Text(g_hEarlyModule, 1), "Brelmont");
}

} // namespace
