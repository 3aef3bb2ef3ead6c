// The dialog manager's inner interface, shared by the Win32 dialog functions, the controls and CDialog
// (the dialog and common-control layers of the platform only).
#pragma once

#include "platform/dialog/WinDialog.h"

class CWnd;

// Creates the dialog; pWndInit, when given, becomes the window's face before its first message (as
// CWnd::CreateEx does). bModal dialogs are left hidden for AfxRunModalDialog.
HWND AfxCreateDialogIndirect(HINSTANCE hInstance, const ORV_DLGTEMPLATE* pTemplate, HWND hWndParent,
                             DLGPROC pfnDlgProc, LPARAM lInitParam, CWnd* pWndInit, bool bModal);
// Shows a dialog made with bModal, disables hWndOwner, runs the nested loop until EndDialog or the
// dialog's destruction, then enables the owner, destroys the dialog and returns the result.
INT_PTR AfxRunModalDialog(HWND hDlg, HWND hWndOwner);
// The template named by an integer resource name or "#id"; null when there is none.
const ORV_DLGTEMPLATE* AfxFindDialogTemplate(HINSTANCE hInstance, LPCSTR lpTemplateName);
// The window that owns a modal dialog of hWndParent: its top-level window.
HWND AfxDialogOwner(HWND hWndParent);

// Registers the standard controls ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX") and the dialog
// class; safe to call many times.
void AfxRegisterStandardControls();
// The controls' part of it (Controls.cpp), called once.
void AfxRegisterControlClasses();
// The progress bar and the animation (CommonControls.cpp), registered with the controls.
void AfxRegisterCommonControlClasses();
// The list view (ListView.cpp), registered with the common controls.
void AfxRegisterListViewClass();
// The track bar and the up-down control (TrackBar.cpp), registered with the common controls.
void AfxRegisterTrackBarClasses();
