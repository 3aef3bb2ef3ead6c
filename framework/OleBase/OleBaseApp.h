// COleBaseApp: the application base of the internet programs: start-up, "General" settings and folders,
// the command line, the current frame's bars and the tip of the day.
#pragma once

#include "framework/OleBase/SchemeRegistration.h"
#include "platform/classlib/String.h"
#include "platform/docview/WinApp.h"
#include "platform/ole/OleTemplateServer.h"
#include "platform/user/CmdTarget.h"

class CFrameWnd;
class CToolBarArray;
class CWSStatusBar;
class CAniBar;
class CComboBar;
class CDocTemplate;
struct ANIRESID;
struct CRuntimeClass;

// The program's OLE class id; every program defines it.
extern const CLSID clsid;

// Command of the Tip Of The Day menu item.
#define ID_TIP_OF_THE_DAY 58391

// Shown once at start when another program holds the registry locked; %s is the registry file.
#define REGISTRY_LOCKED_TEXT                                                                                 \
    "The registry \"%s\" is locked by another program. Settings that cannot be read take their defaults, "   \
    "and changes to them are not saved."

class COleBaseApp : public CWinApp {
public:
    COleBaseApp();
    ~COleBaseApp() override;

    BOOL InitApplication() override;
    int Run() override;
    int ExitInstance() override;
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override;

    // Tool-bar hooks that the frames call.
    virtual void GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons);
    virtual void CreateDefaultToolBars();
    virtual void OnToolBarsLoaded();
    // A switch word of the command line that the framework does not know, without its "-" or "/".
    virtual void OnCommandLineSwitch(const CString& strSwitch);
    // Adds the program's one document template and registers it with OLE and the shell; then, as the
    // command line asks, writes the server registration, removes all the program registered, or offers
    // the class factories for an OLE start. Sets m_nTemplateID and m_bStartWithoutUI.
    virtual void RegisterDocTemplate(CDocTemplate* pTemplate, CRuntimeClass* pInPlaceFrameClass,
                                     const char* pszVerb);

    // Scheme forwarders for the derived constructors; arguments pass unchanged to m_schemes.
    void AddSchemeWildcard(char chWildcard, int nMin, int nMax, ...);
    void AddSchemeCommand(const char* pszCommand);
    void AddSchemeFilter(int nPriority, const char* pszPattern);
    void AddURLType(const char* pszScheme);

    // The frame whose bars are current: records the four pointers; the last caller wins.
    void SetFrameBars(CFrameWnd* pBarFrame, CFrameWnd* pDockFrame, CToolBarArray* pToolBars,
                      CWSStatusBar* pStatusBar);
    int AddToolBar(const UINT* pButtons, int nButtons, const char* pszTitle, UINT nDockBarID, LPCRECT pRect);
    int AddAniBar(const ANIRESID* pAniResIDs, const char* pszTitle, UINT nDockBarID, LPCRECT pRect);
    int AddComboBar(const char* pszLabel, const char* pszText, UINT nDockBarID, LPCRECT pRect);
    CToolBarArray* GetToolBarArray() const { return m_pToolBars; }
    CWSStatusBar* GetStatusBar() const { return m_pStatusBar; }
    CAniBar* GetAniBar() const;
    CComboBar* GetComboBar() const;

    // Scans the raw command line once: switches set the flags or go to OnCommandLineSwitch, the first
    // other word starts the argument.
    void ParseCommandLine(const char* pszCmdLine);
    // The tip of the day of Run, when the "General" switch and the start allow it.
    void ShowTipOfTheDay();

    // The "EmailAddress" default: the lower-case logon name, an at sign and the domain of the official
    // host name (the text after its first "."; the whole name without one). Without a host name the
    // logon name stands alone.
    static CString ComposeEmailAddress(const CString& strLogon, const char* pszOfficialHost);

protected:
    afx_msg void OnTipOfTheDay();
    afx_msg void OnUpdateTipOfTheDay(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

public:
    CSchemeRegistration m_schemes;
    UINT m_nTemplateID = 0;
    CFrameWnd* m_pBarFrame = nullptr;     // not owned
    CFrameWnd* m_pDockFrame = nullptr;    // not owned
    CToolBarArray* m_pToolBars = nullptr; // not owned
    CWSStatusBar* m_pStatusBar = nullptr; // not owned
    BOOL m_bFileArgument = FALSE;
    BOOL m_bRegister = FALSE;
    BOOL m_bUnregister = FALSE;
    CString m_strArgument;
    int m_nFirstTip = -1;
    int m_nTips = 0;
    BOOL m_bStartWithoutUI = FALSE;
    COleTemplateServer m_server;

protected:
    // The registry writers of RegisterDocTemplate.
    void RegisterShellOpen(CDocTemplate* pTemplate, const char* pszVerb);
    void RegisterServer(CDocTemplate* pTemplate, const char* pszVerb);
    void UnregisterServer(CDocTemplate* pTemplate);

private:
    // The "General" values, the folders, the sound events and the wizard default.
    void WriteGeneralDefaults();
    void WriteFolders();
};
