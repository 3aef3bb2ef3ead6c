// File transfers: the names they propose, kept inside the download folder for hostile names and
// selectors; a whole file replaces the target only when it has fully arrived; a broken transfer is no
// success and keeps the file it would have replaced.
#include "Tolvex/GopherDialog.h"
#include "Tolvex/SelectViewDlg.h"
#include "Tolvex/TransferSocket.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Path.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Binary mode keeps line breaks as they were saved. A file that cannot be opened reads as an empty
// string, so comparing with non-empty contents also proves that the file exists.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives paths relative to the folder, in a set, so a comparison does not depend on the order of
// the directory walk. Comparing the whole set also shows up leftover partial files. Folders
// themselves are not reported.
std::set<std::string> FilesBelow(const std::filesystem::path& dir) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), dir).string());
    return files;
}

// Runs transfers against a scripted server into a download folder of its own. The items come from
// a listing that the server sends, so names and selectors reach the transfer code the way a real
// server's would.
class TransferTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        m_server.SetRequestEnd("\r\n");
        ASSERT_TRUE(m_server.Start());
        // The folder lies one level down in "area", so a test can also look at what was written
        // beside it.
        m_downloads = m_env.Root() / "area" / "downloads";
        std::filesystem::create_directories(m_downloads);
        m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 0);
        // The list keeps its download folder as a Windows path, while the tests read the same
        // folder through the host's path.
        List().m_strDownloadPath = AfxWindowsPath(m_downloads.string()).c_str();
    }
    // Lists one item on the scripted server and transfers it.
    CTransferSocket* Transfer(const std::string& strColumn0, const std::string& strSelector,
                              const CScriptedServer::Reply& data) {
        const std::string strPort = std::to_string(m_server.GetPort());
        m_server.Queue(strColumn0 + "\t" + strSelector + "\t127.0.0.1\t" + strPort + "\r\n.\r\n");
        // The list is pointed at the server by hand and the socket connected directly, without
        // opening a URL. The empty selector asks for the server's top directory.
        List().m_nKind = GOPHER_KIND_DIRECTORY;
        List().m_strHost = "127.0.0.1";
        List().m_strSelector.Empty();
        List().m_nPort = m_server.GetPort();
        m_pDoc->m_socket.ConnectToServer("127.0.0.1");
        if (!PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000))
            return nullptr;
        // Queued only once the listing has arrived, so the listing's request cannot use up the
        // file's reply.
        m_server.Queue(data);
        // The slot is asked for before the start, because that is how the new socket is found
        // afterwards; this relies on StartTransfer taking the same slot. The list owns the socket,
        // so the returned pointer is good only while the slot keeps it. Null means that the
        // listing did not arrive, no slot or socket was there, or the transfer did not finish in
        // time.
        const int nSlot = List().TakeTransferSlot();
        List().StartTransfer(0);
        CTransferSocket* pTransfer = nSlot >= 0 ? List().m_transfers[nSlot].get() : nullptr;
        if (pTransfer && !PumpUntil([&] { return pTransfer->IsFinished(); }, 10000))
            return nullptr;
        return pTransfer;
    }

    CScriptedServer m_server;
    std::filesystem::path m_downloads;
};

} // namespace

TEST(TransferNameTest, NamesStayInsideTheFolder) {
    struct Case {
        const char* pszName;
        const char* pszSelector;
        const char* pszHost;
        BOOL bAsText;
        const char* pszFile;
        const char* pszExtensions;
    };
    // The first character of a name is the gopher item type: it is not part of the file name but
    // selects the extensions, such as "html" for h and none for 9. Saving as text overrides that
    // choice. Blanks, exclamation marks, separators, control characters and bytes above ASCII are
    // dropped while dots stay, so "../../.profile" keeps its 2 + 2 + 1 dots and becomes
    // ".....profile".
    const Case cases[] = {
        {"9file.zip", "/f", "h", FALSE, "file.zip", ""},
        {"0Read me!", "/r", "h", FALSE, "Readme", "txt|doc"},
        {"hA page", "/p", "h", FALSE, "Apage", "html"},
        {"6Coded", "/c", "h", FALSE, "Coded", "uue"},
        {"gPicture", "/g", "h", FALSE, "Picture", "gif"},
        {"9Anything", "/a", "h", TRUE, "Anything", "txt|doc"},
        // Server-given names that would lead elsewhere lose every separator.
        {"9../../.profile", "/x", "h", FALSE, ".....profile", ""},
        {"9..\\..\\win.ini", "/x", "h", FALSE, "....win.ini", ""},
        // The selector and the host stand in for an empty name, cleaned the same way.
        {"9!!!", "../../etc/passwd", "h", FALSE, "....etcpasswd", ""},
        {"", "/a/b/../../c", "h", FALSE, "ab....c", ""},
        {"", "", "evil/host", FALSE, "evilhost", ""},
        // Dots alone name folders: no name is left.
        {"9..", "..", "..", FALSE, "", ""},
        {"9a\x01\x7f\xe9z", "/x", "h", FALSE, "az", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTransferRequest request;
        request.strName = c.pszName;
        request.strSelector = c.pszSelector;
        request.strHost = c.pszHost;
        request.bAsText = c.bAsText;
        CString strExtensions, strDescriptions;
        EXPECT_EQ(MakeTransferName(request, strExtensions, strDescriptions), c.pszFile);
        EXPECT_EQ(strExtensions, c.pszExtensions);
    }
    EXPECT_EQ(MakeDownloadPath("Z:\\d", "file", ""), "Z:\\d\\file");
    // Of several extensions separated by a bar, the first is used.
    EXPECT_EQ(MakeDownloadPath("Z:\\d", "Readme", "txt|doc"), "Z:\\d\\Readme.txt");
    // An empty path is the refusal. The function makes this check itself for dots alone, a
    // separator or an empty name, and does not rely on MakeTransferName having cleaned the name.
    EXPECT_EQ(MakeDownloadPath("Z:\\d", "..", ""), "");
    EXPECT_EQ(MakeDownloadPath("Z:\\d", "a\\b", ""), "");
    EXPECT_EQ(MakeDownloadPath("Z:\\d", "", ""), "");
}

TEST_F(TransferTest, AHostileItemIsSavedInsideTheDownloadFolder) {
    const std::string strData = GopherFixtureBinary();
    CTransferSocket* pTransfer = Transfer("9../../escaped", "../../../escaped", {strData});
    ASSERT_NE(pTransfer, nullptr);
    EXPECT_FALSE(pTransfer->HasFailed());
    // Looks from the parent of the download folder, so a file written beside that folder would
    // appear in the set too.
    EXPECT_EQ(FilesBelow(m_env.Root() / "area"), (std::set<std::string>{"downloads/....escaped"}));
    EXPECT_EQ(ReadFile(m_downloads / "....escaped"), strData);
    // Only the local name is cleaned; the selector goes to the server exactly as the listing gave
    // it.
    EXPECT_EQ(m_server.GetRequests().back(), "../../../escaped\r\n");
}

TEST_F(TransferTest, ABrokenTransferKeepsTheFileItWouldReplace) {
    std::ofstream(m_downloads / "kept.bin", std::ios::binary) << "the user's own file";
    // The server sends 3000 bytes and then resets the connection, so the transfer fails after data
    // has already arrived.
    CScriptedServer::Reply broken;
    broken.strBytes = std::string(3000, 'x');
    broken.bReset = true;
    CTransferSocket* pTransfer = Transfer("9kept.bin", "/kept", broken);
    ASSERT_NE(pTransfer, nullptr);
    EXPECT_TRUE(pTransfer->HasFailed());
    EXPECT_EQ(ReadFile(m_downloads / "kept.bin"), "the user's own file");
    // The set also proves that the partial data left no second file behind.
    EXPECT_EQ(FilesBelow(m_downloads), (std::set<std::string>{"kept.bin"}));

    // The same file fetched whole replaces it.
    pTransfer = Transfer("9kept.bin", "/kept", {"new contents"});
    ASSERT_NE(pTransfer, nullptr);
    EXPECT_FALSE(pTransfer->HasFailed());
    EXPECT_EQ(ReadFile(m_downloads / "kept.bin"), "new contents");
    EXPECT_EQ(FilesBelow(m_downloads), (std::set<std::string>{"kept.bin"}));
}

TEST_F(TransferTest, ARefusedTransferSaysSoAndKeepsTheFile) {
    std::ofstream(m_downloads / "kept.bin", std::ios::binary) << "the user's own file";
    const std::string strPort = std::to_string(m_server.GetPort());
    // The item names a port on which nothing listens, so the listing succeeds and only the
    // transfer's connection is refused.
    m_server.Queue("9kept.bin\t/kept\t127.0.0.1\t" + std::to_string(FindFreeLoopbackPort()) + "\r\n.\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = m_server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000));
    List().StartTransfer(0);
    // The first transfer of a fresh list is expected in slot 0.
    CTransferSocket* pTransfer = List().m_transfers[0].get();
    ASSERT_TRUE(PumpUntil([&] { return pTransfer->IsFinished(); }, 10000));
    EXPECT_TRUE(pTransfer->HasFailed());
    // The replacement is asked about first ("ConfirmFileOverwrite" is on by default), then the refusal.
    ASSERT_EQ(m_boxes.GetCount(), 2);
    EXPECT_EQ(m_boxes.GetAt(0).strCaption, "Save to Disk");
    EXPECT_EQ(m_boxes.GetAt(1).strText, "Unable to connect\nCommunication Halted");
    EXPECT_EQ(ReadFile(m_downloads / "kept.bin"), "the user's own file");
    EXPECT_EQ(FilesBelow(m_downloads), (std::set<std::string>{"kept.bin"}));
}

TEST_F(TransferTest, AGopherPlusViewIsSavedWithoutItsDataHeader) {
    const std::string strPort = std::to_string(m_server.GetPort());
    // The trailing + field marks the item as Gopher+, which makes the client ask for its views
    // before fetching it.
    m_server.Queue("9Report\t/report\t127.0.0.1\t" + strPort + "\t+\r\n.\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = m_server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000));
    // The attribute reply: a length of -2 means in Gopher+ that the data runs until the connection
    // closes. It offers two views, text/plain and application/pdf.
    m_server.Queue("+-2\r\n+INFO: 9Report\t/report\t127.0.0.1\t70\t+\r\n+VIEWS:\r\n text/plain: <1k>\r\n"
                   " application/pdf: <9k>\r\n");
    m_server.Queue("+12\r\n%PDF-1.4\r\nbody");
    // Answers the modal dialogs in place of a user, and has to be set before the transfer starts
    // because the view is asked for on the way. Index 1 counts from zero and so picks
    // application/pdf; any other dialog is cancelled.
    CGopherDialog::SetModalHook([](CGopherDialog& dlg) -> INT_PTR {
        auto* pSelect = dynamic_cast<CSelectViewDlg*>(&dlg);
        if (!pSelect)
            return IDCANCEL;
        pSelect->m_nChosen = 1;
        return IDOK;
    });
    List().StartTransfer(0);
    CTransferSocket* pTransfer = List().m_transfers[0].get();
    ASSERT_TRUE(PumpUntil([&] { return pTransfer->IsFinished(); }, 10000));
    // The hook is static and would otherwise stay in force for later tests.
    CGopherDialog::SetModalHook({});
    const std::vector<std::string> requests = m_server.GetRequests();
    // The three requests are the listing, the item's attributes (the ! after the tab) and the
    // chosen view (the + with its type).
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1], "/report\t!\r\n");
    EXPECT_EQ(requests[2], "/report\t+application/pdf\r\n");
    EXPECT_FALSE(pTransfer->HasFailed());
    // The saved file begins after the reply's first line, and the line break inside the data is
    // kept.
    EXPECT_EQ(ReadFile(m_downloads / "Report"), "%PDF-1.4\r\nbody");
}

TEST_F(TransferTest, ATransferCutShortByTheProgramsEndKeepsNothingOfIt) {
    std::ofstream(m_downloads / "kept.bin", std::ios::binary) << "the user's own file";
    const std::string strPort = std::to_string(m_server.GetPort());
    m_server.Queue("9kept.bin\t/kept\t127.0.0.1\t" + strPort + "\r\n.\r\n");
    List().m_strHost = "127.0.0.1";
    List().m_nPort = m_server.GetPort();
    m_pDoc->m_socket.ConnectToServer("127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && List().m_nItemCount == 1; }, 5000));
    // The server sends 5000 bytes and then holds the connection open, so the transfer can neither
    // finish nor fail by itself.
    CScriptedServer::Reply endless;
    endless.strBytes = std::string(5000, 'p');
    endless.bStall = true;
    m_server.Queue(endless);
    List().StartTransfer(0);
    CTransferSocket* pTransfer = List().m_transfers[0].get();
    // All 5000 bytes must have been received before the shutdown; otherwise there might be no
    // partial data to discard.
    ASSERT_TRUE(PumpUntil([&] { return pTransfer->GetByteCount() == 5000; }, 10000));
    // Ends the program's windows in the middle of the transfer. The frame deletes itself with its
    // window, so both pointers to it are cleared before the document goes. The transfer pointer
    // belongs to the list and is not used after this.
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    m_pApp->m_pMainWnd = nullptr;
    m_pDoc.reset();
    EXPECT_EQ(ReadFile(m_downloads / "kept.bin"), "the user's own file");
    EXPECT_EQ(FilesBelow(m_downloads), (std::set<std::string>{"kept.bin"}));
}
