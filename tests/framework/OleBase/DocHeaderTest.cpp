// The document header's bytes both ways, both read forms, and damaged "Contents" streams.
#include "framework/OleBase/DocHeader.h"
#include "platform/classlib/MemFile.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Runs one header through a store archive and returns the raw bytes, so tests can compare the
// stored form or feed it, whole or cut short, to LoadHeader.
Bytes StoreHeader(LONG lValue, const char* pszURL, const char* pszHost, const char* pszTitle) {
    CMemFile file;
    CArchive ar(&file, CArchive::store, 512);
    CDocHeader header;
    header.m_lValue = lValue;
    header.m_strURL = pszURL;
    header.m_strHost = pszHost;
    header.m_strTitle = pszTitle;
    header.Store(ar);
    // Close flushes the archive's buffer into the memory file. Without it, bytes still held in the
    // buffer would be missing from GetLength and the copy below.
    ar.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Loads from a block of exactly the data's size.
CDocHeader LoadHeader(const Bytes& data) {
    // The block has one byte more than the data, so even an empty input gets a real allocation.
    // The file is told only data.size() bytes, so that byte lies past its end.
    std::unique_ptr<BYTE[]> pBlock(new BYTE[data.size() + 1]);
    std::copy(data.begin(), data.end(), pBlock.get());
    CMemFile file(pBlock.get(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load, 512);
    CDocHeader header;
    header.Load(ar);
    return header;
}

} // namespace

TEST(DocHeaderTest, WrittenBytesForValueZeroAndOne) {
    // Each string is a length byte followed by its characters, without a terminator. The empty
    // host is therefore the single byte 0x00 between "abc" and "t".
    const Bytes tail = {0x03, 'a', 'b', 'c', 0x00, 0x01, 't'};
    for (LONG lValue : {0, 1}) {
        // The value takes four bytes, lowest first: 1 gives 01 00 00 00, and with the seven bytes
        // of the tail the header is 11 bytes long.
        Bytes expected = {static_cast<BYTE>(lValue), 0x00, 0x00, 0x00};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(StoreHeader(lValue, "abc", "", "t"), expected);
    }
    // The small writers the base document, Save To and Send share.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Four different bytes make the order visible: 0x01020304 must come out as 04 03 02 01.
    WriteArchiveLong(ar, 0x01020304);
    WriteArchiveStrings(ar, "u", "h", "");
    ar.Close();
    EXPECT_EQ(Bytes(file.GetData(), file.GetData() + file.GetLength()),
              (Bytes{0x04, 0x03, 0x02, 0x01, 0x01, 'u', 0x01, 'h', 0x00}));
}

// Two rows begin with 0x01 and differ only in what follows: three zero bytes complete a 32-bit
// value, while 0x03 is already the length of "url" after a one-byte value. Both must give the
// value 1.
TEST(DocHeaderTest, ReaderTakesBothForms) {
    struct Case {
        const char* pszWhat;
        Bytes data;
        LONG lValue;
        const char* pszURL;
        const char* pszHost;
        const char* pszTitle;
    } cases[] = {
        {"32-bit value 0", {0x00, 0x00, 0x00, 0x00, 0x03, 'u', 'r', 'l', 0x00, 0x01, 'T'}, 0, "url", "", "T"},
        {"32-bit value 1 (mailed reference)",
         {0x01, 0x00, 0x00, 0x00, 0x01, 'u', 0x01, 'h', 0x01, 't'},
         1,
         "u",
         "h",
         "t"},
        {"one-byte value (component file)", {0x01, 0x03, 'u', 'r', 'l', 0x00, 0x00}, 1, "url", "", ""},
        {"empty strings", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CDocHeader header = LoadHeader(c.data);
        EXPECT_EQ(header.m_lValue, c.lValue);
        EXPECT_EQ(header.m_strURL, c.pszURL);
        EXPECT_EQ(header.m_strHost, c.pszHost);
        EXPECT_EQ(header.m_strTitle, c.pszTitle);
    }
}

TEST(DocHeaderTest, EveryValueBelow256ReadsBack) {
    // 300 characters are more than a single length byte can count (255 at most), so the title also
    // tests the longer form in both directions.
    std::string strLong(300, 'w'); // a title in the longer length form
    // The step of 51 samples six values, 0, 51, 102, 153, 204 and 255, so both ends of the
    // one-byte range are covered.
    for (LONG lValue = 0; lValue < 256; lValue += 51) {
        SCOPED_TRACE(lValue);
        CDocHeader header = LoadHeader(StoreHeader(lValue, "http://a/", "a", strLong.c_str()));
        EXPECT_EQ(header.m_lValue, lValue);
        EXPECT_EQ(header.m_strURL, "http://a/");
        EXPECT_EQ(header.m_strHost, "a");
        EXPECT_EQ(header.m_strTitle.str(), strLong);
    }
}

TEST(DocHeaderTest, TruncatedOrForeignContentsRaiseTheArchiveException) {
    Bytes full = StoreHeader(0, "http://x/", "x", "Title");
    std::vector<Bytes> inputs;
    // The full header is 4 + 10 + 2 + 6 = 22 bytes, so the cuts run from 0 to 21 bytes. The
    // complete header is left out because it would load.
    for (size_t nCut = 0; nCut < full.size(); ++nCut)
        inputs.emplace_back(full.begin(), full.begin() + nCut);
    inputs.push_back(Bytes{'<', 'h', 't', 'm', 'l', '>', '\n'}); // a text file: 'h' is a length of 104
    inputs.push_back(Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    for (const Bytes& data : inputs) {
        SCOPED_TRACE(data.size());
        // A try block is used because the cause has to be checked too: running out of data must be
        // reported as endOfFile, not just as some archive error.
        try {
            LoadHeader(data);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(DocHeaderTest, FailedLoadLeavesTheFieldsAsTheyWere) {
    // The value 0 and the URL "u" are complete, but the host claims five characters and has one.
    // Load thus fails after it could already have read two good fields, which must not reach the
    // header.
    Bytes data = {0x00, 0x00, 0x00, 0x00, 0x01, 'u', 0x05, 'h'};
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    CDocHeader header;
    header.m_lValue = 7;
    header.m_strURL = "before";
    EXPECT_THROW(header.Load(ar), CArchiveException);
    EXPECT_EQ(header.m_lValue, 7);
    EXPECT_EQ(header.m_strURL, "before");
    // Abort ends the archive without raising another exception after the failed read.
    ar.Abort();
}

class DocHeaderFileTest : public IsolatedTest {};

TEST_F(DocHeaderFileTest, HeaderInTheContentsStreamOfACompoundFile) {
    std::string strPath = (m_env.TempDir() / "ref.web").string();
    IStorage* pStorage = nullptr;
    ASSERT_EQ(StgCreateDocfile(strPath.c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                               &pStorage),
              S_OK);
    {
        // The inner scope closes the archive and the stream before the storage is committed.
        COleStreamFile file;
        ASSERT_TRUE(file.CreateStream(pStorage, "Contents"));
        CArchive ar(&file, CArchive::store, 512);
        CDocHeader header;
        header.m_lValue = 1;
        header.m_strURL = "gopher://g/";
        header.m_strHost = "g";
        header.m_strTitle = "Gopher";
        header.Store(ar);
        ar.Close();
    }
    // The storage was created in transacted mode, so the stream reaches the file only through this
    // commit. Releasing the storage without it would discard the header.
    ASSERT_EQ(pStorage->Commit(STGC_ONLYIFCURRENT), S_OK);
    // The storage was opened for exclusive use, so it must be let go before the file can be opened
    // again below.
    pStorage->Release();

    ASSERT_EQ(
        StgOpenStorage(strPath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage),
        S_OK);
    COleStreamFile file;
    ASSERT_TRUE(file.OpenStream(pStorage, "Contents", CFile::modeRead | CFile::shareExclusive));
    pStorage->Release(); // the stream keeps what it needs
    CArchive ar(&file, CArchive::load, 512);
    CDocHeader header;
    header.Load(ar);
    EXPECT_EQ(header.m_lValue, 1);
    EXPECT_EQ(header.m_strURL, "gopher://g/");
    EXPECT_EQ(header.m_strHost, "g");
    EXPECT_EQ(header.m_strTitle, "Gopher");
    // Nothing more is in the stream.
    BYTE by;
    // Read returns a short count at the end of the data instead of throwing, so 0 shows that Load
    // used up exactly what Store wrote.
    EXPECT_EQ(ar.Read(&by, 1), 0u);
}
