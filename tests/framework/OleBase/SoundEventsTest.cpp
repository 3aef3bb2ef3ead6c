// Sound-event registration in the "AppEvents" layout and under "Control Panel\Sounds", and the stop of
// the flash timer.
#include "framework/OleBase/SoundEvents.h"

#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/kernel/Module.h"
#include "platform/registry/Registry.h"
#include "platform/user/WinUser.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives RegisterSoundEvent and StopFlashing, then reads the registry or the timer state back.
// Which layout a registration uses turns on whether an AppEvents key exists under
// HKEY_CURRENT_USER, so the registration tests create or remove that key first. SetUp registers
// this string table and writes HomePath, because the expected names and sound paths are built from
// both. The reading helpers open keys without creating them, since a key made by a check would
// disturb the layout being tested.
const ORV_STRINGENTRY g_strings[] = {
    {1, "Brelmont"}, {2, "Orvanta"}, {21, "Application Extensions"}, {28, "Sounds"}};
// The 4 is the number of entries in g_strings and is kept by hand, so the two must change
// together.
const ORV_RESOURCE_TABLE g_table = {g_strings, 4, nullptr, 0};

const char* const kScheme = "AppEvents\\Schemes\\Apps\\Orvanta\\OrvantaDownloadComplete";
const char* const kLabel = "AppEvents\\EventLabels\\OrvantaDownloadComplete";
const char* const kSounds = "Control Panel\\Sounds";

bool KeyExists(const std::string& strPath) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

// A string value read without creating anything; "<missing>" when the key or value is absent.
std::string Value(const std::string& strPath, const char* pszName = "") {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strPath.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "<missing>";
    char szData[1024] = {};
    // One byte is held back so that the zero-filled buffer still ends in a NUL when the stored
    // data has none. Data over 1023 bytes makes the query fail and reads as "<missing>".
    DWORD cb = sizeof szData - 1;
    LONG lResult = RegQueryValueEx(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(szData), &cb);
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS ? std::string(szData) : "<missing>";
}

// An ASSERT that fails here ends only this helper, not the test that called it.
void SetDefault(const std::string& strPath, const char* pszText) {
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, strPath.c_str(), &hKey));
    // The length of REG_SZ data counts the terminating NUL: the 20 characters of
    // "Z:\home\ann\mine.wav" are stored as 21 bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText),
                                           static_cast<DWORD>(std::string(pszText).size() + 1)));
    RegCloseKey(hKey);
}

class SoundEventsTest : public IsolatedTest {
protected:
    void SetUp() override {
        g_hResourceModule = AfxRegisterResourceTable(&g_table);
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        // A sound given without a folder is expected below this path, in "Application
        // Extensions\Sounds".
        general.WriteString("HomePath", "Z:\\home\\ann\\Orvanta");
    }
    static void UseAppEvents() {
        HKEY hKey = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, "AppEvents", &hKey));
        RegCloseKey(hKey);
    }
    static void UseControlPanel() {
        // The result is ignored because the key may not exist at all; the check that follows
        // decides whether the layout is ready.
        RegDeleteKey(HKEY_CURRENT_USER, "AppEvents");
        ASSERT_FALSE(KeyExists("AppEvents"));
    }
};

TEST_F(SoundEventsTest, AppEventsLayoutWithoutADefaultFile) {
    UseAppEvents();
    RegisterSoundEvent("DownloadComplete", "Download Complete", "");

    EXPECT_TRUE(KeyExists(std::string(kScheme) + "\\.current"));
    EXPECT_TRUE(KeyExists(std::string(kScheme) + "\\.default"));
    // No file: the keys exist with no sound in them.
    EXPECT_EQ("<missing>", Value(std::string(kScheme) + "\\.current"));
    // Value gives the same answer for an absent key and an absent value, so the KeyExists checks
    // above are needed to tell them apart.
    EXPECT_EQ("<missing>", Value(std::string(kScheme) + "\\.default"));
    EXPECT_EQ("Download Complete", Value(kLabel));
    EXPECT_FALSE(KeyExists(kSounds));
}

TEST_F(SoundEventsTest, AppEventsLayoutKeepsTheUsersSoundAndRewritesTheLabel) {
    UseAppEvents();
    RegisterSoundEvent("DownloadComplete", "Download Complete", "ding.wav");
    const std::string strDefaultFile = "Z:\\home\\ann\\Orvanta\\Application Extensions\\Sounds\\ding.wav";
    EXPECT_EQ(strDefaultFile, Value(std::string(kScheme) + "\\.current"));
    EXPECT_EQ(strDefaultFile, Value(std::string(kScheme) + "\\.default"));

    // Plays the part of a user who picked another sound, so the next registration has something to
    // preserve.
    SetDefault(std::string(kScheme) + "\\.current", "Z:\\home\\ann\\mine.wav");
    RegisterSoundEvent("DownloadComplete", "Finished", "Z:\\other\\bell.wav");
    EXPECT_EQ("Z:\\home\\ann\\mine.wav", Value(std::string(kScheme) + "\\.current"));
    EXPECT_EQ(strDefaultFile, Value(std::string(kScheme) + "\\.default"));
    EXPECT_EQ("Finished", Value(kLabel));

    // A missing key is made again, with a file given with its folder kept as it is.
    RegDeleteKey(HKEY_CURRENT_USER, (std::string(kScheme) + "\\.default").c_str());
    RegisterSoundEvent("DownloadComplete", "Finished", "Z:\\other\\bell.wav");
    EXPECT_EQ("Z:\\other\\bell.wav", Value(std::string(kScheme) + "\\.default"));
    EXPECT_EQ("Z:\\home\\ann\\mine.wav", Value(std::string(kScheme) + "\\.current"));
}

TEST_F(SoundEventsTest, ControlPanelLayoutWhenAppEventsIsMissing) {
    UseControlPanel();
    RegisterSoundEvent("DownloadComplete", "Download Complete", "");
    RegisterSoundEvent("TransferFailed", "Transfer Failed", "buzz.wav");

    // The format is file, comma, product name, space, label; with no file the text starts at the
    // comma.
    EXPECT_EQ(",Orvanta Download Complete", Value(kSounds, "OrvantaDownloadComplete"));
    EXPECT_EQ("Z:\\home\\ann\\Orvanta\\Application Extensions\\Sounds\\buzz.wav,Orvanta Transfer Failed",
              Value(kSounds, "OrvantaTransferFailed"));
    // Had the registration created AppEvents itself, later calls would find that key and change
    // layout.
    EXPECT_FALSE(KeyExists("AppEvents"));

    // The value is the user's from then on, label included.
    RegisterSoundEvent("DownloadComplete", "Renamed", "Z:\\x.wav");
    EXPECT_EQ(",Orvanta Download Complete", Value(kSounds, "OrvantaDownloadComplete"));
}

TEST_F(SoundEventsTest, StopFlashingKillsTheRunningTimerOnce) {
    struct CTimerCallback {
        static void Tick(HWND, UINT, UINT_PTR, DWORD) {}
    };
    // Without a window SetTimer ignores the id passed in and returns a new one, so the returned
    // value is what has to be stored and killed.
    UINT_PTR nTimer = SetTimer(nullptr, 0, 1000, CTimerCallback::Tick);
    ASSERT_NE(0u, nTimer);
    g_nFlashTimer = static_cast<UINT>(nTimer);

    StopFlashing();
    EXPECT_EQ(0u, g_nFlashTimer);
    EXPECT_FALSE(KillTimer(nullptr, nTimer)); // already gone

    StopFlashing(); // nothing runs: nothing to do
    EXPECT_EQ(0u, g_nFlashTimer);
}

} // namespace
