// CWinApp's profile: the registry key it lives under, typed values, defaults, and no INI fallback.
#include "platform/docview/WinApp.h"

#include "platform/registry/Registry.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reads and writes profile values through an application named "web" and checks the results
// against the registry itself. SetRegistryKey has to come before any write, since without a key
// reads return their defaults and writes fail. The key path is built from Software, the given key,
// the application name and the section, and the fixture's helpers open such paths directly to see
// types, raw bytes and missing keys.
class CProfileApp : public CWinApp {
public:
    CProfileApp() : CWinApp("web") {}
};

class WinAppProfileTest : public IsolatedTest {
protected:
    // The value's type and bytes as the registry holds them; type REG_NONE when missing.
    static std::vector<BYTE> Stored(const char* pszKey, const char* pszName, DWORD& dwType) {
        dwType = REG_NONE;
        HKEY hKey = nullptr;
        // The key is opened and not created, so looking for it cannot bring it into being.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return {};
        // Room for the short values used here. A longer value makes the query fail and reads as
        // empty.
        BYTE data[64];
        DWORD cbData = sizeof data;
        LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, &dwType, data, &cbData);
        RegCloseKey(hKey);
        return lResult == ERROR_SUCCESS ? std::vector<BYTE>(data, data + cbData) : std::vector<BYTE>();
    }
    static bool KeyExists(const char* pszKey) {
        HKEY hKey = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        RegCloseKey(hKey);
        return true;
    }

    CProfileApp m_app;
};

// The capitals differ from the key the tests set, so finding the values also shows that key names
// ignore case.
const char kSettings[] = "SOFTWARE\\BRELMONT\\Orvanta\\CurrentVersion\\web\\Settings";

TEST_F(WinAppProfileTest, WithoutARegistryKeyReadsGiveDefaultsAndWritesFail) {
    EXPECT_EQ(nullptr, m_app.m_pszRegistryKey);
    EXPECT_EQ(7u, m_app.GetProfileInt("Settings", "Wizard", 7));
    EXPECT_EQ(CString("dflt"), m_app.GetProfileString("Settings", "Name", "dflt"));
    EXPECT_EQ(CString(), m_app.GetProfileString("Settings", "Name"));
    EXPECT_FALSE(m_app.WriteProfileInt("Settings", "Wizard", 1));
    EXPECT_FALSE(m_app.WriteProfileString("Settings", "Name", "x"));
    BYTE data[1] = {1};
    EXPECT_FALSE(m_app.WriteProfileBinary("Settings", "Bars", data, 1));
    // A failed write must not fall back to a key made from the application name alone.
    EXPECT_FALSE(KeyExists("Software\\web"));
}

TEST_F(WinAppProfileTest, ValuesLiveUnderTheRegistryKeyWithTheirTypes) {
    char szKey[] = "Brelmont\\Orvanta\\CurrentVersion";
    m_app.SetRegistryKey(szKey);
    szKey[0] = 'X'; // the application keeps its own copy
    EXPECT_STREQ("Brelmont\\Orvanta\\CurrentVersion", m_app.m_pszRegistryKey);

    // As a DWORD, -5 is 0xFFFFFFFB, stored low byte first as FB FF FF FF.
    ASSERT_TRUE(m_app.WriteProfileInt("Settings", "Wizard", -5));
    ASSERT_TRUE(m_app.WriteProfileString("Settings", "Home", "Z:\\home"));
    const BYTE bars[] = {1, 0, 2};
    // The parameter is not const, hence the cast.
    ASSERT_TRUE(m_app.WriteProfileBinary("Settings", "Bars", const_cast<BYTE*>(bars), 3));

    struct {
        const char* pszName;
        DWORD dwType;
        std::vector<BYTE> data;
    } const cases[] = {
        {"Wizard", REG_DWORD, {0xFB, 0xFF, 0xFF, 0xFF}},
        {"Home", REG_SZ, {'Z', ':', '\\', 'h', 'o', 'm', 'e', 0}},
        {"Bars", REG_BINARY, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        DWORD dwType = 0;
        // The string is expected with its terminating zero: seven characters of "Z:\home" and one
        // more byte.
        EXPECT_EQ(c.data, Stored(kSettings, c.pszName, dwType)) << c.pszName;
        EXPECT_EQ(c.dwType, dwType) << c.pszName;
    }

    // Section and entry names match in any case. The function returns a UINT, so the cast is
    // needed to get -5 back.
    EXPECT_EQ(-5, static_cast<int>(m_app.GetProfileInt("settings", "WIZARD", 0)));
    EXPECT_EQ(CString("Z:\\home"), m_app.GetProfileString("Settings", "home", "d"));
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(m_app.GetProfileBinary("Settings", "Bars", &pData, &nBytes));
    // The caller owns the returned buffer and has to free it as an array.
    std::unique_ptr<BYTE[]> owned(pData);
    EXPECT_EQ(std::vector<BYTE>(bars, bars + 3), std::vector<BYTE>(pData, pData + nBytes));
}

TEST_F(WinAppProfileTest, MissingOrMistypedValuesGiveTheDefaultAndReadsCreateNothing) {
    m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
    EXPECT_EQ(3u, m_app.GetProfileInt("Missing", "Value", 3));
    EXPECT_EQ(CString("d"), m_app.GetProfileString("Missing", "Value", "d"));
    // Both outputs start with junk, so the checks below show that a failed read resets them to
    // null and 0.
    LPBYTE pData = reinterpret_cast<LPBYTE>(&pData);
    UINT nBytes = 9;
    EXPECT_FALSE(m_app.GetProfileBinary("Missing", "Value", &pData, &nBytes));
    EXPECT_EQ(nullptr, pData);
    EXPECT_EQ(0u, nBytes);
    // Reading a missing section has to leave the registry as it was.
    EXPECT_FALSE(KeyExists("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\Missing"));

    ASSERT_TRUE(m_app.WriteProfileString("Settings", "Text", "12"));
    ASSERT_TRUE(m_app.WriteProfileInt("Settings", "Number", 12));
    // The stored text "12" is not converted to a number: the type does not match, so the default 4
    // comes back.
    EXPECT_EQ(4u, m_app.GetProfileInt("Settings", "Text", 4));
    EXPECT_EQ(CString("d"), m_app.GetProfileString("Settings", "Number", "d"));
    // Binary reads are just as strict and refuse a string value.
    EXPECT_FALSE(m_app.GetProfileBinary("Settings", "Text", &pData, &nBytes));
}

TEST_F(WinAppProfileTest, NullValueRemovesTheEntryAndNullEntryTheSection) {
    m_app.SetRegistryKey("Brelmont\\Orvanta\\CurrentVersion");
    ASSERT_TRUE(m_app.WriteProfileString("History List", "HistoryList0", "a"));
    ASSERT_TRUE(m_app.WriteProfileString("History List", "HistoryList1", "b"));
    EXPECT_TRUE(m_app.WriteProfileString("History List", "HistoryList0", nullptr));
    // The default "gone" shows that the entry was removed and not merely emptied, which would give
    // "".
    EXPECT_EQ(CString("gone"), m_app.GetProfileString("History List", "HistoryList0", "gone"));
    EXPECT_EQ(CString("b"), m_app.GetProfileString("History List", "HistoryList1"));
    // A null entry name deletes the whole section with the "HistoryList1" still in it, while the
    // application's own key stays.
    EXPECT_TRUE(m_app.WriteProfileString("History List", nullptr, nullptr));
    EXPECT_FALSE(KeyExists("Software\\Brelmont\\Orvanta\\CurrentVersion\\web\\History List"));
    EXPECT_TRUE(KeyExists("Software\\Brelmont\\Orvanta\\CurrentVersion\\web"));
}

} // namespace
