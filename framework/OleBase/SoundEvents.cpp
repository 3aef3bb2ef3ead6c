// Sound-event registration in both registry layouts, and the stops of sound and flashing.
#include "framework/OleBase/SoundEvents.h"

#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/user/WinUser.h"

UINT g_nFlashTimer = 0;

namespace {

// String module texts: the folder of the suite's extensions and, below it, the sounds folder.
const UINT IDS_EXTENSIONS_FOLDER = 21;
const UINT IDS_SOUNDS_FOLDER = 28;

} // namespace

void RegisterSoundEvent(const CString& strEvent, const CString& strLabel, const CString& strDefaultFile) {
    CString strFile = strDefaultFile;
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
            scheme.CreateSubKey(pszScheme);
            if (!strFile.IsEmpty())
                scheme.WriteDefaultString(strFile);
        }
        CRegistryKey label(HKEY_CURRENT_USER, "AppEvents\\EventLabels\\" + strEventKey);
        label.WriteDefaultString(strLabel);
    } else {
        CRegistryKey sounds(HKEY_CURRENT_USER, "Control Panel\\Sounds");
        if (!sounds.ValueExists(strEventKey))
            sounds.WriteString(strEventKey, strFile + "," + strSuite + " " + strLabel);
    }
}

void StopSound() {
    // No sound is ever started yet: the platform's sound player (sndPlaySound) is still to come, and
    // this is where it will be told to stop.
}

void StopFlashing() {
    if (g_nFlashTimer != 0) {
        KillTimer(nullptr, g_nFlashTimer);
        g_nFlashTimer = 0;
    }
}
