// Save To Disk: a transfer with its own file choice for each selected text or file item, directories
// passed over; hostile and colliding names kept inside the download folder in files of their own; the
// shown text saved under the opened item's display string; and no Gopher+ mode left behind for the next
// listing request.
#include "Tolvex/TransferSocket.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Selects items of a listing, sends the Save To Disk command and compares the files that arrive
// with the bytes the servers sent. The command starts one CTransferSocket for each saved item in a
// slot of the list, and the event loop must then be pumped until all of them have finished.
// Answers for file dialogs and message boxes are queued before the command, in the order they will
// be asked for, because the questions come up while it runs. The profile setting ConfirmFileSave
// decides whether an item asks for its file or takes a cleaned name in the download folder.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Maps each regular file at any depth to its bytes, keyed by its path relative to the folder.
// Comparing the whole map or its size therefore also catches stray files, such as a leftover
// temporary one.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), dir).string()] = ReadFile(entry.path());
    return files;
}

class SaveToDiskTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        // The extra "area" level gives the folder a parent that holds nothing else, so a file that
        // escaped one level up can be noticed.
        m_downloads = m_env.Root() / "area" / "downloads";
        std::filesystem::create_directories(m_downloads);
        List().m_strDownloadPath = AfxWindowsPath(m_downloads.string()).c_str();
    }

    // Compares the raw first column, type character included, so a caller asks for "1docs" and not
    // "docs". The -1 for a missing item is caught in Select.
    int Find(const std::string& strColumn0) const {
        for (int i = 0; i < List().m_columns[0].GetSize(); ++i)
            if (List().m_columns[0][i].str() == strColumn0)
                return i;
        return -1;
    }
    // Clears the old selection first, so that exactly the given items are selected. The order of
    // the argument has no effect on the order in which they are saved.
    void Select(const std::vector<int>& items) {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, 0, LVIS_SELECTED);
        for (int nItem : items) {
            ASSERT_GE(nItem, 0);
            List().SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // SendMessage returns only after the command is handled, so the transfers can be counted right
    // after the call.
    void SaveToDisk() { m_pView->SendMessage(WM_COMMAND, ID_EDIT_SAVE_TO_DISK, 0); }
    // The pointers are borrowed from the list's slots. Callers fetch them anew instead of keeping
    // them, and get them in slot order.
    std::vector<CTransferSocket*> Transfers() const {
        std::vector<CTransferSocket*> transfers;
        for (int i = 0; i < GOPHER_TRANSFER_SLOTS; ++i)
            if (List().m_slotInUse[i] && List().m_transfers[i])
                transfers.push_back(List().m_transfers[i].get());
        return transfers;
    }
    // With no slot in use this is true at once, so it means something only after a save was
    // started. The slots are read again on every poll.
    bool WaitForTransfers() {
        return PumpUntil(
            [&] {
                for (CTransferSocket* pTransfer : Transfers())
                    if (!pTransfer->IsFinished())
                        return false;
                return true;
            },
            15000);
    }
    // This is a native path. The message boxes show the Windows form, so expected box texts pass
    // it through AfxWindowsPath.
    std::string Download(const char* pszName) const { return (m_downloads / pszName).string(); }

    std::filesystem::path m_downloads;
};

} // namespace

TEST_F(SaveToDiskTest, EachSelectedTextOrFileGetsItsOwnChoiceAndTransfer) {
    CPygopherd server(m_env.Root() / "pygopherd");
    // The fixture is written before the start so that one more file can be put beside it and be
    // listed with the rest.
    WriteGopherFixture(server.Root(), false);
    const std::string strExtra = "extra bytes\r\n\0\x01\xff end" + GopherFixtureBinary();
    std::ofstream(server.Root() / "extra.bin", std::ios::binary) << strExtra;
    ASSERT_TRUE(server.Start()) << server.GetError();
    // Each saved item now asks for its file, which is what the queued choices answer.
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 1);
    List().m_strHost = "127.0.0.1";
    List().m_nPort = server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    const int nDocs = Find("1docs"), nAbout = Find("0about"), nExtra = Find("9extra"),
              nPicture = Find("gpic");
    // Four items are selected but only three transfers are expected, because the directory is
    // passed over.
    Select({nDocs, nAbout, nExtra, nPicture});
    // The files in the order the list reports the items.
    std::map<int, std::pair<std::string, std::string>> expected = {
        {nAbout, {"about", g_gopherAboutText}},
        {nExtra, {"extra", strExtra}},
        {nPicture, {"pic", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)}},
    };
    // Names with the extension the dialog would otherwise add for its filter.
    const char* const chosen[] = {"first.txt", "second.bin", "third.gif"};
    CCommonDialogRecorder dialogs;
    std::map<std::string, std::string> wantFiles;
    int nChoice = 0;
    // The map is ordered by item index, the order in which the list asks, so the first queued
    // choice belongs to the item nearest the top. The same walk pairs each chosen name with the
    // bytes that must end up under it.
    for (const auto& [nItem, file] : expected) {
        dialogs.QueueOK(Download(chosen[nChoice]).c_str());
        wantFiles[chosen[nChoice++]] = file.second;
    }
    // The items come from a Gopher+ server, so saving them involves that mode. The list's own
    // value is noted here and must be unchanged once the transfers are done.
    const std::string strEngineMode = List().m_strPlus.str();
    SaveToDisk();
    ASSERT_EQ(Transfers().size(), 3u);
    ASSERT_TRUE(WaitForTransfers());
    ASSERT_EQ(dialogs.GetCount(), 3);
    int nDialog = 0;
    for (const auto& [nItem, file] : expected) {
        SCOPED_TRACE(file.first);
        // The dialog proposes the display string without its type character, so "9extra" is
        // offered as "extra".
        const CommonDialogRecord record = dialogs.GetAt(nDialog++);
        EXPECT_EQ(record.nKind, CommonDialogRecord::kSaveFile);
        EXPECT_EQ(record.strFileName, file.first.c_str());
    }
    for (CTransferSocket* pTransfer : Transfers())
        EXPECT_FALSE(pTransfer->HasFailed()) << pTransfer->GetPath().str();
    const std::map<std::string, std::string> files = FilesBelow(m_downloads);
    // Equal sizes together with the lookups below mean there is no file beyond the three chosen
    // ones.
    ASSERT_EQ(files.size(), wantFiles.size());
    for (const auto& [strName, strBytes] : wantFiles) {
        ASSERT_EQ(files.count(strName), 1u) << strName;
        // The comparison is wrapped in EXPECT_TRUE so that a failure prints the name and size and
        // not the binary contents.
        EXPECT_TRUE(files.at(strName) == strBytes) << strName << ": " << files.at(strName).size() << " bytes";
    }
    EXPECT_EQ(List().m_strPlus.str(), strEngineMode);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(SaveToDiskTest, HostileAndCollidingNamesStayInsideTheFolderInFilesOfTheirOwn) {
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 0);
    // Names are taken without a dialog in this test, but an existing file must still be asked
    // about. That question is governed by a registry value, not by the profile setting above.
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    general.WriteDWORD("ConfirmFileOverwrite", 1);
    std::ofstream(m_downloads / "kept", std::ios::binary) << "the user's own file";
    // Cleaning removes separators and keeps dots: "../x" becomes "..x", an ordinary name in the
    // folder, and "../../up" becomes "....up". If nothing is left of the display string, the
    // selector is used, and if that is empty too, the host. Two items clean to "ab", which makes
    // the collision.
    struct Item {
        const char* pszColumn0;
        const char* pszSelector;
        const char* pszFile; // where its bytes land, or null for none
    } items[] = {
        {"9../x", "/1", "..x"},
        {"9a/b", "/2", "ab"},
        // Takes the name the item before is writing: asked, answered No, and saved where the user says.
        {"9ab", "/3", "ab-second"},
        // Nothing of the name is left: the selector names the file, cleaned the same way.
        {"9!!!", "../../up", "....up"},
        {"9?*:", "", "127.0.0.1"},
        // The user's own file: asked, answered Cancel, and left alone.
        {"9kept", "/6", nullptr},
    };
    // One server per item, so that each transfer's bytes are its own whatever order they connect in.
    std::vector<std::unique_ptr<CScriptedServer>> servers;
    CScriptedServer listing;
    listing.SetRequestEnd("\r\n");
    ASSERT_TRUE(listing.Start());
    std::string strListing;
    for (const Item& item : items) {
        servers.push_back(std::make_unique<CScriptedServer>());
        servers.back()->SetRequestEnd("\r\n");
        ASSERT_TRUE(servers.back()->Start());
        // Each reply names its item, so the bytes in a file tell which transfer wrote it.
        servers.back()->Queue(std::string("bytes of ") + item.pszColumn0);
        strListing += std::string(item.pszColumn0) + "\t" + item.pszSelector + "\t127.0.0.1\t" +
                      std::to_string(servers.back()->GetPort()) + "\r\n";
    }
    listing.Queue(strListing + ".\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = listing.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    // The closing "." line ends the listing and is not an item.
    ASSERT_EQ(List().m_nItemCount, static_cast<int>(std::size(items)));
    std::vector<int> all;
    for (int i = 0; i < List().m_nItemCount; ++i)
        all.push_back(i);
    Select(all);
    // The answers go out in item order: No to "9ab", which then opens the file dialog, and Cancel
    // to "9kept", which opens none. That makes two boxes but only one dialog.
    m_boxes.QueueAnswers({IDNO, IDCANCEL});
    CCommonDialogRecorder dialogs;
    dialogs.QueueOK(Download("ab-second").c_str());
    // From the list's context menu, whose "Save to Disk..." shares its id with Options.
    List().SendMessage(WM_COMMAND, ID_CONTEXT_SAVE_TO_DISK, 0);
    ASSERT_TRUE(WaitForTransfers());
    std::map<std::string, std::string> want = {{"kept", "the user's own file"}};
    for (const Item& item : items)
        if (item.pszFile)
            want[item.pszFile] = std::string("bytes of ") + item.pszColumn0;
    // Six files are expected: the user's own and one for each of the five items that name a file.
    // The cancelled item must leave the old bytes of "kept".
    EXPECT_EQ(FilesBelow(m_env.Root() / "area" / "downloads"), want);
    // Counting from the parent folder finds a file that landed beside the download folder, which
    // the check above cannot see.
    EXPECT_EQ(FilesBelow(m_env.Root() / "area").size(), want.size());
    ASSERT_EQ(m_boxes.GetCount(), 2);
    EXPECT_EQ(m_boxes.GetAt(0).strText.str(),
              AfxWindowsPath(Download("ab")) + "\nThis file already exists.\n\nReplace existing file?");
    EXPECT_EQ(m_boxes.GetAt(1).strText.str(),
              AfxWindowsPath(Download("kept")) + "\nThis file already exists.\n\nReplace existing file?");
    ASSERT_EQ(dialogs.GetCount(), 1);
    // The dialog opened after the No still proposes the name that collided.
    EXPECT_EQ(dialogs.GetAt(0).strFileName, "ab");
}

TEST_F(SaveToDiskTest, AFileChosenAgainWhileATransferWritesItIsAskedAbout) {
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 1);
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // Without this setting the test could not rely on being asked about the repeated choice.
    general.WriteDWORD("ConfirmFileOverwrite", 1);
    std::vector<std::unique_ptr<CScriptedServer>> servers;
    CScriptedServer listing;
    listing.SetRequestEnd("\r\n");
    ASSERT_TRUE(listing.Start());
    std::string strListing;
    // The three items share the selector "/x" and differ by port, so it is the server reached that
    // decides the bytes.
    for (const char* pszName : {"9first", "9second", "9third"}) {
        servers.push_back(std::make_unique<CScriptedServer>());
        servers.back()->SetRequestEnd("\r\n");
        ASSERT_TRUE(servers.back()->Start());
        servers.back()->Queue(std::string("bytes of ") + pszName);
        strListing +=
            std::string(pszName) + "\t/x\t127.0.0.1\t" + std::to_string(servers.back()->GetPort()) + "\r\n";
    }
    listing.Queue(strListing + ".\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = listing.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    Select({0, 1, 2});
    // The second item is given the first one's file: No, and another file. The third is given it too:
    // Yes, and it replaces the first.
    CCommonDialogRecorder dialogs;
    // The choices are used up in order: one by the first item, two by the second because its No
    // opens the dialog again, and one by the third. Three items thus make four dialogs and two
    // boxes.
    dialogs.QueueOK(Download("same.bin").c_str());
    dialogs.QueueOK(Download("same.bin").c_str());
    dialogs.QueueOK(Download("other.bin").c_str());
    dialogs.QueueOK(Download("same.bin").c_str());
    m_boxes.QueueAnswers({IDNO, IDYES});
    SaveToDisk();
    ASSERT_TRUE(WaitForTransfers());
    EXPECT_EQ(dialogs.GetCount(), 4);
    ASSERT_EQ(m_boxes.GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_boxes.GetAt(i).strText.str(),
                  AfxWindowsPath(Download("same.bin")) +
                      "\nThis file already exists.\n\nReplace existing file?");
    const std::map<std::string, std::string> files = FilesBelow(m_downloads);
    // Three transfers leave two files, since two of them write to the same name.
    EXPECT_EQ(files.size(), 2u);
    // The count guards at(), which throws for a missing key. A missing file reads as an empty
    // string and fails the comparison instead.
    EXPECT_EQ(files.count("other.bin") ? files.at("other.bin") : "", "bytes of 9second");
    // Which of the two writers of same.bin ends last is the network's choice; its bytes are one of theirs.
    const std::string strSame = files.count("same.bin") ? files.at("same.bin") : "";
    EXPECT_TRUE(strSame == "bytes of 9first" || strSame == "bytes of 9third") << strSame;
}

TEST_F(SaveToDiskTest, AShownTextIsSavedUnderTheOpenedItemsDisplayString) {
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    const std::string strPort = std::to_string(server.GetPort());
    // The replies are used in request order: the listing, the text for the window, and the text
    // again for the save. Saving fetches the document a second time and does not write out the
    // shown lines.
    server.Queue("0A text with a long name, all of it\t/long\t127.0.0.1\t" + strPort + "\r\n.\r\n");
    server.Queue("First line\r\nSecond line\r\n.\r\n");
    server.Queue("First line\r\nSecond line\r\n.\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    List().OpenItem(0);
    ASSERT_TRUE(WaitForReply());
    // The list has to show the text before the command is sent, because no item is selected here:
    // what gets saved is the shown document.
    ASSERT_EQ(List().m_nKind, GOPHER_KIND_TEXT);
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 1);
    CCommonDialogRecorder dialogs;
    dialogs.QueueOK(Download("saved.txt").c_str());
    SaveToDisk();
    ASSERT_EQ(Transfers().size(), 1u);
    ASSERT_TRUE(WaitForTransfers());
    ASSERT_EQ(dialogs.GetCount(), 1);
    // The whole display string is used with only its spaces removed; the comma stays, and the name
    // is not shortened.
    EXPECT_EQ(dialogs.GetAt(0).strFileName, "Atextwithalongname,allofit");
    EXPECT_NE(dialogs.GetAt(0).strFilter.Find("*.txt"), -1) << dialogs.GetAt(0).strFilter.str();
    EXPECT_EQ(server.GetRequests().back(), "/long\r\n");
    // The file holds the reply byte for byte, including the closing "." line.
    EXPECT_EQ(ReadFile(m_downloads / "saved.txt"), "First line\r\nSecond line\r\n.\r\n");
}

TEST_F(SaveToDiskTest, TheNextListingRequestCarriesNoGopherPlusModeOfASavedItem) {
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 0);
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    const std::string strPort = std::to_string(server.GetPort());
    // Only the file item carries the + mark, so saving it brings in the Gopher+ mode, while the
    // listing itself is an ordinary one.
    const std::string strListing =
        "9Report\t/report\t127.0.0.1\t" + strPort + "\t+\r\n1Sub\t/sub\t127.0.0.1\t" + strPort + "\r\n.\r\n";
    server.Queue(strListing);
    List().m_strHost = "127.0.0.1";
    // A selector of its own makes the refresh's request easy to tell from those for the saved
    // item.
    List().m_strSelector = "/top";
    List().m_strConnectedHost = "127.0.0.1";
    List().m_nPort = server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    // A marked item is asked for its attributes before its bytes, so the save uses two replies:
    // this one with a single view, then the file.
    server.Queue("+-2\r\n+INFO: 9Report\t/report\t127.0.0.1\t" + strPort +
                 "\t+\r\n+VIEWS:\r\n application/octet-stream: <1k>\r\n");
    server.Queue("the report");
    Select({0});
    SaveToDisk();
    ASSERT_TRUE(WaitForTransfers());
    EXPECT_EQ(ReadFile(m_downloads / "Report"), "the report");
    // The listing is queued again only after the save has used its two replies, so the refresh is
    // sure to get this one.
    server.Queue(strListing);
    m_pView->SendMessage(WM_COMMAND, ID_VIEW_REFRESH, 0);
    ASSERT_TRUE(WaitForReply());
    const std::vector<std::string> requests = server.GetRequests();
    // The size is asserted before the indexing. The four requests are the first listing, the
    // attributes, the file and the refresh.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1], "/report\t!\r\n");
    EXPECT_EQ(requests[2], "/report\r\n");
    // A mode left over from the save would show as a tab and more text after the selector.
    EXPECT_EQ(requests[3], "/top\r\n");
    EXPECT_EQ(List().m_nItemCount, 2);
}

TEST_F(SaveToDiskTest, WithEverySlotRunningNothingMoreStartsAndNothingIsSaid) {
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 0);
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    const std::string strPort = std::to_string(server.GetPort());
    server.Queue("9one\t/1\t127.0.0.1\t" + strPort + "\r\n9two\t/2\t127.0.0.1\t" + strPort + "\r\n.\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(WaitForReply());
    // Every slot but the last holds a running transfer.
    List().m_nTransferSlots = 1;
    // This reply sends four bytes and then stalls, which keeps the first transfer running and its
    // slot taken. One that could finish might free the slot and hide what the test looks for.
    CScriptedServer::Reply stall;
    stall.strBytes = "part";
    stall.bStall = true;
    server.Queue(stall);
    Select({0, 1});
    SaveToDisk();
    ASSERT_EQ(Transfers().size(), 1u);
    // The listing's request is the first in the log and the transfer's the second. Waiting for it
    // shows that the transfer really reached the server.
    ASSERT_TRUE(PumpUntil([&] { return server.GetRequests().size() >= 2; }, 5000));
    EXPECT_EQ(server.GetRequests()[1], "/1\r\n");
    EXPECT_EQ(m_boxes.GetCount(), 0);
    // The transfer is still running, so the slot was taken the whole time, and the second item was
    // dropped without a message box.
    EXPECT_FALSE(Transfers()[0]->IsFinished());
}
