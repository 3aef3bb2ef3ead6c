// Server documents: the archive in the compound file's "Contents" stream, saves that keep the old file
// when they fail, the embedded item, and the template server's class id and registration.
#include "platform/ole/OleServerDoc.h"
#include "platform/classlib/Archive.h"
#include "platform/classlib/Exception.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/View.h"
#include "platform/kernel/Module.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/OleTemplateServer.h"
#include "platform/ole/Storage.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Puts a small server document through saving, opening, handing out its embedded item and
// registering its class, with the files kept under the test's own root folder. CNoteDoc holds one
// string, can be told to throw while storing, and counts the items it makes. Tests read results
// back by another route than the one that wrote them: the saved file through the storage calls or
// as raw bytes, the registration through the registry functions. kClsid goes in through
// ConnectTemplate and must come back as text in the registry and as the stamp in the saved
// storage.
const CLSID kClsid = {0x39347180, 0x5896, 0x11CE, {0x9C, 0xD1, 0x00, 0x00, 0xC0, 0x3A, 0x4A, 0x87}};

class CNoteDoc : public COleServerDoc {
    DECLARE_DYNCREATE(CNoteDoc)

public:
    // Set in the constructor, so instances made through dynamic creation save as compound files
    // too.
    CNoteDoc() { EnableCompoundFile(); }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            // Throws before the string is written, so the save breaks off inside Serialize and has
            // to recover from the exception.
            if (m_bFailStore)
                AfxThrowArchiveException(CArchiveException::generic);
            ar << m_strText;
        } else {
            ar >> m_strText;
        }
    }
    // The failed opens depend on this: it is what turns the text "old" into an empty string.
    void DeleteContents() override { m_strText.Empty(); }

    CString m_strText;
    BOOL m_bFailStore = FALSE;
    // Lets a test tell an item that was kept from one that was made again.
    int m_nItemsMade = 0;

protected:
    // Runs when GetEmbeddedItem has no item yet. The item is tied to this document, and TRUE turns
    // on its auto delete, so the tests do not delete it.
    COleServerItem* OnGetEmbeddedItem() override {
        ++m_nItemsMade;
        return new COleServerItem(this, TRUE);
    }
};
IMPLEMENT_DYNCREATE(CNoteDoc, COleServerDoc)

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CNoteView, CView)

std::string ReadBytes(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged for comparison; a file that can't be opened reads as
    // an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OleServerDocTest : public IsolatedTest {
protected:
    std::filesystem::path File(const char* pszName) const { return m_env.Root() / pszName; }
};

} // namespace

TEST_F(OleServerDocTest, CompoundFileRoundTripThroughContents) {
    std::filesystem::path file = File("a.tst");
    CNoteDoc doc;
    // The document lives on the stack, so the framework must not call delete on it.
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "hello";
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));
    EXPECT_FALSE(doc.IsModified());

    // The archive is the whole "Contents" stream of the root storage.
    IStorage* pStorage = nullptr;
    ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage),
              S_OK);
    COleStreamFile stream;
    ASSERT_TRUE(stream.OpenStream(pStorage, "Contents", CFile::modeRead | CFile::shareExclusive));
    char abData[16] = {};
    // Sixteen bytes are asked for and six arrive: a length byte of 5 and the five letters, with no
    // terminator and nothing after them.
    EXPECT_EQ(stream.Read(abData, sizeof abData), 6u);
    // The escape ends at "h" because that is no hex digit; a text beginning with "a" to "f" would
    // be swallowed into it.
    EXPECT_EQ(std::string(abData, 6), std::string("\x05hello"));
    // Stream and storage are let go before another document opens the same file.
    stream.Close();
    pStorage->Release();

    CNoteDoc loaded;
    loaded.m_bAutoDelete = FALSE;
    ASSERT_TRUE(loaded.OnOpenDocument(file.c_str()));
    EXPECT_EQ(loaded.m_strText, "hello");
    EXPECT_FALSE(loaded.IsModified());
}

TEST_F(OleServerDocTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    std::filesystem::path file = File("b.tst");
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "first";
    ASSERT_TRUE(doc.OnSaveDocument(file.c_str()));
    // Taken after the good save, as the state the failing save must leave behind.
    std::string strBefore = ReadBytes(file);

    // Created after the first save, so the count covers the failing one alone.
    CMessageBoxRecorder boxes;
    doc.m_strText = "second";
    doc.m_bFailStore = TRUE;
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(file.c_str()));
    EXPECT_EQ(boxes.GetCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    // Compares whole contents, so even a partly overwritten file would show.
    EXPECT_EQ(ReadBytes(file), strBefore);
}

TEST_F(OleServerDocTest, OpeningWhatIsNoCompoundFileFailsWithAMessageAndAnEmptyDocument) {
    // A compound file without the document's stream.
    {
        IStorage* pStorage = nullptr;
        ASSERT_EQ(StgCreateDocfile(File("nostream.tst").c_str(),
                                   STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                                   &pStorage),
                  S_OK);
        // In transacted mode changes reach the file through Commit; this leaves a valid compound
        // file that holds no streams.
        ASSERT_EQ(pStorage->Commit(STGC_DEFAULT), S_OK);
        pStorage->Release();
    }
    // A fixed formula gives the same 4096 bytes on each run, beginning with 13 and 151.
    std::string strRandom;
    for (int i = 0; i < 4096; ++i)
        strRandom += static_cast<char>((i * 7919 + 13) % 251);
    std::ofstream(File("random.tst"), std::ios::binary) << strRandom;
    std::ofstream(File("plain.tst")) << "not a compound file";
    // Opening the stream and dropping it at once leaves a file of length zero.
    std::ofstream(File("empty.tst"));

    const CString strBadFormat = AfxLoadStdString(AFX_IDP_FAILED_INVALID_FORMAT);
    struct {
        const char* pszName;
        CString strText; // what the box says
    } cases[] = {
        {"missing.tst", AfxFormatStdString1(AFX_IDP_FAILED_INVALID_PATH, File("missing.tst").c_str())},
        {"plain.tst", strBadFormat},
        {"random.tst", strBadFormat},
        {"empty.tst", strBadFormat},
        {"nostream.tst", strBadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMessageBoxRecorder boxes;
        CNoteDoc doc;
        doc.m_bAutoDelete = FALSE;
        // Gives the document something to lose, so the empty text at the end must come from the
        // failed open.
        doc.m_strText = "old";
        EXPECT_FALSE(doc.OnOpenDocument(File(c.pszName).c_str()));
        // Stops here without a box, since GetLast needs one to return.
        ASSERT_EQ(boxes.GetCount(), 1);
        EXPECT_STREQ(boxes.GetLast().strText, c.strText);
        EXPECT_EQ(doc.m_strText, "");
    }
    // Pins the wording itself; the cases above compare with the loaded string and would agree on
    // any text.
    EXPECT_STREQ(strBadFormat, "Unexpected file format.");
}

TEST_F(OleServerDocTest, EmbeddedItemIsMadeOnceAndNotEmbeddedUntilAContainerHoldsIt) {
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    EXPECT_FALSE(doc.IsEmbedded());
    EXPECT_FALSE(doc.IsInPlaceActive());
    COleServerItem* pItem = doc.GetEmbeddedItem();
    ASSERT_NE(pItem, nullptr);
    // The second call must hand back the same item, which the counter confirms.
    EXPECT_EQ(doc.GetEmbeddedItem(), pItem);
    EXPECT_EQ(doc.m_nItemsMade, 1);
    EXPECT_EQ(pItem->GetDocument(), &doc);
    CSize size(1, 1);
    EXPECT_FALSE(pItem->OnGetExtent(DVASPECT_CONTENT, size));
    // Nothing modified: nothing to send.
    EXPECT_TRUE(doc.OnUpdateDocument());
}

TEST_F(OleServerDocTest, TemplateServerStampsItsClassIdAndRegistersFromTheTemplate) {
    // The fields are separated by newlines. The sixth, "OrvNote", is the registry key opened
    // below, and the seventh, "Orv Note", is the type's long name.
    static const ORV_STRINGENTRY strings[] = {{300, "n\nNote\nNote\nNotes\n.Nte\nOrvNote\nOrv Note"}};
    static const ORV_RESOURCE_TABLE table = {strings, 1, nullptr, 0};
    AfxRegisterResourceTable(&table);
    CSingleDocTemplate docTemplate(300, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CFrameWnd),
                                   RUNTIME_CLASS(CNoteView));

    COleTemplateServer server;
    // With no template connected there is nothing to register, so the call reports failure.
    EXPECT_FALSE(server.UpdateRegistry());
    server.ConnectTemplate(kClsid, &docTemplate, TRUE);
    // A zero byte parts key from value within one entry, and a null pointer ends the list. Here %2
    // becomes "OrvNote", %5 "Orv Note", %4 "Note" and %1 the class id in braces.
    LPCSTR rglpszRegister[] = {"%2\0%5|%4|%1", nullptr};
    EXPECT_TRUE(server.UpdateRegistry(OAT_INPLACE_SERVER, rglpszRegister, nullptr));
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "OrvNote", 0, KEY_READ, &hKey), ERROR_SUCCESS);
    char szValue[256] = {};
    DWORD dwSize = sizeof szValue;
    RegQueryValueEx(hKey, "", nullptr, nullptr, reinterpret_cast<BYTE*>(szValue), &dwSize);
    RegCloseKey(hKey);
    EXPECT_STREQ(szValue, "Orv Note|Note|{39347180-5896-11CE-9CD1-0000C03A4A87}");

    // Writing registry entries does not register the running server; that takes RegisterAll.
    EXPECT_FALSE(server.IsRegistered());
    EXPECT_TRUE(COleTemplateServer::RegisterAll());
    EXPECT_TRUE(server.IsRegistered());

    // A document of the connected template names its server in the file.
    CNoteDoc* pDoc = new CNoteDoc;
    // The test deletes this document itself, so auto delete must be off or it could be freed
    // twice.
    pDoc->m_bAutoDelete = FALSE;
    // Ties the document to the template, which is the link from the document to the server's class
    // id.
    docTemplate.AddDocument(pDoc);
    std::filesystem::path file = File("c.nte");
    ASSERT_TRUE(pDoc->OnSaveDocument(file.c_str()));
    IStorage* pStorage = nullptr;
    ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage),
              S_OK);
    // Starts as the null id, so a match can only come from the file.
    CLSID stamped = CLSID_NULL;
    EXPECT_EQ(ReadClassStg(pStorage, &stamped), S_OK);
    EXPECT_TRUE(IsEqualCLSID(stamped, kClsid));
    pStorage->Release();
    docTemplate.RemoveDocument(pDoc);
    delete pDoc;
}
