// The gopher client against real servers on 127.0.0.1: pygopherd (Gopher+) and gophernicus serve the
// fixture tree; directories are listed with their types and images, a text document is shown, an index
// search is answered and a binary file is fetched whole.
#include "Tolvex/GopherDialog.h"
#include "Tolvex/TextSearchDlg.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Path.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Opens gopher URLs in the client's window and checks the listing that a real server's reply
// produces. A test starts its server on a folder below the environment's root, opens a URL with
// the port the server was given, and pumps until the reply is complete before reading the columns.
// The helpers find items by display name, so a step into a directory, a text or a search does not
// depend on its position. The list, document and message box recorder come from the base fixture,
// and a closing check that no box appeared catches errors told to the user.
class RealServersTest : public GopherWindowTest {
protected:
    void TearDown() override {
        // The hook is static, so it would outlive the test that set it. Clearing it here also
        // covers a test that an ASSERT ended early.
        CGopherDialog::SetModalHook({});
        GopherWindowTest::TearDown();
    }
    // Opens the URL and waits for the whole reply.
    void OpenAndWait(const std::string& strUrl) {
        Open(strUrl);
        // A failed ASSERT in a helper leaves only the helper and the test goes on, so the message
        // names the URL to explain the failures that follow.
        ASSERT_TRUE(WaitForReply()) << strUrl;
    }
    // Gives the first item with the name, or -1, which OpenNamed rejects before it can reach
    // OpenItem.
    int IndexOf(const std::string& strName) const {
        const std::vector<std::string> names = ItemNames();
        const auto it = std::find(names.begin(), names.end(), strName);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    void OpenNamed(const std::string& strName) {
        const int nItem = IndexOf(strName);
        ASSERT_GE(nItem, 0) << strName;
        List().OpenItem(nItem);
        ASSERT_TRUE(WaitForReply()) << strName;
    }
};

// Binary mode and a copy of the whole buffer keep line ends and zero bytes, as the comparison with
// the binary fixture needs.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(RealServersTest, PygopherdListsItsDirectoryWithTypesAndImages) {
    CPygopherd server(m_env.Root() / "pygopherd");
    ASSERT_TRUE(server.Start()) << server.GetError();
    OpenAndWait("gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/1/");
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"about", "docs", "files", "pic"}));
    const std::vector<std::string> types = ItemTypes();
    const std::vector<int> images = ItemImages();
    ASSERT_EQ(types.size(), 4u);
    // pygopherd speaks Gopher+: its directories and texts carry the mark.
    EXPECT_EQ(types[0], "Text File");
    // Images 10 and 9 are the marked forms of a text and a directory; the unmarked items from
    // gophernicus get 1 and 0.
    EXPECT_EQ(images[0], 10);
    EXPECT_EQ(types[1], "Directory");
    EXPECT_EQ(images[1], 9);
    EXPECT_EQ(images[2], 9);
    // A GIF is a file item: its type and image are the desktop's for its name.
    EXPECT_EQ(List().m_columns[0][3], "gpic");
    // The text depends on the desktop the test runs on, so it is only required to be there.
    EXPECT_FALSE(types[3].empty());
    // One action character per item, in list order: the text "about" gives '1', the two
    // directories '0' and the picture '3'.
    EXPECT_EQ(List().m_strActions, "1003");
    EXPECT_EQ(List().m_columns[2][0], "127.0.0.1");
    EXPECT_EQ(StatusText(), "Connection complete");

    OpenNamed("docs");
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"deeper", "inner"}));
    // The first directory and "docs" each count as one level.
    EXPECT_EQ(List().m_nHistoryDepth, 2);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(RealServersTest, PygopherdShowsATextDocument) {
    CPygopherd server(m_env.Root() / "pygopherd");
    ASSERT_TRUE(server.Start()) << server.GetError();
    OpenAndWait("gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/1/");
    // The Gopher+ text asks for its views first: one view, so it is fetched plainly.
    OpenNamed("about");
    // The wait in OpenNamed can end with the answer about the views, before the text itself is
    // there. Pumping goes on until the socket is closed and lines have arrived; a closed socket
    // alone could be the gap between the two requests.
    ASSERT_TRUE(PumpUntil([&] { return !m_pDoc->m_socket.m_bOpen && !TextLines().empty(); }, 10000));
    EXPECT_EQ(List().m_nKind, GOPHER_KIND_TEXT);
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"About this fixture.", "It has two lines."}));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(RealServersTest, GophernicusListsItsMapAndAnswersASearch) {
    CGophernicus server(m_env.Root() / "gophernicus");
    ASSERT_TRUE(server.Start()) << server.GetError();
    OpenAndWait("gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/1");
    const std::vector<std::string> names = ItemNames();
    // The listing may hold more than the six entries compared here. The size is asserted first
    // because begin() + 6 on a shorter vector would be undefined.
    ASSERT_GE(names.size(), 6u);
    const std::vector<std::string> first(names.begin(), names.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"The fixture of the gopher tests", "docs", "about.txt",
                                               "data.bin", "pic.gif", "Search the fixture"}));
    const std::vector<std::string> types = ItemTypes();
    const std::vector<int> images = ItemImages();
    EXPECT_EQ(types[0], "Information");
    EXPECT_EQ(images[0], 7);
    EXPECT_EQ(types[1], "Directory");
    EXPECT_EQ(images[1], 0);
    EXPECT_EQ(types[2], "Text File");
    EXPECT_EQ(images[2], 1);
    EXPECT_EQ(types[5], "Search Query");
    EXPECT_EQ(images[5], 4);
    // By position: '2' for the information line, '0' for the directory, '1' for the text, '3' for
    // each of the two files and '4' for the search.
    EXPECT_EQ(List().m_strActions.Left(6), "201334");

    // The hook answers in place of the user, so it has to be set before the search item is opened.
    // It fills in the two members by hand and cancels a dialog of another kind.
    CGopherDialog::SetModalHook([](CGopherDialog& dlg) -> INT_PTR {
        auto* pSearch = dynamic_cast<CTextSearchDlg*>(&dlg);
        if (!pSearch)
            return IDCANCEL;
        // The query becomes "cats OR dogs". The server answers word by word, which is why "Match
        // for OR" stands among the results below.
        pSearch->m_strFinalQuery = CTextSearchDlg::ComposeQuery("cats", "dogs", "");
        pSearch->m_bAccepted = TRUE;
        return IDOK;
    });
    OpenNamed("Search the fixture");
    EXPECT_EQ(List().m_nKind, GOPHER_KIND_SEARCH);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Match for cats", "Match for OR", "Match for dogs"}));
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(RealServersTest, ABinaryFileIsFetchedWholeIntoTheDownloadFolder) {
    CPygopherd server(m_env.Root() / "pygopherd");
    ASSERT_TRUE(server.Start()) << server.GetError();
    const std::filesystem::path downloads = m_env.Root() / "downloads";
    std::filesystem::create_directories(downloads);
    // With the confirmation off, the file goes into the download folder under the item's own name
    // and no file dialog needs an answer.
    m_pApp->WriteProfileInt("Settings", "ConfirmFileSave", 0);
    // The list keeps its folder as a Windows path, while the checks below use the native one.
    List().m_strDownloadPath = AfxWindowsPath(downloads.string()).c_str();
    OpenAndWait("gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/1/files");
    ASSERT_EQ(ItemNames(), (std::vector<std::string>{"data"}));
    List().OpenItem(0);
    // The slot is checked first, since the pointer taken from it next is used without a null
    // check. The list keeps ownership of the transfer.
    ASSERT_TRUE(List().m_slotInUse[0]);
    CTransferSocket* pTransfer = List().m_transfers[0].get();
    ASSERT_TRUE(PumpUntil([&] { return pTransfer->IsFinished(); }, 10000));
    EXPECT_FALSE(pTransfer->HasFailed());
    EXPECT_EQ(ReadFile(downloads / "data"), GopherFixtureBinary());
    // Nothing else is left in the folder: the temporary file became the file.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(downloads), std::filesystem::directory_iterator()),
        1);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}
