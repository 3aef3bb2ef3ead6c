// The base document: its header through real compound files, damaged files, the title, recent-list and
// save-prompt rules, the status record, the show logic and the command updates; with the text helpers.
#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/BaseFrame.h"
#include "framework/OleBase/DocStatus.h"
#include "framework/OleBase/DocTitle.h"
#include "framework/OleBase/OleBaseSrvrItem.h"
#include "framework/OleBase/SuiteModule.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/classlib/MemFile.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/ole/OleClientItem.h"
#include "platform/ole/OleException.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Serves both as the string ID in the table below and as the ID of the document template, which is
// how the template finds its strings.
const UINT kTemplateID = 4711;

// The template string holds fields separated by newlines, the first one empty. The fifth, ".web",
// is the extension that DoSave adds to a proposed name.
const ORV_STRINGENTRY kStrings[] = {
    {IDS_SUITE_TEMP_ENDING, ".tmp"},
    {IDS_SUITE_INCOMING_PLACE, "Tessaly"},
    {IDS_SUITE_TITLE_FORMAT, "%1 (%2)"},
    {IDS_SUITE_UNTITLED, "Untitled"},
    {kTemplateID, "\nPage\nPage\nWeb Files (*.web)\n.web\nBrelmontWeb\nWeb Page"},
};
const ORV_RESOURCE_TABLE kTable = {kStrings, static_cast<int>(std::size(kStrings)), nullptr, 0};

// The application's side of saving: the recent list and the save prompt, recorded.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("web") { m_hInstance = GetModuleHandle(nullptr); }
    // Only records. The base is not called, so no real recent list changes.
    void AddToRecentFileList(LPCTSTR lpszPathName) override { m_recent.push_back(lpszPathName); }
    // fileName goes both ways: it arrives holding the proposal, which is recorded before the
    // answer replaces it. Returning FALSE means cancel and leaves the proposal in place.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD, BOOL, CDocTemplate*) override {
        m_proposals.push_back(fileName.str());
        m_nPromptTitle = nIDSTitle;
        if (m_strAnswer.IsEmpty())
            return FALSE;
        fileName = m_strAnswer;
        return TRUE;
    }
    std::vector<std::string> m_recent;
    std::vector<std::string> m_proposals;
    UINT m_nPromptTitle = 0;
    CString m_strAnswer; // empty: the user cancels
};

// A document of a program: its URL, host and title come from members.
class CTestDoc : public COleBaseDoc {
public:
    BOOL HasURL() override { return m_bHasURL; }
    // Without a URL this hook and the next two leave the string untouched. A document that was
    // loaded then falls back on its stored header, which the copy in the compound file test relies
    // on.
    void GetDocumentTitle(CString& strTitle) override {
        if (m_bHasURL)
            strTitle = m_strTitle;
    }
    void GetDocumentURL(CString& strURL) override {
        if (m_bHasURL)
            strURL = m_strURL;
    }
    void GetDocumentHost(CString& strHost) override {
        if (m_bHasURL)
            strHost = m_strHost;
    }
    // Counts the call and gives the prepared answer, but never sets m_bHasURL: even a TRUE answer
    // leaves the document without a URL.
    BOOL PromptForURL(CWnd*) override {
        ++m_nPrompts;
        return m_bPromptAnswer;
    }
    void OnReconnect() override { ++m_nReconnects; }
    void OnDisconnect() override { ++m_nDisconnects; }

    BOOL m_bHasURL = TRUE;
    CString m_strURL = "http://www.brelmont.example/";
    CString m_strHost = "www.brelmont.example";
    CString m_strTitle = "Brelmont Home";
    BOOL m_bPromptAnswer = TRUE;
    int m_nPrompts = 0;
    int m_nReconnects = 0;
    int m_nDisconnects = 0;
};

class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_nEnabled = bOn ? 1 : 0; }
    void SetCheck(int nCheck) override { m_nCheck = nCheck; }
    // -1 means that the handler never made the call, which 0 (disabled or unchecked) could not
    // show.
    int m_nEnabled = -1;
    int m_nCheck = -1;
};

class OleBaseDocTest : public IsolatedTest {
protected:
    // The suite's texts come from a global module handle. It is swapped for the test table here
    // and put back in TearDown, so that later tests do not see these strings.
    void SetUp() override {
        m_hSavedModule = g_hResourceModule;
        g_hResourceModule = AfxRegisterResourceTable(&kTable);
    }
    void TearDown() override { g_hResourceModule = m_hSavedModule; }

    // A Windows-form path of a file in the test's temp folder.
    CString TempPath(const char* pszName) const {
        return AfxWindowsPath((m_env.TempDir() / pszName).string());
    }

    // Returns the whole "Contents" stream. It uses EXPECT and early returns because a fatal gtest
    // assertion cannot be used in a function that returns a value; on failure the caller gets what
    // was read so far, possibly nothing.
    static Bytes ReadContents(const CString& strPath) {
        IStorage* pStorage = nullptr;
        EXPECT_EQ(StgOpenStorage(strPath, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pStorage),
                  S_OK);
        if (!pStorage)
            return {};
        IStream* pStream = nullptr;
        EXPECT_EQ(pStorage->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream),
                  S_OK);
        Bytes data;
        if (pStream) {
            BYTE buf[256];
            ULONG nRead = 0;
            // The count is tested as well as the result, since a stream may report S_OK at its end
            // with 0 bytes read.
            while (pStream->Read(buf, sizeof buf, &nRead) == S_OK && nRead > 0)
                data.insert(data.end(), buf, buf + nRead);
            pStream->Release();
        }
        pStorage->Release();
        return data;
    }

    // Builds a file with exactly the given bytes as its "Contents" stream, so that tests can feed
    // headers which the document itself would not write. STGM_CREATE replaces a file left at the
    // same path. A fatal assertion here leaves only this helper, not the calling test.
    static void WriteCompoundFile(const CString& strPath, const Bytes& contents) {
        IStorage* pStorage = nullptr;
        ASSERT_EQ(
            StgCreateDocfile(strPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
            S_OK);
        IStream* pStream = nullptr;
        ASSERT_EQ(pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                         &pStream),
                  S_OK);
        ULONG nWritten = 0;
        pStream->Write(contents.data(), static_cast<ULONG>(contents.size()), &nWritten);
        // The stream is released before the storage is committed, and the storage is released
        // last, so the file is complete and closed when the document opens it.
        pStream->Release();
        pStorage->Commit(STGC_DEFAULT);
        pStorage->Release();
    }

    // A fixture member, so the application exists before SetUp and outlives the documents, which
    // find it as the current application when they save or ask for a name.
    CTestApp m_app;
    HINSTANCE m_hSavedModule = nullptr;
};

// Pieces with zero bytes must be passed as std::string with a length, since a plain literal ends
// at its first zero. Length bytes stand in their own literals because a hex escape swallows
// following hex digits: "\x03abc" would not be a 3 followed by "abc".
Bytes Concat(std::initializer_list<std::string> parts) {
    Bytes data;
    for (const std::string& s : parts)
        data.insert(data.end(), s.begin(), s.end());
    return data;
}

} // namespace

// --- Text helpers ---------------------------------------------------------------------------------------

TEST(SuiteText, FormatsNumberedInsertsLikeTheSystem) {
    EXPECT_EQ(FormatSuiteMessage("%1 (%2)", "Page", "Work"), "Page (Work)");
    // The number picks the insert, not its place in the text.
    EXPECT_EQ(FormatSuiteMessage("%2 before %1", "one", "two"), "two before one");
    // "%%" gives one percent sign and "%0" ends the message, so the words after it are dropped.
    EXPECT_EQ(FormatSuiteMessage("100%% of %1%0 and no more", "it"), "100% of it");
    EXPECT_EQ(FormatSuiteMessage("a%nb%tc"), "a\r\nb\tc");
    // "!d!" makes the insert an int; without a format it is taken as a string. The arguments must
    // match, since they are not converted.
    EXPECT_EQ(FormatSuiteMessage("%1!d! items of %2", 42, "ten"), "42 items of ten");
    // An insert's own text is not formatted again.
    EXPECT_EQ(FormatSuiteMessage("%1 (%2)", "50%2 off", "x"), "50%2 off (x)");
    // A null insert counts as empty text.
    EXPECT_EQ(FormatSuiteMessage("%1", nullptr), "");
}

TEST(SuiteText, LongTitlesAreNotCut) {
    // 5000 characters plus " (Work)" must come out as 5007, which rules out a fixed buffer of a
    // smaller size.
    const std::string strLong(5000, 'T');
    const CString strTitle = FormatSuiteMessage("%1 (%2)", strLong.c_str(), "Work");
    EXPECT_EQ(strTitle.str(), strLong + " (Work)");
}

TEST(SuiteText, FormatSuiteStringTakesTheModulesString) {
    HINSTANCE hModule = AfxRegisterResourceTable(&kTable);
    // The old text shows that the output is overwritten even on failure: an unknown ID and a null
    // module both leave it empty rather than stale.
    CString strOut = "stale";
    FormatSuiteString(strOut, hModule, IDS_SUITE_TITLE_FORMAT, "Page", "Work");
    EXPECT_EQ(strOut, "Page (Work)");
    FormatSuiteString(strOut, hModule, 9999, "Page");
    EXPECT_EQ(strOut, "");
    FormatSuiteString(strOut, nullptr, IDS_SUITE_TITLE_FORMAT, "Page", "Work");
    EXPECT_EQ(strOut, "");
}

TEST(SuiteText, CleanFileNameDropsUnsafeCharacters) {
    const struct {
        // A std::string rather than a pointer, built from two literals in the third row so that
        // the 'e' of "end" does not become part of the escape "\xff".
        std::string strIn;
        const char* pszOut;
    } cases[] = {
        {"Brelmont Home Page", "BrelmontHomePage"},
        {"a*b?c\"d'e#f%g;h/i\\j:k", "abcdefghijk"},
        {std::string("tab\there\x7f\x80\xff"
                     "end"),
         "tabhereend"},
        {"Plain-Name_1.web", "Plain-Name_1.web"},
        {"", ""},
        {" :/\\ ", ""},
    };
    for (const auto& c : cases) {
        // CleanFileName edits in place, so it works on a copy and the input remains for the
        // failure message.
        CString strName(c.strIn);
        CleanFileName(strName);
        EXPECT_EQ(strName, c.pszOut) << c.strIn;
    }
}

// --- Title and recent-list rules --------------------------------------------------------------------------

TEST_F(OleBaseDocTest, TitleRulesTable) {
    // The rules apply in order. Without a URL the title is "Untitled", whatever else is given.
    // With one, the incoming flag adds the place name, and otherwise the folder directly above the
    // file is added: "Work", the share of a UNC path, or "C:" at a drive's root. A bare file name
    // has no folder and adds nothing.
    const struct {
        BOOL bHasURL;
        const char* pszTitle;
        // Outranks the path: the folder "Incoming" in the path does not show, but the place name
        // "Tessaly" does.
        BOOL bInIncoming;
        const char* pszPath;
        const char* pszWant;
    } cases[] = {
        {FALSE, "Ignored", FALSE, "C:\\Docs\\Work\\page.web", "Untitled"},
        {TRUE, "Page", FALSE, "", "Page"},
        {TRUE, "Page", FALSE, "C:\\Docs\\Work\\page.web", "Page (Work)"},
        {TRUE, "Page", FALSE, "\\\\srv\\share\\page.web", "Page (share)"},
        {TRUE, "Page", FALSE, "C:\\page.web", "Page (C:)"},
        {TRUE, "Page", FALSE, "page.web", "Page"},
        {TRUE, "Page", TRUE, "C:\\Incoming\\afx1A2B.tmp", "Page (Tessaly)"},
        {TRUE, "", FALSE, "C:\\Docs\\Work\\page.web", " (Work)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeDocumentTitle(g_hResourceModule, c.bHasURL, c.pszTitle, c.bInIncoming, c.pszPath),
                  c.pszWant)
            << c.pszPath;
    // Without the string module the fixed parts are empty, and a title still forms.
    EXPECT_EQ(ComposeDocumentTitle(nullptr, TRUE, "Page", FALSE, "C:\\Docs\\Work\\page.web"), "");
    // With no folder to add, the format string is not needed, so the title survives even without
    // the module.
    EXPECT_EQ(ComposeDocumentTitle(nullptr, TRUE, "Page", FALSE, ""), "Page");
}

// The ending is compared without regard to case and must be the last characters of the path.
// "page.tmpl" and a folder named "tmp" therefore stay on the list, as does an empty path, which is
// shorter than the ending.
TEST_F(OleBaseDocTest, RecentListExclusionLooksAtTheEndingOnly) {
    const struct {
        const char* pszPath;
        BOOL bExcluded;
    } cases[] = {
        {"C:\\Incoming\\afx1A2B.tmp", TRUE},
        {"C:\\Incoming\\AFX1A2B.TMP", TRUE},
        // An earlier occurrence of the ending does not hide the one at the end.
        {"C:\\x.tmp\\afx0001.tmp", TRUE},
        {"C:\\x.tmp\\page.web", FALSE},
        {"C:\\tmp", FALSE},
        {"C:\\page.tmpl", FALSE},
        {".tmp", TRUE},
        {"", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExcludedFromRecentList(g_hResourceModule, c.pszPath), c.bExcluded) << c.pszPath;
}

TEST_F(OleBaseDocTest, DocumentTitleFollowsPathAndIncomingFlag) {
    CTestDoc doc;
    // The argument is ignored. SetTitle composes the title from the hooks, the path and the
    // incoming flag.
    doc.SetTitle("anything");
    EXPECT_EQ(doc.GetTitle(), "Brelmont Home");

    // Setting the path also composes the title again and adds the file to the recent list.
    doc.SetPathName("C:\\Docs\\Work\\page.web");
    EXPECT_EQ(doc.GetTitle(), "Brelmont Home (Work)");
    EXPECT_EQ(m_app.m_recent, std::vector<std::string>{"C:\\Docs\\Work\\page.web"});

    // Save To's copy: the incoming place shows, and the temporary file stays off the recent list.
    doc.m_strIncomingPath = "C:\\Incoming\\afx1A2B.tmp";
    // The flag survives the next SetPathName because that path equals m_strIncomingPath; a
    // different path clears it.
    doc.m_bInIncomingFolder = TRUE;
    doc.SetPathName("C:\\Incoming\\afx1A2B.tmp");
    EXPECT_EQ(doc.GetTitle(), "Brelmont Home (Tessaly)");
    // Still the one entry from before, so the ".tmp" file was left out.
    EXPECT_EQ(m_app.m_recent.size(), 1U);

    // Stored elsewhere: the flag goes, the folder shows.
    doc.SetPathName("C:\\Docs\\Other\\page.web");
    EXPECT_EQ(doc.GetTitle(), "Brelmont Home (Other)");
    EXPECT_FALSE(doc.m_bInIncomingFolder);

    doc.m_bHasURL = FALSE;
    // Changing the member alone does not update the title; this call composes it again. The
    // missing URL wins over the path set above.
    doc.SetTitle(nullptr);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
}

// --- Header through compound files ------------------------------------------------------------------------

TEST_F(OleBaseDocTest, SavedDocumentReadsBackThroughACompoundFile) {
    const CString strPath = TempPath("page.web");
    CTestDoc doc;
    ASSERT_TRUE(doc.OnSaveDocument(strPath));

    // Four bytes hold the value 0, then URL, host and title follow, each after a length byte: 0x1c
    // is 28 characters, 0x14 is 20 and 0x0d is 13.
    const Bytes want = Concat({std::string("\0\0\0\0", 4), "\x1c", "http://www.brelmont.example/", "\x14",
                               "www.brelmont.example", "\x0d", "Brelmont Home"});
    EXPECT_EQ(ReadContents(strPath), want);
    EXPECT_EQ(doc.GetHeader().m_lValue, 0);

    CTestDoc loaded;
    // Silences the hooks, so the strings checked below can only come from the file.
    loaded.m_bHasURL = FALSE;
    CMessageBoxRecorder boxes;
    ASSERT_TRUE(loaded.OnOpenDocument(strPath));
    EXPECT_EQ(boxes.GetCount(), 0);
    EXPECT_EQ(loaded.GetHeader().m_strURL, "http://www.brelmont.example/");
    EXPECT_EQ(loaded.GetHeader().m_strHost, "www.brelmont.example");
    EXPECT_EQ(loaded.GetHeader().m_strTitle, "Brelmont Home");
    // Loading alone must not count as a change, or closing would ask to save.
    EXPECT_FALSE(loaded.IsModified());

    // A document whose hooks supply nothing stores what it loaded.
    const CString strCopy = TempPath("copy.web");
    ASSERT_TRUE(loaded.OnSaveDocument(strCopy));
    EXPECT_EQ(ReadContents(strCopy), want);
}

TEST_F(OleBaseDocTest, BothHeaderFormsLoad) {
    const struct {
        // The header starts with its value in four bytes or in one. The second row, 01 03 "abc" 00
        // 00, is the short form with value 1, URL "abc" and two empty strings. The third starts
        // with the same 01, but the three zero bytes after it make it the long form of the same
        // value.
        Bytes data;
        const char *pszURL, *pszHost, *pszTitle;
        LONG lValue;
    } cases[] = {
        {Concat({std::string("\0\0\0\0\x03", 5), "abc", std::string("\0", 1), "\x01", "t"}), "abc", "", "t",
         0},
        {Concat({"\x01\x03", "abc", std::string("\0\0", 2)}), "abc", "", "", 1},
        {Concat({std::string("\x01\0\0\0\x01", 5), "u", "\x01", "h", "\x01", "t"}), "u", "h", "t", 1},
    };
    for (const auto& c : cases) {
        const CString strPath = TempPath("form.web");
        // The path is the same for each row; the helper replaces the previous file.
        WriteCompoundFile(strPath, c.data);
        CTestDoc doc;
        CMessageBoxRecorder boxes;
        ASSERT_TRUE(doc.OnOpenDocument(strPath));
        EXPECT_EQ(doc.GetHeader().m_strURL, c.pszURL);
        EXPECT_EQ(doc.GetHeader().m_strHost, c.pszHost);
        EXPECT_EQ(doc.GetHeader().m_strTitle, c.pszTitle);
        EXPECT_EQ(doc.GetHeader().m_lValue, c.lValue);
        EXPECT_EQ(boxes.GetCount(), 0);
    }
}

TEST_F(OleBaseDocTest, DamagedOrForeignFilesFailWithAMessage) {
    const CString strTruncated = TempPath("truncated.web");
    WriteCompoundFile(strTruncated, Concat({std::string("\0\0\0\0\x1c", 5), "http://"}));
    const CString strEmpty = TempPath("empty.web");
    // A valid compound file whose "Contents" stream has no bytes, so the storage opens and only
    // the header fails.
    WriteCompoundFile(strEmpty, {});
    const CString strForeign = TempPath("foreign.web");
    {
        // The block closes the stream, so the text is on disk before the document tries to open
        // it.
        std::ofstream out(AfxHostPath(strForeign), std::ios::binary);
        out << "<html>not a compound file</html>";
    }
    const CString strMissing = TempPath("missing.web");

    for (const CString& strPath : {strTruncated, strEmpty, strForeign, strMissing}) {
        CTestDoc doc;
        CMessageBoxRecorder boxes;
        EXPECT_FALSE(doc.OnOpenDocument(strPath)) << strPath.GetString();
        // Exactly one box: the failure is reported, and not a second time by an outer layer.
        EXPECT_EQ(boxes.GetCount(), 1) << strPath.GetString();
        // Nothing of the damaged header is kept.
        EXPECT_EQ(doc.GetHeader().m_strURL, "") << strPath.GetString();
    }
}

TEST_F(OleBaseDocTest, TruncatedHeaderRaisesTheArchiveException) {
    // The length byte says 5, but two characters follow.
    const Bytes data = Concat({std::string("\0\0\0\0\x05", 5), "ab"});
    // The block has exactly the size of the data, so a read past the end would leave the
    // allocation. CMemFile only attaches to it and does not free it; it is declared first so that
    // it outlives the file.
    std::unique_ptr<BYTE[]> pBlock(new BYTE[data.size()]);
    std::copy(data.begin(), data.end(), pBlock.get());
    CMemFile file(pBlock.get(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    CTestDoc doc;
    EXPECT_THROW(doc.Serialize(ar), CArchiveException);
    // Closes the archive without further work on the file. After an exception it must not be
    // closed in the normal way.
    ar.Abort();
}

// --- Saving -----------------------------------------------------------------------------------------------

TEST_F(OleBaseDocTest, SetModifiedModes) {
    // One document runs through all rows, so their order matters. Mode 7 expects exactly the flags
    // that the program change before it left behind, and the program change finds the user flag
    // already cleared by the row before.
    const struct {
        int nMode;
        BOOL bModified, bUser;
    } cases[] = {
        {DOC_USER_CHANGE, TRUE, TRUE},
        {DOC_UNMODIFIED, FALSE, FALSE},
        {DOC_PROGRAM_CHANGE, TRUE, FALSE},
        {7, TRUE, FALSE}, // unknown modes leave both flags
    };
    CTestDoc doc;
    for (const auto& c : cases) {
        doc.SetModified(c.nMode);
        EXPECT_EQ(doc.IsModified(), c.bModified) << c.nMode;
        EXPECT_EQ(doc.IsUserChanged(), c.bUser) << c.nMode;
    }
}

TEST_F(OleBaseDocTest, SaveModifiedAsksOnlyForUserChangesUnlessToldOtherwise) {
    const CString strPath = TempPath("prog.web");
    {
        // Only program changes, no URL: nothing is asked or saved.
        CTestDoc doc;
        // With this off, only user changes lead to a question.
        doc.m_bPromptOnAnyChange = FALSE;
        doc.m_bHasURL = FALSE;
        doc.SetModified(DOC_PROGRAM_CHANGE);
        CMessageBoxRecorder boxes;
        // TRUE means that closing may go on, although the change is dropped.
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_EQ(boxes.GetCount(), 0);
        EXPECT_TRUE(m_app.m_proposals.empty());
    }
    {
        // Only program changes, with a URL and a file of its own: saved there without asking.
        CTestDoc doc;
        doc.m_bPromptOnAnyChange = FALSE;
        ASSERT_TRUE(doc.OnSaveDocument(strPath));
        // OnSaveDocument writes the file but does not make it the document's own, so the path is
        // set here. FALSE keeps it off the recent list.
        doc.SetPathName(strPath, FALSE);
        const size_t nBefore = ReadContents(strPath).size();
        doc.m_strTitle = "Brelmont Home, changed";
        doc.SetModified(DOC_PROGRAM_CHANGE);
        CMessageBoxRecorder boxes;
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_EQ(boxes.GetCount(), 0);
        EXPECT_TRUE(m_app.m_proposals.empty());
        // The new title is longer by ", changed", which is 9 characters. Its length still fits one
        // byte, so the stream grows by exactly 9 and the growth proves that the new title was
        // written.
        EXPECT_EQ(ReadContents(strPath).size(), nBefore + 9);
        EXPECT_FALSE(doc.IsModified());
    }
    {
        // A user change asks; No keeps the file as it is.
        CTestDoc doc;
        doc.m_bPromptOnAnyChange = FALSE;
        doc.SetModified(DOC_USER_CHANGE);
        CMessageBoxRecorder boxes;
        // Queued before the call, since the recorder answers the box as soon as it comes up.
        boxes.QueueAnswer(IDNO);
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_EQ(boxes.GetCount(), 1);
        // Answering No also drops the user-change mark, so a second call would have no user change
        // to ask about.
        EXPECT_FALSE(doc.IsUserChanged());
    }
    {
        // Asking on any change (the default): a program change asks too; Cancel keeps the change.
        CTestDoc doc;
        doc.SetModified(DOC_PROGRAM_CHANGE);
        CMessageBoxRecorder boxes;
        boxes.QueueAnswer(IDCANCEL);
        // FALSE tells the caller to stop closing.
        EXPECT_FALSE(doc.SaveModified());
        EXPECT_EQ(boxes.GetCount(), 1);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(OleBaseDocTest, DoSavePromptsOnlyWithoutAPath) {
    // The template supplies the extension for a proposed name. It lives on the stack like the
    // documents, so they are attached and removed by hand.
    CSingleDocTemplate tmpl(kTemplateID, RUNTIME_CLASS(COleBaseDoc), nullptr, nullptr);
    CTestDoc doc;
    tmpl.AddDocument(&doc);
    doc.SetTitle(nullptr);

    // A path is saved as it is, without a prompt.
    const CString strGiven = TempPath("given.web");
    doc.SetModified(DOC_USER_CHANGE);
    // TRUE makes the document take the path as its own, which the check of GetPathName confirms.
    EXPECT_TRUE(doc.DoSave(strGiven, TRUE));
    EXPECT_TRUE(m_app.m_proposals.empty());
    EXPECT_FALSE(doc.IsUserChanged());
    EXPECT_EQ(doc.GetPathName(), strGiven);

    // Without a path and without a file of its own: the cleaned title and the template's extension.
    tmpl.RemoveDocument(&doc);
    CTestDoc fresh;
    tmpl.AddDocument(&fresh);
    // Cleaning removes the colon, the spaces and the '#', which leaves "BrelmontHome1" before
    // ".web" is added.
    fresh.m_strTitle = "Brelmont: Home #1";
    fresh.SetTitle(nullptr);
    fresh.SetModified(DOC_USER_CHANGE);
    EXPECT_FALSE(fresh.DoSave(nullptr, TRUE)); // the user cancels
    ASSERT_EQ(m_app.m_proposals.size(), 1U);
    EXPECT_EQ(m_app.m_proposals[0], "BrelmontHome1.web");
    EXPECT_EQ(m_app.m_nPromptTitle, static_cast<UINT>(AFX_IDS_SAVEFILE));
    // A cancelled prompt leaves the change unsaved and still marked.
    EXPECT_TRUE(fresh.IsUserChanged());
    // fresh is destroyed before the template, which must not keep a pointer to it.
    tmpl.RemoveDocument(&fresh);

    // With a path of its own the proposal is that path; a copy uses the copy title.
    const CString strChosen = TempPath("chosen.web");
    m_app.m_strAnswer = strChosen;
    // FALSE asks for a copy. The document is no longer in the template here; its own path serves
    // as the proposal, so no extension is needed.
    EXPECT_TRUE(doc.DoSave(nullptr, FALSE));
    ASSERT_EQ(m_app.m_proposals.size(), 2U);
    EXPECT_EQ(m_app.m_proposals[1], strGiven.str());
    EXPECT_EQ(m_app.m_nPromptTitle, static_cast<UINT>(AFX_IDS_SAVEFILECOPY));
    EXPECT_TRUE(std::filesystem::exists(AfxHostPath(strChosen)));
    EXPECT_EQ(doc.GetPathName(), strGiven); // a copy does not take the name
}

// --- Status record ----------------------------------------------------------------------------------------

TEST(DocStatus, KeepRules) {
    CDocStatus status;
    EXPECT_EQ(status.m_nState, 3);
    status.Update(4, "Receiving", 10, 200);
    // Each field has its own keep mark: -1 for the numbers and STATUS_KEEP_TEXT for the text. With
    // all of them given, nothing changes.
    status.Update(-1, STATUS_KEEP_TEXT, -1, -1);
    EXPECT_EQ(status.m_nState, 4);
    EXPECT_EQ(status.m_strText, "Receiving");
    EXPECT_EQ(status.m_nPosition, 10);
    EXPECT_EQ(status.m_nRange, 200);

    // An empty string is a value, not a keep mark, and clears the text.
    status.Update(-1, "", 20, -1);
    EXPECT_EQ(status.m_strText, "");
    EXPECT_EQ(status.m_nPosition, 20);
    EXPECT_EQ(status.m_nRange, 200);

    // Only the one character of code 1 keeps; a longer text that starts with it replaces.
    status.Update(0, "\x01x", 0, 0);
    EXPECT_EQ(status.m_strText, "\x01x");
    // 0 is a real state and replaces the old one; only -1 keeps.
    EXPECT_EQ(status.m_nState, 0);
}

TEST(DocStatus, InPlacePercentage) {
    // The percentage is rounded down: 37 * 100 / 200 is 18.5 and shows as 18. A range of 0 leaves
    // the percentage out, which also avoids dividing by zero.
    const struct {
        int nPosition, nRange;
        const char* pszWant;
    } cases[] = {
        {37, 200, "Text 18%"},
        {0, 0, "Text"},
        {5, 0, "Text"},
        {200, 200, "Text 100%"},
        // Large transfers: position * 100 does not fit 32 bits.
        {50000000, 100000000, "Text 50%"},
        {2147483647, 2147483647, "Text 100%"},
    };
    for (const auto& c : cases) {
        CDocStatus status;
        status.Update(-1, "Text", c.nPosition, c.nRange);
        EXPECT_EQ(status.GetInPlaceText(), c.pszWant) << c.nPosition << "/" << c.nRange;
    }
}

// This fixture sets no main window, so there is no status bar to feed. The calls must still store
// their values, which lets a frame that appears later show the current status.
TEST_F(OleBaseDocTest, SetStatusWithoutAFrameOnlyStores) {
    CTestDoc doc;
    doc.SetStatus(1, 0, "Connecting", 0, 100);
    // Moves the position and keeps the range of 100.
    doc.SetStatusProgress(40, -1);
    doc.SetStatusText(STATUS_KEEP_TEXT);
    doc.SetStatusState(4, 2);
    EXPECT_EQ(doc.GetStatus().m_strText, "Connecting");
    EXPECT_EQ(doc.GetStatus().m_nPosition, 40);
    EXPECT_EQ(doc.GetStatus().m_nRange, 100);
    EXPECT_EQ(doc.GetStatus().m_nState, 4);
    EXPECT_EQ(doc.GetStatusBar(), nullptr);
}

TEST_F(OleBaseDocTest, SetStatusFeedsTheMainFramesStatusBar) {
    EnsureQtTestApp();
    // The frame lives on the stack. The inherited PostNcDestroy would delete it, so it is replaced
    // by an empty one.
    struct CFrame : CBaseFrame {
        void PostNcDestroy() override {}
    } frame;
    ASSERT_TRUE(frame.Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    // The document finds its status bar through the application's main window.
    m_app.m_pMainWnd = &frame;

    CTestDoc doc;
    ASSERT_EQ(doc.GetStatusBar(), &frame.m_wndStatusBar);
    doc.SetStatus(4, 2, "Receiving", 37, 200);
    // Reaches the animation as position 80 while the text, the mode and the range of 200 stay as
    // the call before left them.
    doc.SetStatusProgress(80, -1);
    const CStatusAnimation& animation = frame.m_wndStatusBar.GetAnimation();
    EXPECT_EQ(animation.GetText(), "Receiving");
    EXPECT_EQ(animation.GetLow(), 0);
    EXPECT_EQ(animation.GetHigh(), 200);
    EXPECT_EQ(animation.GetPos(), 80);
    EXPECT_EQ(animation.GetMode(), 4);
    EXPECT_EQ(animation.GetModeArg(), 0); // the progress call gave 0 as the mode's argument
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Receiving");

    doc.SetStatusText("");
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "");
    // Clearing the text must not reset the animation's mode.
    EXPECT_EQ(animation.GetMode(), 4);
    doc.UpdateStatusBar();

    EXPECT_EQ(doc.GetToolBarArray(), &frame.m_toolBars);
    EXPECT_EQ(doc.GetActiveView(), nullptr);
    // Cleared before the frame goes, so the application does not keep a pointer to a destroyed
    // window.
    m_app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

// --- Show logic, item and commands ------------------------------------------------------------------------

TEST_F(OleBaseDocTest, ShowingWithoutAURLPromptsAndStops) {
    CTestDoc doc;
    doc.m_bHasURL = FALSE;
    doc.m_bPromptAnswer = TRUE;
    // FALSE although the prompt was answered with TRUE: EnsureURL reports whether a URL was
    // already there, and the caller stops after a prompt.
    EXPECT_FALSE(doc.EnsureURL());
    EXPECT_EQ(doc.m_nPrompts, 1);

    doc.m_bPromptAnswer = FALSE;
    // A try block instead of EXPECT_THROW, because the code inside the exception is checked too.
    try {
        doc.OnShowDocument(TRUE);
        ADD_FAILURE() << "no exception";
    } catch (COleException& e) {
        EXPECT_EQ(e.m_sc, OLEOBJ_S_INVALIDVERB);
    }
    EXPECT_EQ(doc.m_nPrompts, 2);
    EXPECT_EQ(doc.m_nReconnects, 0);

    doc.m_bHasURL = TRUE;
    EXPECT_TRUE(doc.EnsureURL());
    // Has a URL now, so the prompt count stays at 2.
    EXPECT_EQ(doc.m_nPrompts, 2);
    // No visible main window: the first show does not connect yet.
    doc.ConnectOnFirstShow();
    EXPECT_EQ(doc.m_nReconnects, 0);
    // Nothing was connected before, so the disconnect hook must not run.
    doc.DisconnectIfConnected();
    EXPECT_EQ(doc.m_nDisconnects, 0);
}

TEST_F(OleBaseDocTest, EmbeddedItemReportsTheItemExtent) {
    CTestDoc doc;
    COleServerItem* pItem = doc.GetEmbeddedItem();
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->IsKindOf(RUNTIME_CLASS(COleBaseSrvrItem)));
    CSize size;
    EXPECT_TRUE(pItem->OnGetExtent(DVASPECT_CONTENT, size));
    // The default extent in HIMETRIC units of 0.01 mm, which is 60 mm each way.
    EXPECT_EQ(size, CSize(6000, 6000));
    doc.SetItemExtent(1234, 567);
    // The same item reports the new size, so it reads the extent from the document each time
    // instead of keeping a copy.
    EXPECT_TRUE(pItem->OnGetExtent(DVASPECT_CONTENT, size));
    EXPECT_EQ(size, CSize(1234, 567));
    // Every other aspect is the class library's, which knows no extent.
    for (DVASPECT nAspect : {DVASPECT_THUMBNAIL, DVASPECT_ICON, DVASPECT_DOCPRINT}) {
        // An impossible size, which shows that a refused aspect leaves the output alone.
        size = CSize(-1, -1);
        EXPECT_FALSE(pItem->OnGetExtent(nAspect, size)) << nAspect;
        EXPECT_EQ(size, CSize(-1, -1));
    }
}

// The placeholder: the item extent mapped onto the pixels the container gives it, filled with the button
// face and outlined in white, one pixel wide, whatever the extent.
TEST_F(OleBaseDocTest, TheEmbeddedItemDrawsAPlaceholderOverItsExtent) {
    struct Case {
        CSize extent;   // HIMETRIC
        CSize viewport; // the container's pixels for it
    };
    const COLORREF BLACK = RGB(0, 0, 0), WHITE = RGB(255, 255, 255), FACE = ::GetSysColor(COLOR_BTNFACE);
    // The pixel checks tell outline, fill and background apart by colour alone, so the three must
    // differ.
    ASSERT_NE(FACE, WHITE);
    ASSERT_NE(FACE, BLACK);
    // Width and height differ in both viewports, and the scales do too: 100 by 150 units to a
    // pixel, then about 133 by 120. Swapped axes or a pen measured in units would show.
    for (const Case& c : {Case{CSize(6000, 6000), CSize(60, 40)}, Case{CSize(12000, 3000), CSize(90, 25)}}) {
        SCOPED_TRACE(c.viewport.cx);
        CTestDoc doc;
        doc.SetItemExtent(c.extent.cx, c.extent.cy);
        COleServerItem* pItem = doc.GetEmbeddedItem();
        ASSERT_NE(pItem, nullptr);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        // Larger than both viewports, so that drawing outside them can be seen against the black
        // background.
        ASSERT_TRUE(bitmap.CreateBitmap(100, 50, 1, 32, nullptr));
        CBitmap* pOld = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 100, 50, BLACK);
        // The container's part: it sets the mapping mode and the pixels, while OnDraw sets the
        // window extent. The mode comes first because the fixed modes ignore SetViewportExt.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportExt(c.viewport);
        CSize size(0, 0);
        EXPECT_TRUE(pItem->OnDraw(&dc, size));
        EXPECT_EQ(dc.GetWindowExt(), c.extent);
        // Back to one unit per pixel, so GetPixel takes plain pixel positions.
        dc.SetMapMode(MM_TEXT);
        const int cx = c.viewport.cx, cy = c.viewport.cy;
        // The corners and two edge middles. The last pixel is cx - 1, so an outline drawn one too
        // far would miss it.
        for (const CPoint& pt : {CPoint(0, 0), CPoint(cx - 1, 0), CPoint(0, cy - 1), CPoint(cx - 1, cy - 1),
                                 CPoint(cx / 2, 0), CPoint(0, cy / 2)})
            EXPECT_EQ(dc.GetPixel(pt), WHITE) << pt.x << "," << pt.y;
        // One pixel inside the corners the fill must already show, which limits the outline to a
        // width of one.
        for (const CPoint& pt : {CPoint(1, 1), CPoint(cx / 2, cy / 2), CPoint(cx - 2, cy - 2)})
            EXPECT_EQ(dc.GetPixel(pt), FACE) << pt.x << "," << pt.y;
        // The first pixels beyond the right and bottom edges, and the far corner of the bitmap.
        for (const CPoint& pt : {CPoint(cx, cy / 2), CPoint(cx / 2, cy), CPoint(99, 49)})
            EXPECT_EQ(dc.GetPixel(pt), BLACK) << "outside the viewport " << pt.x << "," << pt.y;
        // The bitmap is destroyed before the device context, so it must not still be selected
        // then.
        dc.SelectObject(pOld);
    }
}

// The item's show asks for a URL and stops there: the class library's show (which would ask again and
// show the document) is not reached.
TEST_F(OleBaseDocTest, ShowingTheItemWithoutAURLDoesNotReachTheShow) {
    CTestDoc doc;
    doc.m_bHasURL = FALSE;
    doc.m_bEmbedded = TRUE;
    COleServerItem* pItem = doc.GetEmbeddedItem();
    ASSERT_NE(pItem, nullptr);
    // Goes through the verb as a container would, so the whole way to the show is covered.
    pItem->OnDoVerb(OLEIVERB_SHOW);
    // A second prompt would mean that the class library's show had run as well.
    EXPECT_EQ(doc.m_nPrompts, 1);
    EXPECT_EQ(doc.m_nReconnects, 0);
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr) << "the document was shown";
}

TEST_F(OleBaseDocTest, FileCommandsAreDisabledWhileEmbedded) {
    CTestDoc doc;
    for (BOOL bEmbedded : {FALSE, TRUE}) {
        doc.m_bEmbedded = bEmbedded;
        for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
            // New for each command, so a result of the one before cannot pass for this one.
            CRecordingCmdUI ui;
            ui.m_nID = nID;
            // TRUE says that the document handled the update itself, even to disable the command.
            EXPECT_TRUE(doc.OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
            EXPECT_EQ(ui.m_nEnabled, bEmbedded ? 0 : 1) << nID;
        }
    }
    // Without any bars the Toolbars item is unchecked.
    CRecordingCmdUI ui;
    ui.m_nID = ID_VIEW_TOOLBAR;
    EXPECT_TRUE(doc.OnCmdMsg(ID_VIEW_TOOLBAR, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    // 0 and not the initial -1, so the handler did set the check mark.
    EXPECT_EQ(ui.m_nCheck, 0);
}
