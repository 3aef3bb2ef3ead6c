// Modules loaded by name (LoadLibrary) and the resources they carry: strings, dialogs, menus, accelerators.
#pragma once

#include "platform/types/WinTypes.h"

// One control of a dialog template. Coordinates are dialog units, as in a Windows dialog template.
struct ORV_DLGITEM {
    const char* pszClass; // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a control class
    const char* pszText;
    UINT nID;
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
};

// A dialog template: the frame, its font and its controls.
struct ORV_DLGTEMPLATE {
    UINT nID;
    DWORD dwStyle;
    DWORD dwExStyle;
    short x, y, cx, cy;
    const char* pszCaption;
    const char* pszFontFace;
    WORD wPointSize;
    const ORV_DLGITEM* pItems;
    int nItems;
};

struct ORV_STRINGENTRY {
    UINT nID;
    const char* pszText;
};

// One entry of a menu template. An entry with MF_POPUP opens a pop-up whose items follow it up to an
// entry whose flags are exactly MF_END; other entries are items with their MF_* state flags (MF_SEPARATOR,
// MF_GRAYED, MF_CHECKED...). Texts mark the mnemonic with "&" and put the key text after "\t".
struct ORV_MENUITEM {
    UINT nFlags;
    UINT nID;
    const char* pszText;
};

// A menu bar or pop-up menu by resource id.
struct ORV_MENUTEMPLATE {
    UINT nID;
    const ORV_MENUITEM* pItems;
    int nItems;
};

struct ACCEL; // platform/menu/Accel.h

// An accelerator table by resource id.
struct ORV_ACCELTABLE {
    UINT nID;
    const ACCEL* pEntries;
    int nEntries;
};

// What a resource module carries. A shared library exports it as the C function OrvantaResources; a
// program registers its own tables with AfxRegisterResourceTable.
struct ORV_RESOURCE_TABLE {
    const ORV_STRINGENTRY* pStrings;
    int nStrings;
    const ORV_DLGTEMPLATE* pDialogs;
    int nDialogs;
    // Later additions have defaults, so tables written before them still initialise cleanly.
    const ORV_MENUTEMPLATE* pMenus = nullptr;
    int nMenus = 0;
    const ORV_ACCELTABLE* pAccelTables = nullptr;
    int nAccelTables = 0;
};
typedef const ORV_RESOURCE_TABLE* (*ORV_RESOURCE_ENTRY)();
#define ORV_RESOURCE_ENTRY_NAME "OrvantaResources"

// Loads a module by its Windows name: "Resources.dll" (any letter case) is libResources.so in the
// program's own folder, then on the loader's search path; "MAPI32.DLL" is the library that
// ORVANTA_MAPI_LIBRARY names (a host path) when the variable is set. Null with GetLastError on failure.
HMODULE LoadLibrary(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
void* GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// Looks for a file: in the folders of lpPath (separated by ";"), else in the program's own folder, the
// current folder and the folders of $PATH. lpExtension is added to a name without one. A module's name
// ("MAPI32.DLL") is looked for as the shared library LoadLibrary would load. Returns the length of the
// Windows-form path copied, the size needed with the terminator when the buffer is too small, or 0 with
// ERROR_FILE_NOT_FOUND.
DWORD SearchPath(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength, LPSTR lpBuffer,
                 LPSTR* lpFilePart);

// Null names the program itself; otherwise a loaded module by its Windows or file name, letter case
// ignored ("Resources.dll"). Adds no reference.
HMODULE GetModuleHandle(LPCSTR lpModuleName);
// The module's file in Windows form (Z:\...); the program's executable for null. Returns the length
// copied, 0 on failure.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Gives an in-process resource table a module handle of its own, so that programs and tests load their
// own strings and dialogs with the same calls as a loaded module. The table must outlive the handle.
// The program's own handle (GetModuleHandle(nullptr)) finds the entries of every registered table, the
// first registered first.
HMODULE AfxRegisterResourceTable(const ORV_RESOURCE_TABLE* pTable);

// Copies string nID of the module into the buffer, cut to nBufferMax - 1 characters and terminated.
// Returns the number of characters copied; 0 when the module or the string does not exist. Safe to call
// from any thread.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// The dialog template nID of the module, or null.
const ORV_DLGTEMPLATE* FindDialogTemplate(HINSTANCE hInstance, UINT nID);
// The menu template and the accelerator table nID of the module, or null with GetLastError.
const ORV_MENUTEMPLATE* FindMenuTemplate(HINSTANCE hInstance, UINT nID);
const ORV_ACCELTABLE* FindAcceleratorTable(HINSTANCE hInstance, UINT nID);
