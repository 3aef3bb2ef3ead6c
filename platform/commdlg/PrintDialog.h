// The print dialogs: PrintDlg and the class library's CPrintDialog, in its print form (which printer,
// which pages, how many copies; a printer DC for the job) and its set-up form (the printer and page that
// the program prints on).
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/Wnd.h"

// PRINTDLG flags.
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC; // out with PD_RETURNDC: a printer DC for the choice, the caller's to delete
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLG* LPPRINTDLG;

// TRUE when the user chose to print (or kept a set-up choice). The choice is the program's printer
// from then on; PD_RETURNDEFAULT answers with that printer without showing anything. An unattended run
// (AfxIsUnattendedRun) logs the dialog ("Print" or "PrintSetup") and cancels it. While a
// CCommonDialogRecorder is active the dialog is only recorded and answered as scripted: IDOK with a path
// prints to that file as PDF (the set-up form ignores the path).
BOOL PrintDlg(LPPRINTDLG lppd);

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Deletes a printer DC that nobody took (GetPrinterDC's).
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // The printer DC of the last DoModal with PD_RETURNDC; the dialog keeps owning it.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A new printer DC for the program's printer, the caller's to delete.
    HDC CreatePrinterDC();
    // The program's printer as the defaults, without a dialog; FALSE when there is none.
    BOOL GetDefaults();

    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    CString GetDeviceName() const;

    PRINTDLG m_pd;

private:
    CWnd* m_pParentWnd; // not owned
};
