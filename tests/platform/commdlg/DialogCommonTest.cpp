// The common file dialogs and the folder browser, answered by the common-dialog recorder.
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/kernel/Path.h"
#include "platform/ole/Storage.h"
#include "platform/shell/FolderDialog.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <cstring>
#include <fstream>

namespace {

// Gives every test a docs folder holding a.txt. The file is made through its host path, while the
// dialogs are expected to answer with the Windows form kept in m_strDocs.
class DialogCommonTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        std::filesystem::create_directories(m_env.TempDir() / "docs");
        std::ofstream(m_env.TempDir() / "docs" / "a.txt") << "a";
        m_strDocs = Win(m_env.TempDir() / "docs");
    }
    static CString Win(const std::filesystem::path& path) { return AfxWindowsPath(path.string()).c_str(); }
    CString m_strDocs;
};

// A window object that takes the browse window for its life, as the suite's folder browser does.
class CBrowseOwner : public CWnd {
public:
    // Being static, the callback finds its object through lpData, which is the lParam the caller
    // put into BROWSEINFO; that must point to a live CBrowseOwner for the whole browse.
    static int Callback(HWND hWnd, UINT uMsg, LPARAM, LPARAM lpData) {
        auto* pThis = reinterpret_cast<CBrowseOwner*>(lpData);
        // Takes the window on the first callback of any kind and not again while it is held. Once
        // the browse window has ended, m_hWnd is null, so the same object can serve another
        // browse.
        if (!pThis->m_hWnd)
            pThis->m_bSubclassed = pThis->SubclassWindow(hWnd) != FALSE;
        if (uMsg == BFFM_INITIALIZED) {
            ++pThis->m_nInitialized;
            pThis->m_hBrowse = hWnd;
        }
        return 1;
    }
    bool m_bSubclassed = false;
    int m_nInitialized = 0;
    // Kept apart from m_hWnd, which is null again after the browse, so that a test can still ask
    // whether the window is gone.
    HWND m_hBrowse = nullptr;
};

// Plays the user of the next real file dialog: picks the host path (or cancels) once it shows.
// Gives up after a bounded number of tries, so a dialog that never comes does not hang the test.
void AnswerRealDialog(const std::string& strHostPath, bool bAccept) {
    // DoModal does not return until the dialog is answered, so this must be called before it. The
    // timer then fires inside the dialog's own event loop.
    auto* pTimer = new QTimer(QApplication::instance());
    // The lambda outlives this function, so the counter is shared and not a local variable.
    auto nTries = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, nTries, strHostPath, bAccept] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
            if (!pDialog || !pDialog->isVisible())
                continue;
            if (bAccept) {
                pDialog->selectFile(QString::fromStdString(strHostPath));
                static_cast<QDialog*>(pDialog)->accept(); // public on the base
            } else {
                pDialog->reject();
            }
            pTimer->deleteLater();
            return;
        }
        // Only ticks that find no visible dialog count. At 10 ms each, the 501st comes after about
        // five seconds; it rejects whatever file dialogs exist, hidden ones included, and ends the
        // timer.
        if (++*nTries > 500) {
            for (QWidget* pWidget : QApplication::topLevelWidgets())
                if (auto* pDialog = qobject_cast<QFileDialog*>(pWidget))
                    pDialog->reject();
            pTimer->deleteLater();
        }
    });
    pTimer->start(10);
}

} // namespace

TEST_F(DialogCommonTest, RealDialogsHandBackWindowsPaths) {
    const std::string strHost = (m_env.TempDir() / "docs" / "a.txt").string();
    AnswerRealDialog(strHost, true);
    CFileDialog open(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "Text (*.txt)|*.txt|All (*.*)|*.*||");
    // The structure holds a bare pointer to the text, so the string must outlive DoModal; the
    // fixture's member does.
    open.m_ofn.lpstrInitialDir = m_strDocs;
    ASSERT_EQ(open.DoModal(), IDOK);
    // The Qt dialog was given a host path, and the caller gets the Windows path of the same file.
    EXPECT_EQ(open.GetPathName(), m_strDocs + "\\a.txt");
    // Filters are counted from 1, so this is the first pair, "Text (*.txt)".
    EXPECT_EQ(open.m_ofn.nFilterIndex, 1u);

    AnswerRealDialog(strHost, false);
    CFileDialog cancelled(FALSE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    // The folder browser on the same dialog in directory mode.
    AnswerRealDialog((m_env.TempDir() / "docs").string(), true);
    CBrowseOwner browser;
    BROWSEINFO bi{};
    bi.lpfn = &CBrowseOwner::Callback;
    bi.lParam = reinterpret_cast<LPARAM>(&browser);
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    ASSERT_NE(pidl, nullptr);
    char szPath[MAX_PATH] = "";
    ASSERT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(CString(szPath), m_strDocs);
    // The item list belongs to the caller, who frees it with the COM task allocator.
    CoTaskMemFree(pidl);
    EXPECT_EQ(browser.m_nInitialized, 1);
    EXPECT_TRUE(browser.m_bSubclassed);
    EXPECT_EQ(browser.m_hWnd, nullptr);
}

TEST_F(DialogCommonTest, OpenDialogAnswersWithTheScriptedFile) {
    CCommonDialogRecorder recorder;
    recorder.QueueOK(m_strDocs + "\\a.txt");
    CFileDialog dlg(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Text (*.txt)|*.txt|All (*.*)|*.*||");
    dlg.m_ofn.lpstrTitle = "Pick one";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), m_strDocs + "\\a.txt");
    // Host paths appear under drive Z:.
    EXPECT_EQ(dlg.GetPathName().Left(3), "Z:\\");
    EXPECT_EQ(dlg.GetFileName(), "a.txt");
    EXPECT_EQ(dlg.GetFileExt(), "txt");
    EXPECT_EQ(dlg.GetFileTitle(), "a");
    ASSERT_EQ(recorder.GetCount(), 1);
    const CommonDialogRecord record = recorder.GetLast();
    EXPECT_EQ(record.nKind, CommonDialogRecord::kOpenFile);
    EXPECT_EQ(record.strTitle, "Pick one");
    // The closing "||" only marks the end of the filter list and is not part of the recorded text.
    EXPECT_EQ(record.strFilter, "Text (*.txt)|*.txt|All (*.*)|*.*");
    EXPECT_EQ(record.strDefExt, "txt");
    EXPECT_TRUE(record.dwFlags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(record.nAnswer, IDOK);
}

TEST_F(DialogCommonTest, TheDialogsChecksTurnBackWrongAnswers) {
    // Catches the boxes that the dialogs raise about an answer, so the test can read their text
    // and queue a reply without anyone clicking.
    CMessageBoxRecorder boxes;
    CCommonDialogRecorder recorder;
    // Open: a missing file and a missing folder are refused, the third answer is taken.
    recorder.QueueOK(m_strDocs + "\\missing.txt");
    recorder.QueueOK("Z:\\no\\such\\folder\\x.txt");
    recorder.QueueOK((m_env.TempDir() / "docs" / "a.txt").string().c_str()); // a host path works too
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    // One DoModal uses up all three answers: each refusal raises a box and then takes the next
    // answer from the queue.
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), m_strDocs + "\\a.txt");
    // Only the two refusals raised a box; the accepted file raised none.
    ASSERT_EQ(boxes.GetCount(), 2);
    EXPECT_NE(boxes.GetAt(0).strText.Find("File not found."), -1);
    EXPECT_NE(boxes.GetAt(1).strText.Find("Path does not exist."), -1);
    EXPECT_EQ(boxes.GetAt(0).strCaption, "Open");

    // Save: the default extension is added; replacing is asked, and "No" asks again.
    boxes.QueueAnswer(IDNO);
    // "a" becomes a.txt, which exists, so the question is raised and gets the queued IDNO. The
    // dialog then takes "b", which becomes b.txt; no such file exists, so nothing is asked.
    recorder.QueueOK(m_strDocs + "\\a");
    recorder.QueueOK(m_strDocs + "\\b");
    CFileDialog save(FALSE, "txt", "proposal.txt");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), m_strDocs + "\\b.txt");
    // The two boxes from the open dialog plus one question about replacing.
    ASSERT_EQ(boxes.GetCount(), 3);
    EXPECT_EQ(boxes.GetLast().strText, m_strDocs + "\\a.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(recorder.GetLast().nKind, CommonDialogRecord::kSaveFile);
    // The name proposed to the user, not the one answered.
    EXPECT_EQ(recorder.GetLast().strFileName, "proposal.txt");
    EXPECT_EQ(recorder.GetLast().strTitle, "Save As");
}

TEST_F(DialogCommonTest, CancelAndFailures) {
    CCommonDialogRecorder recorder;
    recorder.QueueCancel();
    CFileDialog first(TRUE);
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    // A cancel and a failure look alike to the caller; zero here says that the user cancelled and
    // nothing went wrong.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Nothing queued: cancelled, never waited on.
    CFileDialog second(FALSE);
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(recorder.GetCount(), 2);
    EXPECT_EQ(recorder.GetAt(1).nAnswer, IDCANCEL);

    // A buffer too small for the answer fails with its own error.
    recorder.QueueOK(m_strDocs + "\\a.txt");
    // Too short for any answer from this fixture: "docs\a.txt" alone takes ten characters, before
    // the drive and the terminating null.
    char szFile[8] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));

    // The raw structure gets the offsets of the name and the extension.
    char szPath[MAX_PATH] = "";
    char szTitle[64] = "";
    recorder.QueueOK(m_strDocs + "\\a.txt");
    // The same structure is used again after the failure, now with a buffer that is large enough
    // and one for the title.
    ofn.lpstrFile = szPath;
    ofn.nMaxFile = sizeof(szPath);
    ofn.lpstrFileTitle = szTitle;
    ofn.nMaxFileTitle = sizeof(szTitle);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // Both offsets count from the start of lpstrFile, and the extension starts after the dot. In
    // "Z:\docs\a.txt" they would be 8 and 10.
    EXPECT_STREQ(szPath + ofn.nFileOffset, "a.txt");
    EXPECT_STREQ(szPath + ofn.nFileExtension, "txt");
    EXPECT_STREQ(szTitle, "a.txt");
}

TEST_F(DialogCommonTest, FolderBrowserHandsBackAFolderAndLetsTheCallerSubclass) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CCommonDialogRecorder recorder;
    recorder.QueueOK(m_strDocs);
    recorder.QueueCancel();
    CBrowseOwner browser;
    // Receives only the folder's own name; the full path has to be taken from the item list. The
    // buffer needs room for MAX_PATH characters.
    char szName[MAX_PATH] = "";
    BROWSEINFO bi{};
    bi.hwndOwner = owner.m_hWnd;
    bi.pszDisplayName = szName;
    bi.lpszTitle = "Choose the download folder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = &CBrowseOwner::Callback;
    bi.lParam = reinterpret_cast<LPARAM>(&browser);

    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(browser.m_nInitialized, 1);
    EXPECT_TRUE(browser.m_bSubclassed);
    EXPECT_EQ(browser.m_hWnd, nullptr) << "the object lets go when the browse window ends";
    EXPECT_FALSE(IsWindow(browser.m_hBrowse));
    char szPath[MAX_PATH] = "x";
    ASSERT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(CString(szPath), m_strDocs);
    EXPECT_STREQ(szName, "docs");
    CoTaskMemFree(pidl);
    const CommonDialogRecord record = recorder.GetLast();
    EXPECT_EQ(record.nKind, CommonDialogRecord::kFolder);
    EXPECT_EQ(record.strTitle, "Choose the download folder");
    EXPECT_EQ(record.hWndOwner, owner.m_hWnd);
    EXPECT_EQ(record.dwFlags, static_cast<DWORD>(BIF_RETURNONLYFSDIRS));

    // A second browse subclasses again; cancelling gives no list.
    browser.m_bSubclassed = false;
    // The flag was cleared above because it keeps its value from the first browse; m_nInitialized
    // was not, so it goes on from 1 to 2.
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    EXPECT_TRUE(browser.m_bSubclassed);
    EXPECT_EQ(browser.m_nInitialized, 2);
    EXPECT_EQ(browser.m_hWnd, nullptr);

    // Filled first so that the check below proves a write: a null list fails, yet still leaves an
    // empty string in the buffer.
    szPath[0] = 'x';
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, szPath));
    EXPECT_STREQ(szPath, "");
    EXPECT_EQ(SHBrowseForFolder(nullptr), nullptr);
}
