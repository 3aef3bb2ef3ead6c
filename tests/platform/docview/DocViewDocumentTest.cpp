// CDocument on its own: reading and writing its file, failed saves and reads, the save prompt, DoSave.
#include "tests/platform/docview/DocViewSupport.h"

#include "platform/classlib/StdIds.h"
#include "platform/docview/RecentFileList.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace docview_test;

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The archive form of the note "hello" / 0x01020304.
const std::string kHelloBytes = std::string("\x05hello\x04\x03\x02\x01", 10);

class DocViewDocumentTest : public IsolatedTest {
protected:
    void SetUp() override {
        RegisterNoteStrings();
        m_folder = m_env.Root() / "docs";
        std::filesystem::create_directories(m_folder);
    }
    // The Windows form of a file in the test's folder.
    CString Win(const char* pszName) const { return AfxWindowsPath((m_folder / pszName).string()).c_str(); }
    // Files in the folder other than the expected ones: leftovers of a save.
    int CountFiles() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(m_folder), {}));
    }

    CMemoApp m_app;
    CMessageBoxRecorder m_boxes;
    std::filesystem::path m_folder;
};

TEST_F(DocViewDocumentTest, ASavedDocumentReadsBackFromItsFile) {
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "hello";
    doc.m_dwNumber = 0x01020304;
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument(Win("a.note")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes(m_folder / "a.note"), kHelloBytes);
    EXPECT_EQ(CountFiles(), 1); // no temporary file stays behind

    CMemoDoc other;
    other.m_bAutoDelete = FALSE;
    other.m_strText = "old contents";
    ASSERT_TRUE(other.OnOpenDocument(Win("a.note")));
    EXPECT_EQ(other.m_strText, "hello");
    EXPECT_EQ(other.m_dwNumber, 0x01020304u);
    EXPECT_FALSE(other.IsModified());
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(DocViewDocumentTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    WriteBytes(m_folder / "a.note", kHelloBytes);
    std::filesystem::permissions(m_folder / "a.note", std::filesystem::perms(0640));
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "a much longer text that replaces the old one";
    doc.m_bFailWhileStoring = TRUE;
    doc.SetModifiedFlag();

    EXPECT_FALSE(doc.OnSaveDocument(Win("a.note")));
    EXPECT_EQ(ReadBytes(m_folder / "a.note"), kHelloBytes);
    EXPECT_EQ(CountFiles(), 1);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_EQ(m_boxes.GetLast().strText, "Failed to save document.");

    // A save that succeeds keeps the replaced file's permissions.
    doc.m_bFailWhileStoring = FALSE;
    EXPECT_TRUE(doc.OnSaveDocument(Win("a.note")));
    EXPECT_EQ(std::filesystem::status(m_folder / "a.note").permissions(), std::filesystem::perms(0640));
}

TEST_F(DocViewDocumentTest, ASaveIntoAMissingFolderFailsWithAMessage) {
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    CString strPath = Win("missing\\a.note");
    EXPECT_FALSE(doc.OnSaveDocument(strPath));
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_NE(m_boxes.GetLast().strText.Find("Cannot find this file."), -1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
}

TEST_F(DocViewDocumentTest, AFileThatCannotBeReadLeavesTheDocumentUnopened) {
    struct Case {
        const char* pszName;
        std::string bytes; // empty: the file does not exist
        const char* pszMessage;
        bool bContentsKept; // the file never opened, so nothing of the document was dropped
    };
    const Case cases[] = {
        {"truncated", kHelloBytes.substr(0, 8), "Unexpected file format.", false},
        {"short string", std::string("\x09hel", 4), "Unexpected file format.", false},
        {"missing", std::string(), "Cannot find this file.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_boxes.Clear();
        if (!c.bytes.empty())
            WriteBytes(m_folder / "bad.note", c.bytes);
        else
            std::filesystem::remove(m_folder / "bad.note");
        CMemoDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetPathName(Win("old.note"), FALSE);
        doc.m_strText = "unsaved";

        EXPECT_FALSE(doc.OnOpenDocument(Win("bad.note")));
        ASSERT_EQ(m_boxes.GetCount(), 1);
        EXPECT_NE(m_boxes.GetLast().strText.Find(c.pszMessage), -1) << m_boxes.GetLast().strText.GetString();
        EXPECT_EQ(m_boxes.GetLast().GetIcon(), MB_ICONEXCLAMATION);
        if (c.bContentsKept) {
            EXPECT_EQ(doc.m_strText, "unsaved");
            EXPECT_EQ(doc.GetPathName(), Win("old.note"));
        } else {
            // Nothing half-read stays, and the emptied document no longer claims the old file.
            EXPECT_EQ(doc.m_strText, "");
            EXPECT_EQ(doc.GetPathName(), "");
        }
    }
}

TEST_F(DocViewDocumentTest, SaveModifiedAsksAndFollowsTheAnswer) {
    struct Case {
        const char* pszName;
        int nAnswer;
        BOOL bResult;
        bool bSaved;
    };
    const Case cases[] = {
        {"yes saves", IDYES, TRUE, true},
        {"no goes on without saving", IDNO, TRUE, false},
        {"cancel keeps the document", IDCANCEL, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::filesystem::remove(m_folder / "n.note");
        WriteBytes(m_folder / "n.note", "");
        m_boxes.Clear();
        CMemoDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.SetPathName(Win("n.note"), FALSE);
        doc.m_strText = "hello";
        doc.m_dwNumber = 0x01020304;
        doc.SetModifiedFlag();
        m_boxes.QueueAnswer(c.nAnswer);

        EXPECT_EQ(doc.SaveModified(), c.bResult);
        ASSERT_EQ(m_boxes.GetCount(), 1);
        EXPECT_EQ(m_boxes.GetLast().strText, "Save changes to n.note?");
        EXPECT_EQ(m_boxes.GetLast().GetButtons(), MB_YESNOCANCEL);
        EXPECT_EQ(ReadBytes(m_folder / "n.note") == kHelloBytes, c.bSaved);
        EXPECT_EQ(doc.IsModified(), !c.bSaved);
        EXPECT_TRUE(m_app.m_prompts.empty());
    }

    // An unmodified document is not asked about.
    m_boxes.Clear();
    CMemoDoc clean;
    clean.m_bAutoDelete = FALSE;
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

TEST_F(DocViewDocumentTest, YesForADocumentWithoutAFileAsksForANameAndCancelThereKeepsIt) {
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetTitle("My note");
    doc.SetModifiedFlag();
    m_boxes.QueueAnswer(IDYES);
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(m_boxes.GetLast().strText, "Save changes to My note?");
    ASSERT_EQ(m_app.m_prompts.size(), 1u);
    // The proposal is the title up to its first blank, with the template's extension (none here).
    EXPECT_EQ(m_app.m_prompts[0], "My");
    EXPECT_EQ(m_app.m_promptTitles[0], static_cast<UINT>(AFX_IDS_SAVEFILE));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocViewDocumentTest, DoSaveAsksForANameOnlyWhenGivenNone) {
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "hello";
    doc.m_dwNumber = 0x01020304;

    // A path: saved there at once, and the document takes it when bReplace.
    ASSERT_TRUE(doc.DoSave(Win("given.note"), TRUE));
    EXPECT_TRUE(m_app.m_prompts.empty());
    EXPECT_EQ(doc.GetPathName(), Win("given.note"));
    EXPECT_EQ(doc.GetTitle(), "given.note");

    // A copy keeps the document's path.
    ASSERT_TRUE(doc.DoSave(Win("copy.note"), FALSE));
    EXPECT_EQ(doc.GetPathName(), Win("given.note"));
    EXPECT_EQ(ReadBytes(m_folder / "copy.note"), kHelloBytes);

    // No path: the prompt proposes the current path; its answer is where the file goes.
    m_app.m_strPromptAnswer = Win("chosen.note");
    ASSERT_TRUE(doc.DoSave(nullptr, TRUE));
    ASSERT_EQ(m_app.m_prompts.size(), 1u);
    EXPECT_EQ(m_app.m_prompts[0], Win("given.note"));
    EXPECT_EQ(doc.GetPathName(), Win("chosen.note"));
    EXPECT_EQ(ReadBytes(m_folder / "chosen.note"), kHelloBytes);

    // Cancel saves nothing.
    m_app.m_strPromptAnswer.Empty();
    EXPECT_FALSE(doc.DoSave("", FALSE));
    EXPECT_EQ(m_app.m_promptTitles.back(), static_cast<UINT>(AFX_IDS_SAVEFILECOPY));
    EXPECT_EQ(CountFiles(), 3);
}

TEST_F(DocViewDocumentTest, AFailedSaveUnderAPromptedNameKeepsTheFileThatWasChosen) {
    WriteBytes(m_folder / "chosen.note", kHelloBytes);
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = "other";
    doc.m_bFailWhileStoring = TRUE;
    m_app.m_strPromptAnswer = Win("chosen.note");
    EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
    EXPECT_EQ(ReadBytes(m_folder / "chosen.note"), kHelloBytes);
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(CountFiles(), 1);
}

TEST_F(DocViewDocumentTest, TheSaveCommandsRunThroughTheDocumentsMap) {
    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetPathName(Win("cmd.note"), FALSE);
    doc.m_strText = "hello";
    doc.m_dwNumber = 0x01020304;
    doc.SetModifiedFlag();
    // The file does not exist yet: Save asks for a name as Save As does.
    m_app.m_strPromptAnswer = Win("cmd.note");
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_app.m_prompts.size(), 1u);
    EXPECT_EQ(ReadBytes(m_folder / "cmd.note"), kHelloBytes);
    // Now it exists: Save writes it without asking.
    doc.m_strText = "hellO";
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_app.m_prompts.size(), 1u);
    EXPECT_EQ(ReadBytes(m_folder / "cmd.note")[5], 'O');
    // Save As always asks.
    m_app.m_strPromptAnswer.Empty();
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_app.m_prompts.size(), 2u);
}

TEST_F(DocViewDocumentTest, TheRecentFileListLivesInTheProfile) {
    char szKey[] = "Brelmont\\Orvanta\\CurrentVersion";
    m_app.SetRegistryKey(szKey);
    m_app.WriteProfileString("Recent File List", "File1", "Z:\\a.note");
    m_app.WriteProfileString("Recent File List", "File3", "Z:\\c.note");
    m_app.LoadStdProfileSettings(3);
    ASSERT_NE(m_app.m_pRecentFileList, nullptr);
    EXPECT_EQ((*m_app.m_pRecentFileList)[0], "Z:\\a.note");
    EXPECT_EQ((*m_app.m_pRecentFileList)[1], "Z:\\c.note"); // the gap closes up

    CMemoDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetPathName("Z:\\hidden.note", FALSE); // not for the list
    doc.SetPathName("Z:\\b.note");
    m_app.AddToRecentFileList("Z:\\C.NOTE"); // the same file moves up, whatever its letter case
    m_app.AddToRecentFileList("Z:\\d.note"); // the oldest drops off
    m_app.ExitInstance();

    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File1"), "Z:\\d.note");
    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File2"), "Z:\\C.NOTE");
    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File3"), "Z:\\b.note");
    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File4", "none"), "none");

    // Removing an entry writes the list without it and without stale entries at the end.
    m_app.m_pRecentFileList->Remove(0);
    m_app.SaveStdProfileSettings();
    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File1"), "Z:\\C.NOTE");
    EXPECT_EQ(m_app.GetProfileString("Recent File List", "File3", "none"), "none");
}

} // namespace
