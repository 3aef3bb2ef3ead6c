// sndPlaySound: a sound file played by an outside player (paplay, else aplay), never through a shell.
#pragma once

#include "platform/types/WinTypes.h"

#include <functional>
#include <string>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_LOOP 0x0008
#define SND_FILENAME 0x20000

// Plays the sound file lpszSound (a Windows or POSIX path) with the first player found: "paplay", then
// "aplay". The player runs on its own and this call never waits for it. Any sound still playing is
// stopped first. A null or empty name only stops the sound. FALSE, and silence, when the file does
// not exist or no player can be started. SND_LOOP plays the file once: the players do not repeat.
BOOL sndPlaySound(LPCSTR lpszSound, UINT fuSound);

// For tests: the function that starts a player's command line instead of AfxCreateProcess. An empty
// function restores AfxCreateProcess. Returns the previous one.
using SoundProcessStarter = std::function<BOOL(LPCSTR lpszCommandLine, DWORD* pdwProcessId)>;
SoundProcessStarter AfxSetSoundProcessStarter(SoundProcessStarter fnStarter);
