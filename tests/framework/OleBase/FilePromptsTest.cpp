// BuildFileFilter tables and the save prompt's choice between the download folder and the dialog.
#include "framework/OleBase/FilePrompts.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Extensions and descriptions are lists split at "|" and paired by position. Each pair adds
// "description (*.ext)|*.ext|", and the All Files entry with the closing bars comes last. The
// first extension, in lower case, becomes the default: "TXT" gives "txt". In the last row "b" has
// no description, so its label is only " (*.b)".
TEST(BuildFileFilter, Table) {
    struct Row {
        const char* pszExt;
        const char* pszDesc;
        const char* pszFilter;
        const char* pszDefault;
    } const rows[] = {
        {"", "", "All Files (*.*)|*.*||", ""},
        {"TXT", "Text", "Text (*.txt)|*.txt|All Files (*.*)|*.*||", "txt"},
        {"htm|gif", "Page|Picture", "Page (*.htm)|*.htm|Picture (*.gif)|*.gif|All Files (*.*)|*.*||", "htm"},
        {"a|b", "Only A", "Only A (*.a)|*.a| (*.b)|*.b|All Files (*.*)|*.*||", "a"},
    };
    for (const Row& row : rows) {
        // Both strings start with old text to show that they are replaced, not appended to. The
        // default must become empty when there is no extension.
        CString strFilter = "old", strDefault = "old";
        BuildFileFilter(row.pszExt, row.pszDesc, strFilter, strDefault);
        EXPECT_EQ(strFilter, row.pszFilter) << row.pszExt;
        EXPECT_EQ(strDefault, row.pszDefault) << row.pszExt;
    }
}

class SavePromptTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Prompt results are in Windows form, so the folder is kept that way too. Tests that look
        // at the real file system convert back with AfxHostPath.
        m_strFolder = AfxWindowsPath(m_env.Root().string());
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteString("DownloadPath", m_strFolder.c_str());
    }
    // SetUp does not write this value, so a test that expects the overwrite question has to call
    // this before it prompts.
    static void Confirm() {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD("ConfirmFileOverwrite", 1);
    }
    std::string m_strFolder;
    // The recorders answer dialogs and message boxes from a queue and keep a record of each.
    // Answers must be queued before the prompt is called, because it returns only after it has
    // used them.
    CCommonDialogRecorder m_dialogs;
    CMessageBoxRecorder m_boxes;
};

TEST_F(SavePromptTest, NameGoesIntoTheDownloadFolderWithoutADialog) {
    CString strPath = "page.htm";
    EXPECT_TRUE(PromptForSavePath(FALSE, strPath, "Save", "htm", "Page", nullptr));
    EXPECT_EQ(strPath, (m_strFolder + "\\page.htm").c_str());
    EXPECT_EQ(m_dialogs.GetCount(), 0);
}

// The path through the prompt is: page.htm exists in the download folder, the question is answered
// No, the dialog opens, and its choice other.htm becomes the result.
TEST_F(SavePromptTest, RefusedOverwriteAsksAgainWithTheGivenName) {
    Confirm();
    std::ofstream(m_env.Root() / "page.htm") << "x";
    m_boxes.QueueAnswer(IDNO);
    m_dialogs.QueueOK((m_strFolder + "\\other.htm").c_str());
    CString strPath = "page.htm";
    EXPECT_TRUE(PromptForSavePath(FALSE, strPath, "Save", "htm", "Page", nullptr));
    EXPECT_EQ(strPath, (m_strFolder + "\\other.htm").c_str());
    ASSERT_EQ(m_dialogs.GetCount(), 1);
    // The dialog is offered the name as the caller gave it, not the path already joined with the
    // download folder.
    EXPECT_EQ(m_dialogs.GetLast().strFileName, "page.htm");
    EXPECT_EQ(m_dialogs.GetLast().strDefExt, "htm");
    ASSERT_EQ(m_boxes.GetRecords().size(), 1u);
}

// TRUE leads to the dialog even though the folder and name are usable. After a cancel the caller's
// string must be unchanged, so only the return value tells the two outcomes apart.
TEST_F(SavePromptTest, CancelKeepsTheName) {
    m_dialogs.QueueCancel();
    CString strPath = "page.htm";
    EXPECT_FALSE(PromptForSavePath(TRUE, strPath, "Save", "", "", nullptr));
    EXPECT_EQ(strPath, "page.htm");
    EXPECT_EQ(m_dialogs.GetCount(), 1);
}

TEST_F(SavePromptTest, NamesWithoutConfirmationStayInTheDownloadFolder) {
    // Parent steps, an absolute path and a colon must not move the result elsewhere. Only the
    // folder is checked, so the file name each one ends up with is left open.
    for (const char* pszName : {"plain.bin", "..\\..\\x.bin", "/etc/passwd", "a:b"}) {
        CString strPath = pszName;
        ASSERT_TRUE(PromptForSavePath(FALSE, strPath, "Save To Disk", "", "", nullptr)) << pszName;
        EXPECT_EQ(fs::path(AfxHostPath(strPath)).parent_path(), m_env.Root()) << pszName;
    }
    EXPECT_EQ(m_dialogs.GetCount(), 0);
}

TEST_F(SavePromptTest, AsksWhenTheNameOrTheFolderIsUnusable) {
    struct {
        const char* pszName;
        BOOL bAlwaysAsk;
        const char* pszFolder; // null: the test's own folder
    } cases[] = {
        {"x.bin", TRUE, nullptr},             // confirmation asked for
        {"..", FALSE, nullptr},               // no usable name
        {"x.bin", FALSE, ""},                 // no download folder
        {"x.bin", FALSE, "Z:\\missing\\dir"}, // a download folder that does not exist
    };
    for (const auto& c : cases) {
        // The folder is written again for every row, since an earlier row may have left it empty
        // or pointing to a missing directory.
        CRegistryKey(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr)
            .WriteString("DownloadPath", c.pszFolder ? c.pszFolder : m_strFolder.c_str());
        // A recorder for each row starts its count at zero, so the check for exactly one dialog
        // holds row by row.
        CCommonDialogRecorder dialogs;
        const CString strChosen = (m_strFolder + "\\chosen.bin").c_str();
        dialogs.QueueOK(strChosen);
        CString strPath = c.pszName;
        ASSERT_TRUE(PromptForSavePath(c.bAlwaysAsk, strPath, "Save To Disk", "", "", nullptr)) << c.pszName;
        EXPECT_STREQ(strPath, strChosen);
        ASSERT_EQ(dialogs.GetCount(), 1);
        const CommonDialogRecord record = dialogs.GetLast();
        EXPECT_EQ(record.nKind, CommonDialogRecord::kSaveFile);
        EXPECT_STREQ(record.strTitle, "Save To Disk");
        // The dialog is not asked to put its own overwrite question.
        EXPECT_EQ(record.dwFlags & OFN_OVERWRITEPROMPT, 0u);

        CString strCancelled = c.pszName;
        // No answer is queued this time, and the recorder treats that as a cancel, so the prompt
        // must return FALSE.
        EXPECT_FALSE(PromptForSavePath(c.bAlwaysAsk, strCancelled, "Save To Disk", "", "", nullptr));
    }
}

TEST_F(SavePromptTest, ReplacingAFileNeedsAYesWhenConfirmationIsOn) {
    Confirm();
    std::ofstream(m_env.Root() / "old.bin") << "old";
    m_boxes.QueueAnswer(IDNO);
    const CString strOther = (m_strFolder + "\\other.bin").c_str();
    m_dialogs.QueueOK(strOther);
    CString strPath = "old.bin";
    ASSERT_TRUE(PromptForSavePath(FALSE, strPath, "Save To Disk", "", "", nullptr));
    EXPECT_STREQ(strPath, strOther);
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_STREQ(m_boxes.GetLast().strCaption, "Save To Disk");
    // Only this sentence is required, so the rest of the message may change without breaking the
    // test.
    EXPECT_NE(std::string(m_boxes.GetLast().strText).find("This file already exists."), std::string::npos);
    EXPECT_EQ(m_boxes.GetLast().GetButtons(), static_cast<UINT>(MB_YESNO));

    // The file old.bin is still on disk, so the same name raises the question again. Yes now gives
    // the path in the download folder.
    m_boxes.QueueAnswer(IDYES);
    CString strAgain = "old.bin";
    ASSERT_TRUE(PromptForSavePath(FALSE, strAgain, "Save To Disk", "", "", nullptr));
    EXPECT_EQ(fs::path(AfxHostPath(strAgain)), m_env.Root() / "old.bin");
    // The one dialog is from the refused attempt above; answering Yes must not open another.
    EXPECT_EQ(m_dialogs.GetCount(), 1);
}

} // namespace
