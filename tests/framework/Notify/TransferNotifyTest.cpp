// Transfer notification: the "General" values decide on raising, flashing, sound, history and opening.
#include "framework/Notify/TransferNotify.h"

#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SoundEvents.h"
#include "framework/OleBase/SuiteModule.h"
#include "framework/Summary/SummaryWnd.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/sound/Sound.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMainFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The second string is also the word that starts the event names in the registry keys and values
// below.
const ORV_STRINGENTRY g_strings[] = {{1, "Brelmont"}, {2, "Orvanta"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 2, nullptr, 0};

class CNotifyApp : public CWinApp {
public:
    // No WinMain runs in a test to fill in the instance handle, so the constructor does it.
    CNotifyApp() : CWinApp("web") { m_hInstance = GetModuleHandle(nullptr); }
};

// Replaces the two programs a notification can start, the sound player and the file opener, with
// hooks that record the command line and report success. No test here plays a sound or opens a
// file for real.
class TransferNotifyTest : public IsolatedTest {
protected:
    void SetUp() override {
        g_hResourceModule = AfxRegisterResourceTable(&g_table);
        AfxSetSoundProcessStarter([this](LPCSTR lpsz, DWORD* pdw) {
            // Only the last argument, the sound file, is kept; the player and its options may
            // change without touching the tests.
            m_sounds.push_back(AfxSplitCommandLine(lpsz).back());
            *pdw = 0;
            return TRUE;
        });
        SetFileOpenerStarter([this](LPCSTR lpsz) {
            // The whole argument list is kept, so that a test can check the opener as well as the
            // file.
            m_opened.push_back(AfxSplitCommandLine(lpsz));
            return TRUE;
        });
    }
    void TearDown() override {
        // The flash timer is global. Stopping it here covers a test that ended early on a failed
        // assertion and would otherwise leave it running for the next one.
        StopFlashing();
        AfxSetSoundProcessStarter(nullptr);
        SetFileOpenerStarter(nullptr);
        if (m_pFrame) {
            // The application outlives the frame, so its pointer is cleared before the frame
            // deletes itself.
            m_app.m_pMainWnd = nullptr;
            m_pFrame->DestroyWindow(); // the frame deletes itself
            m_pFrame = nullptr;
        }
    }
    // Writes one "General" value for the current user. Call it before the notification that should
    // obey it.
    static void Set(const char* pszName, DWORD dw) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD(pszName, dw);
    }
    // The fresh registry has "AppEvents"; without it the sounds live under "Control Panel\Sounds".
    static void UseControlPanel() {
        RegDeleteKey(HKEY_CURRENT_USER, "AppEvents");
        CRegistryKey user(HKEY_CURRENT_USER, CString());
        // A failed ASSERT in a helper leaves only the helper; the test is marked as failed but
        // still runs on.
        ASSERT_FALSE(user.SubKeyExists("AppEvents"));
    }
    // A real sound file for every event, in the "Control Panel\Sounds" layout.
    std::string GiveSounds() {
        UseControlPanel();
        const std::string strFile = (m_env.Root() / "ding.wav").string();
        // Four bytes are enough, since the hook only records the file name and nothing decodes the
        // sound.
        std::ofstream(strFile) << "RIFF";
        CRegistryKey sounds(HKEY_CURRENT_USER, "Control Panel\\Sounds");
        for (const char* psz : {"DownloadComplete", "UploadComplete", "TransferFailed"})
            sounds.WriteString(CString("Orvanta") + psz, CString(AfxWindowsPath(strFile)) + ",Orvanta Sound");
        // The registry received the Windows path, but the caller gets the host path, which is the
        // form expected at the end of the player's command line.
        return strFile;
    }
    CString MakeFile(const char* pszName, const std::string& strBody, bool bExecutable = false) {
        const std::filesystem::path path = m_env.Root() / pszName;
        // The temporary stream is closed at the end of the statement, so the contents are on disk
        // before the permissions change and before the path is used.
        std::ofstream(path) << strBody;
        if (bExecutable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return CString(AfxWindowsPath(path.string()));
    }
    // For the tests that need a real main window; TearDown destroys it. The Qt application has to
    // exist before the frame is created.
    void MakeMainWindow() {
        EnsureQtTestApp();
        m_pFrame = new CFrameWnd;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "Main"));
        m_pFrame->ShowWindow(SW_SHOW);
        m_app.m_pMainWnd = m_pFrame;
    }
    CNotifyApp m_app;
    // Not owned through this pointer: the frame deletes itself when destroyed, so it is never
    // deleted here.
    CFrameWnd* m_pFrame = nullptr;
    std::vector<std::string> m_sounds;
    std::vector<std::vector<std::string>> m_opened;
};

TEST_F(TransferNotifyTest, SoundFileInTheAppEventsLayout) {
    CRegistryKey user(HKEY_CURRENT_USER, CString());
    user.CreateSubKey("AppEvents\\Schemes\\Apps\\Orvanta\\OrvantaDownloadComplete\\.current");
    CRegistryKey current(HKEY_CURRENT_USER,
                         "AppEvents\\Schemes\\Apps\\Orvanta\\OrvantaDownloadComplete\\.current");
    // In this layout the file is the default value of the event's ".current" key, without a label
    // after it.
    current.WriteDefaultString("Z:\\snd\\done.wav");
    EXPECT_EQ(GetSoundEventFile("DownloadComplete"), "Z:\\snd\\done.wav");
    // An event never registered reads empty and creates nothing.
    EXPECT_EQ(GetSoundEventFile("UploadComplete"), "");
    // Looking up a missing event must not leave a key behind.
    EXPECT_FALSE(user.SubKeyExists("AppEvents\\Schemes\\Apps\\Orvanta\\OrvantaUploadComplete"));
}

TEST_F(TransferNotifyTest, SoundFileInTheControlPanelLayout) {
    UseControlPanel();
    CRegistryKey sounds(HKEY_CURRENT_USER, "Control Panel\\Sounds");
    // Here the value may carry a label after a comma, and only the part before the comma is the
    // file. The next value has no comma and is taken whole.
    sounds.WriteString("OrvantaTransferFailed", "Z:\\snd\\oops.wav,Orvanta Transfer Failed");
    sounds.WriteString("OrvantaUploadComplete", "Z:\\snd\\up.wav");
    EXPECT_EQ(GetSoundEventFile("TransferFailed"), "Z:\\snd\\oops.wav");
    EXPECT_EQ(GetSoundEventFile("UploadComplete"), "Z:\\snd\\up.wav");
    EXPECT_EQ(GetSoundEventFile("DownloadComplete"), "");
}

TEST_F(TransferNotifyTest, NotLastOfBatchIsQuietButListed) {
    const std::string strSound = GiveSounds();
    Set("NotifyPlaySound", 1);
    Set("NotifyFlashIcon", 1);
    Set("DisplayTransferHistory", 1);
    COleBaseDoc doc;
    CTestMainFrame main(m_app, doc);
    // The first flag is TRUE for a download and FALSE for an upload; the second says whether this
    // is the last transfer of the batch.
    NotifyTransferComplete(MakeFile("a.txt", "a"), TRUE, FALSE);
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_EQ(g_nFlashTimer, 0u);
    ASSERT_NE(doc.m_pSummaryWnd, nullptr);
    EXPECT_EQ(doc.m_pSummaryWnd->m_list.GetItemCount(), 1);

    NotifyTransferComplete(MakeFile("b.txt", "b"), TRUE, TRUE);
    EXPECT_EQ(doc.m_pSummaryWnd->m_list.GetItemCount(), 2);
    // Comparing the whole vector proves one sound for the two transfers, and the right file.
    EXPECT_EQ(m_sounds, std::vector<std::string>{strSound});
    EXPECT_NE(g_nFlashTimer, 0u);
    StopFlashing();
    EXPECT_EQ(g_nFlashTimer, 0u);
}

TEST_F(TransferNotifyTest, AfterEachNotifiesEveryTransfer) {
    const std::string strSound = GiveSounds();
    Set("NotifyPlaySound", 1);
    Set("NotifyAfterEach", 1);
    COleBaseDoc doc;
    CTestMainFrame main(m_app, doc);
    // This upload is not the last of its batch, so "NotifyAfterEach" is what lets the sound
    // through.
    NotifyTransferComplete(MakeFile("a.txt", "a"), FALSE, FALSE);
    EXPECT_EQ(m_sounds.size(), 1u);
    // History off: nothing listed.
    EXPECT_EQ(doc.m_pSummaryWnd, nullptr);
}

TEST_F(TransferNotifyTest, FailureSoundsEvenWhenNotLast) {
    GiveSounds();
    Set("NotifyPlaySound", 1);
    Set("NotifyFlashIcon", 1);
    // The failure is not the last of its batch and "NotifyAfterEach" is not set, yet the sound
    // plays. The flash timer stays at 0 although flashing is on.
    NotifyTransferFailed("Z:\\dl\\a.txt", FALSE);
    EXPECT_EQ(m_sounds.size(), 1u);
    EXPECT_EQ(g_nFlashTimer, 0u);
}

TEST_F(TransferNotifyTest, SoundOffPlaysNothing) {
    GiveSounds();
    // "NotifyPlaySound" was never written, so this also pins the default: sound files exist, but
    // the sound is off.
    NotifyTransferFailed("Z:\\dl\\a.txt", TRUE);
    NotifyTransferComplete("Z:\\dl\\a.txt", TRUE, TRUE);
    EXPECT_TRUE(m_sounds.empty());
}

TEST_F(TransferNotifyTest, RestoreWinsOverFlash) {
    MakeMainWindow();
    m_pFrame->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(m_pFrame->IsIconic());
    Set("NotifyRestoreApp", 1);
    Set("NotifyFlashIcon", 1);
    // Both options apply to this last transfer; the window is restored and no timer is started.
    NotifyTransferComplete("Z:\\dl\\a.txt", TRUE, TRUE);
    EXPECT_FALSE(m_pFrame->IsIconic());
    EXPECT_EQ(g_nFlashTimer, 0u);
}

TEST_F(TransferNotifyTest, FlashTimerStopsOnceTheWindowIsInFront) {
    MakeMainWindow();
    FlashMainWindow();
    const UINT nTimer = g_nFlashTimer;
    ASSERT_NE(nTimer, 0u);
    // A second call keeps the running timer.
    FlashMainWindow();
    EXPECT_EQ(g_nFlashTimer, nTimer);
    EXPECT_TRUE(g_bFlashOn);

    m_pFrame->SetForegroundWindow();
    // Activation arrives through the event loop.
    ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == m_pFrame->GetSafeHwnd(); }, 2000));
    // The timer procedure is called directly, so the test does not wait for a tick. It finds the
    // main window in front and ends the flashing.
    FlashTimerProc(nullptr, WM_TIMER, nTimer, 0);
    EXPECT_EQ(g_nFlashTimer, 0u);
}

TEST_F(TransferNotifyTest, FlashTickInvertsWhileInBackground) {
    MakeMainWindow();
    CFrameWnd* pOther = new CFrameWnd; // deletes itself when destroyed
    ASSERT_TRUE(pOther->Create(nullptr, "Other"));
    pOther->ShowWindow(SW_SHOW);
    // Another window has to be in front, or the first tick would stop the timer instead of
    // inverting.
    pOther->SetForegroundWindow();
    FlashMainWindow();
    EXPECT_NE(::GetForegroundWindow(), m_pFrame->GetSafeHwnd());
    // Flashing starts with the flag on, so the first tick turns it off and the second turns it on
    // again, with the timer still running.
    FlashTimerProc(nullptr, WM_TIMER, g_nFlashTimer, 0);
    EXPECT_FALSE(g_bFlashOn);
    FlashTimerProc(nullptr, WM_TIMER, g_nFlashTimer, 0);
    EXPECT_TRUE(g_bFlashOn);
    EXPECT_NE(g_nFlashTimer, 0u);
    StopFlashing();
    pOther->DestroyWindow();
}

TEST_F(TransferNotifyTest, AutoLaunchOnlyWhenAllowed) {
    // The file really exists, so the refusals that follow come from the option, the direction and
    // the empty path, each tried in turn before the one call that opens it.
    const CString strFile = MakeFile("report.txt", "hello");
    NotifyTransferComplete(strFile, TRUE, TRUE);
    EXPECT_TRUE(m_opened.empty());

    Set("AutoLaunchDownload", 1);
    NotifyTransferComplete(strFile, FALSE, TRUE); // an upload is never opened
    EXPECT_TRUE(m_opened.empty());
    NotifyTransferComplete("", TRUE, TRUE);
    EXPECT_TRUE(m_opened.empty());

    NotifyTransferComplete(strFile, TRUE, TRUE);
    ASSERT_EQ(m_opened.size(), 1u);
    // The opener gets the host path, although the notification was given the Windows path.
    EXPECT_EQ(m_opened[0], (std::vector<std::string>{"xdg-open", AfxHostPath(strFile)}));
}

TEST_F(TransferNotifyTest, EmptyDownloadOpensLikeAnyOther) {
    Set("AutoLaunchDownload", 1);
    // There are no leading bytes to inspect in an empty file, and that must not count as a
    // program.
    NotifyTransferComplete(MakeFile("empty.txt", ""), TRUE, TRUE);
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(TransferNotifyTest, ProgramsAreNeverOpened) {
    Set("AutoLaunchDownload", 1);
    // Several signs of a program are covered: the extension in either case, a trailing dot or
    // space after it, the owner's execute permission, and leading bytes such as "#!" or "MZ".
    // "game.zip.pif " holds only "x", so it has to be caught by its name. The ELF literal is split
    // because E and F would otherwise be read as more hex digits.
    const CString names[] = {
        MakeFile("setup.exe", "MZ"),
        MakeFile("run.BAT", "echo"),
        MakeFile("tool.sh", "ls"),
        MakeFile("trap.exe.", "MZ"),
        MakeFile("app.desktop", "x"),
        MakeFile("plain", "data", true),
        MakeFile("script.txt", "#!/bin/sh"),
        MakeFile("elf.dat", std::string("\x7f"
                                        "ELF",
                                        4)),
        MakeFile("game.zip.pif ", "x"),
        MakeFile("setup.dat", "MZ\x90"),
    };
    for (const CString& str : names) {
        // Each name is checked directly and then through a notification, so both the test for
        // programs and its use are covered.
        EXPECT_TRUE(IsExecutableFile(str)) << str.str();
        NotifyTransferComplete(str, TRUE, TRUE);
    }
    EXPECT_TRUE(m_opened.empty());
    // An ordinary text file must pass, or a check that answered TRUE for everything would succeed
    // above.
    EXPECT_FALSE(IsExecutableFile(MakeFile("notes.txt", "plain")));
}

TEST_F(TransferNotifyTest, MissingFileIsNotOpened) {
    Set("AutoLaunchDownload", 1);
    NotifyTransferComplete("Z:\\no\\such\\file.txt", TRUE, TRUE);
    EXPECT_TRUE(m_opened.empty());
}

} // namespace
