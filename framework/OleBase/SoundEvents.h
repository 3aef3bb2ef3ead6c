// The transfer sound events in the user's sound settings, their playing, and the main window's flashing.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// Id of the running flash timer of the main window, 0 when none runs.
extern UINT g_nFlashTimer;
// The argument of the main window's next flash.
extern BOOL g_bFlashOn;

// Registers the suite's event (its key is the suite word followed by the event name) under
// "AppEvents" of the current user, or, when that key is missing, as a value under "Control
// Panel\Sounds". A default file without a folder lies in the suite's sound folder below "HomePath".
// Only missing keys and values are created, so a sound file the user chose stays; the label is
// rewritten every time.
void RegisterSoundEvent(const CString& strEvent, const CString& strLabel, const CString& strDefaultFile);

// The event's current sound file: the ".current" key's default value in the "AppEvents" layout, else
// the "Control Panel\Sounds" value cut before its first comma. Empty when missing.
CString GetSoundEventFile(const CString& strEvent);

// Plays the event's sound file asynchronously (looping when bLoop); FALSE when it cannot be played.
BOOL PlaySoundEvent(const CString& strEvent, BOOL bLoop);

// Stops any sound that is playing.
void StopSound();

// Flashes the main window once a second until it is the foreground window.
void FlashMainWindow();
// The flash timer's callback.
void FlashTimerProc(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);
// Stops the main window's flash timer when one runs.
void StopFlashing();

// Shows a minimised main window normally, then makes it the foreground window.
void BringMainWindowToFront();
