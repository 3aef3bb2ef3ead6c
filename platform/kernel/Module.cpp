// Modules loaded by name through dlopen, the program's own module, and their string and dialog tables.
#include "platform/kernel/Module.h"

#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The record behind an HMODULE; its address is the handle value. A loaded library has m_pHandle
// and a path, a registered table has only m_pTable, and the program's own record keeps all its
// defaults.
struct CModule {
    void* m_pHandle = nullptr; // dlopen handle; null for the program and for registered tables
    std::string m_strHostPath; // empty for the program and for registered tables
    const ORV_RESOURCE_TABLE* m_pTable = nullptr;
    // For a loaded library this equals the number of dlopen calls not yet given back; a new record
    // starts with the one that made it.
    int m_nRefs = 1;
};

// Module state lives on the heap and is never destroyed: the string module is loaded while the
// application object, the first global, is constructed, and freed while it is destroyed, so this
// state must exist before and after every other global.
struct CModuleState {
    // Guards both containers and the counts of the records in them. It is not recursive, so code
    // that runs while it is held must not call the public functions here.
    std::mutex m_mutex;
    // Recognised by its address alone and not a member of m_modules, so it is neither counted nor
    // deleted.
    CModule m_program;
    std::set<CModule*> m_modules;       // loaded libraries and registered tables
    std::vector<CModule*> m_registered; // registered tables in registration order
};

// The local static is set up once, on the first call, even when several threads arrive together;
// only the pointer is static, so no destructor runs at exit.
CModuleState& State() {
    static CModuleState* pState = new CModuleState;
    return *pState;
}

HMODULE ToHandle(CModule* pModule) {
    return reinterpret_cast<HMODULE>(pModule);
}

// The module behind a handle, or null for one that is unknown or freed. Caller holds the mutex.
CModule* FindModule(CModuleState& state, HMODULE hModule) {
    // The handle is only compared, not dereferenced, until it is known to be in the set, so a
    // stale or made-up value gives null instead of a bad read.
    CModule* pModule = reinterpret_cast<CModule*>(hModule);
    if (pModule == &state.m_program)
        return pModule;
    return state.m_modules.count(pModule) != 0 ? pModule : nullptr;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool EndsWithNoCase(const std::string& str, const char* pszEnd) {
    const size_t n = std::strlen(pszEnd);
    return str.size() >= n && EqualNoCase(str.substr(str.size() - n), pszEnd);
}

// The path of the running executable, or an empty string on failure. readlink writes no
// terminator, so the string is built from the returned length.
std::string ProgramHostPath() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
}

// "/opt/app/run" gives "/opt/app", while "/run" gives "/" rather than an empty string, which
// FindInFolder would take as no folder.
std::string ProgramFolder() {
    const std::string strPath = ProgramHostPath();
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash == 0 ? 1 : nSlash);
}

// The shared-library file name for a Windows module name: "Resources.dll" is "libResources.so".
std::string SharedObjectName(const std::string& strName) {
    // Names already in host form, such as "libfoo.so" or "libfoo.so.1", pass unchanged. Other
    // names keep their letter case here; FindInFolder makes up for a difference in case.
    if (EndsWithNoCase(strName, ".so") || strName.find(".so.") != std::string::npos)
        return strName;
    std::string strBase = strName;
    if (EndsWithNoCase(strBase, ".dll"))
        strBase.erase(strBase.size() - 4);
    return "lib" + strBase + ".so";
}

// The file in the folder whose name matches, the exact spelling first, else ignoring letter case.
std::string FindInFolder(const std::string& strFolder, const std::string& strFile) {
    // Callers rely on this to drop folders that could not be worked out, such as a failed
    // ProgramFolder or a path on another drive; otherwise the search would go to the root.
    if (strFolder.empty())
        return std::string();
    const std::string strExact = strFolder + "/" + strFile;
    if (access(strExact.c_str(), R_OK) == 0)
        return strExact;
    std::string strFound;
    if (DIR* pDir = opendir(strFolder.c_str())) {
        // readdir gives no fixed order, so among names that differ only in case the first one
        // listed wins. The name is copied into strFound before closedir ends the life of the
        // entry.
        while (const dirent* pEntry = readdir(pDir)) {
            if (EqualNoCase(pEntry->d_name, strFile)) {
                strFound = strFolder + "/" + pEntry->d_name;
                break;
            }
        }
        closedir(pDir);
    }
    return strFound;
}

// Asks the loader for the absolute path it really used, which matters when dlopen got a bare file
// name and searched for it. Otherwise the name passed to dlopen is kept. GetModuleHandle and
// GetModuleFileName depend on this path.
std::string LoadedPath(void* pHandle, const std::string& strFallback) {
    link_map* pMap = nullptr;
    if (dlinfo(pHandle, RTLD_DI_LINKMAP, &pMap) == 0 && pMap != nullptr && pMap->l_name != nullptr &&
        pMap->l_name[0] == '/')
        return pMap->l_name;
    return strFallback;
}

// An entry with a null text is passed over, so a later entry with the same id and a text can still
// be found. FindById has no such test.
const ORV_STRINGENTRY* FindString(const ORV_RESOURCE_TABLE* pTable, UINT uID) {
    if (pTable == nullptr)
        return nullptr;
    for (int i = 0; i < pTable->nStrings; ++i)
        if (pTable->pStrings[i].nID == uID && pTable->pStrings[i].pszText != nullptr)
            return &pTable->pStrings[i];
    return nullptr;
}

// The entry of a table's list with the id, or null.
template <class T> const T* FindById(const T* pItems, int nItems, UINT nID) {
    for (int i = 0; pItems && i < nItems; ++i)
        if (pItems[i].nID == nID)
            return &pItems[i];
    return nullptr;
}

// This and the two finders below share one signature so that FindResource can take any of them as
// its function pointer.
const ORV_DLGTEMPLATE* FindDialog(const ORV_RESOURCE_TABLE* pTable, UINT nID) {
    return pTable ? FindById(pTable->pDialogs, pTable->nDialogs, nID) : nullptr;
}

const ORV_MENUTEMPLATE* FindMenu(const ORV_RESOURCE_TABLE* pTable, UINT nID) {
    return pTable ? FindById(pTable->pMenus, pTable->nMenus, nID) : nullptr;
}

const ORV_ACCELTABLE* FindAccel(const ORV_RESOURCE_TABLE* pTable, UINT nID) {
    return pTable ? FindById(pTable->pAccelTables, pTable->nAccelTables, nID) : nullptr;
}

// The tables a handle stands for: its own, or for the program every table registered in process.
std::vector<const ORV_RESOURCE_TABLE*> TablesOf(CModuleState& state, CModule* pModule) {
    std::vector<const ORV_RESOURCE_TABLE*> tables;
    // Registration order decides between tables that use the same id. Tables of loaded libraries
    // are not included; they are reached only through their own handles.
    if (pModule == &state.m_program) {
        for (CModule* pRegistered : state.m_registered)
            tables.push_back(pRegistered->m_pTable);
    } else if (pModule->m_pTable != nullptr) {
        tables.push_back(pModule->m_pTable);
    }
    return tables;
}

// The mail library that ORVANTA_MAPI_LIBRARY names in place of "MAPI32.DLL" (a test's recording
// stand-in); empty for every other name and without the variable.
std::string MailLibraryOverride(const std::string& strName) {
    // The whole name must match, in any letter case, so a name with a folder in front is not
    // overridden.
    if (!EqualNoCase(strName, "MAPI32.DLL") && !EqualNoCase(strName, "MAPI32"))
        return std::string();
    const char* pszOverride = std::getenv("ORVANTA_MAPI_LIBRARY");
    return pszOverride && *pszOverride ? std::string(pszOverride) : std::string();
}

// The folders of $PATH, in order; an empty entry is the current folder.
std::vector<std::string> PathFolders() {
    std::vector<std::string> folders;
    const char* pszPath = std::getenv("PATH");
    std::string strPath = pszPath ? pszPath : "";
    size_t nStart = 0;
    // An unset PATH gives no folders, while one that is set but empty gives ".". For example
    // "/usr/bin::/bin" gives "/usr/bin", "." and "/bin".
    while (pszPath) {
        const size_t nEnd = strPath.find(':', nStart);
        // For the last entry nEnd is npos; the huge count that results is cut by substr to the
        // rest of the string.
        const std::string strFolder = strPath.substr(nStart, nEnd - nStart);
        folders.push_back(strFolder.empty() ? "." : strFolder);
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
    return folders;
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

} // namespace

// Works out a host folder and file name, opens the file with dlopen, then finds or creates the
// record for the dlopen handle. Each successful call needs its own FreeLibrary.
HMODULE LoadLibrary(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Must live until the function returns, because lpLibFileName may point into it from here on.
    const std::string strOverride = MailLibraryOverride(lpLibFileName);
    if (!strOverride.empty())
        lpLibFileName = strOverride.c_str();
    std::string strName(lpLibFileName);
    std::vector<std::string> folders;
    // A drive without a slash, as in "Z:x.dll", also counts as a folder and so keeps the loader's
    // search path out.
    const bool bHasFolder =
        strName.find_first_of("\\/") != std::string::npos || AfxHasDriveLetter(lpLibFileName);
    if (bHasFolder) {
        std::string strHost;
        // Replaces the path error that AfxHostPath sets, so callers see one error for every module
        // that cannot be found.
        if (!AfxHostPath(lpLibFileName, strHost)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        const size_t nSlash = strHost.rfind('/');
        // "Z:\opt\My.dll" becomes folder "/opt" and name "My.dll", which then turns into
        // "libMy.so".
        folders.push_back(nSlash == std::string::npos ? "." : strHost.substr(0, nSlash == 0 ? 1 : nSlash));
        strName = nSlash == std::string::npos ? strHost : strHost.substr(nSlash + 1);
    } else {
        folders.push_back(ProgramFolder());
    }
    const std::string strFile = SharedObjectName(strName);

    std::string strPath;
    for (const std::string& strFolder : folders) {
        strPath = FindInFolder(strFolder, strFile);
        if (!strPath.empty())
            break;
    }
    // Without a folder of its own, the loader's search path has the last word.
    const std::string strOpen = !strPath.empty() ? strPath : (bHasFolder ? std::string() : strFile);
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the global lookup. The mutex is not held yet, so
    // initialisers that run inside dlopen can call the module functions without a deadlock.
    void* pHandle = strOpen.empty() ? nullptr : dlopen(strOpen.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pHandle == nullptr) {
        const char* pszError = dlerror();
        TRACE("LoadLibrary(%s): %s\n", lpLibFileName, pszError ? pszError : "not found");
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    // dlopen returns the same handle for a library that is already open, even under another name,
    // so handles are compared rather than paths.
    for (CModule* pModule : state.m_modules) {
        if (pModule->m_pHandle == pHandle) {
            // dlopen counted this load as well; FreeLibrary gives each one back.
            ++pModule->m_nRefs;
            return ToHandle(pModule);
        }
    }
    auto* pModule = new CModule;
    pModule->m_pHandle = pHandle;
    pModule->m_strHostPath = LoadedPath(pHandle, strOpen);
    // The entry point is optional: a library without it still serves GetProcAddress but has no
    // resources. It is called with the mutex held, so it must not call back into the functions of
    // this module.
    if (auto pfnEntry = reinterpret_cast<ORV_RESOURCE_ENTRY>(dlsym(pHandle, ORV_RESOURCE_ENTRY_NAME)))
        pModule->m_pTable = pfnEntry();
    state.m_modules.insert(pModule);
    return ToHandle(pModule);
}

// Gives back one load. The handle stays valid until the count reaches zero, after which FindModule
// no longer knows it.
BOOL FreeLibrary(HMODULE hLibModule) {
    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    CModule* pModule = FindModule(state, hLibModule);
    if (pModule == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The program cannot be unloaded, so freeing its handle succeeds without doing anything.
    if (pModule == &state.m_program)
        return TRUE;
    // Done on every call, not just the last, because every LoadLibrary made its own dlopen: two
    // loads need two dlclose calls before the library can go.
    if (pModule->m_pHandle != nullptr)
        dlclose(pModule->m_pHandle);
    if (--pModule->m_nRefs == 0) {
        // The erase from m_registered does nothing for a loaded library. Only the record is
        // deleted; a registered table still belongs to whoever registered it.
        state.m_modules.erase(pModule);
        std::erase(state.m_registered, pModule);
        delete pModule;
    }
    return TRUE;
}

void* GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // Win32 can pass an ordinal as a small integer in the pointer; it is refused before anything
    // reads it as a string.
    if (lpProcName == nullptr || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    CModule* pModule = FindModule(state, hModule);
    if (pModule == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* pProc = nullptr;
    // RTLD_DEFAULT searches the program and the libraries in its global scope, which excludes
    // those LoadLibrary opened with RTLD_LOCAL. A registered table has no dlopen handle, so it
    // ends with ERROR_PROC_NOT_FOUND.
    if (pModule == &state.m_program)
        pProc = dlsym(RTLD_DEFAULT, lpProcName);
    else if (pModule->m_pHandle != nullptr)
        pProc = dlsym(pModule->m_pHandle, lpProcName);
    if (pProc == nullptr)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return pProc;
}

HMODULE GetModuleHandle(LPCSTR lpModuleName) {
    CModuleState& state = State();
    // No lock is needed, since the program's record never moves and only its address is taken.
    if (lpModuleName == nullptr)
        return ToHandle(&state.m_program);
    std::string strName(lpModuleName);
    // Only the file name counts: "Z:\opt\Resources.dll" is looked up as "libResources.so",
    // whatever folder the library was loaded from.
    const size_t nSlash = strName.find_last_of("\\/");
    if (nSlash != std::string::npos)
        strName.erase(0, nSlash + 1);
    const std::string strFile = SharedObjectName(strName);
    std::lock_guard lock(state.m_mutex);
    for (CModule* pModule : state.m_modules) {
        const std::string& strPath = pModule->m_strHostPath;
        const size_t nFileStart = strPath.rfind('/');
        // Registered tables have an empty path and so cannot be found by name; only the handle
        // from AfxRegisterResourceTable reaches them.
        if (!strPath.empty() &&
            EqualNoCase(strPath.substr(nFileStart == std::string::npos ? 0 : nFileStart + 1), strFile))
            return ToHandle(pModule);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    CModuleState& state = State();
    std::string strHost;
    {
        // The path is copied inside this scope, so the rest works without the lock and is
        // unaffected if another thread frees the module.
        std::lock_guard lock(state.m_mutex);
        CModule* pModule = hModule == nullptr ? &state.m_program : FindModule(state, hModule);
        if (pModule == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        strHost = pModule->m_strHostPath; // registered tables live in the program
    }
    if (strHost.empty())
        strHost = ProgramHostPath();
    if (strHost.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string strPath = AfxWindowsPath(strHost);
    // Equal sizes are already too small because of the terminator. A path of 10 characters needs
    // nSize 11; with 10, the first 9 are copied and 10 is returned.
    if (strPath.size() >= nSize) {
        // Win32 cuts the name, terminates it and reports the full buffer.
        std::memcpy(lpFilename, strPath.c_str(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, strPath.c_str(), strPath.size() + 1);
    return static_cast<DWORD>(strPath.size());
}

// Each call makes a new record, even for a table already registered, and each handle is released
// by its own FreeLibrary. The table is referenced, not copied.
HMODULE AfxRegisterResourceTable(const ORV_RESOURCE_TABLE* pTable) {
    if (pTable == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    auto* pModule = new CModule;
    pModule->m_pTable = pTable;
    state.m_modules.insert(pModule);
    state.m_registered.push_back(pModule);
    return ToHandle(pModule);
}

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (lpBuffer == nullptr || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Emptied before the module is looked up, so a failure from here on leaves the caller an empty
    // string.
    lpBuffer[0] = '\0';
    // Null does not stand for the program here, unlike in GetModuleFileName; pass
    // GetModuleHandle(nullptr) for that.
    if (hInstance == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    CModule* pModule = FindModule(state, hInstance);
    if (pModule == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The lock is held until the text is copied, so a FreeLibrary on another thread cannot unload
    // the library that owns it meanwhile.
    for (const ORV_RESOURCE_TABLE* pTable : TablesOf(state, pModule)) {
        if (const ORV_STRINGENTRY* pEntry = FindString(pTable, uID)) {
            // One place is kept for the terminator: "Welcome" into a buffer of 5 gives "Welc" and
            // returns 4. The cut counts bytes.
            const size_t nLength =
                std::min(std::strlen(pEntry->pszText), static_cast<size_t>(cchBufferMax - 1));
            std::memcpy(lpBuffer, pEntry->pszText, nLength);
            lpBuffer[nLength] = '\0';
            return static_cast<int>(nLength);
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

namespace {

// The first table of the module that holds resource nID, by the finder given.
template <class T>
const T* FindResource(HINSTANCE hInstance, UINT nID, const T* (*pfnFind)(const ORV_RESOURCE_TABLE*, UINT)) {
    if (hInstance == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    CModuleState& state = State();
    std::lock_guard lock(state.m_mutex);
    CModule* pModule = FindModule(state, hInstance);
    if (pModule == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The result points into the module's own table and outlives the lock, so the caller must keep
    // the module loaded for as long as it uses the resource.
    for (const ORV_RESOURCE_TABLE* pTable : TablesOf(state, pModule))
        if (const T* pFound = pfnFind(pTable, nID))
            return pFound;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

} // namespace

// The finder passed in fixes the template's type, so the three lookups share their locking, search
// order and error codes.
const ORV_DLGTEMPLATE* FindDialogTemplate(HINSTANCE hInstance, UINT nID) {
    return FindResource(hInstance, nID, &FindDialog);
}

const ORV_MENUTEMPLATE* FindMenuTemplate(HINSTANCE hInstance, UINT nID) {
    return FindResource(hInstance, nID, &FindMenu);
}

const ORV_ACCELTABLE* FindAcceleratorTable(HINSTANCE hInstance, UINT nID) {
    return FindResource(hInstance, nID, &FindAccel);
}

// Tries three cases in turn: the mail library override, a name with its own folder or drive, which
// is only checked for existence, and a bare name, which is searched for in a list of folders.
DWORD SearchPath(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength, LPSTR lpBuffer,
                 LPSTR* lpFilePart) {
    if (lpFileName == nullptr || *lpFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string strName(lpFileName);
    const size_t nLastSlash = strName.find_last_of("\\/");
    // Only the last part of the name is tested for a dot: "Z:\dir.d\tool" with ".exe" becomes
    // "Z:\dir.d\tool.exe", but "tool.txt" stays as it is.
    const std::string strLast = nLastSlash == std::string::npos ? strName : strName.substr(nLastSlash + 1);
    if (lpExtension != nullptr && *lpExtension != '\0' && strLast.find('.') == std::string::npos)
        strName += lpExtension;

    std::string strFound;
    // Once the variable applies it decides the result: if its file is unreadable the search ends
    // as not found, without trying the folders.
    if (const std::string strOverride = MailLibraryOverride(strName); !strOverride.empty()) {
        if (access(strOverride.c_str(), R_OK) == 0)
            strFound = strOverride;
    } else if (strName.find_first_of("\\/") != std::string::npos || AfxHasDriveLetter(strName.c_str())) {
        std::string strHost;
        if (AfxHostPath(strName.c_str(), strHost) && access(strHost.c_str(), F_OK) == 0)
            strFound = strHost;
    } else {
        std::vector<std::string> folders;
        if (lpPath != nullptr) {
            const std::string strList(lpPath);
            // The last entry sets nStart to size + 1, which ends the loop: "a;b" starts at 0, then
            // 2, then stops at 4. An empty list adds no folder.
            for (size_t nStart = 0; nStart <= strList.size();) {
                const size_t nEnd = std::min(strList.find(';', nStart), strList.size());
                const std::string strFolder = strList.substr(nStart, nEnd - nStart);
                if (!strFolder.empty())
                    folders.push_back(AfxHostPath(strFolder.c_str()));
                nStart = nEnd + 1;
            }
        } else {
            // The order is the search priority. A folder that could not be determined is empty,
            // and FindInFolder skips it.
            folders = {ProgramFolder(), CurrentFolder()};
            for (const std::string& strFolder : PathFolders())
                folders.push_back(strFolder);
        }
        // A module is looked for as LoadLibrary would load it.
        const std::string strFile = EndsWithNoCase(strName, ".dll") ? SharedObjectName(strName) : strName;
        // Folder order comes before spelling: a match in another letter case in an early folder
        // wins over an exact one further on.
        for (const std::string& strFolder : folders) {
            strFound = FindInFolder(strFolder, strFile);
            if (!strFound.empty())
                break;
        }
    }
    if (strFound.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::string strPath = AfxWindowsPath(strFound);
    // The size returned here counts the terminator, the length returned on success does not.
    // "Z:\a.txt" gives 9 for a buffer of 8 and 8 for a buffer of 9, so a result below
    // nBufferLength means the path was copied. Otherwise neither lpBuffer nor lpFilePart is
    // written.
    if (lpBuffer == nullptr || strPath.size() >= nBufferLength)
        return static_cast<DWORD>(strPath.size() + 1);
    std::memcpy(lpBuffer, strPath.c_str(), strPath.size() + 1);
    // Points into the caller's own buffer: for "Z:\tmp\a.txt" it is lpBuffer + 7, the start of
    // "a.txt".
    if (lpFilePart != nullptr) {
        const size_t nSlash = strPath.rfind('\\');
        *lpFilePart = lpBuffer + (nSlash == std::string::npos ? 0 : nSlash + 1);
    }
    return static_cast<DWORD>(strPath.size());
}
