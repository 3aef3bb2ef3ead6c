// The transfer dialog: its labels, progress, minimizing, and ending its owner's download on close.
#include "WEB/TransferDlg.h"

#include "WEB/Url.h"
#include "WEB/WebObject.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/commctrl/CommCtrl.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/Path.h"
#include "platform/user/WinUser.h"

#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Counts the removals instead of passing them to the base. The object is not touched or deleted
// here, so the page stays with the test's own pointer.
class CQuietSite : public CStoppedSite {
public:
    void RemoveDownload(CWebObject*) override { ++m_nRemoved; }
    int m_nRemoved = 0;
};

class CTestObject : public CWebObject {
public:
    using CWebObject::CWebObject;
    void SetClosed(BOOL bClosed) { m_bClosed = bClosed; }
};

// The cast is there because GetDlgItemText is called on a const dialog; the text is only read.
CString ItemText(const CTransferDlg& dlg, int nID) {
    CString strText;
    const_cast<CTransferDlg&>(dlg).GetDlgItemText(nID, strText);
    return strText;
}

class TransferDlgTest : public IsolatedTest {
protected:
    // The dialogs are real windows and need the Qt application first. The label test below calls
    // static functions only, so it does without this fixture.
    void SetUp() override { EnsureQtTestApp(); }
};

} // namespace

TEST(TransferDlgLabels, FileAndFolderOfAPath) {
    struct {
        const char* pszPath;
        const char* pszFile;
        const char* pszFolder;
    } cases[] = {
        {"C:\\Downloads\\Files\\x.zip", "X.ZIP", "To 'Files'"},
        {"Z:\\home\\ann\\Download\\report.Pdf", "REPORT.PDF", "To 'Download'"},
        {"C:\\x.zip", "X.ZIP", "To 'C:'"},
        {"C:x.zip", "X.ZIP", ""},
        {"x.zip", "X.ZIP", ""},
        {"/home/ann/a.txt", "A.TXT", "To 'ann'"},
    };
    // The file label is the last component in capitals and the folder label names only the
    // component directly above it. So C:\x.zip gives To 'C:', while C:x.zip has no separator and
    // gives an empty folder label, though its drive is still dropped from the file name.
    for (const auto& c : cases) {
        EXPECT_STREQ(CTransferDlg::GetFileLabel(c.pszPath), c.pszFile) << c.pszPath;
        EXPECT_STREQ(CTransferDlg::GetFolderLabel(c.pszPath), c.pszFolder) << c.pszPath;
    }
}

TEST_F(TransferDlgTest, ShowsItsCaptionLabelsAndProgress) {
    CTransferDlg dlg(nullptr, "Downloading...", "C:\\Downloads\\Files\\x.zip", nullptr);
    ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
    CString strCaption;
    dlg.GetWindowText(strCaption);
    EXPECT_STREQ(strCaption, "Downloading...");
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.IsIconic());
    EXPECT_STREQ(ItemText(dlg, IDC_TRANSFER_FILE), "X.ZIP");
    EXPECT_STREQ(ItemText(dlg, IDC_TRANSFER_FOLDER), "To 'Files'");
    EXPECT_NE(dlg.GetDlgItem(IDCANCEL), nullptr);

    dlg.SetRange(100);
    dlg.SetPos(42);
    EXPECT_EQ(dlg.GetRange(), 100);
    EXPECT_EQ(dlg.GetPos(), 42);
    const HWND hProgress = ::GetDlgItem(dlg.m_hWnd, IDC_TRANSFER_PROGRESS);
    ASSERT_NE(hProgress, nullptr);
    // The progress control is asked directly as well, so a dialog that merely remembered its
    // numbers would fail. With TRUE the message returns the low limit, with FALSE the high one.
    EXPECT_EQ(::SendMessage(hProgress, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::SendMessage(hProgress, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(::SendMessage(hProgress, PBM_GETPOS, 0, 0), 42);

    // The clip plays from the start, round and round.
    ORV_ANIMATESTATE animation{};
    ASSERT_TRUE(AfxGetAnimateState(::GetDlgItem(dlg.m_hWnd, IDC_TRANSFER_ANIMATE), &animation));
    EXPECT_TRUE(animation.bOpen);
    EXPECT_EQ(animation.nResource, IDR_TRANSFER_AVI);
    EXPECT_GT(animation.nFrames, 1);
    EXPECT_TRUE(animation.bPlaying);

    // An empty path clears both labels; the folder label does not keep an empty pair of quotes.
    dlg.SetFileName("");
    EXPECT_STREQ(ItemText(dlg, IDC_TRANSFER_FILE), "");
    EXPECT_STREQ(ItemText(dlg, IDC_TRANSFER_FOLDER), "");

    // Without an owner, Cancel only hides the dialog.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetOwner(), nullptr);
}

TEST_F(TransferDlgTest, StartsMinimizedWhenTheSettingSaysSo) {
    // Written before the dialog is constructed, because the constructor gets no argument that asks
    // for a minimized start.
    CRegistryKey(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr).WriteDWORD("MinimizeTransferDialog", 1);
    CTransferDlg dlg(nullptr, "Downloading...", "", nullptr);
    ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(PumpUntil([&dlg] { return dlg.IsIconic() != FALSE; }, 5000));
}

TEST_F(TransferDlgTest, ClosingEndsTheOwnersDownloadAsCancelled) {
    CQuietSite site;
    // The override is a plain pointer to a local object, shared by the whole class. The inner
    // block ends before it is reset, so the page is destroyed while the site is still in place.
    CWebObject::SetSiteOverride(&site);
    const std::filesystem::path folder = m_env.Home() / "Download";
    std::filesystem::create_directories(folder);
    {
        CCommonDialogRecorder dialogs;
        // The answer has to be queued before the content type is dispatched, since that step asks
        // where to save the file.
        dialogs.QueueOK(AfxWindowsPath((folder / "f.bin").string()).c_str());
        auto pPage = std::make_unique<CTestObject>(std::make_unique<CUrl>("http://127.0.0.1/f.bin"), FALSE,
                                                   CString(), FALSE);
        // These fields stand in for a received response header: an open object with a complete
        // header and a binary type, which DispatchContentType turns into a download with its
        // dialog.
        pPage->SetClosed(FALSE);
        pPage->m_bHeaderComplete = TRUE;
        pPage->m_strContentType = "application/octet-stream";
        pPage->DispatchContentType();
        ASSERT_NE(pPage->m_pTransferDlg, nullptr);
        EXPECT_EQ(pPage->m_pTransferDlg->GetOwner(), pPage.get());
        EXPECT_STREQ(ItemText(*pPage->m_pTransferDlg, IDC_TRANSFER_FILE), "F.BIN");
        EXPECT_STREQ(ItemText(*pPage->m_pTransferDlg, IDC_TRANSFER_FOLDER), "To 'Download'");
        // Four bytes arrive and no end of data follows, so the close below meets a download still
        // in progress.
        pPage->OnData("part", 4);

        // The handle is copied now because closing clears the page's dialog pointer, while the
        // window itself may live until later messages are pumped.
        const HWND hDlg = pPage->m_pTransferDlg->GetSafeHwnd();
        ::SendMessage(hDlg, WM_CLOSE, 0, 0);
        // SendMessage returns only after the close has been handled, so the page's state can be
        // checked at once, before any pumping.
        EXPECT_EQ(pPage->m_pTransferDlg, nullptr);
        EXPECT_TRUE(pPage->m_bDownloadFinished);
        EXPECT_EQ(site.m_nRemoved, 1);
        // The Cancel that closing posts finds no dialog any more.
        EXPECT_TRUE(PumpUntil([hDlg] { return !::IsWindow(hDlg); }, 5000));
        // The cancelled download leaves nothing in the chosen folder, neither f.bin nor a partial
        // file under another name.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    CWebObject::SetSiteOverride(nullptr);
}
