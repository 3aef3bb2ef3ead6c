// Icons: the program's own from its Qt resources (":/icons/<id>.png"), the system's standard ones, and
// icons made from images by other platform units (the shell's file-type icons, image lists).
#pragma once

#include "platform/gdi/WinGdi.h"

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// With a null instance the IDI_ ids give the system's icons; otherwise the id (or name) of a PNG among
// the program's resources, ":/icons/<id>.png" or ":/icons/<name>.png". Null with
// ERROR_RESOURCE_NAME_NOT_FOUND when there is none. A loaded icon is shared: every load of the same
// resource gives the same handle, it lives as long as the process and DestroyIcon leaves it.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// FALSE with ERROR_INVALID_CURSOR_HANDLE for a handle that names no icon.
BOOL DestroyIcon(HICON hIcon);
#define ERROR_INVALID_CURSOR_HANDLE 1402L
// Draws the icon at its own size (32 by 32 for the system's icons) with its transparency.
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
// Draws it scaled to cx by cy (0: its own size).
BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT istepIfAniCur, HBRUSH hbrFlicker,
                UINT diFlags);
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
