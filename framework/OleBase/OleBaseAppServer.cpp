// COleBaseApp: the OLE server and shell registration of the program's document template.
#include "framework/OleBase/OleBaseApp.h"

#include "framework/OleBase/AccelTable.h"
#include "framework/OleBase/OleBaseFrame.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteModule.h"
#include "platform/classlib/AuxData.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/DocTemplate.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Menu.h"
#include "platform/ole/DesktopMirror.h"
#include "platform/ole/OleRegistry.h"

#include <cctype>
#include <memory>
#include <string>

// A program that defines no class id of its own registers under the null one.
__attribute__((weak)) extern const CLSID clsid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

enum : UINT { IDS_SWITCH_FILE = 3, IDS_SAVE_COPY_AS = 27 };

// Windows 3.50: the version below which the shell command's path goes without quotes.
const DWORD kWinVerNoQuotes = 0x332;
const DWORD kWinVerQuotes = 0x333;

CString DocString(CDocTemplate* pTemplate, CDocTemplate::DocStringIndex index) {
    CString str;
    pTemplate->GetDocString(str, index);
    return str;
}

CString ProgramPath() {
    char szPath[1024] = {};
    GetModuleFileName(nullptr, szPath, sizeof szPath);
    return CString(szPath);
}

// An entry of the server registration list: the key text, its terminating zero and the value.
std::string ListEntry(const char* pszKey, const CString& strValue) {
    std::string strEntry(pszKey);
    strEntry += '\0';
    strEntry += strValue.GetString();
    return strEntry;
}

// A scheme command subkey of the type id: the id followed by its counter, digits only. A longer type
// id that merely begins with this one belongs to another program.
bool IsOwnSchemeKey(const CString& strName, const CString& strTypeId) {
    int nId = strTypeId.GetLength();
    if (nId == 0 || strName.GetLength() <= nId || strName.Left(nId).CompareNoCase(strTypeId) != 0)
        return false;
    for (int i = nId; i < strName.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(strName[i])))
            return false;
    return true;
}

int CountSubKeys(CRegistryKey& key) {
    int nCount = 0;
    CString strName;
    while (key.EnumKey(nCount, strName))
        ++nCount;
    return nCount;
}

// Deletes root\<parent>\<name>, and the parent itself when it is then left without subkeys.
void DeleteWithEmptyParent(HKEY hRoot, const CString& strTop, const CString& strMaker,
                           const CString& strSuite) {
    if (strMaker.IsEmpty() || strSuite.IsEmpty())
        return;
    CRegistryKey maker(hRoot, strTop + "\\" + strMaker);
    maker.DeleteSubKey(strSuite);
    if (CountSubKeys(maker) == 0) {
        CRegistryKey top(hRoot, strTop);
        top.DeleteSubKey(strMaker);
    }
}

// The embedding menu's File pop-up: update and save-copy-as take the places of New and Save As, and
// the commands of a document with a file of its own go.
void EditEmbeddingMenu(HMENU hMenu) {
    HMENU hFile = GetSubMenu(hMenu, 0);
    if (!hFile)
        return;
    InsertMenu(hFile, ID_FILE_NEW, MF_BYCOMMAND | MF_STRING, ID_FILE_UPDATE, "");
    InsertMenu(hFile, ID_FILE_SAVE_AS, MF_BYCOMMAND | MF_STRING, ID_FILE_SAVE_COPY_AS,
               LoadSuiteString(g_hResourceModule, IDS_SAVE_COPY_AS));
    for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE})
        DeleteMenu(hFile, nID, MF_BYCOMMAND);
}

// A copy of the table in which Save sends update and Save As sends save-copy-as.
HACCEL RemapEmbeddingAccelerators(HACCEL hAccel) {
    CAccelTable table;
    table.Attach(hAccel);
    int nEntries = 0;
    std::unique_ptr<ACCEL[]> entries = table.CopyEntries(nEntries);
    if (!entries)
        return hAccel;
    for (int i = 0; i < nEntries; ++i) {
        if (entries[i].cmd == ID_FILE_SAVE)
            entries[i].cmd = ID_FILE_UPDATE;
        else if (entries[i].cmd == ID_FILE_SAVE_AS)
            entries[i].cmd = ID_FILE_SAVE_COPY_AS;
    }
    CAccelTable copy;
    if (!copy.Create(entries.get(), nEntries))
        return hAccel;
    table.Destroy();
    return copy.Detach();
}

} // namespace

void COleBaseApp::RegisterDocTemplate(CDocTemplate* pTemplate, CRuntimeClass* pInPlaceFrameClass,
                                      const char* pszVerb) {
    if (!pTemplate) {
        TRACE("RegisterDocTemplate: no template\n");
        return;
    }
    m_nTemplateID = pTemplate->GetResourceID();
    if (!pInPlaceFrameClass || !pInPlaceFrameClass->IsDerivedFrom(RUNTIME_CLASS(COleBaseFrame)))
        TRACE("RegisterDocTemplate: the in-place frame class does not derive from COleBaseFrame\n");

    pTemplate->SetServerInfo(m_nTemplateID, m_nTemplateID, pInPlaceFrameClass);
    if (pTemplate->m_hMenuEmbedding)
        EditEmbeddingMenu(pTemplate->m_hMenuEmbedding);
    if (HMENU hInPlace = pTemplate->m_hMenuInPlaceServer) {
        // The pop-up taken out is nobody's now.
        HMENU hFile = GetSubMenu(hInPlace, 0);
        if (RemoveMenu(hInPlace, 0, MF_BYPOSITION) && hFile)
            DestroyMenu(hFile);
    }
    if (pTemplate->m_hAccelEmbedding)
        pTemplate->m_hAccelEmbedding = RemapEmbeddingAccelerators(pTemplate->m_hAccelEmbedding);
    AddDocTemplate(pTemplate);

    DWORD nOldWinVer = afxData.nWinVer;
    afxData.nWinVer = kWinVerNoQuotes;
    RegisterShellOpen(pTemplate, pszVerb);
    // Shell open through DDE has nothing to do here: no DDE exists and no ddeexec key is written.
    m_server.ConnectTemplate(clsid, pTemplate, TRUE);

    if (m_bRegister) {
        RegisterServer(pTemplate, pszVerb);
        m_bStartWithoutUI = TRUE;
    } else if (m_bUnregister) {
        UnregisterServer(pTemplate);
        m_bStartWithoutUI = TRUE;
    } else if (AfxOleRunEmbedded(m_lpCmdLine) || AfxOleRunAutomated(m_lpCmdLine)) {
        COleTemplateServer::RegisterAll();
        m_bStartWithoutUI = TRUE;
    } else {
        RegisterServer(pTemplate, pszVerb);
        m_bStartWithoutUI = FALSE;
    }
    afxData.nWinVer = nOldWinVer;
}

void COleBaseApp::RegisterShellOpen(CDocTemplate* pTemplate, const char* pszVerb) {
    CString strTypeId = DocString(pTemplate, CDocTemplate::regFileTypeId);
    CString strTypeName = DocString(pTemplate, CDocTemplate::regFileTypeName);
    CString strExtension = DocString(pTemplate, CDocTemplate::filterExt);
    CString strProgram = ProgramPath();
    CString strSwitch = LoadSuiteString(g_hResourceModule, IDS_SWITCH_FILE);

    CString strCommand = afxData.nWinVer >= kWinVerQuotes ? "\"" + strProgram + "\"" : strProgram;
    strCommand += " /" + strSwitch + " %1";

    // An empty name would write the default value of HKEY_CLASSES_ROOT itself.
    if (!strTypeId.IsEmpty()) {
        CRegistryKey type(HKEY_CLASSES_ROOT, strTypeId);
        type.WriteDefaultString(strTypeName);
        type.SetSubKey(CString("shell\\open"));
        type.WriteDefaultString(CString(pszVerb ? pszVerb : ""));
        type.SetSubKey(CString("command"));
        type.WriteDefaultString(strCommand);
    }
    if (!strExtension.IsEmpty()) {
        CRegistryKey extension(HKEY_CLASSES_ROOT, strExtension);
        extension.WriteDefaultString(strTypeId);
    }

    m_schemes.Write(strTypeId, AfxStringFromCLSID(clsid));

    if (!strTypeId.IsEmpty()) {
        CDesktopMirror::WriteDocumentType(strTypeId, strTypeName, strExtension, strProgram, strSwitch);
        CDesktopMirror::WriteUrlSchemes(strTypeId, strTypeName, strProgram, m_schemes.GetURLTypes());
    }
}

void COleBaseApp::RegisterServer(CDocTemplate* pTemplate, const char* pszVerb) {
    CString strVerb(pszVerb ? pszVerb : "");
    // Built to their length, so a verb of any length fits.
    std::string strVerbEntry = ListEntry("CLSID\\%1\\Verb\\0", strVerb + ",0,2");
    std::string strEditEntry = ListEntry("%2\\protocol\\StdFileEditing\\verb\\0", strVerb);
    LPCSTR rglpszRegister[] = {
        strVerbEntry.c_str(),
        strEditEntry.c_str(),
        "CLSID\\%1\0%5",
        "CLSID\\%1\\AuxUserType\\2\0%4",
        "CLSID\\%1\\AuxUserType\\3\0%6",
        "CLSID\\%1\\DefaultIcon\0%3,1",
        "CLSID\\%1\\InProcHandler32\0ole32.dll",
        "CLSID\\%1\\Insertable\0",
        "CLSID\\%1\\LocalServer32\0%3",
        "CLSID\\%1\\MiscStatus\0"
        "32",
        "CLSID\\%1\\ProgID\0%2",
        "%2\0%5",
        "%2\\CLSID\0%1",
        "%2\\DefaultIcon\0%3,1",
        "%2\\Insertable\0",
        "%2\\protocol\\StdFileEditing\\server\0%3",
        nullptr,
    };
    LPCSTR rglpszOverwrite[] = {nullptr};
    (void)pTemplate; // the server knows its template since ConnectTemplate
    m_server.UpdateRegistry(OAT_INPLACE_SERVER, rglpszRegister, rglpszOverwrite);
}

void COleBaseApp::UnregisterServer(CDocTemplate* pTemplate) {
    CString strTypeId = DocString(pTemplate, CDocTemplate::regFileTypeId);
    CString strExtension = DocString(pTemplate, CDocTemplate::filterExt);
    CString strClassId = AfxStringFromCLSID(clsid);
    const CString& strMaker = GetSuiteMaker();
    const CString& strSuite = GetSuiteName();

    // 1. The shell's and OLE's entries. An empty name would name the whole root.
    CRegistryKey classes(HKEY_CLASSES_ROOT, CString());
    if (!strTypeId.IsEmpty())
        classes.DeleteSubKey(strTypeId);
    if (!strExtension.IsEmpty())
        classes.DeleteSubKey(strExtension);
    classes.DeleteSubKey("CLSID\\" + strClassId);

    // 2. The program's profile, and the user's suite key once no other program's profile is left.
    CString strAppName(AfxGetAppName());
    if (!strMaker.IsEmpty() && !strSuite.IsEmpty() && !strAppName.IsEmpty()) {
        CRegistryKey versions(HKEY_CURRENT_USER,
                              "Software\\" + strMaker + "\\" + strSuite + "\\CurrentVersion");
        versions.DeleteSubKey(strAppName);
        if (CountSubKeys(versions) < 2)
            DeleteWithEmptyParent(HKEY_CURRENT_USER, CString("Software"), strMaker, strSuite);
    }

    // 3. The scheme commands. Each deletion moves the later entries down by one.
    CRegistryKey schemes(HKEY_LOCAL_MACHINE, REGKEY_SCHEMES, nullptr);
    CString strName;
    for (int i = 0; schemes.EnumKey(i, strName); ++i) {
        if (IsOwnSchemeKey(strName, strTypeId) && schemes.DeleteSubKey(strName))
            --i;
    }

    // 4. The URL schemes served by this class.
    CRegistryKey urlTypes(HKEY_LOCAL_MACHINE, REGKEY_URLTYPES, nullptr);
    for (int i = 0; urlTypes.EnumValue(i, strName); ++i) {
        if (urlTypes.ReadString(strName).CompareNoCase(strClassId) == 0 && urlTypes.DeleteValue(strName))
            --i;
    }

    // 5. The class id, and the machine's suite key once no program is left in it.
    CRegistryKey classIds(HKEY_LOCAL_MACHINE, REGKEY_CLSID, nullptr);
    classIds.DeleteValue(strClassId);
    if (!classIds.EnumValue(0, strName))
        DeleteWithEmptyParent(HKEY_LOCAL_MACHINE, CString("SOFTWARE"), strMaker, strSuite);

    if (!strTypeId.IsEmpty())
        CDesktopMirror::Remove(strTypeId);
}
