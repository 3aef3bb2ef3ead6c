// Compound files: what we write is read by libgsf byte for byte, saves never lose the old file, and
// foreign files fail cleanly; class ids in text and binary form.
#include "platform/classlib/Archive.h"
#include "platform/ole/Guid.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The web browser's class id.
const CLSID kWebClsid = {0x39347180, 0x5896, 0x11CE, {0x9C, 0xD1, 0x00, 0x00, 0xC0, 0x3A, 0x4A, 0x87}};
// STGM_TRANSACTED keeps changes away from the target file until Commit, and STGM_CREATE lets an
// existing file be replaced. Tests that need a direct storage or a refusal to replace spell out
// their own mode.
const DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED;

// Stream-buffer iterators copy raw bytes, so whitespace and zero bytes survive. A file that cannot
// be opened gives an empty vector, not an error.
Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates whatever was there. An empty vector still creates the file, with length zero, which
// the "empty.web" case relies on.
void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Turns a host path into its drive-letter form: "/tmp/a/page.web" becomes "Z:\tmp\a\page.web".
// Expects an absolute path, since the drive is simply put in front.
std::string WindowsPath(const std::filesystem::path& path) {
    std::string s = "Z:" + path.string();
    for (char& ch : s)
        if (ch == '/')
            ch = '\\';
    return s;
}

// Writes a compound file the way the mailed reference is written: class id, "Contents" through an
// archive with a 512-byte buffer, commit, release. Returns the result of the commit.
HRESULT WriteDocument(const std::string& strPath, const CLSID& clsid, const CString& strContents) {
    IStorage* pStorage = nullptr;
    HRESULT hr = StgCreateDocfile(strPath.c_str(), kCreateMode, 0, &pStorage);
    if (FAILED(hr))
        return hr;
    // The checks in this helper are EXPECT, not ASSERT, because a fatal assertion returns void and
    // cannot be used in a function that returns a value.
    EXPECT_EQ(WriteClassStg(pStorage, clsid), S_OK);
    {
        // The inner scope ends the archive and the stream file before the commit, so neither still
        // holds data or the stream when the storage is committed.
        COleStreamFile file;
        CFileException e;
        EXPECT_TRUE(file.CreateStream(pStorage, "Contents",
                                      CFile::modeWrite | CFile::shareExclusive | CFile::modeCreate, &e));
        CArchive ar(&file, CArchive::store, 512);
        ar << static_cast<LONG>(1) << strContents;
        // Closing the archive flushes its buffer into the file, so it has to come before the file
        // is closed.
        ar.Close();
        file.Close();
    }
    // The result is kept rather than returned at once, so that the storage is released even when
    // the commit fails.
    hr = pStorage->Commit(STGC_ONLYIFCURRENT);
    pStorage->Release();
    return hr;
}

// What libgsf found in a file. bOk stays false unless the "Contents" stream exists and was read,
// so callers check it before they trust the other fields.
struct CGsfView {
    BYTE abClsid[16] = {};
    Bytes contents;
    bool bOk = false;
};

// Reads the file with libgsf alone: the root's class id and the "Contents" stream.
CGsfView ReadWithGsf(const std::filesystem::path& path) {
    CGsfView view;
    GError* pError = nullptr;
    GsfInput* pInput = gsf_input_stdio_new(path.c_str(), &pError);
    if (!pInput)
        return view;
    GsfInfile* pInfile = gsf_infile_msole_new(pInput, &pError);
    // The infile holds its own reference to the input, so ours is dropped here whether or not the
    // file was recognised.
    g_object_unref(pInput);
    if (!pInfile)
        return view;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(pInfile), view.abClsid);
    GsfInput* pStream = gsf_infile_child_by_name(pInfile, "Contents");
    if (pStream) {
        gsf_off_t nSize = gsf_input_size(pStream);
        view.contents.resize(static_cast<size_t>(nSize));
        // An empty stream counts as read without a call, because a null from gsf_input_read is
        // taken as failure here.
        view.bOk = nSize == 0 || gsf_input_read(pStream, nSize, view.contents.data()) != nullptr;
        g_object_unref(pStream);
    }
    g_object_unref(pInfile);
    return view;
}

// The class id field of the root directory entry, read straight from the file's sectors.
Bytes RootEntryClassId(const Bytes& file) {
    // A header of 512 bytes and at least one 512-byte sector must be present before the fixed
    // offsets below mean anything.
    EXPECT_GE(file.size(), 1024u);
    // The header's sector shift is a little-endian 16-bit value; a shift of 9 means sectors of 512
    // bytes.
    unsigned nSectorShift = file[0x1E] | (file[0x1F] << 8);
    // The top byte is widened to DWORD before the shift, because shifting it as an int could run
    // into the sign bit.
    DWORD nFirstDirSector =
        file[0x30] | (file[0x31] << 8) | (file[0x32] << 16) | (static_cast<DWORD>(file[0x33]) << 24);
    // Sector numbers start after the header, which takes the place of one sector, hence the + 1.
    // With shift 9, directory sector 1 lies at (1 + 1) << 9 = 1024.
    size_t nOffset = (static_cast<size_t>(nFirstDirSector) + 1) << nSectorShift;
    // A directory entry is 128 bytes long, and the root entry is the first in the first directory
    // sector.
    EXPECT_LE(nOffset + 128, file.size());
    const BYTE* pEntry = file.data() + nOffset;
    // "Root Entry" in UTF-16, and type 5 (root storage).
    EXPECT_EQ(pEntry[0], 'R');
    EXPECT_EQ(pEntry[2], 'o');
    EXPECT_EQ(pEntry[0x42], 5);
    // The class id takes the 16 bytes from 0x50 up to, but not including, 0x60 of the entry.
    return Bytes(pEntry + 0x50, pEntry + 0x60);
}

class CompoundFileTest : public IsolatedTest {
protected:
    // Files go into the test environment's temporary directory. One test counts the entries in it,
    // so a test must not leave stray files there unnoticed.
    std::filesystem::path Folder() const { return m_env.TempDir(); }
};

} // namespace

// Checks one file through three independent routes: libgsf, the raw directory sector and our own
// reader. An error made alike by our writer and reader would still show in the first two.
TEST_F(CompoundFileTest, WrittenFileIsReadByGsfWithClassIdInTheRootEntry) {
    std::filesystem::path path = Folder() / "page.web";
    ASSERT_EQ(WriteDocument(WindowsPath(path), kWebClsid, "http://h/"), S_OK);

    const Bytes expectedContents = {0x01, 0x00, 0x00, 0x00, 0x09, 'h', 't',
                                    't',  'p',  ':',  '/',  '/',  'h', '/'};
    // On disk the first three fields of a class id are little-endian and the last eight bytes stay
    // in order: 0x39347180 becomes 80 71 34 39, and 0x5896 becomes 96 58.
    const Bytes expectedClsid = {0x80, 0x71, 0x34, 0x39, 0x96, 0x58, 0xCE, 0x11,
                                 0x9C, 0xD1, 0x00, 0x00, 0xC0, 0x3A, 0x4A, 0x87};
    CGsfView view = ReadWithGsf(path);
    ASSERT_TRUE(view.bOk);
    EXPECT_EQ(view.contents, expectedContents);
    EXPECT_EQ(Bytes(view.abClsid, view.abClsid + 16), expectedClsid);
    EXPECT_EQ(RootEntryClassId(ReadAll(path)), expectedClsid);
    EXPECT_EQ(StgIsStorageFile(WindowsPath(path).c_str()), S_OK);

    // And back through our own reader.
    IStorage* pStorage = nullptr;
    // Opens by the plain host path what was created by its "Z:" form, so both spellings must lead
    // to the same file.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pStorage),
              S_OK);
    CLSID clsid;
    EXPECT_EQ(ReadClassStg(pStorage, &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kWebClsid));
    COleStreamFile file;
    // The stream was created as "Contents"; the lower-case name finds it because element names are
    // compared without regard to case.
    ASSERT_TRUE(file.OpenStream(pStorage, "contents", CFile::modeRead | CFile::shareExclusive));
    EXPECT_EQ(file.GetLength(), expectedContents.size());
    CArchive ar(&file, CArchive::load, 512);
    LONG lValue = 0;
    CString strURL;
    // The values have to be read in the order and with the types they were stored, as the archive
    // records neither.
    ar >> lValue >> strURL;
    EXPECT_EQ(lValue, 1);
    EXPECT_EQ(strURL, "http://h/");
    ar.Close();
    file.Close();
    // A read-only storage refuses changes.
    IStream* pStream = nullptr;
    EXPECT_EQ(
        pStorage->CreateStream("Other", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream),
        STG_E_ACCESSDENIED);
    EXPECT_EQ(pStream, nullptr);
    pStorage->Release();
}

// Follows a change through both levels of transaction: a child's commit hands it to the parent,
// and only the root's commit takes it to the file.
TEST_F(CompoundFileTest, NestedStoragesAndTransactedChildren) {
    std::filesystem::path path = Folder() / "book.tsl";
    IStorage* pRoot = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &pRoot), S_OK);
    IStorage* pFolder = nullptr;
    // kCreateMode makes the child transacted too, so what is written in it stays its own until
    // pFolder is committed.
    ASSERT_EQ(pRoot->CreateStorage("Folder 1", kCreateMode, 0, 0, &pFolder), S_OK);
    IStream* pStream = nullptr;
    ASSERT_EQ(pFolder->CreateStream("Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                    &pStream),
              S_OK);
    ULONG nWritten = 0;
    EXPECT_EQ(pStream->Write("abc", 3, &nWritten), S_OK);
    EXPECT_EQ(nWritten, 3u);
    pStream->Release();
    // Not committed yet: the root does not see the child's stream.
    IStorage* pPeek = nullptr;
    // A second view of the folder is opened while pFolder still holds uncommitted changes. The
    // upper-case name also shows that storages, like streams, are found in any case.
    ASSERT_EQ(pRoot->OpenStorage("FOLDER 1", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pPeek),
              S_OK);
    EXPECT_EQ(pPeek->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream),
              STG_E_FILENOTFOUND);
    pPeek->Release();
    // This publishes the stream to the root only. The file itself waits for the root's commit
    // below.
    EXPECT_EQ(pFolder->Commit(STGC_DEFAULT), S_OK);
    pFolder->Release();
    // Without STGM_CREATE an existing element is an error instead of being replaced.
    EXPECT_EQ(pRoot->CreateStorage("Folder 1", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pFolder),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(pRoot->CreateStream("bad/name", STGM_CREATE | STGM_WRITE, 0, 0, &pStream), STG_E_INVALIDNAME);
    // Element names hold at most 31 characters, as the directory's name field needs room for a
    // terminator, so 32 is the shortest length that is too long.
    EXPECT_EQ(pRoot->CreateStream(std::string(32, 'n').c_str(), STGM_CREATE | STGM_WRITE, 0, 0, &pStream),
              STG_E_INVALIDNAME);
    ASSERT_EQ(pRoot->Commit(STGC_DEFAULT), S_OK);
    pRoot->Release();

    // Opened transacted, so that the removal of the folder below stays pending and can be dropped.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                             nullptr, 0, &pRoot),
              S_OK);
    ASSERT_EQ(pRoot->OpenStorage("Folder 1", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pFolder),
              S_OK);
    ASSERT_EQ(pFolder->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream), S_OK);
    char sz[8] = {};
    ULONG nRead = 0;
    // Asking for 8 bytes of a 3-byte stream still succeeds; only nRead tells how many arrived, so
    // the string is built from it.
    EXPECT_EQ(pStream->Read(sz, sizeof(sz), &nRead), S_OK);
    EXPECT_EQ(std::string(sz, nRead), "abc");
    STATSTG stat;
    // STATFLAG_DEFAULT asks for the name as well, in memory the caller must free with
    // CoTaskMemFree.
    ASSERT_EQ(pStream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_STREQ(stat.pwcsName, "Contents");
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 3u);
    CoTaskMemFree(stat.pwcsName);
    pStream->Release();
    pFolder->Release();
    EXPECT_EQ(pRoot->DestroyElement("Folder 1"), S_OK);
    // The removal is already visible through the same open root, though it has not been committed.
    EXPECT_EQ(pRoot->DestroyElement("Folder 1"), STG_E_FILENOTFOUND);
    pRoot->Release(); // transacted and not committed: the file keeps its folder

    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRoot),
              S_OK);
    EXPECT_EQ(pRoot->OpenStorage("Folder 1", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pFolder),
              S_OK);
    pFolder->Release();
    pRoot->Release();
}

// The bytes taken at the start are the yardstick: after each kind of failed save the file must
// still equal them.
TEST_F(CompoundFileTest, SaveThatFailsOrIsAbandonedKeepsTheOldFile) {
    std::filesystem::path path = Folder() / "keep.web";
    ASSERT_EQ(WriteDocument(path.string(), kWebClsid, "old"), S_OK);
    const Bytes before = ReadAll(path);

    // A save abandoned half way (an exception in the document's Serialize) never commits.
    IStorage* pStorage = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &pStorage), S_OK);
    IStream* pStream = nullptr;
    ASSERT_EQ(
        pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream),
        S_OK);
    pStream->Write("partial", 7, nullptr);
    pStream->Release();
    // The last release without a commit discards the transaction, "partial" included.
    pStorage->Release();
    EXPECT_EQ(ReadAll(path), before);

    // A commit whose write fails (the file-size limit stands in for a full disk) reports it and
    // leaves neither a changed target nor a temporary file.
    std::string strBig(200000, 'x');
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the commit can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Less than the 200000 characters of content, so the write must fail part way. Only the soft
    // limit is lowered, which allows it to be raised again afterwards.
    limit.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    HRESULT hr = WriteDocument(path.string(), kWebClsid, CString(strBig));
    // The limit and the signal handler apply to the whole process, so both are restored before the
    // first check that could report or fail.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(hr, STG_E_MEDIUMFULL);
    EXPECT_EQ(ReadAll(path), before);
    int nEntries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        (void)entry;
        ++nEntries;
    }
    // Only keep.web may remain; a leftover temporary file would make this 2.
    EXPECT_EQ(nEntries, 1);

    // Without STGM_CREATE an existing file is not replaced.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
              STG_E_FILEALREADYEXISTS);
    // pStorage still held the pointer released after the abandoned save, so null here shows that
    // the failed create cleared it.
    EXPECT_EQ(pStorage, nullptr);
}

// Separates the ways an open can fail: not a compound file, a damaged one, a missing file, a
// missing folder and a missing stream each have their own result.
TEST_F(CompoundFileTest, ForeignMissingAndDamagedFilesFailCleanly) {
    Bytes compound;
    {
        ASSERT_EQ(WriteDocument((Folder() / "good.web").string(), kWebClsid, "x"), S_OK);
        compound = ReadAll(Folder() / "good.web");
    }
    // Keeps the genuine 512-byte header and fills the other 1024 bytes with 0xEE. The file is thus
    // recognised as compound but its sectors make no sense, which is why it alone expects
    // STG_E_DOCFILECORRUPT.
    Bytes damaged(compound.begin(), compound.begin() + 512);
    damaged.resize(1536, 0xEE);
    struct Case {
        const char* pszName;
        Bytes content;
        HRESULT hrExpected;
    } cases[] = {
        {"text.web", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, STG_E_FILEALREADYEXISTS},
        {"empty.web", Bytes{}, STG_E_FILEALREADYEXISTS},
        {"garbage.web", Bytes(4096, 0xA5), STG_E_FILEALREADYEXISTS},
        {"damaged.web", damaged, STG_E_DOCFILECORRUPT},
    };
    // A failed open clears the caller's pointer, whatever it held.
    IStorage* pSentinel = nullptr;
    // A null name creates a storage without a path of ours; it serves only as a live, non-null
    // pointer.
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreateMode, 0, &pSentinel), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        WriteAll(Folder() / c.pszName, c.content);
        // Starts from a non-null value, so that the null check after the call proves something.
        IStorage* pStorage = pSentinel;
        EXPECT_EQ(StgOpenStorage((Folder() / c.pszName).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                 nullptr, 0, &pStorage),
                  c.hrExpected);
        EXPECT_EQ(pStorage, nullptr);
    }
    // The loop overwrote copies of the pointer, never its reference, so one release is due.
    pSentinel->Release();
    // An existing file of another kind is not an error for this call: it answers S_FALSE.
    EXPECT_EQ(StgIsStorageFile((Folder() / "text.web").c_str()), S_FALSE);

    IStorage* pStorage = nullptr;
    EXPECT_EQ(StgOpenStorage((Folder() / "none.web").c_str(), nullptr, STGM_READ, nullptr, 0, &pStorage),
              STG_E_FILENOTFOUND);
    // Here the folder is missing, not just the file, and the result says so.
    EXPECT_EQ(
        StgOpenStorage((Folder() / "no/such/none.web").c_str(), nullptr, STGM_READ, nullptr, 0, &pStorage),
        STG_E_PATHNOTFOUND);
    EXPECT_EQ(StgCreateDocfile((Folder() / "no/such/new.web").c_str(), kCreateMode, 0, &pStorage),
              STG_E_PATHNOTFOUND);
    // Drive C: leads nowhere, in contrast to Z:, through which the first test writes its file.
    EXPECT_EQ(StgOpenStorage("C:\\x.web", nullptr, STGM_READ, nullptr, 0, &pStorage), STG_E_PATHNOTFOUND);

    // Through the class library: a missing stream is a file exception with the storage's result.
    ASSERT_EQ(StgOpenStorage((Folder() / "good.web").c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                             nullptr, 0, &pStorage),
              S_OK);
    COleStreamFile file;
    CFileException e;
    EXPECT_FALSE(file.OpenStream(pStorage, "Missing", CFile::modeRead | CFile::shareExclusive, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    // m_cause holds the portable reason, while m_lOsError keeps the storage's own HRESULT.
    EXPECT_EQ(e.m_lOsError, STG_E_FILENOTFOUND);
    pStorage->Release();
}

TEST_F(CompoundFileTest, ExclusiveStorageRefusesASecondOpener) {
    std::filesystem::path path = Folder() / "busy.web";
    ASSERT_EQ(WriteDocument(path.string(), kWebClsid, "x"), S_OK);
    IStorage* pFirst = nullptr;
    ASSERT_EQ(
        StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pFirst),
        S_OK);
    IStorage* pSecond = nullptr;
    // The second opener denies nothing to others and is still refused: the first one's exclusive
    // mode decides.
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &pSecond),
              STG_E_SHAREVIOLATION);
    // STGM_CREATE does not override the lock, so a file that is open cannot be replaced.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &pSecond), STG_E_SHAREVIOLATION);
    // After its own commit it still holds the (new) file.
    ASSERT_EQ(pFirst->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pSecond),
              STG_E_SHAREVIOLATION);
    pFirst->Release();
    // The same open that was refused a moment ago succeeds once the holder is released.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pSecond),
              S_OK);
    pSecond->Release();
}

// Without STGM_TRANSACTED no Commit is needed: the file appears when the last reference to the
// storage goes, even if a stream holds that reference.
TEST_F(CompoundFileTest, DirectStorageIsWrittenAtItsLastRelease) {
    std::filesystem::path path = Folder() / "object.obj";
    IStorage* pStorage = nullptr;
    ASSERT_EQ(
        StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
        S_OK);
    IStream* pStream = nullptr;
    ASSERT_EQ(
        pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream),
        S_OK);
    pStorage->Release(); // the stream keeps the storage alive
    // Our own reference is gone, but the stream is still open, so nothing has been written yet.
    EXPECT_FALSE(std::filesystem::exists(path));
    pStream->Write("z", 1, nullptr);
    // This is the last release, and it writes the file.
    pStream->Release();
    CGsfView view = ReadWithGsf(path);
    ASSERT_TRUE(view.bOk);
    EXPECT_EQ(view.contents, Bytes{'z'});
    // No class id was written to this storage, so the root's field reads as zeros.
    EXPECT_EQ(Bytes(view.abClsid, view.abClsid + 16), Bytes(16, 0));
}

TEST(ClassIdTest, TextFormRoundTrip) {
    const struct {
        CLSID clsid;
        const char* pszText;
    } cases[] = {
        {kWebClsid, "{39347180-5896-11CE-9CD1-0000C03A4A87}"},
        {{0x974D3FDC, 0xC450, 0x4214, {0xA6, 0xC6, 0x83, 0xBA, 0x98, 0x2C, 0x44, 0x49}},
         "{974D3FDC-C450-4214-A6C6-83BA982C4449}"},
        {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CString strText = AfxStringFromCLSID(c.clsid);
        EXPECT_EQ(strText, c.pszText);
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        EXPECT_EQ(strText.GetLength(), 38);
        CLSID parsed;
        EXPECT_EQ(CLSIDFromString(c.pszText, &parsed), S_OK);
        EXPECT_TRUE(IsEqualGUID(parsed, c.clsid));
        CString strLower = c.pszText;
        strLower.MakeLower();
        // Hex digits are accepted in either case, though the text we produce is upper-case.
        EXPECT_EQ(CLSIDFromString(strLower, &parsed), S_OK);
        EXPECT_TRUE(parsed == c.clsid);
        BYTE ab[16];
        AfxGuidToBytes(c.clsid, ab);
        EXPECT_TRUE(AfxGuidFromBytes(ab) == c.clsid);
    }
    // Room for the 38 characters but not for the terminator, one short of enough; the call must
    // return 0 rather than cut the text.
    char szSmall[38];
    EXPECT_EQ(StringFromGUID2(kWebClsid, szSmall, sizeof(szSmall)), 0);
}

TEST(ClassIdTest, MalformedTextIsRefused) {
    // Each entry breaks one rule: empty, no braces, no closing brace, text after the end, a wrong
    // separator, a digit that is not hex, and a hyphen one place late with the length still 38.
    const char* const apszBad[] = {
        "",
        "39347180-5896-11CE-9CD1-0000C03A4A87",
        "{39347180-5896-11CE-9CD1-0000C03A4A87",
        "{39347180-5896-11CE-9CD1-0000C03A4A87}x",
        "{39347180+5896-11CE-9CD1-0000C03A4A87}",
        "{3934718G-5896-11CE-9CD1-0000C03A4A87}",
        "{39347180-5896-11CE-9CD10-000C03A4A87}",
    };
    for (const char* psz : apszBad) {
        SCOPED_TRACE(psz);
        // Filled with a real id first, so the check below shows that a refused text clears the
        // result.
        CLSID clsid = kWebClsid;
        EXPECT_EQ(CLSIDFromString(psz, &clsid), CO_E_CLASSSTRING);
        EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    }
}
