// The common find dialog: CFindReplaceDialog, modeless, reporting to its owner through the registered
// message "commdlg_FindReplace".
#pragma once

#include "platform/classlib/String.h"
#include "platform/dialog/Dialog.h"
#include "platform/user/Wnd.h"

// The name of the message the find dialog sends its owner (RegisterWindowMessage).
#define FINDMSGSTRING "commdlg_FindReplace"

// FINDREPLACE flags: options in, the request out (FR_FINDNEXT or FR_DIALOGTERM).
#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#define FR_FINDNEXT 0x00000008
#define FR_REPLACE 0x00000010
#define FR_REPLACEALL 0x00000020
#define FR_DIALOGTERM 0x00000040
#define FR_SHOWHELP 0x00000080
#define FR_NOUPDOWN 0x00000400
#define FR_NOMATCHCASE 0x00000800
#define FR_NOWHOLEWORD 0x00001000
#define FR_HIDEUPDOWN 0x00004000
#define FR_HIDEMATCHCASE 0x00008000
#define FR_HIDEWHOLEWORD 0x00010000

struct FINDREPLACE {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    DWORD Flags;
    LPSTR lpstrFindWhat;
    LPSTR lpstrReplaceWith;
    WORD wFindWhatLen;
    WORD wReplaceWithLen;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef FINDREPLACE* LPFINDREPLACE;

// Control ids of the find dialog, as the system's own template numbers them.
#define ORV_IDC_FINDWHAT 1152
#define ORV_IDC_WHOLEWORD 1040
#define ORV_IDC_MATCHCASE 1041
#define ORV_IDC_UP 1056
#define ORV_IDC_DOWN 1057
#define ORV_IDC_FINDHELP 1038

class CFindReplaceDialog : public CDialog {
    DECLARE_DYNAMIC(CFindReplaceDialog)

public:
    // Made with new: the object deletes itself when its window is gone.
    CFindReplaceDialog();

    // Shows the dialog modeless, owned by pParentWnd (null: the main window), which receives every
    // "commdlg_FindReplace" with lParam = &m_fr: FR_FINDNEXT for each Find Next, FR_DIALOGTERM once when
    // the dialog closes (Cancel, its close box or WM_CLOSE), after which the window is destroyed. Only
    // the find form exists here: bFindDialogOnly FALSE shows it too. While a CCommonDialogRecorder is
    // active the dialog stays hidden and its scripted answer arrives as a posted message; an unattended
    // run logs "Find" and cancels it.
    virtual BOOL Create(BOOL bFindDialogOnly, LPCTSTR lpszFindWhat, LPCTSTR lpszReplaceWith = nullptr,
                        DWORD dwFlags = FR_DOWN, CWnd* pParentWnd = nullptr);

    // The dialog whose FINDREPLACE lParam is, or null when it is none of a live find dialog's.
    static CFindReplaceDialog* GetNotifier(LPARAM lParam);

    CString GetFindString() const;
    CString GetReplaceString() const;
    BOOL SearchDown() const { return (m_fr.Flags & FR_DOWN) != 0; }
    BOOL FindNext() const { return (m_fr.Flags & FR_FINDNEXT) != 0; }
    BOOL MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) != 0; }
    BOOL MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) != 0; }
    BOOL IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) != 0; }

    FINDREPLACE m_fr;

protected:
    ~CFindReplaceDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg void OnFindWhatChange();
    afx_msg LRESULT OnRecordedAnswer(WPARAM wParam, LPARAM lParam);

private:
    // Reads the controls into m_fr and tells the owner; the object may be gone afterwards.
    void Notify(DWORD dwRequest);

    char m_szFindWhat[128] = {};
    char m_szReplaceWith[128] = {};
    BOOL m_bTerminated = FALSE;
    BOOL m_bRecorded = FALSE;
    CString m_strAnswerText;
    DWORD m_dwAnswerFlags = 0;

    DECLARE_MESSAGE_MAP()
};
