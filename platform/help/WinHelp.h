// WinHelp: help requests for topics of our own help files, shown as pop-ups or in a help window.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/types/WinTypes.h"

// Commands.
#define HELP_CONTEXT 0x0001U      // show topic dwData in the help window
#define HELP_QUIT 0x0002U         // close the help window and the pop-up
#define HELP_INDEX 0x0003U        // the contents
#define HELP_CONTENTS 0x0003U     // the contents
#define HELP_HELPONHELP 0x0004U   // help on using help
#define HELP_SETINDEX 0x0005U     // topic dwData becomes the file's contents topic
#define HELP_SETCONTENTS 0x0005U  // the same
#define HELP_CONTEXTPOPUP 0x0008U // topic dwData in a pop-up at the cursor
#define HELP_CONTEXTMENU 0x000AU  // the topic of control hWnd from the id table at dwData, as a pop-up
#define HELP_FINDER 0x000BU       // the help window with the list of topics
#define HELP_WM_HELP 0x000CU      // the same as HELP_CONTEXTMENU, for WM_HELP

// What WM_HELP carries in lParam.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// The text shown for a control that the id table gives no topic.
#define ORV_HELP_NO_TOPIC_TEXT "No Help topic is associated with this item."

// Carries out a help request for the help file lpszHelp (Windows form, "Z:\...\Tips.hlp"). For
// HELP_WM_HELP and HELP_CONTEXTMENU hWndMain is the control and dwData points to pairs of (control id,
// context) ended by a pair of zeros. A file that cannot be read, or a topic it lacks, is reported with a
// message box captioned "Help" that names the file, and gives FALSE. Every request is first shown to an
// active CWinHelpRecorder. Without a QApplication nothing is displayed, but files and topics are still
// checked. User-interface thread only.
BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR dwData);
