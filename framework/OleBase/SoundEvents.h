// The transfer sound events in the user's sound settings, and the stops that run at exit.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// Id of the running flash timer of the main window, 0 when none runs.
extern UINT g_nFlashTimer;

// Registers the suite's event (its key is the suite word followed by the event name) under
// "AppEvents" of the current user, or, when that key is missing, as a value under "Control
// Panel\Sounds". A default file without a folder lies in the suite's sound folder below "HomePath".
// Only missing keys and values are created, so a sound file the user chose stays; the label is
// rewritten every time.
void RegisterSoundEvent(const CString& strEvent, const CString& strLabel, const CString& strDefaultFile);

// Stops any sound that is playing.
void StopSound();

// Stops the main window's flash timer when one runs.
void StopFlashing();
