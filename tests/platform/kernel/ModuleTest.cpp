// Modules by name, the program's own module, and strings and dialogs from registered tables.
#include "platform/kernel/Module.h"

#include "platform/kernel/Path.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Registers small static resource tables as modules and reads strings and dialogs back through
// their handles, then tries the program's own module, missing modules and entry points. TestModule
// registers the shared table once, and several tests use the handle it returns. The program's
// handle searches the registered tables as well, so a registration is visible beyond the test that
// made it. That is why tests with tables of their own use other string numbers and free the handle
// again.
const ORV_STRINGENTRY g_strings[] = {
    {7001, "Hello, world"},
    {7002, ""},
};
const ORV_DLGITEM g_items[] = {{"STATIC", "x", 5, 0, 0, 1, 2, 3, 4}};
// The last field is the number of items and has to match g_items.
const ORV_DLGTEMPLATE g_dialogs[] = {{7100, 0, 0, 0, 0, 10, 10, "Box", "MS Sans Serif", 8, g_items, 1}};
// The counts 2 and 1 belong to the two arrays and must be changed together with them.
const ORV_RESOURCE_TABLE g_table = {g_strings, 2, g_dialogs, 1};

// The static local registers the table on the first call, whichever test makes it, and returns the
// same handle afterwards. No test may free it, since the others go on using it.
HMODULE TestModule() {
    static HMODULE hModule = AfxRegisterResourceTable(&g_table);
    return hModule;
}

TEST(ModuleTest, LoadStringCutsAtTheBuffer) {
    HMODULE hModule = TestModule();
    ASSERT_NE(hModule, nullptr);
    // The text has 12 characters. Room for 13 holds it with its terminator, room for 12 keeps 11
    // characters, and room for 1 leaves just the terminator.
    struct Case {
        int cchBufferMax;
        const char* pszExpected;
    } cases[] = {{64, "Hello, world"}, {13, "Hello, world"}, {12, "Hello, worl"}, {6, "Hello"}, {1, ""}};
    for (const Case& c : cases) {
        // The buffer is larger than the largest size passed, 64, so the byte right after the given
        // room exists and can be checked for its filler.
        char szBuffer[80];
        std::memset(szBuffer, '#', sizeof szBuffer);
        const int n = LoadString(hModule, 7001, szBuffer, c.cchBufferMax);
        EXPECT_STREQ(szBuffer, c.pszExpected) << c.cchBufferMax;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.pszExpected))) << c.cchBufferMax;
        // Nothing is written past the given room.
        EXPECT_EQ(szBuffer[c.cchBufferMax], '#') << c.cchBufferMax;
    }
}

TEST(ModuleTest, LoadStringGivesNothingForMissingIdsAndHandles) {
    // The old content shows that a failed load empties the buffer rather than leaving it as it
    // was.
    char szBuffer[16] = "stale";
    SetLastError(0);
    EXPECT_EQ(LoadString(TestModule(), 7999, szBuffer, sizeof szBuffer), 0);
    EXPECT_STREQ(szBuffer, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    std::strcpy(szBuffer, "stale");
    EXPECT_EQ(LoadString(nullptr, 7001, szBuffer, sizeof szBuffer), 0);
    EXPECT_STREQ(szBuffer, "");
    // With no room at all not even a terminator fits, so only the return value is checked.
    EXPECT_EQ(LoadString(TestModule(), 7001, szBuffer, 0), 0);

    // A handle that is no module is refused, not followed.
    int nNotAModule = 0;
    // The address of a local variable is a valid pointer but was never given out as a module.
    EXPECT_EQ(LoadString(reinterpret_cast<HINSTANCE>(&nNotAModule), 7001, szBuffer, sizeof szBuffer), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FindDialogTemplate(reinterpret_cast<HINSTANCE>(&nNotAModule), 7100), nullptr);
}

TEST(ModuleTest, FreedHandleIsNoLongerUsed) {
    // The strings and the table are static, so they outlive the registration that points to them.
    static const ORV_STRINGENTRY strings[] = {{7600, "short-lived"}};
    static const ORV_RESOURCE_TABLE table = {strings, 1, nullptr, 0};
    HMODULE hModule = AfxRegisterResourceTable(&table);
    char szBuffer[32];
    ASSERT_EQ(LoadString(hModule, 7600, szBuffer, sizeof szBuffer), 11);
    EXPECT_TRUE(FreeLibrary(hModule));
    EXPECT_EQ(LoadString(hModule, 7600, szBuffer, sizeof szBuffer), 0);
    // The program's handle searches registered tables, so it must lose the string together with
    // the freed module.
    EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 7600, szBuffer, sizeof szBuffer), 0);
    // The first call used the handle up, so freeing it again fails.
    EXPECT_FALSE(FreeLibrary(hModule));
}

TEST(ModuleTest, DialogTemplatesByNumber) {
    const ORV_DLGTEMPLATE* pDialog = FindDialogTemplate(TestModule(), 7100);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_STREQ(pDialog->pszCaption, "Box");
    EXPECT_EQ(FindDialogTemplate(TestModule(), 7101), nullptr);
    // Null does not stand for the program in this lookup, unlike in GetModuleHandle and
    // GetModuleFileName.
    EXPECT_EQ(FindDialogTemplate(nullptr, 7100), nullptr);
}

TEST(ModuleTest, ProgramHandleFindsRegisteredTables) {
    // Called for its effect: the table has to be registered even when this test runs alone.
    TestModule();
    HMODULE hProgram = GetModuleHandle(nullptr);
    ASSERT_NE(hProgram, nullptr);
    char szBuffer[32];
    EXPECT_EQ(LoadString(hProgram, 7001, szBuffer, sizeof szBuffer), 12);
    EXPECT_NE(FindDialogTemplate(hProgram, 7100), nullptr);
}

TEST(ModuleTest, MissingModuleGivesNullHandle) {
    for (const char* pszName :
         {"NoSuchModule.dll", "Z:\\no\\where\\Resources.dll", "C:\\x\\Resources.dll", ""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(pszName), nullptr) << pszName;
        // The empty name is a bad argument, while the other names are well formed but lead to no
        // module.
        EXPECT_EQ(GetLastError(),
                  static_cast<DWORD>(*pszName ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_PARAMETER))
            << pszName;
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    int nNotAModule = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&nNotAModule)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ModuleTest, ProgramFileNameInWindowsForm) {
    char szExe[4096];
    // readlink writes no terminator, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    ASSERT_GT(n, 0);
    const std::string strExpected = AfxWindowsPath(std::string(szExe, static_cast<size_t>(n)));
    ASSERT_EQ(strExpected.substr(0, 3), "Z:\\");

    char szName[MAX_PATH * 4];
    // On success the return value is the length without the terminator.
    EXPECT_EQ(GetModuleFileName(nullptr, szName, sizeof szName), strExpected.size());
    EXPECT_EQ(std::string(szName), strExpected);
    EXPECT_EQ(GetModuleFileName(GetModuleHandle(nullptr), szName, sizeof szName), strExpected.size());
    // A registered table lives in the program.
    EXPECT_EQ(GetModuleFileName(TestModule(), szName, sizeof szName), strExpected.size());

    // Too small: cut, terminated, the buffer size returned and the shortage reported.
    char szSmall[8];
    SetLastError(0);
    // Eight bytes hold 7 characters and the terminator. The return value is 8 rather than 7, which
    // lets a caller tell a cut name from one that fits.
    EXPECT_EQ(GetModuleFileName(nullptr, szSmall, sizeof szSmall), sizeof szSmall);
    EXPECT_EQ(std::string(szSmall), strExpected.substr(0, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(ModuleTest, ProcAddressLookups) {
    HMODULE hProgram = GetModuleHandle(nullptr);
    // A C library function can be found through the program's handle, because it is loaded into
    // the process.
    EXPECT_NE(GetProcAddress(hProgram, "malloc"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(hProgram, "OrvantaNoSuchEntryPoint"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // A registered table holds resources only, so it offers no entry points, not even those of the
    // program around it.
    EXPECT_EQ(GetProcAddress(TestModule(), "malloc"), nullptr);
    // A number in place of a name asks for an entry point by ordinal, which finds nothing here.
    EXPECT_EQ(GetProcAddress(hProgram, MAKEINTRESOURCE(1)), nullptr);
}

TEST(ModuleTest, LoadStringFromManyThreads) {
    // The table is registered before the threads start, so they share a handle that stays valid
    // throughout.
    HMODULE hModule = TestModule();
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed. The counts are read after the
    // joins.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                char szBuffer[32];
                if (LoadString(hModule, 7001, szBuffer, sizeof szBuffer) != 12 ||
                    std::strcmp(szBuffer, "Hello, world") != 0)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    // Registering further tables meanwhile must not disturb the readers.
    static const ORV_STRINGENTRY extra[] = {{7500, "extra"}};
    static const ORV_RESOURCE_TABLE extraTable = {extra, 1, nullptr, 0};
    // Each pass adds a module and removes it while the readers are looking up strings in another
    // one.
    for (int i = 0; i < 50; ++i)
        FreeLibrary(AfxRegisterResourceTable(&extraTable));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
