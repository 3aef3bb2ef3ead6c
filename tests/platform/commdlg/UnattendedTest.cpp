// Unattended runs (ORVANTA_MSGBOX_LOG): pop-up menus choose nothing, the file, folder, print, colour and find
// dialogs cancel, and each is logged as one line.
#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/menu/Menu.h"
#include "platform/shell/FolderDialog.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs pop-up menus, message boxes and common dialogs with ORVANTA_MSGBOX_LOG naming a file, then
// checks both what the calls return and the lines they log. The fixture sets the variable and
// makes an owner window before a test; the test makes its calls, reads the file back through Log()
// and compares it whole, so the order of calls fixes the order of the expected lines. A logged
// line is two fields parted by a tab. A three-second timer closes whatever still waits and sets
// m_bWaited, which TearDown turns into a failure.
typedef std::vector<std::string> LINES;

// lpData is the value the caller put in BROWSEINFO::lParam, here the address of an int, so that
// counter must live until SHBrowseForFolder returns.
int CountInit(HWND, UINT uMsg, LPARAM, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED)
        ++*reinterpret_cast<int*>(lpData);
    return 0;
}

class UnattendedTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_strLog = (m_env.Root() / "unattended.log").string();
        // The last argument overwrites a value inherited from outside, so the lines land in the
        // file that Log() reads.
        setenv("ORVANTA_MSGBOX_LOG", m_strLog.c_str(), 1);
        m_hWnd = CreateWindowEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
        // A fatal failure here skips the test body but not TearDown; the watchdog is then not
        // started and m_bWaited stays false.
        ASSERT_NE(m_hWnd, nullptr);
        // Should anything still wait for a user, close it after a bound so that the test fails instead
        // of hanging.
        m_watchdog.setSingleShot(true);
        // The timeout is delivered by whichever event loop is running, including the nested loop
        // of a modal dialog or menu, which is how it can end a call that blocks the test.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                m_bWaited = true;
                pModal->close();
            }
            // An open QMenu is a pop-up and not a modal widget, so activeModalWidget() does not
            // find it and the top-level windows are searched as well.
            for (QWidget* pWidget : QApplication::topLevelWidgets())
                if (pWidget->inherits("QMenu") && pWidget->isVisible()) {
                    m_bWaited = true;
                    pWidget->close();
                }
        });
        m_watchdog.start(3000);
    }
    void TearDown() override {
        unsetenv("ORVANTA_MSGBOX_LOG");
        // The hook outlasts the test that set it: PopupMenusChooseNothing leaves its own in place,
        // and the next test would get 57603 from its menus.
        AfxSetTrackPopupMenuHook(nullptr);
        DestroyWindow(m_hWnd);
        EXPECT_FALSE(m_bWaited);
    }
    // Reads from the start of the file at each call. A file that was not written gives an empty
    // list, because the first getline fails.
    LINES Log() const {
        LINES lines;
        std::ifstream in(m_strLog);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string m_strLog;
    HWND m_hWnd = nullptr;
    QTimer m_watchdog;
    bool m_bWaited = false;
};

} // namespace

TEST_F(UnattendedTest, PopupMenusChooseNothing) {
    CMenu popup, starts;
    ASSERT_TRUE(popup.CreatePopupMenu());
    // The expected line is "&Open": the mnemonic mark stays, while the tab and the shortcut after
    // it are dropped.
    popup.AppendMenu(MF_STRING, 57601, "&Open\tCtrl+O");
    popup.AppendMenu(MF_STRING, 57603, "&Save");
    ASSERT_TRUE(starts.CreatePopupMenu());
    // With a separator in front, the menu is expected in the log as "E&xit", the first entry that
    // has a text.
    starts.AppendMenu(MF_SEPARATOR);
    starts.AppendMenu(MF_STRING, 57665, "E&xit");

    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, m_hWnd, nullptr), 0);
    // Without TPM_RETURNCMD the result tells success and not the chosen command, so it is true
    // here although nothing was chosen.
    EXPECT_TRUE(TrackPopupMenu(starts, TPM_LEFTALIGN, 0, 0, 0, m_hWnd, nullptr));
    // A test's hook still answers, and the menu is still logged.
    AfxSetTrackPopupMenuHook([](HMENU) { return 57603u; });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, m_hWnd, nullptr), 57603);
    EXPECT_EQ(Log(), (LINES{"PopupMenu\t&Open", "PopupMenu\tE&xit", "PopupMenu\t&Open"}));
}

TEST_F(UnattendedTest, FileAndFolderDialogsCancel) {
    // Filled beforehand so that the check after the cancel can show that the caller's buffer was
    // left alone.
    char szFile[MAX_PATH] = "page.htm";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    ofn.lpstrTitle = "Open Page";
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u); // a cancel, not an error
    EXPECT_STREQ(szFile, "page.htm");
    // Without a title the log line carries the default one, "Save As"; the folder dialog below
    // likewise falls back to "Browse for Folder".
    ofn.lpstrTitle = nullptr;
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    int nInits = 0;
    BROWSEINFO bi{};
    bi.hwndOwner = m_hWnd;
    bi.lpszTitle = "Choose the download folder";
    bi.lpfn = &CountInit;
    bi.lParam = reinterpret_cast<LPARAM>(&nInits);
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    EXPECT_EQ(nInits, 1); // the caller's callback still sees its browse window
    bi.lpszTitle = nullptr;
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);

    // A test's recorder still answers, and the dialog is still logged.
    CCommonDialogRecorder recorder;
    recorder.QueueOK((m_env.TempDir() / "a.htm").c_str());
    ofn.lpstrTitle = "Save Page";
    EXPECT_TRUE(GetSaveFileName(&ofn));
    // The count is 1 because the dialogs cancelled above ran before the recorder existed.
    EXPECT_EQ(recorder.GetCount(), 1);

    EXPECT_EQ(Log(), (LINES{"OpenFile\tOpen Page", "SaveFile\tSave As", "Folder\tChoose the download folder",
                            "Folder\tBrowse for Folder", "SaveFile\tSave Page"}));
}

TEST_F(UnattendedTest, MessageBoxesShareTheLog) {
    EXPECT_EQ(MessageBox(m_hWnd, "Saved.", "Web", MB_OK), IDOK);
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 1, "Copy");
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, m_hWnd, nullptr), 0);
    EXPECT_EQ(Log(), (LINES{"Web\tSaved.", "PopupMenu\tCopy"}));
}

TEST_F(UnattendedTest, PrintSetupCancelsAndARecorderStillAnswers) {
    // TRUE asks for the setup dialog instead of the print dialog, which is also why PD_PRINTSETUP
    // is expected in the recorded flags below.
    CPrintDialog setup(TRUE);
    EXPECT_EQ(setup.DoModal(), IDCANCEL);
    {
        CCommonDialogRecorder recorder;
        recorder.QueueOK("");
        EXPECT_EQ(CPrintDialog(TRUE).DoModal(), IDOK);
        ASSERT_EQ(recorder.GetCount(), 1);
        EXPECT_EQ(recorder.GetLast().nKind, CommonDialogRecord::kPrintSetup);
        EXPECT_STREQ(recorder.GetLast().strTitle, "Print Setup");
        EXPECT_NE(recorder.GetLast().dwFlags & PD_PRINTSETUP, 0u);
    }
    EXPECT_EQ(Log(), (LINES{"PrintSetup\tPrint Setup", "PrintSetup\tPrint Setup"}));
}

// The print, colour and find dialogs of an unattended run: each is logged and cancelled; the find dialog
// tells its owner that it has ended, as a closed one does.
TEST_F(UnattendedTest, PrintColourAndFindDialogsCancel) {
    CPrintDialog print(FALSE);
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    EXPECT_EQ(print.GetPrinterDC(), nullptr);
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = m_hWnd;
    cc.lpCustColors = custom;
    EXPECT_FALSE(ChooseColor(&cc));

    // Static because the window procedure below must be a lambda without captures to convert to
    // WNDPROC; cleared next in case the test runs more than once in a process.
    static std::vector<DWORD> s_requests;
    s_requests.clear();
    const UINT nFindMessage = RegisterWindowMessage(FINDMSGSTRING);
    const WNDPROC pfnOld =
        SetWindowProc(m_hWnd, [](HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // Registering the same string again gives the same number, so the lambda needs no
            // captured copy of nFindMessage.
            if (nMsg == RegisterWindowMessage(FINDMSGSTRING)) {
                // The mask drops flags such as FR_DOWN, so the list can be compared with
                // FR_DIALOGTERM alone.
                s_requests.push_back(reinterpret_cast<FINDREPLACE*>(lParam)->Flags &
                                     (FR_FINDNEXT | FR_DIALOGTERM));
                return 0;
            }
            return DefWindowProc(hWnd, nMsg, wParam, lParam);
        });
    ASSERT_NE(nFindMessage, 0u);
    auto* pFind = new CFindReplaceDialog;
    ASSERT_TRUE(pFind->Create(TRUE, "word", nullptr, FR_DOWN, CWnd::FromHandle(m_hWnd)));
    // The notice to the owner may arrive through the event loop, so the test pumps until it is
    // there.
    EXPECT_TRUE(PumpUntil([] { return !s_requests.empty(); }));
    EXPECT_EQ(s_requests, (std::vector<DWORD>{FR_DIALOGTERM}));
    SetWindowProc(m_hWnd, pfnOld);
    EXPECT_EQ(Log(), (LINES{"Print\tPrint", "ChooseColor\tColor", "Find\tFind"}));
}
