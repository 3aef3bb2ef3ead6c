// The find dialog with its controls and its notifications, the colour dialog's answers and custom
// colours, and the print dialog's printer DC, answered by the common-dialog recorder.
#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/gdi/DC.h"
#include "platform/user/Wnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An owner that records each notification of the find dialog: the request, the options and the text.
struct FindNotice {
    // Masked to FR_FINDNEXT and FR_DIALOGTERM, so a test can compare it with a single flag.
    DWORD dwRequest;
    // Masked to the three search options; flags such as FR_SHOWHELP never get here.
    DWORD dwOptions;
    // A copy of the text, so an earlier notice keeps its own words when the dialog's text changes
    // for the next search.
    std::string strText;
    bool bKnown; // GetNotifier named the dialog
};
// The window procedure has no object to write to, so the list is global; SetUp empties it so that
// no notice carries over from one test to the next.
std::vector<FindNotice> g_notices;

LRESULT OwnerProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // A registered message has no constant number. RegisterWindowMessage gives the same number for
    // the same string, so it is compared at run time and cannot be a switch case.
    if (nMsg == RegisterWindowMessage(FINDMSGSTRING)) {
        const auto* pfr = reinterpret_cast<const FINDREPLACE*>(lParam);
        CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
        g_notices.push_back(FindNotice{
            pfr->Flags & (FR_FINDNEXT | FR_DIALOGTERM), pfr->Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD),
            pfr->lpstrFindWhat, pDialog && pDialog->GetFindString() == pfr->lpstrFindWhat});
        return 0;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

class CommonDialogsTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        g_notices.clear();
        m_hOwner = CreateWindowEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(m_hOwner, nullptr);
        // OwnerProc takes over after creation and passes whatever is not a find notification to
        // DefWindowProc.
        SetWindowProc(m_hOwner, OwnerProc);
    }
    void TearDown() override { DestroyWindow(m_hOwner); }

    HWND m_hOwner = nullptr;
};

// A control that does not exist counts as not visible. IsWindowVisible also looks at the parents,
// so a true answer needs the dialog itself to be shown.
bool Visible(HWND hDialog, int nID) {
    const HWND h = GetDlgItem(hDialog, nID);
    return h && IsWindowVisible(h);
}

// A missing control counts as disabled, so a true answer proves both that it exists and that it is
// enabled.
bool Enabled(HWND hDialog, int nID) {
    const HWND h = GetDlgItem(hDialog, nID);
    return h && IsWindowEnabled(h);
}

TEST_F(CommonDialogsTest, TheFindDialogShowsItsOptionsAndReportsEachRequest) {
    // Made with new and not deleted here: an MFC find dialog is modeless and frees itself with its
    // window. That is why the handle, not pFind, is used for the checks after closing.
    auto* pFind = new CFindReplaceDialog;
    ASSERT_TRUE(pFind->Create(TRUE, "needle", nullptr, FR_DOWN | FR_MATCHCASE | FR_SHOWHELP,
                              CWnd::FromHandle(m_hOwner)));
    const HWND hDialog = pFind->GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(hDialog));
    char sz[64] = {};
    GetDlgItemText(hDialog, ORV_IDC_FINDWHAT, sz, sizeof sz);
    EXPECT_STREQ(sz, "needle");
    EXPECT_EQ(IsDlgButtonChecked(hDialog, ORV_IDC_MATCHCASE), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hDialog, ORV_IDC_WHOLEWORD), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hDialog, ORV_IDC_DOWN), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(Visible(hDialog, ORV_IDC_FINDHELP));
    EXPECT_TRUE(Enabled(hDialog, IDOK));

    // The user changes the options and presses Find Next twice; each press is one request.
    CheckDlgButton(hDialog, ORV_IDC_WHOLEWORD, BST_CHECKED);
    // Clears the buttons from ORV_IDC_UP to ORV_IDC_DOWN and checks ORV_IDC_UP, which takes
    // FR_DOWN out of the next notice.
    CheckRadioButton(hDialog, ORV_IDC_UP, ORV_IDC_DOWN, ORV_IDC_UP);
    // IDOK in the low word with a zero high word is a button click. The owner is told before
    // SendMessage returns, so the count is checked below without pumping events.
    SendMessage(hDialog, WM_COMMAND, IDOK, 0);
    SetDlgItemText(hDialog, ORV_IDC_FINDWHAT, "pin");
    SendMessage(hDialog, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(g_notices.size(), 2u);
    EXPECT_EQ(g_notices[0].dwRequest, static_cast<DWORD>(FR_FINDNEXT));
    // The dialog opened with FR_DOWN and FR_MATCHCASE; the changes above dropped the first and
    // added FR_WHOLEWORD.
    EXPECT_EQ(g_notices[0].dwOptions, static_cast<DWORD>(FR_MATCHCASE | FR_WHOLEWORD));
    EXPECT_EQ(g_notices[0].strText, "needle");
    EXPECT_TRUE(g_notices[0].bKnown);
    EXPECT_EQ(g_notices[1].strText, "pin");
    // Nothing to find: Find Next is greyed.
    SetDlgItemText(hDialog, ORV_IDC_FINDWHAT, "");
    EXPECT_FALSE(Enabled(hDialog, IDOK));
    // An lParam that is not the structure of a find dialog must give null instead of a wrong
    // object.
    EXPECT_EQ(CFindReplaceDialog::GetNotifier(reinterpret_cast<LPARAM>(&g_notices)), nullptr);

    // Closing is the last request, and the dialog goes.
    SendMessage(hDialog, WM_CLOSE, 0, 0);
    // After WM_CLOSE the window may need the event loop to go away, so the test pumps until the
    // handle is dead.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hDialog); }));
    ASSERT_EQ(g_notices.size(), 3u);
    EXPECT_EQ(g_notices[2].dwRequest, static_cast<DWORD>(FR_DIALOGTERM));
}

TEST_F(CommonDialogsTest, TheFindDialogHidesOrGreysTheOptionsItIsAskedTo) {
    auto* pFind = new CFindReplaceDialog;
    // The FR_HIDE flags take a control out of sight, while FR_NOMATCHCASE leaves its box visible
    // but greyed. The checks below tell the two apart.
    ASSERT_TRUE(pFind->Create(TRUE, "", nullptr, FR_HIDEWHOLEWORD | FR_NOMATCHCASE | FR_HIDEUPDOWN,
                              CWnd::FromHandle(m_hOwner)));
    const HWND hDialog = pFind->GetSafeHwnd();
    EXPECT_FALSE(Visible(hDialog, ORV_IDC_WHOLEWORD));
    EXPECT_TRUE(Visible(hDialog, ORV_IDC_MATCHCASE));
    EXPECT_FALSE(Enabled(hDialog, ORV_IDC_MATCHCASE));
    EXPECT_FALSE(Visible(hDialog, ORV_IDC_UP));
    EXPECT_FALSE(Visible(hDialog, ORV_IDC_DOWN));
    EXPECT_FALSE(Visible(hDialog, ORV_IDC_FINDHELP)) << "Help only with FR_SHOWHELP";
    EXPECT_FALSE(Enabled(hDialog, IDOK)) << "an empty text gives nothing to find";
    SendMessage(hDialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(hDialog)) << "Cancel ends the dialog at once";
    // Cancel sends the closing notice alone, with no search request before it.
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].dwRequest, static_cast<DWORD>(FR_DIALOGTERM));
}

TEST_F(CommonDialogsTest, ARecordedFindDialogAnswersAfterCreateReturns) {
    // While the recorder lives, dialogs take their answers from its queue, so nobody has to click.
    CCommonDialogRecorder recorder;
    recorder.QueueFind("text", FR_WHOLEWORD);
    auto* pFind = new CFindReplaceDialog;
    ASSERT_TRUE(pFind->Create(TRUE, "old", nullptr, FR_DOWN | FR_SHOWHELP, CWnd::FromHandle(m_hOwner)));
    // The window exists but stays hidden, and its answer waits for the event loop. The caller
    // therefore has Create's result in hand before the first notice arrives.
    EXPECT_FALSE(IsWindowVisible(pFind->GetSafeHwnd()));
    EXPECT_TRUE(g_notices.empty());
    ASSERT_EQ(recorder.GetCount(), 1);
    EXPECT_EQ(recorder.GetLast().nKind, CommonDialogRecord::kFind);
    EXPECT_EQ(recorder.GetLast().strFindWhat, "old");
    EXPECT_EQ(recorder.GetLast().dwFlags, static_cast<DWORD>(FR_DOWN | FR_SHOWHELP));
    ASSERT_TRUE(PumpUntil([] { return !g_notices.empty(); }));
    EXPECT_EQ(g_notices[0].dwRequest, static_cast<DWORD>(FR_FINDNEXT));
    // The queued options replace those given to Create: FR_DOWN was passed in, yet it is absent
    // here.
    EXPECT_EQ(g_notices[0].dwOptions, static_cast<DWORD>(FR_WHOLEWORD)) << "searching up, whole words";
    EXPECT_EQ(g_notices[0].strText, "text");
    // The queued answer was a search, not a close, so the window is still there and the test has
    // to end it.
    DestroyWindow(pFind->GetSafeHwnd());
}

TEST_F(CommonDialogsTest, TheColourDialogAnswersWithItsColourAndKeepsTheCustomColours) {
    COLORREF custom[16];
    std::fill(std::begin(custom), std::end(custom), RGB(1, 2, 3));
    COLORREF defined[16];
    for (int n = 0; n < 16; ++n)
        defined[n] = RGB(n * 10, 0, 0);
    CCommonDialogRecorder recorder;
    // Answers are used in the order queued: this one goes to ChooseColor and the cancel to the
    // CColorDialog further down.
    recorder.QueueColour(RGB(9, 8, 7), defined);
    recorder.QueueCancel();
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = m_hOwner;
    cc.rgbResult = RGB(50, 60, 70);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_SOLIDCOLOR;
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(9, 8, 7));
    // On OK the sixteen colours are written back through lpCustColors into the caller's own array,
    // which must have room for all of them.
    EXPECT_TRUE(std::equal(std::begin(custom), std::end(custom), std::begin(defined)));
    ASSERT_EQ(recorder.GetCount(), 1);
    // The record holds the colour the dialog opened with, not the answer.
    EXPECT_EQ(recorder.GetLast().crColour, RGB(50, 60, 70));
    EXPECT_EQ(recorder.GetLast().crCustom[0], RGB(1, 2, 3)) << "the custom colours as the dialog opened";

    CColorDialog dialog(RGB(5, 5, 5));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetColor(), RGB(5, 5, 5)) << "a cancelled dialog keeps the colour";
    EXPECT_EQ(recorder.GetLast().crColour, RGB(5, 5, 5));
    // No flags were passed in; the dialog class sets CC_RGBINIT itself for the starting colour.
    EXPECT_TRUE(recorder.GetLast().dwFlags & CC_RGBINIT);
    // Without an array from the caller, the class offers its static c_CustColors, which belongs to
    // the class and not to one dialog.
    EXPECT_EQ(recorder.GetLast().crCustom[3], CColorDialog::c_CustColors[3]);
    EXPECT_FALSE(ChooseColor(nullptr));
}

// Turns a PDF into text by reading the output of pdftotext to its end. A pipe that does not open
// and a command that fails both give "<unreadable>", so a failure cannot pass for an empty page.
std::string PdfText(const std::filesystem::path& pdf) {
    const std::string strCommand = "pdftotext -q -raw '" + pdf.string() + "' - 2>/dev/null";
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (!pPipe)
        return "<unreadable>";
    std::string strText;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0)
        strText.append(buffer.data(), n);
    // pclose waits for the command and returns its exit status, which is the only sign that the
    // text read so far is complete.
    return pclose(pPipe) == 0 ? strText : "<unreadable>";
}

TEST_F(CommonDialogsTest, ThePrintDialogGivesAPrinterDCForTheChosenFile) {
    // Checked first, so that a missing tool is reported as such and not as wrong text at the end.
    ASSERT_EQ(std::system("command -v pdftotext >/dev/null"), 0) << "pdftotext (poppler-utils) is missing";
    const std::filesystem::path pdf = m_env.TempDir() / "dialog.pdf";
    CCommonDialogRecorder recorder;
    recorder.QueueCancel();
    recorder.QueueOK(pdf.c_str());
    CPrintDialog print(FALSE, PD_ALLPAGES | PD_NOSELECTION, CWnd::FromHandle(m_hOwner));
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    EXPECT_EQ(print.GetPrinterDC(), nullptr);
    ASSERT_EQ(print.DoModal(), IDOK);
    ASSERT_EQ(recorder.GetCount(), 2);
    EXPECT_EQ(recorder.GetLast().nKind, CommonDialogRecord::kPrint);
    EXPECT_EQ(recorder.GetLast().hWndOwner, m_hOwner);
    // PD_RETURNDC is not among the flags given to the constructor; the dialog adds it in order to
    // get a DC.
    EXPECT_TRUE(recorder.GetLast().dwFlags & PD_RETURNDC);
    EXPECT_TRUE(print.PrintAll());
    EXPECT_EQ(print.GetCopies(), 1);
    EXPECT_EQ(print.GetDeviceName(), "PDF");
    CDC dc;
    ASSERT_TRUE(dc.Attach(print.GetPrinterDC()));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    ASSERT_GT(dc.StartDoc("Dialog"), 0);
    dc.StartPage();
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading. A sixth of an inch
    // is 12 points: at 600 dots per inch this gives -100.
    lf.lfHeight = -dc.GetDeviceCaps(LOGPIXELSY) / 6;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pOld = dc.SelectObject(&font);
    dc.TextOut(200, 200, "chosen file");
    // The old font goes back in before the CFont is destroyed, since a font must not be deleted
    // while a DC has it selected.
    dc.SelectObject(pOld);
    dc.EndPage();
    ASSERT_GT(dc.EndDoc(), 0);
    // Lets go of the handle, so that the destructor of dc does not delete it.
    dc.Detach();
    // pdftotext ends the line with a newline and the page with a form feed, so this means exactly
    // one line on one page.
    EXPECT_EQ(PdfText(pdf), "chosen file\n\f");
    // The choice stays the program's printer: the defaults give a DC on it without a dialog.
    CPrintDialog defaults(FALSE);
    ASSERT_TRUE(defaults.GetDefaults());
    EXPECT_NE(defaults.GetPrinterDC(), nullptr);
    // Still the two earlier dialogs: GetDefaults added no record.
    EXPECT_EQ(recorder.GetCount(), 2);
}

} // namespace
