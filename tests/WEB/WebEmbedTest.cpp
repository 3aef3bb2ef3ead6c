// Another program's document for a scheme the browser does not fetch: the hand-off file as an
// independent reader of compound files sees it, its removal, a scheme without a program, the server's end
// at the next page and its return with Back, and servers that never answer, end at once or send garbage.
// Without a display that can hold another program's window (offscreen), the server shows the object in a
// window of its own.
#include "WEB/Url.h"
#include "WEB/WebApp.h"
#include "WEB/WebCntrItem.h"
#include "WEB/WebDoc.h"
#include "WEB/WebView.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/ole/Storage.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/WEB/WebTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path g_bin = fs::path(ORVANTA_BINARY_DIR) / "bin";
const char kPeerClsid[] = "5E1B0A77-2C41-4D5A-9B3E-610F7A22C418";
const char kRawClsid[] = "{0B7E4C19-8A2D-4F63-A1C5-3D9E6F204B71}";

int Count(const std::string& strText, const std::string& strWhat) {
    int n = 0;
    for (size_t nPos = strText.find(strWhat); nPos != std::string::npos;
         nPos = strText.find(strWhat, nPos + 1))
        ++n;
    return n;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WebEmbedTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Every wait for a server ends after a second.
        setenv("ORVANTA_TIME_SCALE", "20", 1);
        EnsureQtTestApp();
        m_pApp = std::make_unique<CTestWebApp>();
        ASSERT_TRUE(m_pApp->Start());
        m_pDoc = m_pApp->GetDoc();
        ASSERT_NE(m_pDoc, nullptr);
        m_boxes.Clear();
        setenv("ORVANTA_EMBED_PEER_LOG", PeerLog().c_str(), 1);
    }
    void TearDown() override {
        CTestWebApp::Close(m_pApp);
        unsetenv("ORVANTA_TIME_SCALE");
    }

    fs::path PeerLog() const { return m_env.Root() / "peer.log"; }
    // The peer program registers itself as a program of the suite does: its class, its server and its
    // scheme "orvtest".
    void RegisterPeer() {
        const fs::path peer = g_bin / "embed_peer";
        ASSERT_TRUE(fs::exists(peer)) << "tests/peers/embed_peer is not built";
        CChildProcess registration(peer, {"/regserver"});
        ASSERT_TRUE(registration.Started());
        int nStatus = 0;
        ASSERT_TRUE(registration.WaitForExit(std::chrono::seconds(60), nStatus));
        CRegistryKey types(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
        ASSERT_EQ(std::string(types.ReadString(CString("orvtest"))), std::string("{") + kPeerClsid + "}");
        fs::remove(PeerLog());
    }
    // The scheme "orvbad" served by the misbehaving peer in the mode, or by a program that is not there.
    void RegisterRawPeer(const std::string& strCommand) {
        CRegistryKey types(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
        types.WriteString("orvbad", CString(kRawClsid));
        const std::string strKey = std::string("CLSID\\") + kRawClsid + "\\LocalServer32";
        ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strKey.c_str(), REG_SZ, strCommand.c_str(),
                                             static_cast<DWORD>(strCommand.size())));
    }
    void Open(const std::string& strUrl) {
        auto pUrl = std::make_unique<CUrl>(strUrl.c_str());
        ASSERT_TRUE(pUrl->IsValid()) << strUrl;
        m_pDoc->OpenURL(std::move(pUrl), FALSE, CString());
    }
    std::string LastBox() const {
        return m_boxes.GetCount() > 0 ? std::string(m_boxes.GetLast().strText) : "";
    }
    std::vector<fs::path> HandOffFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_env.TempDir()))
            if (entry.path().filename().string().rfind("afx", 0) == 0)
                files.push_back(entry.path());
        return files;
    }
    std::vector<std::string> PageList() {
        std::vector<std::string> entries;
        for (int i = 0; i < m_pDoc->GetPageCount(); ++i)
            entries.emplace_back(m_pDoc->GetPageListEntry(i));
        return entries;
    }
    // Visits a local page first, so that the test sees that nothing of the lists is lost.
    void VisitLocalPage() {
        const fs::path page = m_env.TempDir() / "before.txt";
        std::ofstream(page) << "the page before";
        Open("file:///" + AfxWindowsPath(page.string()));
        ASSERT_EQ(m_pDoc->GetPageCount(), 1);
    }

    CMessageBoxRecorder m_boxes;
    std::unique_ptr<CTestWebApp> m_pApp;
    CWebDoc* m_pDoc = nullptr;
};

TEST_F(WebEmbedTest, AnUnregisteredSchemeIsNamedInTheMessage) {
    VisitLocalPage();
    const std::vector<std::string> before = PageList();
    Open("news:x");
    EXPECT_EQ(LastBox(), "Unrecognized URL type \"news\".");
    EXPECT_EQ(m_boxes.GetLast().GetIcon(), static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(m_pDoc->HasURL());
    EXPECT_EQ(m_pDoc->GetInPlaceItem(), nullptr);
    EXPECT_EQ(m_pDoc->GetCurrent(), nullptr);
    EXPECT_EQ(PageList(), before);
    EXPECT_TRUE(HandOffFiles().empty());
}

// The server reads the hand-off file, which an independent reader finds stamped with the server's class
// and holding the header with the value 1 and the URL alone; the file is gone afterwards. Without a
// display that holds other programs' windows, the server shows the document in a window of its own, and
// the browser keeps the item as one in place.
TEST_F(WebEmbedTest, TheHandOffFileHoldsTheClassAndTheUrlAndGoesAfterwards) {
    RegisterPeer();
    const fs::path copy = m_env.Root() / "handoff.copy";
    setenv("ORVANTA_EMBED_PEER_COPY", copy.c_str(), 1);
    Open("orvtest:x");
    unsetenv("ORVANTA_EMBED_PEER_COPY");

    ASSERT_TRUE(fs::exists(copy)) << "the server was not given the file";
    const fs::path script = m_env.TempDir() / "read.py";
    std::ofstream(script) << "import olefile, sys\n"
                             "f = olefile.OleFileIO(sys.argv[1])\n"
                             "sys.stdout.write(f.root.clsid + '\\n')\n"
                             "sys.stdout.write(f.openstream('Contents').read().hex())\n";
    const fs::path out = m_env.Root() / "read.out";
    const std::string strCommand =
        "/usr/bin/python3 '" + script.string() + "' '" + copy.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    EXPECT_EQ(ReadFile(out),
              std::string(kPeerClsid) + "\n" + "01000000" + "09" + "6f7276746573743a78" + "00" + "00");

    EXPECT_TRUE(HandOffFiles().empty()) << "the hand-off file is left behind";
    EXPECT_NE(ReadFile(PeerLog()).find("url orvtest:x\n"), std::string::npos) << ReadFile(PeerLog());
    ASSERT_NE(m_pDoc->GetInPlaceItem(), nullptr);
    EXPECT_EQ(m_pDoc->GetInPlaceItem()->GetItemState(), static_cast<UINT>(COleClientItem::openState));
    ASSERT_TRUE(m_pDoc->HasURL());
    EXPECT_STREQ(m_pDoc->GetURL(), "orvtest:x");
    EXPECT_TRUE(m_pDoc->GetPathName().IsEmpty()) << "Save must ask for a name";
    EXPECT_EQ(PageList(), std::vector<std::string>{"orvtest:x"});
    EXPECT_EQ(m_boxes.GetCount(), 0) << LastBox();
}

// The next page ends the other program; Back starts it again without a new entry in the back/forward
// list; closing the browser's frame ends it as well.
TEST_F(WebEmbedTest, TheNextPageEndsTheServerAndBackBringsItBack) {
    RegisterPeer();
    Open("orvtest:x");
    ASSERT_NE(m_pDoc->GetInPlaceItem(), nullptr);
    const fs::path page = m_env.TempDir() / "after.txt";
    std::ofstream(page) << "the page after";
    const std::string strPage = "file:///" + AfxWindowsPath(page.string());
    Open(strPage);
    EXPECT_EQ(Count(ReadFile(PeerLog()), "end\n"), 1) << "the server did not end: " << ReadFile(PeerLog());
    EXPECT_EQ(m_pDoc->GetInPlaceItem(), nullptr);
    ASSERT_NE(m_pDoc->GetCurrent(), nullptr);
    EXPECT_EQ(PageList(), (std::vector<std::string>{"orvtest:x", strPage}));

    m_pApp->m_pMainWnd->SendMessage(WM_COMMAND, ID_PREVIOUS_PAGE, 0);
    EXPECT_EQ(Count(ReadFile(PeerLog()), "start "), 2) << ReadFile(PeerLog());
    ASSERT_NE(m_pDoc->GetInPlaceItem(), nullptr);
    EXPECT_STREQ(m_pDoc->GetURL(), "orvtest:x");
    EXPECT_EQ(PageList(), (std::vector<std::string>{"orvtest:x", strPage}));
    EXPECT_EQ(m_pDoc->GetPagePos(), 0);

    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pApp->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(m_pDoc->CanCloseFrame(pFrame));
    EXPECT_EQ(Count(ReadFile(PeerLog()), "end\n"), 2) << ReadFile(PeerLog());
    EXPECT_EQ(m_pDoc->GetInPlaceItem(), nullptr);
    m_pDoc->ReleaseRetired();
    EXPECT_EQ(m_boxes.GetCount(), 0) << LastBox();
}

// The browser is a server of embedding itself: started with the embedding switch for a file of its class,
// it loads the header's URL, shows the page (offscreen, in a window of its own), reports its document's
// extent and ends when the object is closed.
TEST_F(WebEmbedTest, TheBrowserServesItsOwnDocumentsToAContainer) {
    const fs::path web = g_bin / "web";
    CChildProcess registration(web, {"/regserver"});
    ASSERT_TRUE(registration.Started());
    int nStatus = 0;
    ASSERT_TRUE(registration.WaitForExit(std::chrono::seconds(60), nStatus));

    const fs::path page = m_env.TempDir() / "served.txt";
    std::ofstream(page) << "a page the embedded browser shows";
    const fs::path file = m_env.TempDir() / "page.web";
    CLSID clsid = CLSID_NULL;
    ASSERT_EQ(CLSIDFromString("{39347180-5896-11CE-9CD1-0000C03A4A87}", &clsid), S_OK);
    {
        IStorage* pStorage = nullptr;
        ASSERT_EQ(StgCreateDocfile(AfxWindowsPath(file.string()).c_str(),
                                   STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
                  S_OK);
        WriteClassStg(pStorage, clsid);
        IStream* pStream = nullptr;
        ASSERT_EQ(pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                         &pStream),
                  S_OK);
        const std::string strUrl = "file:///" + AfxWindowsPath(page.string());
        std::string strHeader("\x01\0\0\0", 4);
        strHeader += static_cast<char>(strUrl.size());
        strHeader += strUrl;
        strHeader += std::string("\0\0", 2);
        ULONG nWritten = 0;
        ASSERT_EQ(pStream->Write(strHeader.data(), static_cast<ULONG>(strHeader.size()), &nWritten), S_OK);
        pStream->Release();
        ASSERT_EQ(pStorage->Commit(STGC_DEFAULT), S_OK);
        pStorage->Release();
    }

    COleClientItem item;
    ASSERT_TRUE(item.CreateFromFile(AfxWindowsPath(file.string()).c_str())) << LastBox();
    const pid_t pid = static_cast<pid_t>(item.GetServerProcessId());
    ASSERT_TRUE(item.DoVerb(OLEIVERB_SHOW, nullptr)) << LastBox();
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::openState));
    SIZE size{0, 0};
    ASSERT_TRUE(item.GetExtent(&size));
    EXPECT_EQ(size.cx, 12000);
    EXPECT_EQ(size.cy, 6000);
    item.Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(item.GetServerProcessId(), 0u);
    EXPECT_NE(kill(pid, 0), 0) << "the embedded browser still runs";
    EXPECT_EQ(m_boxes.GetCount(), 0) << LastBox();
}

// A server that never answers, ends at once, sends garbage, or cannot be started ends the embedding
// with a message; the browser keeps its lists, and no server is left running.
TEST_F(WebEmbedTest, AServerThatFailsEndsTheEmbeddingWithAMessage) {
    const fs::path raw = g_bin / "embed_raw_peer";
    ASSERT_TRUE(fs::exists(raw)) << "tests/peers/embed_raw_peer is not built";
    const std::string strRaw = AfxWindowsPath(raw.string());
    struct Case {
        const char* pszName;
        std::string strCommand;
        const char* pszWhy;
    };
    const Case cases[] = {
        {"never answers", strRaw + " silent", "did not answer in time"},
        {"sends garbage", strRaw + " garbage", "sent something that is no answer of the embedding protocol"},
        {"announces a frame beyond the bound", strRaw + " oversize",
         "sent something that is no answer of the embedding protocol"},
        {"ends before it answers", strRaw + " exit", "ended before it answered"},
        {"is not there", AfxWindowsPath((g_bin / "no_such_server").string()), "could not be started"},
    };
    VisitLocalPage();
    const std::vector<std::string> before = PageList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        RegisterRawPeer(c.strCommand);
        m_boxes.Clear();
        const auto start = std::chrono::steady_clock::now();
        Open("orvbad:thing");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_EQ(LastBox(), std::string("The program that shows this object ") + c.pszWhy + ".");
        EXPECT_EQ(m_pDoc->GetInPlaceItem(), nullptr);
        EXPECT_FALSE(m_pDoc->HasURL());
        EXPECT_EQ(PageList(), before);
        EXPECT_TRUE(HandOffFiles().empty());
    }
}

} // namespace
