// The component file: the exact bytes of its "Contents" stream through a real compound file, and a
// write that cannot be made.
#include "creator/ComponentFile.h"
#include "framework/OleBase/DocHeader.h"
#include "platform/classlib/Archive.h"
#include "platform/kernel/Path.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The whole "Contents" stream of the compound file, read back with the storage API; the root's class
// id goes to *pClsid.
Bytes ReadContents(const std::string& strPath, CLSID* pClsid) {
    IStorage* pRoot = nullptr;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that gives one back. Hence the null checks after each open.
    EXPECT_EQ(StgOpenStorage(strPath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRoot),
              S_OK);
    if (!pRoot)
        return {};
    EXPECT_EQ(ReadClassStg(pRoot, pClsid), S_OK);
    IStream* pStream = nullptr;
    EXPECT_EQ(pRoot->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream), S_OK);
    Bytes data;
    if (pStream) {
        BYTE buffer[1024];
        ULONG cbRead = 0;
        // Reads on in pieces until a read brings nothing, so the stream may be longer than the
        // buffer.
        while (pStream->Read(buffer, sizeof buffer, &cbRead) == S_OK && cbRead > 0)
            data.insert(data.end(), buffer, buffer + cbRead);
        pStream->Release();
    }
    pRoot->Release();
    return data;
}

// The byte 1 and three archive strings of the text, as the writer must produce them.
Bytes Expected(const std::string& strText) {
    Bytes data{1};
    for (int i = 0; i < 3; ++i) {
        // A length below 255 takes one byte. From 255 on, 0xFF comes first and then the length in
        // two bytes, low byte first: 300 is 0x012C and gives FF 2C 01. This covers only the short
        // form of the long prefix, which is ample for these texts.
        if (strText.size() < 255) {
            data.push_back(static_cast<BYTE>(strText.size()));
        } else {
            data.push_back(0xFF);
            data.push_back(static_cast<BYTE>(strText.size() & 0xFF));
            data.push_back(static_cast<BYTE>(strText.size() >> 8));
        }
        data.insert(data.end(), strText.begin(), strText.end());
    }
    return data;
}

class ComponentFileTest : public IsolatedTest {};

} // namespace

TEST_F(ComponentFileTest, ContentsIsTheShortHeaderWithTheTextThreeTimes) {
    // With 254 and 300 characters the texts lie on both sides of the change in length prefix. The
    // streams are 1 + 3 * 255 = 766 and 1 + 3 * 303 = 910 bytes long.
    const std::string strLong(300, 'x');
    for (const std::string& strText : {std::string("gopher.example.org"), std::string("http://a.b/c?d|e"),
                                       std::string(254, 'y'), strLong}) {
        const std::string strPath = (m_env.Root() / "Component.web").string();
        // Each round writes to the same path, so from the second on an existing component is
        // replaced, also by a shorter or longer one. The path goes in as a Windows path here and
        // as a host path in the other tests; both must work.
        ASSERT_TRUE(CComponentFile::Write(AfxWindowsPath(strPath).c_str(), CString(strText)));
        CLSID clsid;
        // Filled with a pattern first, so that zeros found later were put there by the read and
        // are not left over from the start.
        std::memset(&clsid, 0xAB, sizeof clsid);
        EXPECT_EQ(ReadContents(strPath, &clsid), Expected(strText)) << strText.size();
        // No class id on the root: the reading program goes by the extension.
        CLSID none;
        std::memset(&none, 0, sizeof none);
        EXPECT_EQ(std::memcmp(&clsid, &none, sizeof clsid), 0);
    }
}

TEST_F(ComponentFileTest, TheSuiteDocumentHeaderReadsItBack) {
    const std::string strPath = (m_env.Root() / "Site.gop").string();
    ASSERT_TRUE(CComponentFile::Write(strPath.c_str(), CString("gopher://g.example/1")));
    IStorage* pRoot = nullptr;
    ASSERT_EQ(StgOpenStorage(strPath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRoot),
              S_OK);
    COleStreamFile stream;
    ASSERT_TRUE(stream.OpenStream(pRoot, "Contents", CFile::modeRead | CFile::shareExclusive));
    CArchive ar(&stream, CArchive::load);
    CDocHeader header;
    header.Load(ar);
    // The stream's leading byte 1 arrives as m_lValue, and its three equal strings as URL, host
    // and title.
    EXPECT_EQ(header.m_lValue, 1);
    EXPECT_EQ(header.m_strURL, "gopher://g.example/1");
    EXPECT_EQ(header.m_strHost, "gopher://g.example/1");
    EXPECT_EQ(header.m_strTitle, "gopher://g.example/1");
    // Closed from the inside out: the archive works on the stream, and the stream belongs to the
    // storage.
    ar.Close();
    stream.Close();
    pRoot->Release();
}

TEST_F(ComponentFileTest, ReplacesTheEmptyFileItIsWrittenOver) {
    const std::filesystem::path file = m_env.Root() / "New.web";
    { std::ofstream(file.string()).flush(); }
    // Makes sure the empty file really is there, so that Write has something to replace. Zero
    // bytes are no compound file, yet the result must equal that of a fresh write.
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(CComponentFile::Write(file.c_str(), CString("web.example")));
    CLSID clsid;
    EXPECT_EQ(ReadContents(file.string(), &clsid), Expected("web.example"));
}

TEST_F(ComponentFileTest, AFileThatCannotBeMadeIsReportedAndNothingAppears) {
    const std::filesystem::path file = m_env.Root() / "missing-folder" / "A.web";
    EXPECT_FALSE(CComponentFile::Write(file.c_str(), CString("a")));
    // Looks for the folder, not just the file: a failed write must not create the missing folder
    // on its way either.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}
