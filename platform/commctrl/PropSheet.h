// The Win32 property-sheet control: page records and handles, PropertySheet and its PSN_/PSM_ protocol.
#pragma once

#include "platform/dialog/WinDialog.h"
#include "platform/user/WinUser.h"

#include <functional>

struct PROPSHEETPAGE;
typedef PROPSHEETPAGE* LPPROPSHEETPAGE;
typedef const PROPSHEETPAGE* LPCPROPSHEETPAGE;

// A page made by CreatePropertySheetPage. Handles are never reused, so a stale one is simply invalid.
struct OrvPropSheetPageHandle;
typedef OrvPropSheetPageHandle* HPROPSHEETPAGE;

typedef UINT (*LPFNPSPCALLBACK)(HWND hWnd, UINT uMsg, LPPROPSHEETPAGE ppsp);
typedef int (*PFNPROPSHEETCALLBACK)(HWND hWndDlg, UINT uMsg, LPARAM lParam);

// A page: its dialog template (an id of hInstance, or a name), its procedure and the lParam that
// WM_INITDIALOG hands back inside a copy of this record.
struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCSTR pszTemplate;
    HICON hIcon;
    LPCSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACK pfnCallback;
    UINT* pcRefParent;
};

// A sheet: caption as a string id of hInstance (or a text), its page handles and a callback.
struct PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
    HPROPSHEETPAGE* phpage;
    PFNPROPSHEETCALLBACK pfnCallback;
};
typedef PROPSHEETHEADER* LPPROPSHEETHEADER;
typedef const PROPSHEETHEADER* LPCPROPSHEETHEADER;

// What every PSN_ notification carries; lParam is TRUE for the PSN_APPLY of an OK press.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
typedef PSHNOTIFY* LPPSHNOTIFY;

// Sheet flags.
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200

// Page flags.
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020

// Sheet callback messages.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

// The most pages one sheet shows.
#define MAXPROPPAGES 100

// Notifications to a page by WM_NOTIFY; the page answers through DWL_MSGRESULT.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// PSN_APPLY results.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

// PSM_SETWIZBUTTONS flags.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

// PSM_PRESSBUTTON buttons.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// The sheet's buttons, child windows of the sheet with these ids.
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDHELP
#define IDHELP 9
#endif
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

// Copies the record; null when it is malformed or its template does not exist in its instance.
HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE lppsp);
// FALSE for an unknown handle or a page that a running sheet shows.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage);

// Runs the sheet modally on the calling (user-interface) thread. Returns 1 when it ended with OK or
// Finish, 0 with Cancel, -1 when it could not be shown. The page handles are destroyed with the sheet.
INT_PTR PropertySheet(LPCPROPSHEETHEADER lppsph);

// Test hook: called whenever a running sheet's queue is empty, so a script can press the next button
// (post PSM_PRESSBUTTON) only after the sheet has settled. Returns FALSE when it has nothing more to do.
// An empty function removes the hook.
typedef std::function<BOOL(HWND hSheet)> PROPSHEETIDLEHOOK;
void AfxSetPropSheetIdleHook(PROPSHEETIDLEHOOK hook);
