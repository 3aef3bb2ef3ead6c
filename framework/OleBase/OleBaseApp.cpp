// COleBaseApp: the start-up every internet program shares.
#include "framework/OleBase/OleBaseApp.h"

#include "framework/OleBase/BaseFrame.h"
#include "framework/OleBase/OleBaseFrame.h"

#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SoundEvents.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/FrameWnd.h"
#include "platform/help/WinHelp.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/OleInit.h"
#include "platform/registry/Registry.h"
#include "platform/suitelibs/ToolBarArray.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Wnd.h"
#include "platform/winsock/SocketInit.h"
#include "platform/winsock/WinSock.h"

#include <cstdarg>

namespace {

// String ids of the string module that the start-up reads.
enum : UINT {
    // The numbers are keys into the module loaded as g_hResourceModule, so they can change only
    // together with its string table.
    IDS_SWITCH_FILE = 3,
    IDS_SWITCH_NOEFFECT = 4,
    IDS_SWITCH_REGISTER = 5,
    IDS_SWITCH_UNREGISTER = 6,
    IDS_FOLDER_PROGRAMS = 20,
    IDS_FOLDER_EXTENSIONS = 21,
    IDS_FOLDER_DOWNLOAD = 22,
    IDS_FOLDER_INCOMING = 23,
    IDS_FOLDER_SOUNDS = 28,
};

// The flags of "General", written only when missing so that a stored 0 stays.
struct GeneralFlag {
    const char* pszName;
    DWORD dwDefault;
};
const GeneralFlag g_generalFlags[] = {
    {"ConfirmFileOverwrite", 1},   {"ViewIncrementalImages", 1},
    {"AutoLaunchDownload", 0},     {"DisplayTransferHistory", 1},
    {"MinimizeTransferDialog", 0}, {"NotifyFlashIcon", 1},
    {"NotifyRestoreApp", 1},       {"NotifyPlaySound", 1},
    {"NotifyAfterEach", 0},        {"TipOfTheDay", 0},
};

// Comparing the characters one by one keeps the answer independent of the locale and of whether
// char is signed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The Windows version key: the 95 layout when SOFTWARE\Microsoft\Windows exists, else the NT one.
CString WindowsVersionKeyPath() {
    CRegistryKey microsoft(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Microsoft"));
    if (microsoft.SubKeyExists(CString("Windows")))
        return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    return "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
}

// The official name of the local host, or false when it has none or does not resolve.
bool LookUpOfficialHostName(CString& strName) {
    char szHost[1024] = {};
    // Needs sockets to be started; InitApplication calls AfxSocketInit before WriteGeneralDefaults
    // gets here.
    if (gethostname(szHost, static_cast<int>(sizeof szHost)) != 0)
        return false;
    const HOSTENT* pEntry = gethostbyname(szHost);
    if (!pEntry || !pEntry->h_name || !*pEntry->h_name)
        return false;
    // The entry belongs to the socket library and may be overwritten by its next lookup, so the
    // name is copied out at once.
    strName = pEntry->h_name;
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(COleBaseApp, CWinApp)
ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
ON_UPDATE_COMMAND_UI(ID_TIP_OF_THE_DAY, OnUpdateTipOfTheDay)
END_MESSAGE_MAP()

COleBaseApp::COleBaseApp() {
    // Loaded before any other framework global reads its texts.
    g_hResourceModule = LoadLibrary("Resources.dll");
    g_nFlashTimer = 0;
}

COleBaseApp::~COleBaseApp() {
    StopFlashing();
    StopSound();
    // The load in the constructor may have failed, and then there is nothing to free.
    if (g_hResourceModule) {
        FreeLibrary(g_hResourceModule);
        g_hResourceModule = nullptr;
    }
}

// The order of the steps matters. The string module comes first because the folder names and the
// switches are read from it, and sockets come before the defaults because the mail address uses
// the host name. A failure in one of the first three steps tells the user and returns FALSE,
// before any defaults are written.
BOOL COleBaseApp::InitApplication() {
    if (!g_hResourceModule) {
        AfxMessageBox("Resources.dll not found.", MB_OK);
        return FALSE;
    }
    if (!AfxOleInit()) {
        AfxMessageBox("OLE initialization failed.", MB_OK);
        return FALSE;
    }
    if (!AfxSocketInit(nullptr)) {
        AfxMessageBox("Socket initialization failed.", MB_OK);
        return FALSE;
    }
    // From here on the application's profile calls, such as those for "TipCount" in
    // ShowTipOfTheDay, go to the registry and not to an INI file.
    SetRegistryKey(GetSuiteMaker() + "\\" + GetSuiteName() + "\\CurrentVersion");

    WriteGeneralDefaults();
    // A registry that another program holds locked costs the defaults a few seconds at most; the start
    // goes on with what could be read, and the user learns once why settings will not be kept.
    if (AfxIsRegistryLocked()) {
        char szFile[MAX_PATH * 4] = {};
        AfxGetRegistryFileName(szFile, sizeof szFile);
        CString strText;
        strText.Format(REGISTRY_LOCKED_TEXT, szFile);
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
    }

    // Cleared before the parse, because ParseCommandLine sets flags without clearing them and
    // returns at once for an empty command line.
    m_bFileArgument = FALSE;
    m_bRegister = FALSE;
    m_bUnregister = FALSE;
    m_strArgument.Empty();
    ParseCommandLine(m_lpCmdLine);
    return TRUE;
}

CString COleBaseApp::ComposeEmailAddress(const CString& strLogon, const char* pszOfficialHost) {
    // The logon name alone is lowered; the host part is appended in the case it was given in.
    CString strAddress = strLogon;
    strAddress.MakeLower();
    if (pszOfficialHost && *pszOfficialHost) {
        CString strHost(pszOfficialHost);
        int nDot = strHost.Find('.');
        strAddress += '@';
        // The text up to the first dot names the machine and is dropped: "pc1.lab.test" adds
        // "lab.test", while "pc1" has no dot and is added whole. With a null or empty host the
        // result is the bare logon name, without "@".
        strAddress += nDot < 0 ? strHost : strHost.Mid(nDot + 1);
    }
    return strAddress;
}

// Runs at each start, so it tests before it fills in the identity strings, the flags and "Wizard",
// and what the user has set survives. "HomePath" is written back each time, with its old value
// when it had one.
void COleBaseApp::WriteGeneralDefaults() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);

    // Identity strings: written when missing or empty.
    if (general.ReadString(CString("EmailAddress")).IsEmpty()) {
        CString strHost;
        bool bHost = LookUpOfficialHostName(strHost);
        char szLogon[1024] = {};
        DWORD dwSize = sizeof szLogon;
        // If the logon name cannot be read, nothing is stored, and the next start tries again.
        if (GetUserName(szLogon, &dwSize))
            general.WriteString(CString("EmailAddress"),
                                ComposeEmailAddress(szLogon, bHost ? strHost.GetString() : nullptr));
    }
    CRegistryKey version(HKEY_LOCAL_MACHINE, WindowsVersionKeyPath());
    // When Windows has no registered owner an empty text is stored, which counts as missing at the
    // next start. The company name below works the same way.
    if (general.ReadString(CString("UserName")).IsEmpty())
        general.WriteString(CString("UserName"), version.ReadString(CString("RegisteredOwner")));
    if (general.ReadString(CString("CompanyName")).IsEmpty())
        general.WriteString(CString("CompanyName"), version.ReadString(CString("RegisteredOrganization")));

    // The home folder: below the program-files folder, else below the system drive's root.
    CString strHome = general.ReadString(CString("HomePath"));
    if (strHome.IsEmpty()) {
        CString strPrograms = version.ReadString(CString("ProgramFilesDir"));
        if (!strPrograms.IsEmpty()) {
            strHome = JoinPath(strPrograms, GetSuiteName());
        } else {
            CString strPathName = version.ReadString(CString("PathName"));
            // "D:\WINDOWS" gives "D:". A text of two characters or fewer, or one without a colon
            // in second place, falls back to "C:"; the length is tested first so that index 1
            // exists.
            CString strDrive =
                (strPathName.GetLength() > 2 && strPathName[1] == ':') ? strPathName.Left(2) : CString("C:");
            strHome = JoinPath(JoinPath(strDrive, LoadSuiteString(g_hResourceModule, IDS_FOLDER_PROGRAMS)),
                               GetSuiteName());
        }
    }
    // Has to be stored before WriteFolders is called, because that method takes the home folder
    // from the registry and not from strHome.
    general.WriteString(CString("HomePath"), strHome);
    WriteFolders();

    // Flags: written only when missing.
    for (const GeneralFlag& flag : g_generalFlags) {
        if (!general.ValueExists(CString(flag.pszName)))
            general.WriteDWORD(CString(flag.pszName), flag.dwDefault);
    }

    RegisterSoundEvent("DownloadComplete", "Download Complete", "");
    RegisterSoundEvent("UploadComplete", "Upload Complete", "");
    RegisterSoundEvent("TransferFailed", "Transfer Failed", "");

    CRegistryKey settings(HKEY_CURRENT_USER);
    settings.SetSubKey(CString("Settings"));
    if (!settings.ValueExists(CString("Wizard")))
        settings.WriteDWORD(CString("Wizard"), 1);
}

void COleBaseApp::WriteFolders() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // Read back, so that every folder below follows what the registry now holds.
    CString strHome = general.ReadString(CString("HomePath"));
    // The home folder is created first, as the extensions folder and the default download folder
    // lie below it.
    CreateDirectoryPath(strHome);

    CString strExtensions = JoinPath(strHome, LoadSuiteString(g_hResourceModule, IDS_FOLDER_EXTENSIONS));
    CreateDirectoryPath(strExtensions);

    CString strDownload = general.ReadString(CString("DownloadPath"));
    // A stored folder wins over the default and is created again if it has gone. The path is
    // written back because PromptForSavePath reads "DownloadPath" to save without a dialog.
    if (strDownload.IsEmpty())
        strDownload = JoinPath(strHome, LoadSuiteString(g_hResourceModule, IDS_FOLDER_DOWNLOAD));
    CreateDirectoryPath(strDownload);
    general.WriteString(CString("DownloadPath"), strDownload);

    CString strIncoming = general.ReadString(CString("IncomingPath"));
    // The default lies below the extensions folder, not directly below the home folder as the
    // download folder does.
    if (strIncoming.IsEmpty())
        strIncoming = JoinPath(strExtensions, LoadSuiteString(g_hResourceModule, IDS_FOLDER_INCOMING));
    CreateDirectoryPath(strIncoming);
    general.WriteString(CString("IncomingPath"), strIncoming);

    // This folder has no setting of its own, so it follows "HomePath" alone.
    CreateDirectoryPath(JoinPath(strExtensions, LoadSuiteString(g_hResourceModule, IDS_FOLDER_SOUNDS)));
}

// Reads the line from left to right: words that begin with "-" or "/" are switches, and the first
// other word starts the argument. In -x "C:\My Docs\a.txt" -y the word x goes to
// OnCommandLineSwitch, the quoted path becomes m_strArgument, and -y is not looked at.
void COleBaseApp::ParseCommandLine(const char* pszCmdLine) {
    if (!pszCmdLine || !*pszCmdLine)
        return;
    // The position in this array is the case number in the switch below, so the two have to change
    // together.
    const CString strSwitches[4] = {
        LoadSuiteString(g_hResourceModule, IDS_SWITCH_FILE),
        LoadSuiteString(g_hResourceModule, IDS_SWITCH_NOEFFECT),
        LoadSuiteString(g_hResourceModule, IDS_SWITCH_REGISTER),
        LoadSuiteString(g_hResourceModule, IDS_SWITCH_UNREGISTER),
    };
    const CString strLine(pszCmdLine);
    const int nLength = strLine.GetLength();
    int i = 0;
    for (;;) {
        while (i < nLength && IsBlank(strLine[i]))
            ++i;
        if (i >= nLength)
            return;
        if (strLine[i] == '-' || strLine[i] == '/') {
            // Steps over the mark first, so strWord holds the switch without its "-" or "/". A
            // mark that stands alone gives an empty word.
            int nStart = ++i;
            while (i < nLength && !IsBlank(strLine[i]))
                ++i;
            CString strWord = strLine.Mid(nStart, i - nStart);
            int nMatch = -1;
            for (int n = 0; n < 4 && nMatch < 0; ++n) {
                // An empty switch text is passed over; it would otherwise match the empty word of
                // a mark that stands alone.
                if (!strSwitches[n].IsEmpty() && strWord.CompareNoCase(strSwitches[n]) == 0)
                    nMatch = n;
            }
            switch (nMatch) {
            case 0:
                m_bFileArgument = TRUE;
                break;
            // Recognised but without effect: having its own case keeps the word from reaching
            // OnCommandLineSwitch.
            case 1:
                break;
            case 2:
                m_bRegister = TRUE;
                break;
            case 3:
                m_bUnregister = TRUE;
                break;
            default:
                OnCommandLineSwitch(strWord);
                break;
            }
            continue;
        }
        // The argument ends the scan.
        char chQuote = strLine[i];
        if (chQuote == '"' || chQuote == '\'') {
            int nStart = ++i;
            // The argument ends at the same kind of quote that opened it, so the other kind may
            // occur inside. Without a closing quote it runs to the end of the line.
            while (i < nLength && strLine[i] != chQuote)
                ++i;
            m_strArgument = strLine.Mid(nStart, i - nStart);
        } else {
            // Without quotes the whole rest of the line is taken, so a path with blanks stays in
            // one piece; blanks at the end stay as well.
            m_strArgument = strLine.Mid(i);
        }
        const CString& a = m_strArgument;
        // The length tests come first so that the indexes exist. "C:\a.txt" passes, while
        // "C:a.txt" does not, as its third character is not a backslash.
        BOOL bDrive = a.GetLength() >= 3 && ((a[0] >= 'A' && a[0] <= 'Z') || (a[0] >= 'a' && a[0] <= 'z')) &&
                      a[1] == ':' && a[2] == '\\';
        // The search starts at index 3, past the two leading backslashes: "\\srv\pub" has the next
        // one at index 5 and passes, while "\\srv" has none. Arguments of another form leave
        // m_bFileArgument as a switch may have set it.
        BOOL bShare = a.GetLength() > 3 && a[0] == '\\' && a[1] == '\\' && a.Find('\\', 3) >= 0;
        if (bDrive || bShare)
            m_bFileArgument = TRUE;
        return;
    }
}

// Receives the switches that ParseCommandLine does not know; this default ignores them.
void COleBaseApp::OnCommandLineSwitch(const CString&) {}

// The default answers with no bitmap and no buttons, so the outputs are defined even where nothing
// overrides this.
void COleBaseApp::GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) {
    nBitmapID = 0;
    pButtons = nullptr;
    nButtons = 0;
}

void COleBaseApp::CreateDefaultToolBars() {}

void COleBaseApp::OnToolBarsLoaded() {}

void COleBaseApp::AddSchemeWildcard(char chWildcard, int nMin, int nMax, ...) {
    va_list args;
    va_start(args, nMax);
    // A variable argument list cannot be passed on as such, so the V form takes the va_list and
    // has to read it before va_end.
    m_schemes.AddWildcardV(chWildcard, nMin, nMax, args);
    va_end(args);
}

void COleBaseApp::AddSchemeCommand(const char* pszCommand) {
    m_schemes.AddCommand(pszCommand);
}

void COleBaseApp::AddSchemeFilter(int nPriority, const char* pszPattern) {
    m_schemes.AddFilter(nPriority, pszPattern);
}

void COleBaseApp::AddURLType(const char* pszScheme) {
    m_schemes.AddURLType(pszScheme);
}

// Stores the frame and bar pointers that the Add and Get bar methods below work on, so it must be
// called before them. A dock frame that is not null marks in-place activation. The application
// does not delete these objects, so they must outlive their use here.
void COleBaseApp::SetFrameBars(CFrameWnd* pBarFrame, CFrameWnd* pDockFrame, CToolBarArray* pToolBars,
                               CWSStatusBar* pStatusBar) {
    m_pBarFrame = pBarFrame;
    m_pDockFrame = pDockFrame;
    m_pToolBars = pToolBars;
    m_pStatusBar = pStatusBar;
}

int COleBaseApp::AddToolBar(const UINT* pButtons, int nButtons, const char* pszTitle, UINT nDockBarID,
                            LPCRECT pRect) {
    // Without a dock frame the bars belong to the program's own main frame; with one, the in-place
    // frame gets the call together with the container's frame. A bar frame of another class falls
    // through to the bare toolbar array.
    if (!m_pDockFrame) {
        if (auto* pMainFrame = dynamic_cast<CBaseFrame*>(m_pBarFrame))
            return pMainFrame->AddToolBar(pButtons, nButtons, pszTitle, nDockBarID, pRect);
    } else if (auto* pInPlaceFrame = dynamic_cast<COleBaseFrame*>(m_pBarFrame)) {
        return pInPlaceFrame->AddToolBar(m_pDockFrame, pButtons, nButtons, pszTitle, nDockBarID, pRect);
    }
    // Reached when neither cast fits. Without an array either, -1 reports that no bar was made.
    if (!m_pToolBars)
        return -1;
    int nIndex = m_pToolBars->AddToolBar(pszTitle, pButtons, nButtons);
    if (nIndex < 0) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    // The array's parent is the frame the bars dock in: the container's frame in place, else the main
    // frame; the array places each new bar there.
    return nIndex;
}

int COleBaseApp::AddAniBar(const ANIRESID* pAniResIDs, const char* pszTitle, UINT nDockBarID, LPCRECT pRect) {
    // In place no animation bar is created. The result is 0 and not the -1 of a failure, so a
    // caller that tests for -1 carries on.
    if (m_pDockFrame)
        return 0;
    if (auto* pMainFrame = dynamic_cast<CBaseFrame*>(m_pBarFrame))
        return pMainFrame->AddAniBar(pAniResIDs, pszTitle, nDockBarID, pRect);
    if (!m_pToolBars)
        return -1;
    int nIndex = m_pToolBars->AddAniBar(pAniResIDs, pszTitle);
    if (nIndex < 0) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    return nIndex;
}

int COleBaseApp::AddComboBar(const char* pszLabel, const char* pszText, UINT nDockBarID, LPCRECT pRect) {
    // The same rule as in AddAniBar: in place there is no combo bar, and 0 is returned.
    if (m_pDockFrame)
        return 0;
    if (auto* pMainFrame = dynamic_cast<CBaseFrame*>(m_pBarFrame))
        return pMainFrame->AddComboBar(pszLabel, pszText, nDockBarID, pRect);
    if (!m_pToolBars)
        return -1;
    int nIndex = m_pToolBars->AddComboBar(pszLabel, pszText);
    if (nIndex < 0) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    return nIndex;
}

CAniBar* COleBaseApp::GetAniBar() const {
    // Null in place even when an array is set, to agree with AddAniBar, which creates nothing
    // there; callers have to test the result. GetComboBar follows the same rule.
    return (m_pDockFrame || !m_pToolBars) ? nullptr : m_pToolBars->GetAniBar();
}

CComboBar* COleBaseApp::GetComboBar() const {
    return (m_pDockFrame || !m_pToolBars) ? nullptr : m_pToolBars->GetComboBar();
}

void COleBaseApp::ShowTipOfTheDay() {
    // Checked before the read, which would create "General" again after an unregister run removed it.
    if (m_bStartWithoutUI)
        return;
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // The value 1 alone turns the tips on. A program without tips is recognised by a first tip of
    // -1 or a tip count of 0.
    if (general.ReadDWORD(CString("TipOfTheDay")) != 1 || m_bStartWithoutUI || m_nFirstTip == -1 ||
        m_nTips == 0)
        return;
    // The window's rectangle places the tip below, so a missing or hidden main window ends the
    // method before the count moves on.
    if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd() || !m_pMainWnd->IsWindowVisible())
        return;

    int nCount = static_cast<int>(GetProfileInt("Settings", "TipCount", 0));
    // Paints the window completely before the tip opens over it, since the message loop has not
    // started yet.
    m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect rect;
    m_pMainWnd->GetWindowRect(&rect);
    // The help pop-up opens at the mouse position, so the cursor is moved first. A window from 200
    // to 1000 across and 100 to 700 down puts it at x = 600 and y = 300, that is 100 above the
    // middle.
    SetCursorPos(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2 - 100);

    char szModule[MAX_PATH * 4] = {};
    GetModuleFileName(nullptr, szModule, sizeof szModule);
    CString strHelp(szModule);
    int nSlash = strHelp.ReverseFind('\\');
    // Looks for the help file beside the program: "C:\App\prog.exe" is cut to "C:\App" before the
    // name is joined to it.
    strHelp = JoinPath(nSlash >= 0 ? strHelp.Left(nSlash) : CString(), CString("Tips.hlp"));
    ::WinHelp(m_pMainWnd->GetSafeHwnd(), strHelp, HELP_CONTEXTPOPUP,
              static_cast<DWORD_PTR>(m_nFirstTip + nCount));

    // The stored count is the next tip's offset from m_nFirstTip. With first tip 100, three tips
    // and a stored 2, help context 102 is shown and the count goes back to 0.
    if (++nCount >= m_nTips)
        nCount = 0;
    WriteProfileInt("Settings", "TipCount", nCount);
}

int COleBaseApp::Run() {
    // Shown before the message loop begins, when InitInstance has already had its chance to create
    // the main window.
    ShowTipOfTheDay();
    return CWinApp::Run();
}

// Sorts help requests by context number before the base class opens the help file. Commands other
// than HELP_CONTEXT and HELP_CONTENTS pass through unchanged.
void COleBaseApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (nCmd == HELP_CONTEXT) {
        // The class library numbers a frame's help as 0x20000 plus its resource id, so template id
        // 128 arrives as 0x20080. Help on the frame opens the contents.
        if (dwData == m_nTemplateID + 0x20000u) {
            // Help on the main frame itself: nothing while a pop-up of it is up.
            if (m_pMainWnd && m_pMainWnd->GetLastActivePopup() != m_pMainWnd)
                return;
            nCmd = HELP_CONTENTS;
        } else if (dwData >= 0x10000 && dwData <= 0x1FFFF) {
            // The range from 0x10000 to 0x1FFFF is where the class library puts help on commands;
            // it is shown in a pop-up and not in the full help window.
            nCmd = HELP_CONTEXTPOPUP;
        } else {
            // Other contexts are dropped without opening help.
            return;
        }
    }
    // Applies to a direct request for the contents as well as to the frame case above; both open
    // the help finder.
    if (nCmd == HELP_CONTENTS)
        nCmd = HELP_FINDER;
    CWinApp::WinHelp(dwData, nCmd);
}

int COleBaseApp::ExitInstance() {
    // After an unregister run nothing may be written back into the profile that it removed.
    if (m_bUnregister)
        return GetExitCode();
    return CWinApp::ExitInstance();
}

void COleBaseApp::OnTipOfTheDay() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // Switches between two states: 0 becomes 1, and any other stored number becomes 0.
    // ShowTipOfTheDay reads the result at the next start.
    general.WriteDWORD(CString("TipOfTheDay"), general.ReadDWORD(CString("TipOfTheDay")) == 0 ? 1 : 0);
}

void COleBaseApp::OnUpdateTipOfTheDay(CCmdUI* pCmdUI) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    // The check mark is read from the registry at each update, so it follows OnTipOfTheDay without
    // any state kept in the object.
    pCmdUI->SetCheck(static_cast<int>(general.ReadDWORD(CString("TipOfTheDay"))));
}
