// Sound events in both registry layouts, their playing, and the flashing and raising of the main window.
#include "framework/OleBase/SoundEvents.h"

#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/docview/WinApp.h"
#include "platform/sound/Sound.h"
#include "platform/user/WinUser.h"
#include "platform/user/Wnd.h"

// Registers named sound events in the current user's registry, looks up and plays their files, and
// draws attention to the main window. Registration and lookup build the same event key and test
// for "AppEvents" in the same way, so both settle on one registry layout. Flashing runs on a
// one-second timer whose id and next flash state are the two globals here; each tick checks
// whether to go on.
UINT g_nFlashTimer = 0;
BOOL g_bFlashOn = FALSE;

namespace {

// String module texts: the folder of the suite's extensions and, below it, the sounds folder.
const UINT IDS_EXTENSIONS_FOLDER = 21;
const UINT IDS_SOUNDS_FOLDER = 28;

// Null when there is no application, no main window or no window handle yet, so callers need just
// one test.
CWnd* MainWindow() {
    CWinApp* pApp = AfxGetApp();
    CWnd* pWnd = pApp ? pApp->m_pMainWnd : nullptr;
    return pWnd && pWnd->GetSafeHwnd() ? pWnd : nullptr;
}

} // namespace

// The string module must be loaded first: the suite name is empty until then, and the event key
// would lack its prefix.
void RegisterSoundEvent(const CString& strEvent, const CString& strLabel, const CString& strDefaultFile) {
    CString strFile = strDefaultFile;
    // A bare "ding.wav" gets the sounds folder in front, "C:\ding.wav" stays as it is, and an
    // empty name stays empty, meaning an event without a sound.
    if (!strFile.IsEmpty() && strFile.Find('\\') < 0) {
        CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
        CString strHome = general.ReadString("HomePath");
        strFile =
            JoinPath(JoinPath(JoinPath(strHome, LoadSuiteString(g_hResourceModule, IDS_EXTENSIONS_FOLDER)),
                              LoadSuiteString(g_hResourceModule, IDS_SOUNDS_FOLDER)),
                     strDefaultFile);
    }

    const CString& strSuite = GetSuiteName();
    CString strEventKey = strSuite + strEvent;

    CRegistryKey user(HKEY_CURRENT_USER, CString());
    if (user.SubKeyExists("AppEvents")) {
        const char* const apszSchemes[] = {".current", ".default"};
        for (const char* pszScheme : apszSchemes) {
            CRegistryKey scheme(HKEY_CURRENT_USER,
                                "AppEvents\\Schemes\\Apps\\" + strSuite + "\\" + strEventKey);
            // An existing key may hold the user's own choice of sound.
            if (scheme.SubKeyExists(pszScheme))
                continue;
            // This also moves the object into the new key, so the default value below lands there.
            scheme.CreateSubKey(pszScheme);
            if (!strFile.IsEmpty())
                scheme.WriteDefaultString(strFile);
        }
        CRegistryKey label(HKEY_CURRENT_USER, "AppEvents\\EventLabels\\" + strEventKey);
        label.WriteDefaultString(strLabel);
    } else {
        CRegistryKey sounds(HKEY_CURRENT_USER, "Control Panel\\Sounds");
        // The file comes first because the lookup cuts at the first comma; with no file the value
        // starts with the comma and reads back as empty.
        if (!sounds.ValueExists(strEventKey))
            sounds.WriteString(strEventKey, strFile + "," + strSuite + " " + strLabel);
    }
}

CString GetSoundEventFile(const CString& strEvent) {
    const CString& strSuite = GetSuiteName();
    CString strEventKey = strSuite + strEvent;
    CRegistryKey user(HKEY_CURRENT_USER, CString());
    if (user.SubKeyExists("AppEvents")) {
        CString strPath = "AppEvents\\Schemes\\Apps\\" + strSuite + "\\" + strEventKey;
        // Reading must not create the key of an event that was never registered.
        if (!user.SubKeyExists(strPath + "\\.current"))
            return CString();
        CRegistryKey current(HKEY_CURRENT_USER, strPath + "\\.current");
        return current.ReadDefaultString();
    }
    CRegistryKey sounds(HKEY_CURRENT_USER, "Control Panel\\Sounds");
    CString strValue = sounds.ReadString(strEventKey);
    int nComma = strValue.Find(',');
    return nComma >= 0 ? strValue.Left(nComma) : strValue;
}

BOOL PlaySoundEvent(const CString& strEvent, BOOL bLoop) {
    CString strFile = GetSoundEventFile(strEvent);
    UINT fuSound = SND_ASYNC | SND_FILENAME;
    if (bLoop)
        fuSound |= SND_LOOP;
    return sndPlaySound(strFile, fuSound);
}

void StopSound() {
    sndPlaySound(nullptr, 0);
}

void FlashMainWindow() {
    g_bFlashOn = TRUE;
    // A running timer is kept, since a second one would overwrite the id needed to stop the first.
    if (g_nFlashTimer != 0)
        return;
    // A failed start leaves the id 0, and the next call tries again.
    g_nFlashTimer = static_cast<UINT>(SetTimer(nullptr, 0, 1000, FlashTimerProc));
}

// Runs from the message loop of the thread that started the timer, so that thread must keep
// dispatching messages.
void FlashTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    CWnd* pMain = MainWindow();
    if (pMain == nullptr || ::GetForegroundWindow() == pMain->GetSafeHwnd()) {
        StopFlashing();
        return;
    }
    pMain->FlashWindow(g_bFlashOn);
    g_bFlashOn = !g_bFlashOn;
}

void StopFlashing() {
    if (g_nFlashTimer != 0) {
        KillTimer(nullptr, g_nFlashTimer);
        g_nFlashTimer = 0;
    }
}

void BringMainWindowToFront() {
    CWnd* pMain = MainWindow();
    if (pMain == nullptr)
        return;
    // Done just for a minimised window, because SW_SHOWNORMAL would also shrink a maximised one.
    if (pMain->IsIconic())
        pMain->ShowWindow(SW_SHOWNORMAL);
    pMain->SetForegroundWindow();
}
