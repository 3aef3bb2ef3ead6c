// Transfer notification by the "General" values, the history hand-off and the opening of a download.
#include "framework/Notify/TransferNotify.h"

#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SoundEvents.h"
#include "framework/Summary/SummaryWnd.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/sound/Sound.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

DWORD GeneralFlag(const char* pszName) {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    return general.ReadDWORD(pszName);
}

// Names the desktop or Windows would run rather than open as data.
const char* const g_apszProgramExtensions[] = {
    "exe",      "com",     "bat", "cmd", "pif", "scr", "lnk",  "msi", "vbs", "vbe", "js",  "jse",
    "wsf",      "wsh",     "hta", "cpl", "jar", "sh",  "bash", "csh", "ksh", "zsh", "run", "bin",
    "appimage", "desktop", "py",  "pl",  "rb",  "php", "deb",  "rpm", "ps1", "reg", "elf", "out"};

std::string Extension(const std::string& strName) {
    size_t nSep = strName.find_last_of("\\/");
    size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos || (nSep != std::string::npos && nDot < nSep))
        return std::string();
    std::string strExt = strName.substr(nDot + 1);
    // Trailing dots and blanks are dropped by Windows, so "a.exe." is still a program.
    while (!strExt.empty() && (strExt.back() == '.' || strExt.back() == ' '))
        strExt.pop_back();
    std::transform(strExt.begin(), strExt.end(), strExt.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return strExt;
}

// Program types by content, for names that hide what they are.
const char* const g_apszProgramTypes[] = {"application/x-executable",
                                          "application/x-sharedlib",
                                          "application/x-shellscript",
                                          "application/x-desktop",
                                          "application/x-ms-dos-executable",
                                          "application/x-msdownload",
                                          "application/vnd.microsoft.portable-executable",
                                          "application/x-msi",
                                          "application/x-ms-shortcut",
                                          "application/x-java-archive",
                                          "application/x-perl",
                                          "application/x-python",
                                          "text/x-python"};

bool IsProgramType(const CString& strPath) {
    const std::string strType = AfxGetFileMimeType(strPath);
    for (const char* pszType : g_apszProgramTypes)
        if (AfxMimeTypeInherits(strType.c_str(), pszType))
            return true;
    return false;
}

// TRUE when the file begins with "#!", the line that names a script's interpreter.
bool BeginsWithInterpreterLine(const CString& strPath) {
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return false;
    char achHead[2] = {};
    try {
        return file.Read(achHead, sizeof achHead) == sizeof achHead && achHead[0] == '#' && achHead[1] == '!';
    } catch (const CFileException&) {
        return false;
    }
}

} // namespace

BOOL IsExecutableFile(const CString& strPath) {
    std::string strName(static_cast<const char*>(strPath));
    std::string strBase = strName;
    while (!strBase.empty() && (strBase.back() == '.' || strBase.back() == ' '))
        strBase.pop_back();
    const std::string strExt = Extension(strBase);
    for (const char* pszExt : g_apszProgramExtensions)
        if (strExt == pszExt)
            return TRUE;

    const DWORD dwAttributes = GetFileAttributes(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // An execute right, an ELF program, or "MZ", which opens every DOS and Windows program.
    DWORD dwBinaryType = 0;
    if (GetBinaryType(strPath, &dwBinaryType))
        return TRUE;
    if (!(dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
        BeginsWithInterpreterLine(strPath))
        return TRUE;
    return IsProgramType(strPath) ? TRUE : FALSE;
}

BOOL OpenWithAssociatedProgram(const CString& strPath) {
    if (strPath.IsEmpty())
        return FALSE;
    const DWORD dwAttributes = GetFileAttributes(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES ||
        (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return FALSE;
    const HINSTANCE hResult = ShellExecute(nullptr, nullptr, strPath, nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<uintptr_t>(hResult) > 32 ? TRUE : FALSE;
}

FileOpenerStarter SetFileOpenerStarter(FileOpenerStarter fnStarter) {
    return AfxSetShellOpenerStarter(std::move(fnStarter));
}

void NotifyUser(const CString& strEvent, BOOL bSoundAlways, BOOL bLastOfBatch) {
    const BOOL bNotify = GeneralFlag("NotifyAfterEach") != 0 || bLastOfBatch;
    if (bNotify) {
        if (GeneralFlag("NotifyRestoreApp") != 0)
            BringMainWindowToFront();
        else if (GeneralFlag("NotifyFlashIcon") != 0)
            FlashMainWindow();
    }
    // A sound that cannot be played is not reported.
    if ((bSoundAlways || bNotify) && GeneralFlag("NotifyPlaySound") != 0)
        PlaySoundEvent(strEvent, FALSE);
}

void NotifyTransferComplete(const CString& strPath, BOOL bDownload, BOOL bLastOfBatch) {
    NotifyUser(bDownload ? "DownloadComplete" : "UploadComplete", FALSE, bLastOfBatch);
    AddToTransferHistory(strPath);
    // A downloaded program is never started on its own, whatever the user allowed.
    if (GeneralFlag("AutoLaunchDownload") != 0 && bDownload && !strPath.IsEmpty() &&
        !IsExecutableFile(strPath))
        OpenWithAssociatedProgram(strPath);
}

void NotifyTransferFailed(const CString& strPath, BOOL bLastOfBatch) {
    NotifyUser("TransferFailed", TRUE, bLastOfBatch);
    AddToTransferHistory(strPath);
}

void AddToTransferHistory(const CString& strPath) {
    if (GeneralFlag("DisplayTransferHistory") == 0)
        return;
    CWinApp* pApp = AfxGetApp();
    auto* pFrame = pApp ? dynamic_cast<CFrameWnd*>(pApp->m_pMainWnd) : nullptr;
    auto* pDoc = pFrame ? dynamic_cast<COleBaseDoc*>(pFrame->GetActiveDocument()) : nullptr;
    if (!pDoc)
        return;
    if (!pDoc->m_pSummaryWnd) {
        // The window owns itself: it deletes itself when it is destroyed.
        pDoc->m_pSummaryWnd = new CSummaryWnd;
        // A window that failed has taken its object with it; the next transfer tries again.
        if (!pDoc->m_pSummaryWnd->CreateSummary())
            return;
    }
    if (!strPath.IsEmpty())
        pDoc->m_pSummaryWnd->AddTransfer(strPath);
}
