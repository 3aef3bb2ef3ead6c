// What the layers below the application object know of it: its name, its module and its main window.
#pragma once

#include "platform/types/WinTypes.h"

class CWnd;

// The application object (CWinApp, platform/docview) enters here the members that hold these while it
// lives, so that windows, boxes and dialogs, which sit below it, read them without knowing its class.
// Not owned; all null while there is no application object.
struct CAppState {
    CWnd** m_ppMainWnd = nullptr;            // its main window, whose end ends the message loop
    const LPCTSTR* m_ppszAppName = nullptr;  // its name, the caption of its message boxes
    const HINSTANCE* m_phInstance = nullptr; // its module, the instance of the windows it makes
    // The mail library ("MAPI32.DLL") once loaded; it stays loaded for the life of the process.
    HINSTANCE m_hInstMail = nullptr;
};

// The program's one application state.
CAppState& AfxAppState();

// The application's main window; null without an application object or main window.
CWnd* AfxGetMainWnd();
// The application's name; "" without an application object or name.
LPCTSTR AfxGetAppName();
// The application's module; null without an application object and until the program entry sets it.
HINSTANCE AfxGetInstanceHandle();
