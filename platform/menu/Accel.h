// Accelerator tables: ACCEL entries, their handles and the translation of key presses into commands.
#pragma once

#include "platform/user/WinUser.h"

// ACCEL flags.
#define FVIRTKEY TRUE
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

#ifndef WM_SYSCHAR
#define WM_SYSCHAR 0x0106
#endif

#define ERROR_INVALID_ACCEL_HANDLE 1403L

// One accelerator: with FVIRTKEY, key is a virtual key and FSHIFT/FCONTROL/FALT must match the
// modifiers exactly; without it, key is a character (typed, so Shift and Ctrl are in the character).
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;

// The table nID of the module (MAKEINTRESOURCE(nID)). Loading the same table again gives the same
// handle, which lives as long as the process; DestroyAcceleratorTable leaves it alone.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
// A new table of copies of the entries; null when there are none.
HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
// Destroys a table made by CreateAcceleratorTable.
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// With a null destination returns the number of entries; otherwise copies at most cAccelEntries and
// returns how many it copied. 0 for an invalid handle.
int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);

// A key-down (WM_KEYDOWN, WM_SYSKEYDOWN) or character (WM_CHAR, WM_SYSCHAR) message that matches an
// entry sends WM_COMMAND (high word 1) with the entry's command to hWnd and returns TRUE. The modifiers
// are those of the key press being handled.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// TranslateAccelerator for a key-down of nVirtKey pressed with the modifiers FSHIFT/FCONTROL/FALT of
// fVirt (a press in another process); virtual-key entries match it.
int AfxTranslateAcceleratorKey(HWND hWnd, HACCEL hAccTable, UINT nVirtKey, BYTE fVirt);

// A key press of a virtual key that no frame's accelerators took, under the top-level window hWndTop,
// goes to pfnUnclaimedKeys (one for the process; null for none) before the window gets it, with the
// modifiers as FVIRTKEY|FSHIFT|FCONTROL|FALT; TRUE takes the key. A key left to a window that passes
// it on to its parent is offered again. Menu-bar letters come before this.
void AfxHookUnclaimedKeys(BOOL (*pfnUnclaimedKeys)(HWND hWndTop, UINT nVirtKey, BYTE fVirt));

// Makes key presses in a frame go through its accelerator table before the window gets them, innermost
// frame first, as the class library's frames translate accelerators before dispatching.
// pfnFrameAccelerators gives the table of a window that is a frame with one, else null. Called when a
// frame is created; needs the QApplication.
void AfxHookFrameAccelerators(HACCEL (*pfnFrameAccelerators)(HWND hWnd));
