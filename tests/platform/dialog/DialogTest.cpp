// The Win32 dialog functions: templates, the dialog procedure, the modal loop, window data and the standard
// controls.
#include "platform/dialog/WinDialog.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"
#include "tests/platform/dialog/DialogTemplates.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <vector>

namespace {

// What the test dialog procedure saw, and what it should do.
struct CProcLog {
    // The last argument of the create call, as WM_INITDIALOG delivered it.
    LPARAM lInit = 0;
    // Id of the control that WM_INITDIALOG named as the one about to get the focus.
    int nInitFocusID = 0;
    std::vector<std::pair<UINT, UINT>> commands; // (id, notification code)
    // Sampled in the timer message, while the modal loop is running; after DialogBoxParam returns
    // the owner is enabled again and it would be too late to look.
    bool bOwnerDisabledWhileModal = false;
    HWND hOwner = nullptr;
    // Must be set before the dialog is created, because WM_INITDIALOG reads it.
    bool bEndOnTimer = false;
    int nDestroys = 0;
    std::vector<std::pair<UINT, LPARAM>> mouse; // WM_SETCURSOR and button messages the dialog got
    std::vector<HWND> contextMenus;             // the window each WM_CONTEXTMENU named
};
// A dialog procedure has no argument for the test object, so the log is reached through this
// pointer. It is null outside a test and used without a check, so dialogs with this procedure must
// be gone before TearDown.
CProcLog* g_pLog = nullptr;

// TRUE means handled and FALSE asks for the default handling. Mouse messages and WM_DESTROY are
// noted and still passed on, so recording them does not change what the dialog does.
INT_PTR TestDlgProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    switch (nMsg) {
    case WM_INITDIALOG:
        g_pLog->lInit = lParam;
        g_pLog->nInitFocusID = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
        ArmDialogWatchdog(hDlg);
        // Ending by timer instead of at once lets the modal loop start, so that the owner's
        // disabled state can be seen.
        if (g_pLog->bEndOnTimer)
            SetTimer(hDlg, 7, 1, nullptr);
        return TRUE;
    case WM_TIMER:
        KillTimer(hDlg, 7);
        // Without an owner the result is false, not an error.
        g_pLog->bOwnerDisabledWhileModal = g_pLog->hOwner && !IsWindowEnabled(g_pLog->hOwner);
        // 42 becomes the return value of DialogBoxParam.
        EndDialog(hDlg, 42);
        return TRUE;
    case WM_COMMAND:
        // The low word is the control id and the high word the notification code, the order in
        // which HasCommand compares them. Commands are noted but do not end the dialog, not even
        // IDOK or IDCANCEL.
        g_pLog->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        // A handled notification answers through DWLP_MSGRESULT.
        SetWindowLongPtr(hDlg, DWLP_MSGRESULT, -1);
        // TRUE is what makes the stored -1 the answer to SendMessage.
        return TRUE;
    case WM_DESTROY:
        ++g_pLog->nDestroys;
        return FALSE;
    case WM_CONTEXTMENU:
        g_pLog->contextMenus.push_back(reinterpret_cast<HWND>(wParam));
        return TRUE;
    case WM_SETCURSOR:
    case WM_LBUTTONDOWN:
        g_pLog->mouse.emplace_back(nMsg, lParam);
        return FALSE;
    default:
        return FALSE;
    }
}

class DialogTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Registers the templates, without which CreateForm() would find no IDD_FORM.
        m_hModule = DialogTestModule();
        // Must be set before a dialog is created, since WM_INITDIALOG already writes to the log.
        g_pLog = &m_log;
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, nullptr));
        m_log.hOwner = m_owner.m_hWnd;
    }
    void TearDown() override { g_pLog = nullptr; }

    // Makes a modeless, still hidden form owned by m_owner. The caller destroys it; a test that
    // needs it on screen calls ShowWindow itself.
    HWND CreateForm() {
        return CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_FORM), m_owner.m_hWnd, &TestDlgProc, 1234);
    }
    // Finds the pair anywhere in the log, so a test that looks for a second occurrence has to
    // clear the commands first.
    bool HasCommand(UINT nID, UINT nCode) const {
        for (const auto& command : m_log.commands)
            if (command.first == nID && command.second == nCode)
                return true;
        return false;
    }

    HMODULE m_hModule = nullptr;
    CProcLog m_log;
    CWnd m_owner;
};

} // namespace

TEST_F(DialogTest, ModalDialogRunsUntilEndDialogAndRestoresTheOwner) {
    m_log.bEndOnTimer = true;
    // Blocks until the timer message calls EndDialog. The 77 comes back in m_log.lInit and the 42
    // as the result.
    INT_PTR nResult = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_FORM), m_owner.m_hWnd, &TestDlgProc, 77);
    EXPECT_EQ(nResult, 42);
    EXPECT_EQ(m_log.lInit, 77);
    EXPECT_TRUE(m_log.bOwnerDisabledWhileModal);
    EXPECT_TRUE(IsWindowEnabled(m_owner.m_hWnd));
    EXPECT_EQ(m_log.nDestroys, 1);
    // The default focus is the first control that takes the tab key.
    EXPECT_EQ(m_log.nInitFocusID, static_cast<int>(IDC_NAME));
}

TEST_F(DialogTest, MissingTemplatesFail) {
    // Cleared so that the error checked below can come from this call and not from an earlier one.
    SetLastError(0);
    // The modal call reports a missing template as -1, because 0 could be a dialog's own result;
    // the modeless calls report it as null.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(4242), m_owner.m_hWnd, &TestDlgProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // "#" followed by decimal digits names a template by number. This one is well formed but
    // unknown, while "#12x" below is not a number at all.
    EXPECT_EQ(CreateDialogParam(nullptr, "#4242", nullptr, &TestDlgProc, 0), nullptr);
    EXPECT_EQ(CreateDialogParam(nullptr, "#12x", nullptr, &TestDlgProc, 0), nullptr);
    // By name and by an explicit module.
    HWND hDlg = CreateDialogParam(nullptr, "#100", m_owner.m_hWnd, &TestDlgProc, 0);
    // "#100" is IDD_FORM written as text.
    ASSERT_NE(hDlg, nullptr);
    DestroyWindow(hDlg);
    hDlg = CreateDialogParam(m_hModule, MAKEINTRESOURCE(IDD_SHARED), nullptr, &TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    char szCaption[32];
    GetWindowText(hDlg, szCaption, sizeof(szCaption));
    // The given module was searched, not the program, whose template with this number is captioned
    // "Own".
    EXPECT_STREQ(szCaption, "Other");
    DestroyWindow(hDlg);
    // The program has IDD_FORM, but the given module does not, and the lookup stays within that
    // module.
    EXPECT_EQ(CreateDialogParam(m_hModule, MAKEINTRESOURCE(IDD_FORM), nullptr, &TestDlgProc, 0), nullptr);
}

TEST_F(DialogTest, ModelessChildDialogLivesUntilDestroyed) {
    HWND hPage = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_PAGE), m_owner.m_hWnd, &TestDlgProc, 5);
    ASSERT_NE(hPage, nullptr);
    // The template has WS_CHILD, so the window passed at creation is a true parent and not just an
    // owner.
    EXPECT_EQ(GetParent(hPage), m_owner.m_hWnd);
    EXPECT_TRUE(IsChild(m_owner.m_hWnd, hPage));
    EXPECT_TRUE(GetWindowStyle(hPage) & WS_VISIBLE);
    // The page already has WS_VISIBLE, but it counts as visible only once its parent is shown.
    m_owner.ShowWindow(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hPage));
    // EndDialog only hides a modeless dialog.
    EXPECT_TRUE(EndDialog(hPage, 1));
    EXPECT_TRUE(IsWindow(hPage));
    EXPECT_FALSE(IsWindowVisible(hPage));
    // Fetched before the dialog goes, to show afterwards that destroying the dialog takes its
    // controls along.
    HWND hCheck = GetDlgItem(hPage, IDC_CHECK);
    ASSERT_NE(hCheck, nullptr);
    EXPECT_TRUE(DestroyWindow(hPage));
    EXPECT_FALSE(IsWindow(hPage));
    EXPECT_FALSE(IsWindow(hCheck));
    EXPECT_EQ(m_log.nDestroys, 1);
    // The handle is dead by now, and EndDialog reports that by returning false.
    EXPECT_FALSE(EndDialog(hPage, 1));
}

TEST_F(DialogTest, WindowDataAndMessageResults) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    // The return value is the one replaced, so a fresh dialog gives 0.
    EXPECT_EQ(SetWindowLongPtr(hDlg, DWLP_USER, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(hDlg, DWLP_USER), 99);
    EXPECT_EQ(GetWindowLongPtr(hDlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDlgProc));
    // A handled message answers with DWLP_MSGRESULT; one the procedure leaves gets the default.
    NMHDR nm{hDlg, 1, 0};
    // TestDlgProc stores -1 in DWLP_MSGRESULT and returns TRUE, so the sender gets -1 and not the
    // TRUE.
    EXPECT_EQ(SendMessage(hDlg, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm)), -1);
    // The procedure returns FALSE here, so the -1 left over from the notification must not become
    // the answer.
    EXPECT_EQ(SendMessage(hDlg, WM_USER + 50, 0, 0), 0);

    const LONG_PTR lStyle = GetWindowLongPtr(hDlg, GWL_STYLE);
    EXPECT_TRUE(lStyle & WS_CAPTION);
    // The bit is added to the style read just before, so that the other extended styles survive;
    // the check reads it back by another route.
    SetWindowLongPtr(hDlg, GWL_EXSTYLE, GetWindowLongPtr(hDlg, GWL_EXSTYLE) | 0x400);
    EXPECT_TRUE(GetWindowExStyle(hDlg) & 0x400);
    HWND hEdit = GetDlgItem(hDlg, IDC_NAME);
    EXPECT_EQ(GetWindowLongPtr(hEdit, GWL_ID), static_cast<LONG_PTR>(IDC_NAME));
    // User data works on any window, dialog window data only on dialogs.
    EXPECT_EQ(SetWindowLongPtr(hEdit, GWLP_USERDATA, 5), 0);
    EXPECT_EQ(GetWindowLongPtr(hEdit, GWLP_USERDATA), 5);
    // A result of 0 could also be stored data, so only the last error tells that the index was
    // refused; it has to be cleared first.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(hEdit, DWLP_USER), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    DestroyWindow(hDlg);
    // The 99 stored above is gone with the window, and the dead handle gives 0.
    EXPECT_EQ(GetWindowLongPtr(hDlg, DWLP_USER), 0);
}

TEST_F(DialogTest, DialogUnitsFollowTheFontBaseUnits) {
    const LONG lBase = GetDialogBaseUnits();
    // The horizontal unit is in the low word and the vertical one in the high word.
    const int nBaseX = LOWORD(lBase);
    const int nBaseY = HIWORD(lBase);
    // Liberation Sans at 8 points: about the base units of the font it stands for.
    EXPECT_GE(nBaseX, 4);
    EXPECT_LE(nBaseX, 9);
    EXPECT_GE(nBaseY, 11);
    EXPECT_LE(nBaseY, 18);
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. So 4 and 8 across give one and two base widths, and 8 and 16 down give one and two
    // base heights.
    RECT rc{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(hDlg, &rc));
    EXPECT_EQ(rc.left, nBaseX);
    EXPECT_EQ(rc.top, nBaseY);
    EXPECT_EQ(rc.right, 2 * nBaseX);
    EXPECT_EQ(rc.bottom, 2 * nBaseY);
    // The client area and every control are placed in dialog units.
    RECT rcClient{};
    GetClientRect(hDlg, &rcClient);
    // The size in the template, 190 by 160, is that of the client area; caption and frame come on
    // top of it.
    RECT rcExpected{0, 0, 190, 160};
    MapDialogRect(hDlg, &rcExpected);
    EXPECT_EQ(rcClient.right, rcExpected.right);
    EXPECT_EQ(rcClient.bottom, rcExpected.bottom);
    RECT rcEdit{};
    GetWindowRect(GetDlgItem(hDlg, IDC_NAME), &rcEdit);
    POINT ptOrigin{0, 0};
    // GetWindowRect answers in screen coordinates, so the client origin is taken to the screen as
    // well and subtracted below.
    ClientToScreen(hDlg, &ptOrigin);
    // IDC_NAME in the template is at 50, 7 with size 100 by 14, which gives the right edge 150 and
    // the bottom 21.
    RECT rcEditExpected{50, 7, 150, 21};
    MapDialogRect(hDlg, &rcEditExpected);
    EXPECT_EQ(rcEdit.left - ptOrigin.x, rcEditExpected.left);
    EXPECT_EQ(rcEdit.top - ptOrigin.y, rcEditExpected.top);
    EXPECT_EQ(rcEdit.right - rcEdit.left, rcEditExpected.right - rcEditExpected.left);
    // A bigger face has bigger units.
    SIZE big = AfxGetDialogBaseUnits("Arial", 14);
    EXPECT_GT(big.cx, nBaseX);
    EXPECT_GT(big.cy, nBaseY);
    // The owner is a plain window without dialog units, so the mapping is refused.
    EXPECT_FALSE(MapDialogRect(m_owner.m_hWnd, &rc));
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, EnterEscapeAndCloseBecomeCommands) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW);
    QWidget* pEdit = WidgetFromHwnd(GetDlgItem(hDlg, IDC_NAME));
    ASSERT_NE(pEdit, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the edit and not to a button; the dialog turns it into the command of its
    // default button, which the template makes OK.
    QApplication::sendEvent(pEdit, &enter);
    EXPECT_TRUE(HasCommand(IDOK, BN_CLICKED));
    // Emptied before each further key, since HasCommand would otherwise be satisfied by an earlier
    // command.
    m_log.commands.clear();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pEdit, &escape);
    EXPECT_TRUE(HasCommand(IDCANCEL, BN_CLICKED));
    m_log.commands.clear();
    // The default button moves with DM_SETDEFID.
    SendMessage(hDlg, DM_SETDEFID, IDC_CHECK, 0);
    // The low word is the id, and DC_HASDEFID in the high word tells that there is a default
    // button at all.
    EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDC_CHECK, DC_HASDEFID));
    QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(pEdit, &enter2);
    EXPECT_TRUE(HasCommand(IDC_CHECK, BN_CLICKED));
    m_log.commands.clear();
    // Closing asks for Cancel and leaves the decision to the procedure.
    SendMessage(hDlg, WM_CLOSE, 0, 0);
    // TestDlgProc notes IDCANCEL without ending the dialog, so the window must still be there.
    EXPECT_TRUE(IsWindow(hDlg));
    // The command may come through the event loop after SendMessage has returned, hence the
    // pumping.
    EXPECT_TRUE(PumpUntil([&] { return HasCommand(IDCANCEL, BN_CLICKED); }));
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, ButtonsCheckAndNotify) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    EXPECT_TRUE(m_log.commands.empty()) << "creation notifies nothing";
    // An auto check box toggles itself; a plain one only reports the click.
    SendDlgItemMessage(hDlg, IDC_CHECK, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
    SendDlgItemMessage(hDlg, IDC_MANUAL, BM_CLICK, 0, 0);
    // The template gives IDC_MANUAL the style BS_CHECKBOX, so the click leaves its state to the
    // program.
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MANUAL), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(HasCommand(IDC_CHECK, BN_CLICKED));
    EXPECT_TRUE(HasCommand(IDC_MANUAL, BN_CLICKED));
    m_log.commands.clear();
    // Setting a state is the program's own change: no notification.
    CheckDlgButton(hDlg, IDC_MANUAL, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MANUAL), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(m_log.commands.empty());
    // Auto radio buttons clear the others of their group only.
    CheckDlgButton(hDlg, IDC_LATE_RADIO, BST_CHECKED);
    // Checks one button and clears the rest of the id range 1003 to 1005. IDC_LATE_RADIO, 1014, is
    // outside it.
    CheckRadioButton(hDlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO1), static_cast<UINT>(BST_CHECKED));
    // A click, unlike the call above, relies on the button's automatic style to clear IDC_RADIO1.
    SendDlgItemMessage(hDlg, IDC_RADIO3, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO3), static_cast<UINT>(BST_CHECKED));
    // Its own WS_GROUP in the template keeps it apart from the three others, so neither change
    // touched it.
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_LATE_RADIO), static_cast<UINT>(BST_CHECKED));
    // A disabled button takes no click.
    m_log.commands.clear();
    EnableWindow(GetDlgItem(hDlg, IDC_CHECK), FALSE);
    SendDlgItemMessage(hDlg, IDC_CHECK, BM_CLICK, 0, 0);
    EXPECT_TRUE(m_log.commands.empty());
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, EditTextsLimitsAndNotifications) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    HWND hEdit = GetDlgItem(hDlg, IDC_NAME);
    EXPECT_TRUE(SetDlgItemText(hDlg, IDC_NAME, "caf\xE9"));
    char szText[32];
    // Four bytes went in and five come out: the single byte E9 is not valid UTF-8 and returns as
    // the two bytes C3 A9.
    EXPECT_EQ(GetDlgItemText(hDlg, IDC_NAME, szText, sizeof(szText)), 5u);
    // Text that is not UTF-8 comes back as the user would have typed it: UTF-8.
    EXPECT_STREQ(szText, "caf\xC3\xA9");
    EXPECT_TRUE(HasCommand(IDC_NAME, EN_CHANGE));
    // A short buffer gets a cut, terminated text.
    EXPECT_EQ(GetDlgItemText(hDlg, IDC_NAME, szText, 3), 2u);
    EXPECT_STREQ(szText, "ca");
    // With no such control the length is 0 and the buffer is emptied, so the "ca" from before does
    // not linger.
    EXPECT_EQ(GetDlgItemText(hDlg, 4242, szText, sizeof(szText)), 0u);
    EXPECT_STREQ(szText, "");

    // Typing reports EN_CHANGE; the limit stops it but never cuts what is there.
    SetWindowText(hEdit, "abcdef");
    SendMessage(hEdit, EM_LIMITTEXT, 3, 0);
    // The limit of 3 came after the six characters were set, and they stay.
    EXPECT_EQ(GetWindowTextLength(hEdit), 6);
    auto* pLine = qobject_cast<QLineEdit*>(WidgetFromHwnd(hEdit));
    ASSERT_NE(pLine, nullptr);
    SetWindowText(hEdit, "");
    // Setting the text has reported EN_CHANGE too, so the log is emptied to leave just what the
    // insertion adds.
    m_log.commands.clear();
    pLine->insert(QStringLiteral("12345"));
    // Five characters were offered to an empty edit with a limit of 3, so three went in.
    EXPECT_EQ(GetWindowTextLength(hEdit), 3);
    EXPECT_TRUE(HasCommand(IDC_NAME, EN_CHANGE));

    SetWindowText(hEdit, "hello world");
    // An end of -1 means the end of the text: in the 11 characters of "hello world" this selects 6
    // to 11, the word "world".
    SendMessage(hEdit, EM_SETSEL, 6, -1);
    DWORD dwStart = 0, dwEnd = 0;
    SendMessage(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    EXPECT_EQ(dwStart, 6u);
    EXPECT_EQ(dwEnd, 11u);
    // Replaces the selected "world", which leaves "hello there".
    SendMessage(hEdit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
    GetWindowText(hEdit, szText, sizeof(szText));
    EXPECT_STREQ(szText, "hello there");

    // Multi-line edits speak CR LF.
    SetDlgItemText(hDlg, IDC_NOTES, "one\r\ntwo");
    GetDlgItemText(hDlg, IDC_NOTES, szText, sizeof(szText));
    EXPECT_STREQ(szText, "one\r\ntwo");
    EXPECT_EQ(SendDlgItemMessage(hDlg, IDC_NOTES, EM_GETLINECOUNT, 0, 0), 2);

    // A static keeps its text with the mnemonic mark.
    GetDlgItemText(hDlg, IDC_LABEL, szText, sizeof(szText));
    EXPECT_STREQ(szText, "&Name:");
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, DialogItemIntegers) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    // The cases sit on the edges of the two ranges: 4294967295 is the largest unsigned 32-bit
    // value and the next number fails, while 2147483648 is one past the largest signed one. Blanks
    // around a number are accepted; letters after it, a minus sign when unsigned, and an empty
    // text are not. A failure gives 0.
    struct {
        const char* pszText;
        BOOL bSigned;
        BOOL bOk;
        UINT nValue;
    } cases[] = {
        {"42", FALSE, TRUE, 42},         {" -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {"-7", FALSE, FALSE, 0},         {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0}, {"2147483648", TRUE, FALSE, 0},
        {"12ab", TRUE, FALSE, 0},        {"", TRUE, FALSE, 0},
    };
    for (const auto& c : cases) {
        SetDlgItemText(hDlg, IDC_COUNT, c.pszText);
        // Starts as neither TRUE nor FALSE, so the comparison below also shows that the function
        // wrote it.
        BOOL bOk = -1;
        EXPECT_EQ(GetDlgItemInt(hDlg, IDC_COUNT, &bOk, c.bSigned), c.nValue) << c.pszText;
        EXPECT_EQ(bOk, c.bOk) << c.pszText;
    }
    // The value travels as an unsigned number; the last argument decides that it is written as -5
    // and not as 4294967291.
    SetDlgItemInt(hDlg, IDC_COUNT, static_cast<UINT>(-5), TRUE);
    char szText[16];
    GetDlgItemText(hDlg, IDC_COUNT, szText, sizeof(szText));
    EXPECT_STREQ(szText, "-5");
    // Beyond the signed range, so it would come out negative if the unsigned flag were ignored.
    SetDlgItemInt(hDlg, IDC_COUNT, 4000000000u, FALSE);
    GetDlgItemText(hDlg, IDC_COUNT, szText, sizeof(szText));
    EXPECT_STREQ(szText, "4000000000");
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, ListAndComboBoxes) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    HWND hList = GetDlgItem(hDlg, IDC_LIST);
    HWND hCombo = GetDlgItem(hDlg, IDC_COMBO);
    // Returns the index at which the control placed the string, which is how the checks below see
    // the sort order.
    auto add = [](HWND h, UINT nMsg, const char* psz) {
        return SendMessage(h, nMsg, 0, reinterpret_cast<LPARAM>(psz));
    };
    // The sorted list box orders without letter case; the combo box keeps the order given.
    EXPECT_EQ(add(hList, LB_ADDSTRING, "pear"), 0);
    EXPECT_EQ(add(hList, LB_ADDSTRING, "Apple"), 0);
    // Lands between "Apple" and "pear", so the list now reads Apple, caf\xE9, pear.
    EXPECT_EQ(add(hList, LB_ADDSTRING, "caf\xE9"), 1);
    EXPECT_EQ(add(hCombo, CB_ADDSTRING, "pear"), 0);
    EXPECT_EQ(add(hCombo, CB_ADDSTRING, "Apple"), 1);
    // Pushes the others down by one: the combo box now holds fig, pear, Apple, and later indexes
    // count on that.
    EXPECT_EQ(SendMessage(hCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("fig")), 0);
    EXPECT_EQ(SendMessage(hList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(hCombo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(m_log.commands.empty()) << "adding notifies nothing";

    // Texts come back byte for byte.
    char szText[32];
    // Four bytes and not five: unlike the edit control, the list gives back the single byte E9 as
    // it was added.
    EXPECT_EQ(SendMessage(hList, LB_GETTEXTLEN, 1, 0), 4);
    EXPECT_EQ(SendMessage(hList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(szText)), 4);
    EXPECT_STREQ(szText, "caf\xE9");
    EXPECT_EQ(SendMessage(hList, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(szText)), LB_ERR);
    EXPECT_EQ(SendMessage(hCombo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(szText)), 5);
    EXPECT_STREQ(szText, "Apple");

    // Searches: prefix and exact, without letter case, from after the start.
    EXPECT_EQ(SendMessage(hList, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 2);
    // "pe" is a prefix of "pear" but no whole entry, so the exact search fails where the prefix
    // search succeeded.
    EXPECT_EQ(SendMessage(hList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")),
              LB_ERR);
    EXPECT_EQ(
        SendMessage(hCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("apple")),
        2);

    // Selection by the program is silent; by the user it notifies.
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(hList, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(hCombo, CB_SETCURSEL, 1, 0), 1);
    GetWindowText(hCombo, szText, sizeof(szText));
    EXPECT_STREQ(szText, "pear");
    EXPECT_TRUE(m_log.commands.empty());
    auto* pList = qobject_cast<QListWidget*>(WidgetFromHwnd(hList));
    ASSERT_NE(pList, nullptr);
    // Changes the row on the Qt widget itself, which stands for a choice by the user and so must
    // notify.
    pList->setCurrentRow(0);
    EXPECT_TRUE(HasCommand(IDC_LIST, LBN_SELCHANGE));
    EXPECT_EQ(SendMessage(hList, LB_GETCURSEL, 0, 0), 0);

    // Item data, deletion and reset.
    EXPECT_EQ(SendMessage(hList, LB_SETITEMDATA, 1, 0x1234), 0);
    EXPECT_EQ(SendMessage(hList, LB_GETITEMDATA, 1, 0), 0x1234);
    // The answer is the number of entries left, not the index removed.
    EXPECT_EQ(SendMessage(hList, LB_DELETESTRING, 0, 0), 2);
    // The data belongs to the entry and moves with it: what was set at index 1 is found at 0 after
    // the first entry is gone.
    EXPECT_EQ(SendMessage(hList, LB_GETITEMDATA, 0, 0), 0x1234);
    EXPECT_EQ(SendMessage(hList, LB_DELETESTRING, 5, 0), LB_ERR);
    // An index past the end is an error that also clears the selection, so the entry chosen before
    // is no longer current.
    EXPECT_EQ(SendMessage(hCombo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessage(hCombo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(hList, LB_RESETCONTENT, 0, 0);
    SendMessage(hCombo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(hList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(hCombo, CB_GETCOUNT, 0, 0), 0);
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, ControlsCreatedInCode) {
    HWND hPage = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_PAGE), m_owner.m_hWnd, &TestDlgProc, 0);
    ASSERT_NE(hPage, nullptr);
    // For a child window the menu argument carries the control id, here 666, by which GetDlgItem
    // finds it.
    HWND hBox =
        CreateWindowEx(0, "BUTTON", "Extra", BS_AUTOCHECKBOX | WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                       10, 80, 80, 16, hPage, reinterpret_cast<HMENU>(666), nullptr, nullptr);
    ASSERT_NE(hBox, nullptr);
    EXPECT_EQ(GetDlgItem(hPage, 666), hBox);
    SendMessage(hBox, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hPage, 666), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(HasCommand(666, BN_CLICKED));
    HWND hIcon = CreateWindowEx(0, "STATIC", "", SS_ICON | WS_CHILD | WS_VISIBLE, 6, 12, 18, 20, hPage,
                                reinterpret_cast<HMENU>(0xFFFF), nullptr, nullptr);
    ASSERT_NE(hIcon, nullptr);
    // Not a real icon. The control is asked just to store the value and hand it back, so the
    // number need not name anything.
    HICON hFake = reinterpret_cast<HICON>(0x55);
    // The answer is the icon held before, and there was none.
    EXPECT_EQ(SendMessage(hIcon, STM_SETICON, reinterpret_cast<WPARAM>(hFake), 0), 0);
    EXPECT_EQ(SendMessage(hIcon, STM_GETICON, 0, 0), 0x55);
    // Disabled and hidden styles hold for controls made in code.
    HWND hOff = CreateWindowEx(0, "EDIT", "x", WS_CHILD | WS_DISABLED, 0, 0, 20, 10, hPage,
                               reinterpret_cast<HMENU>(667), nullptr, nullptr);
    ASSERT_NE(hOff, nullptr);
    EXPECT_FALSE(IsWindowEnabled(hOff));
    EXPECT_FALSE(GetWindowStyle(hOff) & WS_VISIBLE);
    // The group box lets clicks through to the controls inside it.
    QWidget* pGroup = WidgetFromHwnd(GetDlgItem(hPage, IDC_GROUP));
    ASSERT_NE(pGroup, nullptr);
    EXPECT_TRUE(pGroup->testAttribute(Qt::WA_TransparentForMouseEvents));
    DestroyWindow(hPage);
}

TEST_F(DialogTest, ClicksOnDisabledControlsReachTheDialogAsSetCursor) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW);
    HWND hCheck = GetDlgItem(hDlg, IDC_CHECK);
    EnableWindow(hCheck, FALSE);
    QWidget* pCheck = WidgetFromHwnd(hCheck);
    ASSERT_NE(pCheck, nullptr);
    // Carries the same point twice, within the widget and on the screen, as a real press would.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), pCheck->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pCheck, &press);
    // Exactly one message: the press must not reach the dialog as WM_LBUTTONDOWN as well.
    ASSERT_EQ(m_log.mouse.size(), 1u);
    EXPECT_EQ(m_log.mouse[0].first, static_cast<UINT>(WM_SETCURSOR));
    // The low word of WM_SETCURSOR is the hit-test code and the high word the mouse message behind
    // it, so the dialog can still tell that a button went down.
    EXPECT_EQ(LOWORD(m_log.mouse[0].second), HTNOWHERE);
    EXPECT_EQ(HIWORD(m_log.mouse[0].second), WM_LBUTTONDOWN);
    EXPECT_TRUE(m_log.commands.empty());
    EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_CHECK), static_cast<UINT>(BST_UNCHECKED));
    // An enabled control keeps its clicks.
    m_log.mouse.clear();
    EnableWindow(hCheck, TRUE);
    QMouseEvent press2(QEvent::MouseButtonPress, QPointF(3, 3), pCheck->mapToGlobal(QPointF(3, 3)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pCheck, &press2);
    // The same press on the enabled control leaves the log empty: neither WM_SETCURSOR nor a
    // button message gets to the dialog.
    EXPECT_TRUE(m_log.mouse.empty());
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, ContextMenusOfControlsReachTheDialogOnce) {
    HWND hDlg = CreateForm();
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW);
    // One button, one list box and one static control, since they are different widgets and may
    // treat the event differently.
    for (UINT nID : {IDC_CHECK, IDC_LIST, IDC_LABEL}) {
        // Emptied on each pass so that the count of one below belongs to this control alone.
        m_log.contextMenus.clear();
        HWND hCtl = GetDlgItem(hDlg, nID);
        QWidget* pWidget = WidgetFromHwnd(hCtl);
        ASSERT_NE(pWidget, nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), pWidget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(pWidget, &event);
        // Qt offers an ignored context menu event to the parent widget next, so the count guards
        // against the dialog getting a second message for the same click.
        ASSERT_EQ(m_log.contextMenus.size(), 1u) << nID;
        // The message must name the control that was clicked, not the dialog that receives it.
        EXPECT_EQ(m_log.contextMenus[0], hCtl) << nID;
    }
    DestroyWindow(hDlg);
}
