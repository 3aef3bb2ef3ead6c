// BuildFileFilter tables and the save prompt's choice between the download folder and the dialog.
#include "framework/OleBase/FilePrompts.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/Path.h"
#include "platform/user/CommonDialogRecorder.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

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
        m_strFolder = AfxWindowsPath(m_env.Root().string());
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteString("DownloadPath", m_strFolder.c_str());
    }
    static void Confirm() {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        general.WriteDWORD("ConfirmFileOverwrite", 1);
    }
    std::string m_strFolder;
    CCommonDialogRecorder m_dialogs;
    CMessageBoxRecorder m_boxes;
};

TEST_F(SavePromptTest, NameGoesIntoTheDownloadFolderWithoutADialog) {
    CString strPath = "page.htm";
    EXPECT_TRUE(PromptForSavePath(FALSE, strPath, "Save", "htm", "Page", nullptr));
    EXPECT_EQ(strPath, (m_strFolder + "\\page.htm").c_str());
    EXPECT_EQ(m_dialogs.GetCount(), 0);
}

TEST_F(SavePromptTest, RefusedOverwriteAsksAgainWithTheGivenName) {
    Confirm();
    std::ofstream(m_env.Root() / "page.htm") << "x";
    m_boxes.QueueAnswer(IDNO);
    m_dialogs.QueueOK((m_strFolder + "\\other.htm").c_str());
    CString strPath = "page.htm";
    EXPECT_TRUE(PromptForSavePath(FALSE, strPath, "Save", "htm", "Page", nullptr));
    EXPECT_EQ(strPath, (m_strFolder + "\\other.htm").c_str());
    ASSERT_EQ(m_dialogs.GetCount(), 1);
    EXPECT_EQ(m_dialogs.GetLast().strFileName, "page.htm");
    EXPECT_EQ(m_dialogs.GetLast().strDefExt, "htm");
    ASSERT_EQ(m_boxes.GetRecords().size(), 1u);
}

TEST_F(SavePromptTest, CancelKeepsTheName) {
    m_dialogs.QueueCancel();
    CString strPath = "page.htm";
    EXPECT_FALSE(PromptForSavePath(TRUE, strPath, "Save", "", "", nullptr));
    EXPECT_EQ(strPath, "page.htm");
    EXPECT_EQ(m_dialogs.GetCount(), 1);
}

} // namespace
