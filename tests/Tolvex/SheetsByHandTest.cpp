// The real gopher program driven as a person does: every item of a pygopherd directory selected and saved
// to disk from the Edit menu by keyboard, and a box of the Options sheet ticked with the mouse and read
// back from the registry by this process.
#include "framework/OleBase/RegistryKey.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits, at most the bound, until the condition holds.
bool WaitUntil(const std::function<bool()>& done, int nSeconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

class SheetsByHandTest : public IsolatedTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_display.Started()) << m_display.GetError();
        m_pServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
        setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "boxes.log").c_str(), 1);
        setenv("ORVANTA_TRACE", "1", 1);
    }
    std::filesystem::path TraceFile() const { return m_env.Root() / "trace.log"; }
    // Whether the program has shown a complete reply for the selector (its trace says so).
    bool Shown(const std::string& strSelector) const { return ShownReplies(TraceFile(), strSelector) > 0; }
    void StartGopher(const std::string& strPath) {
        m_nMain = StartGopherWindow(
            m_pGopher, "gopher://127.0.0.1:" + std::to_string(m_pServer->GetPort()) + strPath, TraceFile());
        ASSERT_NE(m_nMain, 0u);
    }

    CXvfbDisplay m_display;
    std::unique_ptr<CPygopherd> m_pServer;
    std::unique_ptr<CChildProcess> m_pGopher;
    unsigned long m_nMain = 0;
};

} // namespace

TEST_F(SheetsByHandTest, TheSelectedItemsAreSavedAndAnOptionIsChangedByHand) {
    CRegistryKey settings(HKEY_CURRENT_USER,
                          CString("Software\\Brelmont\\Orvanta\\CurrentVersion\\gopher\\Settings"));
    settings.WriteDWORD("ConfirmFileSave", 0);
    ASSERT_NO_FATAL_FAILURE(StartGopher("/1/"));
    ASSERT_TRUE(WaitUntil([&] { return Shown("/"); })) << ReadWholeFile(TraceFile());

    // The root lists about, docs, files and pic: all of them selected, then Edit > Save To Disk. The two
    // directories are passed over; the text and the picture go into the download folder.
    ASSERT_TRUE(CXdotool::Keys({"ctrl+a", "alt+e", "s"}));
    const std::filesystem::path downloads = m_env.DataHome() / "Orvanta" / "Download";
    const std::string strPicture("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    EXPECT_TRUE(WaitUntil([&] {
        return ReadWholeFile(downloads / "about.txt") == g_gopherAboutText &&
               ReadWholeFile(downloads / "pic.gif") == strPicture;
    })) << m_pServer->GetLog();
    size_t nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(downloads))
        nFiles += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(nFiles, 2u);

    // View > Options by keyboard opens the sheet on its Notification page.
    const CString strGeneral("Software\\Brelmont\\Orvanta\\CurrentVersion\\General");
    CRegistryKey general(HKEY_CURRENT_USER, strGeneral);
    const char* const names[] = {"NotifyFlashIcon", "NotifyRestoreApp", "NotifyPlaySound", "NotifyAfterEach"};
    std::vector<DWORD> before;
    for (const char* pszName : names)
        before.push_back(general.ReadDWORD(pszName));
    // Written again by OK whatever it holds: taken away first, it tells when the sheet has applied.
    HKEY hKey = general.Open();
    RegDeleteValue(hKey, "NotifyAfterEach");
    general.Close(hKey);
    ASSERT_TRUE(CXdotool::Keys({"alt+v", "o"}));
    const unsigned long nSheet = CXdotool::WaitForWindow("^Gopher Property Sheet$");
    ASSERT_NE(nSheet, 0u);
    const std::optional<CScreenRect> sheet = CXdotool::Geometry(nSheet);
    ASSERT_TRUE(sheet.has_value());
    // The first box of the Notification page, "Flash Icon", sits at the page's top left, below the tabs
    // and its group's label: a click there ticks it (and gives the sheet the keyboard), Return is OK.
    ASSERT_TRUE(CXdotool::Click(sheet->x + 34, sheet->y + 67));
    ASSERT_TRUE(CXdotool::WaitForFocus(nSheet));
    ASSERT_TRUE(CXdotool::Keys({"Return"}));
    ASSERT_TRUE(CXdotool::WaitForNoWindow("^Gopher Property Sheet$"));
    EXPECT_TRUE(WaitUntil([&] {
        CRegistryKey readBack(HKEY_CURRENT_USER, strGeneral);
        return readBack.ValueExists(CString("NotifyAfterEach"));
    }));
    // The box clicked holds the opposite of what it held; OK wrote every other value as it was.
    EXPECT_EQ(general.ReadDWORD(names[0]), before[0] ? 0u : 1u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(general.ReadDWORD(names[i]), before[i]) << names[i];
    EXPECT_EQ(ReadWholeFile(m_env.Root() / "boxes.log"), "");
}
