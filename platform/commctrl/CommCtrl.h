// The common controls' progress bar ("msctls_progress32") and animation ("SysAnimate32"): class names,
// messages, styles and notifications.
//
// An animation resource is a PNG among the program's Qt resources, ":/animations/<id>.png" (or
// ":/animations/<name>.png" for a named one): square frames side by side, the frame's side being the
// image's height and the frame count its width divided by its height, played at 10 frames a second.
#pragma once

#include "platform/user/WinUser.h"

#define PROGRESS_CLASS "msctls_progress32"
#define ANIMATE_CLASS "SysAnimate32"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define UPDOWN_CLASS "msctls_updown32"

// Track bar messages. The range is 0..100 until it is set; moves reach the parent as WM_HSCROLL with
// the track bar's window in lParam.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_GETTICFREQ (WM_USER + 21)
#define TBS_AUTOTICKS 0x0001

// Up-down messages and styles. With UDS_SETBUDDYINT the arrows step the number in the buddy window.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ARROWKEYS 0x0020

// Progress bar messages. The range is 0..100, the position 0 and the step 10 until they are set.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// What PBM_GETRANGE fills in.
struct PBRANGE {
    int iLow;
    int iHigh;
};
typedef PBRANGE* PPBRANGE;

// Animation messages, styles and the notification codes it sends its parent in WM_COMMAND.
#define ACM_OPEN (WM_USER + 100)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)

#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004

#define ACN_START 1
#define ACN_STOP 2

// What an animation control shows, for tests that look at no pixels.
struct ORV_ANIMATESTATE {
    BOOL bOpen;    // a clip is open
    int nResource; // its integer resource id; 0 for a named one
    int nFrames;   // frames in the clip
    int nFrame;    // the frame shown
    BOOL bPlaying;
    int nShown; // frames shown since the last play began, the first one included
};
// Fills pState for an animation control; FALSE for any other window.
BOOL AfxGetAnimateState(HWND hWnd, ORV_ANIMATESTATE* pState);
