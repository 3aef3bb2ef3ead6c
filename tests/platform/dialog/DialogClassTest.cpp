// CDialog: modal and modeless dialogs of the class library, their message maps and data exchange.
#include "platform/dialog/Dialog.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "tests/platform/dialog/DialogTemplates.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

// Puts a CDialog on the IDD_FORM template through its whole life: its members travel to and from
// the controls in DoDataExchange, its message map counts notifications, and a script can press its
// buttons. Create or DoModal leads to OnInitDialog, which fills the combo box, loads the members
// and posts the scripted command; that command then reaches OnOK or OnCancel as a click would. The
// tests set members and the script before the dialog is made, and read members and counters
// afterwards. Message boxes from failed validation are caught by a recorder that must be alive at
// that time.
class CFormDlg : public CDialog {
public:
    explicit CFormDlg(CWnd* pParent = nullptr) : CDialog(IDD_FORM, pParent) {}

    CString m_strName = "Ann";
    int m_nCount = 3;
    // Unsigned, so the text "-1" is refused with the message about a positive integer, unlike
    // m_nCount, which accepts "-12".
    UINT m_nPort = 70;
    int m_nCheck = BST_CHECKED;
    // Zero-based place in the radio group: 1 is IDC_RADIO2, and -1 means that none is checked.
    int m_nRadio = 1;
    int m_nCombo = 2;
    CString m_strNotes;

    // What the test wants to happen once the dialog is up.
    enum Script { kNothing, kPostOK, kPostCancel, kEditThenOK };
    Script m_nScript = kNothing;
    // Set together with kEditThenOK, whose first OK is bound to fail on the text "x1".
    bool m_bPressOKAgainOnFailure = false;

    int m_nInits = 0;
    int m_nNameChanges = 0;
    int m_nChecks = 0;
    int m_nListChanges = 0;
    int m_nComboChanges = 0;
    int m_nOKs = 0;

protected:
    // Runs in both directions, loading controls from members or saving them back. The order
    // matters when saving: the first failure ends the exchange, so a bad name or count leaves
    // m_nPort and the fields after it as they were.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_NAME, m_strName);
        // Must directly follow the exchange of IDC_NAME, the control it validates. When loading,
        // it also sets the edit's limit to 10.
        DDV_MaxChars(pDX, m_strName, 10);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDX_Text(pDX, IDC_PORT, m_nPort);
        DDX_Check(pDX, IDC_CHECK, m_nCheck);
        // Names just the first button; the group runs from its WS_GROUP to the next control that
        // has that style.
        DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
        DDX_CBIndex(pDX, IDC_COMBO, m_nCombo);
        DDX_Text(pDX, IDC_NOTES, m_strNotes);
    }
    BOOL OnInitDialog() override {
        ++m_nInits;
        // The strings go in before the base call, because that call loads the members and m_nCombo
        // = 2 can select "two" only once it exists.
        for (const char* psz : {"zero", "one", "two", "three"})
            SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(psz));
        CDialog::OnInitDialog();
        ArmDialogWatchdog(m_hWnd);
        switch (m_nScript) {
        case kPostOK:
            // Posted and not sent, so that OnInitDialog finishes first and the command is handled
            // by the running message loop.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        case kPostCancel:
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        case kEditThenOK:
            SetDlgItemText(IDC_NAME, "Bob");
            // Not an integer, so the first OK fails in validation and the dialog stays open.
            SetDlgItemText(IDC_COUNT, "x1");
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        default:
            break;
        }
        return TRUE;
    }
    void OnOK() override {
        // Counted before the base call, so an OK that fails validation counts as well; the retry
        // below relies on the first one being number 1.
        ++m_nOKs;
        CDialog::OnOK();
        // Validation failed: the dialog stays; the test fixes the field and tries again.
        if (m_hWnd && m_bPressOKAgainOnFailure && m_nOKs == 1) {
            SetDlgItemText(IDC_COUNT, "12");
            // Posted again so that this call returns before the second OK is handled.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    afx_msg void OnNameChange() { ++m_nNameChanges; }
    afx_msg void OnCheck() { ++m_nChecks; }
    afx_msg void OnListChange() { ++m_nListChanges; }
    afx_msg void OnComboChange() { ++m_nComboChanges; }
    DECLARE_MESSAGE_MAP()
};

// IDOK and IDCANCEL are not listed, so they pass to the map of CDialog, which calls the virtual
// OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
ON_EN_CHANGE(IDC_NAME, OnNameChange)
ON_BN_CLICKED(IDC_CHECK, OnCheck)
ON_LBN_SELCHANGE(IDC_LIST, OnListChange)
ON_CBN_SELCHANGE(IDC_COMBO, OnComboChange)
END_MESSAGE_MAP()

class DialogClassTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Registers the templates as a side effect, so it has to run before a test creates a
        // dialog.
        m_hOther = DialogTestModule();
    }
    HMODULE m_hOther = nullptr;
};

CString ItemText(CDialog& dlg, int nID) {
    CString str;
    dlg.GetDlgItemText(nID, str);
    return str;
}

} // namespace

TEST_F(DialogClassTest, ModelessDialogLoadsMembersIntoControls) {
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    EXPECT_EQ(dlg.m_nInits, 1);
    EXPECT_EQ(ItemText(dlg, IDC_NAME), "Ann");
    EXPECT_EQ(ItemText(dlg, IDC_COUNT), "3");
    EXPECT_EQ(ItemText(dlg, IDC_PORT), "70");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO2), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_COMBO, CB_GETCURSEL), 2);
    // DDV_MaxChars limited the edit when loading.
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_NAME, EM_GETLIMITTEXT), 10);
    // The permanent map leads from the handle back to this very object, not to a temporary
    // wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    // Kept aside because m_hWnd is null once the window is destroyed.
    HWND hDlg = dlg.m_hWnd;
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hDlg));
}

TEST_F(DialogClassTest, UpdateDataSavesAndValidates) {
    CMessageBoxRecorder boxes;
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.SetDlgItemText(IDC_NAME, "Zed");
    dlg.SetDlgItemText(IDC_COUNT, "-12");
    dlg.SetDlgItemText(IDC_PORT, "8080");
    dlg.SetDlgItemText(IDC_NOTES, "a\r\nb");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    // Checks the third button of the group, which the save below must turn into index 2.
    dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO3);
    dlg.SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_strName, "Zed");
    EXPECT_EQ(dlg.m_nCount, -12);
    EXPECT_EQ(dlg.m_nPort, 8080u);
    EXPECT_EQ(dlg.m_nCheck, BST_UNCHECKED);
    EXPECT_EQ(dlg.m_nRadio, 2);
    EXPECT_EQ(dlg.m_nCombo, 0);
    EXPECT_EQ(dlg.m_strNotes, "a\r\nb");
    EXPECT_EQ(boxes.GetCount(), 0);
    // No radio checked is -1.
    dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, 0);
    // The call above passed 0, which is no button of the range, so all three radios were cleared.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nRadio, -1);

    // Each failure tells the user, puts the focus on the field and keeps the members after it.
    struct {
        int nID;
        const char* pszText;
        const char* pszMessage;
    } failures[] = {
        {IDC_NAME, "abcdefghijk", "Please enter no more than 10 characters."},
        {IDC_COUNT, "12x", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_PORT, "-1", "Please enter a positive integer."},
    };
    // The rows fail for different reasons: eleven letters where ten are allowed, a letter after
    // the digits, a number too large for a 32-bit int, and a minus sign for an unsigned field.
    for (const auto& f : failures) {
        dlg.m_strName = "Ann";
        dlg.m_nCount = 3;
        // Writes good values back into the controls, since the row before left its bad text in one
        // of them.
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        // Set after the load so that member and control can differ: in the first row the control
        // still holds 8080, and a save that ran on past the bad name would replace the 1.
        dlg.m_nPort = 1;
        dlg.SetDlgItemText(f.nID, f.pszText);
        // The recorder keeps its boxes across rows, so each row is checked against the count
        // before it.
        const int nBoxes = boxes.GetCount();
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << f.pszText;
        ASSERT_EQ(boxes.GetCount(), nBoxes + 1) << f.pszText;
        EXPECT_EQ(boxes.GetLast().strText, f.pszMessage);
        EXPECT_EQ(boxes.GetLast().hWnd, dlg.m_hWnd);
        // The dialog's focus child (the window need not be active for that).
        EXPECT_EQ(WidgetFromHwnd(dlg.m_hWnd)->focusWidget(), WidgetFromHwnd(dlg.GetDlgItem(f.nID)->m_hWnd))
            << f.pszText;
        if (f.nID != IDC_PORT) {
            EXPECT_EQ(dlg.m_nPort, 1u) << "fields after the failing one are untouched";
        }
    }
    dlg.DestroyWindow();
}

TEST_F(DialogClassTest, NotificationsReachTheMessageMap) {
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    const int nNameChangesAtStart = dlg.m_nNameChanges; // the load set the text once
    auto* pLine = qobject_cast<QLineEdit*>(WidgetFromHwnd(dlg.GetDlgItem(IDC_NAME)->m_hWnd));
    ASSERT_NE(pLine, nullptr);
    // Changes the text through the Qt widget, as typing does, and so must report EN_CHANGE.
    pLine->insert(QStringLiteral("x"));
    EXPECT_EQ(dlg.m_nNameChanges, nNameChangesAtStart + 1);
    dlg.SendDlgItemMessage(IDC_CHECK, BM_CLICK);
    EXPECT_EQ(dlg.m_nChecks, 1);
    dlg.SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    // A selection set by message is the program's own doing, and so the list counter below stays
    // at 0.
    dlg.SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 0);
    EXPECT_EQ(dlg.m_nListChanges, 0);
    auto* pCombo = qobject_cast<QComboBox*>(WidgetFromHwnd(dlg.GetDlgItem(IDC_COMBO)->m_hWnd));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(dlg.m_nComboChanges, 0);
    // Goes to the Qt widget directly, past the message interface, and so counts as a choice by the
    // user.
    pCombo->setCurrentIndex(3);
    EXPECT_EQ(dlg.m_nComboChanges, 1);
    // Wrappers on the controls.
    CComboBox box;
    ASSERT_TRUE(box.Attach(dlg.GetDlgItem(IDC_COMBO)->m_hWnd));
    CString str;
    box.GetLBText(box.GetCurSel(), str);
    EXPECT_EQ(str, "three");
    // Starting at -1 searches from the first entry, and letter case is ignored: "ONE" finds "one"
    // at index 1.
    EXPECT_EQ(box.FindStringExact(-1, "ONE"), 1);
    // The control belongs to the dialog; detaching keeps the wrapper's destructor from acting on
    // it.
    box.Detach();
    dlg.DestroyWindow();
}

TEST_F(DialogClassTest, DoModalEndsThroughOnOKAndOnCancel) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    {
        CFormDlg dlg(&owner);
        dlg.m_nScript = CFormDlg::kPostOK;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_EQ(dlg.m_strName, "Ann");
        // DoModal disables the owner while it runs and must enable it again before it returns.
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    {
        CFormDlg dlg(&owner);
        dlg.m_nScript = CFormDlg::kPostCancel;
        dlg.m_strName = "Kept";
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_strName, "Kept");
    }
    {
        // A failed validation keeps the dialog open; the second OK saves.
        CMessageBoxRecorder boxes;
        CFormDlg dlg(&owner);
        dlg.m_nScript = CFormDlg::kEditThenOK;
        dlg.m_bPressOKAgainOnFailure = true;
        // The first OK meets "x1", shows one box and leaves the dialog open; OnOK then writes "12"
        // and posts the second OK, which saves "Bob" and 12.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nOKs, 2);
        EXPECT_EQ(boxes.GetCount(), 1);
        EXPECT_EQ(dlg.m_strName, "Bob");
        EXPECT_EQ(dlg.m_nCount, 12);
    }
    {
        // The same object runs again.
        CFormDlg dlg(&owner);
        dlg.m_nScript = CFormDlg::kPostOK;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        dlg.m_nScript = CFormDlg::kPostCancel;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The two runs each made a new window and went through OnInitDialog once.
        EXPECT_EQ(dlg.m_nInits, 2);
    }
}

TEST_F(DialogClassTest, TemplatesComeFromTheProgramOrAGivenModule) {
    // Without a module the template is looked up in the program's own tables, where IDD_SHARED is
    // captioned "Own".
    CDialog own(IDD_SHARED);
    ASSERT_TRUE(own.Create(IDD_SHARED));
    CString strCaption;
    own.GetWindowText(strCaption);
    EXPECT_EQ(strCaption, "Own");
    CDialog other(IDD_SHARED, nullptr, m_hOther);
    ASSERT_TRUE(other.Create(IDD_SHARED));
    other.GetWindowText(strCaption);
    EXPECT_EQ(strCaption, "Other");
    // The other module's font gives other dialog units.
    RECT rcOwn{0, 0, 4, 8}, rcOther{0, 0, 4, 8};
    // A rectangle of 4 by 8 dialog units maps to one base unit each way, so its right edge is the
    // horizontal base unit of the dialog's font.
    own.MapDialogRect(&rcOwn);
    other.MapDialogRect(&rcOther);
    EXPECT_GT(rcOther.right, rcOwn.right);
    own.DestroyWindow();
    other.DestroyWindow();

    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(4242));
    // IDD_FORM exists in the program's table but not in this module, and a lookup in a given
    // module does not fall back to the program.
    CDialog notThere(IDD_FORM, nullptr, m_hOther);
    EXPECT_EQ(notThere.DoModal(), -1);
}

TEST_F(DialogClassTest, DestroyingAModelessDialogObjectClosesIt) {
    HWND hDlg = nullptr;
    {
        CDialog dlg(IDD_SHARED);
        ASSERT_TRUE(dlg.Create(IDD_SHARED));
        hDlg = dlg.m_hWnd;
        EXPECT_TRUE(IsWindow(hDlg));
    }
    EXPECT_FALSE(IsWindow(hDlg));
}

TEST_F(DialogClassTest, AModalDialogTakesInputWhileItsOwnerIsDisabled) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    owner.ShowWindow(SW_SHOW);
    CFormDlg dlg(&owner);
    // These start at the opposite of what is expected, so the checks fail if the timer callback
    // does not run.
    bool bOwnerEnabled = true, bDialogEnabled = false, bWidgetEnabled = false, bButtonEnabled = false;
    // Runs once DoModal pumps events, that is, while the dialog is up. Capturing by reference
    // works because DoModal keeps this scope alive until then.
    QTimer::singleShot(0, [&] {
        bOwnerEnabled = owner.IsWindowEnabled() != FALSE;
        bDialogEnabled = dlg.IsWindowEnabled() != FALSE;
        QWidget* pDialog = WidgetFromHwnd(dlg.m_hWnd);
        bWidgetEnabled = pDialog && pDialog->isEnabled();
        // The global function is named explicitly because the member of the same name returns a
        // CWnd pointer, not a handle.
        QWidget* pOK = WidgetFromHwnd(::GetDlgItem(dlg.m_hWnd, IDOK));
        bButtonEnabled = pOK && pOK->isEnabled();
        // No script is set in this test, so this is what ends the dialog.
        dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(bOwnerEnabled);
    EXPECT_TRUE(bDialogEnabled);
    // What the user can click: Qt would disable the owner's windows with the owner.
    EXPECT_TRUE(bWidgetEnabled);
    EXPECT_TRUE(bButtonEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}
