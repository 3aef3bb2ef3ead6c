// The transfer summary window: its rows, its place and size, its commands and the transfer hand-off.
#include "framework/Summary/SummaryWnd.h"

#include "framework/FileIcons/FileIconCache.h"
#include "framework/Notify/TransferNotify.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Path.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/shell/Shell.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMainFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes a rectangle as its corner and size, so a failed comparison prints readable numbers: left
// 10, top 20, right 310, bottom 170 becomes "10,20 300x150".
std::string Text(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) +
           "x" + std::to_string(rc.bottom - rc.top);
}

// An environment variable set for a scope, as it was afterwards.
class CScopedVariable {
public:
    CScopedVariable(const char* pszName, const char* pszValue) : m_strName(pszName) {
        // The old value is copied before setenv, because the pointer from getenv may no longer be
        // valid after the variable changes.
        const char* pszOld = std::getenv(pszName);
        // Kept apart from the text, since a variable that was unset and one that was set to
        // nothing both leave an empty string but are restored differently.
        m_bHad = pszOld != nullptr;
        m_strOld = pszOld ? pszOld : "";
        setenv(pszName, pszValue, 1);
        // The C library keeps its own copy of the time zone, so a change of TZ is picked up for
        // certain only after this call.
        tzset();
    }
    ~CScopedVariable() {
        if (m_bHad)
            setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        else
            unsetenv(m_strName.c_str());
        tzset();
    }
    // A copy would put the old value back a second time, at the end of its own scope.
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHad = false;
};

// The application object that AfxGetApp hands out in these tests. Naming a registry key makes the
// profile calls work on the registry instead of an INI file.
class CSummaryApp : public CWinApp {
public:
    CSummaryApp() : CWinApp("web") {
        m_hInstance = GetModuleHandle(nullptr);
        SetRegistryKey("Brelmont");
    }
};

// Gives each test a main frame with a view on m_doc, and helpers to make files, open the summary
// window and read what it stored. The window is reached through the document's pointer, which the
// tests watch to see whether it is still alive.
class SummaryWndTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_pMain = std::make_unique<CTestMainFrame>(m_app, m_doc);
    }
    void TearDown() override {
        // The hooks are global and the functions set by the menu test refer to that test's local
        // variables, so they must be gone before anything else can call them.
        AfxSetTrackPopupMenuHook(nullptr);
        AfxSetShellOpenerStarter(nullptr);
        m_pMain.reset(); // the summary window goes with its owner
    }

    // A file of nSize bytes in the test's folder, by its Windows-form path.
    CString MakeFile(const std::string& strName, size_t nSize = 3) {
        const fs::path path = m_env.Root() / strName;
        // The stream is a temporary that closes at the end of this statement, so the file has its
        // full size before the path is returned.
        std::ofstream(path, std::ios::binary) << std::string(nSize, 'x');
        return CString(AfxWindowsPath(path.string()));
    }
    CString Folder() const { return CString(AfxWindowsPath(m_env.Root().string())); }

    // Puts the window into the document before creating it, so that closing it can be seen to
    // clear the pointer. The tests end it with DestroyWindow and do not delete the object
    // themselves.
    CSummaryWnd* Open() {
        auto* pWnd = new CSummaryWnd;
        m_doc.m_pSummaryWnd = pWnd;
        if (!pWnd->CreateSummary()) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded here and callers must check for null.
            ADD_FAILURE() << "the summary window was not created";
            return nullptr;
        }
        return pWnd;
    }
    static void SetProfile(const char* pszEntry, int nValue) {
        AfxGetApp()->WriteProfileInt(SUMMARY_SECTION, pszEntry, nValue);
    }
    static int Profile(const char* pszEntry) {
        // The default is a number that no test stores, so getting -12345 back means that the entry
        // was never written.
        return static_cast<int>(AfxGetApp()->GetProfileInt(SUMMARY_SECTION, pszEntry, -12345));
    }
    // A row's item data is the address of a CString with the full path. The cast has to match what
    // the window stores, and a missing row, whose data reads as 0, gives "(none)".
    static CString RowPath(CSummaryWnd* pWnd, int nRow) {
        const auto* pPath = reinterpret_cast<const CString*>(pWnd->m_list.GetItemData(nRow));
        return pPath ? *pPath : CString("(none)");
    }
    // The main window's width around its view, as the summary window measures it.
    int FrameWidth() {
        CRect rcMain, rcView;
        m_pMain->Frame()->GetWindowRect(&rcMain);
        m_pMain->View()->GetWindowRect(&rcView);
        return std::max(0, rcMain.Width() - rcView.Width());
    }
    // The list's notification as the list view sends it.
    static LRESULT EndLabelEdit(CSummaryWnd* pWnd, int nRow, const char* pszText) {
        NMLVDISPINFO info{};
        info.hdr.hwndFrom = pWnd->m_list.GetSafeHwnd();
        info.hdr.idFrom = 0;
        info.hdr.code = LVN_ENDLABELEDIT;
        info.item.iItem = nRow;
        info.item.mask = LVIF_TEXT;
        info.item.pszText = const_cast<char*>(pszText);
        return pWnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    }

    CSummaryApp m_app;
    COleBaseDoc m_doc; // declared before the frame, which must go first
    std::unique_ptr<CTestMainFrame> m_pMain;
};

} // namespace

TEST(SummaryPathTest, FolderAndNameSplitOnTheLastBackslashElseTheColon) {
    // The name loses what follows its last dot, and a final dot goes too, so "top." gives "top".
    // Dots in the folder do not count: "dot.dir\plain" keeps "plain" whole. The folder drops its
    // backslash but keeps a colon, as in "C:".
    struct {
        const char* pszPath;
        const char* pszFolder;
        const char* pszName;
    } cases[] = {
        {"Z:\\dl\\report.final.txt", "Z:\\dl", "report.final"},
        {"Z:\\dl\\README", "Z:\\dl", "README"},
        {"Z:\\dot.dir\\plain", "Z:\\dot.dir", "plain"},
        {"C:setup.exe", "C:", "setup"},
        {"notes.txt", "", "notes"},
        {"Z:\\top.", "Z:", "top"},
    };
    for (const auto& c : cases) {
        CString strFolder, strName;
        SplitSummaryPath(c.pszPath, strFolder, strName);
        EXPECT_EQ(strFolder, c.pszFolder) << c.pszPath;
        EXPECT_EQ(strName, c.pszName) << c.pszPath;
    }
}

TEST_F(SummaryWndTest, RowsShowNameFolderSizeTypeAndCreation) {
    // A locale and a zone with known texts: "dd.MM.yy HH:mm:ss", "." between thousands.
    CScopedVariable locale("LC_ALL", "de_DE");
    // With the zone set to UTC, the creation times shown can be compared with gmtime_r below.
    CScopedVariable zone("TZ", "UTC");
    {
        // The shell's two-step type lookup: the extension's key names a class, and the class key
        // holds the text to show. The block ends both key objects before the window is opened.
        CRegistryKey extension(HKEY_CLASSES_ROOT, CString(".web"));
        extension.WriteDefaultString("Orvanta.Web");
        CRegistryKey type(HKEY_CLASSES_ROOT, CString("Orvanta.Web"));
        type.WriteDefaultString("Web Document");
    }
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(pWnd->IsWindowVisible());
    CString strTitle;
    pWnd->GetWindowText(strTitle);
    EXPECT_EQ(strTitle, "Transfer Summary");
    // Sizes round up to whole kilobytes: 1024 bytes give 1KB and 1025 give 2KB, while 1536001 is
    // one byte over 1500KB and shows as "1.501KB". A type with no registered text is the extension
    // in capitals plus "File", and only the last extension counts, so archive.tar.gz is a GZ File.
    struct {
        const char* pszFile;
        size_t nSize;
        const char* pszName;
        const char* pszSize;
        const char* pszType;
    } cases[] = {
        {"empty.txt", 0, "empty", "0KB", "TXT File"},
        {"one.bin", 1, "one", "1KB", "BIN File"},
        {"kilo.dat", 1024, "kilo", "1KB", "DAT File"},
        {"more.dat", 1025, "more", "2KB", "DAT File"},
        {"archive.tar.gz", 5, "archive.tar", "1KB", "GZ File"},
        {"NOEXT", 2048, "NOEXT", "2KB", "File"},
        {"saved.web", 10, "saved", "1KB", "Web Document"},
        {"big.iso", 1536001, "big", "1.501KB", "ISO File"},
    };
    int nRow = 0;
    for (const auto& c : cases) {
        // The two clock readings enclose the making of the file and bound the creation times
        // accepted below.
        const time_t tBefore = time(nullptr);
        const CString strPath = MakeFile(c.pszFile, c.nSize);
        const time_t tAfter = time(nullptr);
        pWnd->AddTransfer(strPath);
        // Later checks in this round read row nRow, so the test stops if the row is missing.
        ASSERT_EQ(pWnd->m_list.GetItemCount(), nRow + 1) << c.pszFile;
        EXPECT_EQ(pWnd->m_list.GetItemText(nRow, 0), c.pszName);
        EXPECT_EQ(pWnd->m_list.GetItemText(nRow, 1), Folder());
        EXPECT_EQ(pWnd->m_list.GetItemText(nRow, 2), c.pszSize) << c.pszFile;
        EXPECT_EQ(pWnd->m_list.GetItemText(nRow, 3), c.pszType) << c.pszFile;
        // The window's own cache has the type already: the same entry again.
        CString strAgain;
        // Starts at a value that is neither an image index nor the -1 for no image, so an output
        // that was left untouched would not match by chance.
        int nOwn = -2;
        pWnd->m_icons.LookupFile(strPath, strAgain, &nOwn);
        EXPECT_EQ(pWnd->m_list.GetItemImage(nRow), nOwn) << c.pszFile;
        // Made just now: one of the seconds around the making (the file system's clock may lag by one).
        const std::string strCreated(pWnd->m_list.GetItemText(nRow, 4));
        bool bMatches = false;
        for (time_t t = tBefore - 1; t <= tAfter; ++t) {
            tm parts{};
            // Each second of the range is written out in the German format, and one match is
            // enough.
            gmtime_r(&t, &parts);
            char szWant[32];
            std::strftime(szWant, sizeof szWant, "%d.%m.%y %H:%M:%S", &parts);
            bMatches = bMatches || strCreated == szWant;
        }
        EXPECT_TRUE(bMatches) << c.pszFile << ": " << strCreated;
        EXPECT_EQ(RowPath(pWnd, nRow), strPath);
        ++nRow;
    }

    // A file that is not there adds nothing.
    const int nCount = pWnd->m_list.GetItemCount();
    pWnd->AddTransfer(Folder() + "\\gone.txt");
    EXPECT_EQ(pWnd->m_list.GetItemCount(), nCount);
}

TEST_F(SummaryWndTest, PlaceAndSizeComeFromTheProfileAndStayOnTheDesktop) {
    CRect rcMain;
    m_pMain->Frame()->GetWindowRect(&rcMain);
    // The default width is the main window's frame around its view plus 590. The default height,
    // seen in the first case below, is 200.
    const int nDefaultWidth = FrameWidth() + 590;
    const int cxDesktop = GetSystemMetrics(SM_CXSCREEN);
    const int cyDesktop = GetSystemMetrics(SM_CYSCREEN);
    // Stored positions count from the main window's corner. A place left of or above the desktop
    // moves to 0,0, and one beyond it is pulled back until 10 pixels remain visible each way. A
    // width or height of 9 or less falls back to the default, while the stored position still
    // counts.
    struct {
        const char* pszName;
        bool bSet;
        int nX, nY, nWidth, nHeight;
        CRect rcExpected;
    } cases[] = {
        {"defaults", false, 0, 0, 0, 0,
         CRect(rcMain.left + 50, rcMain.top + 50, rcMain.left + 50 + nDefaultWidth, rcMain.top + 250)},
        {"stored", true, 10, 20, 300, 150,
         CRect(rcMain.left + 10, rcMain.top + 20, rcMain.left + 310, rcMain.top + 170)},
        {"left of and above the desktop", true, -5000, -5000, 300, 150, CRect(0, 0, 300, 150)},
        {"beyond the desktop", true, 100000, 100000, 300, 150,
         CRect(cxDesktop - 10, cyDesktop - 10, cxDesktop + 290, cyDesktop + 140)},
        {"too small", true, 10, 20, 9, 9,
         CRect(rcMain.left + 10, rcMain.top + 20, rcMain.left + 10 + nDefaultWidth, rcMain.top + 220)},
        {"negative size", true, 10, 20, -40, -1,
         CRect(rcMain.left + 10, rcMain.top + 20, rcMain.left + 10 + nDefaultWidth, rcMain.top + 220)},
    };
    for (const auto& c : cases) {
        // The defaults case must run first, while the profile has no entries. Later cases
        // overwrite the four values, including those stored when the previous window closed.
        if (c.bSet) {
            SetProfile("XPos", c.nX);
            SetProfile("YPos", c.nY);
            SetProfile("Width", c.nWidth);
            SetProfile("Height", c.nHeight);
        }
        CSummaryWnd* pWnd = Open();
        ASSERT_NE(pWnd, nullptr) << c.pszName;
        CRect rc;
        pWnd->GetWindowRect(&rc);
        EXPECT_EQ(Text(rc), Text(c.rcExpected)) << c.pszName;
        // Closing here lets the next round open a new window, and shows that the pointer is
        // cleared wherever the window stood.
        pWnd->DestroyWindow();
        EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr) << c.pszName;
    }
}

TEST_F(SummaryWndTest, ClosingStoresThePlaceRelativeToTheMainWindow) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    CRect rcMain;
    m_pMain->Frame()->GetWindowRect(&rcMain);
    // The arguments are position, then size, so the window lies 33 right of and 44 below the main
    // window's corner. Those offsets, not screen coordinates, are what the profile must hold.
    pWnd->MoveWindow(rcMain.left + 33, rcMain.top + 44, 420, 230);
    pWnd->DestroyWindow();
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr);
    EXPECT_EQ(Profile("XPos"), 33);
    EXPECT_EQ(Profile("YPos"), 44);
    EXPECT_EQ(Profile("Width"), 420);
    EXPECT_EQ(Profile("Height"), 230);

    // The next one opens there.
    pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    CRect rc;
    pWnd->GetWindowRect(&rc);
    // The right and bottom edges follow from the stored size: 33 + 420 = 453 and 44 + 230 = 274.
    EXPECT_EQ(Text(rc), Text(CRect(rcMain.left + 33, rcMain.top + 44, rcMain.left + 453, rcMain.top + 274)));

    // Minimised, it keeps what was stored.
    pWnd->MoveWindow(rcMain.left + 5, rcMain.top + 5, 300, 100);
    pWnd->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(pWnd->IsIconic());
    pWnd->DestroyWindow();
    EXPECT_EQ(Profile("XPos"), 33);
    EXPECT_EQ(Profile("Width"), 420);
}

TEST_F(SummaryWndTest, ADocumentThatIsNotActiveSeesItsWindowGo) {
    // The window belongs to another document than the main window's: closing it must not leave that
    // document a pointer to a deleted window.
    COleBaseDoc other;
    // Open() is not used because it would register the window with m_doc, the active document. The
    // closing window has to find its owner without going by which document is active.
    auto* pWnd = new CSummaryWnd;
    other.m_pSummaryWnd = pWnd;
    ASSERT_TRUE(pWnd->CreateSummary());
    ASSERT_EQ(other.m_pSummaryWnd, pWnd);
    pWnd->DestroyWindow();
    EXPECT_EQ(other.m_pSummaryWnd, nullptr);
    // The active document had no summary window and must not have gained one.
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr);
}

TEST_F(SummaryWndTest, WithTheMainWindowMinimisedItOpensMinimisedAndStoresNothing) {
    m_pMain->Frame()->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(m_pMain->Frame()->IsIconic());
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(pWnd->IsIconic());
    // A new row does not restore it while the main window is minimised.
    pWnd->AddTransfer(MakeFile("a.txt"));
    EXPECT_TRUE(pWnd->IsIconic());
    // Both windows are restored, then only the main one is minimised. The summary window is in its
    // normal state when it closes, so it is the main window's state alone that must stop the
    // store.
    m_pMain->Frame()->ShowWindow(SW_SHOWNORMAL);
    pWnd->ShowWindow(SW_SHOWNORMAL);
    m_pMain->Frame()->ShowWindow(SW_SHOWMINIMIZED);
    pWnd->DestroyWindow();
    // The default comes back, so neither closing nor the earlier minimised state wrote an entry.
    EXPECT_EQ(Profile("XPos"), -12345);
    EXPECT_EQ(Profile("Height"), -12345);
}

TEST_F(SummaryWndTest, ANewRowRestoresAMinimisedWindow) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    pWnd->ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(pWnd->IsIconic());
    // The path names no file, so no row is added, yet the window is restored. Restoring therefore
    // does not depend on the file being found.
    pWnd->AddTransfer(Folder() + "\\missing.txt");
    EXPECT_FALSE(pWnd->IsIconic());
}

TEST_F(SummaryWndTest, RefreshDropsVanishedFilesAndRewritesSizes) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    const CString strGone = MakeFile("gone.txt");
    const CString strGrown = MakeFile("grown.txt", 10);
    // The vanished files lie on both sides of the one that stays, so the refresh has to cope with
    // indexes that shift as rows go.
    const CString strGoneToo = MakeFile("gone2.txt");
    for (const CString& str : {strGone, strGrown, strGoneToo})
        pWnd->AddTransfer(str);
    ASSERT_EQ(pWnd->m_list.GetItemCount(), 3);
    EXPECT_EQ(pWnd->m_list.GetItemText(1, 2), "1KB");
    fs::remove(AfxHostPath(strGone));
    fs::remove(AfxHostPath(strGoneToo));
    // Appending brings the file to 10 + 5000 = 5010 bytes, which is more than 4KB and rounds up to
    // 5KB.
    std::ofstream(AfxHostPath(strGrown), std::ios::binary | std::ios::app) << std::string(5000, 'y');

    pWnd->RefreshRows();
    ASSERT_EQ(pWnd->m_list.GetItemCount(), 1);
    EXPECT_EQ(RowPath(pWnd, 0), strGrown);
    EXPECT_EQ(pWnd->m_list.GetItemText(0, 2), "5KB");

    // A settings change refreshes too.
    fs::remove(AfxHostPath(strGrown));
    // SendMessage returns after the handler has run, so the row count can be checked at once.
    pWnd->SendMessage(WM_WININICHANGE);
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 0);
}

TEST_F(SummaryWndTest, DeleteRemovesTheSelectedFilesAndRows) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    const CString paths[] = {MakeFile("a.txt"), MakeFile("b.txt"), MakeFile("c.txt"), MakeFile("d.txt")};
    for (const CString& str : paths)
        pWnd->AddTransfer(str);
    // The two selected rows are neighbours: a loop that removed row 1 and then went on to index 2
    // would miss the second of them.
    pWnd->m_list.SetItemStateBits(1, LVIS_SELECTED);
    pWnd->m_list.SetItemStateBits(2, LVIS_SELECTED);
    pWnd->SendMessage(WM_COMMAND, ID_SUMMARY_DELETE);
    EXPECT_TRUE(fs::exists(AfxHostPath(paths[0])));
    EXPECT_FALSE(fs::exists(AfxHostPath(paths[1])));
    EXPECT_FALSE(fs::exists(AfxHostPath(paths[2])));
    ASSERT_EQ(pWnd->m_list.GetItemCount(), 2);
    EXPECT_EQ(RowPath(pWnd, 0), paths[0]);
    EXPECT_EQ(RowPath(pWnd, 1), paths[3]);

    // The Delete key does the same, but not with a modifier (none is down here).
    pWnd->m_list.ClearStateOnAll(LVIS_SELECTED | LVIS_FOCUSED);
    pWnd->m_list.SetItemStateBits(0, LVIS_SELECTED);
    NMLVKEYDOWN key{};
    key.hdr.hwndFrom = pWnd->m_list.GetSafeHwnd();
    key.hdr.code = LVN_KEYDOWN;
    // Another key comes first and must leave both rows, which shows that the handler looks at the
    // key code.
    key.wVKey = 'X';
    pWnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&key));
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 2);
    key.wVKey = VK_DELETE;
    pWnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&key));
    EXPECT_FALSE(fs::exists(AfxHostPath(paths[0])));
    ASSERT_EQ(pWnd->m_list.GetItemCount(), 1);
    EXPECT_EQ(RowPath(pWnd, 0), paths[3]);
}

TEST_F(SummaryWndTest, AFileThatCannotBeRemovedIsReportedAndKeepsItsRow) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    // A folder is listed like a file but cannot be removed as one.
    fs::create_directory(m_env.Root() / "folder.d");
    const CString strFolder = Folder() + "\\folder.d";
    pWnd->AddTransfer(strFolder);
    ASSERT_EQ(pWnd->m_list.GetItemCount(), 1);
    pWnd->m_list.SetItemStateBits(0, LVIS_SELECTED);
    // The recorder has to exist before the command is sent, so that the box is counted and not
    // left waiting for an answer.
    CMessageBoxRecorder boxes;
    pWnd->SendMessage(WM_COMMAND, ID_SUMMARY_DELETE);
    EXPECT_EQ(boxes.GetCount(), 1);
    EXPECT_TRUE(fs::exists(m_env.Root() / "folder.d"));
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 1);
}

TEST_F(SummaryWndTest, RenamingKeepsTheExtensionOnDiskAndRefusesBadNames) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    // This file makes the rename to "taken" collide, since i.txt would become taken.txt. The
    // folder "sub" exists so that "sub/y" is a path the file system could accept, and the refusal
    // has to come from the name check.
    MakeFile("taken.txt");
    fs::create_directories(m_env.Root() / "sub");
    // The new path is the folder, the typed text and the old extension, so "d.doc" typed for c.txt
    // gives d.doc.txt on disk and "d.doc" in the row. A refused or cancelled edit leaves the file,
    // the row's text and its stored path as they were.
    struct {
        const char* pszCase;
        const char* pszFile;
        const char* pszText;   // null: the edit was cancelled
        const char* pszOnDisk; // null: nothing changes
        const char* pszShown;
    } cases[] = {
        {"new name", "a.txt", "b", "b.txt", "b"},
        {"typed extension stays part of the name", "c.txt", "d.doc", "d.doc.txt", "d.doc"},
        {"backslash", "e.txt", "x\\y", nullptr, "e"},
        {"colon", "f.txt", "x:y", nullptr, "f"},
        {"slash, which would move the file into another folder", "j.txt", "sub/y", nullptr, "j"},
        {"empty text", "g.txt", "", nullptr, "g"},
        {"cancelled", "h.txt", nullptr, nullptr, "h"},
        {"existing file", "i.txt", "taken", nullptr, "i"},
        {"no extension stays without", "plain", "other", "other", "other"},
    };
    for (const auto& c : cases) {
        const CString strPath = MakeFile(c.pszFile);
        pWnd->AddTransfer(strPath);
        // Rows from earlier cases stay in the list, so the one under test is the last.
        const int nRow = pWnd->m_list.GetItemCount() - 1;
        // FALSE tells the list view not to put the typed text in by itself. The window writes the
        // cell, which is why the answer is the same for accepted and refused names.
        EXPECT_EQ(EndLabelEdit(pWnd, nRow, c.pszText), FALSE) << c.pszCase;
        EXPECT_EQ(pWnd->m_list.GetItemText(nRow, 0), c.pszShown) << c.pszCase;
        if (c.pszOnDisk) {
            EXPECT_FALSE(fs::exists(AfxHostPath(strPath))) << c.pszCase;
            EXPECT_TRUE(fs::exists(m_env.Root() / c.pszOnDisk)) << c.pszCase;
            // The path kept with the row must follow the rename, because later commands on the row
            // work from it.
            EXPECT_EQ(RowPath(pWnd, nRow), Folder() + "\\" + c.pszOnDisk) << c.pszCase;
        } else {
            EXPECT_TRUE(fs::exists(AfxHostPath(strPath))) << c.pszCase;
            EXPECT_EQ(RowPath(pWnd, nRow), strPath) << c.pszCase;
        }
    }
}

TEST_F(SummaryWndTest, ANameWithoutExtensionGainingOneGetsANewType) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    pWnd->AddTransfer(MakeFile("README"));
    EXPECT_EQ(pWnd->m_list.GetItemText(0, 3), "File");
    // README has no extension to keep, so the typed one becomes real. The row then shows "readme",
    // and type and image are looked up anew for .zqx.
    EXPECT_EQ(EndLabelEdit(pWnd, 0, "readme.zqx"), FALSE);
    EXPECT_TRUE(fs::exists(m_env.Root() / "readme.zqx"));
    EXPECT_EQ(pWnd->m_list.GetItemText(0, 0), "readme");
    EXPECT_EQ(pWnd->m_list.GetItemText(0, 3), "ZQX File");
    CString strType;
    int nImage = -2;
    pWnd->m_icons.LookupFile(Folder() + "\\readme.zqx", strType, &nImage);
    EXPECT_EQ(pWnd->m_list.GetItemImage(0), nImage);
    // A leading dot is no extension.
    pWnd->AddTransfer(MakeFile("NOTES"));
    EXPECT_EQ(EndLabelEdit(pWnd, 1, ".hidden"), FALSE);
    EXPECT_EQ(pWnd->m_list.GetItemText(1, 0), ".hidden");
    EXPECT_EQ(pWnd->m_list.GetItemText(1, 3), "File");
}

TEST_F(SummaryWndTest, TheMenuAppearsOnlyOverARowAndOpenGoesToTheDesktop) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    const CString strPath = MakeFile("page.html");
    pWnd->AddTransfer(strPath);
    pWnd->AddTransfer(MakeFile("other.html"));
    // Only row 0 is selected, so opening both files would show as a second entry in the opened
    // list.
    pWnd->m_list.SetItemStateBits(0, LVIS_SELECTED | LVIS_FOCUSED);

    std::vector<std::vector<std::string>> menus;
    UINT nDefault = 0;
    UINT nAnswer = 0;
    // The hook takes the place of the popup: it notes the items and returns nAnswer as the chosen
    // command, with 0 for none. The captures are references, so changing nAnswer later changes the
    // choice made in the next menu.
    AfxSetTrackPopupMenuHook([&](HMENU hMenu) {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
            char szText[64] = {};
            GetMenuString(hMenu, i, szText, sizeof szText, MF_BYPOSITION);
            // A separator has ID 0 and no text, so it is listed as "0 ".
            items.push_back(std::to_string(GetMenuItemID(hMenu, i)) + " " + szText);
        }
        menus.push_back(items);
        nDefault = GetMenuDefaultItem(hMenu, FALSE, 0);
        return nAnswer;
    });
    std::vector<std::vector<std::string>> opened;
    // Receives the command line and starts nothing. Returning TRUE reports a successful start, and
    // the split puts the file path in the last argument.
    AfxSetShellOpenerStarter([&](LPCSTR lpsz) {
        opened.push_back(AfxSplitCommandLine(lpsz));
        return TRUE;
    });

    // Below the last row: no menu.
    CRect rcRow;
    ASSERT_TRUE(pWnd->m_list.GetItemRect(1, &rcRow, LVIR_BOUNDS));
    pWnd->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(rcRow.left + 20, rcRow.bottom + 30));
    EXPECT_TRUE(menus.empty());

    // Anywhere on the selected row.
    ASSERT_TRUE(pWnd->m_list.GetItemRect(0, &rcRow, LVIR_BOUNDS));
    const CPoint ptRow = rcRow.CenterPoint();
    pWnd->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(ptRow.x, ptRow.y));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"40000 Open", "0 ", "40001 &Delete", "40002 Rena&me"}));
    EXPECT_EQ(nDefault, 40000u);
    // The menu was answered with 0, so no command may have run.
    EXPECT_TRUE(opened.empty());

    // The keyboard's menu key opens it over the focused row.
    pWnd->m_list.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pWnd->m_list.GetSafeHwnd()), -1);
    EXPECT_EQ(menus.size(), 2u);

    // Open is posted by the menu and reaches the desktop's opener for the selected row only.
    nAnswer = ID_SUMMARY_OPEN;
    pWnd->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(ptRow.x, ptRow.y));
    // The command is still in the message queue when SendMessage returns, so messages are pumped
    // until it arrives, for at most 2000 milliseconds.
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }, 2000));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), AfxHostPath(strPath));

    // A double click opens the selection too.
    NMHDR hdr{pWnd->m_list.GetSafeHwnd(), 0, NM_DBLCLK};
    pWnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(SummaryWndTest, RenameCommandEditsTheFocusedRow) {
    CSummaryWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    pWnd->AddTransfer(MakeFile("a.txt"));
    pWnd->AddTransfer(MakeFile("b.txt"));
    // Row 1 gets the focus but not the selection: the command must go by the focus, and editing
    // then selects the row.
    pWnd->m_list.SetItemStateBits(1, LVIS_FOCUSED);
    pWnd->SendMessage(WM_COMMAND, ID_SUMMARY_RENAME);
    EXPECT_TRUE(pWnd->m_list.IsEditingLabel());
    EXPECT_EQ(pWnd->m_list.GetNextSelected(-1), 1);
}

// --- The hand-off from the transfer notification ------------------------------------------------------

class TransferHistoryTest : public SummaryWndTest {
protected:
    static void Display(DWORD dw) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD("DisplayTransferHistory", dw);
    }
};

TEST_F(TransferHistoryTest, TheActiveDocumentGetsOneWindowForEveryTransfer) {
    AddToTransferHistory(MakeFile("a.txt"));
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr); // off by default

    Display(1);
    AddToTransferHistory(MakeFile("a.txt"));
    CSummaryWnd* pWnd = m_doc.m_pSummaryWnd;
    ASSERT_NE(pWnd, nullptr);
    EXPECT_TRUE(pWnd->IsWindowVisible());
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 1);

    // An existing window is used as it is: not shown again.
    pWnd->ShowWindow(SW_HIDE);
    // Together with a.txt this makes two rows. The empty path on the next line adds none, and
    // neither call may replace the window.
    AddToTransferHistory(MakeFile("b.txt"));
    AddToTransferHistory("");
    EXPECT_EQ(m_doc.m_pSummaryWnd, pWnd);
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 2);
    EXPECT_FALSE(pWnd->IsWindowVisible());

    Display(0);
    // Switching the history off also stops new rows in a window that is already open, and the
    // window itself stays.
    AddToTransferHistory(MakeFile("c.txt"));
    EXPECT_EQ(pWnd->m_list.GetItemCount(), 2);

    // Closing it clears the document's pointer; the next transfer makes a new one.
    Display(1);
    pWnd->DestroyWindow();
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr);
    // An empty path still opens the window, but with no row in it.
    AddToTransferHistory("");
    ASSERT_NE(m_doc.m_pSummaryWnd, nullptr);
    EXPECT_EQ(m_doc.m_pSummaryWnd->m_list.GetItemCount(), 0);
}

TEST_F(TransferHistoryTest, AFailedWindowLeavesNoPointerAndTheNextTransferTriesAgain) {
    Display(1);
    // The main window's object names a window that does not exist, so no owned window can be made.
    CFrameWnd* pFrame = m_pMain->Frame();
    // The real handle is kept because the frame needs it again, both for the second try and for
    // its own destruction in TearDown.
    const HWND hStale = pFrame->m_hWnd;
    pFrame->m_hWnd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hStale) + 4000000);
    AddToTransferHistory(MakeFile("a.txt"));
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr);

    pFrame->m_hWnd = hStale;
    AddToTransferHistory(MakeFile("a.txt"));
    ASSERT_NE(m_doc.m_pSummaryWnd, nullptr);
    // One row: the file from the failed attempt was not held back and added later.
    EXPECT_EQ(m_doc.m_pSummaryWnd->m_list.GetItemCount(), 1);
}

TEST_F(TransferHistoryTest, WithoutAnActiveDocumentNothingIsMade) {
    Display(1);
    // The frame finds its active document through the active view, so without one there is no
    // document to hold the window.
    m_pMain->Frame()->SetActiveView(nullptr, FALSE);
    AddToTransferHistory(MakeFile("a.txt"));
    EXPECT_EQ(m_doc.m_pSummaryWnd, nullptr);
}

TEST_F(TransferHistoryTest, TheDocumentTakesItsWindowWithIt) {
    Display(1);
    auto pDoc = std::make_unique<COleBaseDoc>();
    // The view moves to a document on the heap, which thereby becomes the active one and can be
    // destroyed before the frame.
    m_pMain->View()->GetDocument()->RemoveView(m_pMain->View());
    // By default a document deletes itself when its last view is removed. That would happen at
    // RemoveView below, and the unique_ptr would then delete it a second time.
    pDoc->m_bAutoDelete = FALSE;
    pDoc->AddView(m_pMain->View());
    AddToTransferHistory(MakeFile("a.txt"));
    ASSERT_NE(pDoc->m_pSummaryWnd, nullptr);
    // The handle is taken now, since the window object can no longer be asked once the document is
    // gone.
    const HWND hSummary = pDoc->m_pSummaryWnd->GetSafeHwnd();
    pDoc->RemoveView(m_pMain->View());
    // The view goes back to m_doc before the other document dies, so the frame and its view still
    // have a living document in TearDown.
    m_doc.AddView(m_pMain->View());
    pDoc.reset();
    EXPECT_FALSE(::IsWindow(hSummary));
}
