// The gopher application started in this process: the command line (URLs of each kind, a ".gop"
// document), the ".gop" file's bytes and class id read by an independent reader, the URL registration
// that lets other programs hand gopher URLs to it, Save To Tessaly, and the tool-bar hooks.
#include "Tolvex/res/TolvexResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SchemeRegistration.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Path.h"
#include "platform/ole/Guid.h"
#include "tests/Tolvex/TolvexTestSupport.h"
#include "tests/support/GopherPeers.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the gopher application inside the test process and checks the requests that reach a
// scripted loopback server, the recorded message boxes and dialogs, and the files it saves. Start
// replaces the application of the previous run and takes the new one through InitApplication and
// InitInstance, so references taken from an earlier run end there. Tests then read or set fields
// on the document's list, or send menu commands to the main window. Network results arrive through
// the event loop, so they are awaited with PumpUntil. Saved files are read back by a Python script
// and compared with bytes built by ArchiveString and Hex.
class TolvexAppTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    void TearDown() override { Close(); }
    // The start steps use EXPECT because ASSERT cannot be used in a function that returns a value;
    // a failed step is reported and the test goes on. The reference is good until the next Start
    // or Close.
    CTestGopherApp& Start(const std::string& strCmdLine) {
        Close();
        m_pApp = std::make_unique<CTestGopherApp>(strCmdLine.c_str());
        EXPECT_TRUE(m_pApp->InitApplication());
        EXPECT_TRUE(m_pApp->InitInstance());
        return *m_pApp;
    }
    // The window is destroyed while its application object still exists. Harmless when nothing was
    // started or it was closed before, so TearDown may call it after a test that did so itself.
    void Close() {
        if (m_pApp && m_pApp->m_pMainWnd)
            m_pApp->m_pMainWnd->DestroyWindow();
        m_pApp.reset();
    }

    // Declared before m_pApp and therefore destroyed after it, so the recorder outlives the
    // application.
    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestGopherApp> m_pApp;
};

// The class id of the root entry and the "Contents" stream in hex, as python3's olefile reads them.
std::string ReadWithOlefile(const std::filesystem::path& file) {
    // The script is written beside the file it reads, so that folder must be writable. The stream
    // is a temporary that closes at the end of the statement, which puts the whole script on disk
    // before Python runs.
    const std::filesystem::path script = file.parent_path() / "read.py";
    std::ofstream(script) << "import sys, olefile\n"
                             "ole = olefile.OleFileIO(sys.argv[1])\n"
                             "print(ole.root.clsid)\n"
                             "print(ole.openstream('Contents').read().hex())\n";
    // The folders may hold blanks ("Application Extensions"); the test's own paths hold no quote.
    const std::string strCommand = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
    // Error output is joined to the pipe, so a Python traceback shows up in the failed comparison.
    // If the pipe cannot be opened the result stays empty.
    std::string strOut;
    if (FILE* pipe = popen(strCommand.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            strOut.append(buf, n);
        pclose(pipe);
    }
    return strOut;
}

// Lower-case digits, high half first, as Python's hex() prints them: byte 0x2f gives "2f". The
// loop variable is unsigned so that bytes from 0x80 up do not become negative indexes.
std::string Hex(const std::string& strBytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char by : strBytes) {
        s += kHex[by >> 4];
        s += kHex[by & 15];
    }
    return s;
}

// One length byte, then the characters: "/find me" becomes 08 and its eight characters. The cast
// keeps eight bits, so this only suits short strings.
std::string ArchiveString(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
}

} // namespace

TEST_F(TolvexAppTest, CommandLineUrlsOfEachKind) {
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    const std::string strPort = std::to_string(server.GetPort());
    struct Case {
        std::string strUrl;
        const char* pszBox;     // the message, or empty
        const char* pszRequest; // what the server gets, or null for nothing
    };
    // In "/1/docs" the 1 is the item type and "/docs" the selector that is sent. The "<URL:...>"
    // wrapper must be dropped, the type "s" is refused, and 70000 lies above the highest port,
    // 65535.
    const Case cases[] = {
        {"gopher://127.0.0.1:" + strPort + "/1/docs", "", "/docs\r\n"},
        {"<URL:gopher://127.0.0.1:" + strPort + "/0/readme>", "", "/readme\r\n"},
        {"gopher://127.0.0.1:" + strPort + "/s/sound",
         "You are specifing an invalid gopher type\nPlease use a valid URL", nullptr},
        {"gopher://127.0.0.1:70000/1/docs", "There must be a valid port number\nfor the gopher site",
         nullptr},
    };
    // Index of the next request to check. Only cases that expect a request advance it, so the wait
    // below asks for one more than those already seen.
    size_t nRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strUrl);
        CMessageBoxRecorder boxes;
        // A lone dot is an empty gopher listing, enough to complete the fetch.
        server.Queue(".\r\n");
        CTestGopherApp& app = Start(c.strUrl);
        ASSERT_NE(app.GetDoc(), nullptr);
        if (c.pszRequest) {
            ASSERT_TRUE(PumpUntil([&] { return server.GetRequests().size() > nRequests; }, 5000));
            EXPECT_EQ(server.GetRequests()[nRequests++], c.pszRequest);
        }
        if (*c.pszBox) {
            ASSERT_EQ(boxes.GetCount(), 1);
            EXPECT_EQ(boxes.GetAt(0).strText, c.pszBox);
            // The box has no owner window.
            EXPECT_EQ(boxes.GetAt(0).hWnd, nullptr);
        } else {
            EXPECT_EQ(boxes.GetCount(), 0);
        }
        // Closed here and not by the next Start, so that the application goes while this case's
        // recorder still exists.
        Close();
    }
}

TEST_F(TolvexAppTest, AFileUrlStartsATransferWithoutAListing) {
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    server.Queue("file bytes");
    const std::filesystem::path downloads = m_env.Root() / "downloads";
    std::filesystem::create_directories(downloads);
    {
        // A short-lived application writes the setting; the block ends its life before Start
        // creates the one under test.
        CTestGopherApp profile;
        profile.InitApplication();
        profile.WriteProfileInt("Settings", "ConfirmFileSave", 0);
    }
    CTestGopherApp& app = Start("gopher://127.0.0.1:" + std::to_string(server.GetPort()) + "/9/pub/file.zip");
    CGopherListCtrl& list = app.GetDoc()->List();
    list.m_strDownloadPath = AfxWindowsPath(downloads.string()).c_str();
    // The first slot must already be taken when Start returns: the transfer begins during
    // start-up, with no click on an item.
    ASSERT_TRUE(list.m_slotInUse[0]);
    CTransferSocket* pTransfer = list.m_transfers[0].get();
    ASSERT_TRUE(PumpUntil([&] { return pTransfer->IsFinished(); }, 10000));
    ASSERT_EQ(server.GetRequests().size(), 1u);
    EXPECT_EQ(server.GetRequests()[0], "/pub/file.zip\r\n");
    // No listing was entered, so there is nothing to go back to.
    EXPECT_EQ(list.m_nHistoryDepth, 0);
}

TEST_F(TolvexAppTest, ADirectoryFileHoldsItsClassIdHeaderAndLocation) {
    // Nothing listens on this port; the refused connection at the end of the test depends on that.
    const int nPort = FindFreeLoopbackPort();
    CTestGopherApp& app = Start("");
    CTolvexDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    CGopherListCtrl& list = pDoc->List();
    // The location is written straight into the list, so the document can be saved without
    // fetching anything.
    list.m_strHost = "127.0.0.1";
    list.m_strConnectedHost = "127.0.0.1";
    list.m_strSelector = "/find me";
    list.m_nPort = nPort;
    list.m_nKind = GOPHER_KIND_SEARCH;
    list.SetSearchText("cats");
    const std::filesystem::path file = m_env.Root() / "search.gop";
    ASSERT_TRUE(pDoc->OnSaveDocument(AfxWindowsPath(file.string()).c_str()));

    const std::string strPort = std::to_string(nPort);
    // Four zero bytes, then nine length-prefixed strings. The blank of "/find me" is escaped as
    // %20 in the URL but stays a blank in the selector, and the search words follow the question
    // mark.
    const std::string strContents =
        std::string(4, '\0') + ArchiveString("<gopher://127.0.0.1:" + strPort + "/7/find%20me?cats>") +
        ArchiveString("127.0.0.1") + ArchiveString("127.0.0.1") + ArchiveString("127.0.0.1") +
        ArchiveString("127.0.0.1") + ArchiveString("/find me") + ArchiveString(strPort) + ArchiveString("4") +
        ArchiveString("cats");
    // The script prints the class id and the hex dump on a line each, hence the two line ends.
    EXPECT_EQ(ReadWithOlefile(file), "974D3FDC-C450-4214-A6C6-83BA982C4449\n" + Hex(strContents) + "\n");

    // Opened from the command line, the file fetches its search again (here: refused, and said so).
    CTestGopherApp& again = Start(AfxWindowsPath(file.string()));
    // The second Start has destroyed the first application, so app, pDoc and list must not be used
    // from here on.
    EXPECT_TRUE(again.m_bFileArgument);
    CGopherListCtrl& back = again.GetDoc()->List();
    EXPECT_EQ(back.m_strSelector, "/find me");
    EXPECT_EQ(back.m_nKind, GOPHER_KIND_SEARCH);
    EXPECT_EQ(back.GetSearchText(), "cats");
    ASSERT_TRUE(PumpUntil([&] { return m_boxes.GetCount() == 1; }, 5000));
    EXPECT_EQ(m_boxes.GetAt(0).strText, "Unable to connect\nCommunication Halted");
}

TEST_F(TolvexAppTest, SaveToTessalyLeavesTheDirectoryFileInTheIncomingFolder) {
    const int nPort = FindFreeLoopbackPort();
    CTestGopherApp& app = Start("");
    CTolvexDoc* pDoc = app.GetDoc();
    ASSERT_NE(pDoc, nullptr);
    CGopherListCtrl& list = pDoc->List();
    list.m_strHost = "127.0.0.1";
    list.m_strConnectedHost = "127.0.0.1";
    list.m_strSelector = "/docs";
    list.m_nPort = nPort;
    list.m_strPort = std::to_string(nPort);
    list.m_nKind = GOPHER_KIND_DIRECTORY;
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    const std::filesystem::path incoming = AfxHostPath(general.ReadString("IncomingPath"));
    ASSERT_FALSE(incoming.empty());
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_TO_TESSALY, 0);
    // The copy's name is not known beforehand, so it is found by its extension; exactly one may be
    // there.
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(incoming))
        if (entry.path().extension() == ".tmp")
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    const std::string strRead = ReadWithOlefile(copies[0]);
    // 36 characters of class id and the line end make 37.
    EXPECT_EQ(strRead.substr(0, 37), "974D3FDC-C450-4214-A6C6-83BA982C4449\n");
    // Searching for the length byte together with the URL checks that the string ends where it
    // should.
    EXPECT_NE(strRead.find(Hex(ArchiveString("<gopher://127.0.0.1:" + std::to_string(nPort) + "/1/docs>"))),
              std::string::npos)
        << strRead;
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(TolvexAppTest, GopherUrlsAreHandedToTheGopherClient) {
    Start("");
    const struct {
        const char* pszUrl;
        bool bGopher;
    } cases[] = {
        {"gopher://gopher.example.org/1", true},
        {"gopher://127.0.0.1:7070/1/docs/inner.txt", true},
        {"gopher://h.example/0about.txt", true},
        {"<URL:gopher://h.example:70/7/find%09cats>", true},
        {"gopher.example.org", true},
        {"http://www.example.org/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        // Parallel arrays: the same index gives a handler's class id and its command.
        CStringArray classIds, commands;
        FindUrlHandlers(c.pszUrl, classIds, commands);
        bool bFound = false;
        // Other handlers may be listed too; only the presence or absence of the gopher client's
        // entry counts.
        for (int i = 0; i < classIds.GetSize(); ++i)
            bFound |= classIds[i] == "{974D3FDC-C450-4214-A6C6-83BA982C4449}" &&
                      commands[i] == "Browse Gopher Directory";
        EXPECT_EQ(bFound, c.bGopher);
    }
}

TEST_F(TolvexAppTest, FileOpenOffersDirectoryFilesAndOpensOne) {
    CScriptedServer server;
    server.SetRequestEnd("\r\n");
    ASSERT_TRUE(server.Start());
    // One directory item with name, selector, host and port parted by tabs, then the dot that ends
    // the listing.
    server.Queue("1Docs\t/docs\t127.0.0.1\t70\r\n.\r\n");
    const std::filesystem::path file = m_env.Root() / "docs.gop";
    {
        // This first run only writes the file, which carries the scripted server's port.
        CTestGopherApp& app = Start("");
        CGopherListCtrl& list = app.GetDoc()->List();
        list.m_strHost = "127.0.0.1";
        list.m_strConnectedHost = "127.0.0.1";
        list.m_strSelector = "/docs";
        list.m_nPort = server.GetPort();
        ASSERT_TRUE(app.GetDoc()->OnSaveDocument(AfxWindowsPath(file.string()).c_str()));
    }
    CTestGopherApp& app = Start("");
    CCommonDialogRecorder dialogs;
    // The answer is queued first because SendMessage does not return until the command has been
    // handled.
    dialogs.QueueOK(file.c_str());
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(dialogs.GetCount(), 1);
    EXPECT_NE(dialogs.GetAt(0).strFilter.Find("Gopher Directories (*.gop)"), -1)
        << dialogs.GetAt(0).strFilter.str();
    ASSERT_TRUE(PumpUntil([&] { return server.GetRequests().size() == 1; }, 5000));
    EXPECT_EQ(server.GetRequests()[0], "/docs\r\n");
    // One row: the closing dot must not become an item.
    ASSERT_TRUE(PumpUntil([&] { return app.GetDoc()->List().m_nItemCount == 1; }, 5000));
}
