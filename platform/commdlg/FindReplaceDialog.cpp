// The find dialog: our own template on the platform's dialog manager, telling its owner of each request
// through "commdlg_FindReplace".
#include "platform/commdlg/FindReplaceDialog.h"

#include "platform/classlib/WeakRef.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBoxRecorder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

namespace {

// A scripted answer for a hidden dialog: wParam IDOK (Find Next) or IDCANCEL.
const UINT ORV_WM_FINDANSWER = WM_USER + 0x100;

// Besides naming the window, this text goes into the unattended log and into the recorder's entry.
const char kTitle[] = "Find";

// The order of the rows matters. WS_GROUP opens a group that runs until the next row with
// WS_GROUP, so Up and Down form one radio group that Find Next ends. A row put between them, or a
// WS_GROUP added to Down, would change which button is cleared when the other is clicked.
const ORV_DLGITEM g_items[] = {
    {"STATIC", "Fi&nd what:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 4, 9, 42, 8},
    {"EDIT", "", ORV_IDC_FINDWHAT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     0, 48, 7, 128, 12},
    {"BUTTON", "Match &whole word only", ORV_IDC_WHOLEWORD,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 4, 26, 100, 12},
    {"BUTTON", "Match &case", ORV_IDC_MATCHCASE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4,
     42, 64, 12},
    {"BUTTON", "Direction", 1072, WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 0, 107, 24, 69, 30},
    {"BUTTON", "&Up", ORV_IDC_UP, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 111,
     37, 26, 12},
    {"BUTTON", "&Down", ORV_IDC_DOWN, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 138, 37, 34, 12},
    {"BUTTON", "&Find Next", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 182,
     5, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 23, 50, 14},
    {"BUTTON", "&Help", ORV_IDC_FINDHELP, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 182, 42, 50,
     14},
};

// The values are positional, so their order must follow the fields of ORV_DLGTEMPLATE. The item
// count comes from the array itself, so a new row in g_items needs no change here.
ORV_DLGTEMPLATE Template(bool bVisible) {
    const DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (bVisible ? WS_VISIBLE : 0);
    return ORV_DLGTEMPLATE{0,  dwStyle, 0,
                           0,  0,       236,
                           62, kTitle,  "MS Sans Serif",
                           8,  g_items, static_cast<int>(std::size(g_items))};
}

// Holds each dialog from its constructor to its destructor, which lets GetNotifier look through
// the objects without meeting a deleted one. The set is built on first use.
std::set<const CFindReplaceDialog*>& LiveDialogs() {
    static std::set<const CFindReplaceDialog*> s_live;
    return s_live;
}

// Registering the same name again yields the same number, so an owner that registers FINDMSGSTRING
// for itself can compare its messages with this one.
UINT FindMessage() {
    return RegisterWindowMessage(FINDMSGSTRING);
}

} // namespace

IMPLEMENT_DYNAMIC(CFindReplaceDialog, CDialog)

BEGIN_MESSAGE_MAP(CFindReplaceDialog, CDialog)
ON_EN_CHANGE(ORV_IDC_FINDWHAT, OnFindWhatChange)
ON_MESSAGE(ORV_WM_FINDANSWER, OnRecordedAnswer)
END_MESSAGE_MAP()

CFindReplaceDialog::CFindReplaceDialog() {
    // Zeroes the fields that are not set below, such as the hook and the template name. The string
    // pointers then lead into this object's own buffers, so an owner must copy the text if it
    // wants it after the dialog is gone.
    std::memset(&m_fr, 0, sizeof(m_fr));
    m_fr.lStructSize = sizeof(m_fr);
    m_fr.lpstrFindWhat = m_szFindWhat;
    // The length counts the terminator: 128 bytes hold at most 127 characters.
    m_fr.wFindWhatLen = sizeof(m_szFindWhat);
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    m_fr.wReplaceWithLen = sizeof(m_szReplaceWith);
    LiveDialogs().insert(this);
}

CFindReplaceDialog::~CFindReplaceDialog() {
    LiveDialogs().erase(this);
}

BOOL CFindReplaceDialog::Create(BOOL, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith, DWORD dwFlags,
                                CWnd* pParentWnd) {
    if (!AfxAssertUIThread("CFindReplaceDialog::Create"))
        return FALSE;
    CWnd* pOwner = pParentWnd ? pParentWnd : AfxGetMainWnd();
    m_fr.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    // Request bits passed in by the caller are dropped, so FindNext and IsTerminating stay false
    // until Notify sets a request. For example, 0x09 (FR_DOWN with FR_FINDNEXT) is kept as 0x01.
    m_fr.Flags = dwFlags & ~(FR_FINDNEXT | FR_DIALOGTERM | FR_REPLACE | FR_REPLACEALL);
    // Copies at most 127 characters. The last byte is left alone and is zero from the member's
    // initializer, so a longer text is cut but still terminated.
    std::strncpy(m_szFindWhat, lpszFindWhat ? lpszFindWhat : "", sizeof(m_szFindWhat) - 1);
    std::strncpy(m_szReplaceWith, lpszReplaceWith ? lpszReplaceWith : "", sizeof(m_szReplaceWith) - 1);
    FindMessage();

    const bool bUnattended = AfxIsUnattendedRun() != FALSE;
    if (bUnattended)
        AppendMessageBoxLog("Find", kTitle);
    CommonDialogAnswer answer;
    // NextAnswer must stand first: with the operands swapped, an unattended run would skip the
    // call and leave a scripted answer untaken. Either condition keeps the dialog hidden and has
    // it answered by message.
    m_bRecorded = CCommonDialogRecorder::NextAnswer(answer) || bUnattended;
    if (CCommonDialogRecorder::IsActive()) {
        CommonDialogRecord record;
        record.nKind = CommonDialogRecord::kFind;
        record.hWndOwner = m_fr.hwndOwner;
        record.strTitle = kTitle;
        record.dwFlags = m_fr.Flags;
        record.strFindWhat = m_szFindWhat;
        record.nAnswer = answer.nAnswer;
        CCommonDialogRecorder::Record(record);
    }
    // Both templates are built once and serve later dialogs too; they differ in WS_VISIBLE alone.
    static ORV_DLGTEMPLATE s_shown = Template(true);
    static ORV_DLGTEMPLATE s_hidden = Template(false);
    if (!CreateIndirect(m_bRecorded ? &s_hidden : &s_shown, pOwner))
        return FALSE;
    // Shown, it takes the keyboard at once, so the text can be typed without a click.
    if (!m_bRecorded)
        ::SetActiveWindow(m_hWnd);
    if (m_bRecorded) {
        // The scripted answer comes as a user's would: after Create has returned.
        m_strAnswerText = answer.strText;
        // The posted message carries just the button. Text and flags wait in members until
        // OnRecordedAnswer picks them up, since the local answer is gone by then.
        m_dwAnswerFlags = answer.dwFlags;
        PostMessage(ORV_WM_FINDANSWER, static_cast<WPARAM>(answer.nAnswer), 0);
    }
    return TRUE;
}

// Compares addresses and never reads through lParam, so a stale or foreign value yields null.
CFindReplaceDialog* CFindReplaceDialog::GetNotifier(LPARAM lParam) {
    for (const CFindReplaceDialog* pDialog : LiveDialogs())
        if (reinterpret_cast<LPARAM>(&pDialog->m_fr) == lParam)
            return const_cast<CFindReplaceDialog*>(pDialog);
    return nullptr;
}

CString CFindReplaceDialog::GetFindString() const {
    return CString(m_szFindWhat);
}

CString CFindReplaceDialog::GetReplaceString() const {
    return CString(m_szReplaceWith);
}

// Takes its starting values from m_fr and the text buffers, which is why Create fills them before
// it makes the window.
BOOL CFindReplaceDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(ORV_IDC_FINDWHAT, m_szFindWhat);
    CheckDlgButton(ORV_IDC_WHOLEWORD, (m_fr.Flags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ORV_IDC_MATCHCASE, (m_fr.Flags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    // There is no flag for searching up: a clear FR_DOWN selects Up.
    CheckRadioButton(ORV_IDC_UP, ORV_IDC_DOWN, (m_fr.Flags & FR_DOWN) ? ORV_IDC_DOWN : ORV_IDC_UP);
    // Hiding wins over disabling when both flags are set, and a control that does not exist is
    // passed over.
    const auto Hide = [this](int nID, DWORD dwHide, DWORD dwDisable) {
        if (CWnd* pItem = GetDlgItem(nID)) {
            if (m_fr.Flags & dwHide)
                pItem->ShowWindow(SW_HIDE);
            else if (m_fr.Flags & dwDisable)
                pItem->EnableWindow(FALSE);
        }
    };
    Hide(ORV_IDC_WHOLEWORD, FR_HIDEWHOLEWORD, FR_NOWHOLEWORD);
    Hide(ORV_IDC_MATCHCASE, FR_HIDEMATCHCASE, FR_NOMATCHCASE);
    Hide(ORV_IDC_UP, FR_HIDEUPDOWN, FR_NOUPDOWN);
    Hide(ORV_IDC_DOWN, FR_HIDEUPDOWN, FR_NOUPDOWN);
    // The frame around the radio buttons can be hidden but not disabled: a mask of 0 matches no
    // flag.
    Hide(1072, FR_HIDEUPDOWN, 0);
    if (CWnd* pHelp = GetDlgItem(ORV_IDC_FINDHELP); pHelp && !(m_fr.Flags & FR_SHOWHELP))
        pHelp->ShowWindow(SW_HIDE);
    // Sets the first state of Find Next, which is disabled if the dialog opens with an empty text.
    OnFindWhatChange();
    // The text is selected so that typing replaces it.
    if (CWnd* pEdit = GetDlgItem(ORV_IDC_FINDWHAT))
        GotoDlgCtrl(pEdit);
    // FALSE tells the dialog manager that the focus has been placed already; TRUE would let it
    // choose a control itself.
    return FALSE;
}

// One call does two jobs: it copies the edit's text into m_szFindWhat, so GetFindString follows
// the typing, and its returned length, 0 for an empty edit, decides whether Find Next is enabled.
void CFindReplaceDialog::OnFindWhatChange() {
    // Find Next needs something to find.
    if (CWnd* pFindNext = GetDlgItem(IDOK))
        pFindNext->EnableWindow(GetDlgItemText(ORV_IDC_FINDWHAT, m_szFindWhat, sizeof(m_szFindWhat)) > 0);
}

// The base class is not called, because that would end the dialog; Find Next leaves it open for
// another search.
void CFindReplaceDialog::OnOK() {
    GetDlgItemText(ORV_IDC_FINDWHAT, m_szFindWhat, sizeof(m_szFindWhat));
    // The disabled button does not cover every way in: a scripted answer calls OnOK directly and
    // may bring an empty text.
    if (!*m_szFindWhat)
        return;
    Notify(FR_FINDNEXT);
}

void CFindReplaceDialog::OnCancel() {
    // Keeps FR_DIALOGTERM to a single message, even if the owner's handler tries to close the
    // dialog again while it is being told.
    if (m_bTerminated)
        return;
    m_bTerminated = TRUE;
    // The owner may destroy the dialog while handling the message, which deletes this object. The
    // weak reference is a local, so it can be tested afterwards, and it must be tested before
    // m_hWnd, which is a member.
    CWeakRef<CFindReplaceDialog> self(this);
    Notify(FR_DIALOGTERM);
    if (!self || !m_hWnd)
        return;
    // The keyboard goes back to the owner, as the desktop gives it back when an active window goes.
    const bool bActive = ::GetActiveWindow() == m_hWnd;
    // Copied to a local because DestroyWindow leads to PostNcDestroy, which deletes the object. No
    // member may be used after that call.
    const HWND hOwner = m_fr.hwndOwner;
    DestroyWindow();
    // IsWindow also covers a dialog without an owner and an owner that has gone meanwhile. A
    // disabled owner is not activated.
    if (bActive && ::IsWindow(hOwner) && ::IsWindowEnabled(hOwner))
        ::SetActiveWindow(hOwner);
}

void CFindReplaceDialog::Notify(DWORD dwRequest) {
    // Clears the last request and the three choices, which are read afresh from the controls, and
    // keeps the other options. With 0x81 (FR_DOWN, FR_SHOWHELP), a user who picks Up, checks Match
    // case and presses Find Next gets 0x80 | 0x04 | 0x08 = 0x8C.
    DWORD dwFlags = m_fr.Flags & ~(FR_FINDNEXT | FR_DIALOGTERM | FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
    if (IsDlgButtonChecked(ORV_IDC_DOWN) == BST_CHECKED)
        dwFlags |= FR_DOWN;
    if (IsDlgButtonChecked(ORV_IDC_MATCHCASE) == BST_CHECKED)
        dwFlags |= FR_MATCHCASE;
    if (IsDlgButtonChecked(ORV_IDC_WHOLEWORD) == BST_CHECKED)
        dwFlags |= FR_WHOLEWORD;
    m_fr.Flags = dwFlags | dwRequest;
    // SendMessage returns after the owner has handled the request, so the owner reads m_fr while
    // it is still valid. Without an owner the flags are updated and nothing is sent.
    if (m_fr.hwndOwner)
        ::SendMessage(m_fr.hwndOwner, FindMessage(), 0, reinterpret_cast<LPARAM>(&m_fr));
}

LRESULT CFindReplaceDialog::OnRecordedAnswer(WPARAM wParam, LPARAM) {
    // Anything but IDOK counts as Cancel.
    if (wParam != IDOK) {
        OnCancel();
        return 0;
    }
    // The answer goes into the controls and not into m_fr, because OnOK and Notify read the
    // controls. From there a scripted search takes the same path as a user's.
    SetDlgItemText(ORV_IDC_FINDWHAT, m_strAnswerText);
    CheckDlgButton(ORV_IDC_WHOLEWORD, (m_dwAnswerFlags & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ORV_IDC_MATCHCASE, (m_dwAnswerFlags & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(ORV_IDC_UP, ORV_IDC_DOWN, (m_dwAnswerFlags & FR_DOWN) ? ORV_IDC_DOWN : ORV_IDC_UP);
    OnOK();
    return 0;
}

// Runs when the window is gone, as the last use of the object. The destructor then takes it out of
// LiveDialogs.
void CFindReplaceDialog::PostNcDestroy() {
    delete this;
}
