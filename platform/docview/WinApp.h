// CWinApp: the class library's application object, its life cycle and its registry profile.
#pragma once

#include "platform/classlib/String.h"
#include "platform/docview/WinThread.h"
#include "platform/help/WinHelp.h"
#include "platform/types/WinTypes.h"
#include "platform/user/AppState.h"

#include <memory>

class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;
class CWnd;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // Registers the one application object of the process. The application name names the program's
    // profile key; null takes the executable's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Life cycle, called by the platform's program entry in this order. FALSE from InitApplication or
    // InitInstance ends the program (ExitInstance still runs after a failed InitInstance).
    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    // Without a main window (a register or unregister run) it ends at once; otherwise the message loop
    // until the main window is destroyed or a quit request. Returns ExitInstance's result.
    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;

    // Help for the main window from the program's help file (m_pszHelpFilePath).
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Profile under HKEY_CURRENT_USER\Software\<registry key>\<app name>\<section> once SetRegistryKey
    // has run.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // Documents. The application owns the templates it is given.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // The open document of the path, or the file opened with the first template; null on failure. The
    // path goes to the recent-file list through the document's SetPathName.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    // The class library's open and save prompts (CDocManager::DoPromptFileName).
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The 3-D look is the only look here.
    BOOL Enable3dControls() { return TRUE; }
    // Reads the recent-file list ("Recent File List", "File1"...) of up to nMaxMRU entries (0: none).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Writes it back; ExitInstance calls it.
    void SaveStdProfileSettings();

    // The standard file commands; a program routes ID_FILE_NEW and ID_FILE_OPEN here in its map.
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    // ID_FILE_PRINT_SETUP: the print set-up dialog; the printer and page chosen stay for the program.
    afx_msg void OnFilePrintSetup();
    // ID_FILE_MRU_FILE1..16: opens that entry; an entry that fails to open leaves the list.
    afx_msg void OnOpenRecentFile(UINT nID);
    // ID_APP_EXIT, which the class library routes here itself: closes the main window as its close box
    // does (documents may still refuse); without one the program's loop ends.
    afx_msg void OnAppExit();

    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

public:
    LPCTSTR m_pszAppName = nullptr;      // owned copy in m_strAppName
    LPCTSTR m_pszRegistryKey = nullptr;  // owned copy in m_strRegistryKey; null until SetRegistryKey
    LPCTSTR m_pszExeName = nullptr;      // the executable's name without folder
    LPCTSTR m_pszHelpFilePath = nullptr; // owned copy in m_strHelpFilePath: the program's ".hlp" (Z: form)
    LPTSTR m_lpCmdLine = nullptr;        // raw command line without the program name (Windows form)
    HINSTANCE m_hInstance = nullptr;     // the program's own module
    int m_nCmdShow = 1;                  // SW_SHOWNORMAL

protected:
    // Sets the names from the executable's path (Windows form).
    void SetExecutablePath(const CString& strPath);

    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strExeName;
    CString m_strHelpFilePath;
    CString m_strCmdLine;
    BOOL m_bAppNameGiven = FALSE;

    friend int AfxWinMain(int argc, char** argv);

    DECLARE_MESSAGE_MAP()
};

// The one application object of the process, or null before it is constructed.
CWinApp* AfxGetApp();
// The application name, or an empty text before the application object exists.
// The program entry that every suite program's main calls: makes the QApplication (unless one exists),
// builds the raw command line from argv and runs the application object's life cycle. Returns the
// program's exit code: -1 when there is no application object or InitApplication fails.
int AfxWinMain(int argc, char** argv);

// A server program with no window of its own stays up while a container holds one of its objects: the
// OLE layer locks the application for that time. The last unlock without a main window ends the loop.
void AfxOleLockApp();
void AfxOleUnlockApp();
// TRUE when nothing holds the application.
BOOL AfxOleCanExitApp();
