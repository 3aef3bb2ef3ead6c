// CWinApp: the class library's application object, its life cycle and its registry profile.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CWnd;

class CWinApp {
public:
    // The application name names the program's profile key; null takes the executable's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Life cycle, called by the platform's program entry in this order. FALSE from InitApplication or
    // InitInstance ends the program (ExitInstance still runs after a failed InitInstance).
    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    // Profile under HKEY_CURRENT_USER\Software\<registry key>\<app name>\<section> once SetRegistryKey
    // has run.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // The exit code that Run returns and that an early ExitInstance hands back.
    int GetExitCode() const { return m_nExitCode; }
    void SetExitCode(int nCode) { m_nExitCode = nCode; }

public:
    LPCTSTR m_pszAppName = nullptr;    // owned copy in m_strAppName
    LPCTSTR m_pszRegistryKey = nullptr; // owned copy in m_strRegistryKey; null until SetRegistryKey
    LPCTSTR m_pszExeName = nullptr;     // the executable's name without folder
    LPTSTR m_lpCmdLine = nullptr;       // raw command line without the program name (Windows form)
    HINSTANCE m_hInstance = nullptr;    // the program's own module
    int m_nCmdShow = 1;                 // SW_SHOWNORMAL
    CWnd* m_pMainWnd = nullptr;         // not owned

protected:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strExeName;
    CString m_strCmdLine;
    int m_nExitCode = 0;

    friend int AfxWinMain(int argc, char** argv);
};

// The one application object of the process, or null before it is constructed.
CWinApp* AfxGetApp();
// The application name, or an empty text before the application object exists.
LPCTSTR AfxGetAppName();
// The program entry that every suite program's main calls: builds the raw command line from argv and
// runs the application object's life cycle.
int AfxWinMain(int argc, char** argv);
