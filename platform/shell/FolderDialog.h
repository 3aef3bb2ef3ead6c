// The shell's folder browser: SHBrowseForFolder and SHGetPathFromIDList over a directory dialog, with
// Windows-form paths.
#pragma once

#include "platform/types/WinTypes.h"

// An item-id list: here a folder's path. Allocated by SHBrowseForFolder with CoTaskMemAlloc; the caller
// frees it with CoTaskMemFree.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// Called with the browse dialog's window: BFFM_INITIALIZED once it exists, BFFM_SELCHANGED as the
// selection changes (lParam the item-id list). lpData is BROWSEINFO::lParam.
typedef int (*BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

// Notifications and messages of the browse dialog.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSTATUSTEXT (0x0400 + 100)
#define BFFM_ENABLEOK (0x0400 + 101)
#define BFFM_SETSELECTION (0x0400 + 102)

// Flags.
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_RETURNFSANCESTORS 0x0008
#define BIF_EDITBOX 0x0010
#define BIF_VALIDATE 0x0020
#define BIF_NEWDIALOGSTYLE 0x0040
#define BIF_BROWSEFORCOMPUTER 0x1000
#define BIF_BROWSEFORPRINTER 0x2000
#define BIF_BROWSEINCLUDEFILES 0x4000

struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // null: the whole file system
    LPSTR pszDisplayName;   // out, MAX_PATH: the folder's name; may be null
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFO* LPBROWSEINFO;

// Runs the browse dialog (modal to hwndOwner). Null when the user cancelled. An unattended run
// (AfxIsUnattendedRun) logs it by its title and, unless the recorder answers, cancels it.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO lpbi);
// Writes the folder's path in Windows form (at most MAX_PATH characters with the NUL). FALSE for a null
// or foreign list.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath);
