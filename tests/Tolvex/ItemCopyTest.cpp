// Copy and drag of gopher items: the names of their files, Copy's fetch of each selected text or file
// item into a file of its own and the clipboard's text and file list, the rendering of a drag (nothing
// while the button is down, the first file-list request refused), failures that leave one item empty,
// and the temporary files going with the document while a stranger's file of the same name stays.
#include "Tolvex/ItemDataSource.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/classlib/MemFile.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Path.h"
#include "platform/user/KeyState.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <filesystem>

#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& strText) {
    std::ofstream out(file, std::ios::binary);
    out << strText;
}

// The CF_HDROP block of the paths: the 20-byte head, each path and a zero, two more zeros.
std::string DropBlock(const std::vector<std::string>& paths) {
    std::string strBlock(20, '\0');
    strBlock[0] = 20;
    strBlock[12] = 1;
    for (const std::string& strPath : paths)
        strBlock += strPath + '\0';
    return strBlock + std::string(2, '\0');
}

std::string Render(COleDataSource& source, CLIPFORMAT cfFormat, BOOL* pbRendered = nullptr) {
    FORMATETC format = {cfFormat, nullptr, 1, -1, TYMED_HGLOBAL};
    CMemFile file;
    const BOOL bRendered = source.OnRenderFileData(&format, &file);
    if (pbRendered)
        *pbRendered = bRendered;
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
}

std::string ClipboardBytes(const char* pszMime) {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    if (!pData)
        return std::string();
    const QByteArray bytes = pData->data(pszMime);
    return bytes.toStdString();
}

std::string FileUrl(const std::string& strWindowsPath) {
    return QUrl::fromLocalFile(QString::fromStdString(AfxHostPath(strWindowsPath.c_str())))
        .toEncoded()
        .toStdString();
}

class CCmdState : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    BOOL m_bEnabled = FALSE;
};

// The contents of the fixture's items, as their files on the server hold them.
const char kFirst[] = "The first text item.\r\nIts second line.\r\n";
const char kSecond[] = "The second one, shorter.\r\n";
const char kCollideA[] = "Read me: the long one, with much more text in it.\r\n";
const char kCollideB[] = "Readme: short.\r\n";

class ItemCopyTest : public GopherWindowTest {
protected:
    void SetUp() override {
        GopherWindowTest::SetUp();
        // A main window that an earlier test in this process closed left its quit request behind, which
        // a transfer's wait would obey.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        m_pServer = std::make_unique<CPygopherd>(m_env.Root() / "pygopherd");
        const std::filesystem::path root = m_pServer->Root();
        WriteGopherFixture(root, false);
        WriteFile(root / "first.txt", kFirst);
        WriteFile(root / "second.txt", kSecond);
        std::filesystem::create_directories(root / "pair");
        WriteFile(root / "pair" / "Read me.txt", kCollideA);
        WriteFile(root / "pair" / "Readme.txt", kCollideB);
        ASSERT_TRUE(m_pServer->Start()) << m_pServer->GetError();
        QGuiApplication::clipboard()->setText("before");
    }
    void TearDown() override {
        s_pClosing = nullptr;
        if (m_nSilent >= 0)
            close(m_nSilent);
        QGuiApplication::clipboard()->clear();
        GopherWindowTest::TearDown();
        m_pServer.reset();
    }
    void List(const std::string& strPath) {
        Open("gopher://127.0.0.1:" + std::to_string(m_pServer->GetPort()) + "/1" + strPath);
        ASSERT_TRUE(WaitForReply());
        ASSERT_GT(GopherWindowTest::List().m_nItemCount, 0);
    }
    // Selects the items of the listing whose display strings are given, in the list's order.
    void Select(const std::vector<std::string>& names) {
        CGopherListCtrl& list = GopherWindowTest::List();
        for (int i = 0; i < list.m_nItemCount; ++i) {
            const std::string strName = list.m_columns[0][i].Mid(1).str();
            const bool bSelect = std::find(names.begin(), names.end(), strName) != names.end();
            list.SetItemState(i, bSelect ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    // Waits, at most the bound, until the server's log holds n requests for the selector.
    bool WaitForRequests(const std::string& strSelector, size_t n) const {
        return PumpUntil([&] { return Requests(strSelector) >= n; }, 10000);
    }
    // Transfers the list holds: what a fetch leaves in its slot.
    int TransferCount() const {
        int n = 0;
        for (const auto& pTransfer : GopherWindowTest::List().m_transfers)
            n += pTransfer ? 1 : 0;
        return n;
    }
    size_t Requests(const std::string& strSelector) const {
        const std::string strLog = m_pServer->GetLog();
        size_t n = 0;
        for (size_t nAt = 0; (nAt = strLog.find(strSelector + "\n", nAt)) != std::string::npos; ++nAt)
            ++n;
        return n;
    }
    // The files the document made, in order (folders left out).
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> files;
        for (int i = 0; i < m_pDoc->m_tempFiles.GetSize(); ++i)
            if (std::filesystem::is_regular_file(AfxHostPath(m_pDoc->m_tempFiles[i])))
                files.push_back(m_pDoc->m_tempFiles[i].str());
        return files;
    }
    // The selected items' lists, as Copy and a drag take them.
    struct Items {
        CStringArray hosts, ports, selectors, plusMarks, names;
    };
    Items SelectedItems() const {
        Items items;
        const CGopherListCtrl& list = GopherWindowTest::List();
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) {
            if (list.m_strActions[i] != GOPHER_ACTION_TEXT && list.m_strActions[i] != GOPHER_ACTION_FILE)
                continue;
            items.names.Add(list.m_columns[0][i]);
            items.selectors.Add(list.m_columns[1][i]);
            items.hosts.Add(list.m_columns[2][i]);
            items.ports.Add(list.m_columns[3][i]);
            items.plusMarks.Add(list.m_columns[4][i]);
        }
        return items;
    }
    // Lists one text item on a server that takes the connection and never answers, and has the window
    // closed, document and all, while the fetch waits.
    void ListSilentItemAndCloseDuringTheWait() {
        m_nSilent = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(m_nSilent, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(m_nSilent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(m_nSilent, 4), 0);
        socklen_t nLength = sizeof addr;
        ASSERT_EQ(getsockname(m_nSilent, reinterpret_cast<sockaddr*>(&addr), &nLength), 0);
        const std::string strPort = std::to_string(ntohs(addr.sin_port));
        CGopherListCtrl& list = GopherWindowTest::List();
        list.ClearListing();
        const CString row[GOPHER_FIELDS] = {"0silent", "/silent.txt", "127.0.0.1", strPort.c_str(), ""};
        list.AddListingItem(row);
        Select({"silent"});
        s_pClosing = this;
        ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR nId, DWORD) {
            ::KillTimer(nullptr, nId);
            if (ItemCopyTest* pTest = std::exchange(s_pClosing, nullptr)) {
                pTest->m_pFrame->DestroyWindow();
                pTest->m_pFrame = nullptr;
                pTest->m_pView = nullptr;
                pTest->m_pDoc.reset();
            }
        });
    }
    QWindow* Window() const { return WidgetFromHwnd(m_pFrame->m_hWnd)->window()->windowHandle(); }

    std::unique_ptr<CPygopherd> m_pServer;
    int m_nSilent = -1;
    static ItemCopyTest* s_pClosing;
};

ItemCopyTest* ItemCopyTest::s_pClosing = nullptr;

} // namespace

TEST(ItemFileNameTest, ColumnZeroNamesTheFile) {
    struct Case {
        const char* pszColumn0;
        const char* pszName;
    };
    const Case cases[] = {
        {"0two words!", "twowords.txt"},
        {"0Read me", "Readme.txt"},
        {"9a binary", "abinary."},
        {"hPage (new)", "Pagenew.html"},
        {"6enc", "enc.uue"},
        {"gpic", "pic.gif"},
        {"Iimage", "image."},
        {"0a/b\\c:d", "abcd.txt"},
        {"0[x]{y}@#$%^&*?\"!", "xy.txt"},
        {" 0lead", "lead.txt"},
        {"0", ".txt"},
        {"0..", "...txt"},
        // Nothing left, or dots alone, names no file.
        {":?* ", ""},
        {"", ""},
        {"9.", ""},
        {"9..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeItemFileName(c.pszColumn0), c.pszName) << c.pszColumn0;
}

TEST_F(ItemCopyTest, CopyIsEnabledWhenATextOrFileItemIsSelected) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    struct Case {
        std::vector<std::string> selected;
        BOOL bEnabled;
    };
    const Case cases[] = {
        {{}, FALSE},       {{"docs"}, FALSE}, {{"docs", "files"}, FALSE},
        {{"first"}, TRUE}, {{"pic"}, TRUE},   {{"docs", "pic"}, TRUE},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        CCmdState state;
        state.m_nID = ID_EDIT_COPY;
        m_pView->OnCmdMsg(ID_EDIT_COPY, CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_EQ(state.m_bEnabled, c.bEnabled) << ::testing::PrintToString(c.selected);
    }
    // Directories alone give the clipboard nothing.
    Select({"docs", "files"});
    m_pView->CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    EXPECT_EQ(m_pDoc->m_tempFiles.GetSize(), 0);
}

TEST_F(ItemCopyTest, CopyFetchesTheSelectedTextsAndOffersTheirTextAndFiles) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    Select({"first", "docs", "second"});
    m_pView->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    // The directory is left out: only the two texts were fetched.
    EXPECT_TRUE(WaitForRequests("/first.txt", 1));
    EXPECT_TRUE(WaitForRequests("/second.txt", 1));
    EXPECT_EQ(Requests("/docs"), 0u);
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::filesystem::path(AfxHostPath(files[0].c_str())).filename(), "first.txt");
    EXPECT_EQ(std::filesystem::path(AfxHostPath(files[1].c_str())).filename(), "second.txt");
    EXPECT_EQ(ReadFile(AfxHostPath(files[0].c_str())), kFirst);
    EXPECT_EQ(ReadFile(AfxHostPath(files[1].c_str())), kSecond);
    // Each file lies in a folder of its own in the temporary folder, for the user alone.
    const std::filesystem::path folder = std::filesystem::path(AfxHostPath(files[0].c_str())).parent_path();
    EXPECT_EQ(folder.parent_path(), m_env.TempDir());
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // What another program pastes: the texts one after the other, and the two files.
    EXPECT_EQ(ClipboardBytes("text/plain"), std::string(kFirst) + kSecond);
    EXPECT_EQ(ClipboardBytes("text/uri-list"), FileUrl(files[0]) + "\r\n" + FileUrl(files[1]) + "\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), std::string(kFirst) + kSecond);

    // The data as the Copy's data source renders it: the zero ends the text; the file list is the
    // head and the paths.
    Items items = SelectedItems();
    CStringArray paths;
    for (const std::string& strFile : files)
        paths.Add(strFile.c_str());
    CItemDataSource source(TRUE, items.hosts, items.ports, items.selectors, items.plusMarks, items.names, 0,
                           nullptr, &paths);
    EXPECT_EQ(Render(source, CF_TEXT), std::string(kFirst) + kSecond + std::string(1, '\0'));
    EXPECT_EQ(Render(source, CF_HDROP), DropBlock(files));
    BOOL bRendered = TRUE;
    Render(source, 2, &bRendered);
    EXPECT_FALSE(bRendered) << "a format other than text and files";
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(ItemCopyTest, ItemsOfTheSameCleanedNameNeverShareAFile) {
    ASSERT_NO_FATAL_FAILURE(List("/pair"));
    Select({"Read me", "Readme"});
    m_pView->CopySelection();
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
    // Both keep the name the item gives; a shorter second text leaves nothing of the first behind.
    EXPECT_EQ(std::filesystem::path(AfxHostPath(files[0].c_str())).filename(), "Readme.txt");
    EXPECT_EQ(std::filesystem::path(AfxHostPath(files[1].c_str())).filename(), "Readme.txt");
    EXPECT_EQ(ReadFile(AfxHostPath(files[0].c_str())), kCollideA);
    EXPECT_EQ(ReadFile(AfxHostPath(files[1].c_str())), kCollideB);
    EXPECT_EQ(ClipboardBytes("text/plain"), std::string(kCollideA) + kCollideB);
}

TEST_F(ItemCopyTest, AFailedTransferLeavesItsItemEmptyAndTheOthersCome) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    // A listing whose middle item is on a server that has gone.
    CGopherListCtrl& list = GopherWindowTest::List();
    const std::string strPort = std::to_string(m_pServer->GetPort());
    const std::string strGone = std::to_string(FindFreeLoopbackPort());
    list.ClearListing();
    const CString rows[3][GOPHER_FIELDS] = {
        {"0first", "/first.txt", "127.0.0.1", strPort.c_str(), ""},
        {"0lost", "/lost.txt", "127.0.0.1", strGone.c_str(), ""},
        {"0second", "/second.txt", "127.0.0.1", strPort.c_str(), ""},
    };
    for (const auto& row : rows)
        list.AddListingItem(row);
    Select({"first", "lost", "second"});
    m_pView->CopySelection();
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(ReadFile(AfxHostPath(files[0].c_str())), kFirst);
    EXPECT_EQ(ReadFile(AfxHostPath(files[1].c_str())), "");
    EXPECT_EQ(ReadFile(AfxHostPath(files[2].c_str())), kSecond);
    EXPECT_EQ(ClipboardBytes("text/plain"), std::string(kFirst) + kSecond);
    ASSERT_EQ(m_boxes.GetCount(), 1) << m_pServer->GetLog();
    EXPECT_EQ(m_boxes.GetAt(0).strText, "Unable to connect\nCommunication Halted");
}

TEST_F(ItemCopyTest, WithoutAFreeTransferSlotNothingGoesToTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    CGopherListCtrl& list = GopherWindowTest::List();
    // Every slot holds a transfer that has not finished.
    for (int i = 0; i < GOPHER_TRANSFER_SLOTS; ++i) {
        list.m_transfers[i] = std::make_unique<CTransferSocket>();
        list.m_slotInUse[i] = TRUE;
    }
    Select({"first", "second"});
    m_pView->CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    for (const auto& pTransfer : list.m_transfers)
        EXPECT_FALSE(pTransfer->IsFinished()) << "no slot was taken over";
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(ItemCopyTest, ADragRendersNothingWhileTheButtonIsDownAndRefusesTheFirstFileList) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    Select({"first", "second"});
    Items items = SelectedItems();
    m_pView->m_bDragEnabled = FALSE;
    CItemDataSource source(FALSE, items.hosts, items.ports, items.selectors, items.plusMarks, items.names,
                           VK_LBUTTON, m_pView);
    QWindow* pWindow = Window();
    ASSERT_NE(pWindow, nullptr);
    QTest::mousePress(pWindow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_LT(GetKeyState(VK_LBUTTON), 0);
    BOOL bRendered = TRUE;
    Render(source, CF_TEXT, &bRendered);
    EXPECT_FALSE(bRendered);
    Render(source, CF_HDROP, &bRendered);
    EXPECT_FALSE(bRendered);
    EXPECT_EQ(TransferCount(), 0) << "nothing is fetched while the button is down";
    EXPECT_TRUE(source.m_bRefuseFirstDrop) << "a request while the button is down is no first request";
    EXPECT_FALSE(m_pView->m_bDragEnabled);

    QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(GetKeyState(VK_LBUTTON), 0);
    // The text comes straight from the server into the data; no file is made for it.
    EXPECT_EQ(Render(source, CF_TEXT, &bRendered), std::string(kFirst) + kSecond + std::string(1, '\0'));
    EXPECT_TRUE(bRendered);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(m_pView->m_bDragEnabled);
    // The finished transfer stays in its slot until the slot is taken again.
    EXPECT_EQ(TransferCount(), 1);
    GopherWindowTest::List().m_transfers[0].reset();

    m_pView->m_bDragEnabled = FALSE;
    EXPECT_EQ(Render(source, CF_HDROP, &bRendered), "");
    EXPECT_FALSE(bRendered) << "the first request for the files";
    EXPECT_EQ(TransferCount(), 0);
    const std::string strList = Render(source, CF_HDROP, &bRendered);
    EXPECT_TRUE(bRendered);
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(strList, DropBlock(files));
    EXPECT_EQ(ReadFile(AfxHostPath(files[0].c_str())), kFirst);
    EXPECT_EQ(ReadFile(AfxHostPath(files[1].c_str())), kSecond);
    EXPECT_TRUE(m_pView->m_bDragEnabled);
    // The lists were given away with the files: a later request gets nothing.
    Render(source, CF_HDROP, &bRendered);
    EXPECT_FALSE(bRendered);
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(ItemCopyTest, TheTemporaryFilesGoWithTheDocumentAndAStrangersFileStays) {
    // A file of the same name as an item's, made by someone else in the temporary folder.
    const std::filesystem::path foreign = m_env.TempDir() / "first.txt";
    WriteFile(foreign, "not ours");
    ASSERT_NO_FATAL_FAILURE(List("/"));
    Select({"first", "second"});
    m_pView->CopySelection();
    std::vector<std::filesystem::path> made;
    for (int i = 0; i < m_pDoc->m_tempFiles.GetSize(); ++i)
        made.push_back(AfxHostPath(m_pDoc->m_tempFiles[i]));
    ASSERT_EQ(made.size(), 4u) << "two folders and their files";
    for (const auto& path : made)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ReadFile(foreign), "not ours");

    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    m_pDoc.reset();
    for (const auto& path : made)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ReadFile(foreign), "not ours");
}

// The window closes while a fetch waits: the document, its list and the transfer go, and neither Copy nor
// a drag's rendering touches any of them afterwards.
TEST_F(ItemCopyTest, ClosingTheWindowDuringCopysWaitEndsCopyUntouched) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    ASSERT_NO_FATAL_FAILURE(ListSilentItemAndCloseDuringTheWait());
    m_pView->CopySelection();
    EXPECT_EQ(m_pDoc, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
}

TEST_F(ItemCopyTest, ClosingTheWindowDuringADragsRenderingRefusesIt) {
    ASSERT_NO_FATAL_FAILURE(List("/"));
    ASSERT_NO_FATAL_FAILURE(ListSilentItemAndCloseDuringTheWait());
    Items items = SelectedItems();
    CItemDataSource source(FALSE, items.hosts, items.ports, items.selectors, items.plusMarks, items.names,
                           VK_LBUTTON, m_pView);
    BOOL bRendered = TRUE;
    Render(source, CF_TEXT, &bRendered);
    EXPECT_FALSE(bRendered);
    EXPECT_EQ(m_pDoc, nullptr);
    EXPECT_EQ(source.m_pView.Get(), nullptr);
    Render(source, CF_HDROP, &bRendered);
    Render(source, CF_HDROP, &bRendered);
    EXPECT_FALSE(bRendered) << "no view, no document: nothing to fetch with";
}
