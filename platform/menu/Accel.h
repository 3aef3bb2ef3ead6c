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

// The virtual keys that accelerators name; letters and digits are their upper-case characters.
#ifndef VK_BACK
#define VK_BACK 0x08
#endif
#ifndef VK_TAB
#define VK_TAB 0x09
#endif
#ifndef VK_RETURN
#define VK_RETURN 0x0D
#endif
#ifndef VK_SHIFT
#define VK_SHIFT 0x10
#endif
#ifndef VK_CONTROL
#define VK_CONTROL 0x11
#endif
#ifndef VK_MENU
#define VK_MENU 0x12
#endif
#ifndef VK_ESCAPE
#define VK_ESCAPE 0x1B
#endif
#ifndef VK_SPACE
#define VK_SPACE 0x20
#endif
#ifndef VK_PRIOR
#define VK_PRIOR 0x21
#endif
#ifndef VK_NEXT
#define VK_NEXT 0x22
#endif
#ifndef VK_END
#define VK_END 0x23
#endif
#ifndef VK_HOME
#define VK_HOME 0x24
#endif
#ifndef VK_LEFT
#define VK_LEFT 0x25
#endif
#ifndef VK_UP
#define VK_UP 0x26
#endif
#ifndef VK_RIGHT
#define VK_RIGHT 0x27
#endif
#ifndef VK_DOWN
#define VK_DOWN 0x28
#endif
#ifndef VK_INSERT
#define VK_INSERT 0x2D
#endif
#ifndef VK_DELETE
#define VK_DELETE 0x2E
#endif
#ifndef VK_F1
#define VK_F1 0x70
#endif
#ifndef VK_F2
#define VK_F2 0x71
#endif
#ifndef VK_F3
#define VK_F3 0x72
#endif
#ifndef VK_F4
#define VK_F4 0x73
#endif
#ifndef VK_F5
#define VK_F5 0x74
#endif
#ifndef VK_F6
#define VK_F6 0x75
#endif
#ifndef VK_F7
#define VK_F7 0x76
#endif
#ifndef VK_F8
#define VK_F8 0x77
#endif
#ifndef VK_F9
#define VK_F9 0x78
#endif
#ifndef VK_F10
#define VK_F10 0x79
#endif
#ifndef VK_F11
#define VK_F11 0x7A
#endif
#ifndef VK_F12
#define VK_F12 0x7B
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

// Makes key presses in a frame (a window whose object is a CFrameWnd with an accelerator table) go
// through that table before the window gets them, innermost frame first, as the class library's frames
// translate accelerators before dispatching. Called when a frame is created; needs the QApplication.
void AfxHookFrameAccelerators();
