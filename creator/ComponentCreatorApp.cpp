// CComponentCreatorApp: the component creator's registration runs and its wizard run.
#include "creator/ComponentCreatorApp.h"

#include "creator/ComponentTitlePage.h"
#include "creator/ComponentTypePage.h"
#include "creator/ComponentUrlPage.h"
#include "creator/NewComponentFile.h"
#include "creator/res/CreatorResources.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/PropSht/WizardSheet.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBox.h"

namespace {

// ID_HELP: F1 help, which the class library's handler serves.
constexpr UINT kIdHelp = 57669;

// A string that cannot be loaded comes back empty; RegisterProgram and Unregister test for that
// before they use it as a key name.
CString LoadCreatorString(UINT nID) {
    char szText[256] = "";
    LoadString(AfxGetCreatorResources(), nID, szText, sizeof szText);
    return CString(szText);
}

// A null name writes the key's default value. The size includes the terminating null, as REG_SZ
// data should: "abc" is stored as 4 bytes.
BOOL SetString(HKEY hKey, const char* pszName, const CString& strValue) {
    return RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.GetString()),
                         static_cast<DWORD>(strValue.GetLength() + 1)) == ERROR_SUCCESS;
}

// A created or opened key that is closed on every way out.
class CKeyHolder {
public:
    CKeyHolder(HKEY hParent, const CString& strName) {
        // Opens the key if it exists and otherwise creates it with any missing parents, so
        // WriteClass gets "shell\open\command" from a single call. After a failure Get() is null,
        // which callers must check.
        if (RegCreateKeyEx(hParent, strName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &m_hKey, nullptr) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CKeyHolder() {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    // A copy would close the same handle a second time.
    CKeyHolder(const CKeyHolder&) = delete;
    CKeyHolder& operator=(const CKeyHolder&) = delete;
    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// Step 3 of the registration: the extension's type and its New-menu entry.
BOOL WriteExtension(HKEY hExtension, const CString& strProgId, const CString& strProgramPath) {
    if (!SetString(hExtension, nullptr, strProgId))
        return FALSE;
    // The shell puts the new file's path in place of %1, and that path is what InitInstance later
    // finds on the command line.
    CKeyHolder shellNew(hExtension, "ShellNew");
    return shellNew.Get() && SetString(shellNew.Get(), "Command", strProgramPath + " %1") &&
           SetString(shellNew.Get(), "NullFile", CString());
}

// Step 6: the class's name and its open command, which carries no file.
BOOL WriteClass(HKEY hClass, const CString& strTypeName, const CString& strProgramPath) {
    if (!SetString(hClass, nullptr, strTypeName))
        return FALSE;
    // Run as written, the program gets an empty command line, which ClassifyCommandLine takes as a
    // request to register.
    CKeyHolder command(hClass, "shell\\open\\command");
    return command.Get() && SetString(command.Get(), nullptr, strProgramPath);
}

} // namespace

BEGIN_MESSAGE_MAP(CComponentCreatorApp, CWinApp)
ON_COMMAND(kIdHelp, OnHelp)
END_MESSAGE_MAP()

CComponentCreatorApp::CComponentCreatorApp() : CWinApp("orv") {
    AfxGetCreatorResources();
}

void CComponentCreatorApp::OnHelp() {
    WinHelp(0, HELP_CONTENTS);
}

void CComponentCreatorApp::LoadSwitchWords(CString& strInstall, CString& strUninstall) {
    // Cleared first, so that the early return below leaves two empty words instead of the caller's
    // old values.
    strInstall.Empty();
    strUninstall.Empty();
    HMODULE hModule = LoadLibrary("resources.dll");
    if (!hModule) {
        TRACE("orv: resources.dll not found; the switch words match nothing\n");
        return;
    }
    char szWord[257];
    // LoadString returns the number of characters copied, 0 when the string is missing.
    if (LoadString(hModule, 5, szWord, sizeof szWord) > 0)
        strInstall = szWord;
    if (LoadString(hModule, 6, szWord, sizeof szWord) > 0)
        strUninstall = szWord;
    FreeLibrary(hModule);
}

CComponentCreatorApp::RunKind CComponentCreatorApp::ClassifyCommandLine(const CString& strCmdLine,
                                                                        const CString& strInstall,
                                                                        const CString& strUninstall) {
    if (strCmdLine.IsEmpty())
        return runRegister;
    // Without the test for an empty word, a missing string would make a lone "/" register the
    // program. The whole command line must match: if the word were "install", "/INSTALL" would
    // register, but "/install x" would go to the wizard as a file name.
    if (!strInstall.IsEmpty() && strCmdLine.CompareNoCase("/" + strInstall) == 0)
        return runRegister;
    if (!strUninstall.IsEmpty() && strCmdLine.CompareNoCase("/" + strUninstall) == 0)
        return runUnregister;
    return runWizard;
}

BOOL CComponentCreatorApp::Register() {
    char szPath[MAX_PATH * 4];
    const DWORD dwLength = GetModuleFileName(nullptr, szPath, sizeof szPath);
    // A path that does not fit is cut to the buffer, so a length that fills it cannot be trusted.
    // With MAX_PATH at 260 the buffer has 1040 bytes, and lengths from 1039 up are refused.
    if (dwLength == 0 || dwLength >= sizeof szPath - 1) {
        TRACE("orv: the program's path is unknown; nothing registered\n");
        return FALSE;
    }
    return RegisterProgram(CString(szPath));
}

BOOL CComponentCreatorApp::RegisterProgram(const CString& strProgramPath) {
    const CString strExtension = LoadCreatorString(IDS_ORV_EXTENSION);
    const CString strProgId = LoadCreatorString(IDS_ORV_PROGID);
    const CString strTypeName = LoadCreatorString(IDS_ORV_TYPENAME);
    // Checked before the first write, so a missing string leaves the registry as it was and needs
    // no cleanup.
    if (strProgramPath.IsEmpty() || strExtension.IsEmpty() || strProgId.IsEmpty() || strTypeName.IsEmpty())
        return FALSE;
    BOOL bWritten = FALSE;
    {
        // The inner block closes this key before the next one is written and before Unregister may
        // delete it.
        CKeyHolder extension(HKEY_CLASSES_ROOT, strExtension);
        bWritten = extension.Get() && WriteExtension(extension.Get(), strProgId, strProgramPath);
    }
    if (bWritten) {
        CKeyHolder progId(HKEY_CLASSES_ROOT, strProgId);
        bWritten = progId.Get() && WriteClass(progId.Get(), strTypeName, strProgramPath);
    }
    if (!bWritten) {
        // Whatever got written goes again, so the shell never sees half a registration.
        TRACE("orv: registration failed; removing its entries\n");
        Unregister();
        return FALSE;
    }
    // The desktop has no New menu: its copy of the type opens a file with the New-menu command, so an
    // empty component file made there runs the wizard, and any other file is refused.
    CDesktopMirror::WriteDocumentType(strProgId, strTypeName, strExtension, strProgramPath, "");
    // Reports the registry writes only; the outcome of the desktop copy does not enter into it.
    return TRUE;
}

void CComponentCreatorApp::Unregister() {
    const CString strProgId = LoadCreatorString(IDS_ORV_PROGID);
    if (!strProgId.IsEmpty())
        CDesktopMirror::Remove(strProgId);
    CRegistryKey root(HKEY_CLASSES_ROOT, CString());
    for (UINT nID : {IDS_ORV_EXTENSION, IDS_ORV_PROGID}) {
        const CString strName = LoadCreatorString(nID);
        // The existence test lets this run after a registration that stopped halfway, or when
        // nothing is registered. The test for an empty name keeps the deletion away from the root
        // key itself.
        if (!strName.IsEmpty() && root.SubKeyExists(strName))
            root.DeleteSubKey(strName);
    }
}

BOOL CComponentCreatorApp::InitInstance() {
    CString strInstall, strUninstall;
    LoadSwitchWords(strInstall, strUninstall);
    const CString strCmdLine(m_lpCmdLine ? m_lpCmdLine : "");
    switch (ClassifyCommandLine(strCmdLine, strInstall, strUninstall)) {
    case runRegister:
        // The result is dropped: a failed registration shows up only in the trace output.
        Register();
        return FALSE;
    case runUnregister:
        Unregister();
        return FALSE;
    case runWizard:
        break;
    }

    // Only the empty file the shell made is ours: anything else on the command line stays untouched.
    CNewComponentFile file(CNewComponentFile::PathFromCommandLine(strCmdLine));
    // Tested before any page appears, so a file with content of its own gets the message and is
    // neither renamed nor deleted.
    if (!file.IsEmptyNewFile()) {
        CString strText;
        // The loaded text is used as the format, so it may hold one %s for the path and no other
        // conversion.
        strText.Format(LoadCreatorString(IDS_ORV_NOT_NEW_FILE), file.GetPath().GetString());
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Everything but Finish lands here, including the -1 of a page that could not be added, so an
    // abandoned wizard does not leave the empty file behind. After Finish the file has normally
    // been renamed by the title page, while this object was made with the old path.
    if (RunWizard(file.GetPath()) != 1)
        file.DeleteIfEmpty();
    return FALSE;
}

int CComponentCreatorApp::RunWizard(const CString& strPath) {
    // Later pages keep pointers to earlier ones, and the sheet is given pointers to all three.
    // This order of declaration destroys the sheet first and the type page last.
    CComponentTypePage typePage(strPath);
    CComponentUrlPage urlPage(strPath, &typePage);
    CComponentTitlePage titlePage(strPath, &typePage, &urlPage);
    CWizardSheet sheet(nullptr);
    if (!sheet.AddPage(&typePage) || !sheet.AddPage(&urlPage) || !sheet.AddPage(&titlePage))
        return -1;
    return static_cast<int>(sheet.DoModal());
}
