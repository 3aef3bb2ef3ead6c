// The common file dialogs: GetOpenFileName/GetSaveFileName and the class library's CFileDialog, with
// Windows-form paths.
#pragma once

#include "platform/classlib/String.h"
#include "platform/user/Wnd.h"

#include <string>

// OPENFILENAME flags.
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000

// CommDlgExtendedError codes.
#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_INITIALIZATION 0x0002

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of description and pattern, each ended by a NUL, the list by two
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; in: the pair to start with, out: the pair chosen
    LPSTR lpstrFile;    // in: the proposed name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the name without the folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (after the dot), 0 when none
    LPCSTR lpstrDefExt;  // added when the typed name has no extension
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;

// TRUE when the user chose a file; FALSE for Cancel or an error (CommDlgExtendedError tells which: 0
// for Cancel). Paths in and out are in Windows form. An unattended run (AfxIsUnattendedRun) logs the
// dialog by its title and, unless the recorder answers, cancels it.
BOOL GetOpenFileName(LPOPENFILENAME lpofn);
BOOL GetSaveFileName(LPOPENFILENAME lpofn);
DWORD CommDlgExtendedError();

class CFileDialog : public CWnd {
    DECLARE_DYNAMIC(CFileDialog)

public:
    // lpszFilter is the class library's form: "Text (*.txt)|*.txt|All (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();

    // The chosen file: full path, name with extension, extension without the dot, name without it.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    char m_szFileTitle[64];
    char m_szFileName[MAX_PATH];
    std::string m_strFilter; // the NUL-separated pairs m_ofn.lpstrFilter points to
    CString m_strDefExt;
    CWnd* m_pParentWnd; // not owned
};
